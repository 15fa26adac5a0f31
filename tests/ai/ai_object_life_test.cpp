// Object life built-ins run as node lists on objects of the fixture's world,
// which is the current world: copies, reinitialising, destroying, the
// destroyed list and the world lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/ai_frame.h"
#include "ai/builtins/AIobjlife.h"
#include "base/memory/allocator.h"
#include "base/memory/address32.h"
#include "base/memory/arenasanitizer.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJlive.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORworld.h"
#include "sdk/MATHs/MATHtables.h"

namespace {


// Follows objects through copying, activation, leaving and rejoining the world lists, and
// destruction, checking both the object and what is recorded about it. Helpers count callback runs
// and ask the world table and the destroyed list about an object by its address, which works even
// after it is gone. A copy is freed when destroyed, while an object of the level is hidden,
// disabled and kept in memory. The destroyed list is global and lasts until it is reset, so
// teardown empties it.
class ObjectLife : public CollisionScript {
protected:
    // The list has a fixed number of places, so entries left over would use up some that the next
    // test counts on.
    void TearDown() override {
        AI_DestroyedList_Reset();
        CollisionScript::TearDown();
    }
    static int32_t VarInt(const AI_tdst_Instance *instance, uint32_t offset) {
        int32_t v;
        std::memcpy(&v, instance->pc_VarsBuffer + offset, 4);
        return v;
    }
    // Callback kind 4 counts its runs in the integer at 0, kind 5 in the integer at 4.
    void CountingCallbacks() {
        Builder four, five;
        four.Var(kInt, 0).Keyword(2203);
        five.Var(kInt, 4).Keyword(2203);
        ModelCallbacks({nullptr, nullptr, nullptr, nullptr, Function(four), Function(five)});
    }
    // The lookup goes by the address turned into a word, so it can be asked about an object
    // already destroyed.
    bool InTable(OBJ_tdst_GameObject *o) {
        return PairTable_FindEntry(&World->st_AllWorldObjects, Mem_PtrToWord(o)) != nullptr;
    }
    // The call runs on Self and the object in question is only an integer operand, so it need not
    // be live.
    int32_t WasDestroyed(OBJ_tdst_GameObject *o) {
        return IntOn(Self, [&](Builder &l) { l.Int(Word(o)).Call(8179); }, false);
    }
    // Links the child as the level does or, with a null first father, as a script does at run
    // time. The identity flag is raised along with the record, since the two belong together.
    void AttachTo(OBJ_tdst_GameObject *child, OBJ_tdst_GameObject *father, bool fromLevel) {
        child->pst_Base->pst_Hierarchy = static_cast<OBJ_tdst_Hierarchy *>(
            Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(OBJ_tdst_Hierarchy)));
        *child->pst_Base->pst_Hierarchy = {fromLevel ? father : nullptr, father, MATH_IdentityMatrix};
        child->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
    }
};

// The source has an initial matrix besides the current one, and the given position must land in
// both matrices of the copy. Counters of exactly 1 show that making a copy activates it once and
// not again during reinitialising.
TEST_F(ObjectLife, aCopyIsPlacedReinitialisedAndActivatedOnce) {
    CountingCallbacks();
    OBJ_tdst_GameObject *source = ScriptObject(Instance(), OBJ_C_IdentityFlag_HasInitialPos);
    source->ul_ControlFlags |= OBJ_C_ControlFlag_InitHidden;
    const Vec at{3.0f, -2.0f, 7.5f};
    const int32_t word = IntOn(source, [&](Builder &l) {
        Vector(l, at);
        l.Int(0).Call(8103);
    });
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    // The stack holds the copy as a word, which has to be turned back into a pointer before use.
    OBJ_tdst_GameObject *copy = AI_ObjectFromWord(uint32_t(word));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_TRUE(copy->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated);
    EXPECT_FALSE(copy->ul_ControlFlags & OBJ_C_ControlFlag_InitHidden) << "initial states are not copied";
    ExpectVec(copy->pst_Matrices[0].T, at);
    ExpectVec(copy->pst_Matrices[1].T, at);
    EXPECT_TRUE(InTable(copy));
    auto *instance = static_cast<AI_tdst_Instance *>(copy->pst_Extended->pst_AI);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(VarInt(instance, 4), 1) << "kind 5 once";
    EXPECT_EQ(VarInt(instance, 0), 1) << "kind 4 once";
    EXPECT_EQ(AI_EvalFunc_OBJDuplicate_C(nullptr, &at, nullptr), nullptr);
}

