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

bool RowReader::next() {
    for (Kept& kept : kept_) {
        kept.text.clear();
        kept.length = 0;
    }
    field_ = 0;
    startField();
    enum class State { FieldStart, Plain, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    bool any = false;
    const char delimiter = columns_.delimiter;
    for (;;) {
        const std::string_view held = input_.held();
        if (held.empty()) {
            if (!input_.more())
                break;
            continue;
        }
        any = true;
        std::size_t at = 0;
        // Where the next LF is, once looked for: plain text runs to it at most.
        std::size_t lineEnd = 0;
        bool lineEndKnown = false;
        while (at < held.size()) {
            const char c = held[at];
            if (state == State::Quoted) {
                const std::size_t quote = held.find('"', at);
                const std::size_t end = quote == std::string_view::npos ? held.size() : quote;
                add(held.substr(at, end - at));
                at = end;
                if (quote != std::string_view::npos) {
                    state = State::QuoteInQuoted;
                    ++at;
                }
                continue;
            }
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
            // Plain text up to the next delimiter or line end.
            if (!lineEndKnown || lineEnd < at) {
                lineEndKnown = true;
                const void* found = std::memchr(held.data() + at, '\n', held.size() - at);
                lineEnd =
                    found == nullptr
                        ? held.size()
                        : static_cast<std::size_t>(static_cast<const char*>(found) - held.data());
            }
            const void* split = std::memchr(held.data() + at, delimiter, lineEnd - at);
            const std::size_t end =
                split == nullptr
                    ? lineEnd
                    : static_cast<std::size_t>(static_cast<const char*>(split) - held.data());
            add(held.substr(at, end - at));
            at = end;
            if (at == held.size()) {
                state = State::Plain;
                break;
            }
            if (held[at] == delimiter) {
                endField();
                state = State::FieldStart;
                ++at;
                continue;
            }
            // The record's end.
            if (current_ != nullptr && current_->length == current_->text.size() &&
                !current_->text.empty() && current_->text.back() == '\r') {
                current_->text.pop_back();
            }
            input_.take(at + 1);
            return true;
        }
        input_.take(held.size());
        if (!input_.more())
            break;
    }
    // The end of the input: a last record without a line end still counts.
    if (current_ != nullptr && state != State::Quoted &&
        current_->length == current_->text.size() && !current_->text.empty() &&
        current_->text.back() == '\r')
        current_->text.pop_back();
    return any;
}
