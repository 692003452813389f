#include "directory/municipality_store.h"

#include "core/utf8.h"
#include "directory/readonly_vfs.h"
#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace larvanto {

namespace {

constexpr std::array<std::u16string_view, 3> fieldNames = {u"COMU_DESCR", u"COMU_PROV",
                                                           u"COMU_COD"};
constexpr const char* selectedFields = "SELECT COMU_DESCR, COMU_PROV, COMU_COD FROM ";

StoreError misuse(std::string description) {
    return {SQLITE_MISUSE, std::move(description)};
}

StoreError cannotOpen(const std::string& why) {
    return {SQLITE_CANTOPEN, std::string(sqlite3_errstr(SQLITE_CANTOPEN)) + ": " + why};
}

// Bytes 18 and 19 of the header are 2 in a database in WAL mode.
bool inWalMode(const char* path) {
    unsigned char header[20] = {};
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        return false;
    }
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return read && header[18] == 2 && header[19] == 2;
}

// Why SQLite could not open a file that is there, as far as the files beside it tell.
std::string whyNotOpened(const char* path) {
    if (!path || !*path) {
        return {};
    }
    if (inWalMode(path)) {
        return "it is in WAL mode, and a reader that writes nothing can read it only while its "
               "-wal and -shm files lie beside it";
    }
    // SQLite takes any -wal beside a file for the file's own log, whatever the file's mode.
    const std::string wal = std::string(path) + "-wal";
    std::error_code error;
    if (std::filesystem::exists(wal, error)) {
        const auto name = std::filesystem::path(wal).filename().string();
        return "a file " + name +
               " lies beside it though it is not in WAL mode: that log is "
               "not its own, and SQLite reads no file past a log it cannot open";
    }
    return {};
}

// SQLite's code and message, with what it means here where SQLite's words mislead.
StoreError lastError(sqlite3* db) {
    const int code = sqlite3_errcode(db);
    std::string description = sqlite3_errmsg(db);
    std::string why = takeVfsRefusal();
    if (why.empty() && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        why = "a journal beside it holds an unfinished change that only a program allowed to "
              "write the file may roll back";
    } else if (why.empty() && code == SQLITE_INTERRUPT) {
        why = "one statement took more work than reading the directory ever needs";
    } else if (why.empty() && code == SQLITE_CANTOPEN) {
        why = whyNotOpened(sqlite3_db_filename(db, "main"));
    }
    if (!why.empty()) {
        description += ": " + why;
    }
    return {code, std::move(description)};
}

// Everything but unreserved characters and "/" is escaped, so "%", "?", "#" and non-ASCII bytes
// in a folder name reach the file system unchanged. The path is absolute, so the URI never names
// an authority or ":memory:".
std::string fileUri(const std::filesystem::path& absolute) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : absolute.native()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    // readonly_shm: the -shm of a WAL-mode file is opened read-only, and never made.
    return uri + "?mode=ro&readonly_shm=1";
}

std::string quotedIdentifier(std::u16string_view name) {
    std::string quoted = "\"";
    for (const char c : toUtf8(name)) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// The work budget of one connection: the progress handler counts the steps of the statement that
// runs, and the trace of each statement's start sets the count back.
struct Work {
    std::int64_t budget = 0;
    std::int64_t used = 0;
};
constexpr int StepsPerProgressCall = 1000;

int countWork(void* context) {
    auto* work = static_cast<Work*>(context);
    work->used += StepsPerProgressCall;
    return work->used > work->budget ? 1 : 0;
}

int statementStarts(unsigned, void* context, void*, void*) {
    static_cast<Work*>(context)->used = 0;
    return 0;
}

std::shared_ptr<sqlite3> guarded(sqlite3* db, std::int64_t budget) {
    auto* work = new Work{budget, 0};
    std::shared_ptr<sqlite3> connection(db, [work](sqlite3* handle) {
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        sqlite3_close_v2(handle);
        delete work;
    });
    // A file that is not ours: no schema may change how it is read, nor run unsafe functions.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, statementStarts, work);
    untrusted::registerScans(db);
    sqlite3_progress_handler(db, StepsPerProgressCall, countWork, work);
    return connection;
}

void setBusyTimeout(sqlite3* db, std::chrono::milliseconds wait) {
    sqlite3_busy_timeout(
        db, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT_MAX)));
}

// A statement kept to run many times.
StoreResult<Statement> prepare(sqlite3* db, const std::string& sql) {
    Statement statement(db, sql.c_str(), true);
    if (!statement.prepared()) {
        return lastError(db);
    }
    return statement;
}

