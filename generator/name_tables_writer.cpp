// Writes the name tables of the population italy as C++ (name_tables.h): the build runs it, so
// that the program starts with the lists parsed and weighed.
//   larvanto_make_name_tables OUTPUT.cpp

#include "generator/italy_names.h"
#include "generator/name_tables.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pools and records of CompiledNames as they fill.
struct Pools {
    // Texts stand here one after another with no separator; a record finds its own by offset and
    // byte length.
    std::string utf8;
    std::u16string texts;
    std::vector<CompiledName> names;
    std::vector<AliasTable::Column> columns;
    std::vector<CompiledTable> tables;
    std::vector<std::uint32_t> indices;
    std::vector<CompiledRegional> regionals;
    std::vector<CompiledForeign> foreign;

    // Appends the text and returns where it starts, which is the size of the pool before it grows.
    // The length is left to the caller, who must store it beside the offset.
    std::uint32_t textAt(std::string_view text) {
        const auto at = static_cast<std::uint32_t>(utf8.size());
        utf8 += text;
        return at;
    }
    // The record is made before the columns are appended, so that it holds their start: with 10
    // columns in the pool, a table of 4 gets column 10 and size 4, and the next one starts at 14.
    CompiledTable table(const AliasTable& table) {
        const CompiledTable made{static_cast<std::uint32_t>(columns.size()), table.size(),
                                 table.total()};
        columns.insert(columns.end(), table.columns().begin(), table.columns().end());
        return made;
    }
    // As with table(), the offset must be taken before the indices are appended.
    CompiledIndices indicesOf(const std::vector<std::uint32_t>& of) {
        const CompiledIndices made{static_cast<std::uint32_t>(indices.size()),
                                   static_cast<std::uint32_t>(of.size())};
        indices.insert(indices.end(), of.begin(), of.end());
        return made;
    }
    // Moves one list into the pools. Its names, generations and regions each land as one unbroken
    // run, so the record needs only the first position and the count of each.
    CompiledList list(const NameList& list) {
        CompiledList made;
        made.names = static_cast<std::uint32_t>(names.size());
        made.size = static_cast<std::uint32_t>(list.names.size());
        for (const NameList::Name& name : list.names) {
            // Taken before the text is appended; this offset counts UTF-16 units, while the one
            // from textAt() counts bytes.
            const auto text = static_cast<std::uint32_t>(texts.size());
            texts += name.text;
            names.push_back({textAt(name.utf8), static_cast<std::uint32_t>(name.utf8.size()), text,
                             static_cast<std::uint32_t>(name.text.size()), name.weight});
        }
        made.draw = table(list.draw);
        // The draw of the whole list is kept in the list's own record and only its columns go to a
        // pool. The table pool therefore receives nothing but generations, and those of this list
        // start here.
        made.generations = static_cast<std::uint32_t>(tables.size());
        made.generationCount = static_cast<std::uint32_t>(list.byGeneration.size());
        for (const AliasTable& generation : list.byGeneration)
            tables.push_back(table(generation));
        made.firstListedYear = list.firstListedYear;
        made.regions = static_cast<std::uint32_t>(regionals.size());
        made.regionCount = static_cast<std::uint32_t>(list.byRegion.size());
        // A braced list is evaluated from left to right, so the pools fill in the same order
        // whichever compiler builds this program.
        for (const NameList::Regional& region : list.byRegion)
            regionals.push_back({region.extraBelow, indicesOf(region.names), table(region.extra)});
        return made;
    }
    CompiledDraw draw(const ForeignNames::Draw& draw) {
        return {indicesOf(draw.names), table(draw.draw)};
    }
};

// The records as C++ braced lists, written straight to the stream (GCC 12 warns wrongly about
// "{" + std::string).
std::ostream& operator<<(std::ostream& out, const CompiledTable& t) {
    // A literal with the suffix u takes the first unsigned type that holds it, so a 64-bit total
    // needs no other suffix.
    return out << '{' << t.column << "u, " << t.size << "u, " << t.total << "u}";
}

std::ostream& operator<<(std::ostream& out, const CompiledIndices& i) {
    return out << '{' << i.first << "u, " << i.size << "u}";
}

std::ostream& operator<<(std::ostream& out, const CompiledDraw& d) {
    return out << '{' << d.names << ", " << d.draw << '}';
}

std::ostream& operator<<(std::ostream& out, const CompiledList& l) {
    // The first listed year is signed and goes without the suffix u, which would turn a negative
    // number into a large positive one. The order must stay that of the members of CompiledList,
    // as the braces are matched by position.
    return out << '{' << l.names << "u, " << l.size << "u, " << l.draw << ", " << l.generations
               << "u, " << l.generationCount << "u, " << l.firstListedYear << ", " << l.regions
               << "u, " << l.regionCount << "u}";
}

std::ostream& operator<<(std::ostream& out, const CompiledName& n) {
    return out << '{' << n.utf8 << "u, " << n.utf8Size << "u, " << n.text << "u, " << n.textSize
               << "u, " << n.weight << "u}";
}

std::ostream& operator<<(std::ostream& out, const AliasTable::Column& c) {
    return out << '{' << c.threshold << "u, " << c.alias << "u}";
}

std::ostream& operator<<(std::ostream& out, const CompiledRegional& r) {
    return out << '{' << r.extraBelow << "u, " << r.names << ", " << r.extra << '}';
}

