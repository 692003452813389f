#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The fuzzer's bytes read as 16-bit code units, little-endian; an odd last byte is dropped.
inline std::u16string Utf16Units(const std::uint8_t* data, std::size_t size) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return units;
}

// The fuzzer's bytes read one code unit each, so that a seed file is plain text.
inline std::u16string ByteUnits(const std::uint8_t* data, std::size_t size) {
    return std::u16string(data, data + size);
}

// A little-endian int32 at offset, zero where the input ends first.
inline std::int32_t Int32At(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    std::uint8_t bytes[4] = {};
    if (offset < size) {
        std::memcpy(bytes, data + offset, size - offset < 4 ? size - offset : 4);
    }
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    std::int32_t signedValue;
    std::memcpy(&signedValue, &value, sizeof signedValue);
    return signedValue;
}

// A finding: libFuzzer saves the input that aborted the run.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