// Runs a statement that returns no rows, such as BEGIN, and makes it ready to run again.
StoreResult<void> runOnce(sqlite3* db, Statement& statement) {
    const int stepped = statement.step();
    statement.reset();
    if (stepped != SQLITE_DONE) {
        return lastError(db);
    }
    return {};
}

// Runs sql to its end, only to learn whether SQLite accepts it.
StoreResult<void> check(sqlite3* db, const std::string& sql) {
    Statement statement(db, sql.c_str());
    if (!statement.prepared()) {
        return lastError(db);
    }
    int stepped = SQLITE_ROW;
    while (stepped == SQLITE_ROW) {
        stepped = statement.step();
    }
    if (stepped != SQLITE_DONE) {
        return lastError(db);
    }
    return {};
}

} // namespace

StoreResult<MunicipalityStore> MunicipalityStore::open(std::u16string_view path) {
    return open(std::string_view(toUtf8(path)));
}

StoreResult<MunicipalityStore> MunicipalityStore::open(std::string_view path,
                                                       const FileBounds& bounds) {
    takeVfsRefusal();
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return StoreError{SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN)};
    }
    const std::string file(path);
    // Before SQLite opens it: opening a FIFO would wait for a writer, for ever.
    if (auto why = whyNotAFile(file)) {
        return cannotOpen(*why);
    }
    // SQLite resolves links into the full path and refuses it when it is too long; say so, rather
    // than "unable to open" for a file that is there.
    errno = 0;
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved)) {
        const std::size_t length = std::char_traits<char>::length(resolved);
        if (length > LongestDatabasePath) {
            return cannotOpen("its full path is " + std::to_string(length) +
                              " bytes long, and at most " + std::to_string(LongestDatabasePath) +
                              " can be read");
        }
    } else if (errno == ENAMETOOLONG) {
        return cannotOpen("its full path is longer than the file system allows");
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(file), error);
    if (error) {
        return StoreError{SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN)};
    }
    const char* vfs = readOnlyVfsName();
    if (!vfs) {
        return StoreError{SQLITE_ERROR, "no read-only file layer"};
    }

    // A connection is only ever used by one thread at a time (another may only interrupt it, which
    // SQLite allows), so it goes without its mutex: a lock around every call to read a column is a
    // third of the time it takes to read the places' lives at start-up.
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(fileUri(absolute).c_str(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, vfs);
    if (!raw) {
        return StoreError{opened, sqlite3_errstr(opened)};
    }
    std::shared_ptr<sqlite3> connection = guarded(raw, bounds.statementBudget);
    if (opened != SQLITE_OK) {
        return lastError(raw);
    }
    setBusyTimeout(raw, bounds.lockWait);
    // SQLite reads the file only at the first statement; reading the schema here makes a file
    // that is not a database fail at this step.
    if (auto checked = check(raw, "SELECT count(*) FROM sqlite_master"); !checked) {
        return checked.error();
    }
    // The pages SQLite sees bound the bytes that any read of the file can touch.
    Statement size(raw,
                   "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (!size.prepared() || size.step() != SQLITE_ROW) {
        return lastError(raw);
    }
    if (sqlite3_column_int64(size.get(), 0) > bounds.maxFileBytes) {
        return StoreError{SQLITE_TOOBIG,
                          "it is larger than " + std::to_string(bounds.maxFileBytes) + " bytes"};
    }
    return MunicipalityStore(std::move(connection));
}

StoreResult<MunicipalityCursor> MunicipalityStore::openCursor(std::u16string_view table) const {
    if (!isOpen()) {
        return misuse("database is not open");
    }
    takeVfsRefusal();
    sqlite3* db = connection_.get();
    std::string quotedTable = quotedIdentifier(table);
    if (auto checked = check(db, selectedFields + quotedTable + " LIMIT 0"); !checked) {
        return checked.error();
    }
    auto begin = prepare(db, "BEGIN");
    if (!begin) {
        return begin.error();
    }
    auto commit = prepare(db, "COMMIT");
    if (!commit) {
        return commit.error();
    }
    return MunicipalityCursor(connection_, std::move(quotedTable), std::move(begin).value(),
                              std::move(commit).value());
}

StoreResult<void> MunicipalityStore::beginReadTransaction() const {
    if (!isOpen()) {
        return misuse("database is not open");
    }
    takeVfsRefusal();
    return check(connection_.get(), "BEGIN");
}

