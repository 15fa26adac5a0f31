// The run-time lists of a full world: which lists an object's identity flags
// put it in, how identity changes take it out, and the sort of the AI list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJload.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORworld.h"
#include "tests/engine/allocator_counts.h"
#include "tools/datakit/gao_writer.h"

namespace {

using List = PtrTable WOR_tdst_World::*;

// The list is a pointer to a member, not to a table, so one set of names serves whichever world it
// is applied to with world->*list.
struct NamedList {
    const char *name;
    List list;
};
const NamedList kLists[] = {
    {"active", &WOR_tdst_World::st_ActivObjects},       {"animation", &WOR_tdst_World::st_AnimationList},
    {"AI", &WOR_tdst_World::st_AIList},                 {"collision map", &WOR_tdst_World::st_ColMapList},
    {"zone set A", &WOR_tdst_World::st_ZoneSetAList},   {"zone set B", &WOR_tdst_World::st_ZoneSetBList},
    {"events", &WOR_tdst_World::st_EventList},          {"hierarchy", &WOR_tdst_World::st_HierarchyObjects},
    {"under a bone", &WOR_tdst_World::st_AttachedToBone},
};

// The cases join E with the AI, collision map, zone set and event flags, and B with hierarchy,
// animation, dynamics and visuals. The tests reach the AI priority through pst_Extended and the
// father and visual through pst_Base, so a flag needs its matching record.
constexpr uint32_t B = OBJ_C_IdentityFlag_BaseObject, E = OBJ_C_IdentityFlag_ExtendedObject;

// The value word of the object's slot in the list, or null when it is not listed.
const uint32_t *ValueIn(const PtrTable &list, const OBJ_tdst_GameObject *o) {
    // Tables are keyed by the object's address as a 32-bit word. The const_cast serves only that
    // conversion; nothing is written to the object. The pointer returned leads into the table
    // itself, so it should be read before the list is changed again.
    PtrTable_tdst_Pair *slot = PairTable_FindEntry(&list, Mem_PtrToWord(const_cast<OBJ_tdst_GameObject *>(o)));
    return slot ? &slot->ul_Value : nullptr;
}

// Gives each test a full world, made the current one, and checks on the way out that every block
// was given back. The allocator counts are a member declared before the world, so they are taken
// before it is created; swapping the two would break the comparison. Objects still in the world at
// the end go with it, but bones and objects a test has detached from their last world must be
// freed by the test. Register puts an object in the world and then in its run-time lists, and
// ValueIn and Priorities read those lists back.
struct WorldLists : testing::Test {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("lists", 16, true);

    WorldLists() { WOR_gpst_CurrentWorld = world; }
    ~WorldLists() override {
        WOR_gpst_CurrentWorld = nullptr;
        WOR_World_Destroy(world);
        EXPECT_EQ(DefaultAllocatorCounts(), start) << "blocks left behind";
    }

    // Builds the object through its file form, so the identity, control flags and AI priority pass
    // through the real loader. The bytes are gone when this returns, while the object lives on.
    OBJ_tdst_GameObject *Load(const datakit::GaoObject &gao) {
        std::vector<uint8_t> bytes = datakit::WriteGao(gao);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size()));
        EXPECT_NE(o, nullptr);
        return o;
    }
    // Being held by the world and being listed are separate steps: the first enters the table of
    // all objects and raises the world count, the second fills the run-time lists. Tests that need
    // only one of them, or another world, make the calls themselves.
    OBJ_tdst_GameObject *Register(OBJ_tdst_GameObject *o) {
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
        return o;
    }
    OBJ_tdst_GameObject *AIObject(uint8_t priority) {
        datakit::GaoObject gao;
        gao.identity = E | OBJ_C_IdentityFlag_AI;
        gao.aiPriority = priority;
        return Register(Load(gao));
    }
    // The AI list's priorities in list order, 255 read as 254.
    std::vector<int> Priorities() {
        std::vector<int> out;
        // 254 and 255 count as equal in the sort, so their order among themselves is left open.
        // Reading both as 254 keeps the expected lists independent of it.
        WOR_ForEachListed(&world->st_AIList,
                          [&](OBJ_tdst_GameObject *o) { out.push_back(std::min(254, int(o->pst_Extended->uc_AIPriority))); });
        return out;
    }
    // Bones outlive their world: the test frees them.
    void RemoveBone(OBJ_tdst_GameObject *bone) {
        // Leaving comes before freeing, so that the world's table doesn't keep the address of a
        // freed object when the fixture destroys the world.
        WOR_LeaveWorld(world, bone);
        OBJ_GameObject_Remove(bone);
    }
};