std::ostream& operator<<(std::ostream& out, const CompiledForeign& f) {
    return out << '{' << f.state << "u, " << f.stateSize << "u, " << f.female << ", " << f.male
               << ", " << f.surnamesOfWomen << ", " << f.surnamesOfMen << '}';
}

// A string literal of any bytes: octal escapes for all but plain printable ASCII.
std::string literal(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up is negative and would be printed as a long
        // octal number; as unsigned it has three digits at most.
        const auto byte = static_cast<unsigned char>(c);
        // A quote or a backslash would end or change the literal, and question marks could form a
        // trigraph. The two bytes of "è", C3 A8, come out as \303\250.
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            // A backslash, three digits and the closing zero. The digits are always three because
            // an octal escape ends after three, so a digit that follows in the text is not drawn
            // into it.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

// A constant array of the items, with one zero item after them, as C++ has no array of none.
template <typename Item>
void writeArray(std::ostream& out, const char* type, const char* name,
                const std::vector<Item>& items) {
    // The type is written as given, so it must be a name the generated source knows. The items
    // need an operator<< that prints them as a braced list.
    out << "constexpr " << type << " " << name << "[] = {\n";
    for (const Item& item : items)
        out << "    " << item << ",\n";
    out << "    {}};\n";
}

// Fills all the pools before it writes anything, as the records of the three lists and of the
// states point into the same pools and the sizes are needed at the end.
void write(std::ostream& out, const ItalyNames& names) {
    Pools pools;
    const CompiledList female = pools.list(names.female);
    const CompiledList male = pools.list(names.male);
    const CompiledList surnames = pools.list(names.surnames);
    for (const ForeignNames& state : names.foreign)
        pools.foreign.push_back(
            {pools.textAt(state.state), static_cast<std::uint32_t>(state.state.size()),
             pools.draw(state.female), pools.draw(state.male), pools.draw(state.surnamesOfWomen),
             pools.draw(state.surnamesOfMen)});

    out << "// Made by the build from the lists of data/ (larvanto_make_name_tables): the lists\n"
           "// parsed and weighed, as weighItalyNames() makes them.\n\n"
           "#include \"generator/name_tables.h\"\n\nnamespace {\n\n";
    out << "constexpr char utf8[] =\n";
    // A cut after 96 bytes may fall inside a UTF-8 character. That does no harm: such bytes are
    // written as escapes, and adjacent literals are joined only after their escapes have been
    // read.
    for (std::size_t at = 0; at < pools.utf8.size(); at += 96)
        out << "    " << literal(std::string_view(pools.utf8).substr(at, 96)) << "\n";
    // The empty literal closes the declaration and keeps it valid when the pool is empty. The zero
    // that ends a literal is not counted in the size written below.
    out << "    \"\";\n";
    std::vector<char16_t> texts(pools.texts.begin(), pools.texts.end());
    out << "constexpr char16_t texts[] = {\n";
    // Sixteen numbers to a line. The cast makes each unit print as a number, since a char16_t
    // cannot be written to a stream of char.
    for (std::size_t at = 0; at < texts.size(); ++at)
        out << (at % 16 == 0 ? "    " : "") << unsigned(texts[at]) << "u,"
            << (at % 16 == 15 ? "\n" : " ");
    // The closing zero keeps the array from being empty; like the extra item of writeArray, it
    // lies outside the span.
    out << "0u};\n";
    writeArray(out, "CompiledName", "names", pools.names);
    writeArray(out, "AliasTable::Column", "columns", pools.columns);
    writeArray(out, "CompiledTable", "tables", pools.tables);
    out << "constexpr std::uint32_t indices[] = {\n";
    for (std::size_t at = 0; at < pools.indices.size(); ++at)
        out << (at % 16 == 0 ? "    " : "") << pools.indices[at] << "u,"
            << (at % 16 == 15 ? "\n" : " ");
    out << "0u};\n";
    writeArray(out, "CompiledRegional", "regionals", pools.regionals);
    writeArray(out, "CompiledForeign", "foreign", pools.foreign);
    // With constinit the compiler refuses the generated source unless the tables are fixed at
    // compile time, so no code runs for them at start. The spans follow the order of the members
    // of CompiledNames and take the sizes of the pools, without the extra items.
    out << "\n} // namespace\n\nconstinit const CompiledNames compiledNames = {\n"
        << "    {utf8, " << pools.utf8.size() << "u},\n"
        << "    {texts, " << texts.size() << "u},\n"
        << "    {names, " << pools.names.size() << "u},\n"
        << "    {columns, " << pools.columns.size() << "u},\n"
        << "    {tables, " << pools.tables.size() << "u},\n"
        << "    {indices, " << pools.indices.size() << "u},\n"
        << "    {regionals, " << pools.regionals.size() << "u},\n"
        << "    {foreign, " << pools.foreign.size() << "u},\n"
        << "    " << female << ",\n"
        << "    " << male << ",\n"
        << "    " << surnames << "};\n";
}

} // namespace

// Ends with 2 for a wrong call, 1 for a fault in the lists or in writing, and 0 once the file is
// written, so that a build can stop on failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: larvanto_make_name_tables OUTPUT.cpp\n";
        return 2;
    }
    try {
        // The whole text is made in memory first: a fault in the lists throws before the output
        // file is opened, and an earlier one is not cut to nothing.
        std::ostringstream text;
        write(text, weighItalyNames());
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << text.str();
        // Closing writes out what is still buffered, so the stream is tested only afterwards; the
        // same test catches a file that could not be opened.
        out.close();
        if (!out) {
            std::cerr << "larvanto_make_name_tables: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "larvanto_make_name_tables: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
