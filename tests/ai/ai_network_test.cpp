// Network built-ins on the links of objects of the fixture's world: a
// network rooted at A with links A->B, A->C, B->A, C->B, and the walks over a
// six-member network with cycles. The network record is engine memory;
// memberships and links are the test's own, taken off the objects afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "ai/AIerror.h"
#include "ai/builtins/AInetwork.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "sdk/MATHs/MATHrand.h"
#include "collision_script_fixture.h"
#include "engine/WORld/WORnetwork.h"

namespace {

// Node n has its links in Links[n], an entry tying them to Net in Entries[n], and a one-entry
// table in Tables[n] that the object points to. These are raw pointers into the fixture, so its
// arrays must stay in place while scripts run.
class NetworkScript : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        for (auto *&o : Nodes) o = ScriptObject(Instance());
        Net = static_cast<NET_tdst_Network *>(Mem_AllocZeroed(sizeof(NET_tdst_Network)));
        Net->pst_Root = Nodes[0];
        // Nodes 0 to 2 (A, B and C) get links here; nodes 3 to 5 get theirs in NetworkWalks.
        Link(0, {{0, 5.0f, Nodes[1], 0x80}, {4, 3.0f, Nodes[2], 1}});
        Link(1, {{1, 2.0f, Nodes[0], 0}});
        Link(2, {{0, 7.0f, Nodes[1], 0}});
    }
    void TearDown() override {
        // The tables are fixture members, so the objects must let go of them before the base class
        // tears down. The null test covers a set-up that stopped before filling Nodes.
        for (auto *o : Nodes)
            if (o) o->pst_Extended->pst_Links = nullptr;
        Mem_Free(Net);
        CollisionScript::TearDown();
    }
    // Short form of a link: Link writes flags and byte to two fields each, so a test can change
    // one copy, as with uw_State, and leave the other.
    struct Spec {
        uint16_t flags;
        float cost;
        OBJ_tdst_GameObject *target;
        uint8_t byte;
    };
    // Replaces the whole link list of node n, so tests may call it again midway. data() is taken
    // after the pushes because push_back can move the storage; code that changes Links[n] directly
    // must bring Entries[n] up to date itself.
    void Link(int n, std::vector<Spec> specs) {
        Links[n].clear();
        for (const Spec &s : specs) Links[n].push_back({s.flags, s.flags, s.cost, s.target, s.byte, s.byte, 0});
        Entries[n] = {Net, Links[n].data(), uint32_t(Links[n].size())};
        Tables[n] = {&Entries[n], 1};
        Nodes[n]->pst_Extended->pst_Links = &Tables[n];
    }
    // The reference points into the vector and dies with the next Link on the same node; the
    // indices are not checked.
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
    // For built-ins that give no result: the script stack must be back at level 0 afterwards.
    void Do(int16_t id, std::vector<OBJ_tdst_GameObject *> objects, std::vector<int32_t> ints) {
        On(Self, [&](Builder &l) { Call(l, id, objects, ints); }, false);
        EXPECT_EQ(AI_gi_StackLevel, 0);
    }
    // Type codes passed to Builder::Constant together with an object word or the network word.
    static constexpr int16_t kObject = 40, kNetwork = 43;
    static constexpr int kNodes = 6;
    NET_tdst_Network *Net = nullptr; // engine memory: scripts hold its word
    OBJ_tdst_GameObject *Nodes[kNodes]{};
    std::vector<NET_tdst_Link> Links[kNodes];
    NET_tdst_Entry Entries[kNodes]{};
    OBJ_tdst_Links Tables[kNodes]{};
};

