// make-directory COMUNI_TSV OUTPUT_DB
// Builds the municipality directory from the UTF-8 list in data/comuni.tsv. The database is written
// to a temporary file beside OUTPUT_DB and renamed over it only when complete, so a failed run
// leaves the previous file (or none), never half of one.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view header = "COMU_DESCR\tCOMU_PROV\tCOMU_COD";

struct Row {
    std::string name;
    std::string province;
    std::string code;
};

bool fail(const std::string& message) {
    std::fprintf(stderr, "make-directory: %s\n", message.c_str());
    return false;
}

bool readRows(const std::string& path, std::vector<Row>& rows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot read " + path);
    }
    std::string line;
    if (!std::getline(in, line) || line != header) {
        return fail(path + ": the first line is not the header " + std::string(header));
    }
    for (int number = 2; std::getline(in, line); ++number) {
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos ||
            first == 0) {
            return fail(path + ":" + std::to_string(number) +
                        ": expected a name, a province and a code separated by tabs");
        }
        rows.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                        line.substr(second + 1)});
    }
    if (rows.empty()) {
        return fail(path + ": no municipalities");
    }
    return true;
}

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        fail(std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool insertRows(sqlite3* db, const std::vector<Row>& rows) {
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(
            db, "INSERT INTO Comuni (COMU_DESCR, COMU_PROV, COMU_COD) VALUES (?1, ?2, ?3)", -1,
            &insert, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(db));
    }
    bool ok = true;
    for (const Row& row : rows) {
        sqlite3_bind_text(insert, 1, row.name.data(), static_cast<int>(row.name.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, row.province.data(), static_cast<int>(row.province.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.code.data(), static_cast<int>(row.code.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            ok = fail(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return ok;
}

bool writeDatabase(const std::string& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The file is thrown away on any failure, so it needs no journal.
    const bool ok = (opened == SQLITE_OK || fail(path + ": " + sqlite3_errmsg(db))) &&
                    exec(db, "PRAGMA journal_mode = OFF") && exec(db, "PRAGMA synchronous = OFF") &&
                    exec(db, "BEGIN") &&
                    exec(db, "CREATE TABLE Comuni (COMU_DESCR TEXT NOT NULL, COMU_PROV TEXT NOT "
                             "NULL, COMU_COD TEXT NOT NULL)") &&
                    insertRows(db, rows) &&
                    exec(db, "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)") &&
                    exec(db, "COMMIT");
    if (sqlite3_close(db) != SQLITE_OK) {
        return fail(path + ": " + sqlite3_errmsg(db));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-directory COMUNI_TSV OUTPUT_DB\n");
        return 2;
    }
    const std::string output = argv[2];
    const std::string partial = output + ".partial";

    std::vector<Row> rows;
    if (!readRows(argv[1], rows)) {
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(partial, error);
    if (!writeDatabase(partial, rows)) {
        std::filesystem::remove(partial, error);
        return 1;
    }
    std::filesystem::rename(partial, output, error);
    if (error) {
        fail("cannot rename " + partial + " to " + output + ": " + error.message());
        std::filesystem::remove(partial, error);
        return 1;
    }
    return 0;
}
