#include "check/code_check.h"

#include "core/printable.h"
#include "directory/check_places.h"
#include "output/record_text.h"
#include "output/run_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t FlushAt = 1 << 20;
constexpr std::size_t ShownOfTooLong = 32;

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char* writeDate(char* at, const DateValue& date) {
    const auto digits = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += width;
    };
    digits(date.year, 4);
    *at++ = '-';
    digits(date.month, 2);
    *at++ = '-';
    digits(date.day, 2);
    return at;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "larvanto: %s\n", message.c_str());
    return 1;
}

// The columns of a header line, by their names; -1 for a column it lacks.
struct Columns {
    char delimiter = ',';
    bool quotes = true; // csv
    int taxCode = -1;
    int surname = -1;
    int givenName = -1;
    int birthDate = -1;
    int sex = -1;
    int cadastralCode = -1;
};

// Splits one line into fields: tsv by tabs alone, csv by commas with RFC 4180 quotes (a quote
// left open takes the rest of the line).
void splitRow(std::string_view line, const Columns& columns, std::vector<std::string>& fields) {
    std::size_t count = 0;
    std::size_t at = 0;
    for (;;) {
        if (count == fields.size())
            fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        if (columns.quotes && at < line.size() && line[at] == '"') {
            ++at;
            while (at < line.size()) {
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
        }
        const std::size_t end = std::min(line.find(columns.delimiter, at), line.size());
        field.append(line.substr(at, end - at));
        if (end == line.size())
            break;
        at = end + 1;
    }
    fields.resize(count);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// A header line is one that names a column tax_code (case-blind, spaces around it allowed); tabs
// make it tsv, else it is csv. A UTF-8 byte order mark before it is passed over.
std::optional<Columns> readHeader(std::string_view line) {
    if (line.size() > MaxCodeInput)
        return std::nullopt;
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    Columns columns;
    if (line.find('\t') != std::string_view::npos) {
        columns.delimiter = '\t';
        columns.quotes = false;
    }
    std::vector<std::string> names;
    splitRow(line, columns, names);
    const std::pair<std::string_view, int*> known[] = {{"tax_code", &columns.taxCode},
                                                       {"surname", &columns.surname},
                                                       {"given_name", &columns.givenName},
                                                       {"birth_date", &columns.birthDate},
                                                       {"sex", &columns.sex},
                                                       {"cadastral_code", &columns.cadastralCode}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (const auto& [name, index] : known) {
            if (*index < 0 && sameName(trimCode(names[i]), name))
                *index = static_cast<int>(i);
        }
    }
    if (columns.taxCode < 0)
        return std::nullopt;
    return columns;
}

// One run of checks, its records gathered and written in large pieces.
class Checking {
public:
    Checking(const CheckOptions& options, const PlaceRegister& places, const DateValue& today,
             OutputTarget& target)
        : places_(places), today_(today), target_(target), writer_(options.format),
          interactive_(isatty(STDIN_FILENO) == 1) {
        out_.reserve(FlushAt + 4096);
        writer_.prologue(out_, options.header);
    }

    void code(std::string_view input) {
        const CodeCheck check = checkTaxCode(input, today_, places_);
        add(input, check);
    }

    void row(std::string_view line, const Columns& columns) {
        if (line.size() > MaxCodeInput) {
            // Too long to be read as a row: its code is the line.
            add(line, checkTaxCode(line, today_, places_));
            return;
        }
        splitRow(line, columns, fields_);
        const auto at = [&](int index) -> std::optional<std::string_view> {
            if (index < 0)
                return std::nullopt;
            const auto i = static_cast<std::size_t>(index);
            return i < fields_.size() ? std::string_view(fields_[i]) : std::string_view();
        };
        const std::string_view taxCode = *at(columns.taxCode);
        CodeCheck check = checkTaxCode(taxCode, today_, places_);
        compareFields(check,
                      RowFields{at(columns.surname), at(columns.givenName), at(columns.birthDate),
                                at(columns.sex), at(columns.cadastralCode)});
        add(taxCode, check);
    }

    // False once a write has failed.
    bool ok() const { return writeError_ == 0; }

    int finish(const CheckOptions& options) {
        writer_.epilogue(out_);
        flush();
        const std::string closed = closeRunOutput(target_, options.output, writeError_, true);
        if (!closed.empty())
            return fail(closed);
        return anyInvalid_ ? 1 : 0;
    }

    int abandon(const CheckOptions& options, const std::string& message) {
        closeRunOutput(target_, options.output, writeError_, false);
        return fail(message);
    }

private:
    void add(std::string_view input, const CodeCheck& check) {
        anyInvalid_ = anyInvalid_ || check.fault != CodeFault::None;
        writer_.record(out_, input, check);
        // Someone typing codes sees each record at once.
        if (out_.size() >= FlushAt || interactive_)
            flush();
    }

    void flush() {
        if (writeError_ == 0 && !out_.empty())
            writeError_ = target_.write(out_);
        out_.clear();
    }

    const PlaceRegister& places_;
    DateValue today_;
    OutputTarget& target_;
    CheckWriter writer_;
    bool interactive_;
    std::string out_;
    std::vector<std::string> fields_;
    bool anyInvalid_ = false;
    int writeError_ = 0;
};

} // namespace

void appendCodeAsRead(std::string& out, std::string_view input) {
    std::string_view text = trimCode(input);
    const bool tooLong = input.size() > MaxCodeInput;
    if (tooLong)
        text = text.substr(0, ShownOfTooLong);
    bool plain = text.size() <= 16;
    for (std::size_t i = 0; plain && i < text.size(); ++i)
        plain = isAlnum(text[i]);
    if (plain) {
        const std::size_t at = out.size();
        out.append(text);
        for (std::size_t i = at; i < out.size(); ++i)
            out[i] = upper(out[i]);
        return;
    }
    std::string upperText(text);
    for (char& c : upperText)
        c = upper(c);
    out += printable(upperText);
    if (tooLong)
        out += "...";
}

void CheckWriter::prologue(std::string& out, bool header) const {
    if (format_ == OutputFormat::Json) {
        out += "[\n";
        return;
    }
    if (format_ == OutputFormat::Jsonl || !header)
        return;
    for (std::size_t i = 0; i < std::size(CheckFields); ++i) {
        if (i > 0)
            out += format_ == OutputFormat::Csv ? ',' : '\t';
        out += CheckFields[i];
    }
    out += format_ == OutputFormat::Csv ? "\r\n" : "\n";
}

void CheckWriter::epilogue(std::string& out) const {
    if (format_ == OutputFormat::Json)
        out += first_ ? "]\n" : "\n]\n";
}

void CheckWriter::field(std::string& out, std::size_t index, std::string_view text, bool quoted) {
    switch (format_) {
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
        out += index == 0 ? "{\"" : ",\"";
        out += CheckFields[index];
        out += "\":";
        if (!quoted) {
            out += text;
            return;
        }
        appendFormatValue(out, format_, text);
        return;
    case OutputFormat::Csv:
        if (index > 0)
            out += ',';
        appendFormatValue(out, format_, text);
        return;
    case OutputFormat::Tsv:
        if (index > 0)
            out += '\t';
        out += text;
        return;
    }
}

void CheckWriter::absent(std::string& out, std::size_t index) {
    const bool json = format_ == OutputFormat::Json || format_ == OutputFormat::Jsonl;
    field(out, index, json ? "null" : "", false);
}

void CheckWriter::record(std::string& out, std::string_view input, const CodeCheck& check) {
    if (format_ == OutputFormat::Json && !first_)
        out += ",\n";
    first_ = false;
    scratch_.clear();
    appendCodeAsRead(scratch_, input);
    field(out, 0, scratch_);
    field(out, 1, faultWord(check.fault));
    if (check.read)
        field(out, 2, check.female ? "F" : "M");
    else
        absent(out, 2);
    if (check.dateCount > 0) {
        char dates[2 * 11];
        char* end = writeDate(dates, check.dates[0]);
        if (check.dateCount > 1) {
            *end++ = ' ';
            end = writeDate(end, check.dates[1]);
        }
        field(out, 3, std::string_view(dates, static_cast<std::size_t>(end - dates)));
    } else {
        absent(out, 3);
    }
    if (check.place) {
        field(out, 4, check.place->name);
        field(out, 5, check.place->province);
    } else {
        absent(out, 4);
        absent(out, 5);
    }
    if (check.read) {
        const char level[1] = {static_cast<char>('0' + check.level)};
        field(out, 6, check.placeCode());
        field(out, 7, std::string_view(level, 1), false);
        field(out, 8, std::string_view(check.plain.data(), check.plain.size()));
    } else {
        absent(out, 6);
        absent(out, 7);
        absent(out, 8);
    }
    out += format_ == OutputFormat::Csv    ? "\r\n"
           : format_ == OutputFormat::Tsv  ? "\n"
           : format_ == OutputFormat::Json ? "}"
                                           : "}\n";
}

bool LineReader::fill() {
    if (start_ == end_) {
        start_ = end_ = 0;
    } else if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error_ = errno;
        eof_ = true;
        return false;
    }
}

