#pragma once

#include "output/output_format.h"
#include "core/taxcode_check.h"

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
};

// The fields of a check's record, in the order of every format: the csv and tsv header, the
// JSON keys.
inline constexpr std::string_view CheckFields[] = {"tax_code",       "result",        "sex",
                                                   "birth_date",     "birthplace",    "province",
                                                   "cadastral_code", "omocode_level", "plain_code"};

// Writes check records as UTF-8: csv (RFC 4180, CR LF), tsv, json (one array) or jsonl. A field
// the code does not tell is empty, or null in JSON; omocode_level is a number in JSON.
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
    std::string scratch_;
};

// The code as the check read it, for the output: without the spaces around it, a-z as A-Z,
// anything that is not printable UTF-8 as \xNN; of a code over MaxCodeInput bytes, its first
// 32 bytes and "...".
void appendCodeAsRead(std::string& out, std::string_view input);

// The lines of a file read in blocks: each line without its LF and a CR before it, cut after
// MaxCodeInput + 1 bytes so that a longer one is still known for too long. Any bytes, NUL and
// invalid UTF-8 included; a last line without LF counts.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line, or nullopt at the end; errno is then the read's error, 0 at the end of file.
    std::optional<std::string_view> next();
    int error() const { return error_; }

private:
    bool fill();

    int fd_;
    std::vector<char> buffer_ = std::vector<char>(1 << 20);
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    int error_ = 0;
    std::string longLine_;
};

// Checks the codes the options ask for and writes a record for each. Returns the exit status:
// 0 when every code is valid, 1 when one is not, or, with a one-line message on standard error,
// when the directory cannot be used, the day LARVANTO_TODAY gives is no date, or the output
// cannot be written. Standard input that starts with a csv or tsv header line holding tax_code is
// read as rows: each row's surname, given_name, birth_date, sex and cadastral_code (those of the
// columns it has) are held against its tax_code.
int runCheck(const CheckOptions& options, const std::string& programFolder);

// LARVANTO_TODAY (YYYY-MM-DD) when set, for tests; else the local date. nullopt for a
// LARVANTO_TODAY that is no date.
std::optional<DateValue> checkToday();
