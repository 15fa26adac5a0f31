// Network built-ins on the links of objects of the fixture's world: a
// network rooted at A with links A->B, A->C, B->A, C->B. The network record
// is engine memory; memberships and links are the test's own, taken off the
// objects afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "ai/builtins/AInetwork.h"
#include "base/memory/allocator.h"
#include "collision_script_fixture.h"
#include "engine/WORld/WORnetwork.h"

namespace {

class NetworkScript : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        for (auto *&o : Nodes) o = ScriptObject(Instance());
        Net = static_cast<NET_tdst_Network *>(Mem_AllocZeroed(sizeof(NET_tdst_Network)));
        Net->pst_Root = Nodes[0];
        Link(0, {{0, 5.0f, Nodes[1], 0x80}, {4, 3.0f, Nodes[2], 1}});
        Link(1, {{1, 2.0f, Nodes[0], 0}});
        Link(2, {{0, 7.0f, Nodes[1], 0}});
    }
    void TearDown() override {
        for (auto *o : Nodes) o->pst_Extended->pst_Links = nullptr;
        Mem_Free(Net);
        CollisionScript::TearDown();
    }
    struct Spec {
        uint16_t flags;
        float cost;
        OBJ_tdst_GameObject *target;
        uint8_t byte;
    };
    void Link(int n, std::vector<Spec> specs) {
        for (const Spec &s : specs) Links[n].push_back({s.flags, s.flags, s.cost, s.target, s.byte, s.byte, 0});
        Entries[n] = {Net, Links[n].data(), uint32_t(Links[n].size())};
        Tables[n] = {&Entries[n], 1};
        Nodes[n]->pst_Extended->pst_Links = &Tables[n];
    }
    NET_tdst_Link &At(int n, int l) { return Links[n][size_t(l)]; }
    int32_t NetWord() const { return int32_t(Ref32::Of(Net).ul_Word); }
    // Pushes the network, then the objects, then the integers, and calls id.
    void Call(Builder &l, int16_t id, std::vector<OBJ_tdst_GameObject *> objects, std::vector<int32_t> ints = {}) {
        l.Constant(kNetwork, NetWord());
        for (auto *o : objects) l.Constant(kObject, Word(o));
        for (int32_t v : ints) l.Int(v);
        l.Call(id);
    }
    int32_t Ask(int16_t id, std::vector<OBJ_tdst_GameObject *> objects) {
        return IntOn(Self, [&](Builder &l) { Call(l, id, objects); }, false);
    }
    void Do(int16_t id, std::vector<OBJ_tdst_GameObject *> objects, std::vector<int32_t> ints) {
        On(Self, [&](Builder &l) { Call(l, id, objects, ints); }, false);
        EXPECT_EQ(AI_gi_StackLevel, 0);
    }
    static constexpr int16_t kObject = 40, kNetwork = 43;
    NET_tdst_Network *Net = nullptr; // engine memory: scripts hold its word
    OBJ_tdst_GameObject *Nodes[3]{};
    std::vector<NET_tdst_Link> Links[3];
    NET_tdst_Entry Entries[3]{};
    OBJ_tdst_Links Tables[3]{};
};

TEST_F(NetworkScript, linkQueriesReadTheLinkOfAToB) {
    OBJ_tdst_GameObject *a = Nodes[0], *b = Nodes[1], *c = Nodes[2];
    EXPECT_EQ(Ask(9515, {a, b}), 1);
    EXPECT_EQ(Ask(9515, {b, c}), 0);
    EXPECT_EQ(Ask(9515, {Self, a}), 0) << "not a member";
    EXPECT_EQ(Ask(9511, {a}), 2);
    EXPECT_EQ(Ask(9511, {Self}), 0);
    EXPECT_EQ(Ask(9505, {a, c}), 4);
    EXPECT_EQ(Ask(9505, {c, a}), 0) << "links are directed";
    EXPECT_EQ(Ask(9509, {a, b}), -128) << "the flag byte sign-extended";
    EXPECT_EQ(Ask(9509, {a, c}), 1);
    EXPECT_EQ(Ask(9510, {}), Word(a));
}

TEST_F(NetworkScript, masksAndCostsChangeTheLink) {
    OBJ_tdst_GameObject *a = Nodes[0], *b = Nodes[1], *c = Nodes[2];
    Do(9504, {a, c}, {0x10001, 4});
    EXPECT_EQ(At(0, 1).uw_State, 1) << "set 1 (16 bits), clear 4";
    Do(9504, {c, a}, {1, 0});
    EXPECT_EQ(At(2, 0).uw_State, 0) << "no link of C to A";
    Do(9508, {a, b}, {0x102, 0x80});
    EXPECT_EQ(At(0, 0).uc_State2, 2);

    On(Self, [&](Builder &l) { Call(l, 9513, {b, c}); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 7.0f) << "only C has a link to B";
    On(Self, [&](Builder &l) { Call(l, 9513, {b, Self}); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 0.0f);
    On(Self, [&](Builder &l) {
        l.Constant(kNetwork, NetWord()).Constant(kObject, Word(a)).Constant(kObject, Word(b)).Float(9.0f).Call(9512);
    }, false);
    EXPECT_FLOAT_EQ(At(0, 0).f_Length, 9.0f);
    EXPECT_FLOAT_EQ(At(1, 0).f_Length, 2.0f) << "A's link first";
}

TEST_F(NetworkScript, theFirstNetworkAndThePrecedingNode) {
    OBJ_tdst_GameObject *a = Nodes[0], *b = Nodes[1];
    auto first = [&](OBJ_tdst_GameObject *o) {
        On(o, [](Builder &l) { l.Call(9507); });
        EXPECT_EQ(StackRow(), 9);
        return StackInt();
    };
    EXPECT_EQ(first(b), NetWord());
    EXPECT_EQ(first(Self), 0);
    auto previous = [&](OBJ_tdst_GameObject *node) {
        return IntOn(b, [&](Builder &l) { Call(l, 9514, {node}); });
    };
    EXPECT_EQ(previous(nullptr), Word(a)) << "no node: the root";
    EXPECT_EQ(previous(Self), 0) << "not a member";
    Link(2, {{0, 1.0f, b, 0}, {0, 1.0f, Nodes[2], 0}});
    EXPECT_EQ(previous(Nodes[2]), Word(b)) << "the link before its link to itself";
    EXPECT_EQ(previous(a), 0) << "no link to itself";
}

} // namespace
