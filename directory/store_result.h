#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace larvanto {

// Numbers are SQLite result codes. SQLite's own failures carry its code and message; misuse of
// the directory's layer (wrong order of calls, no current record) is 21, an unknown name or
// comparison 1, a NULL field 20.
struct StoreError {
    int number = 0;
    std::string description;
};

template <typename T> class [[nodiscard]] StoreResult {
public:
    StoreResult(T value) : state_(std::move(value)) {}
    StoreResult(StoreError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return *checked(std::get_if<T>(&state_)); }
    const T& value() const& { return *checked(std::get_if<T>(&state_)); }
    T&& value() && { return std::move(*checked(std::get_if<T>(&state_))); }
    // Only when !ok().
    const StoreError& error() const { return *checked(std::get_if<StoreError>(&state_)); }

private:
    template <typename P> static P* checked(P* p) {
        assert(p);
        return p;
    }
    std::variant<T, StoreError> state_;
};

template <> class [[nodiscard]] StoreResult<void> {
public:
    StoreResult() = default;
    StoreResult(StoreError error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const StoreError& error() const {
        assert(error_);
        return *error_;
    }

private:
    std::optional<StoreError> error_;
};

} // namespace larvanto
