// larvanto_sqlite: liblarvanto in SQL. The table-valued function larvanto_persons(count, seed
// [, skip [, population [, defects]]]) gives the command line's persons as rows;
// larvanto_check(code) gives a code's result word and larvanto_decode(code) its whole check as a
// JSON object.
//
// SELECT * gives the default columns, as the command line does without --fields. The other fields
// (street, ..., passport_expires) and defect are hidden columns, as the arguments are: a query
// names the ones it wants, and the library is asked for the fields the query uses alone, so that
// the identity is drawn only for a query that reads one of its fields.
#include "core/record_text.h"
#include "library/larvanto.h"

#include <sqlite3ext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

SQLITE_EXTENSION_INIT1

namespace {

// The function's arguments, as hidden columns.
enum Argument { Count, Seed, Skip, Population, Defects, Arguments };
constexpr const char* ArgumentNames[] = {"count", "seed", "skip", "population", "defects"};

// The columns: the default fields, the arguments, then the other fields and the defect, all but
// the first hidden. The arguments are the first hidden columns, since a table-valued function's
// arguments go to the hidden columns in their order.
constexpr int FirstArgument = LARVANTO_DEFAULT_FIELD_COUNT;

// The field of a column, by larvanto_known_field_name (their count for the defect); -1 for an
// argument's column.
int fieldOfColumn(int column) {
    if (column < FirstArgument)
        return column;
    return column < FirstArgument + Arguments ? -1 : column - Arguments;
}

sqlite3_uint64 columnBit(std::size_t field) {
    const std::size_t column = field < FirstArgument ? field : field + Arguments;
    return sqlite3_uint64{1} << std::min<std::size_t>(column, 63);
}

// Persons are filled this many at a time.
constexpr std::uint64_t Chunk = 4096;

struct PersonsTable {
    sqlite3_vtab base{};
};

struct PersonsCursor {
    sqlite3_vtab_cursor base{};
    larvanto_generator* generator = nullptr;
    std::uint64_t skip = 0;
    std::uint64_t count = 0;
    std::uint64_t row = 0;        // from 0 to count
    std::uint64_t chunkStart = 0; // the row of texts[0]
    std::uint64_t chunkRows = 0;
    std::vector<larvanto_text> texts;
    sqlite3_int64 arguments[Arguments] = {};
    std::string population;
    double defects = 0;
    bool hasDefects = false;
    std::vector<int> recordField; // by column of a field: its place in the records, or -1
    std::size_t recordFields = 0;
};

int fail(sqlite3_vtab* table, const std::string& message) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("larvanto_persons: %s", message.c_str());
    return SQLITE_ERROR;
}

int personsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    std::string schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < larvanto_known_field_count(); ++i) {
        if (i == FirstArgument) {
            for (const char* argument : ArgumentNames)
                schema += std::string(argument) + " HIDDEN, ";
        }
        schema += std::string(larvanto_known_field_name(i)) +
                  (i < FirstArgument ? " TEXT, " : " TEXT HIDDEN, ");
    }
    schema += "defect TEXT HIDDEN)";
    if (const int status = sqlite3_declare_vtab(db, schema.c_str()))
        return status;
    auto* table = new (std::nothrow) PersonsTable;
    if (!table)
        return SQLITE_NOMEM;
    *out = &table->base;
    return SQLITE_OK;
}

int personsDisconnect(sqlite3_vtab* table) {
    delete reinterpret_cast<PersonsTable*>(table);
    return SQLITE_OK;
}

