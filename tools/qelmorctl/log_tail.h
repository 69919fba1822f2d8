#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::ctl {

// The app's log folder as the app finds it: <Documents>/Qelmor/Log, the
// Documents folder being Windows' known folder (through the seam) on
// Windows and $XDG_DOCUMENTS_DIR, else $HOME/Documents, elsewhere.
std::optional<std::filesystem::path> DefaultLogFolder();

// The last `count` lines of the newest log_<n>.log in the folder (the one
// the app writes to), each without its line end; empty when there is none.
// Reads at most the file's last 1 MiB.
std::vector<std::string> LastLogLines(const std::filesystem::path& folder, std::size_t count);

} // namespace qelmor::ctl