std::optional<std::string_view> LineReader::next() {
    const auto clip = [](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line.substr(0, MaxCodeInput + 1);
    };
    for (;;) {
        const char* begin = buffer_.data() + start_;
        const std::size_t have = end_ - start_;
        if (const void* found = std::memchr(begin, '\n', have)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
            start_ += length + 1;
            return clip(std::string_view(begin, length));
        }
        if (have > MaxCodeInput + 1) {
            // Too long already: keep its start and pass over the rest, however long.
            longLine_.assign(begin, MaxCodeInput + 1);
            start_ = end_;
            while (fill()) {
                const char* data = buffer_.data();
                if (const void* found = std::memchr(data, '\n', end_)) {
                    start_ = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
                    return std::string_view(longLine_);
                }
                start_ = end_;
            }
            return std::string_view(longLine_);
        }
        if (eof_) {
            if (have == 0)
                return std::nullopt;
            start_ = end_;
            return clip(std::string_view(begin, have));
        }
        fill();
    }
}

std::optional<DateValue> checkToday() {
    if (const char* given = std::getenv("LARVANTO_TODAY"))
        return ReadIsoDate(given);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateValue{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int runCheck(const CheckOptions& options, const std::string& programFolder) {
    const std::optional<DateValue> today = checkToday();
    if (!today)
        return fail("LARVANTO_TODAY must be a date YYYY-MM-DD, not '" +
                    printable(std::getenv("LARVANTO_TODAY")) + "'");
    auto loaded = CheckPlaces::load(options.directory.value_or(programFolder + "/Comuni.mdb"));
    if (const auto* error = std::get_if<std::string>(&loaded))
        return fail(*error);
    const CheckPlaces& places = std::get<CheckPlaces>(loaded);

    auto opened = openRunOutput(options.output);
    if (const auto* error = std::get_if<std::string>(&opened))
        return fail(*error);
    Checking checking(options, places, *today, std::get<OutputTarget>(opened));

    if (!options.codes.empty()) {
        for (const std::string& code : options.codes) {
            if (!checking.ok())
                break;
            checking.code(code);
        }
        return checking.finish(options);
    }
    LineReader lines(STDIN_FILENO);
    std::optional<std::string_view> line = lines.next();
    const std::optional<Columns> columns = line ? readHeader(*line) : std::nullopt;
    if (columns)
        line = lines.next();
    for (; line && checking.ok(); line = lines.next()) {
        if (columns)
            checking.row(*line, *columns);
        else
            checking.code(*line);
    }
    if (lines.error() != 0)
        return checking.abandon(options, std::string("cannot read standard input: ") +
                                             std::strerror(lines.error()));
    return checking.finish(options);
}