// The arguments are equality constraints on the hidden columns, handed to xFilter in the order
// of Argument; idxNum tells which are there. Without count and seed there is no plan.
int personsBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    int at[Arguments] = {-1, -1, -1, -1, -1};
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        const int argument = constraint.iColumn - FirstArgument;
        if (fieldOfColumn(constraint.iColumn) >= 0 || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (!constraint.usable)
            return SQLITE_CONSTRAINT;
        at[argument] = i;
    }
    if (at[Count] < 0 || at[Seed] < 0)
        return fail(vtab, "needs a count and a seed: larvanto_persons(count, seed [, skip])");
    int given = 0;
    int mask = 0;
    for (int argument = 0; argument < Arguments; ++argument) {
        if (at[argument] < 0)
            continue;
        info->aConstraintUsage[at[argument]].argvIndex = ++given;
        info->aConstraintUsage[at[argument]].omit = 1;
        mask |= 1 << argument;
    }
    info->idxNum = mask;
    // The person's fields the query reads, by name, for xFilter to ask the library for.
    std::string used;
    for (std::size_t i = 0; i < larvanto_known_field_count(); ++i) {
        if (info->colUsed & columnBit(i)) {
            // Appended piece by piece: GCC 12 at -O3 takes a concatenation of a literal for
            // overlapping copies (-Wrestrict).
            if (!used.empty())
                used += ',';
            used += larvanto_known_field_name(i);
        }
    }
    info->idxStr = sqlite3_mprintf("%s", used.empty() ? "tax_code" : used.c_str());
    if (!info->idxStr)
        return SQLITE_NOMEM;
    info->needToFreeIdxStr = 1;
    info->estimatedCost = 1000;
    return SQLITE_OK;
}

int personsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new (std::nothrow) PersonsCursor;
    if (!cursor)
        return SQLITE_NOMEM;
    *out = &cursor->base;
    return SQLITE_OK;
}

int personsClose(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<PersonsCursor*>(base);
    larvanto_close(cursor->generator);
    delete cursor;
    return SQLITE_OK;
}

int fillChunk(PersonsCursor& cursor) {
    cursor.chunkStart = cursor.row;
    cursor.chunkRows = std::min(Chunk, cursor.count - cursor.row);
    const std::size_t fields = larvanto_field_count(cursor.generator);
    cursor.texts.resize(cursor.chunkRows * fields);
    if (larvanto_fill(cursor.generator, cursor.skip + cursor.row, cursor.chunkRows,
                      cursor.texts.data()) != LARVANTO_OK)
        return fail(cursor.base.pVtab, larvanto_errmsg(cursor.generator));
    return SQLITE_OK;
}

// A whole number from 0 up, or an error naming the argument.
bool wholeArgument(sqlite3_vtab* table, sqlite3_value* value, const char* name,
                   sqlite3_int64& out) {
    if (sqlite3_value_type(value) != SQLITE_INTEGER) {
        fail(table, std::string(name) + " must be an integer");
        return false;
    }
    out = sqlite3_value_int64(value);
    if (out < 0) {
        fail(table, std::string(name) + " must be 0 or more, not " + std::to_string(out));
        return false;
    }
    return true;
}

// The place of each column's field in records of the fields named, in the order of the columns,
// with the defect last when there are defects.
void mapColumns(PersonsCursor& cursor, const std::string& names) {
    const std::size_t known = larvanto_known_field_count();
    cursor.recordField.assign(known + 1, -1);
    int next = 0;
    for (std::size_t i = 0; i < known; ++i) {
        const std::string name = larvanto_known_field_name(i);
        const std::string listed = "," + names + ",";
        if (listed.find("," + name + ",") != std::string::npos)
            cursor.recordField[i] = next++;
    }
    if (cursor.hasDefects)
        cursor.recordField[known] = next++;
    cursor.recordFields = static_cast<std::size_t>(next);
}

