#pragma once

#include "core/check_record.h"
#include "core/taxcode_check.h"
#include "core/output_format.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What `larvanto --check` was asked for. Codes and paths are the raw bytes of the command line.
struct CheckOptions {
    std::vector<std::string> codes; // none: one a line from standard input
    OutputFormat format = OutputFormat::Tsv;
    bool header = true;
    std::optional<std::string> output;
    std::optional<std::string> directory;
    bool strict = false; // every note a reason
    // --today: the day births are judged against; LARVANTO_TODAY or the local date when unset.
    std::optional<DateValue> today;
};

// Writes check records as UTF-8: csv (RFC 4180, CR LF), tsv, json (one array) or jsonl. A field
// the code does not tell is empty, or null in JSON; omocode_level is a number in JSON; notes are
// words split by spaces, empty (in JSON too) when there are none.
class CheckWriter {
public:
    explicit CheckWriter(OutputFormat format) : format_(format) {}

    void prologue(std::string& out, bool header) const;
    // input: the code as it was given, spaces and all.
    void record(std::string& out, std::string_view input, const CodeCheck& check);
    void epilogue(std::string& out) const;

private:
    void field(std::string& out, std::size_t index, std::string_view text, bool quoted = true);
    void absent(std::string& out, std::size_t index);

    OutputFormat format_;
    bool first_ = true;
    CheckRecord record_;
};

// Checks the codes the options ask for and writes a record for each. Returns the exit status:
// 0 when every code is valid, 1 when one is not, or, with a one-line message on standard error,
// when the directory cannot be used, the day LARVANTO_TODAY gives is no date, standard input
// is closed, cannot be read or starts with a header over MaxHeaderBytes, or the output cannot be
// written or is a file the run reads (outputClash, standard input's file among them).
// Standard input that starts with a csv or tsv header line holding tax_code (a byte order mark
// before it passed over) is read as rows (RowReader): each row's surname, given_name,
// birth_date, sex and cadastral_code (those of the columns it has) are held against its
// tax_code; any other is read as lines (LineReader), one code each.
int runCheck(const CheckOptions& options, const std::string& programFolder);

// LARVANTO_TODAY (YYYY-MM-DD) when set, for tests; else the local date. nullopt for a
// LARVANTO_TODAY that is no date.
std::optional<DateValue> checkToday();
