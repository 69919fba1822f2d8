// The channel contract: argument decoding, the order of the checks, and the
// encoded bytes that cross, including not-implemented for unknown methods.
#include "sim_fixture.h"

#include "engine/standard_method_codec.h"

using namespace qelmor::testing;
using qelmor::engine::ByteBuffer;
using qelmor::engine::EncodableList;
using qelmor::engine::EncodableValue;
using qelmor::engine::StandardMethodCodec;

namespace {

// int32 and int64 are separate types inside an EncodableValue, so each expectation has to spell
// out the width as well as the number.
EncodableValue I32(int32_t v) {
    return EncodableValue(v);
}
EncodableValue I64(int64_t v) {
    return EncodableValue(v);
}

// Runs against the laptop panel and one companion monitor, which replies name \\.\DISPLAY2. With a
// single secondary display, a call that names no target has just one monitor to land on.
class PanelBridgeChannel : public PanelBridgeOnSim {
protected:
    void SetUp() override {
        sim::World world;
        auto companion = Monitor("companion", u"GWD4140", u"QELMOR Dual", 2);
        // The three fields are current value, maximum and code type; the replies below return them
        // as 40, 100 and 1.
        companion.physicalMonitors[0].vcp[0x10] = {40, 100,
                                                   qelmor::platform::windows::McVcpCodeType::setParameter};
        companion.physicalMonitors[0].vcp[0xAA] = {2, 8, qelmor::platform::windows::McVcpCodeType::momentary};
        world.monitors = {LaptopPanel(), companion};
        Use(world);
    }

    // Sends raw bytes past MethodChannel, so the tests see the envelope itself. A missing reply
    // turns into the single byte 0xFF, because an empty buffer already means not implemented and
    // the two would look alike.
    ByteBuffer Exchange(const ByteBuffer& message) {
        std::optional<ByteBuffer> reply;
        hub.appMessenger().send("panel_bridge/display", message,
                                [&reply](ByteBuffer bytes) { reply = bytes; });
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(ByteBuffer{0xFF});
    }
};

TEST_F(PanelBridgeChannel, ArgumentsAreAMapOfIntegers) {
    const std::string missing = "bad_args: vcpCode is required";
    // A list is no map, even one holding the right names and values.
    EXPECT_EQ(
        Failure("getDdcCiVcpFeature", EncodableValue(EncodableList{EncodableValue("vcpCode"), I32(16)})),
        missing);
    EXPECT_EQ(Failure("getDdcCiVcpFeature"), missing);
    // Nothing is converted: 16.0, "16" and true are each treated exactly like a vcpCode that was
    // left out.
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"vcpCode", EncodableValue(16.0)}})), missing);
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"vcpCode", EncodableValue("16")}})), missing);
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"vcpCode", EncodableValue(true)}})), missing);
    // Both integer widths are accepted in a request. The 64-bit 16 is code 0x10, and its value
    // comes back as a 32-bit 40.
    EXPECT_EQ(*Success("getDdcCiVcpFeature", Args({{"vcpCode", I64(16)}})).find("currentValue"), I32(40));

    // One bad argument of two gives a message naming both, so the text does not tell which one was
    // wrong.
    EXPECT_EQ(Failure("setDdcCiVcpFeature", Args({{"vcpCode", I32(16)}, {"value", EncodableValue(50.0)}})),
              "bad_args: vcpCode and value are required");
    EXPECT_EQ(Failure("setWindowsDisplayRotation", Args({{"rotation", I32(90)}})),
              "bad_args: displayId and rotation are required");
    EXPECT_EQ(Failure("setWindowsDisplayScale", Args({{"displayId", I64(24903871)}})),
              "bad_args: displayId and scalePercent are required");

    // A wrongly typed optional argument counts as absent: the default code 0xAA.
    EXPECT_EQ(*Success("getDdcCiRotation", Args({{"vcpCode", EncodableValue(16.0)}})).find("rawValue"),
              I32(2));
    // A wrongly typed displayId falls through to the first secondary display.
    EXPECT_EQ(
        *Success("getDdcCiRotation", Args({{"displayId", EncodableValue("259297668")}})).find("deviceName"),
        EncodableValue("\\\\.\\DISPLAY2"));
    // getWindowsDisplayInfo ignores whatever it is sent.
    EXPECT_EQ(Success("getWindowsDisplayInfo", I32(7)).get<EncodableList>().size(), 2u);
}

