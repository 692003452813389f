// The C interface from any bytes: options of any text, fills of any range, checks of any code.
// Whatever comes in, a call returns a status and, on failure, a message; a fill's records hold
// every field, each tax code 16 characters; a check's result is always there.
#include "fuzz_input.h"

#include "library/larvanto.h"

#include <string>

namespace {

larvanto_generator* window = nullptr;
larvanto_generator* italy = nullptr;
larvanto_checker* checker = nullptr;

// The NUL-terminated text at the input's next NUL or end; nullptr for an empty one.
const char* nextText(std::string& text, const std::uint8_t*& data, std::size_t& size) {
    text.clear();
    while (size > 0 && *data != 0) {
        text.push_back(static_cast<char>(*data++));
        --size;
    }
    if (size > 0) {
        ++data;
        --size;
    }
    return text.empty() ? nullptr : text.c_str();
}

void fill(larvanto_generator* generator, const std::uint8_t* data, std::size_t size) {
    std::uint64_t first = 0;
    std::memcpy(&first, data, size < 8 ? size : 8);
    const std::uint64_t count = size > 8 ? data[8] % 40 : 1;
    larvanto_text texts[40 * 16];
    const int status = larvanto_fill(generator, first, count, texts);
    if (status != LARVANTO_OK) {
        FUZZ_CHECK(first > UINT64_MAX - count && *larvanto_errmsg(generator) != '\0');
        return;
    }
    const std::size_t fields = larvanto_field_count(generator);
    for (std::size_t i = 0; i < count * fields; ++i)
        FUZZ_CHECK(texts[i].data != nullptr);
    for (std::size_t i = 0; i < count; ++i)
        FUZZ_CHECK(texts[i * fields + fields - 1].size == 16);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    larvanto_options options;
    larvanto_options_init(&options);
    options.seed = 1;
    FUZZ_CHECK(larvanto_open(&options, &window) == LARVANTO_OK);
    options.population = "italy";
    options.today = "2027-01-04";
    FUZZ_CHECK(larvanto_open(&options, &italy) == LARVANTO_OK);
    FUZZ_CHECK(larvanto_checker_open(nullptr, "2027-01-04", 0, &checker) == LARVANTO_OK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int what = data[0] % 4;
    ++data;
    --size;
    if (what == 0) {
        // Options of any text; a directory that is not there, so that nothing is read.
        std::string population, sex, fields, today;
        larvanto_options options;
        larvanto_options_init(&options);
        options.population = nextText(population, data, size);
        options.sex = nextText(sex, data, size);
        options.fields = nextText(fields, data, size);
        options.today = nextText(today, data, size);
        options.born_from = size > 0 ? Int32At(data, size, 0) % 3000 : 0;
        options.born_to = size > 4 ? Int32At(data, size, 4) % 3000 : 0;
        options.abroad = size > 8 ? Int32At(data, size, 8) : -1;
        options.directory = "/nonexistent/Comuni.mdb";
        larvanto_generator* generator = nullptr;
        const int status = larvanto_open(&options, &generator);
        FUZZ_CHECK(status != LARVANTO_OK && generator != nullptr);
        FUZZ_CHECK(*larvanto_errmsg(generator) != '\0');
        larvanto_close(generator);
    } else if (what == 1 || what == 2) {
        fill(what == 1 ? window : italy, data, size);
    } else {
        larvanto_text texts[LARVANTO_CHECK_FIELDS_MAX];
        FUZZ_CHECK(larvanto_check(checker, reinterpret_cast<const char*>(data), size, texts) ==
                   LARVANTO_OK);
        FUZZ_CHECK(texts[0].data != nullptr && texts[1].data != nullptr);
    }
    return 0;
}