TEST_F(WorldLists, eachObjectSitsInExactlyTheListsItsFlagsName) {
    std::vector<OBJ_tdst_GameObject *> bones;
    struct Case {
        const char *name;
        uint32_t identity;
        uint32_t control; // as stored in the file
        // An empty set means the object isn't even in the active list. That holds for the disabled
        // object and for the bone, although both carry the AI flag.
        std::vector<std::string> lists;
    } cases[] = {
        {"plain", 0, 0, {"active"}},
        {"script", E | OBJ_C_IdentityFlag_AI, 0, {"active", "AI"}},
        {"collision map", E | OBJ_C_IdentityFlag_ColMap, 0, {"active", "collision map"}},
        {"zone set A", E | OBJ_C_IdentityFlag_ZoneSetA, 0, {"active", "zone set A"}},
        {"zone set B", E | OBJ_C_IdentityFlag_ZoneSetB, 0, {"active", "zone set B"}},
        {"both zone sets", E | OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_ZoneSetB, 0,
         {"active", "zone set A", "zone set B"}},
        {"event tracks", E | OBJ_C_IdentityFlag_Events, 0, {"active", "events"}},
        {"hierarchy", B | OBJ_C_IdentityFlag_Hierarchy, 0, {"active", "hierarchy"}},
        {"every flag", B | E | OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZoneSetA |
                           OBJ_C_IdentityFlag_Events | OBJ_C_IdentityFlag_Hierarchy,
         0, {"active", "AI", "collision map", "zone set A", "events", "hierarchy"}},
        {"disabled", E | OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Events, OBJ_C_ControlFlag_InitDisabled, {}},
        {"bone", OBJ_C_IdentityFlag_Bone | E | OBJ_C_IdentityFlag_AI, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        datakit::GaoObject gao;
        gao.identity = c.identity;
        gao.controlFlags = c.control;
        OBJ_tdst_GameObject *o = Register(Load(gao));
        // Closing a world leaves bones alive, so they are gathered here and freed at the end;
        // otherwise the fixture's count of blocks would not match.
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) bones.push_back(o);
        for (const NamedList &list : kLists) {
            // Each of the nine lists is checked for each case, so a wrong extra entry fails just
            // as a missing one does.
            bool wanted = std::find(c.lists.begin(), c.lists.end(), list.name) != c.lists.end();
            const uint32_t *value = ValueIn(world->*list.list, o);
            EXPECT_EQ(value != nullptr, wanted) << list.name;
            if (value) {
                // A slot's value word is a copy of the identity flags. The comparison uses the
                // object's own flags after loading, not those of the case.
                EXPECT_EQ(*value, o->ul_IdentityFlags) << list.name;
            }
        }
        // The control bit has to agree with the lists: set when the object is in some list, clear
        // when it is in none.
        EXPECT_EQ((o->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) != 0, !c.lists.empty());
    }
    // Animated objects have no file form yet: one made in memory.
    OBJ_tdst_GameObject *animated = Register(OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Anims));
    EXPECT_NE(ValueIn(world->st_AnimationList, animated), nullptr);
    for (OBJ_tdst_GameObject *bone : bones) RemoveBone(bone);
}

