#pragma once

#include "contracts/display_lookup.h"
#include "engine/method_channel.h"

#include <optional>
#include <utility>

namespace qelmor::plugins {

// The steps every display method of both plug-ins takes once its arguments
// are checked: enumerate afresh, pick the target, and answer
// display_not_found when there is none. `pick` gets the enumeration and
// returns a pointer into it (or nullptr); the target comes back by value so
// nothing points into a list that is gone. nullopt: the reply has been sent.
//
//   const auto target = TargetOrReply(result, [&] { return EnumerateDisplays(windows); },
//                                     [&](const auto& all) { return FindDisplayById(all, id); });
//   if (!target) return;
template <typename Enumerate, typename Pick>
auto TargetOrReply(engine::MethodResult& result, Enumerate&& enumerate, Pick&& pick)
    -> std::optional<std::decay_t<decltype(*pick(enumerate()))>> {
    const auto displays = std::forward<Enumerate>(enumerate)();
    const auto* target = std::forward<Pick>(pick)(displays);
    if (target == nullptr) {
        result.error(contracts::display_lookup::kDisplayNotFound,
                     contracts::display_lookup::kDisplayNotFoundMessage);
        return std::nullopt;
    }
    return *target;
}

} // namespace qelmor::plugins
