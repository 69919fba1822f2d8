// The display the selection rule picks from the list, the wished identity
// first.
#include "app/modules/system_display_settings/selection_rule.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

// The id is repeated in displayName but the identity is passed separately, so a case can move one
// identity to another id, or give two units the same id in different lists.
DisplayInfo Display(int64_t id, std::string identity) {
    DisplayInfo display;
    display.displayId = id;
    display.displayName = "display " + std::to_string(id);
    display.identity = std::move(identity);
    return display;
}

TEST(SelectionRule, TheWishedMonitorIsFoundOnAnyPortAndNeverTakenForItsTwin) {
    const DisplayInfo laptop = Display(1, "LPN:1A2B:5B9DCC2D:");
    const DisplayInfo unitA = Display(2, "GWD:4140:00001001:QLM-A-0001");
    const DisplayInfo unitB = Display(3, "GWD:4140:00001002:QLM-A-0002");
    const DisplayInfo unitBMoved = Display(4, unitB.identity);
    const DisplayInfo unitAOnThree = Display(3, unitA.identity);
    const DisplayInfo unitBOnTwo = Display(2, unitB.identity);
    const DisplayInfo noIdentity = Display(3, "");
    struct Case {
        const char* what;
        std::vector<DisplayInfo> displays;
        SelectionWish wish;
        std::optional<int64_t> chosen;
    };
    // The wish holds an identity and a displayId, and the identity decides. With unit B wished at
    // id 3 and the list {1 laptop, 2 unit B, 3 unit A}, the answer is 2. When unit B is absent and
    // id 3 carries unit A's identity, the id is not trusted and the first entry, 1, is expected.
    // Id 3 counts when the wish has no identity, or when the entry at 3 reports none.
    const Case cases[] = {
        {"nothing wished: the first", {laptop, unitA}, {}, 1},
        {"an empty list: nothing", {}, {unitB.identity, 3}, std::nullopt},
        {"the identity on its port", {laptop, unitA, unitB}, {unitB.identity, 3}, 3},
        {"the identity on another port", {laptop, unitA, unitBMoved}, {unitB.identity, 3}, 4},
        {"twins swapped ports: the wished unit, not its old port",
         {laptop, unitBOnTwo, unitAOnThree},
         {unitB.identity, 3},
         2},
        {"the wished unit gone, its twin on its port: the first",
         {laptop, unitAOnThree},
         {unitB.identity, 3},
         1},
        {"no identity remembered: the displayId", {laptop, unitA, unitB}, {std::nullopt, 3}, 3},
        {"a list without identities: the displayId", {laptop, noIdentity}, {unitB.identity, 3}, 3},
        {"an id that matches nothing: the first", {laptop, unitA}, {std::nullopt, 9}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = ChooseDisplay(c.displays, c.wish);
        // The choice is reduced to its id, with nullopt kept as nullopt, so an empty list compares
        // as a value instead of being dereferenced.
        EXPECT_EQ(chosen ? std::optional<int64_t>(chosen->displayId) : std::nullopt, c.chosen);
    }
}

} // namespace
} // namespace qelmor::app