TEST_F(WorldLists, anObjectUnderABoneJoinsTheUnderBoneListOnce) {
    OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject *middle = OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Hierarchy);
    OBJ_tdst_GameObject *leaf = OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Hierarchy);
    // The links are written straight into the records before anything is registered, because
    // entering the lists is when the chain of fathers is followed up to a bone.
    middle->pst_Base->pst_Hierarchy->pst_Father = bone;
    leaf->pst_Base->pst_Hierarchy->pst_Father = middle;
    for (OBJ_tdst_GameObject *o : {bone, middle, leaf}) Register(o);
    // The leaf is already listed by the loop above. Adding it again must leave the count at 2, the
    // middle and the leaf; the bone itself isn't counted.
    WOR_AddObjectToLists(world, leaf);
    EXPECT_EQ(world->st_AttachedToBone.ul_NbUsed, 2u);
    EXPECT_NE(ValueIn(world->st_AttachedToBone, leaf), nullptr) << "a bone two fathers up counts";
    // The rebuild has to arrive at the same two objects that were entered one at a time.
    WOR_RebuildAttachedList(world);
    EXPECT_EQ(world->st_AttachedToBone.ul_NbUsed, 2u);
    WOR_RemoveObjectFromLists(world, middle);
    EXPECT_EQ(ValueIn(world->st_AttachedToBone, middle), nullptr);
    EXPECT_EQ(ValueIn(world->st_HierarchyObjects, middle), nullptr);
    RemoveBone(bone);
}