// The list knows objects by address, and a freed address can be given out again. A new object made
// there must not inherit the answer 1, or scripts would take a live object for a destroyed one.
TEST_F(ObjectLife, destroyingACopyFreesItAndTheListRemembersItForTheFrame) {
    OBJ_tdst_GameObject *source = ScriptObject(Instance());
    const Vec at{1.0f, 2.0f, 3.0f};
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, nullptr);
    On(copy, [](Builder &l) { l.Call(8113); });
    EXPECT_FALSE(InTable(copy));
    // Liveness can only be asked while the check is switched on; the other expectations hold
    // either way.
    if (OBJ_gb_LiveCheck) {
        EXPECT_FALSE(OBJ_IsLive(copy)) << "freed";
    }
    EXPECT_EQ(WasDestroyed(copy), 1);
    EXPECT_EQ(WasDestroyed(source), 0);

    // New objects never read as destroyed, also one made where the copy was
    // (the sanitizer build's quarantine first gives the copy's blocks back).
    Mem_DrainQuarantine();
    std::vector<OBJ_tdst_GameObject *> made;
    bool reused = false;
    // Makes up to 16 objects and stops at the first one that gets the copy's address. They are
    // removed only after the loop, since an early removal could give the same block out again and
    // again.
    for (int i = 0; i < 16 && !reused; ++i) {
        made.push_back(OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject));
        // Compares addresses only; the freed copy is not read.
        reused = made.back() == copy;
        EXPECT_EQ(WasDestroyed(made.back()), 0) << i;
    }
    EXPECT_TRUE(reused) << "no new object was made at the copy's address";
    for (OBJ_tdst_GameObject *o : made) OBJ_GameObject_Remove(o);

    OBJ_tdst_GameObject *level = ScriptObject(Instance());
    OBJ_Destroy_C(level);
    EXPECT_EQ(WasDestroyed(level), 1) << "for the rest of the engine frame";
    // Plays the part of the change of frame, after which the same object no longer reads as
    // destroyed.
    AI_DestroyedList_Reset();
    EXPECT_EQ(WasDestroyed(level), 0) << "the next frame";
}

// The loop bound is inclusive, so there is one object more than the list can hold. The one at
// index AI_C_MaxDestroyed - 1 takes the last place, and the one after it is destroyed without
// being recorded.
TEST_F(ObjectLife, theListHoldsTwoHundredAndLaterDestructionsStillHappen) {
    std::vector<OBJ_tdst_GameObject *> objects;
    for (int i = 0; i <= AI_C_MaxDestroyed; ++i) objects.push_back(ScriptObject(Instance()));
    for (OBJ_tdst_GameObject *o : objects) OBJ_Destroy_C(o);
    EXPECT_EQ(AI_gi_DestroyedCount, AI_C_MaxDestroyed);
    EXPECT_EQ(WasDestroyed(objects[AI_C_MaxDestroyed - 1]), 1);
    EXPECT_EQ(WasDestroyed(objects.back()), 0) << "not recorded";
    EXPECT_TRUE(objects.back()->ul_ControlFlags & kDisabled) << "but destroyed";
}

// The object is not freed, so reading it after the call is valid. Its link follows the level
// father: it stays when that father is set and goes when it is null.
TEST_F(ObjectLife, aLevelObjectIsSwitchedOffAndKeepsItsLevelLink) {
    OBJ_tdst_GameObject *father = ScriptObject(Instance());
    for (bool fromLevel : {true, false}) {
        SCOPED_TRACE(fromLevel ? "level link" : "script link");
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
        AttachTo(o, father, fromLevel);
        WOR_AddObjectToDisplay(o, World);
        ASSERT_TRUE(o->ul_ControlFlags & kShown);
        EXPECT_EQ(OBJ_Destroy_C(o), 1000);
        EXPECT_EQ(o->ul_ControlFlags & (kHidden | kDisabled), kHidden | kDisabled);
        EXPECT_FALSE(o->ul_ControlFlags & (kShown | kListed)) << "out of the display and active lists";
        EXPECT_TRUE(InTable(o)) << "stays in memory and in its world";
        EXPECT_EQ(bool(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy), fromLevel);
        EXPECT_EQ(o->pst_Base->pst_Hierarchy != nullptr, fromLevel);
    }
}

