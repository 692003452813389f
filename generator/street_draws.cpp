#include "generator/street_draws.h"

#include "generator/alias_table.h"
#include "generator/identity_lists.h"

#include <algorithm>
#include <string_view>
#include <vector>

std::uint16_t drawStreet(std::uint64_t bits) {
    static const AliasTable streets = [] {
        std::vector<std::uint32_t> weights;
        for (const WeightedText& street : streetNames())
            weights.push_back(street.weight);
        return AliasTable(weights);
    }();
    return static_cast<std::uint16_t>(streets.draw(bits));
}

HouseNumber houseNumberOf(std::uint64_t bits) {
    const double u = static_cast<double>(bits >> 40) * 0x1.0p-24;
    // The low half picks the form: 1000 slots of its top bits.
    const auto form = static_cast<std::uint16_t>((((bits << 32) >> 32) * 1000) >> 32);
    return {static_cast<std::uint16_t>(1 + u * u * 180), form};
}

char* writeHouseNumber(char* at, HouseNumber house) {
    const unsigned value = house.number;
    const int width = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    unsigned rest = value;
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    at += width;
    const unsigned form = house.form;
    if (form < 880)
        return at;
    const auto put = [&at](std::string_view text) {
        return std::copy(text.begin(), text.end(), at);
    };
    if (form < 930) {
        *at++ = '/';
        *at++ = static_cast<char>('A' + form % 4);
    } else if (form < 950) {
        *at++ = static_cast<char>('A' + form % 3);
    } else if (form < 980) {
        at = put(" bis");
    } else if (form < 990) {
        at = put(" ter");
    } else {
        *at++ = '/';
        *at++ = static_cast<char>('1' + form % 5);
    }
    return at;
}