TEST_F(PanelBridgeChannel, ArgumentErrorsComeBeforeTheTargetDisplay) {
    // With the laptop alone there is no secondary display to target. A bad_args reply in this
    // world therefore shows that the arguments were checked before any display was looked up.
    sim::World world;
    world.monitors = {LaptopPanel()};
    Use(world);
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"displayId", I64(5)}})), "bad_args: vcpCode is required");
    EXPECT_EQ(Failure("setDdcCiVcpFeature", Args({{"vcpCode", I32(16)}})),
              "bad_args: vcpCode and value are required");
    EXPECT_EQ(Failure("setWindowsDisplayRotation", Args({{"displayId", I64(5)}})),
              "bad_args: displayId and rotation are required");
    // The counterpart to the calls above: with complete arguments the same world yields the
    // display error.
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"vcpCode", I32(16)}})),
              "display_not_found: No matching Windows display found");
    // A bad rotation on an unknown display: the display is checked first.
    EXPECT_EQ(Failure("setWindowsDisplayRotation", Args({{"displayId", I64(5)}, {"rotation", I32(45)}})),
              "display_not_found: No matching Windows display found");
}

TEST_F(PanelBridgeChannel, EncodedCallsGetEncodedReplies) {
    // vendorId 7908 is the EDID form of GWD, five bits a letter: 7 * 1024 + 23 * 32 + 4.
    const ByteBuffer featureCall = StandardMethodCodec::encodeMethodCall(
        {"getDdcCiVcpFeature", Args({{"vcpCode", I32(0x10)}, {"vendorId", I32(7908)}})});
    // Both sides go through the same codec, so this pins the reply's keys, values and integer
    // widths, not the byte format as such. An extra key would fail it too.
    EXPECT_EQ(Exchange(featureCall), StandardMethodCodec::encodeSuccessEnvelope(Args({
                                         {"displayId", I64(24903871)},
                                         {"displayName", EncodableValue("QELMOR Dual")},
                                         {"deviceName", EncodableValue("\\\\.\\DISPLAY2")},
                                         {"vcpCode", I32(16)},
                                         {"currentValue", I32(40)},
                                         {"maximumValue", I32(100)},
                                         {"codeType", I32(1)},
                                     })));

    const ByteBuffer badCall =
        StandardMethodCodec::encodeMethodCall({"setDdcCiVcpFeature", EncodableValue()});
    EXPECT_EQ(Exchange(badCall),
              StandardMethodCodec::encodeErrorEnvelope("bad_args", "vcpCode and value are required"));

    // The not-implemented reply is the empty envelope.
    EXPECT_EQ(Exchange(StandardMethodCodec::encodeMethodCall({"isRetinaDisplay", Args({})})), ByteBuffer{});
    // An empty method name counts as an unknown method, not as an error.
    EXPECT_EQ(Exchange(StandardMethodCodec::encodeMethodCall({"", EncodableValue()})), ByteBuffer{});

    // The display list as bytes decodes to maps with the wire types, the identity a string.
    const ByteBuffer listReply =
        Exchange(StandardMethodCodec::encodeMethodCall({"getWindowsDisplayInfo", EncodableValue()}));
    const auto decoded = StandardMethodCodec::decodeEnvelope(listReply.data(), listReply.size());
    ASSERT_TRUE(decoded.has_value());
    const auto* list = std::get_if<EncodableValue>(&*decoded);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->get<EncodableList>().size(), 2u);
    const EncodableValue& laptop = list->get<EncodableList>()[0];
    // Ids travel as 64-bit integers even where they are small, positions as doubles and the
    // rotation as a 32-bit integer; a Dart-side cast depends on these types.
    EXPECT_TRUE(laptop.find("displayId")->is<int64_t>());
    EXPECT_TRUE(laptop.find("vendorId")->is<int64_t>());
    EXPECT_TRUE(laptop.find("x")->is<double>());
    EXPECT_TRUE(laptop.find("rotation")->is<int32_t>());
    EXPECT_TRUE(laptop.find("identity")->is<std::string>());
}

} // namespace
