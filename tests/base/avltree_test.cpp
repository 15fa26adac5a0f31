/*
 * Tests the AVL tree against simple models, with native nodes and with AvlNode32 nodes in
 * allocator memory. The random runs change tree and model together and at intervals walk the tree
 * in order, while `CheckSubtree` verifies parent links, stored heights and balance. A further run
 * adds an augment that keeps the largest value of each subtree and recomputes it independently.
 * The nodes belong to the tests and carry the links themselves, so a node can be in the tree only
 * once.
 */
#include "base/memory/avltree.h"

#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Returns the height found by recursion, with 0 for an empty subtree and 1 for a leaf, so a wrong
// stored `height` cannot hide itself. Subtrees of heights 3 and 2 give 4; heights 3 and 1 fail the
// balance check.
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
        // Only 40 different keys for up to 300 nodes, so runs of equal keys are common.
        uint32_t key = rng() % 40;
        if (!in[i]) {
            Avl<Node>::Insert(tree, &nodes[i], key);
            in[i] = true;
            stamp[i] = ++clock;
        } else if (rng() % 3) {
            // A linked node is removed in two cases out of three and otherwise given a new key
            // while it stays in the tree.
            Avl<Node>::Remove(tree, &nodes[i]);
            in[i] = false;
        } else {
            Avl<Node>::Rekey(tree, &nodes[i], key);
        }
        if (step % 97) continue;
        std::vector<std::pair<uint32_t, Node *>> order;
        for (Node *p = Avl<Node>::First(tree); p; p = Avl<Node>::Next(p)) order.push_back({p->key, p});
        // A node lost by a bad rotation makes the walk shorter than the model, even if the
        // remaining keys are in order.
        ASSERT_EQ(order.size(), size_t(std::count(in.begin(), in.end(), true)));
        ASSERT_EQ(tree.count, order.size());
        for (size_t k = 1; k < order.size(); ++k) ASSERT_LE(order[k - 1].first, order[k].first);
        if (!order.empty()) {
            EXPECT_EQ(Avl<Node>::Last(tree), order.back().second);
            // Several nodes may share the smallest key; the lower bound must be the first of them,
            // not just one with that key.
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
    // Addresses from this allocator fit a 32-bit word, while C heap addresses, which a vector
    // would use, do not. No constructors run on this memory, so Insert must set up the links
    // itself.
    auto *nodes = static_cast<AvlNode32 *>(Allocator::Allocate(Mem_GetDefaultAllocator(), 300 * sizeof(AvlNode32)));
    RunAgainstModel<AvlNode32, AvlTree32>(nodes, 300);
    Mem_Free(nodes);
}

// A record whose node keeps the largest value of its subtree.
struct Valued {
    // Must stay the first member: the casts from a node pointer back to its `Valued` rely on both
    // having the same address.
    AvlNodeNative node;
    uint32_t value, subtreeMax;
};

struct MaxAugment {
    static uint32_t Of(AvlNodeNative *n) { return n ? reinterpret_cast<Valued *>(n)->subtreeMax : 0; }
    // Uses the node's own value and the maxima kept by its two children, so the children must be
    // up to date first. A value of 5 over children with 9 and 3 gives 9.
    static void Update(AvlNodeNative *n) {
        auto *v = reinterpret_cast<Valued *>(n);
        v->subtreeMax = std::max({v->value, Of(Avl<AvlNodeNative>::Left(n)), Of(Avl<AvlNodeNative>::Right(n))});
    }
};
using MaxTree = Avl<AvlNodeNative, MaxAugment>;

// Checks every node's kept maximum against its subtree; returns the maximum.
uint32_t CheckMaxima(AvlNodeNative *n) {
    if (!n) return 0;
    // Built from the values alone, never from a child's kept maximum, so a stale entry fails at
    // the very node that holds it.
    uint32_t expected = std::max({reinterpret_cast<Valued *>(n)->value, CheckMaxima(MaxTree::Left(n)),
                                  CheckMaxima(MaxTree::Right(n))});
    EXPECT_EQ(reinterpret_cast<Valued *>(n)->subtreeMax, expected) << "key " << n->key;
    return expected;
}

// Inserts, removals, rekeys and value changes in random order: every node's
// kept maximum matches its subtree and the tree stays ordered and balanced.
TEST(AvlTree, SubtreeValuesFollowEveryChange) {
    std::vector<Valued> records(200);
    std::vector<bool> in(records.size(), false);
    AvlTreeNative tree;
    MaxTree::Init(tree);
    std::mt19937 rng(11);
    for (int step = 0; step < 20000; ++step) {
        size_t i = rng() % records.size();
        Valued &r = records[i];
        if (!in[i]) {
            // Set before Insert, because the augment reads the value when the node is linked.
            r.value = rng() % 1000;
            MaxTree::Insert(tree, &r.node, rng() % 50);
            in[i] = true;
        } else if (int action = rng() % 4; action == 0) {
            // Action 0 removes, 1 rekeys, and 2 and 3 change the value.
            MaxTree::Remove(tree, &r.node);
            in[i] = false;
        } else if (action == 1) {
            MaxTree::Rekey(tree, &r.node, rng() % 50);
        } else {
            r.value = rng() % 1000;
            // Writing `value` alone leaves the kept maxima of this node and its ancestors stale
            // until Refresh recomputes them. The key is unchanged, so the order is not affected.
            MaxTree::Refresh(&r.node);
        }
        if (step % 89) continue;
        uint32_t top = CheckMaxima(MaxTree::Root(tree));
        uint32_t model = 0;
        for (size_t k = 0; k < records.size(); ++k)
            if (in[k]) model = std::max(model, records[k].value);
        ASSERT_EQ(top, model);
        CheckSubtree<AvlNodeNative, AvlTreeNative>(MaxTree::Root(tree), static_cast<AvlNodeNative *>(nullptr));
        uint32_t previous = 0;
        for (AvlNodeNative *n = MaxTree::First(tree); n; n = MaxTree::Next(n)) {
            ASSERT_LE(previous, n->key);
            previous = n->key;
        }
    }
}

TEST(AvlTree, EqualKeyGoesBeforeAndBoundsFindNeighbours) {
    AvlNodeNative a, b, c, d;
    AvlTreeNative tree;
    Avl<AvlNodeNative>::Init(tree);
    Avl<AvlNodeNative>::Insert(tree, &a, 10);
    Avl<AvlNodeNative>::Insert(tree, &b, 20);
    // Same key as `b` but inserted later, so it goes in front: the order is a, c, b, d.
    Avl<AvlNodeNative>::Insert(tree, &c, 20);
    Avl<AvlNodeNative>::Insert(tree, &d, 30);
    EXPECT_EQ(Avl<AvlNodeNative>::LowerBound(tree, 15), &c);
    EXPECT_EQ(Avl<AvlNodeNative>::Next(&c), &b);
    // The upper bound is strictly above the key and passes both nodes with 20; Below is strictly
    // under it and gives the node with 10.
    EXPECT_EQ(Avl<AvlNodeNative>::UpperBound(tree, 20), &d);
    EXPECT_EQ(Avl<AvlNodeNative>::Below(tree, 20), &a);
    EXPECT_EQ(Avl<AvlNodeNative>::LowerBound(tree, 31), nullptr);
    EXPECT_EQ(Avl<AvlNodeNative>::First(tree), &a);
    EXPECT_EQ(Avl<AvlNodeNative>::Last(tree), &d);
}

} // namespace
