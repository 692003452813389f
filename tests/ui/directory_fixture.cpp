#include "directory_fixture.h"

#include "fixture_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const char* const comuniTable =
    "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
// Not in index order, so a lookup that ignores the index shows.
const char* const comuniRows = "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), "
                               "('Agliana', 'PT', 'A071'), ('Zungri', 'VV', 'M204'), "
                               "('Milano', 'MI', 'F205'), ('Abano Terme', 'PD', 'A001')";
const char* const comuniIndex = "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)";
const char* const placesTable = "CREATE TABLE Places (code TEXT, kind TEXT, name TEXT, province "
                                "TEXT, \"begin\" TEXT, \"end\" TEXT)";
const char* const placesRows =
    "INSERT INTO Places VALUES ('H501', 'C', 'Roma', 'RM', '1871-02-03', '9999-12-31'), "
    "('F205', 'C', 'Milano', 'MI', '1861-03-17', '9999-12-31')";
const char* const faultyPlacesRows =
    "INSERT INTO Places VALUES ('H501', 'C', 'Roma', 'RM', '1871-02-03', '9999-12-31'), "
    "('F205', 'C', 'Milano', 'MI', '1861-03-17', '31/12/9999')";

} // namespace

bool makeDirectoryFixture(DirectoryFixture kind, const QString& path) {
    if (QFileInfo::exists(path)) {
        return false;
    }
    switch (kind) {
    case DirectoryFixture::Missing:
        return true;
    case DirectoryFixture::RandomBytes:
        return makeFile(path, randomBytes(4096, 1977));
    case DirectoryFixture::TextFile:
        return makeFile(path, "COMU_DESCR;COMU_PROV;COMU_COD\nRoma;RM;H501\n");
    case DirectoryFixture::ZeroBytes:
        return makeFile(path, {});
    case DirectoryFixture::Folder:
        return QDir().mkdir(path);
    case DirectoryFixture::NoTable:
        return makeDatabase(path, {"CREATE TABLE Province (PROV TEXT)"});
    case DirectoryFixture::NoIndex:
        return makeDatabase(path, {comuniTable, comuniRows});
    case DirectoryFixture::Good:
        return makeDatabase(path, {comuniTable, comuniRows, comuniIndex});
    case DirectoryFixture::GoodWithLives:
        return makeDatabase(path, {comuniTable, comuniRows, comuniIndex, placesTable, placesRows});
    case DirectoryFixture::FaultyLives:
        return makeDatabase(path,
                            {comuniTable, comuniRows, comuniIndex, placesTable, faultyPlacesRows});
    }
    return false;
}
