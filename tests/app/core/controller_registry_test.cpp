#include "app/core/controller_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelmor::app;

namespace {

std::vector<std::string> g_events;

template <int N> class Probe : public Controller {
public:
    explicit Probe(std::string name = "") : name_(std::move(name)) {}
    void onInit() override { g_events.push_back("init " + name_); }
    void onClose() override { g_events.push_back("close " + name_); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};
using Display = Probe<1>;
using Feedback = Probe<2>;

struct Registry : ::testing::Test {
    ControllerRegistry registry;
    void SetUp() override { g_events.clear(); }
    void TearDown() override { registry.clear(); }
};

TEST_F(Registry, RegisteringAnExistingTypeKeepsTheFirstInstance) {
    Display* first = registry.put(std::make_unique<Display>("first"), /*permanent=*/true);
    Display* again = registry.put(std::make_unique<Display>("second"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(registry.find<Display>()->name(), "first");
    EXPECT_TRUE(registry.isRegistered<Display>());
    EXPECT_FALSE(registry.isRegistered<Feedback>());
    EXPECT_EQ(registry.find<Feedback>(), nullptr);
    EXPECT_EQ(g_events, std::vector<std::string>{"init first"});
}

TEST_F(Registry, ArrivalsAnnounceEachNewControllerOnceAfterItsInit) {
    std::vector<Controller*> arrived;
    QObject::connect(&registry.arrivals(), &ControllerArrivals::registered, [&](Controller* controller) {
        g_events.push_back("arrived");
        arrived.push_back(controller);
    });
    Display* display = registry.put(std::make_unique<Display>("display"));
    registry.put(std::make_unique<Display>("duplicate")); // discarded: no arrival
    EXPECT_EQ(arrived, std::vector<Controller*>{display});
    EXPECT_EQ(g_events, (std::vector<std::string>{"init display", "arrived"}));
}

TEST_F(Registry, PermanentControllersStayWhilePlainOnesCloseOnce) {
    registry.put(std::make_unique<Display>("display"), /*permanent=*/true);
    registry.put(std::make_unique<Feedback>("feedback"));
    EXPECT_FALSE(registry.remove<Display>());
    EXPECT_TRUE(registry.remove<Feedback>());
    EXPECT_FALSE(registry.remove<Feedback>());
    EXPECT_TRUE(registry.isRegistered<Display>());
    EXPECT_FALSE(registry.isRegistered<Feedback>());
    EXPECT_EQ(g_events, (std::vector<std::string>{"init display", "init feedback", "close feedback"}));
}

} // namespace