// Removes one flag from an object and expects it to leave that flag's list, while the active list
// keeps it with an up-to-date value word. A second object with the same flag shows that the
// removal touches only the one changed.
TEST_F(WorldLists, removingAListedFlagTakesTheObjectOutAndRefreshesTheActiveList) {
    struct Case {
        const char *name;
        uint32_t identity, removed;
        List list; // null: the flag has no list of its own here
    } cases[] = {
        {"script", E | OBJ_C_IdentityFlag_AI, OBJ_C_IdentityFlag_AI, &WOR_tdst_World::st_AIList},
        {"event tracks", E | OBJ_C_IdentityFlag_Events, OBJ_C_IdentityFlag_Events, &WOR_tdst_World::st_EventList},
        {"dynamics", B | OBJ_C_IdentityFlag_Dyna, OBJ_C_IdentityFlag_Dyna, nullptr},
        {"animation", B | OBJ_C_IdentityFlag_Anims, OBJ_C_IdentityFlag_Anims, &WOR_tdst_World::st_AnimationList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The extra Msg flag gives this object one more flag that the change below leaves in
        // place.
        OBJ_tdst_GameObject *changed = Register(OBJ_GameObject_Create(c.identity | OBJ_C_IdentityFlag_Msg));
        OBJ_tdst_GameObject *kept = Register(OBJ_GameObject_Create(c.identity));
        OBJ_ChangeIdentityFlags(changed, changed->ul_IdentityFlags & ~c.removed, 0xFFFFFFFFu);
        EXPECT_FALSE(changed->ul_IdentityFlags & c.removed);
        ASSERT_NE(ValueIn(world->st_ActivObjects, changed), nullptr);
        // The object's flags and the copy in the active list are separate words, so both are
        // checked. A stale copy would still name the removed flag.
        EXPECT_EQ(*ValueIn(world->st_ActivObjects, changed) & c.removed, 0u) << "value word refreshed";
        if (c.list) {
            EXPECT_EQ(ValueIn(world->*c.list, changed), nullptr);
            EXPECT_NE(ValueIn(world->*c.list, kept), nullptr) << "the others stay";
        }
        // Leaving the lists must also work after the flag is gone, when the flags no longer tell
        // which list the object once sat in.
        WOR_RemoveObjectFromLists(world, changed);
        for (const NamedList &list : kLists) EXPECT_EQ(ValueIn(world->*list.list, changed), nullptr) << list.name;
    }
}

TEST_F(WorldLists, theAIListSortsByPriorityAndCompactsItsHoles) {
    struct Case {
        const char *name;
        std::vector<int> priorities;
        // An index into priorities, not a priority: removing index 1 of 9, 3, 7, 1 takes out the 3
        // and leaves a hole for the sort to close, giving 1, 7, 9.
        int removeAt; // -1: none
        std::vector<int> sorted;
    } cases[] = {
        {"mixed", {5, 0, 254, 5, 1}, -1, {0, 1, 5, 5, 254}},
        {"a hole", {9, 3, 7, 1}, 1, {1, 7, 9}},
        {"255 sorts as 254", {255, 3, 254, 0}, -1, {0, 3, 254, 254}},
        {"already sorted", {0, 1, 2}, -1, {0, 1, 2}},
        {"empty", {}, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OBJ_tdst_GameObject *> objects;
        for (int p : c.priorities) objects.push_back(AIObject(uint8_t(p)));
        if (c.removeAt >= 0) WOR_RemoveObjectFromLists(world, objects[c.removeAt]);
        // The request comes from entering the list, so it stays at 1 in the case that removes an
        // object again. The empty case enters nothing and expects 0.
        EXPECT_EQ(world->i_AISortRequest, c.priorities.empty() ? 0 : 1) << "entering the list asks for a sort";
        WOR_SortAIList(&world->st_AIList);
        EXPECT_EQ(Priorities(), c.sorted);
        // Sorting must also close the holes, including those left by the removals at the end of
        // earlier cases.
        EXPECT_EQ(world->st_AIList.ul_NbFree, 0u);
        WOR_ForEachListed(&world->st_AIList, [&](OBJ_tdst_GameObject *o) {
            // The sort may use the value words while it works, but each must be back to the plain
            // identity flags when it is done.
            EXPECT_EQ(*ValueIn(world->st_AIList, o), o->ul_IdentityFlags) << "the sort's marks are gone";
        });
        for (OBJ_tdst_GameObject *o : objects) WOR_RemoveObjectFromLists(world, o);
        // The request is put back by hand so that the next case sees only what its own objects ask
        // for.
        world->i_AISortRequest = 0;
    }
}

TEST_F(WorldLists, theSortKeepsIdentityFlag0x40000000InTheValueWords) {
    OBJ_tdst_GameObject *second = AIObject(9), *other = AIObject(2);
    // Sets the bit on the two objects listed so far. The refresh below copies the flags into the
    // list's value words, so the sort meets entries that carry the bit from the start.
    for (OBJ_tdst_GameObject *o : {second, other})
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_SecondDisplay, 0xFFFFFFFFu);
    WOR_RefreshListFlags(&world->st_AIList);
    // Added last and without the bit, with a priority between the other two. It must move from the
    // end to the middle, so entries with and without the bit change places.
    OBJ_tdst_GameObject *plain = AIObject(4);
    WOR_SortAIList(&world->st_AIList);
    EXPECT_EQ(Priorities(), (std::vector<int>{2, 4, 9})) << "entries carrying the bit are still moved";
    // The bit has to travel with its object: the entry of priority 9 still has it after moving,
    // and the plain one hasn't picked it up from the slot it moved into.
    EXPECT_EQ(*ValueIn(world->st_AIList, second) & OBJ_C_IdentityFlag_SecondDisplay, OBJ_C_IdentityFlag_SecondDisplay);
    EXPECT_EQ(*ValueIn(world->st_AIList, plain) & OBJ_C_IdentityFlag_SecondDisplay, 0u);
}

TEST_F(WorldLists, rebuildingAFlagListRefreshesTheSourceValueWords) {
    OBJ_tdst_GameObject *a = Register(OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Hierarchy));
    OBJ_tdst_GameObject *b = Register(OBJ_GameObject_Create(B));
    // Writing the flags directly passes by the lists, so the word in the active list is now stale
    // and the object is missing from the hierarchy list. The record is made by hand below, because
    // the flag alone doesn't create it.
    b->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy; // as a recorder restore leaves it
    b->pst_Base->pst_Hierarchy = OBJ_NewHierarchy();
    a->ul_IdentityFlags |= OBJ_C_IdentityFlag_Msg;
    // Takes the objects with the flag out of the active list. Going by the old value words would
    // miss b, so these must be brought up to date from the objects: b makes the count 2.
    WOR_RebuildFlagList(&world->st_HierarchyObjects, OBJ_C_IdentityFlag_Hierarchy, &world->st_ActivObjects);
    EXPECT_EQ(world->st_HierarchyObjects.ul_NbUsed, 2u);
    EXPECT_EQ(*ValueIn(world->st_ActivObjects, a), a->ul_IdentityFlags);
    EXPECT_EQ(*ValueIn(world->st_HierarchyObjects, b), b->ul_IdentityFlags);
    // The flag is cleared on the object only. Its word in the hierarchy list still has it from the
    // rebuild, and that difference is what gets a dropped; b never had the flag in either place
    // and stays.
    a->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Msg;
    WOR_DropChangedFromList(&world->st_HierarchyObjects, OBJ_C_IdentityFlag_Msg);
    EXPECT_EQ(ValueIn(world->st_HierarchyObjects, a), nullptr) << "its word still had 0x8000";
    EXPECT_NE(ValueIn(world->st_HierarchyObjects, b), nullptr);
}

