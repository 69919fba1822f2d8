#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qelmor::plugins::display_tuner {

// The outcome of a native routine: a value, or the message the channel sends
// as its error text. Nothing here throws across the channel.
template <typename T> class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    static Result failure(std::string message) { return Result(std::move(message), 0); }

    bool ok() const { return state_.index() == 0; }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const std::string& message() const { return std::get<1>(state_); }

private:
    Result(std::string message, int) : state_(std::in_place_index<1>, std::move(message)) {}
    std::variant<T, std::string> state_;
};

struct Done {};

} // namespace qelmor::plugins::display_tuner
