#include "check/row_reader.h"

#include "core/taxcode_check.h"

#include <algorithm>
#include <cstring>

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// Splits one line into fields: tsv by tabs alone, csv by commas with RFC 4180 quotes (a quote
// left open takes the rest of the line).
std::vector<std::string> splitLine(std::string_view line, const RowColumns& columns) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        std::string& field = fields.emplace_back();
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
    return fields;
}

} // namespace

std::optional<RowColumns> readHeader(std::string_view line) {
    RowColumns columns;
    if (line.find('\t') != std::string_view::npos) {
        columns.delimiter = '\t';
        columns.quotes = false;
    }
    if (line.size() > MaxHeaderBytes)
        line = line.substr(0, line.rfind(columns.delimiter, MaxHeaderBytes));
    const std::vector<std::string> names = splitLine(line, columns);
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t k = 0; k < RowColumns::names.size(); ++k) {
            if (columns.index[k] < 0 && sameName(trimCode(names[i]), RowColumns::names[k]))
                columns.index[k] = static_cast<int>(i);
        }
    }
    if (columns.of(RowColumn::TaxCode) < 0)
        return std::nullopt;
    return columns;
}

RowReader::RowReader(InputBlocks& input, const RowColumns& columns)
    : input_(input), columns_(columns) {
    const int last = *std::max_element(columns.index.begin(), columns.index.end());
    keptOf_.assign(static_cast<std::size_t>(last) + 1, -1);
    kept_.reserve(columns.index.size());
    for (std::size_t k = 0; k < columns.index.size(); ++k) {
        if (columns.index[k] < 0)
            continue;
        const auto column = static_cast<RowColumn>(k);
        keptOf_[static_cast<std::size_t>(columns.index[k])] = static_cast<int>(kept_.size());
        kept_.push_back(
            {column, column == RowColumn::TaxCode ? MaxCodeInput + 1 : MaxRowFieldBytes, {}, 0});
    }
}

std::optional<std::string_view> RowReader::field(RowColumn column) const {
    for (const Kept& kept : kept_) {
        if (kept.column == column)
            return std::string_view(kept.text);
    }
    return std::nullopt;
}

void RowReader::startField() {
    const int kept = field_ < keptOf_.size() ? keptOf_[field_] : -1;
    current_ = kept < 0 ? nullptr : &kept_[static_cast<std::size_t>(kept)];
}

void RowReader::add(std::string_view bytes) {
    if (current_ == nullptr)
        return;
    const std::size_t room = current_->bound - std::min(current_->text.size(), current_->bound);
    current_->text.append(bytes.substr(0, room));
    current_->length += bytes.size();
}

void RowReader::endField() {
    ++field_;
    startField();
}

// A CR right before the LF that ends a record, outside quotes, is the line end's, not the
// field's.
void RowReader::dropLineEndCr(bool crLast) {
    if (crLast && current_ != nullptr && current_->length == current_->text.size())
        current_->text.pop_back();
}

bool RowReader::next() {
    for (Kept& kept : kept_) {
        kept.text.clear();
        kept.length = 0;
    }
    field_ = 0;
    startField();
    enum class State { FieldStart, Plain, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    bool crLast = false; // the last byte read is a CR outside quotes
    bool any = false;
    const char delimiter = columns_.delimiter;
    const auto offset = [](std::string_view held, const void* found) {
        return found == nullptr
                   ? held.size()
                   : static_cast<std::size_t>(static_cast<const char*>(found) - held.data());
    };
    while (!input_.held().empty() || input_.more()) {
        const std::string_view held = input_.held();
        any = true;
        std::size_t at = 0;
        // Where the next LF is, once looked for: plain text runs to it at most.
        std::size_t lineEnd = 0;
        bool lineEndKnown = false;
        while (at < held.size()) {
            if (state == State::Quoted) {
                const std::size_t end =
                    offset(held, std::memchr(held.data() + at, '"', held.size() - at));
                add(held.substr(at, end - at));
                crLast = false;
                at = end;
                if (at < held.size()) {
                    state = State::QuoteInQuoted;
                    ++at;
                }
                continue;
            }
            const char c = held[at];
            if (state == State::QuoteInQuoted) {
                if (c == '"') {
                    add("\"");
                    ++at;
                    state = State::Quoted;
                    continue;
                }
                // After the closing quote, the field runs on as plain text up to its end.
                state = State::Plain;
            }
            if (state == State::FieldStart && c == '"' && columns_.quotes) {
                state = State::Quoted;
                ++at;
                continue;
            }
            if (!lineEndKnown || lineEnd < at) {
                lineEndKnown = true;
                lineEnd = offset(held, std::memchr(held.data() + at, '\n', held.size() - at));
            }
            const std::size_t end = std::min(
                lineEnd, offset(held, std::memchr(held.data() + at, delimiter, lineEnd - at)));
            if (end > at) {
                add(held.substr(at, end - at));
                crLast = held[end - 1] == '\r';
                state = State::Plain;
            }
            at = end;
            if (at == held.size())
                break;
            if (held[at] == delimiter) {
                endField();
                state = State::FieldStart;
                crLast = false;
                ++at;
                continue;
            }
            dropLineEndCr(crLast);
            input_.take(at + 1);
            return true;
        }
        input_.take(held.size());
    }
    // The end of the input: a last record without a line end still counts.
    dropLineEndCr(crLast && state != State::Quoted);
    return any;
}