// Covers both forms of detaching: from the current world, where the object is also hidden,
// disabled and taken out of the lists, and from another world, where it merely leaves that world's
// table.
TEST_F(WorldLists, detachingCutsTheChildrenLooseAndHidesAndDisablesTheObject) {
    OBJ_tdst_GameObject *father = Register(OBJ_GameObject_Create(B));
    OBJ_tdst_GameObject *child = Register(OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Hierarchy));
    child->pst_Base->pst_Hierarchy->pst_Father = child->pst_Base->pst_Hierarchy->pst_InitialFather = father;
    // The child was linked by writing its pointers directly, so the father's flag is set by hand
    // as well.
    father->ul_ControlFlags |= OBJ_C_ControlFlag_MayBeFather;
    ASSERT_TRUE(WOR_DetachObject(world, father));
    EXPECT_EQ(child->pst_Base->pst_Hierarchy, nullptr);
    EXPECT_FALSE(child->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(ValueIn(world->st_HierarchyObjects, child), nullptr);
    EXPECT_NE(ValueIn(world->st_ActivObjects, child), nullptr) << "the child stays in the world";
    // The mask covers the hidden and disabled bits, 0x600000, and the listed bit, 1. The first two
    // must be set and the last clear.
    EXPECT_EQ(father->ul_ControlFlags & 0x600001u, 0x600000u) << "hidden, disabled, out of the lists";
    EXPECT_EQ(PairTable_FindEntry(&world->st_AllWorldObjects, Mem_PtrToWord(father)), nullptr);
    // The object is no longer in the world's table, so a second call finds nothing to detach and
    // reports false.
    EXPECT_FALSE(WOR_DetachObject(world, father)) << "only once";
    WOR_AddObjectToLists(world, father);
    EXPECT_EQ(ValueIn(world->st_ActivObjects, father), nullptr) << "a disabled object is not listed";
    // No world holds the object any more, so the test has to free it.
    OBJ_GameObject_Remove(father);

    // From a world that is not the current one the object only leaves the table.
    WOR_tdst_World *light = WOR_World_Create("light", 4, false);
    OBJ_tdst_GameObject *shared = Register(OBJ_GameObject_Create(B));
    WOR_World_AddObject(light, shared);
    ASSERT_EQ(shared->ul_WorldCount, 2u);
    EXPECT_TRUE(WOR_DetachObject(light, shared));
    // Still listed and neither hidden nor disabled: the world it remains in goes on using it as
    // before.
    EXPECT_EQ(shared->ul_ControlFlags & 0x600001u, OBJ_C_ControlFlag_InActiveList);
    EXPECT_EQ(shared->ul_WorldCount, 1u);
    WOR_World_Destroy(light);
}

// An object two full worlds hold, list and display: leaving one keeps its
// listed and displayed bits while the other still backs them, so that the
// other's own removal still finds it.
TEST_F(WorldLists, leavingOneOfTwoWorldsKeepsTheBitsTheOtherBacks) {
    constexpr uint32_t kBits = OBJ_C_ControlFlag_InActiveList | OBJ_C_ControlFlag_InDisplayList;
    WOR_tdst_World *other = WOR_World_Create("other", 4, true);
    // The first round has both worlds list and display the object, the second only the other one.
    // The bits after the first detach must therefore differ: kept in the first round, cleared in
    // the second.
    for (bool currentLists : {true, false}) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Visu);
        WOR_World_AddObject(world, o);
        if (currentLists) {
            WOR_AddObjectToLists(world, o);
            WOR_AddObjectToDisplay(o, world);
            // The bits belong to the object, not to a world, so the current world's entries would
            // otherwise keep the second world from adding its own.
            o->ul_ControlFlags &= ~kBits; // so that the other world lists it too
        }
        WOR_World_AddObject(other, o);
        WOR_AddObjectToLists(other, o);
        WOR_AddObjectToDisplay(o, other);
        ASSERT_EQ(o->ul_WorldCount, 2u);
        ASSERT_EQ(o->ul_ControlFlags & kBits, kBits);
        EXPECT_TRUE(WOR_DetachObject(other, o));
        EXPECT_EQ(ValueIn(other->st_ActivObjects, o), nullptr);
        // The object was the only one displayed there, so an empty head shows that it was
        // unlinked.
        EXPECT_EQ(other->st_DisplayList.pst_Head, nullptr);
        EXPECT_EQ(o->ul_ControlFlags & kBits, currentLists ? kBits : 0u)
            << (currentLists ? "the current world still lists it" : "no world lists it");
        // In the first round this depends on the bits having been kept: had the first detach
        // cleared them, this removal would skip the lists and leave the object's entries behind.
        EXPECT_TRUE(WOR_DetachObject(world, o));
        EXPECT_EQ(ValueIn(world->st_ActivObjects, o), nullptr);
        EXPECT_EQ(world->st_DisplayList.pst_Head, nullptr) << "the current world's removal found it";
        EXPECT_EQ(o->ul_ControlFlags & kBits, 0u);
        // Both worlds have let go of the object, so it is freed here in each round.
        OBJ_GameObject_Remove(o);
    }
    WOR_World_Destroy(other);
}

