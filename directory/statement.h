#pragma once

#include "directory/store_result.h"

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace larvanto {

// One prepared statement of a connection, finalized with this object; the connection must outlive
// it. A default-constructed or moved-from Statement holds none and is not prepared.
class Statement {
public:
    Statement() = default;
    // Prepares sql on db. A persistent statement is one kept to run many times
    // (SQLITE_PREPARE_PERSISTENT).
    Statement(sqlite3* db, const char* sql, bool persistent = false);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Whether SQLite accepted the text; error() says why not.
    bool prepared() const { return prepared_; }
    // For the C API's calls that this class leaves unwrapped.
    sqlite3_stmt* get() const { return statement_; }

    // Parameters count from 1. The text is bound without a copy: it must outlive every step
    // until clearBindings().
    void bindText16(int parameter, std::u16string_view text);

    // SQLite's result code: SQLITE_ROW, SQLITE_DONE or an error.
    int step();
    // Ready to run again; the bindings stay.
    void reset();
    void clearBindings();

    // Of the current row; columns count from 0. A NULL is no text.
    std::optional<std::u16string> columnText16(int column) const;

    // The connection's latest error: SQLite's code and message.
    StoreError error() const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    bool prepared_ = false;
};

} // namespace larvanto
