#include "app/core/log.h"

#include <cstdio>

// Console-only stand-in until the file logger lands.
namespace qelmor::app {

namespace {
void console(const char* tag, std::string_view message) {
    std::fprintf(stderr, "%s %.*s\n", tag, static_cast<int>(message.size()), message.data());
}
} // namespace

void Log::verbose(std::string_view message) {
    console("[V]", message);
}
void Log::debug(std::string_view message) {
    console("[D]", message);
}
void Log::info(std::string_view message) {
    console("[I]", message);
}
void Log::warning(std::string_view message) {
    console("[W]", message);
}
void Log::error(std::string_view message) {
    console("[E]", message);
}
void Log::fatal(std::string_view message) {
    console("[WTF]", message);
}
void Log::print(std::string_view message) {
    console("", message);
}

} // namespace qelmor::app
