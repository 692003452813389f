#pragma once

#include <Python.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The str objects of one field's texts that repeat (names, places, dates), made once and shared
// by every record that holds them. A field whose texts hardly repeat (a tax code, a mobile
// number) is found out within its first texts and then decoded each time without a look-up.
class StringCache {
public:
    StringCache() : slots_(FirstSlots) {}
    StringCache(const StringCache&) = delete;
    StringCache& operator=(const StringCache&) = delete;
    ~StringCache() {
        for (const Slot& slot : slots_)
            Py_XDECREF(slot.value);
    }

    // A new reference to the str of the UTF-8 text; nullptr with a Python error set.
    PyObject* get(std::string_view text) {
        if (!worthIt_ || text.size() > LongestKept)
            return decode(text);
        ++lookups_;
        const std::uint64_t hash = hashOf(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.value) {
                PyObject* value = decode(text);
                if (value && kept_ < MostKept) {
                    slot.hash = hash;
                    slot.value = value;
                    slot.size = static_cast<std::uint8_t>(text.size());
                    std::memcpy(slot.text, text.data(), text.size());
                    Py_INCREF(value);
                    if (++kept_ * 2 > slots_.size())
                        grow();
                }
                judge();
                return value;
            }
            if (slot.hash == hash && slot.size == text.size() &&
                std::memcmp(slot.text, text.data(), text.size()) == 0) {
                ++hits_;
                Py_INCREF(slot.value);
                return slot.value;
            }
        }
    }

private:
    static constexpr std::size_t FirstSlots = 1 << 10;
    static constexpr std::size_t MostKept = 1 << 16;
    static constexpr std::size_t LongestKept = 47;
    static constexpr std::uint64_t Trial = 1 << 14;

    // A cache line, the text in it: a look-up reads neither the str nor another line.
    struct alignas(64) Slot {
        std::uint64_t hash = 0;
        PyObject* value = nullptr;
        std::uint8_t size = 0;
        char text[LongestKept] = {};
    };

    static PyObject* decode(std::string_view text) {
        return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
    }
    static std::uint64_t hashOf(std::string_view text) {
        // Eight bytes at a time: the texts are short, and this runs for most fields of a record.
        std::uint64_t hash = text.size() * 0x9E3779B97F4A7C15ULL;
        std::size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
            hash ^= hash >> 31;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, text.data() + at, text.size() - at);
        hash = (hash ^ tail) * 0x94D049BB133111EBULL;
        return hash ^ (hash >> 29);
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.value)
                continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].value)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }
    // After a trial, a field whose texts repeat less than half the time is no longer looked up.
    void judge() {
        if (lookups_ >= Trial && hits_ * 2 < lookups_)
            worthIt_ = false;
    }

    std::vector<Slot> slots_;
    std::size_t kept_ = 0;
    std::uint64_t lookups_ = 0;
    std::uint64_t hits_ = 0;
    bool worthIt_ = true;
};
