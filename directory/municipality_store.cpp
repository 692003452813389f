#include "directory/municipality_store.h"

#include <sqlite3.h>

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

StoreError lastError(sqlite3* db) {
    return {sqlite3_errcode(db), sqlite3_errmsg(db)};
}

// Lone surrogates become U+FFFD, as Qt does when it encodes a file name.
std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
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
    return uri + "?mode=ro&immutable=1";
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

struct PreparedStatement {
    sqlite3_stmt* statement = nullptr;
    ~PreparedStatement() { sqlite3_finalize(statement); }
};

// Runs sql to its end, only to learn whether SQLite accepts it.
StoreResult<void> check(sqlite3* db, const std::string& sql) {
    PreparedStatement prepared;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared.statement, nullptr) != SQLITE_OK) {
        return lastError(db);
    }
    int stepped = SQLITE_ROW;
    while (stepped == SQLITE_ROW) {
        stepped = sqlite3_step(prepared.statement);
    }
    if (stepped != SQLITE_DONE) {
        return lastError(db);
    }
    return {};
}

std::optional<std::u16string> columnText(sqlite3_stmt* statement, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
    if (!text) {
        return std::nullopt;
    }
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes16(statement, column));
    return std::u16string(text, bytes / sizeof(char16_t));
}

} // namespace

StoreResult<MunicipalityStore> MunicipalityStore::open(std::u16string_view path) {
    return open(std::string_view(toUtf8(path)));
}

StoreResult<MunicipalityStore> MunicipalityStore::open(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return StoreError{SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN)};
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error) {
        return StoreError{SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN)};
    }

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(fileUri(absolute).c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::shared_ptr<sqlite3> connection(raw, sqlite3_close_v2);
    if (!raw) {
        return StoreError{opened, sqlite3_errstr(opened)};
    }
    if (opened != SQLITE_OK) {
        return lastError(raw);
    }
    // SQLite reads the file only at the first statement; reading the schema here makes a file
    // that is not a database fail at this step.
    if (auto checked = check(raw, "SELECT count(*) FROM sqlite_master"); !checked) {
        return checked.error();
    }
    return MunicipalityStore(std::move(connection));
}

StoreResult<MunicipalityCursor> MunicipalityStore::openCursor(std::u16string_view table) const {
    if (!isOpen()) {
        return misuse("database is not open");
    }
    std::string quotedTable = quotedIdentifier(table);
    if (auto checked = check(connection_.get(), selectedFields + quotedTable + " LIMIT 0");
        !checked) {
        return checked.error();
    }
    return MunicipalityCursor(connection_, std::move(quotedTable));
}

void MunicipalityCursor::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

MunicipalityCursor::~MunicipalityCursor() = default;

StoreResult<void> MunicipalityCursor::setIndex(std::u16string_view index) {
    if (!isOpen()) {
        return misuse("cursor is not open");
    }
    seekStatement_.reset();
    record_.reset();
    noMatch_ = false;
    // INDEXED BY makes SQLite itself refuse an index that this table does not have.
    const std::string sql = selectedFields + quotedTable_ + " INDEXED BY " +
                            quotedIdentifier(index) +
                            " WHERE COMU_DESCR >= ?1 COLLATE NOCASE"
                            " ORDER BY COMU_DESCR COLLATE NOCASE LIMIT 1";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(connection_.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        return lastError(connection_.get());
    }
    seekStatement_.reset(statement);
    return {};
}

StoreResult<void> MunicipalityCursor::seek(std::u16string_view comparison,
                                           std::u16string_view key) {
    record_.reset();
    noMatch_ = false;
    if (!isOpen()) {
        return misuse("cursor is not open");
    }
    if (!seekStatement_) {
        return misuse("no current index");
    }
    if (comparison != u">=") {
        return StoreError{SQLITE_ERROR, "unsupported comparison: " + toUtf8(comparison)};
    }
    sqlite3_stmt* statement = seekStatement_.get();
    sqlite3_bind_text16(statement, 1, key.data(), static_cast<int>(key.size() * sizeof(char16_t)),
                        SQLITE_STATIC);
    const int stepped = sqlite3_step(statement);
    StoreResult<void> result;
    if (stepped == SQLITE_ROW) {
        Record record;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            record.fields[i] = columnText(statement, static_cast<int>(i));
        }
        record_ = std::move(record);
    } else if (stepped == SQLITE_DONE) {
        noMatch_ = true;
    } else {
        result = lastError(connection_.get());
    }
    // The key is bound without a copy, so it must not stay bound past this call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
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

void MunicipalityCursor::close() {
    seekStatement_.reset();
    record_.reset();
    noMatch_ = false;
    connection_.reset();
}

} // namespace larvanto
