/*
 * Writes the fuzzer's bytes to an in-memory file, reads them back in small blocks and compares the
 * result with simple readings of the same text held whole. One block source feeds both readers:
 * the line reader takes the first line, and if that is accepted as a header, the row reader
 * carries on from the same source. Otherwise the line reader takes the remaining lines too. The
 * byte order mark has to be skipped before either reader starts.
 */
#include "fuzz_input.h"

#include "check/line_reader.h"
#include "check/row_reader.h"
#include "core/taxcode_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Drops one CR at most, so a line ending in two keeps the first.
std::string_view withoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The lines of the whole text, as the reader must give them.
std::vector<std::string> referenceLines(std::string_view text, std::size_t firstKeep,
                                        std::size_t keep) {
    std::vector<std::string> lines;
    // A final LF opens no further line: "a\n" gives one line, "a\n\n" gives "a" and an empty one.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = withoutCr(text.substr(0, end));
        // One character beyond the limit is kept, so a line that is too long still differs from
        // one that just fits: with keep 3, "abcdef" becomes "abcd". The CR is gone before the cut
        // and does not count.
        lines.emplace_back(line.substr(0, (lines.empty() ? firstKeep : keep) + 1));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The records of the whole text, every field whole: RFC 4180 for csv (quotes only at a field's
// start), tabs alone for tsv, a CR outside quotes before a record's end dropped.
std::vector<std::vector<std::string>> referenceRows(std::string_view text,
                                                    const RowColumns& columns) {
    std::vector<std::vector<std::string>> rows;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> fields(1);
        bool fieldStart = true;
        bool quoted = false;
        // True only while the field's last character is a CR read outside quotes; a quoted CR is
        // data and stays.
        bool crLast = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                if (c != '"') {
                    fields.back() += c;
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    fields.back() += '"';
                    ++i;
                } else {
                    quoted = false;
                }
                crLast = false;
                continue;
            }
            // A quote later in the field is an ordinary character, also after the closing one:
            // "a"b"c reads as ab"c.
            if (fieldStart && columns.quotes && c == '"') {
                quoted = true;
                fieldStart = false;
                continue;
            }
            if (c == columns.delimiter) {
                fields.emplace_back();
                fieldStart = true;
                crLast = false;
                continue;
            }
            if (c == '\n')
                break;
            fields.back() += c;
            fieldStart = false;
            crLast = c == '\r';
        }
        if (crLast)
            fields.back().pop_back();
        // At the end of the text this steps one past it, which ends the outer loop. An empty line
        // still counts as a record, with one empty field.
        ++i; // the LF
        rows.push_back(std::move(fields));
    }
    return rows;
}

} // namespace

// Input: the size of the reader's blocks (3 to 66 bytes, from the first byte), then what standard
// input holds. The readers over it must give what the plain readings of the whole text above give.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t blockBytes = 3 + data[0] % 64;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int fd = memfd_create("input", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    // Writing left the offset at the end, where the reader would find nothing.
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);

    InputBlocks input(fd, blockBytes);
    input.skipByteOrderMark();
    // Only one mark goes; a second one is data to both sides.
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    LineReader lines(input);
    const std::optional<std::string_view> first = lines.next(MaxHeaderBytes);
    const std::vector<std::string> expectedLines =
        referenceLines(text, MaxHeaderBytes, MaxCodeInput);
    FUZZ_CHECK(first.has_value() == !expectedLines.empty());
    if (!first) {
        ::close(fd);
        return 0;
    }
    FUZZ_CHECK(*first == expectedLines[0]);
    const std::optional<RowColumns> columns = readHeader(*first);
    if (!columns) {
        // The first line has already been compared.
        std::size_t count = 1;
        while (const auto line = lines.next(MaxCodeInput)) {
            FUZZ_CHECK(count < expectedLines.size() && *line == expectedLines[count]);
            ++count;
        }
        FUZZ_CHECK(count == expectedLines.size());
    } else {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view rest =
            lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        const auto expectedRows = referenceRows(rest, *columns);
        // Starts where the line reader stopped, so the rows match only if that reader consumed
        // nothing past the header's LF.
        RowReader rows(input, *columns);
        std::size_t count = 0;
        while (rows.next()) {
            FUZZ_CHECK(count < expectedRows.size());
            const std::vector<std::string>& fields = expectedRows[count++];
            for (std::size_t k = 0; k < RowColumns::names.size(); ++k) {
                const auto column = static_cast<RowColumn>(k);
                const std::optional<std::string_view> got = rows.field(column);
                const int index = columns->index[k];
                // A column the header lacks gives no value, while a record too short for a known
                // column gives an empty one.
                FUZZ_CHECK(got.has_value() == (index >= 0));
                if (index < 0)
                    continue;
                const std::size_t bound =
                    column == RowColumn::TaxCode ? MaxCodeInput + 1 : RowReader::MaxRowFieldBytes;
                const auto at = static_cast<std::size_t>(index);
                const std::string_view whole =
                    at < fields.size() ? std::string_view(fields[at]) : std::string_view();
                FUZZ_CHECK(*got == whole.substr(0, bound));
            }
        }
        // Catches a reader that stops early, which the checks inside the loop cannot see.
        FUZZ_CHECK(count == expectedRows.size());
    }
    FUZZ_CHECK(input.error() == 0);
    ::close(fd);
    return 0;
}
