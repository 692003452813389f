/*
 * Unpacks the compiled name data into the lists that names are drawn from. Each compiled record
 * holds starts and sizes into a few shared flat arrays, and the helpers cut out those parts. The
 * columns of the alias tables come ready from the data. italyNames() does all this on its first
 * call and returns the same object from then on.
 */
#include "generator/italy_names.h"
#include "generator/name_tables.h"

#include <string>

namespace {

AliasTable tableOf(const CompiledNames& from, const CompiledTable& table) {
    return AliasTable::over(from.columns.subspan(table.column, table.size), table.total);
}

std::vector<std::uint32_t> indicesOf(const CompiledNames& from, const CompiledIndices& indices) {
    const auto part = from.indices.subspan(indices.first, indices.size);
    return {part.begin(), part.end()};
}

NameList listOf(const CompiledNames& from, const CompiledList& compiled) {
    NameList list;
    list.names.reserve(compiled.size);
    // The order must stay: draws give positions in this list. Texts are cut by start and length,
    // so they need no terminator.
    for (const CompiledName& name : from.names.subspan(compiled.names, compiled.size))
        list.names.push_back({std::u16string(&from.texts[name.text], name.textSize),
                              std::string(&from.utf8[name.utf8], name.utf8Size), name.weight});
    list.draw = tableOf(from, compiled.draw);
    list.byGeneration.reserve(compiled.generationCount);
    for (const CompiledTable& table :
         from.tables.subspan(compiled.generations, compiled.generationCount))
        list.byGeneration.push_back(tableOf(from, table));
    list.firstListedYear = compiled.firstListedYear;
    list.byRegion.reserve(compiled.regionCount);
    for (const CompiledRegional& region :
         from.regionals.subspan(compiled.regions, compiled.regionCount))
        list.byRegion.push_back(
            {region.extraBelow, indicesOf(from, region.names), tableOf(from, region.extra)});
    return list;
}

// The indices point into the shared name lists, so a foreign person's name is looked up like an
// Italian one's.
ForeignNames::Draw drawOf(const CompiledNames& from, const CompiledDraw& draw) {
    return {indicesOf(from, draw.names), tableOf(from, draw.draw)};
}

} // namespace

const ItalyNames& italyNames() {
    // Built once, even with several threads calling, and kept until the program ends, so
    // ItalyTables may hold pointers into it.
    static const ItalyNames names = [] {
        const CompiledNames& from = compiledNames;
        ItalyNames made{
            listOf(from, from.female), listOf(from, from.male), listOf(from, from.surnames), {}};
        made.foreign.reserve(from.foreign.size());
        for (const CompiledForeign& state : from.foreign)
            made.foreign.push_back({std::string(&from.utf8[state.state], state.stateSize),
                                    drawOf(from, state.female), drawOf(from, state.male),
                                    drawOf(from, state.surnamesOfWomen),
                                    drawOf(from, state.surnamesOfMen)});
        return made;
    }();
    return names;
}