// The node after 8113 adds one to a variable, so 0 shows that the list was cut short and 1 that it
// ran on. The abort code is expected only when the running object destroys itself.
TEST_F(ObjectLife, destroyingItselfStopsTheTrackAtOnce) {
    for (bool self : {true, false}) {
        SCOPED_TRACE(self ? "itself" : "another object");
        AI_tdst_Instance *instance = Instance();
        OBJ_tdst_GameObject *me = ScriptObject(instance);
        OBJ_tdst_GameObject *other = ScriptObject(Instance());
        Builder list;
        // Points the call at the other object, so the running object survives and its track goes
        // on.
        if (!self) list.Constant(kObject, Word(other)).Keyword(2054);
        list.Call(8113).Var(kInt, 0).Keyword(2203);
        AI_tdst_Node *end = RunAsTrack(instance, me, list);
        EXPECT_EQ(end == AI_Code(AI_C_Code_Abort), self);
        EXPECT_EQ(VarInt(instance, 0), self ? 0 : 1) << "the node after the call";
        EXPECT_TRUE((self ? me : other)->ul_ControlFlags & kDisabled);
    }
    // With Self as the current object, the direct call counts as an object destroying itself and
    // gives 6, where the level object in the test before gave 1000.
    AI_gpst_CurrentGameObject = Self;
    EXPECT_EQ(OBJ_Destroy_C(Self), 6);
}

// Only the low byte of the mode counts: 0x1FE is taken as 0xFE and runs the callbacks, while 13
// and 0xFD run none. Each mode gets its own instance, so its counters are not mixed with those of
// another.
TEST_F(ObjectLife, reinitRunsTheActivationCallbacksForTheTwoTopModes) {
    CountingCallbacks();
    struct Case {
        int32_t mode;
        int32_t runs;
    };
    for (const Case c : {Case{0xFF, 1}, Case{0xFE, 1}, Case{0x1FE, 1}, Case{13, 0}, Case{0xFD, 0}}) {
        SCOPED_TRACE(c.mode);
        AI_tdst_Instance *instance = Instance();
        OBJ_tdst_GameObject *o = ScriptObject(instance);
        On(o, [&](Builder &l) { l.Int(c.mode).Call(8114); });
        EXPECT_EQ(AI_gi_StackLevel, 0);
        EXPECT_EQ(VarInt(instance, 4), c.runs) << "kind 5";
        EXPECT_EQ(VarInt(instance, 0), c.runs) << "kind 4";
    }
}

TEST_F(ObjectLife, worldTableAndSameWorld) {
    OBJ_tdst_GameObject *listed = ScriptObject(Instance());
    OBJ_tdst_GameObject *loose = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    EXPECT_EQ(IntOn(listed, [](Builder &l) { l.Call(8160); }), 1);
    EXPECT_EQ(IntOn(loose, [](Builder &l) { l.Call(8160); }), 0);
    EXPECT_EQ(AI_EvalFunc_OBJInWorldTable_C(nullptr), 0);
    EXPECT_EQ(IntOn(listed, [&](Builder &l) { l.Int(Word(Self)).Call(8476); }), 1);
    EXPECT_EQ(IntOn(listed, [&](Builder &l) { l.Int(Word(loose)).Call(8476); }), 0);
    OBJ_tdst_GameObject *loose2 = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    EXPECT_EQ(AI_EvalFunc_OBJSameWorld_C(loose, loose2), 1) << "two objects without a world";
    WOR_tdst_World *saved = WOR_gpst_CurrentWorld;
    // The answer must come from the worlds of the two objects alone, so it stays 1 with no current
    // world. The pointer is put back straight after the call.
    WOR_gpst_CurrentWorld = nullptr;
    EXPECT_EQ(AI_EvalFunc_OBJSameWorld_C(listed, Self), 1) << "whatever world is current";
    WOR_gpst_CurrentWorld = saved;
    // An unknown key changes nothing.
    AI_EvalFunc_OBJWorldChange_C(listed, 0x7123456);
    EXPECT_EQ(listed->pst_World, World);
    OBJ_GameObject_Remove(loose);
    OBJ_GameObject_Remove(loose2);
}

