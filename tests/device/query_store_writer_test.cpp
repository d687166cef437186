/*
 * Checks that QueryStoreWriter holds each StoreSetting until Commit, then writes them all into the
 * one profile it was given, leaving other profiles alone, and that a commit to a profile id the
 * store does not have returns false and leaves no rows under that id.
 */
#include "device/query_store_writer.h"

#include <gtest/gtest.h>

#include "store/config_store.h"

using namespace kestry;

TEST(QueryStoreWriter, WritesTheQueryValuesIntoTheCallersProfileAsOneUnit)
{
    store::ConfigStore store;
    ASSERT_TRUE(store.OpenPath(":memory:"));
    // Two profiles exist, so a write landing in the wrong one would show in the check on profile
    // 1.
    store.AddProfile({});
    int profile = store.AddProfile({});

    device::QueryStoreWriter writer(store, profile);
    writer.StoreSetting("dpi_group0_value", 1000);
    writer.StoreSetting("deep_sleep", 300);
    EXPECT_EQ(store.GetConfigInt(profile, "deep_sleep"), 60);  // nothing written before Commit
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(writer.Pending().empty());
    EXPECT_EQ(store.GetConfigInt(profile, "dpi_group0_value"), 1000);
    EXPECT_EQ(store.GetConfigInt(profile, "deep_sleep"), 300);
    EXPECT_EQ(store.GetConfigInt(1, "deep_sleep"), 60);  // the other profile is untouched

    // A profile that does not exist keeps nothing, and says so.
    device::QueryStoreWriter lost(store, 99);
    lost.StoreSetting("deep_sleep", 1);
    EXPECT_FALSE(lost.Commit());
    std::vector<std::pair<std::string, std::string>> rows;
    EXPECT_EQ(store.ListConfigValues(99, rows), 0);
}