int personsFilter(sqlite3_vtab_cursor* base, int mask, const char* usedFields, int argc,
                  sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<PersonsCursor*>(base);
    sqlite3_vtab* table = base->pVtab;
    larvanto_close(cursor->generator);
    cursor->generator = nullptr;
    cursor->row = cursor->count = cursor->chunkRows = 0;
    cursor->hasDefects = false;
    larvanto_options options;
    larvanto_options_init(&options);
    std::uint64_t values[Arguments] = {};
    std::string population;
    int next = 0;
    for (int argument = 0; argument < Arguments && next < argc; ++argument) {
        if (!(mask & (1 << argument)))
            continue;
        sqlite3_value* value = argv[next++];
        if (argument == Population) {
            if (sqlite3_value_type(value) != SQLITE_TEXT)
                return fail(table, "population must be text: 'window' or 'italy'");
            population = reinterpret_cast<const char*>(sqlite3_value_text(value));
            continue;
        }
        if (argument == Defects) {
            const int type = sqlite3_value_type(value);
            const double percent = sqlite3_value_double(value);
            if ((type != SQLITE_INTEGER && type != SQLITE_FLOAT) || !(percent >= 0) ||
                percent > 100)
                return fail(table, "defects must be a percent from 0 to 100");
            cursor->defects = percent;
            cursor->hasDefects = true;
            options.defects = std::lround(percent * 10'000);
            continue;
        }
        sqlite3_int64 whole = 0;
        if (!wholeArgument(table, value, ArgumentNames[argument], whole))
            return SQLITE_ERROR;
        values[argument] = static_cast<std::uint64_t>(whole);
    }
    options.seed = values[Seed];
    options.population = population.empty() ? nullptr : population.c_str();
    // Ages, births, documents and defects counted to the day LARVANTO_TODAY gives, as the checks
    // are.
    options.today = std::getenv("LARVANTO_TODAY");
    const std::string fields = usedFields ? usedFields : "tax_code";
    options.fields = fields.c_str();
    mapColumns(*cursor, fields);
    const int status = larvanto_open(&options, &cursor->generator);
    if (status != LARVANTO_OK) {
        const std::string message =
            cursor->generator ? larvanto_errmsg(cursor->generator) : "out of memory";
        larvanto_close(cursor->generator);
        cursor->generator = nullptr;
        return fail(table, message);
    }
    cursor->skip = values[Skip];
    cursor->count = values[Count];
    std::copy(std::begin(values), std::end(values), cursor->arguments);
    cursor->population = population;
    return cursor->count > 0 ? fillChunk(*cursor) : SQLITE_OK;
}

int personsNext(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<PersonsCursor*>(base);
    ++cursor->row;
    if (cursor->row < cursor->count && cursor->row >= cursor->chunkStart + cursor->chunkRows)
        return fillChunk(*cursor);
    return SQLITE_OK;
}

int personsEof(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<PersonsCursor*>(base);
    return cursor->row >= cursor->count;
}

int personsColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    auto* cursor = reinterpret_cast<PersonsCursor*>(base);
    if (fieldOfColumn(column) < 0) {
        const int argument = column - FirstArgument;
        if (argument == Population)
            sqlite3_result_text(context, cursor->population.c_str(), -1, SQLITE_TRANSIENT);
        else if (argument == Defects && cursor->hasDefects)
            sqlite3_result_double(context, cursor->defects);
        else if (argument == Defects)
            sqlite3_result_null(context);
        else
            sqlite3_result_int64(context, cursor->arguments[argument]);
        return SQLITE_OK;
    }
    const int field = cursor->recordField[static_cast<std::size_t>(fieldOfColumn(column))];
    if (field < 0) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    const larvanto_text& text =
        cursor->texts[(cursor->row - cursor->chunkStart) * cursor->recordFields +
                      static_cast<std::size_t>(field)];
    sqlite3_result_text(context, text.data, static_cast<int>(text.size), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int personsRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    auto* cursor = reinterpret_cast<PersonsCursor*>(base);
    *rowid = static_cast<sqlite3_int64>(cursor->skip + cursor->row);
    return SQLITE_OK;
}

sqlite3_module personsModule = {
    /* iVersion */ 0,  personsConnect,    personsConnect, personsBestIndex,
    personsDisconnect, personsDisconnect, personsOpen,    personsClose,
    personsFilter,     personsNext,       personsEof,     personsColumn,
    personsRowid,      nullptr,           nullptr,        nullptr,
    nullptr,           nullptr,           nullptr,        nullptr,
    nullptr,           nullptr,           nullptr,        nullptr};

// The checker of a connection, opened on the first check, with the day LARVANTO_TODAY gives as
// the command line does.
struct Checking {
    larvanto_checker* checker = nullptr;
    std::string error;
    bool tried = false;

    larvanto_checker* get() {
        if (!tried) {
            tried = true;
            if (larvanto_checker_open(nullptr, std::getenv("LARVANTO_TODAY"), 0, &checker) !=
                LARVANTO_OK) {
                error = checker ? larvanto_checker_errmsg(checker) : "out of memory";
                larvanto_checker_close(checker);
                checker = nullptr;
            }
        }
        return checker;
    }
};

void destroyChecking(void* data) {
    auto* checking = static_cast<Checking*>(data);
    larvanto_checker_close(checking->checker);
    delete checking;
}

// The fields of the code's check, or false with the error set on context. A NULL code is a
// NULL result.
bool checkArgument(sqlite3_context* context, sqlite3_value* code, const char* name,
                   larvanto_text* fields, bool& null) {
    null = sqlite3_value_type(code) == SQLITE_NULL;
    if (null)
        return true;
    const int type = sqlite3_value_type(code);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
        const std::string message = std::string(name) + ": the code must be text or a blob";
        sqlite3_result_error(context, message.c_str(), -1);
        return false;
    }
    auto* checking = static_cast<Checking*>(sqlite3_user_data(context));
    larvanto_checker* checker = checking->get();
    if (!checker) {
        const std::string message = std::string(name) + ": " + checking->error;
        sqlite3_result_error(context, message.c_str(), -1);
        return false;
    }
    const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(code) : sqlite3_value_text(code);
    const int size = sqlite3_value_bytes(code);
    if (larvanto_check(checker, static_cast<const char*>(bytes), static_cast<std::size_t>(size),
                       fields) != LARVANTO_OK) {
        sqlite3_result_error(context, larvanto_checker_errmsg(checker), -1);
        return false;
    }
    return true;
}

void checkFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    larvanto_text fields[LARVANTO_CHECK_FIELDS_MAX];
    bool null = false;
    if (!checkArgument(context, argv[0], "larvanto_check", fields, null))
        return;
    if (null)
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, fields[1].data, static_cast<int>(fields[1].size),
                            SQLITE_TRANSIENT);
}

void decodeFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    larvanto_text fields[LARVANTO_CHECK_FIELDS_MAX];
    bool null = false;
    if (!checkArgument(context, argv[0], "larvanto_decode", fields, null))
        return;
    if (null) {
        sqlite3_result_null(context);
        return;
    }
    std::string json = "{";
    for (std::size_t i = 0; i < larvanto_check_field_count(); ++i) {
        const std::string_view name = larvanto_check_field_name(i);
        json += i == 0 ? "\"" : ",\"";
        json += name;
        json += "\":";
        if (!fields[i].data)
            json += "null";
        else if (name == "omocode_level")
            json.append(fields[i].data, fields[i].size);
        else
            appendFormatValue(json, OutputFormat::Json, {fields[i].data, fields[i].size});
    }
    json += '}';
    sqlite3_result_text(context, json.c_str(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(context, 'J'); // JSON, for the json functions that take it
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
sqlite3_larvantosqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    int status = sqlite3_create_module(db, "larvanto_persons", &personsModule, nullptr);
    if (status != SQLITE_OK) {
        *error = sqlite3_mprintf("larvanto_persons: %s", sqlite3_errmsg(db));
        return status;
    }
    auto* checking = new (std::nothrow) Checking;
    if (!checking)
        return SQLITE_NOMEM;
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    status = sqlite3_create_function_v2(db, "larvanto_check", 1, flags, checking, checkFunction,
                                        nullptr, nullptr, destroyChecking);
    if (status == SQLITE_OK)
        status = sqlite3_create_function_v2(db, "larvanto_decode", 1, flags, checking,
                                            decodeFunction, nullptr, nullptr, nullptr);
    return status;
}
