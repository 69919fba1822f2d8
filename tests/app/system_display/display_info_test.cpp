// DisplayInfo from the plug-in's display map, the shown name and the known models.
#include "app/core/constants.h"
#include "app/model/display_info.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using engine::EncodableValue;
using PluginMap = DisplayInfo::PluginMap;

// A complete, valid map that the tests below alter one or two keys at a time. The value types
// matter as much as the values: position and size are doubles, the ids and the rotation are
// integers.
PluginMap companionMap() {
    return PluginMap{{"displayId", EncodableValue(int64_t{1234567})},
                     {"displayName", EncodableValue("Companion")},
                     {"x", EncodableValue(1920.0)},
                     {"y", EncodableValue(0.0)},
                     {"width", EncodableValue(1920.0)},
                     {"height", EncodableValue(1200.0)},
                     {"isMain", EncodableValue(false)},
                     {"vendorId", EncodableValue(int32_t{7908})},
                     {"productId", EncodableValue(int32_t{16704})},
                     {"rotation", EncodableValue(int32_t{90})}};
}

TEST(DisplayInfoTest, ReadsEveryFieldOfTheDisplayMap) {
    const DisplayInfo display = DisplayInfo::fromPluginMap(companionMap());
    EXPECT_EQ(display.displayId, 1234567);
    EXPECT_EQ(display.displayName, "Companion");
    EXPECT_EQ(display.x, 1920.0);
    EXPECT_EQ(display.width, 1920.0);
    EXPECT_EQ(display.height, 1200.0);
    EXPECT_FALSE(display.isMain);
    EXPECT_EQ(display.vendorId, 7908);
    EXPECT_EQ(display.productId, 16704);
    EXPECT_EQ(display.rotation, 90);
    // The text prints vendor and product in hexadecimal, 7908 as 0x1EE4 and 16704 as 0x4140, and
    // whole doubles without a decimal part.
    EXPECT_EQ(display.toString(),
              "DisplayInfo(displayId: 1234567, displayName: Companion, x: 1920, y: 0, width: 1920, "
              "height: 1200, isMain: false, vendorId: 0x1EE4, productId: 0x4140, rotation: 90)");
}

// The key is the identity unchanged when there is one, otherwise "display:" and the display id. An
// identity of the wrong type falls back in the same way as a missing one, so the display still has
// a usable key.
TEST(DisplayInfoTest, RememberedChoicesAreKeyedByTheIdentityOrElseTheDisplayId) {
    PluginMap map = companionMap();
    EXPECT_EQ(DisplayInfo::fromPluginMap(map).rememberedKey(), "display:1234567")
        << "a list without identities";
    map["identity"] = EncodableValue("GWD:4140:723301A3:");
    const DisplayInfo display = DisplayInfo::fromPluginMap(map);
    EXPECT_EQ(display.identity, "GWD:4140:723301A3:");
    EXPECT_EQ(display.rememberedKey(), "GWD:4140:723301A3:");
    map["identity"] = EncodableValue(int32_t{5});
    EXPECT_EQ(DisplayInfo::fromPluginMap(map).rememberedKey(), "display:1234567")
        << "a malformed identity is none";
}

// Vendor and product have two spellings of absent, the text "<null>" and a null value, and both
// leave the optional empty. A missing rotation becomes 0. Without the ids no known model matches.
TEST(DisplayInfoTest, OptionalKeysDefaultAndTheNullTextMeansAbsent) {
    PluginMap map = companionMap();
    map.erase("rotation");
    map["vendorId"] = EncodableValue("<null>");
    map["productId"] = EncodableValue();
    const DisplayInfo display = DisplayInfo::fromPluginMap(map);
    EXPECT_EQ(display.rotation, 0);
    EXPECT_FALSE(display.vendorId);
    EXPECT_FALSE(display.productId);
    EXPECT_EQ(Constants::matchMonitor(display), nullptr);
    EXPECT_NE(display.toString().find("vendorId: null"), std::string::npos);
    EXPECT_EQ(display.identity, "") << "a list without identities";
}

// The identity is the lenient key: a wrong type leaves it empty, whereas a wrong type in the keys
// of the next test throws.
TEST(DisplayInfoTest, TheIdentityIsReadWhenTheListGivesOneAndNeverFailsTheMap) {
    PluginMap map = companionMap();
    map["identity"] = EncodableValue("GWD-4140-SN0001");
    EXPECT_EQ(DisplayInfo::fromPluginMap(map).identity, "GWD-4140-SN0001");
    map["identity"] = EncodableValue(int32_t{7});
    EXPECT_EQ(DisplayInfo::fromPluginMap(map).identity, "") << "a malformed one is none";
}

TEST(DisplayInfoTest, MissingOrMistypedRequiredKeysFailTheWholeMap) {
    struct Case {
        const char* key;
        std::optional<EncodableValue> value; // nullopt: removed
    };
    // Each case spoils one key of a valid map, so the error can come only from that key. "<null>"
    // is the text accepted for an absent vendor, so "GWD" throws. Rotation may be missing, but
    // when present it must not be text. Numbers are not converted either: 0 as an integer fails
    // for x, and 3.0 as a double fails for the product id.
    const Case cases[] = {
        {"displayId", std::nullopt},
        {"displayId", EncodableValue("12")},
        {"displayName", EncodableValue(7)},
        {"x", EncodableValue(int32_t{0})}, // an integer is a type error
        {"height", std::nullopt},
        {"isMain", EncodableValue(int32_t{1})},
        {"vendorId", EncodableValue("GWD")},
        {"productId", EncodableValue(3.0)},
        {"rotation", EncodableValue("90")},
    };
    for (const Case& c : cases) {
        PluginMap map = companionMap();
        if (c.value)
            map[c.key] = *c.value;
        else
            map.erase(c.key);
        EXPECT_THROW(DisplayInfo::fromPluginMap(map), DisplayInfoFormatError) << c.key;
    }
}

// Only these exact names are replaced, and only when Chinese is asked for; otherwise the reported
// name is returned as it is. "Built-in Display" shows that a similar name stays untouched even in
// Chinese.
TEST(DisplayInfoTest, BuiltInRetinaNamesReadAsBuiltInDisplayInChinese) {
    DisplayInfo display;
    for (const char* name : {"Built-in Retina Display", "内建视网膜显示器"}) {
        display.displayName = name;
        EXPECT_EQ(display.getDisplayName(true), "内建显示器");
        EXPECT_EQ(display.getDisplayName(false), name);
    }
    display.displayName = "Built-in Display";
    EXPECT_EQ(display.getDisplayName(true), "Built-in Display");
}

TEST(MonitorInfoTest, KnownModelsMatchByTheirPanelIdentity) {
    // The count is fixed here, so adding a known model means changing this test as well.
    ASSERT_EQ(Constants::monitorList().size(), 2u);
    DisplayInfo display;
    display.vendorId = 7908;
    display.productId = 16704;
    // Asserted rather than expected, because the next lines dereference the result.
    ASSERT_NE(Constants::matchMonitor(display), nullptr);
    EXPECT_EQ(Constants::matchMonitor(display)->model, "NL4");
    EXPECT_EQ(Constants::matchMonitor(display)->height, 1200);
    display.vendorId = 7250;
    display.productId = 342;
    EXPECT_EQ(Constants::matchMonitor(display)->model, "QD7");
    // The vendor is still 7250 at this point, so a vendor alone is not enough to match a model.
    display.productId.reset();
    EXPECT_EQ(Constants::matchMonitor(display), nullptr);
}

} // namespace
} // namespace qelmor::app
