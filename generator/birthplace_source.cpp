#include "generator/birthplace_source.h"

#include "core/printable.h"
#include "directory/directory_audit.h"
#include "directory/place_lives.h"

namespace {

std::string unusable(const std::string& path, const std::string& what) {
    return "cannot use the directory " + printable(path) + ": " + printable(what);
}

} // namespace

std::variant<CheckedDirectory, std::string> CheckedDirectory::open(const std::string& path) {
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(path, store.error().description);
    store.value().setPageCacheKib(64);
    // From the check's first read to the last seek: one snapshot.
    if (auto begun = store.value().beginReadTransaction(); !begun)
        return unusable(path, begun.error().description);
    if (auto audited = larvanto::DirectoryAudit{}.check(store.value()); !audited)
        return unusable(path, audited.error().description);
    return CheckedDirectory(path, std::move(store).value());
}

std::variant<BirthplaceTable, std::string>
CheckedDirectory::birthplaces(std::vector<larvanto::PlaceLives::Record>* places) {
    auto cursor = store_.openCursor(u"Comuni");
    if (!cursor)
        return unusable(path_, cursor.error().description);
    if (auto indexed = cursor.value().setIndex(u"COMUNI2L"); !indexed)
        return unusable(path_, indexed.error().description);
    std::optional<larvanto::StoreError> failure;
    BirthplaceTable table = BirthplaceTable::complete(cursor.value(), failure);
    if (failure)
        return unusable(path_, failure->description);
    if (table.hits() == 0)
        return unusable(path_, "no two letters complete to a name in table Comuni");

    // Only the places that the letters reach; with places, every row whole too.
    auto lives = larvanto::PlaceLives::read(store_, table.codes());
    auto records =
        places ? larvanto::PlaceLives::records(store_)
               : larvanto::StoreResult<std::optional<std::vector<larvanto::PlaceLives::Record>>>(
                     std::nullopt);
    // The snapshot ends here, with the last read of it.
    cursor.value().endReadTransaction();
    if (!lives)
        return unusable(path_, lives.error().description);
    if (!records)
        return unusable(path_, records.error().description);
    if (places && records.value())
        *places = std::move(*records.value());
    if (!lives.value())
        return table;
    table.setLives(*lives.value());
    if (!table.anyPersonPossible())
        return unusable(path_, "no two letters complete to a birthplace that existed on a birth "
                               "date from 1940 to 2000 in table Places");
    return table;
}

std::variant<BirthplaceTable, std::string>
loadBirthplaces(const std::string& path, std::vector<larvanto::PlaceLives::Record>* places) {
    auto opened = CheckedDirectory::open(path);
    if (auto* error = std::get_if<std::string>(&opened))
        return std::move(*error);
    return std::get<CheckedDirectory>(opened).birthplaces(places);
}
