/*
 * Locates the app's numbered logs and reads the end of the newest one. DefaultLogFolder composes
 * the path from the platform's Documents folder without checking that it exists; LastLogLines
 * accepts a folder from the caller, picks a file by the number in its name, reads a bounded tail
 * and splits it. An empty list does not say why: an unlistable folder, no matching name and a
 * failed open all look alike.
 */
#include "tools/qelmorctl/log_tail.h"

#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace qelmor::ctl {

namespace win = platform::windows;

namespace {

// FOLDERID_Documents {FDD39AD0-238F-46AF-ADB4-6C85480369C7} (knownfolders.h).
constexpr win::Guid kFolderIdDocuments{
    0xFDD39AD0u, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
constexpr std::uintmax_t kMaxTailBytes = 1u << 20;

} // namespace

std::optional<std::filesystem::path> DefaultLogFolder() {
    std::filesystem::path documents;
#ifdef _WIN32
    std::u16string path;
    if (!win::HResultSucceeded(
            win::DefaultWindowsApi().shell().SHGetKnownFolderPath(kFolderIdDocuments, &path)) ||
        path.empty())
        return std::nullopt;
    documents = std::filesystem::path(win::Utf16ToUtf8(path));
#else
    (void)kFolderIdDocuments;
    // A variable set to an empty string counts as unset, so the lookup moves on to HOME.
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) {
        documents = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        documents = std::filesystem::path(home) / "Documents";
    } else {
        return std::nullopt;
    }
#endif
    return documents / "Qelmor" / "Log";
}

std::vector<std::string> LastLogLines(const std::filesystem::path& folder, std::size_t count) {
    std::error_code error;
    std::optional<std::pair<uint64_t, std::filesystem::path>> newest;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("log_") || !name.ends_with(".log")) continue;
        uint64_t number = 0;
        // For "log_12.log" the range left is "12". The prefix and suffix cannot overlap, so a
        // match has at least 8 characters and first cannot pass last; "log_.log" gives an empty
        // range and is skipped, as is "log_1a.log", where parsing stops early.
        const char* first = name.data() + 4;
        const char* last = name.data() + name.size() - 4;
        const auto [stop, failed] = std::from_chars(first, last, number);
        if (failed != std::errc() || stop != last || first == last) continue;
        // Compared as numbers, because by name log_9 would sort after log_10.
        if (!newest || number > newest->first) newest.emplace(number, it->path());
    }
    if (!newest) return {};
    std::ifstream file(newest->second, std::ios::binary);
    if (!file) return {};
    const std::uintmax_t size = std::filesystem::file_size(newest->second, error);
    if (error) return {};
    // A file of 1,500,000 bytes is read from offset 451,424.
    const std::uintmax_t start = size > kMaxTailBytes ? size - kMaxTailBytes : 0;
    file.seekg(static_cast<std::streamoff>(start));
    std::string text(static_cast<std::size_t>(size - start), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The file may have shrunk since its size was taken, so keep just the bytes that arrived.
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));

    std::vector<std::string> lines;
    std::size_t begin = 0;
    // A tail that starts mid-line drops that partial line.
    if (start > 0) {
        const std::size_t firstEnd = text.find('\n');
        // Without a line end in the whole tail nothing is kept and the result is empty.
        begin = firstEnd == std::string::npos ? text.size() : firstEnd + 1;
    }
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A final line end puts begin at the end of the text, so "a\nb\n" gives two lines, not a
        // third empty one; blank lines in between are kept.
        begin = end + 1;
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

} // namespace qelmor::ctl