void MunicipalityStore::setLockWait(std::chrono::milliseconds wait) {
    if (isOpen()) {
        setBusyTimeout(connection_.get(), wait);
    }
}

void MunicipalityStore::setPageCacheKib(int kib) {
    if (isOpen()) {
        (void)check(connection_.get(), "PRAGMA cache_size = -" + std::to_string(kib));
    }
}

void MunicipalityStore::endReadTransaction() const {
    if (isOpen() && !sqlite3_get_autocommit(connection_.get())) {
        (void)check(connection_.get(), "COMMIT");
    }
}

MunicipalityCursor::~MunicipalityCursor() {
    endReadTransaction();
}

MunicipalityCursor& MunicipalityCursor::operator=(MunicipalityCursor&& other) noexcept {
    if (this != &other) {
        close();
        connection_ = std::move(other.connection_);
        quotedTable_ = std::move(other.quotedTable_);
        beginStatement_ = std::move(other.beginStatement_);
        commitStatement_ = std::move(other.commitStatement_);
        seekStatement_ = std::move(other.seekStatement_);
        record_ = std::move(other.record_);
        noMatch_ = other.noMatch_;
        other.record_.reset();
        other.noMatch_ = false;
    }
    return *this;
}

StoreResult<void> MunicipalityCursor::setIndex(std::u16string_view index) {
    if (!isOpen()) {
        return misuse("cursor is not open");
    }
    takeVfsRefusal();
    seekStatement_ = Statement();
    record_.reset();
    noMatch_ = false;
    // INDEXED BY makes SQLite itself refuse an index that this table does not have.
    const std::string sql = selectedFields + quotedTable_ + " INDEXED BY " +
                            quotedIdentifier(index) +
                            " WHERE COMU_DESCR >= ?1 COLLATE NOCASE"
                            " ORDER BY COMU_DESCR COLLATE NOCASE LIMIT 1";
    auto statement = prepare(connection_.get(), sql);
    if (!statement) {
        return statement.error();
    }
    seekStatement_ = std::move(statement).value();
    return {};
}

StoreResult<void> MunicipalityCursor::seek(std::u16string_view comparison,
                                           std::u16string_view key) {
    record_.reset();
    noMatch_ = false;
    if (!isOpen()) {
        return misuse("cursor is not open");
    }
    if (!seekStatement_.prepared()) {
        return misuse("no current index");
    }
    if (comparison != u">=") {
        return StoreError{SQLITE_ERROR, "unsupported comparison: " + toUtf8(comparison)};
    }
    sqlite3* db = connection_.get();
    takeVfsRefusal();
    // The read lock, and with it the snapshot, lasts from here to endReadTransaction().
    if (sqlite3_get_autocommit(db)) {
        if (auto begun = runOnce(db, beginStatement_); !begun) {
            return begun;
        }
    }
    seekStatement_.bindText16(1, key);
    const int stepped = seekStatement_.step();
    StoreResult<void> result;
    if (stepped == SQLITE_ROW) {
        Record record;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            record.fields[i] = seekStatement_.columnText16(static_cast<int>(i));
        }
        record_ = std::move(record);
    } else if (stepped == SQLITE_DONE) {
        noMatch_ = true;
    } else {
        result = lastError(db);
    }
    // The key is bound without a copy, so it must not stay bound past this call.
    seekStatement_.reset();
    seekStatement_.clearBindings();
    return result;
}

StoreResult<std::u16string> MunicipalityCursor::field(std::u16string_view name) const {
    if (!isOpen()) {
        return misuse("cursor is not open");
    }
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        if (name != fieldNames[i]) {
            continue;
        }
        if (!record_) {
            return misuse("no current record");
        }
        if (!record_->fields[i]) {
            return StoreError{SQLITE_MISMATCH, toUtf8(name) + " is NULL"};
        }
        return *record_->fields[i];
    }
    return StoreError{SQLITE_ERROR, "no such column: " + toUtf8(name)};
}

void MunicipalityCursor::endReadTransaction() {
    if (!isOpen() || sqlite3_get_autocommit(connection_.get())) {
        return;
    }
    // A read transaction's COMMIT only lets go of the lock; after an error SQLite may already
    // have ended it, and then there is nothing to let go.
    (void)runOnce(connection_.get(), commitStatement_);
}

void MunicipalityCursor::close() {
    endReadTransaction();
    beginStatement_ = Statement();
    commitStatement_ = Statement();
    seekStatement_ = Statement();
    record_.reset();
    noMatch_ = false;
    connection_.reset();
}

} // namespace larvanto
