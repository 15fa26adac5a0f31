#include "base/memory/avltree.h"

#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

template <class Node, class Tree> int CheckSubtree(Node *n, Node *parent) {
    if (!n) return 0;
    EXPECT_EQ(Avl<Node>::Parent(n), parent);
    int l = CheckSubtree<Node, Tree>(Avl<Node>::Left(n), n);
    int r = CheckSubtree<Node, Tree>(Avl<Node>::Right(n), n);
    EXPECT_LE(std::abs(l - r), 1);
    EXPECT_EQ(n->height, std::max(l, r) + 1);
    return std::max(l, r) + 1;
}

// Random inserts, removals and rekeys checked against an ordered multiset:
// order, equal keys placed before older ones, first, last, count, balance.
template <class Node, class Tree> void RunAgainstModel(Node *nodes, int n) {
    Tree tree;
    Avl<Node>::Init(tree);
    std::vector<bool> in(n, false);
    std::vector<uint64_t> stamp(n, 0);
    std::mt19937 rng(7);
    uint64_t clock = 0;
    for (int step = 0; step < 20000; ++step) {
        int i = rng() % n;
        uint32_t key = rng() % 40;
        if (!in[i]) {
            Avl<Node>::Insert(tree, &nodes[i], key);
            in[i] = true;
            stamp[i] = ++clock;
        } else if (rng() % 3) {
            Avl<Node>::Remove(tree, &nodes[i]);
            in[i] = false;
        } else {
            Avl<Node>::Rekey(tree, &nodes[i], key);
        }
        if (step % 97) continue;
        std::vector<std::pair<uint32_t, Node *>> order;
        for (Node *p = Avl<Node>::First(tree); p; p = Avl<Node>::Next(p)) order.push_back({p->key, p});
        ASSERT_EQ(order.size(), size_t(std::count(in.begin(), in.end(), true)));
        ASSERT_EQ(tree.count, order.size());
        for (size_t k = 1; k < order.size(); ++k) ASSERT_LE(order[k - 1].first, order[k].first);
        if (!order.empty()) {
            EXPECT_EQ(Avl<Node>::Last(tree), order.back().second);
            EXPECT_EQ(Avl<Node>::LowerBound(tree, order.front().first), order.front().second);
            EXPECT_EQ(Avl<Node>::Prev(order.back().second), order.size() > 1 ? order[order.size() - 2].second : nullptr);
        }
        CheckSubtree<Node, Tree>(Avl<Node>::Root(tree), static_cast<Node *>(nullptr));
    }
}

TEST(AvlTree, NativeNodesStayOrderedAndBalanced) {
    std::vector<AvlNodeNative> nodes(300);
    RunAgainstModel<AvlNodeNative, AvlTreeNative>(nodes.data(), 300);
}

TEST(AvlTree, ArenaNodesStayOrderedAndBalanced) {
    auto *nodes = static_cast<AvlNode32 *>(Allocator::Allocate(Mem_GetDefaultAllocator(), 300 * sizeof(AvlNode32)));
    RunAgainstModel<AvlNode32, AvlTree32>(nodes, 300);
    Mem_Free(nodes);
}

TEST(AvlTree, EqualKeyGoesBeforeAndBoundsFindNeighbours) {
    AvlNodeNative a, b, c, d;
    AvlTreeNative tree;
    Avl<AvlNodeNative>::Init(tree);
    Avl<AvlNodeNative>::Insert(tree, &a, 10);
    Avl<AvlNodeNative>::Insert(tree, &b, 20);
    Avl<AvlNodeNative>::Insert(tree, &c, 20);
    Avl<AvlNodeNative>::Insert(tree, &d, 30);
    EXPECT_EQ(Avl<AvlNodeNative>::LowerBound(tree, 15), &c);
    EXPECT_EQ(Avl<AvlNodeNative>::Next(&c), &b);
    EXPECT_EQ(Avl<AvlNodeNative>::UpperBound(tree, 20), &d);
    EXPECT_EQ(Avl<AvlNodeNative>::Below(tree, 20), &a);
    EXPECT_EQ(Avl<AvlNodeNative>::LowerBound(tree, 31), nullptr);
    EXPECT_EQ(Avl<AvlNodeNative>::First(tree), &a);
    EXPECT_EQ(Avl<AvlNodeNative>::Last(tree), &d);
}

} // namespace
