// The C interface: every entry point catches what the engine may throw and turns it into a status
// and a message, so that nothing escapes into a caller written in C.
#include "library/larvanto.h"

#include "core/check_record.h"
#include "core/civil_days.h"
#include "core/omocode.h"
#include "core/taxcode_set.h"
#include "core/version.h"
#include "directory/check_places.h"
#include "generator/birthplace_source.h"
#include "generator/italy_births.h"
#include "generator/italy_settings.h"
#include "generator/italy_shares.h"
#include "generator/italy_source.h"
#include "generator/person_fields.h"
#include "generator/row_defects.h"
#include "generator/run_day.h"
#include "library/default_directory.h"
#include "library/person_source.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#define LARVANTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Built by appending: GCC 12 at -O3 takes the concatenation of literals for overlapping copies
// (-Wrestrict).
std::string quoted(const char* text) {
    std::string out(1, '\'');
    out += text;
    out += '\'';
    return out;
}

} // namespace

// A record's field past the person's: the defect's word.
constexpr std::size_t DefectColumn = FieldNames.size();

struct larvanto_generator {
    std::string error;
    std::uint64_t seed = 0;
    bool unique = false;
    DateValue today{};
    std::vector<std::size_t> fields; // indexes into FieldNames, or DefectColumn
    bool identity = false;           // whether a field is one of the identity's
    std::optional<BirthplaceTable> birthplaces;
    std::optional<ItalyTables> italy;
    std::optional<WindowSource> window;
    std::optional<ItalySource> italySource;
    std::optional<IdentityMaker> identityMaker;
    std::optional<FieldValues> values;
    std::vector<larvanto::PlaceLives::Record> placeRecords; // for the defects' places
    std::optional<DefectPlaces> defectPlaces;
    std::optional<RowDefects> defects;
    std::optional<TaxCodeSet> given;
    std::uint64_t uniqueNext = 0;
    bool uniqueStarted = false;
    FieldRow row;
    std::string bytes; // the texts of the last fill
    std::vector<std::string> codes;

    int fail(int status, std::string message) {
        error = std::move(message);
        return status;
    }
};

struct larvanto_checker {
    std::string error;
    std::optional<CheckPlaces> places;
    DateValue today{};
    bool strict = false;
    CheckRecord record;
};

