#include "directory_files.h"

#include "fixture_files.h"
#include "writer_process.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Read-only, as committed: a hot journal or a writer's lock makes the read fail. Only for files
// in rollback mode: on a WAL-mode file such a reader would make a -wal and a -shm.
Connection openForReading(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro";
    const int opened =
        sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection connection(db, &sqlite3_close);
    if (opened != SQLITE_OK) {
        connection.reset();
    }
    return connection;
}

QString columnText(sqlite3_stmt* statement, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
    return text ? QString::fromUtf16(text, sqlite3_column_bytes16(statement, column) / 2)
                : QString();
}

} // namespace

QString shippedDirectoryFile() {
    return QStringLiteral(LARVANTO_DIRECTORY_FILE);
}

bool copyShippedDirectory(const QString& path) {
    return QFile::copy(shippedDirectoryFile(), path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool cutFile(const QString& path, qint64 size) {
    return QFile::resize(path, size) && QFileInfo(path).size() == size;
}

bool zeroFrom(const QString& path, qint64 offset) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) {
        return false;
    }
    const QByteArray zeros(file.size() - offset, '\0');
    return file.write(zeros) == zeros.size();
}

bool overwriteWithRandomBytes(const QString& path, quint32 seed) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const QByteArray bytes = randomBytes(file.size(), seed);
    return file.write(bytes) == bytes.size();
}

bool spillUncommittedChange(WriterProcess& writer, const QString& path) {
    const qint64 committedSize = QFileInfo(path).size();
    const bool changed =
        writer.start(path) && writer.run("PRAGMA cache_size = 10") == u"ok" &&
        writer.run("BEGIN") == u"ok" &&
        writer.run("UPDATE Comuni SET COMU_PROV = 'XX', COMU_COD = 'X000'") == u"ok" &&
        writer.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                   "INSERT INTO Comuni SELECT 'Aaa ' || i, 'XX', hex(randomblob(250)) FROM n") ==
            u"ok";
    return changed && QFileInfo(path).size() > committedSize;
}

QMultiHash<QString, Municipality> readComuni(const QString& path) {
    QMultiHash<QString, Municipality> comuni;
    const Connection db = openForReading(path);
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db.get(), "SELECT COMU_DESCR, COMU_PROV, COMU_COD FROM Comuni",
                                  -1, &statement, nullptr) != SQLITE_OK) {
        return comuni;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        comuni.insert(columnText(statement, 0),
                      {columnText(statement, 1), columnText(statement, 2)});
    }
    sqlite3_finalize(statement);
    return comuni;
}

qint64 countComuni(const QString& path) {
    const Connection db = openForReading(path);
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM Comuni", -1, &statement,
                                  nullptr) != SQLITE_OK) {
        return -1;
    }
    const qint64 rows =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return rows;
}
