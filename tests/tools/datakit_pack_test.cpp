// The pack-file writer's bytes, checked by hand.
#include "tools/datakit/packwriter.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DatakitPack, WritesEntriesBackToBackWithTheirListing) {
    std::vector<datakit::PackFileEntry> entries = {{"ab", {1, 2, 3}}, {"C", {4, 5}}};
    const std::vector<uint8_t> fat = {
        0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0, // offset 0, size 3, name length 3
        0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'C', 0,      // offset 3, size 2, name length 2
    };
    EXPECT_EQ(datakit::BuildPackFat(entries), fat);
    EXPECT_EQ(datakit::BuildPackBig(entries), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(datakit::WritePackFile("/nonexistent-folder/x/pack", entries));
}