namespace {

int setFields(larvanto_generator& g, const char* names, bool defects) {
    g.fields.clear();
    std::vector<Field> fields(PersonFields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = static_cast<Field>(i);
    if (names) {
        auto parsed = parseFieldList(names);
        if (const auto* error = std::get_if<FieldListError>(&parsed)) {
            if (error->kind == FieldListError::Empty)
                return g.fail(LARVANTO_ERROR_ARGUMENT,
                              "fields: an empty field name (two commas, or one at an end)");
            if (error->kind == FieldListError::Twice)
                return g.fail(LARVANTO_ERROR_ARGUMENT,
                              "fields: '" + error->name + "' is given twice");
            std::string known;
            for (const std::string_view field : FieldNames)
                known += (known.empty() ? "" : ", ") + std::string(field);
            return g.fail(LARVANTO_ERROR_ARGUMENT, "fields: unknown field " +
                                                       quoted(error->name.c_str()) +
                                                       "; the fields are all or " + known);
        }
        fields = std::move(std::get<std::vector<Field>>(parsed));
    }
    for (const Field field : fields) {
        g.fields.push_back(static_cast<std::size_t>(field));
        g.identity = g.identity || isIdentityField(field);
    }
    if (defects)
        g.fields.push_back(DefectColumn);
    return LARVANTO_OK;
}

int readToday(larvanto_generator& g, const larvanto_options& o) {
    g.today = localToday();
    if (o.today) {
        // A day before the window's last births would give persons born after it, and
        // documents issued before their birth.
        const std::optional<DateValue> given = readRunDay(o.today);
        if (!given)
            return g.fail(LARVANTO_ERROR_ARGUMENT, "today: a date YYYY-MM-DD from " +
                                                       runDayRange() + ", not " + quoted(o.today));
        g.today = *given;
    }
    return LARVANTO_OK;
}

// The share of rows with a defect, in millionths; -1 for none. Options of version 1 have none.
long defectsOf(const larvanto_options& o) {
    return o.version >= 2 ? o.defects : -1;
}

int openItaly(larvanto_generator& g, const larvanto_options& o, const std::string& directory) {
    const DateValue today = g.today;
    const bool born = o.born_from != 0 || o.born_to != 0;
    const int from = born ? o.born_from : FirstBirthYear;
    const int to = born ? o.born_to : today.year;
    if (from < FirstBirthYear || to > today.year || from > to)
        return g.fail(LARVANTO_ERROR_ARGUMENT, "born: the years must be 1900 to " +
                                                   std::to_string(today.year) +
                                                   ", the first not after the last, not " +
                                                   std::to_string(from) + "-" + std::to_string(to));
    const bool aged = o.age_youngest != -1 || o.age_oldest != -1;
    if (aged && (o.age_youngest < 0 || o.age_oldest > OldestAge || o.age_youngest > o.age_oldest))
        return g.fail(LARVANTO_ERROR_ARGUMENT,
                      "age: from 0 to 150, the youngest not above the oldest, not " +
                          std::to_string(o.age_youngest) + "-" + std::to_string(o.age_oldest));
    if (o.abroad < -1 || o.abroad > static_cast<long>(ShareScale))
        return g.fail(LARVANTO_ERROR_ARGUMENT,
                      "abroad: a share in millionths, 0 to 1000000, or -1 for the default");
    if (o.sex && std::strcmp(o.sex, "M") != 0 && std::strcmp(o.sex, "F") != 0)
        return g.fail(LARVANTO_ERROR_ARGUMENT, "sex: 'M' or 'F', not " + quoted(o.sex));
    // As the command line's options make them.
    ItalyChoices choices;
    if (o.sex)
        choices.sex = o.sex[0];
    choices.bornFrom = from;
    choices.bornTo = to;
    if (aged) {
        choices.youngest = o.age_youngest;
        choices.oldest = o.age_oldest;
    }
    if (o.abroad >= 0)
        choices.abroad = static_cast<std::uint32_t>(o.abroad);
    const ItalySettings settings = italySettings(choices, today);
    auto loaded = loadItaly(directory, settings);
    if (auto* error = std::get_if<std::string>(&loaded))
        return g.fail(LARVANTO_ERROR_DIRECTORY, *error);
    g.italy.emplace(std::move(std::get<ItalyTables>(loaded)));
    g.italySource.emplace(g.seed, *g.italy);
    g.identityMaker.emplace(g.seed, 1, g.today);
    g.values.emplace(*g.italy, *g.identityMaker);
    if (const long share = defectsOf(o); share >= 0) {
        g.defectPlaces = DefectPlaces::fromItaly(g.italy->places(), g.today);
        g.defects.emplace(g.seed, static_cast<std::uint32_t>(share), *g.defectPlaces, g.today);
    }
    return LARVANTO_OK;
}

int openWindow(larvanto_generator& g, const larvanto_options& o, const std::string& directory) {
    if (o.sex || o.born_from != 0 || o.born_to != 0 || o.age_youngest != -1 || o.age_oldest != -1 ||
        o.abroad != -1)
        return g.fail(LARVANTO_ERROR_ARGUMENT,
                      "sex, born, age and abroad are of the population italy only");
    const long share = defectsOf(o);
    auto loaded = loadBirthplaces(directory, share >= 0 ? &g.placeRecords : nullptr);
    if (auto* error = std::get_if<std::string>(&loaded))
        return g.fail(LARVANTO_ERROR_DIRECTORY, *error);
    g.birthplaces.emplace(std::move(std::get<BirthplaceTable>(loaded)));
    if (!g.birthplaces->anyPersonPossible())
        return g.fail(LARVANTO_ERROR_DIRECTORY, "the directory " + directory +
                                                    " makes no person: no birthplace existed "
                                                    "on any day of the birth dates");
    g.window.emplace(g.seed, *g.birthplaces);
    g.identityMaker.emplace(g.seed, 0, g.today);
    g.values.emplace(*g.birthplaces, *g.identityMaker, share >= 0 ? &g.placeRecords : nullptr);
    if (share >= 0) {
        if (g.placeRecords.empty())
            return g.fail(LARVANTO_ERROR_DIRECTORY,
                          "defects: the directory " + directory +
                              " has no table Places, the places' lives the defects are drawn from");
        g.defectPlaces = DefectPlaces::fromRecords(g.placeRecords, g.today);
        g.defects.emplace(g.seed, static_cast<std::uint32_t>(share), *g.defectPlaces, g.today);
    }
    return LARVANTO_OK;
}

int openGenerator(larvanto_generator& g, const larvanto_options& o) {
    if (o.version < 1 || o.version > LARVANTO_OPTIONS_VERSION)
        return g.fail(LARVANTO_ERROR_ARGUMENT,
                      "options: set up with larvanto_options_init (version " +
                          std::to_string(o.version) + " is not known)");
    g.seed = o.seed;
    g.unique = o.unique != 0;
    const long share = defectsOf(o);
    if (share < -1 || share > static_cast<long>(ShareScale))
        return g.fail(LARVANTO_ERROR_ARGUMENT,
                      "defects: a share in millionths, 0 to 1000000, or -1 for none");
    if (const int status = setFields(g, o.fields, share >= 0))
        return status;
    if (const int status = readToday(g, o))
        return status;
    const std::string directory = o.directory ? o.directory : defaultDirectory();
    const std::string_view population = o.population ? o.population : "window";
    if (population == "italy")
        return openItaly(g, o, directory);
    if (population == "window")
        return openWindow(g, o, directory);
    return g.fail(LARVANTO_ERROR_ARGUMENT,
                  "population: 'window' or 'italy', not " + quoted(o.population));
}

// The person's code once the codes before it are given: a code given already becomes its first
// omocode not yet given, as --unique does.
int giveCode(larvanto_generator& g, std::string_view code, std::uint64_t index, std::string& out) {
    out.assign(code);
    TaxCodeBytes plain;
    std::optional<std::uint64_t> key;
    if (code.size() == plain.size()) {
        std::memcpy(plain.data(), code.data(), plain.size());
        key = packPlainCode(plain);
    }
    if (!key)
        return g.fail(LARVANTO_ERROR_UNIQUE, "unique: the tax code of person " +
                                                 std::to_string(index) +
                                                 " is not of the standard form, so it has no "
                                                 "omocodes");
    const std::optional<int> level = g.given->give(*key);
    if (!level)
        return g.fail(g.given->outOfMemory() ? LARVANTO_ERROR_MEMORY : LARVANTO_ERROR_UNIQUE,
                      "unique: all eight codes of " + out + " are given already (person " +
                          std::to_string(index) + ")");
    if (*level > 0) {
        const TaxCodeBytes other = omocode(plain, *level);
        out.assign(other.data(), other.size());
    }
    return LARVANTO_OK;
}

DateValue birthOf(const Person& person) {
    return {person.birthDate.anno, person.birthDate.mese, person.birthDate.giorno};
}

DateValue birthOf(const ItalyPerson& person) {
    return person.birthDate;
}

template <typename Source>
int fillFrom(larvanto_generator& g, Source& source, std::uint64_t first, std::uint64_t count,
             larvanto_text* out) {
    constexpr auto TaxCode = static_cast<std::size_t>(Field::TaxCode);
    source.seek(first);
    g.bytes.clear();
    g.codes.resize(g.unique ? count : 0);
    FieldRow& row = g.row;
    // Offsets first: the buffer may move as it grows.
    std::vector<std::size_t> offsets;
    offsets.reserve(count * g.fields.size());
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto& person = source.next();
        const std::uint64_t index = first + i;
        g.values->fill(person, index, g.identity, row);
        bool defective = false;
        if (g.defects) {
            const RowDefect defect = g.defects->of(index, person.taxCode, birthOf(person));
            g.values->applyDefect(defect, row);
            defective = defect.kind != CodeDefect::None;
        }
        // As --unique, a row's defective code is left out of the codes given.
        const bool give = g.unique && !defective;
        if (give) {
            if (const int status = giveCode(g, row.text[TaxCode], index, g.codes[i]))
                return status;
        }
        for (const std::size_t field : g.fields) {
            const std::string_view text = field == DefectColumn      ? row.defect
                                          : give && field == TaxCode ? std::string_view(g.codes[i])
                                                                     : row.text[field];
            offsets.push_back(g.bytes.size());
            g.bytes.append(text);
            offsets.push_back(text.size());
        }
    }
    for (std::size_t i = 0; i < offsets.size(); i += 2)
        out[i / 2] = {g.bytes.data() + offsets[i], offsets[i + 1]};
    return LARVANTO_OK;
}

} // namespace

