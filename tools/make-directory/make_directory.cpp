// make-directory COMUNI_TSV PLACES_TSV [POPULATION_TSV] OUTPUT_DB
// Builds the municipality directory from the UTF-8 lists in data/comuni.tsv and data/places.tsv:
// table Comuni with its index COMUNI2L for the type-ahead, and beside it table Places with every
// place's life, which the type-ahead never reads; with data/population.tsv, table Populations with
// the population of each municipality by code, by which the population italy weighs places. The
// database is written to a temporary file beside OUTPUT_DB and renamed over it only when complete,
// so a failed run leaves the previous file (or none), never half of one.

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

namespace {

constexpr std::string_view header = "COMU_DESCR\tCOMU_PROV\tCOMU_COD";
constexpr std::string_view placesHeader = "code\tkind\tname\tprovince\tbegin\tend";

struct Row {
    std::string name;
    std::string province;
    std::string code;
};

// One line of places.tsv, its fields in the file's order.
using PlaceRow = std::array<std::string, 6>;

constexpr std::string_view populationHeader = "code\tpopulation";

struct PopulationRow {
    std::string code;
    long long population = 0;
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

// Splits a line at its tabs into exactly fields.size() fields.
template <std::size_t N>
bool splitTabs(const std::string& line, std::array<std::string, N>& fields) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto tab = line.find('\t', start);
        if ((tab == std::string::npos) != (i + 1 == N)) {
            return false;
        }
        fields[i] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        start = tab + 1;
    }
    return true;
}

// YYYY-MM-DD, as ISO writes a day: the file's order by begin is then the order of its text.
bool isIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month >= 1 && month <= 12 && day >= 1 &&
           day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool readPlaces(const std::string& path, std::vector<PlaceRow>& rows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot read " + path);
    }
    std::string line;
    if (!std::getline(in, line) || line != placesHeader) {
        return fail(path + ": the first line is not the header " + std::string(placesHeader));
    }
    for (int number = 2; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        PlaceRow row;
        if (!splitTabs(line, row)) {
            return fail(where + "expected code, kind, name, province, begin and end separated by "
                                "tabs");
        }
        const auto& [code, kind, name, province, begin, end] = row;
        if (code.empty() || name.empty() || province.empty() || (kind != "C" && kind != "S")) {
            return fail(where + "an empty code, name or province, or a kind other than C or S");
        }
        if (!isIsoDate(begin) || !isIsoDate(end) || !(begin < end)) {
            return fail(where + "begin and end must be dates YYYY-MM-DD, begin before end");
        }
        if (!rows.empty() && std::tie(code, begin) < std::tie(rows.back()[0], rows.back()[4])) {
            return fail(where + "not sorted by code, then begin");
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        return fail(path + ": no places");
    }
    return true;
}

bool readPopulations(const std::string& path, std::vector<PopulationRow>& rows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot read " + path);
    }
    std::string line;
    if (!std::getline(in, line) || line != populationHeader) {
        return fail(path + ": the first line is not the header " + std::string(populationHeader));
    }
    for (int number = 2; std::getline(in, line); ++number) {
        std::array<std::string, 2> fields;
        const std::string& figure = fields[1];
        if (!splitTabs(line, fields) || fields[0].empty() || figure.empty() || figure.size() > 9 ||
            figure.find_first_not_of("0123456789") != std::string::npos) {
            return fail(path + ":" + std::to_string(number) +
                        ": expected a code and a whole number separated by a tab");
        }
        rows.push_back({fields[0], std::stoll(figure)});
    }
    if (rows.empty()) {
        return fail(path + ": no populations");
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

// No list of places, no table: the program then reads the directory without the places' lives.
bool insertPlaces(sqlite3* db, const std::vector<PlaceRow>& rows) {
    if (rows.empty()) {
        return true;
    }
    // begin and end are words of SQL: always quoted.
    if (!exec(db, "CREATE TABLE Places (code TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT "
                  "NULL, province TEXT NOT NULL, \"begin\" TEXT NOT NULL, \"end\" TEXT NOT NULL)") ||
        !exec(db, "CREATE INDEX PlacesByCode ON Places(code, \"begin\")")) {
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO Places (code, kind, name, province, \"begin\", \"end\")"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(db));
    }
    bool ok = true;
    for (const PlaceRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            sqlite3_bind_text(insert, static_cast<int>(i + 1), row[i].data(),
                              static_cast<int>(row[i].size()), SQLITE_STATIC);
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            ok = fail(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return ok;
}

bool insertPopulations(sqlite3* db, const std::vector<PopulationRow>& rows) {
    if (rows.empty()) {
        return true;
    }
    if (!exec(db, "CREATE TABLE Populations (code TEXT NOT NULL, population INTEGER NOT NULL)")) {
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO Populations (code, population) VALUES (?1, ?2)", -1,
                           &insert, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(db));
    }
    bool ok = true;
    for (const PopulationRow& row : rows) {
        sqlite3_bind_text(insert, 1, row.code.data(), static_cast<int>(row.code.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, row.population);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            ok = fail(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return ok;
}

bool writeDatabase(const std::string& path, const std::vector<Row>& rows,
                   const std::vector<PlaceRow>& places,
                   const std::vector<PopulationRow>& populations) {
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
                    insertPlaces(db, places) && insertPopulations(db, populations) && exec(db, "COMMIT");
    if (sqlite3_close(db) != SQLITE_OK) {
        return fail(path + ": " + sqlite3_errmsg(db));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // COMUNI_TSV OUTPUT_DB makes a directory of the design's table alone, as a user's own list
    // does; the build adds the places' lives and the populations.
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr,
                     "usage: make-directory COMUNI_TSV [PLACES_TSV [POPULATION_TSV]] OUTPUT_DB\n");
        return 2;
    }
    const std::string output = argv[argc - 1];
    const std::string partial = output + ".partial";

    std::vector<Row> rows;
    std::vector<PlaceRow> places;
    std::vector<PopulationRow> populations;
    if (!readRows(argv[1], rows) || (argc >= 4 && !readPlaces(argv[2], places)) ||
        (argc == 5 && !readPopulations(argv[3], populations))) {
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(partial, error);
    if (!writeDatabase(partial, rows, places, populations)) {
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
