// The node-list builder: stored bytes, jump distances and the resolved form.
#include <gtest/gtest.h>

#include "tools/datakit/nodelist_builder.h"

namespace {

// A node takes 8 bytes: a 4-byte value, a 2-byte parameter, flags and category, low byte first.
// 2216 is 0x08A8 and so is stored as A8 08. Bytes adds the end node itself.
TEST(NodeListBuilder, shouldStoreEachNodeAsValueParameterFlagsAndCategory) {
    datakit::NodeListBuilder list;
    list.Int(-2).Keyword(2216);
    const std::vector<uint8_t> expected = {
        0xFE, 0xFF, 0xFF, 0xFF, 33, 0, 0, 1,   // constant -2 of type 33
        0, 0, 0, 0, 0xA8, 0x08, 0, 2,          // keyword 2216
        0, 0, 0, 0, 0, 0, 0, 31,               // end node
    };
    EXPECT_EQ(list.Bytes(), expected);
}

TEST(NodeListBuilder, shouldCountJumpsFromTheJumpNode) {
    datakit::NodeListBuilder list;
    list.Int(0);
    size_t start = list.Here();
    size_t forward = list.Jump(2304);
    list.Int(1).Int(2);
    list.Land(forward);
    list.JumpTo(2300, start);
    std::vector<datakit::StoredNode> nodes = list.End();
    // The forward jump is node 1 and lands on node 4, hence 3; node 4 jumps back to node 1, hence
    // -3.
    EXPECT_EQ(nodes[forward].value, 3);
    EXPECT_EQ(nodes[4].value, -3);
}

TEST(NodeListBuilder, shouldResolveIdsButKeepTheParametersSomeCategoriesHold) {
    datakit::NodeListBuilder list;
    list.Int(5).Text(77, 3).CallFunction(9).EndOfArguments().Call(6020);
    // Adding 1000 makes each looked-up id visible: 33 becomes 1033, while the text's 3 and the
    // function's 9 stay. Category 1 becomes 1001, cut to 8 bits; the end node keeps 31.
    std::vector<datakit::StoredNode> resolved = list.Resolved([](int id) { return uint16_t(id + 1000); });
    ASSERT_EQ(resolved.size(), 6u);
    EXPECT_EQ(resolved[0].param, 1033);
    EXPECT_EQ(resolved[0].category, uint8_t(1001));
    EXPECT_EQ(resolved[0].flags, 0x04);
    EXPECT_EQ(resolved[1].param, 3);
    EXPECT_EQ(resolved[2].param, 9);
    EXPECT_EQ(resolved[4].param, 7020);
    EXPECT_EQ(resolved[5].category, 31);
}

} // namespace
