#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

// Monitors whose brightness moves together. Panels differ, so the user
// aligns them by eye first and links them as they stand: each member keeps
// its offset from the group's level for good. The group holds the level
// itself, not a member's value, so a member pinned at 0 or 100 keeps its
// offset: moving the group back out of the end gives every member its
// offset again (clamped, never wrapped).
class LinkedBrightness {
public:
    struct Member {
        std::string id;
        int offset = 0;
    };
    struct Value {
        std::string id;
        int brightness = 0;
    };

    // The brightness range of VCP 0x10 as the OSD pages show it.
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

    // Linked as they stand: the first monitor is the reference (offset 0),
    // the group's level its brightness. Values outside the range count as
    // its ends; a monitor listed twice counts once (its first value).
    static LinkedBrightness link(const std::vector<Value>& current);

    const std::vector<Member>& members() const { return members_; }
    int level() const { return level_; }

    // The level range: from where every member is at the minimum to where
    // every member is at the maximum.
    int lowestLevel() const;
    int highestLevel() const;

    // Moves the group to `level` (kept within the range) and gives each
    // member's brightness there: level plus offset, within 0..100.
    std::vector<Value> moveTo(int level);
    // Moves the group by `steps` (a hotkey's step, or a negative one).
    std::vector<Value> moveBy(int steps) { return moveTo(level_ + steps); }
    // The user moved one member's slider to `brightness`: the group follows
    // so that this member lands there. Nothing for a monitor not in the group.
    std::optional<std::vector<Value>> memberMovedTo(const std::string& id, int brightness);

private:
    std::vector<Member> members_;
    int level_ = 0;
};

} // namespace qelmor::app
