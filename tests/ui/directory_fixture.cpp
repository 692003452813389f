#include "directory_fixture.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace {

bool makeDatabase(const QString& path, const QStringList& statements) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    for (const QString& sql : statements) {
        ok = ok &&
             sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!ok) {
        qWarning("fixture: %s", sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return ok;
}

bool makeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::NewOnly) && file.write(bytes) == bytes.size();
}

QByteArray randomBytes(qsizetype size) {
    QRandomGenerator generator(1977);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

const char* const comuniTable =
    "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)";
// Not in index order, so a lookup that ignores the index shows.
const char* const comuniRows = "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), "
                               "('Agliana', 'PT', 'A071'), ('Zungri', 'VV', 'M204'), "
                               "('Milano', 'MI', 'F205'), ('Abano Terme', 'PD', 'A001')";
const char* const comuniIndex = "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)";

} // namespace

bool makeDirectoryFixture(DirectoryFixture kind, const QString& path) {
    if (QFileInfo::exists(path)) {
        return false;
    }
    switch (kind) {
    case DirectoryFixture::Missing:
        return true;
    case DirectoryFixture::RandomBytes:
        return makeFile(path, randomBytes(4096));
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
    }
    return false;
}

QByteArray pathState(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return "nothing";
    }
    if (info.isDir()) {
        return "folder:" + QDir(path)
                               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                               .join(u'/')
                               .toUtf8();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "unreadable";
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return "file:" + hash.result().toHex();
}
