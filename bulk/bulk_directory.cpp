#include "bulk/bulk_directory.h"

#include "bulk/bulk_options.h"
#include "core/trim_spaces.h"
#include "directory/directory_audit.h"
#include "directory/municipality_store.h"
#include "directory/place_lives.h"
#include "directory/prefix_completion.h"

std::variant<BirthplaceTable, std::string> loadBirthplaces(const std::string& path) {
    const auto unusable = [&path](const std::string& what) {
        return "cannot use the directory " + printable(path) + ": " + printable(what);
    };
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(store.error().description);
    if (auto audited = larvanto::DirectoryAudit{}.check(store.value()); !audited)
        return unusable(audited.error().description);
    auto cursor = store.value().openCursor(u"Comuni");
    if (!cursor)
        return unusable(cursor.error().description);
    if (auto indexed = cursor.value().setIndex(u"COMUNI2L"); !indexed)
        return unusable(indexed.error().description);

    BirthplaceTable table;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            auto found = larvanto::completeTypedText(cursor.value(),
                                                     BirthplaceTable::typedText(first, second));
            if (!found)
                return unusable(found.error().description);
            table.set(first, second, std::move(found).value());
        }
    }
    if (table.hits() == 0)
        return unusable("no two letters complete to a name in table Comuni");

    auto lives = larvanto::PlaceLives::read(store.value());
    if (!lives)
        return unusable(lives.error().description);
    if (!lives.value())
        return table;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            // The code as the tax code takes it.
            if (const auto* record = table.at(first, second))
                table.setLives(first, second, lives.value()->spans(trimSpaces(record->code)));
        }
    }
    if (!table.anyPersonPossible())
        return unusable("no two letters complete to a birthplace that existed on a birth date "
                        "from 1940 to 2000 in table Places");
    return table;
}
