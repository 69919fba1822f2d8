// Which of the page's codes a monitor supports, from its capabilities reply,
// and the per-identity file that keeps the answer.
#include "app/modules/display_settings/supported_codes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace qelmor::app {
namespace {

using engine::EncodableList;
using engine::EncodableMap;

const std::vector<int> kPageCodes = {0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x62, 0x87, 0x8D};

// Builds a capabilities reply in the shape the parser reads: the flag that tells whether a list
// was given, and one map per feature with its code and an empty value list.
ReplyMap Reply(bool listed, std::vector<int> codes) {
    EncodableList features;
    for (int code : codes)
        features.emplace_back(EncodableMap{{EncodableValue("code"), EncodableValue(int32_t(code))},
                                           {EncodableValue("values"), EncodableValue(EncodableList{})}});
    return {{"vcpListed", EncodableValue(listed)}, {"vcpFeatures", EncodableValue(std::move(features))}};
}

TEST(SupportedCodes, CapabilitiesAreBelievedOnlyWhenTheyNameThePagesCodes) {
    const auto noContrast =
        SupportedCodesFromCapabilities(Reply(true, {0x02, 0x10, 0x14, 0x60, 0x10}), kPageCodes);
    ASSERT_TRUE(noContrast);
    // 0x02 and 0x60 are not among the page's codes and fall out, and the repeated 0x10 is kept
    // once.
    EXPECT_EQ(noContrast->codes, (std::vector<int>{0x10, 0x14}));
    EXPECT_TRUE(noContrast->supports(0x10));
    EXPECT_FALSE(noContrast->supports(0x12));
    // Plainly wrong: no list at all, or a list of none of the page's codes.
    EXPECT_FALSE(SupportedCodesFromCapabilities(Reply(false, {}), kPageCodes));
    // A list without a single page code gives no answer at all, which differs from an answer that
    // supports nothing.
    EXPECT_FALSE(SupportedCodesFromCapabilities(Reply(true, {0x02}), kPageCodes));
    EXPECT_FALSE(SupportedCodesFromCapabilities(ReplyMap{}, kPageCodes));
}

TEST(SupportedCodes, IdentityKeyPrefersTheEdidIdentity) {
    // Without an identity the key falls back to the display id, and the fingerprint joins name and
    // vendor with a dash for the absent last part. An empty identity counts as absent; a real one
    // serves as both key and fingerprint.
    ReplyMap entry{{"displayId", EncodableValue(int64_t{24903871})},
                   {"displayName", EncodableValue("QELMOR Companion")},
                   {"vendorId", EncodableValue(int64_t{7908})}};
    EXPECT_EQ(MonitorIdentityKey(entry), "display:24903871");
    EXPECT_EQ(MonitorFingerprint(entry), "QELMOR Companion|7908|-");
    entry["identity"] = EncodableValue("");
    EXPECT_EQ(MonitorIdentityKey(entry), "display:24903871");
    entry["identity"] = EncodableValue("GWD-4140-S1234");
    EXPECT_EQ(MonitorIdentityKey(entry), "GWD-4140-S1234");
    EXPECT_EQ(MonitorFingerprint(entry), "GWD-4140-S1234");
}

// Several caches are opened on this path while an earlier one is still alive, so a store or a
// removal has to reach the file at once and not wait for the destructor.
TEST(SupportedCodes, CacheKeepsAnswersAcrossRunsAndDropsOnesForAnotherMonitor) {
    QTemporaryDir folder;
    const QString file = folder.filePath("monitor_capabilities.json");
    const SupportedCodes probed{SupportedCodes::Source::probe, {0x10, 0x62}};
    {
        SupportedCodesCache cache(file);
        EXPECT_FALSE(cache.find("a", "A"));
        cache.store("a", "A", probed);
        cache.store("b", "B", SupportedCodes{SupportedCodes::Source::capabilities, {0x12}});
    }
    SupportedCodesCache again(file);
    EXPECT_EQ(again.find("a", "A"), probed);
    // Another monitor under the same key: asked again, and the old answer is gone.
    EXPECT_FALSE(again.find("b", "another"));
    // Asking with the original fingerprint shows that the mismatch above removed the entry from
    // the file, not just from its answer.
    EXPECT_FALSE(SupportedCodesCache(file).find("b", "B"));

    // Bounded: the oldest answers go first.
    for (std::size_t i = 0; i < SupportedCodesCache::kMaxMonitors + 3; ++i)
        again.store("m" + std::to_string(i), "f", probed);
    // With b gone, "a" and kMaxMonitors + 3 new entries are four too many, so "a", m0, m1 and m2
    // are dropped. The key m66 exists only when kMaxMonitors is at least 64; a lower bound needs
    // another key here.
    SupportedCodesCache bounded(file);
    EXPECT_FALSE(bounded.find("a", "A"));
    EXPECT_FALSE(bounded.find("m0", "f"));
    EXPECT_TRUE(bounded.find("m66", "f"));

    // Unreadable content reads as empty, then is replaced.
    QFile broken(file);
    // Opening for writing truncates the file, so the cut-off JSON replaces all of the earlier
    // content.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": 1, \"monitors\": [1, 2");
    broken.close();
    SupportedCodesCache fresh(file);
    EXPECT_FALSE(fresh.find("m66", "f"));
    fresh.store("c", "C", probed);
    EXPECT_EQ(SupportedCodesCache(file).find("c", "C"), probed);
}

} // namespace
} // namespace qelmor::app
