// The argument reader both plug-ins and the runner's channel use.
#include "plugins/common/arguments.h"

#include <gtest/gtest.h>

using qelmor::engine::EncodableList;
using qelmor::engine::EncodableMap;
using qelmor::engine::EncodableValue;
using qelmor::plugins::Arguments;

TEST(ChannelArguments, OnlyValuesOfTheRightTypeInAMapCount) {
    // One entry for each kind of value, named after its type, so a failing lookup names the kind
    // that was misread.
    const EncodableValue map = EncodableMap{
        {EncodableValue("int32"), EncodableValue(int32_t{-5})},
        {EncodableValue("int64"), EncodableValue(int64_t{4294967296})},
        {EncodableValue("double"), EncodableValue(16.5)},
        {EncodableValue("string"), EncodableValue("16")},
        {EncodableValue("bool"), EncodableValue(true)},
        {EncodableValue("null"), EncodableValue()},
    };
    const Arguments args(map);
    EXPECT_TRUE(args.isMap());
    EXPECT_EQ(args.integer("int32"), -5);
    // 4294967296 is 2^32, which would become 0 if it passed through 32 bits.
    EXPECT_EQ(args.integer("int64"), 4294967296);
    // number() also takes integers and widens them, while integer() below refuses a double.
    EXPECT_EQ(args.number("int32"), -5.0);
    EXPECT_EQ(args.number("double"), 16.5);
    // Nothing is converted: 16.5 is not rounded, "16" is not parsed and true is not 1. A null
    // value and an absent key give the same nullopt.
    for (const char* notInteger : {"double", "string", "bool", "null", "absent"})
        EXPECT_EQ(args.integer(notInteger), std::nullopt) << notInteger;
    for (const char* notNumber : {"string", "bool", "null", "absent"})
        EXPECT_EQ(args.number(notNumber), std::nullopt) << notNumber;

    // A list holding what looks like a key and a value is still no map.
    const Arguments list(EncodableList{EncodableValue("vcpCode"), EncodableValue(int32_t{16})});
    EXPECT_FALSE(list.isMap());
    EXPECT_EQ(list.integer("vcpCode"), std::nullopt);
    // A call without arguments arrives as a null value; lookups on it must give nullopt too.
    EXPECT_FALSE(Arguments(EncodableValue()).isMap());
    EXPECT_EQ(Arguments(EncodableValue()).number("refreshRate"), std::nullopt);
}
