#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qelmor::plugins {

// The outcome of a native routine: a value, or the failure message the
// channel sends as its error text. Nothing here throws across a channel.
//
//   Result<int> Read() { if (...) return Result<int>::failure("..."); return 42; }
template <typename T> class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    static Result failure(std::string message) { return Result(std::in_place_index<1>, std::move(message)); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const std::string& message() const { return std::get<1>(state_); }

private:
    Result(std::in_place_index_t<1> tag, std::string message) : state_(tag, std::move(message)) {}
    std::variant<T, std::string> state_;
};

// A routine that succeeds with no value: `return Done{};` or a failure.
struct Done {};
using Status = Result<Done>;
inline Status Succeeded() {
    return Done{};
}

} // namespace qelmor::plugins
