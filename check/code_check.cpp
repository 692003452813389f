#include "check/code_check.h"

#include "check/line_reader.h"
#include "check/row_reader.h"
#include "core/printable.h"
#include "directory/check_places.h"
#include "output/read_files.h"
#include "core/record_text.h"
#include "output/run_output.h"
#include "output/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t FlushAt = 1 << 20;
int fail(const std::string& message) {
    std::fprintf(stderr, "larvanto: %s\n", message.c_str());
    return 1;
}

// One run of checks, its records gathered and written in large pieces.
class Checking {
public:
    Checking(const CheckOptions& options, const PlaceRegister& places, const DateValue& today,
             OutputTarget& target)
        : places_(places), today_(today), target_(target), writer_(options.format),
          interactive_(isatty(STDIN_FILENO) == 1), strict_(options.strict) {
        out_.reserve(FlushAt + 4096);
        writer_.prologue(out_, options.header);
    }

    void code(std::string_view input) {
        CodeCheck check = checkTaxCode(input, today_, places_);
        add(input, check);
    }

    void row(const RowReader& row) {
        const std::string_view taxCode = *row.field(RowColumn::TaxCode);
        CodeCheck check = checkTaxCode(taxCode, today_, places_);
        compareFields(check,
                      RowFields{row.field(RowColumn::Surname), row.field(RowColumn::GivenName),
                                row.field(RowColumn::BirthDate), row.field(RowColumn::Sex),
                                row.field(RowColumn::CadastralCode)});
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
    void add(std::string_view input, CodeCheck& check) {
        if (strict_)
            judgeStrictly(check);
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
    bool strict_;
    std::string out_;
    bool anyInvalid_ = false;
    int writeError_ = 0;
};

} // namespace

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
    record_.fill(input, check);
    for (std::size_t i = 0; i < CheckFields.size(); ++i) {
        if (const auto& text = record_.field(i))
            field(out, i, *text, i != OmocodeLevelField);
        else
            absent(out, i);
    }
    out += format_ == OutputFormat::Csv    ? "\r\n"
           : format_ == OutputFormat::Tsv  ? "\n"
           : format_ == OutputFormat::Json ? "}"
                                           : "}\n";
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
    const std::optional<DateValue> today = options.today ? options.today : checkToday();
    if (!today)
        return fail("LARVANTO_TODAY must be a date YYYY-MM-DD, not '" +
                    printable(std::getenv("LARVANTO_TODAY")) + "'");
    const std::string directory = options.directory.value_or(programFolder + "/Comuni.mdb");
    if (const std::string clash =
            outputClash(options.output, filesReadBy(directory, options.codes.empty()));
        !clash.empty())
        return fail(clash);
    if (options.codes.empty() && standardStreamWasClosed(STDIN_FILENO))
        return fail("cannot read standard input: it is closed");
    auto loaded = CheckPlaces::load(directory);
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
    InputBlocks input(STDIN_FILENO);
    input.skipByteOrderMark();
    LineReader lines(input);
    const std::optional<std::string_view> first = lines.next(MaxHeaderBytes);
    const std::optional<RowColumns> columns = first ? readHeader(*first) : std::nullopt;
    if (columns && first->size() > MaxHeaderBytes)
        return checking.abandon(options, "the header line of standard input is longer than " +
                                             std::to_string(MaxHeaderBytes >> 20) + " MiB");
    if (columns) {
        RowReader rows(input, *columns);
        while (checking.ok() && rows.next())
            checking.row(rows);
    } else if (first) {
        checking.code(*first);
        for (auto line = lines.next(MaxCodeInput); line && checking.ok();
             line = lines.next(MaxCodeInput))
            checking.code(*line);
    }
    if (input.error() != 0)
        return checking.abandon(options, std::string("cannot read standard input: ") +
                                             std::strerror(input.error()));
    return checking.finish(options);
}
