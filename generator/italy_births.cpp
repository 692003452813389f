/*
 * Turns counts of residents by age and sex into a weighted draw of birth days. Each sex and age
 * becomes one span of consecutive days, cut to the days asked, and an alias table picks a span by
 * its weight. The spans and the table's weights are built in step, since a drawn index is used
 * directly on the spans.
 */
#include "generator/italy_births.h"

#include "core/civil_days.h"

#include <algorithm>
#include <cmath>

std::int32_t yearsBefore(std::int32_t day, int years) {
    const DateValue date = CivilFromDays(day);
    const int year = date.year - years;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // From 29 February 2024, one year back gives 28 February 2023, but four years back gives 29
    // February 2020.
    const int dayOfMonth = date.month == 2 && date.day == 29 && !leap ? 28 : date.day;
    return DaysFromCivil(year, date.month, dayOfMonth);
}

std::variant<BirthDraw, std::string> BirthDraw::make(const std::vector<std::uint32_t>& men,
                                                     const std::vector<std::uint32_t>& women,
                                                     const BirthRange& range) {
    struct Weighted {
        Span span;
        double weight;
    };
    std::vector<Weighted> parts;
    for (const bool female : {false, true}) {
        if (!(female ? range.women : range.men))
            continue;
        const std::vector<std::uint32_t>& counts = female ? women : men;
        // An empty list gives -1 here, so the loop over the ages does not run.
        const int oldest = std::min(range.oldest, static_cast<int>(counts.size()) - 1);
        for (int age = range.youngest; age <= oldest; ++age) {
            // Born after the day age + 1 years before today and by the day age years before.
            const std::int32_t first = yearsBefore(range.today, age + 1) + 1;
            const std::int32_t last = yearsBefore(range.today, age);
            const std::int32_t from = std::max(first, range.firstDay);
            const std::int32_t to = std::min(last, range.lastDay);
            const std::uint32_t count = counts[static_cast<std::size_t>(age)];
            if (from > to || count == 0)
                continue;
            // With 73 of an age's 365 birth days in range the share is 0.2, so 500,000 residents
            // weigh 100,000.
            const double share = double(to - from + 1) / double(last - first + 1);
            parts.push_back({{from, static_cast<std::uint32_t>(to - from + 1), female,
                              static_cast<std::uint16_t>(age)},
                             double(count) * share});
        }
    }
    double total = 0;
    for (const Weighted& part : parts)
        total += part.weight;
    if (parts.empty() || total <= 0)
        return std::string("no resident is of the sex, the ages and the birth years asked");

    // Whole weights adding up to about 2^31, each at least 1, so that the alias table's sum
    // stays below 2^32.
    const double scale = 2147483648.0 / total;
    std::vector<std::uint32_t> weights;
    BirthDraw births;
    births.firstDay_ = parts.front().span.first;
    births.lastDay_ = parts.front().span.first;
    for (const Weighted& part : parts) {
        // Rounding could turn a tiny group into 0 and make it impossible to draw; the floor of 1
        // keeps it.
        weights.push_back(std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(std::llround(part.weight * scale))));
        births.spans_.push_back(part.span);
        births.firstDay_ = std::min(births.firstDay_, part.span.first);
        births.lastDay_ = std::max(births.lastDay_,
                                   part.span.first + static_cast<std::int32_t>(part.span.days) - 1);
    }
    births.draw_ = AliasTable(weights);
    return births;
}

void BirthDraw::setAbroad(const std::function<std::uint64_t(bool female, int age)>& below) {
    // Until this runs each threshold is 0, and no output is below 0, so nobody is born abroad.
    for (Span& span : spans_)
        span.abroadBelow = below(span.female, span.age);
}