// Leaving swaps kListed for kOutOfLists and returning swaps them back, so at most one of the two
// is set at each check. An object with the keep flag ignores the request to leave.
TEST_F(ObjectLife, scriptsTakeObjectsOutOfTheWorldListsAndBack) {
    OBJ_tdst_GameObject *o = ScriptObject(Instance());
    OBJ_tdst_GameObject *kept = ScriptObject(Instance());
    kept->ul_ControlFlags |= OBJ_C_ControlFlag_KeepInLists;
    On(kept, [](Builder &l) { l.Call(8478); });
    EXPECT_EQ(kept->ul_ControlFlags & (kListed | kOutOfLists), kListed) << "never leaves the lists";
    On(o, [](Builder &l) { l.Call(8478); });
    EXPECT_EQ(o->ul_ControlFlags & (kListed | kOutOfLists), kOutOfLists);
    EXPECT_FALSE(PairTable_FindEntry(&World->st_ActivObjects, Mem_PtrToWord(o)));

    // Cleared by hand, so that the 1 afterwards can only come from the return call.
    World->i_BroadPhaseRebuild = 0;
    On(o, [](Builder &l) { l.Call(8479); });
    EXPECT_EQ(o->ul_ControlFlags & (kListed | kOutOfLists), kListed);
    EXPECT_EQ(World->i_BroadPhaseRebuild, 1);

    // A disabled object loses the bit but stays out of the lists.
    AI_EvalFunc_OBJWorldListsLeave_C(o);
    // Written straight into the word and not through OBJ_SetControlFlags, so no list handling runs
    // here and the return call alone decides.
    o->ul_ControlFlags |= kDisabled;
    World->i_BroadPhaseRebuild = 0;
    AI_EvalFunc_OBJWorldListsReturn_C(o);
    EXPECT_EQ(o->ul_ControlFlags & (kListed | kOutOfLists), 0u);
    EXPECT_EQ(World->i_BroadPhaseRebuild, 1);
    // An object out of the lists is not taken out again.
    AI_EvalFunc_OBJWorldListsLeave_C(o);
    EXPECT_FALSE(o->ul_ControlFlags & kOutOfLists);
}

// The list runs on the other object while Self is the current one, so the pushed word shows which
// of the two the call answers with.
TEST_F(ObjectLife, meIsTheCurrentObjectAndLeavesTheCalledPair) {
    OBJ_tdst_GameObject *other = ScriptObject(Instance());
    EXPECT_EQ(IntOn(other, [](Builder &l) { l.Call(8112); }, false), Word(Self));
}

} // namespace

namespace {

using ObjectLifeDeath = ObjectLife;

// EXPECT_EXIT runs the call in a child process, so its exit does not end the test run. The child
// starts with the globals and environment set here, but this process keeps them as well and has to
// put them back.
TEST_F(ObjectLifeDeath, destroyingItselfInsideACalledFunctionEndsTheGame) {
    setenv("VANTOR_MSGBOX_ANSWERS", "ok", 1);
    AI_gi_FunctionStackLevel = 1;
    // The called and the current object are the same, which makes this the case of an object
    // destroying itself; the level of 1 above puts it inside a function.
    AI_gpst_CalledGameObject = AI_gpst_CurrentGameObject = Self;
    EXPECT_EXIT(AI_EvalFunc_OBJDestroy(nullptr), ::testing::ExitedWithCode(255),
                "The function \\[OBJ_Destroy\\] cannot be use inside a function");
    AI_gi_FunctionStackLevel = 0;
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

} // namespace

namespace {

// With the father at (10, 0, 0), the position (12, 1, 0) is stored as (2, 1, 0). Restoring applies
// the father's place again and gives (12, 1, 0).
TEST_F(ObjectLife, theInitialPositionOfAChildIsKeptRelativeToItsFather) {
    OBJ_tdst_GameObject *father = ScriptObject(Instance());
    father->pst_Matrices->T = {10, 0, 0};
    // Set along with T, so that the matrix type says it holds a translation.
    father->pst_Matrices->lType |= MATH_Ci_Translation;
    OBJ_tdst_GameObject *child = ScriptObject(Instance(), OBJ_C_IdentityFlag_HasInitialPos);
    AttachTo(child, father, true);
    const Vec at{12, 1, 0};
    OBJ_SetInitPosition(child, &at);
    ExpectVec(child->pst_Matrices[1].T, {2, 1, 0});
    OBJ_RestoreInitMatrix(child);
    ExpectVec(child->pst_Matrices[0].T, at);

    // Made without the initial-position flag, so the position goes straight into the current
    // matrix.
    OBJ_tdst_GameObject *alone = ScriptObject(Instance());
    OBJ_SetInitPosition(alone, &at);
    SCOPED_TRACE("without an initial matrix: the matrix");
    ExpectVec(alone->pst_Matrices[0].T, at);
}

} // namespace
