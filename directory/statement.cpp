#include "directory/statement.h"

#include <sqlite3.h>

#include <utility>

namespace larvanto {

Statement::Statement(sqlite3* db, const char* sql, bool persistent) : db_(db) {
    prepared_ = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                                   &statement_, nullptr) == SQLITE_OK;
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr)),
      prepared_(std::exchange(other.prepared_, false)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        prepared_ = std::exchange(other.prepared_, false);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void Statement::bindText16(int parameter, std::u16string_view text) {
    sqlite3_bind_text16(statement_, parameter, text.data(),
                        static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_STATIC);
}

int Statement::step() {
    return sqlite3_step(statement_);
}

void Statement::reset() {
    sqlite3_reset(statement_);
}

void Statement::clearBindings() {
    sqlite3_clear_bindings(statement_);
}

std::optional<std::u16string> Statement::columnText16(int column) const {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
    if (!text) {
        return std::nullopt;
    }
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes16(statement_, column));
    return std::u16string(text, bytes / sizeof(char16_t));
}

StoreError Statement::error() const {
    return {sqlite3_errcode(db_), sqlite3_errmsg(db_)};
}

} // namespace larvanto
