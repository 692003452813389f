#pragma once

#include "directory/statement.h"
#include "directory/store_result.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;

namespace larvanto {

class MunicipalityCursor;
class DirectoryAudit;
class PlaceLives;

// The bounds of a directory file as a whole, the same for every reader of it; tests make them
// smaller.
struct DirectoryFileBounds {
    // SQLite's virtual machine steps of one statement; a seek takes about a hundred, a scan of the
    // shipped table about a quarter of a million.
    std::int64_t statementBudget = 100'000'000;
    // How long each statement waits for a file that a writer has locked.
    std::chrono::milliseconds lockWait{2000};
    // The largest file read, as SQLite sees it: pages times page size.
    std::int64_t maxFileBytes = std::int64_t{256} << 20;
};

// The open directory file (the window's `Db`), read as a file that others may change: read-only,
// through a VFS that creates, writes and deletes nothing beside it (no journal, -wal or -shm of
// ours), so a reader sees only committed data and an error where SQLite cannot promise that. The
// file is untrusted input: its schema may run no unsafe function, and one statement may do at most
// StatementBudget steps of work before it fails with SQLITE_INTERRUPT. A store and its cursors are
// used by one thread at a time: the connection goes without SQLite's own mutex (only
// sqlite3_interrupt may come from another thread, as SQLite allows).
// Default-constructed and moved-from objects are closed.
class MunicipalityStore {
public:
    MunicipalityStore() = default;
    MunicipalityStore(MunicipalityStore&&) noexcept = default;
    MunicipalityStore& operator=(MunicipalityStore&&) noexcept = default;
    MunicipalityStore(const MunicipalityStore&) = delete;
    MunicipalityStore& operator=(const MunicipalityStore&) = delete;
    ~MunicipalityStore() = default;

    static constexpr std::int64_t StatementBudget = DirectoryFileBounds{}.statementBudget;
    using FileBounds = DirectoryFileBounds;

    // Fails at once on a missing file (never creating one), on anything that is not a regular
    // file (a folder, a FIFO, a device, a link to one), on a full path longer than
    // LongestDatabasePath, and on a file that is not a database or that SQLite cannot read
    // without writing (a hot journal, a WAL-mode file without its -wal and -shm, a -wal beside a
    // file not in WAL mode), and on a file larger than maxFileBytes.
    // The path is the file system's raw bytes; the UTF-16 form is taken as UTF-8.
    // A file that a writer has locked is waited for up to lockWait, in each statement, before the
    // statement fails with "database is locked".
    static StoreResult<MunicipalityStore> open(std::string_view path,
                                               const FileBounds& bounds = {});
    static StoreResult<MunicipalityStore> open(std::u16string_view path);

    // Fails when the table or one of COMU_DESCR, COMU_PROV, COMU_COD is missing.
    StoreResult<MunicipalityCursor> openCursor(std::u16string_view table) const;

    // Begins a read transaction: every statement on the file from here, the cursors' seeks
    // included, reads the one snapshot that the first of them takes, until a cursor's
    // endReadTransaction(); a writer meanwhile cannot commit, or commits past the snapshot.
    StoreResult<void> beginReadTransaction() const;
    // Lets go of the snapshot; harmless when no read transaction is open and when closed.
    void endReadTransaction() const;

    // From here on, each statement waits up to wait (none: fails at once) for a file that a
    // writer has locked; its cursors too. Harmless when closed.
    void setLockWait(std::chrono::milliseconds wait);

    // Keeps at most kib KiB of the file's pages in memory, reusing them, where SQLite would take up
    // to 2 MiB of fresh memory: for a reader that passes over whole tables once. Harmless when
    // closed.
    void setPageCacheKib(int kib);

    bool isOpen() const { return connection_ != nullptr; }
    // Harmless when closed. Open cursors keep the connection alive and go on working until they
    // are closed themselves.
    void close() { connection_.reset(); }

private:
    // Read whole tables through the connection, as untrusted input.
    friend class DirectoryAudit;
    friend class PlaceLives;
    friend class Populations;

    explicit MunicipalityStore(std::shared_ptr<sqlite3> connection)
        : connection_(std::move(connection)) {}

    std::shared_ptr<sqlite3> connection_;
};

// A table cursor (the window's `Comuni`): an index, a seek on it, the found test and field reads
// of the current record. The seeks share one read transaction, one snapshot of the file, from
// the first seek until endReadTransaction(); a writer waits for that end to commit.
// Default-constructed and moved-from objects are closed.
class MunicipalityCursor {
public:
    MunicipalityCursor() = default;
    MunicipalityCursor(MunicipalityCursor&&) noexcept = default;
    // Closes this cursor first, so no read transaction of it stays open.
    MunicipalityCursor& operator=(MunicipalityCursor&& other) noexcept;
    MunicipalityCursor(const MunicipalityCursor&) = delete;
    MunicipalityCursor& operator=(const MunicipalityCursor&) = delete;
    ~MunicipalityCursor();

    // Fails when the table has no index of that name; the cursor is then left without an index.
    StoreResult<void> setIndex(std::u16string_view index);

    // Only ">=" is supported: the current record becomes the first, in index order, whose
    // COMU_DESCR is at or after the key, compared without regard to ASCII case. On any error there
    // is no current record. Begins a read transaction when none is open.
    StoreResult<void> seek(std::u16string_view comparison, std::u16string_view key);

    // Lets go of the snapshot: the next seek sees the file as its writers have left it by then.
    // Harmless when no read transaction is open and on a closed cursor.
    void endReadTransaction();

    // True when there is no current record: before the first seek, after a seek that found
    // nothing or failed, and on a closed cursor.
    bool eof() const { return !isOpen() || !record_; }
    // True after a seek that found nothing.
    bool noMatch() const { return isOpen() && noMatch_; }

    // COMU_DESCR, COMU_PROV or COMU_COD of the current record, names compared exactly. A NULL
    // field is an error, not an empty text.
    StoreResult<std::u16string> field(std::u16string_view name) const;

    bool isOpen() const { return connection_ != nullptr; }
    // Ends the read transaction; harmless when closed.
    void close();

private:
    friend class MunicipalityStore;

    struct Record {
        std::array<std::optional<std::u16string>, 3> fields;
    };

    MunicipalityCursor(std::shared_ptr<sqlite3> connection, std::string quotedTable,
                       Statement begin, Statement commit)
        : connection_(std::move(connection)), quotedTable_(std::move(quotedTable)),
          beginStatement_(std::move(begin)), commitStatement_(std::move(commit)) {}

    // Declared before the statements, so the statements are finalized first.
    std::shared_ptr<sqlite3> connection_;
    std::string quotedTable_;
    Statement beginStatement_;
    Statement commitStatement_;
    Statement seekStatement_;
    std::optional<Record> record_;
    bool noMatch_ = false;
};

} // namespace larvanto