TEST_F(NetworkScript, linkQueriesReadTheLinkOfAToB) {
    OBJ_tdst_GameObject *a = Nodes[0], *b = Nodes[1], *c = Nodes[2];
    // 9515 tells whether the first object has a link to the second: A links to B, while B links to
    // A alone.
    EXPECT_EQ(Ask(9515, {a, b}), 1);
    EXPECT_EQ(Ask(9515, {b, c}), 0);
    EXPECT_EQ(Ask(9515, {Self, a}), 0) << "not a member";
    // 9511 counts the links of a member, two for A, and gives 0 for an object outside the network.
    EXPECT_EQ(Ask(9511, {a}), 2);
    EXPECT_EQ(Ask(9511, {Self}), 0);
    EXPECT_EQ(Ask(9505, {a, c}), 4);
    EXPECT_EQ(Ask(9505, {c, a}), 0) << "links are directed";
    EXPECT_EQ(Ask(9509, {a, b}), -128) << "the flag byte sign-extended";
    EXPECT_EQ(Ask(9509, {a, c}), 1);
    // 9510 takes just the network and gives its root.
    EXPECT_EQ(Ask(9510, {}), Word(a));
}

TEST_F(NetworkScript, masksAndCostsChangeTheLink) {
    OBJ_tdst_GameObject *a = Nodes[0], *b = Nodes[1], *c = Nodes[2];
    // The link starts with flags 4. Of 0x10001 only the low 16 bits count, so 1 is set and 4
    // cleared, which leaves 1.
    Do(9504, {a, c}, {0x10001, 4});
    EXPECT_EQ(At(0, 1).uw_State, 1) << "set 1 (16 bits), clear 4";
    Do(9504, {c, a}, {1, 0});
    EXPECT_EQ(At(2, 0).uw_State, 0) << "no link of C to A";
    // The same on a byte: 0x102 is cut to 2, and the initial 0x80 is cleared, which leaves 2.
    Do(9508, {a, b}, {0x102, 0x80});
    EXPECT_EQ(At(0, 0).uc_State2, 2);

    // 9513 tries the link from the first object to the second, then the reverse one. B has none to
    // C, so the 7.0 of C->B is the answer; with no link either way it is 0.
    On(Self, [&](Builder &l) { Call(l, 9513, {b, c}); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 7.0f) << "only C has a link to B";
    On(Self, [&](Builder &l) { Call(l, 9513, {b, Self}); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 0.0f);
    // Built by hand because Call can push integers but no float. A->B and B->A both exist, and
    // just the first may change.
    On(Self, [&](Builder &l) {
        l.Constant(kNetwork, NetWord()).Constant(kObject, Word(a)).Constant(kObject, Word(b)).Float(9.0f).Call(9512);
    }, false);
    EXPECT_FLOAT_EQ(At(0, 0).f_Length, 9.0f);
    EXPECT_FLOAT_EQ(At(1, 0).f_Length, 2.0f) << "A's link first";
}

TEST_F(NetworkScript, theFirstNetworkAndThePrecedingNode) {
    OBJ_tdst_GameObject *a = Nodes[0], *b = Nodes[1];
    // 9507 takes no arguments and works on the object the script runs on. The row is checked as
    // well as the value, also when the answer is 0.
    auto first = [&](OBJ_tdst_GameObject *o) {
        On(o, [](Builder &l) { l.Call(9507); });
        EXPECT_EQ(StackRow(), 9);
        return StackInt();
    };
    EXPECT_EQ(first(b), NetWord());
    EXPECT_EQ(first(Self), 0);
    // The script runs on B, but the answer depends on the node passed in: its links are searched
    // for one that leads back to itself.
    auto previous = [&](OBJ_tdst_GameObject *node) {
        return IntOn(b, [&](Builder &l) { Call(l, 9514, {node}); });
    };
    EXPECT_EQ(previous(nullptr), Word(a)) << "no node: the root";
    EXPECT_EQ(previous(Self), 0) << "not a member";
    // C now links to B, B and itself; the link just before the self link leads to B.
    Link(2, {{0, 7.0f, b, 0}, {0, 1.0f, b, 0}, {0, 1.0f, Nodes[2], 0}});
    EXPECT_EQ(previous(Nodes[2]), Word(b)) << "the link before its link to itself";
    EXPECT_EQ(previous(a), 0) << "no link to itself";
}

// Links 0->1 (1), 0->2 (4), 1->3 (1), 1->0, 2->4 (2, flags 0x10), 3->4 (5),
// 3->1, 4->5 (1), 5->0: preorder from 0 is 0 1 3 4 5 2. The walker, the
// called object of the built-ins that use one, stands at the origin, outside
// the network, and so does Self, the current object.
class NetworkWalks : public NetworkScript {
protected:
    // The base set-up has already linked nodes 0 to 2, and the Link calls here replace those
    // lists. The nodes stand at x = 10 to 15, so a test brings a node near the walker by placing
    // it closer to the origin.
    void SetUp() override {
        NetworkScript::SetUp();
        Link(0, {{0, 1.0f, Nodes[1], 0}, {0, 4.0f, Nodes[2], 0}});
        Link(1, {{0, 1.0f, Nodes[3], 0}, {0, 1.0f, Nodes[0], 0}});
        Link(2, {{0x10, 2.0f, Nodes[4], 0}});
        Link(3, {{0, 5.0f, Nodes[4], 0}, {0, 1.0f, Nodes[1], 0}});
        Link(4, {{0, 1.0f, Nodes[5], 0}});
        Link(5, {{0, 1.0f, Nodes[0], 0}});
        Walker = ScriptObject(Instance());
        Place(Walker, {0, 0, 0});
        Place(Self, {0, 0, 0});
        for (int i = 0; i < kNodes; ++i) Place(Nodes[i], {10.0f + float(i), 0, 0});
    }
    // The walks' visited registry goes back as at engine close.
    void TearDown() override {
        NET_CloseModule();
        NetworkScript::TearDown();
    }
    // Writes the translation alone; the orientation, and with it the sight, stays as it was.
    static void Place(OBJ_tdst_GameObject *o, Vec at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }
    static void Bits(OBJ_tdst_GameObject *o, uint16_t bits) { o->pst_Extended->uw_CustomBits = bits; }
    // Copies the first n array elements as signed words, to compare with WordsOf; n must not
    // exceed the array's storage.
    std::vector<int32_t> Words(int32_t n) const {
        return {Elements(), Elements() + n};
    }
    std::vector<int32_t> WordsOf(std::initializer_list<int> nodes) const {
        std::vector<int32_t> words;
        for (int i : nodes) words.push_back(Word(Nodes[i]));
        return words;
    }
    OBJ_tdst_GameObject *Walker = nullptr;
    // The meaning of value depends on mode: a link index in mode 6, a flag mask in mode 3. With
    // network false a 0 word takes the place of the network.
    int32_t Next(OBJ_tdst_GameObject *node, int32_t mode, int32_t value, bool network = true) {
        return IntOn(Walker, [&](Builder &l) {
            l.Constant(kNetwork, network ? NetWord() : 0).Constant(kObject, Word(node)).Int(mode).Int(value).Call(9500);
        });
    }
    // Returns the count; the members themselves land in the script array, to be read with Words.
    int32_t Members(OBJ_tdst_GameObject *start) {
        return IntOn(Self, [&](Builder &l) {
            l.Constant(kNetwork, NetWord()).Constant(kObject, Word(start));
            Array(l);
            l.Call(9501);
        }, false);
    }
    // Without an exclusion this calls 9502; with one it calls 9506, which takes the same arguments
    // followed by the excluded object and a count.
    int32_t Nearest(int32_t setMask, std::optional<std::pair<OBJ_tdst_GameObject *, int32_t>> excluding = {}) {
        return IntOn(Walker, [&](Builder &l) {
            l.Constant(kNetwork, NetWord()).Int(setMask).Int(0).Int(3);
            if (excluding) {
                l.Constant(kObject, Word(excluding->first)).Int(excluding->second).Call(9506);
            } else {
                l.Call(9502);
            }
        });
    }
    // Returns the number of nodes on the path, or 0 for none. The array holds them from the end
    // back to the start.
    int32_t Path(OBJ_tdst_GameObject *start, OBJ_tdst_GameObject *end) {
        return IntOn(Walker, [&](Builder &l) {
            l.Constant(kNetwork, NetWord());
            Array(l);
            l.Constant(kObject, Word(start)).Constant(kObject, Word(end)).Call(9503);
        });
    }
};

TEST_F(NetworkWalks, theNextNodeByMode) {
    OBJ_tdst_GameObject *const *n = Nodes;
    EXPECT_EQ(Next(nullptr, 0, 0), Word(n[0])) << "no node: the root";
    EXPECT_EQ(Next(nullptr, 7, 0), Word(n[0])) << "whatever the mode";
    EXPECT_EQ(Next(n[1], 0, 0, false), 0) << "no network";
    EXPECT_EQ(Next(Self, 0, 0), 0) << "not a member";
    EXPECT_EQ(Next(n[0], 0, 0), Word(n[1]));
    EXPECT_EQ(Next(n[0], 7, 0), 0) << "an unknown mode";
    Links[4].clear();
    // The entry keeps its own count, so clearing the vector alone would leave it announcing a link
    // that is gone.
    Entries[4].ul_NbLinks = 0;
    EXPECT_EQ(Next(n[4], 0, 0), 0) << "a node without links";

    // Costs 5, 3, 3: the tie between the last two shows that a later equal cost does not replace
    // an earlier one.
    Link(0, {{0, 5.0f, n[1], 0}, {0, 3.0f, n[2], 0}, {0, 3.0f, n[3], 0}});
    EXPECT_EQ(Next(n[0], 2, 0), Word(n[2])) << "the cheapest; of equal costs the first";
    // Mode 6 picks by zero-based index: 2 is the third link, 3 is past the end, and -1 read
    // without sign is far past it.
    EXPECT_EQ(Next(n[0], 6, 2), Word(n[3]));
    EXPECT_EQ(Next(n[0], 6, 3), 0);
    EXPECT_EQ(Next(n[0], 6, -1), 0) << "compared without sign";

    // The generator seeded with 1 draws 41, 18467, 6334: links 0, 1, 0 of three.
    MATH_srand(1);
    // Each call advances the generator, so the order of these three matters. The links fit draws
    // scaled by 3/32768 (0.004, 1.69, 0.58, rounded down); remainders by 3 would give 2, 2, 1.
    EXPECT_EQ(Next(n[0], 1, 0), Word(n[1]));
    EXPECT_EQ(Next(n[0], 1, 0), Word(n[2]));
    EXPECT_EQ(Next(n[0], 1, 0), Word(n[1]));
}

TEST_F(NetworkWalks, theDirectionModesFollowASight) {
    OBJ_tdst_GameObject *const *n = Nodes;
    Vec sight;
    OBJ_GetSight(Walker, &sight);
    Vec ahead = sight, behind{-sight.x, -sight.y, -sight.z};
    Place(n[1], ahead);
    Place(n[2], behind);
    // Turns the sight by 45 degrees in the xy plane: (0, 1, 0) would become (1, 1, 0). This node
    // lies between the one ahead and the one behind.
    Place(n[3], {sight.x + sight.y, sight.y - sight.x, sight.z}); // 45 degrees off
    // The best target comes last, so taking the first link would fail; the distinct flags 1, 4 and
    // 2 let a mask single one out.
    Link(0, {{1, 1.0f, n[2], 0}, {4, 1.0f, n[3], 0}, {2, 1.0f, n[1], 0}});
    EXPECT_EQ(Next(n[0], 3, 0), Word(n[1])) << "mask 0: every link counts";
    EXPECT_EQ(Next(n[0], 3, 4), Word(n[3])) << "only links with flag 4";
    EXPECT_EQ(Next(n[0], 3, 8), 0) << "none counts";
    EXPECT_EQ(Next(n[0], 5, 0), Word(n[1])) << "without dynamics: the sight";
    EXPECT_EQ(Next(n[0], 4, 0), Word(n[1])) << "the root looks the same way";
    // Until now the root and the walker looked the same way, so mode 4 could not be told from mode
    // 3. Turning the root alone separates them.
    OBJ_SetSight(n[0], &behind);
    EXPECT_EQ(Next(n[0], 4, 0), Word(n[2])) << "the root's sight";
    // The node straight ahead now comes after the empty link, so the one behind wins as the sole
    // candidate.
    Link(0, {{1, 1.0f, n[2], 0}, {0, 1.0f, nullptr, 0}, {2, 1.0f, n[1], 0}});
    EXPECT_EQ(Next(n[0], 3, 0), Word(n[2])) << "the walk stops at a link without target";
}

TEST_F(NetworkWalks, membersAreWrittenOnceInPreorder) {
    EXPECT_EQ(Members(Nodes[0]), 6);
    // Node 2 is linked directly from 0 but comes last: the walk first follows 1, 3, 4, 5 to the
    // end, where the link back to 0 is already visited.
    EXPECT_EQ(Words(6), WordsOf({0, 1, 3, 4, 5, 2}));
    EXPECT_EQ(Members(nullptr), 6) << "0 stands for the root";
    EXPECT_EQ(Words(6), WordsOf({0, 1, 3, 4, 5, 2}));
    EXPECT_EQ(Members(Nodes[4]), 6);
    // From 4 the walk goes by 5 to 0, then 1 and 3, whose links are both visited by then, and
    // returns to 0 for its second link, to 2.
    EXPECT_EQ(Words(6), WordsOf({4, 5, 0, 1, 3, 2}));
    EXPECT_EQ(Members(Self), 1) << "a start outside the network";
    EXPECT_EQ(Elements()[0], uint32_t(Word(Self)));
}

TEST_F(NetworkWalks, theNearestMemberPassingTheFilter) {
    Place(Nodes[1], {1, 0, 0});
    Place(Nodes[3], {2, 0, 0});
    Place(Nodes[4], {0, 0, 3});
    // Node 1, nearest at distance 1, is left without the bit; 3 at distance 2 and 4 at distance 3
    // have it.
    for (int i : {0, 2, 3, 4, 5}) Bits(Nodes[i], 1);
    EXPECT_EQ(Nearest(1), Word(Nodes[3])) << "1 fails the filter; 3 is reached through it";
    // Now 3 and 4 are both at distance 2, and the preorder reaches 3 first.
    Place(Nodes[4], {0, -2, 0});
    EXPECT_EQ(Nearest(1), Word(Nodes[3])) << "of equal distances the first visited";
    EXPECT_EQ(Nearest(2), 0) << "none passes";
    EXPECT_EQ(Nearest(1, {{Nodes[3], 1}}), Word(Nodes[4]));
    EXPECT_EQ(Nearest(1, {{Nodes[3], 5}}), Word(Nodes[4])) << "a count above 1 acts as 1";
    EXPECT_EQ(Nearest(1, {{Nodes[3], 0}}), Word(Nodes[3]));
    EXPECT_EQ(Nearest(1, {{Nodes[3], -1}}), Word(Nodes[3])) << "a negative count excludes nothing";
}

TEST_F(NetworkWalks, theCheapestPathRunsFromTheEndBack) {
    OBJ_tdst_GameObject *const *n = Nodes;
    EXPECT_EQ(Path(n[2], n[2]), 1);
    EXPECT_EQ(Elements()[0], uint32_t(Word(n[2])));
    // With no custom bits on the walker, the link flagged 0x10 cannot be taken, so the path is 0,
    // 1, 3, 4, 5 at cost 8.
    EXPECT_EQ(Path(n[0], n[5]), 5) << "the link 2->4 is closed to the walker";
    EXPECT_EQ(Words(5), WordsOf({5, 4, 3, 1, 0}));
    // These bits include the link's 0x10 and open it: the route through 2 costs 7 against 8.
    Bits(Walker, 0x30);
    EXPECT_EQ(Path(n[0], n[5]), 4) << "4 + 2 + 1 is cheaper than 1 + 1 + 5 + 1";
    EXPECT_EQ(Words(4), WordsOf({5, 4, 2, 0}));
    // Both routes to 4 now cost 7: 4 + 3 through 2, and 1 + 1 + 5 through 3. Node 3 is reached at
    // cost 2, before node 2 at cost 4, so its step to 4 is the one kept.
    At(2, 0).f_Length = 3.0f;
    EXPECT_EQ(Path(n[0], n[4]), 4) << "equal totals: the route whose last step was found first";
    EXPECT_EQ(Words(4), WordsOf({4, 3, 1, 0}));
    Bits(Walker, 0);
    // 4->5 is the one link leading to 5, so closing it cuts that node off.
    At(4, 0).uw_State = 0x20;
    // Clears the four elements left by the earlier paths; otherwise the last check could not show
    // that failed searches write nothing.
    std::memset(Elements(), 0, 16);
    EXPECT_EQ(Path(n[0], n[5]), 0) << "reachable only through a closed link";
    EXPECT_EQ(Path(n[0], Self), 0) << "not a member";
    EXPECT_EQ(Elements()[0], 0u) << "nothing written";
}

TEST_F(NetworkWalks, nullArgumentsGiveNothing) {
    // Pushes hand-built arguments, so a 0 can stand where the network belongs; resets picks the
    // object to run on and is passed on to IntOn.
    auto raw = [&](int16_t id, std::function<void(Builder &)> args, bool resets) {
        return IntOn(resets ? Walker : Self, [&](Builder &l) {
            args(l);
            l.Call(id);
        }, resets);
    };
    EXPECT_EQ(raw(9501, [&](Builder &l) {
        l.Int(0).Constant(kObject, Word(Nodes[0]));
        Array(l);
    }, false), 0);
    EXPECT_EQ(raw(9502, [&](Builder &l) { l.Int(0).Int(1).Int(0).Int(3); }, true), 0);
    EXPECT_EQ(raw(9506, [&](Builder &l) { l.Int(0).Int(1).Int(0).Int(3).Int(0).Int(1); }, true), 0);
    EXPECT_EQ(raw(9503, [&](Builder &l) {
        l.Int(0);
        Array(l);
        l.Constant(kObject, Word(Nodes[0])).Constant(kObject, Word(Nodes[1]));
    }, true), 0);
    // Here the network is valid and one end of the path is null.
    EXPECT_EQ(Path(nullptr, Nodes[1]), 0);
    EXPECT_EQ(Path(Nodes[0], nullptr), 0);
}

// Arrays too short for what the walks give: a logged script error, nothing
// written past the array.
TEST_F(NetworkWalks, shortArraysAreScriptErrors) {
    SetArrayLength(3);
    // A marker in the first element past the shortened array; it must survive the calls below.
    Elements()[3] = 0xABCD;
    uint32_t errors = AI_gul_ScriptErrorCount;
    // The member list is cut to what fits and the count says 3, whereas a path that does not fit
    // gives 0 instead of a part.
    EXPECT_EQ(Members(Nodes[0]), 3);
    EXPECT_EQ(Words(3), WordsOf({0, 1, 3}));
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
    EXPECT_EQ(Path(Nodes[0], Nodes[5]), 0) << "a path of five";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 2);
    EXPECT_EQ(Elements()[3], 0xABCDu);
    EXPECT_EQ(Path(Nodes[0], Nodes[3]), 3) << "a path that fits";
}

// A star of plain objects around node 0: the search closes every member
// reachable from the start, and its lists hold 1000 each.
TEST_F(NetworkWalks, thePathSearchEndsAtItsListsLimit) {
    // Sized once and never resized, because the links hold pointers to its elements.
    std::vector<OBJ_tdst_GameObject> star(AI_C_NetPathListSize);
    auto reach = [&](size_t count) {
        std::vector<Spec> links;
        for (size_t i = 0; i < count; ++i) links.push_back({0, 1.0f, &star[i], 0});
        Link(0, links);
    };
    uint32_t errors = AI_gul_ScriptErrorCount;
    // 999 star objects and the start make exactly 1000. Self is not linked from anywhere, so the
    // search has to go through them all before it gives up.
    reach(AI_C_NetPathListSize - 1);
    EXPECT_EQ(Path(Nodes[0], Self), 0) << "1000 members: the end is out of reach";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
    // One more object goes past the limit: the result is still 0, but this time a script error is
    // counted.
    reach(AI_C_NetPathListSize);
    EXPECT_EQ(Path(Nodes[0], Self), 0) << "1001 members";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
    EXPECT_EQ(Path(Nodes[0], Nodes[0]), 1) << "the start alone still fits";
}

} // namespace