LARVANTO_EXPORT const char* larvanto_version(void) {
    return "1.1 (" LARVANTO_VERSION ")";
}

LARVANTO_EXPORT void larvanto_options_init(larvanto_options* options) {
    if (!options)
        return;
    *options = larvanto_options{};
    options->version = LARVANTO_OPTIONS_VERSION;
    options->abroad = -1;
    options->age_youngest = -1;
    options->age_oldest = -1;
    options->defects = -1;
}

LARVANTO_EXPORT int larvanto_open(const larvanto_options* options, larvanto_generator** generator) {
    if (!generator)
        return LARVANTO_ERROR_ARGUMENT;
    *generator = nullptr;
    auto* g = new (std::nothrow) larvanto_generator;
    if (!g)
        return LARVANTO_ERROR_MEMORY;
    *generator = g;
    if (!options)
        return g->fail(LARVANTO_ERROR_ARGUMENT, "options: NULL");
    try {
        return openGenerator(*g, *options);
    } catch (const std::bad_alloc&) {
        return g->fail(LARVANTO_ERROR_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return g->fail(LARVANTO_ERROR_DIRECTORY, e.what());
    }
}

LARVANTO_EXPORT const char* larvanto_errmsg(const larvanto_generator* generator) {
    return generator ? generator->error.c_str() : "no generator (NULL)";
}

LARVANTO_EXPORT size_t larvanto_field_count(const larvanto_generator* generator) {
    return generator ? generator->fields.size() : 0;
}

LARVANTO_EXPORT const char* larvanto_field_name(const larvanto_generator* generator, size_t field) {
    if (!generator || field >= generator->fields.size())
        return nullptr;
    const std::size_t index = generator->fields[field];
    return index == DefectColumn ? DefectField.data() : FieldNames[index].data();
}

LARVANTO_EXPORT int larvanto_fill(larvanto_generator* generator, uint64_t first, uint64_t count,
                                  larvanto_text* fields) {
    if (!generator)
        return LARVANTO_ERROR_ARGUMENT;
    larvanto_generator& g = *generator;
    g.error.clear();
    if (!g.window && !g.italySource)
        return g.fail(LARVANTO_ERROR_ARGUMENT, "the generator did not open");
    if (count > 0 && !fields)
        return g.fail(LARVANTO_ERROR_ARGUMENT, "fields: NULL");
    if (first > UINT64_MAX - count)
        return g.fail(LARVANTO_ERROR_ARGUMENT, "first + count is past the last person");
    try {
        if (g.unique) {
            if (g.uniqueStarted && first != g.uniqueNext)
                return g.fail(LARVANTO_ERROR_ARGUMENT, "unique: the range must start at person " +
                                                           std::to_string(g.uniqueNext) +
                                                           ", where the last one ended");
            if (!g.given) {
                g.given = TaxCodeSet::create(TaxCodeSet::slotsFor(PersonsPerBlock));
                if (!g.given)
                    return g.fail(LARVANTO_ERROR_MEMORY, "out of memory");
            }
        }
        const int status = g.window ? fillFrom(g, *g.window, first, count, fields)
                                    : fillFrom(g, *g.italySource, first, count, fields);
        if (g.unique) {
            g.uniqueStarted = true;
            g.uniqueNext = first + count;
        }
        return status;
    } catch (const std::bad_alloc&) {
        return g.fail(LARVANTO_ERROR_MEMORY, "out of memory");
    }
}

LARVANTO_EXPORT size_t larvanto_known_field_count(void) {
    return FieldNames.size();
}

LARVANTO_EXPORT const char* larvanto_known_field_name(size_t field) {
    return field < FieldNames.size() ? FieldNames[field].data() : nullptr;
}

LARVANTO_EXPORT void larvanto_close(larvanto_generator* generator) {
    delete generator;
}

LARVANTO_EXPORT int larvanto_checker_open(const char* directory, const char* today, unsigned flags,
                                          larvanto_checker** checker) {
    if (!checker)
        return LARVANTO_ERROR_ARGUMENT;
    *checker = nullptr;
    auto* c = new (std::nothrow) larvanto_checker;
    if (!c)
        return LARVANTO_ERROR_MEMORY;
    *checker = c;
    c->strict = (flags & LARVANTO_CHECK_STRICT) != 0;
    if ((flags & ~unsigned{LARVANTO_CHECK_STRICT}) != 0) {
        c->error =
            "flags: unknown bits " + std::to_string(flags & ~unsigned{LARVANTO_CHECK_STRICT});
        return LARVANTO_ERROR_ARGUMENT;
    }
    try {
        if (today) {
            const std::optional<DateValue> date = ReadIsoDate(today);
            if (!date) {
                c->error = "today: a date YYYY-MM-DD, not " + quoted(today);
                return LARVANTO_ERROR_ARGUMENT;
            }
            c->today = *date;
        } else {
            c->today = localToday();
        }
        auto loaded = CheckPlaces::load(directory ? directory : defaultDirectory());
        if (auto* error = std::get_if<std::string>(&loaded)) {
            c->error = *error;
            return LARVANTO_ERROR_DIRECTORY;
        }
        c->places.emplace(std::move(std::get<CheckPlaces>(loaded)));
        return LARVANTO_OK;
    } catch (const std::bad_alloc&) {
        c->error = "out of memory";
        return LARVANTO_ERROR_MEMORY;
    }
}

LARVANTO_EXPORT const char* larvanto_checker_errmsg(const larvanto_checker* checker) {
    return checker ? checker->error.c_str() : "no checker (NULL)";
}

static_assert(CheckFields.size() <= LARVANTO_CHECK_FIELDS_MAX);

LARVANTO_EXPORT size_t larvanto_check_field_count(void) {
    return CheckFields.size();
}

LARVANTO_EXPORT const char* larvanto_check_field_name(size_t field) {
    return field < CheckFields.size() ? CheckFields[field].data() : nullptr;
}

LARVANTO_EXPORT int larvanto_check(larvanto_checker* checker, const char* code, size_t size,
                                   larvanto_text* fields) {
    if (!checker)
        return LARVANTO_ERROR_ARGUMENT;
    larvanto_checker& c = *checker;
    c.error.clear();
    if (!c.places) {
        c.error = "the checker did not open";
        return LARVANTO_ERROR_ARGUMENT;
    }
    if ((!code && size > 0) || !fields) {
        c.error = !fields ? "fields: NULL" : "code: NULL";
        return LARVANTO_ERROR_ARGUMENT;
    }
    try {
        const std::string_view input(code ? code : "", size);
        CodeCheck check = checkTaxCode(input, c.today, *c.places);
        if (c.strict)
            judgeStrictly(check);
        c.record.fill(input, check);
        for (std::size_t i = 0; i < CheckFields.size(); ++i) {
            const auto& text = c.record.field(i);
            fields[i] =
                text ? larvanto_text{text->data(), text->size()} : larvanto_text{nullptr, 0};
        }
        return LARVANTO_OK;
    } catch (const std::bad_alloc&) {
        c.error = "out of memory";
        return LARVANTO_ERROR_MEMORY;
    }
}

LARVANTO_EXPORT void larvanto_checker_close(larvanto_checker* checker) {
    delete checker;
}
