#pragma once

// Scenario files: a World written as JSON. Unknown keys and wrongly typed
// values are errors naming the offending place ("monitors[1].vcp: unknown key
// \"curent\""), so a typo never silently gives a different world. The format
// is described in docs/architecture.md; the scenarios shipped with the
// simulation live in platform/windows/sim/scenarios/.

#include "platform/windows/sim/world.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::platform::windows::sim {

std::optional<World> ParseScenario(std::string_view json, std::string* error);
std::optional<World> LoadScenarioFile(const std::filesystem::path& file, std::string* error);

// The shipped scenarios by name: "laptop-only", "laptop+companion",
// "laptop+companion+portrait", "mirror-with-portrait", "two-secondaries",
// "broken". They are compiled in, so no file is needed at run time.
std::vector<std::string> BuiltInScenarioNames();
std::optional<World> BuiltInScenario(std::string_view name, std::string* error);

// A shipped scenario's name, or else the path of a scenario file.
std::optional<World> ResolveScenario(std::string_view nameOrPath, std::string* error);

// The variable a Linux run of the app reads to choose its world.
inline constexpr const char* kScenarioEnvironmentVariable = "QELMOR_SIM_SCENARIO";

} // namespace qelmor::platform::windows::sim
