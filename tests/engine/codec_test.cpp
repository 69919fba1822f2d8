/*
 * Tests the binary codec and the ordering of the values it carries. Values, method calls and reply
 * envelopes are encoded and decoded back, which holds the two directions to each other rather than
 * to fixed bytes. The rejection test feeds hand-written byte sequences to the decoders instead.
 * Ordering matters to decoding as well, because map keys are compared there: the last test has two
 * equal keys end up as one.
 */
#include "engine/standard_method_codec.h"
#include "tests/support/codec_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qelmor::engine;

namespace {

// A failed decode is recorded without stopping the test, and the string returned in place of the
// value lets the caller's own comparison fail too. Calling value() on the empty optional would
// throw instead.
EncodableValue roundTrip(const EncodableValue& value) {
    auto bytes = StandardMethodCodec::encodeValue(value);
    auto decoded = StandardMethodCodec::decodeValue(bytes.data(), bytes.size());
    EXPECT_TRUE(decoded.has_value()) << describe(value);
    return decoded.value_or(EncodableValue("<decode failed>"));
}

TEST(StandardMethodCodec, ValuesRoundTripWithTheirKind) {
    // Zero appears as int32 and as int64 because the two kinds must come back apart. The string
    // with a NUL inside is given its length of 3, since a bare literal would end at the NUL.
    const EncodableValue cases[] = {
        EncodableValue(),
        EncodableValue(true),
        EncodableValue(false),
        EncodableValue(int32_t{0}),
        EncodableValue(int32_t{-1}),
        EncodableValue(std::numeric_limits<int32_t>::min()),
        EncodableValue(int64_t{0}),
        EncodableValue(int64_t{259297668}),
        EncodableValue(std::numeric_limits<int64_t>::max()),
        EncodableValue(59.94),
        EncodableValue(-0.0),
        EncodableValue(std::string()),
        EncodableValue("\\\\.\\DISPLAY1"),
        EncodableValue("显示器 ✅ 🖥️"),
        EncodableValue(std::string("a\0b", 3)),
        EncodableValue(EncodableList{}),
        EncodableValue(EncodableMap{}),
        EncodableValue(
            EncodableList{EncodableValue(int32_t{1}), EncodableValue(int64_t{1}), EncodableValue("x")}),
        EncodableValue(EncodableMap{
            {EncodableValue("displayId"), EncodableValue(int64_t{24903871})},
            {EncodableValue("nested"), EncodableValue(EncodableList{EncodableValue(
                                           EncodableMap{{EncodableValue("k"), EncodableValue()}})})},
            {EncodableValue(int32_t{7}), EncodableValue(1.5)},
        }),
    };
    for (const auto& value : cases) {
        EXPECT_EQ(roundTrip(value), value) << describe(value);
    }
}

TEST(StandardMethodCodec, Int32AndInt64StayDistinctButBothReadAsIntegers) {
    auto narrow = roundTrip(EncodableValue(int32_t{5}));
    auto wide = roundTrip(EncodableValue(int64_t{5}));
    EXPECT_TRUE(narrow.is<int32_t>());
    EXPECT_TRUE(wide.is<int64_t>());
    // Equality includes the kind: int32 5 and int64 5 differ, yet asInteger() gives 5 for both.
    // The double 5.0 gives no integer, although it has no fraction.
    EXPECT_NE(narrow, wide);
    EXPECT_EQ(narrow.asInteger(), 5);
    EXPECT_EQ(wide.asInteger(), 5);
    EXPECT_FALSE(EncodableValue(5.0).asInteger().has_value());
}

TEST(StandardMethodCodec, NanSurvivesAsNan) {
    // NaN is unequal to itself in IEEE comparison, so the kind and isnan are checked here rather
    // than equality.
    auto decoded = roundTrip(EncodableValue(std::nan("")));
    ASSERT_TRUE(decoded.is<double>());
    EXPECT_TRUE(std::isnan(decoded.get<double>()));
}

TEST(StandardMethodCodec, MethodCallRoundTrips) {
    MethodCall call{"getDdcCiVcpFeature",
                    EncodableValue(EncodableMap{{EncodableValue("vcpCode"), EncodableValue(int32_t{0x10})}})};
    auto bytes = StandardMethodCodec::encodeMethodCall(call);
    auto decoded = StandardMethodCodec::decodeMethodCall(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->method, call.method);
    EXPECT_EQ(decoded->arguments, call.arguments);
}

TEST(StandardMethodCodec, EnvelopesOfAllThreeKinds) {
    auto success = StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(true));
    auto decoded = StandardMethodCodec::decodeEnvelope(success.data(), success.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<EncodableValue>(*decoded), EncodableValue(true));

    auto error =
        StandardMethodCodec::encodeErrorEnvelope("display_not_found", "No matching Windows display found");
    decoded = StandardMethodCodec::decodeEnvelope(error.data(), error.size());
    ASSERT_TRUE(decoded);
    // This reference points into decoded, so it must not be used once the next envelope is
    // assigned to decoded.
    const auto& reply = std::get<ErrorReply>(*decoded);
    EXPECT_EQ(reply.code, "display_not_found");
    EXPECT_EQ(reply.message, "No matching Windows display found");
    EXPECT_TRUE(reply.details.isNull());

    auto none = StandardMethodCodec::encodeNotImplementedEnvelope();
    decoded = StandardMethodCodec::decodeEnvelope(none.data(), none.size());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(*decoded));
}

