#pragma once

#include "generator/alias_table.h"

#include <cstdint>
#include <span>

// The name lists of the population italy as the build weighs them (weighItalyNames), written as
// constant arrays by generator/name_tables_writer.cpp: every text in one pool, every alias
// table's columns in one pool, every list of indices in one pool; the records hold offsets.
struct CompiledTable {
    std::uint32_t column = 0; // into columns
    std::uint32_t size = 0;
    std::uint64_t total = 0;
};

struct CompiledName {
    std::uint32_t utf8 = 0; // into utf8
    std::uint32_t utf8Size = 0;
    std::uint32_t text = 0; // into texts
    std::uint32_t textSize = 0;
    std::uint32_t weight = 0;
};

struct CompiledIndices {
    std::uint32_t first = 0; // into indices
    std::uint32_t size = 0;
};

struct CompiledRegional {
    std::uint64_t extraBelow = 0;
    CompiledIndices names;
    CompiledTable extra;
};

struct CompiledDraw {
    CompiledIndices names;
    CompiledTable draw;
};

struct CompiledForeign {
    std::uint32_t state = 0; // into utf8
    std::uint32_t stateSize = 0;
    CompiledDraw female, male, surnamesOfWomen, surnamesOfMen;
};

struct CompiledList {
    std::uint32_t names = 0; // into names
    std::uint32_t size = 0;
    CompiledTable draw;
    std::uint32_t generations = 0; // into tables
    std::uint32_t generationCount = 0;
    std::int32_t firstListedYear = 0;
    std::uint32_t regions = 0; // into regionals
    std::uint32_t regionCount = 0;
};

struct CompiledNames {
    std::span<const char> utf8;
    std::span<const char16_t> texts;
    std::span<const CompiledName> names;
    std::span<const AliasTable::Column> columns;
    std::span<const CompiledTable> tables;
    std::span<const std::uint32_t> indices;
    std::span<const CompiledRegional> regionals;
    std::span<const CompiledForeign> foreign;
    CompiledList female, male, surnames;
};

// Made by the build (larvanto_make_name_tables, generator/name_tables_writer.cpp).
extern const CompiledNames compiledNames;