TEST_F(WorldLists, visualsForgetTheLightingArraysTheirFlagsName) {
    // Only the addresses of these two matter, as recognisable non-null values. The call under test
    // has to forget the pointers without freeing them.
    int first = 0, second = 0;
    struct Case {
        uint32_t flags;
        bool firstKept, secondKept;
    } cases[] = {{0x10, false, true}, {0x20, true, false}, {0x30, false, false}, {0x0F, true, true}};
    std::vector<OBJ_tdst_Visual *> visuals;
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *o = Register(OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Visu));
        auto *visual = static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
        visual->ul_VisualFlags = c.flags;
        visual->ap_Lighting[0] = &first;
        visual->ap_Lighting[1] = &second;
        visuals.push_back(visual);
    }
    WOR_ClearVisualCaches(&world->st_AllWorldObjects);
    // The visuals were stored in the order of the cases, so one index serves both.
    for (size_t i = 0; i < visuals.size(); ++i) {
        SCOPED_TRACE(cases[i].flags);
        EXPECT_EQ(visuals[i]->ap_Lighting[0] != nullptr, cases[i].firstKept);
        EXPECT_EQ(visuals[i]->ap_Lighting[1] != nullptr, cases[i].secondKept);
    }
}

// Runs without the fixture because the close itself is under test. Three objects show the
// outcomes: a bone is released but stays alive, an object shared with another world loses one
// count, and an object held by the closing world alone is freed with it.
TEST(WorldClose, bonesAndObjectsOfOtherWorldsOutliveTheClose) {
    AllocatorCounts start = DefaultAllocatorCounts();
    // Closing or destroying no world is accepted and returns 0, the same result as destroying a
    // real one below.
    EXPECT_EQ(WOR_World_Close(nullptr), 0);
    EXPECT_EQ(WOR_World_Destroy(nullptr), 0);
    WOR_tdst_World *closing = WOR_World_Create("closing", 4, true);
    WOR_tdst_World *other = WOR_World_Create("other", 4, false);
    OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject *shared = OBJ_GameObject_Create(B);
    WOR_World_AddObject(closing, bone);
    WOR_World_AddObject(closing, shared);
    WOR_World_AddObject(other, shared);
    WOR_World_AddObject(closing, OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Hierarchy));
    // Only the closing world lists the shared object; the other just holds it. After the close no
    // list backs the listed bit, so it has to be cleared.
    WOR_AddObjectToLists(closing, shared);
    EXPECT_EQ(WOR_World_Destroy(closing), 0);
    EXPECT_EQ(bone->ul_WorldCount, 0u);
    EXPECT_EQ(bone->pst_World, nullptr);
    EXPECT_EQ(shared->ul_WorldCount, 1u);
    EXPECT_FALSE(shared->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList);
    // The bone has no world left to free it, so the test does. The shared object goes with the
    // other world, its last holder, which leaves the counts where they started.
    OBJ_GameObject_Remove(bone);
    WOR_World_Destroy(other);
    EXPECT_EQ(DefaultAllocatorCounts(), start) << "the object only the closed world held is gone";
}

} // namespace
