// qelmorctl on the real Win32 API, in-process. The Wine lane runs it on one
// display (Xvfb) and on two (Xorg, dummy driver) and says which through
// QELMOR_WINE_DISPLAYS. Wine's dxva2 answers every physical-monitor query
// with error 120 (not implemented), so DDC/CI fails on a secondary display
// and, with the primary alone, there is no monitor to address.
#include "tools/qelmorctl/qelmorctl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

int LaneDisplays() {
    const char* value = std::getenv("QELMOR_WINE_DISPLAYS");
    return value ? std::atoi(value) : 0;
}

struct CtlRun {
    int exitCode = -1;
    std::string out;
};

CtlRun Ctl(std::vector<std::string> arguments) {
    std::ostringstream out, err;
    const auto outcome = qelmor::ctl::RunQelmorctl(arguments, out, err);
    EXPECT_FALSE(outcome.abandoned);
    return {outcome.exitCode, out.str() + err.str()};
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

bool Dxva2StandIn() {
    const char* value = std::getenv("QELMOR_DXVA2_STAND_IN");
    return value && std::string(value) == "1";
}

class QelmorctlWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (LaneDisplays() == 0) GTEST_SKIP() << "outside the Wine lane";
    }
};

TEST_F(QelmorctlWine, ListsWinesDisplays) {
    const CtlRun list = Ctl({"list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.out;
    EXPECT_EQ(Count(list.out, "\"deviceName\""), static_cast<std::size_t>(LaneDisplays())) << list.out;
    EXPECT_NE(list.out.find("\"deviceName\":\"\\\\\\\\.\\\\DISPLAY1\",\"displayId\":259297668"),
              std::string::npos)
        << list.out;
    // "Default_Monitor" carries a vendor code (DEF) but no product code.
    EXPECT_NE(list.out.find("\"model\":null"), std::string::npos);

    const CtlRun profile = Ctl({"profile", "DISPLAY1", "--json"});
    EXPECT_EQ(profile.exitCode, 0) << profile.out;
    EXPECT_NE(profile.out.find("\"isSystemProfile\":true"), std::string::npos) << profile.out;
    // Wine keeps the internal topology in its display database.
    EXPECT_EQ(Ctl({"topology", "--json"}).out, "{\"mode\":null,\"ok\":true}\n");
}

TEST_F(QelmorctlWine, DdcCiErrorsHaveTheirExitCodes) {
    const CtlRun read = Ctl({"get", "brightness", "--json"});
    const CtlRun write = Ctl({"set", "brightness", "50", "--json"});
    if (LaneDisplays() < 2) {
        EXPECT_EQ(read.exitCode, qelmor::ctl::kExitDisplayNotFound) << read.out;
        EXPECT_NE(read.out.find("\"error\":\"display_not_found\""), std::string::npos) << read.out;
        EXPECT_EQ(write.exitCode, qelmor::ctl::kExitDisplayNotFound) << write.out;
        return;
    }
    if (Dxva2StandIn()) {
        // The stand-in's monitor answers; an unsupported code is a DDC/CI failure.
        EXPECT_EQ(read.exitCode, 0) << read.out;
        EXPECT_EQ(write.exitCode, 0) << write.out;
        EXPECT_NE(write.out.find("\"verified\":true"), std::string::npos) << write.out;
        const CtlRun unsupported = Ctl({"get", "0xDF", "--display", "DISPLAY2"});
        EXPECT_EQ(unsupported.exitCode, qelmor::ctl::kExitDdcCiFailed) << unsupported.out;
        return;
    }
    const std::string count = "Unable to get physical monitor count (Win32 error 120)";
    EXPECT_EQ(read.exitCode, qelmor::ctl::kExitDdcCiFailed) << read.out;
    EXPECT_NE(read.out.find("\"error\":\"ddc_ci_read_failed\""), std::string::npos) << read.out;
    EXPECT_NE(read.out.find(count), std::string::npos) << read.out;
    EXPECT_EQ(write.exitCode, qelmor::ctl::kExitDdcCiFailed) << write.out;
    EXPECT_NE(write.out.find("\"error\":\"ddc_ci_write_failed\""), std::string::npos) << write.out;

    const CtlRun named = Ctl({"get", "0x10", "--display", "DISPLAY2"});
    EXPECT_EQ(named.exitCode, qelmor::ctl::kExitDdcCiFailed) << named.out;
    EXPECT_NE(named.out.find("DDC/CI is switched on"), std::string::npos) << named.out;
}

TEST_F(QelmorctlWine, CapabilitiesThroughTheStandIn) {
    if (!Dxva2StandIn()) GTEST_SKIP() << "Wine's own dxva2";
    const CtlRun caps = Ctl({"capabilities", "--display", "DISPLAY1", "--json"});
    EXPECT_EQ(caps.exitCode, 0) << caps.out;
    EXPECT_NE(caps.out.find("\"mccsVersion\":\"2.2\""), std::string::npos) << caps.out;
    EXPECT_NE(caps.out.find("{\"code\":20,\"values\":[1,5,8,11]}"), std::string::npos) << caps.out;
}

} // namespace
