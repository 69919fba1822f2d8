// PanelBridgeDisplayApi over a synchronous hub: what each operation sends
// (optional arguments left out), how it reads the reply (nulls, shapes), and
// that channel errors reach the caller.
#include "app/channels/panel_bridge_display_api.h"

#include "engine/message_hub.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

using namespace qelmor::app;
using namespace qelmor::engine;
using qelmor::testing::watch;

namespace {

EncodableValue Key(const char* text) {
    return EncodableValue(text);
}

struct PanelBridgeApi : ::testing::Test {
    ManualScheduler timers;
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    MethodChannel native{hub.nativeMessenger(), "panel_bridge/display"};
    PanelBridgeDisplayApi api{hub.appMessenger(), timers};

    std::vector<MethodCall> calls;
    MethodReply nextReply = EncodableValue();

    void SetUp() override {
        native.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            calls.push_back(call);
            if (const auto* value = std::get_if<EncodableValue>(&nextReply)) return result->success(*value);
            if (const auto* error = std::get_if<ErrorReply>(&nextReply))
                return result->error(error->code, error->message);
            result->notImplemented();
        });
    }

    const MethodCall& onlyCall() {
        EXPECT_EQ(calls.size(), 1u);
        return calls.back();
    }
};

TEST_F(PanelBridgeApi, OptionalArgumentsAreLeftOutOfTheMap) {
    nextReply = EncodableValue(true);
    watch(api.setDdcCiVcpFeature(0x10, 300))->result();
    EXPECT_EQ(onlyCall().method, "setDdcCiVcpFeature");
    EXPECT_EQ(calls.back().arguments,
              EncodableValue(EncodableMap{{Key("vcpCode"), EncodableValue(int32_t{16})},
                                          {Key("value"), EncodableValue(int32_t{300})}}));

    calls.clear();
    nextReply = EncodableValue();
    watch(api.getDdcCiVcpFeatureInfo(0x12, 24903871))->result();
    EXPECT_EQ(onlyCall().method, "getDdcCiVcpFeature");
    EXPECT_EQ(calls.back().arguments,
              EncodableValue(EncodableMap{{Key("displayId"), EncodableValue(int32_t{24903871})},
                                          {Key("vcpCode"), EncodableValue(int32_t{0x12})}}));
}

TEST_F(PanelBridgeApi, CompanionOperationsAddressTheCompanionModel) {
    const EncodableValue vendor(int32_t{7908}), product(int32_t{16704});
    nextReply = EncodableValue(true);
    EXPECT_TRUE(watch(api.setDdcCiDualScreenMode(2))->result());
    EXPECT_TRUE(watch(api.setDdcCiScreenRotationMode(1))->result());
    nextReply = EncodableValue(EncodableMap{{Key("currentValue"), EncodableValue(int32_t{3})}});
    EXPECT_EQ(watch(api.getDdcCiDualScreenMode())->result(), 3);
    EXPECT_EQ(watch(api.getDdcCiScreenRotationMode())->result(), 3);
    watch(api.getDdcCiRotationInfo(24903871))->result();

    ASSERT_EQ(calls.size(), 5u);
    const std::vector<std::pair<std::string, EncodableMap>> expected{
        {"setDdcCiVcpFeature",
         {{Key("vendorId"), vendor},
          {Key("productId"), product},
          {Key("vcpCode"), EncodableValue(int32_t{171})},
          {Key("value"), EncodableValue(int32_t{2})}}},
        {"setDdcCiVcpFeature",
         {{Key("vendorId"), vendor},
          {Key("productId"), product},
          {Key("vcpCode"), EncodableValue(int32_t{170})},
          {Key("value"), EncodableValue(int32_t{1})}}},
        {"getDdcCiVcpFeature",
         {{Key("vendorId"), vendor},
          {Key("productId"), product},
          {Key("vcpCode"), EncodableValue(int32_t{171})}}},
        {"getDdcCiVcpFeature",
         {{Key("vendorId"), vendor},
          {Key("productId"), product},
          {Key("vcpCode"), EncodableValue(int32_t{170})}}},
        // The orientation is read from the display named, never by the companion's identity.
        {"getDdcCiRotation",
         {{Key("displayId"), EncodableValue(int32_t{24903871})},
          {Key("vcpCode"), EncodableValue(int32_t{170})}}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].method, expected[i].first) << i;
        EXPECT_EQ(calls[i].arguments, EncodableValue(expected[i].second)) << i;
    }
}

TEST_F(PanelBridgeApi, NullRepliesFollowEachOperationsRule) {
    nextReply = EncodableValue();
    EXPECT_FALSE(watch(api.setDdcCiVcpFeature(0x10, 50))->result());
    EXPECT_FALSE(watch(api.setDisplayRotation(259297668, 90))->result());
    EXPECT_EQ(watch(api.getDdcCiVcpFeature(0x10))->result(), std::nullopt);
    EXPECT_EQ(watch(api.getDdcCiRotationInfo(24903871))->result(), std::nullopt);
    // The display list has no neutral value: a null reply is an error.
    auto list = watch(api.getDisplayInfo());
    ASSERT_TRUE(list->done);
    EXPECT_THROW(list->result(), ChannelError);
}

TEST_F(PanelBridgeApi, DisplayListIsCopiedIntoStringKeyedMaps) {
    const EncodableMap display{{Key("displayId"), EncodableValue(int64_t{24903871})},
                               {Key("vendorId"), EncodableValue()}};
    nextReply = EncodableValue(EncodableList{EncodableValue(display), EncodableValue(display)});
    const auto displays = watch(api.getDisplayInfo())->result();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].at("displayId"), EncodableValue(int64_t{24903871}));
    EXPECT_TRUE(displays[1].at("vendorId").isNull());
    EXPECT_EQ(onlyCall().method, "getWindowsDisplayInfo");
    EXPECT_TRUE(calls.back().arguments.isNull());
}

TEST_F(PanelBridgeApi, ErrorsAndMalformedRepliesReachTheCaller) {
    nextReply = ErrorReply{"display_not_found", "No matching Windows display found", {}};
    auto write = watch(api.setDdcCiVcpFeature(0x10, 50));
    ASSERT_TRUE(write->done);
    try {
        write->result();
        ADD_FAILURE() << "no error";
    } catch (const ChannelError& e) {
        EXPECT_EQ(e.code(), "display_not_found");
        EXPECT_EQ(e.message(), "No matching Windows display found");
    }

    nextReply = NotImplementedReply{};
    EXPECT_THROW(watch(api.getDdcCiRotationInfo(24903871))->result(), ChannelNotImplemented);

    const std::vector<std::pair<const char*, EncodableValue>> malformed{
        {"display list element not a map", EncodableValue(EncodableList{EncodableValue(int32_t{1})})},
        {"bool reply of wrong type", EncodableValue("true")},
        {"feature map without currentValue",
         EncodableValue(EncodableMap{{Key("maximumValue"), EncodableValue(int32_t{100})}})},
        {"map with a non-string key",
         EncodableValue(EncodableMap{{EncodableValue(int32_t{1}), EncodableValue(true)}})},
    };
    for (const auto& [what, reply] : malformed) {
        SCOPED_TRACE(what);
        nextReply = reply;
        EXPECT_THROW(watch(api.getDisplayInfo())->result(), ChannelError);
        EXPECT_THROW(watch(api.setDisplayRotation(1, 90))->result(), ChannelError);
        EXPECT_THROW(watch(api.getDdcCiVcpFeature(0x10))->result(), ChannelError);
    }
}

} // namespace
