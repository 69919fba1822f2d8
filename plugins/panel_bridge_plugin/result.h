#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qelmor::plugins::panel_bridge {

// The outcome of a native routine: a value, or the failure message the
// channel sends as its error text. Nothing here throws.
template <typename T> class Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(std::string message) { return Result(std::in_place_index<1>, std::move(message)); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    const std::string& message() const { return std::get<1>(state_); }

private:
    template <std::size_t I, typename V>
    Result(std::in_place_index_t<I> tag, V value) : state_(tag, std::move(value)) {}
    std::variant<T, std::string> state_;
};

// A routine that succeeds with no value: true, or false with a message.
struct Done {};
using Status = Result<Done>;
inline Status Succeeded() {
    return Status::success(Done{});
}

} // namespace qelmor::plugins::panel_bridge