TEST(StandardMethodCodec, MalformedInputIsRejected) {
    struct Case {
        const char* what;
        ByteBuffer bytes;
    };
    // The int32 has two of its four bytes, the int64 seven of its eight, and the string announces
    // five bytes but has two. The map has a null key and then ends. The last entry is a complete
    // null with one byte left over, so decoding must use up the whole buffer.
    const Case cases[] = {
        {"empty", {}},
        {"unknown tag", {0x42}},
        {"truncated int32", {0x03, 0x01, 0x02}},
        {"truncated int64", {0x04, 1, 2, 3, 4, 5, 6, 7}},
        {"truncated double", {0x06, 0}},
        {"string longer than the buffer", {0x07, 0x05, 'a', 'b'}},
        {"string size without end", {0x07, 0x80}},
        {"size over 32 bits", {0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"huge list count", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}},
        {"huge map count", {0x0D, 0xFF, 0xFF, 0xFF, 0x0F, 0x00, 0x00}},
        {"map missing its value", {0x0D, 0x01, 0x00}},
        {"trailing bytes", {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(StandardMethodCodec::decodeValue(c.bytes.data(), c.bytes.size())) << c.what;
    }

    ByteBuffer nested;
    // A 0x0C 0x01 pair opens a list of one element, and the final null fills the innermost list.
    // The buffer is therefore complete, and its depth is the sole reason to refuse it.
    for (int i = 0; i < kMaxNestingDepth + 2; ++i) {
        nested.push_back(0x0C);
        nested.push_back(0x01);
    }
    nested.push_back(0x00);
    EXPECT_FALSE(StandardMethodCodec::decodeValue(nested.data(), nested.size())) << "nesting past the limit";

    // A whole int32 followed by a null: both can be read as values, so the refusal rests on the
    // first not being a string.
    const ByteBuffer notAName{0x03, 1, 0, 0, 0, 0x00};
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(notAName.data(), notAName.size()))
        << "method name not a string";
    const ByteBuffer badKind{0x02, 0x00};
    EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(badKind.data(), badKind.size()));
    // Three nulls follow the kind byte, where code, message and details belong; a null will not do
    // as the code.
    const ByteBuffer errorWithoutCode{0x01, 0x00, 0x00, 0x00};
    EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(errorWithoutCode.data(), errorWithoutCode.size()));
}

TEST(EncodableValueOrder, KindFirstThenValueElementByElement) {
    const EncodableList shortList{EncodableValue(1), EncodableValue(2)};
    const EncodableList longList{EncodableValue(1), EncodableValue(2), EncodableValue(0)};
    const EncodableList nestedA{EncodableValue(EncodableList{EncodableValue(1)}), EncodableValue(9)};
    const EncodableList nestedB{EncodableValue(EncodableList{EncodableValue(2)}), EncodableValue(0)};
    const EncodableMap mapA{{EncodableValue("a"), EncodableValue(1)}};
    const EncodableMap mapB{{EncodableValue("a"), EncodableValue(2)}};
    const EncodableMap mapC{{EncodableValue("b"), EncodableValue(0)}};
    struct Case {
        const char* what;
        EncodableValue lower;
        EncodableValue higher;
    };
    // Some later parts point the other way to show that they are not reached. In nestedA and
    // nestedB the inner 1 and 2 decide, although 9 is then set against 0. Likewise mapB precedes
    // mapC by key, although its item is 2 against 0.
    const Case cases[] = {
        {"kinds in tag order", EncodableValue(true), EncodableValue(int32_t{0})},
        {"int32 before int64 whatever the value", EncodableValue(int32_t{99}), EncodableValue(int64_t{1})},
        {"strings by bytes", EncodableValue("ab"), EncodableValue("b")},
        {"a prefix first", EncodableValue(shortList), EncodableValue(longList)},
        {"first differing element decides", EncodableValue(nestedA), EncodableValue(nestedB)},
        {"map items when keys tie", EncodableValue(mapA), EncodableValue(mapB)},
        {"map keys before items", EncodableValue(mapB), EncodableValue(mapC)},
    };
    for (const Case& c : cases) {
        // Both directions are tested, so an ordering that put each value before the other would
        // fail, and operator< has to agree with the sign of compare().
        EXPECT_TRUE(c.lower < c.higher) << c.what;
        EXPECT_FALSE(c.higher < c.lower) << c.what;
        EXPECT_LT(EncodableValue::compare(c.lower, c.higher), 0) << c.what;
        EXPECT_GT(EncodableValue::compare(c.higher, c.lower), 0) << c.what;
        EXPECT_EQ(EncodableValue::compare(c.lower, c.lower), 0) << c.what;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(EncodableValue(nan) < EncodableValue(1.0));
    EXPECT_FALSE(EncodableValue(1.0) < EncodableValue(nan));
}

// Two equal keys nested to the depth limit: comparing them must visit each
// level once (twice per level would be 2^64 steps).
TEST(StandardMethodCodec, EqualDeeplyNestedMapKeysDecodeAndMerge) {
    for (const size_t width : {size_t{0}, size_t{3}}) {
        // The outer map is a level of its own, so its keys nest one level less than the limit.
        const ByteBuffer bytes = qelmor::testing::mapWithEqualNestedKeys(kMaxNestingDepth - 1, width);
        const auto decoded = StandardMethodCodec::decodeValue(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded) << "width " << width;
        const auto& map = decoded->get<EncodableMap>();
        ASSERT_EQ(map.size(), 1u) << "equal keys are one key";
        EXPECT_EQ(map.begin()->second, EncodableValue(int32_t{0x01010101})) << "the later entry wins";
        // The 12 bytes are the outer map's tag and count, 2 together, and two int32 items of 5
        // bytes. The rest is the two equal keys, so half of it is the length of the key that was
        // kept.
        EXPECT_EQ(StandardMethodCodec::encodeValue(map.begin()->first).size(), (bytes.size() - 12) / 2);
    }
}

} // namespace
