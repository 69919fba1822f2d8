/*
 * Keeps a group of monitors at fixed brightness offsets from a shared level. link takes the
 * offsets once; moveTo then changes only the level and works out each member's value from it, and
 * memberMovedTo turns one member's slider into a level for moveTo.
 */
#include "app/model/linked_brightness.h"

#include <algorithm>

namespace qelmor::app {

namespace {

int withinRange(int value) {
    return std::clamp(value, LinkedBrightness::kMinimum, LinkedBrightness::kMaximum);
}

} // namespace

LinkedBrightness LinkedBrightness::link(const std::vector<Value>& current) {
    LinkedBrightness group;
    if (current.empty()) return group;
    group.level_ = withinRange(current.front().brightness);
    for (const Value& value : current) {
        const bool listed = std::any_of(group.members_.begin(), group.members_.end(),
                                        [&](const Member& member) { return member.id == value.id; });
        if (!listed) group.members_.push_back({value.id, withinRange(value.brightness) - group.level_});
    }
    return group;
}

int LinkedBrightness::lowestLevel() const {
    // An offset of 20 gives -20, where that member and the reference both show 0; an offset of -30
    // likewise puts highestLevel at 130. An empty group keeps 0 to 100.
    int lowest = kMinimum;
    for (const Member& member : members_)
        lowest = std::min(lowest, kMinimum - member.offset);
    return lowest;
}

int LinkedBrightness::highestLevel() const {
    int highest = kMaximum;
    for (const Member& member : members_)
        highest = std::max(highest, kMaximum - member.offset);
    return highest;
}

std::vector<LinkedBrightness::Value> LinkedBrightness::moveTo(int level) {
    level_ = std::clamp(level, lowestLevel(), highestLevel());
    std::vector<Value> values;
    values.reserve(members_.size());
    for (const Member& member : members_)
        values.push_back({member.id, withinRange(level_ + member.offset)});
    return values;
}

std::optional<std::vector<LinkedBrightness::Value>> LinkedBrightness::memberMovedTo(const std::string& id,
                                                                                    int brightness) {
    const auto member = std::find_if(members_.begin(), members_.end(),
                                     [&](const Member& candidate) { return candidate.id == id; });
    if (member == members_.end()) return std::nullopt;
    // With offset 20, a slider at 70 asks for level 50. The level is always inside lowestLevel to
    // highestLevel, so moveTo's clamp cannot shift it.
    return moveTo(withinRange(brightness) - member->offset);
}

} // namespace qelmor::app
