// The actor manager: its lists, the "who is near" queries, the companion's
// target, the hurt broadcast, the repulsion and the saved story flags.
#include <gtest/gtest.h>

#include <cmath>

#include "GlobalStateLayout.h"
#include "IO_HurtVolumeLayout.h"
#include "VellManLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "logic/combat/ActorManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using AM = SlotsActor_Manager;
using VM = SlotsVellMan;
// Pi radians. Given as the maximum angle from a direction it leaves no direction out, so the
// multi-target cases are decided by distance, mark and context alone.
constexpr float kPiTurn = 3.14159265f;

// Each test fills the manager's rows through Add, or writes a slot and its count by hand, then
// calls one procedure and reads back the out pointer, the rows and the trace counts. The steps
// inside a test build on each other: actors keep their slots, flags and messages from one query to
// the next, so moving a step changes what later ones expect.
class ActorManagerTest : public CombatArena {
protected:
    AI_tdst_Instance *Mgr() const { return Vars(actorManager); }
    // Takes the list first and the slot second, while the layout accessor wants slot before list.
    // The stored word is resolved to a pointer so that it can be compared with the objects
    // directly.
    OBJ_tdst_GameObject *Slot(int32_t list, int32_t slot) const {
        return AIModel_ResolveRef(AM::mo_ActiveActors(Mgr(), slot, list));
    }
    // List 1 is the default because the near, visible and multi-target queries below search that
    // list.
    void Add(OBJ_tdst_GameObject *actor, int32_t list = 1) { Actor_Manager_AddActor(actorManager, list, actor); }
    // Unit vector along +y. Angles in the cone and multi-target queries are measured from it.
    const MATH_tdst_Vector ahead{0.0f, 1.0f, 0.0f};
};

// Covers the rules of a row: used slots stay contiguous from 0, an actor appears once per list
// across the active and inactive rows, a row holds 50, and list numbers run from 0 to 2.
TEST_F(ActorManagerTest, ListsStayPackedAndRefuseDuplicatesOverflowAndBadListNumbers) {
    OBJ_tdst_GameObject *a = Enemy({1, 0, 0}), *b = Enemy({2, 0, 0}), *c = Enemy({3, 0, 0});
    Add(a);
    Add(a);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 1), 1) << "a duplicate add leaves one entry";
    EXPECT_EQ(Traces("The Actor is already in the Actor_Manager"), 1);
    Add(b);
    Add(c);
    // Removes from the middle. With a, b, c in slots 0 to 2, c moves into slot 1, slot 2 becomes 0
    // and the count falls from 3 to 2. Slot order is therefore not the order of adding once
    // something has been removed.
    Actor_Manager_RemoveActor(actorManager, 1, b);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 1), 2);
    EXPECT_EQ(Slot(1, 0), a);
    EXPECT_EQ(Slot(1, 1), c) << "the last entry fills the hole";
    EXPECT_EQ(AM::mo_ActiveActors(Mgr(), 2, 1), 0u);
    Actor_Manager_RemoveActor(actorManager, 1, b);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 1), 2) << "an actor in neither row is ignored";

    // The inactive row is written by hand, so the slot and its count have to be set together.
    AM::mo_InactiveActors(Mgr(), 0, 2) = AIModel_Ref(b);
    AM::mi_InactiveCount(Mgr(), 2) = 1;
    Add(b, 2);
    EXPECT_EQ(Traces("The Actor is already in the Actor_Manager with the inactive actors"), 1);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 2), 0);
    Actor_Manager_RemoveActor(actorManager, 2, b);
    EXPECT_EQ(AM::mi_InactiveCount(Mgr(), 2), 0) << "removal empties the inactive row";

    // Each add needs a new object, since a repeated one would be refused as a duplicate and the
    // row would never reach 50.
    for (int i = 0; i < Actor_Manager_C_ActiveSlots; ++i) Add(PlacedObject(0, {0, 0, 0}), 0);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 0), 50);
    OBJ_tdst_GameObject *late = PlacedObject(0, {0, 0, 0});
    Add(late, 0);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 0), 50) << "the 51st changes nothing";
    EXPECT_EQ(Traces("The {Actor_Manager} is FULL. No more actor can be added"), 1);

    // List 3 is the first number past the end. The add and the removal must each trace once and
    // leave list 1's count as it was.
    const int32_t countBefore = AM::mi_ActiveCount(Mgr(), 1);
    Add(late, 3);
    Actor_Manager_RemoveActor(actorManager, 3, a);
    EXPECT_EQ(Traces("Type Out of Bound"), 2);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 1), countBefore) << "list 3 touches nothing";
    EXPECT_EQ(AM::mi_StoryFlags(Mgr()), 0);
}

// The hero is the reference point: left and right are both 3 away, far is 8 away along +y. The
// three occupy slots 0 to 2 in that order, which decides the tie.
TEST_F(ActorManagerTest, NearestActorQueries) {
    OBJ_tdst_GameObject *left = Flyer({-3, 0, 0}), *right = Flyer({3, 0, 0}), *far = Flyer({0, 8, 0});
    for (OBJ_tdst_GameObject *e : {left, right, far}) Add(e);
    // Preset to a non-null actor, so that a null answer must have been written by the call.
    OBJ_tdst_GameObject *out = hero;
    Actor_Manager_fno_GetNearestActor(actorManager, &out, 1, hero);
    EXPECT_EQ(out, left) << "a tie keeps the earlier slot";
    // Bit 0x40 alone is enough to have left passed over, which leaves right as the nearest at the
    // same distance of 3.
    SlotsHoverFlyer::mi_AttackMode(Vars(left)) = 0x40;
    Actor_Manager_fno_GetNearestActor(actorManager, &out, 1, hero);
    EXPECT_EQ(out, right) << "status 0x44 is skipped in list 1";

    // Right lies 90 degrees off the direction, outside the cone, so far wins although it is more
    // than twice as distant.
    Actor_Manager_fno_GetNearestActorInCone(actorManager, &out, 1, hero, &ahead, kPiTurn / 4, 20.0f);
    EXPECT_EQ(out, far) << "only the one ahead lies in the cone";
    // Far is exactly 8 away and the limit is 8, so the comparison 8 < 8 fails and nobody is left.
    Actor_Manager_fno_GetNearestActorInCone(actorManager, &out, 1, hero, &ahead, kPiTurn / 4, 8.0f);
    EXPECT_EQ(out, nullptr) << "the maximum distance is strict";

    struct Case {
        int32_t list;
        OBJ_tdst_GameObject *actor;
    } refused[] = {{3, hero}, {1, nullptr}};
    for (const Case &c : refused) {
        out = hero;
        Actor_Manager_fno_GetNearestActor(actorManager, &out, c.list, c.actor);
        EXPECT_EQ(out, nullptr);
    }
    // Counted over both refusals, the bad list number as well as the null actor.
    EXPECT_EQ(Traces("Cannot check for a NULL actor"), 2);
    Actor_Manager_fno_GetNearestActor(actorManager, &out, 2, hero);
    EXPECT_EQ(out, nullptr) << "an empty list";
}

// Slot order matters here as much as distance, so the test removes and re-adds actors to change
// the order in which the query meets them.
TEST_F(ActorManagerTest, VisibleActorLooksNoFurtherThanTenAndPrefersUnmarked) {
    OBJ_tdst_GameObject *twelve = Flyer({0, 12, 0});
    Add(twelve);
    OBJ_tdst_GameObject *out = hero;
    Actor_Manager_fno_GetNearestVisibleActor(actorManager, &out, 1, hero, 15.0f);
    EXPECT_EQ(out, nullptr) << "12 units away with radius 15";

    // The second argument 0x02 is what makes a flyer marked. The marked one is at 3 and the
    // unmarked one at 4, so distance alone would choose the marked one.
    OBJ_tdst_GameObject *unmarked = Flyer({-4, 0, 0}), *marked = Flyer({3, 0, 0}, 0x02);
    OBJ_tdst_GameObject *closer = Flyer({0, 2, 0});
    Add(unmarked);
    Add(marked);
    Actor_Manager_fno_GetNearestVisibleActor(actorManager, &out, 1, hero, 6.0f);
    EXPECT_EQ(out, unmarked) << "once an unmarked one is chosen a closer marked one cannot replace it";
    // Removal moves the marked flyer into the freed slot, and the new add puts the unmarked one
    // after it. The same two actors at the same distances now give the other answer, because the
    // marked one is met first.
    Actor_Manager_RemoveActor(actorManager, 1, unmarked);
    Add(unmarked);
    Actor_Manager_fno_GetNearestVisibleActor(actorManager, &out, 1, hero, 6.0f);
    EXPECT_EQ(out, marked) << "a marked best stays before a farther unmarked one";
    Add(closer);
    Actor_Manager_fno_GetNearestVisibleActor(actorManager, &out, 1, hero, 6.0f);
    EXPECT_EQ(out, closer) << "and gives way to anybody closer";
    Actor_Manager_RemoveActor(actorManager, 1, closer);

    Flyer({0, -6, 0}); // not listed: only blocks the sight
    OBJ_tdst_GameObject *behind = Flyer({0, -9, 0});
    // With these two gone, only the flyer at 12, beyond the radius, and the one at 9 remain
    // listed, so a null answer can only come from the blocked sight.
    Actor_Manager_RemoveActor(actorManager, 1, unmarked);
    Actor_Manager_RemoveActor(actorManager, 1, marked);
    Add(behind);
    Actor_Manager_fno_GetNearestVisibleActor(actorManager, &out, 1, hero, 10.0f);
    EXPECT_EQ(out, nullptr) << "hidden behind another body";
}

TEST_F(ActorManagerTest, MultiTargetContexts) {
    // Both at range 6: the unmarked one 0.3 rad from the direction, the marked one at the edge 0.6 rad off.
    const float range = 6.0f;
    // Builds a point from an angle off +y, positive towards +x, and a distance from the origin.
    // Angle 0 is straight ahead.
    auto at = [](float angle, float distance) {
        return MATH_tdst_Vector{distance * std::sin(angle), distance * std::cos(angle), 0.0f};
    };
    // At 5.99 of 6 the marked flyer gains almost the whole pi/6, about 0.52, so its 0.6 rad counts
    // as roughly 0.08 and beats the unmarked one's 0.3. Without the gain the unmarked one would
    // win.
    OBJ_tdst_GameObject *unmarked = Flyer(at(0.3f, 3.0f)), *marked = Flyer(at(-0.6f, 5.99f), 0x02);
    Add(unmarked);
    Add(marked);
    struct Case {
        int32_t context;
        OBJ_tdst_GameObject *want;
        const char *what;
    } cases[] = {
        {3, marked, "the marked one at the edge gains pi/6"},
        {6, marked, "context 6 biases the same"},
        {1, unmarked, "context 1 refuses bit 0x02"},
        {4, nullptr, "context 4: the flyer's kind 3 is refused"},
        {0, nullptr, "context 0 looks at nothing"},
        {9, nullptr, "an unknown context refuses every candidate"},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *out = hero;
        Actor_Manager_fno_GetBestActorForMultiTarget(actorManager, &out, 1, hero, nullptr, &ahead, kPiTurn, range,
                                                     c.context);
        EXPECT_EQ(out, c.want) << c.what;
    }
    // The trace comes once for each candidate refused: context 9 meets two listed flyers, while
    // context 0 logs nothing.
    EXPECT_EQ(Traces("Unknown MultiAttack Context"), 2);
    OBJ_tdst_GameObject *out = hero;
    Actor_Manager_fno_GetBestActorForMultiTarget(actorManager, &out, 1, hero, marked, &ahead, kPiTurn, range, 3);
    EXPECT_EQ(out, unmarked) << "the excluded actor is never chosen";
    // The marked flyer is refused by context 1 and the unmarked one is 0.3 rad off, beyond the 0.2
    // allowed.
    Actor_Manager_fno_GetBestActorForMultiTarget(actorManager, &out, 1, hero, nullptr, &ahead, 0.2f, range, 1);
    EXPECT_EQ(out, nullptr) << "outside the maximum angle";
}

TEST_F(ActorManagerTest, StoryFlagsAndTheirSavedWord) {
    // The bit number wraps at 32: 33 becomes 1, and 1 << 1 gives the word 2.
    EnemyBase_fn_SetFlagBit(actorManager, 33, 1);
    EXPECT_EQ(AM::mi_StoryFlags(Mgr()), 2) << "bit 33 is bit 1";
    int32_t out = 0;
    // The answer is the bit in its place, not 0 or 1, so a caller has to test it against zero.
    EnemyBase_fn_bTestFlagBit(actorManager, &out, 1);
    EXPECT_EQ(out, 2) << "the masked bit";
    EnemyBase_fn_SetFlagBit(actorManager, 25, 1);
    EnemyBase_fn_SetFlagBit(actorManager, 1, 0);
    EXPECT_EQ(AM::mi_StoryFlags(Mgr()), 1 << 25);

    const uint32_t liveBefore = AI_Factory_LiveCount();
    Actor_Manager_fn_SaveFlags(actorManager);
    EXPECT_EQ(AI_Factory_LiveCount(), liveBefore) << "owner key -1 saves nothing";
    // From here a save has a key to go under. The restore comes first, to show that finding
    // nothing leaves the word alone instead of clearing it.
    AM::mi_OwnerKey(Mgr()) = 0x4411;
    Actor_Manager_fn_RestoreFlags(actorManager);
    EXPECT_EQ(AM::mi_StoryFlags(Mgr()), 1 << 25) << "nothing saved yet: the word stays";
    Actor_Manager_fn_SaveFlags(actorManager);
    // Cleared so that the value read next can only have come from the saved state.
    AM::mi_StoryFlags(Mgr()) = 0;
    Actor_Manager_fn_RestoreFlags(actorManager);
    EXPECT_EQ(AM::mi_StoryFlags(Mgr()), 1 << 25) << "restored under the owner key";
}

TEST_F(ActorManagerTest, CompanionTargetRules) {
    // The companion stands at (0, -2); the hero at the origin. The models are
    // known before the first query, as a loaded world's are.
    OBJ_tdst_GameObject *side = Flyer({6, -2, 0}), *away = Flyer({0, -8, 0});
    // A reference into the combat manager's variables: assigning to it changes the number of
    // enemies remaining that the query reads. At 0 the answer is null, whereas a companion with
    // nobody to attack is answered with herself.
    int32_t &fighting = SlotsCombatMgr::mi_Remaining(Vars(combatManager));
    OBJ_tdst_GameObject *out = hero;
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, nullptr) << "no fight";
    fighting = 1;
    SlotsGlobalState::mi_FightStage(Vars(globalState)) = 7;
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, companion) << "stage 7 with one enemy: she holds back";
    // Stage 7 stays set to the end, but with two enemies it no longer holds her back, so this
    // answer is due to the fight state alone.
    fighting = 2;
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 1;
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, companion) << "the manager runs its own fight";
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 0;

    // Both flyers are 6 from the companion, so distance cannot decide. Seen from her the hero is
    // towards +y, side is 90 degrees from him and away 180.
    Add(side);
    Add(away);
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, away) << "the enemy farthest in angle from the hero";
    SlotsVantor::mo_CombatTarget(Vars(hero)) = AIModel_Ref(away);
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, away) << "the hero's target may be a flyer";
    // With this value at 0 a flyer counts as having no life left. Both remain listed, and away
    // remains the hero's target, yet neither is chosen.
    SlotsHoverFlyer::mf_Param19(Vars(away)) = 0.0f;
    SlotsHoverFlyer::mf_Param19(Vars(side)) = 0.0f;
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, companion) << "seen but none with life left";
    // Two units from the companion, inside her 3-unit reach, and the only listed flyer whose life
    // was not set to 0.
    OBJ_tdst_GameObject *close = Flyer({2, -2, 0});
    Add(close);
    Actor_Manager_fno_GetCompanionTarget(actorManager, &out);
    EXPECT_EQ(out, close) << "a living enemy in her 3-unit cone first";
}

TEST_F(ActorManagerTest, RepulsionMovesSoldiersOnlyAndHurtBroadcastCountsWhatItTouches) {
    OBJ_tdst_GameObject *soldier = Enemy({2, 0, 0}), *flyer = Flyer({-2, 0, 0}), *far = Enemy({0, 9, 0});
    OBJ_tdst_GameObject *high = Enemy({0, 2, 5});
    for (OBJ_tdst_GameObject *e : {soldier, flyer, far, high}) Add(e);
    const MATH_tdst_Vector centre{0, 0, 0};
    // After the centre come the reach 4, the push time 3, the push speed 7 and the height band
    // from -1 to 1. The second argument is the actor to leave out.
    fn_Repulse_At(actorManager, nullptr, &centre, 4.0f, 3.0f, 7.0f, -1.0f, 1.0f);
    EXPECT_EQ(VM::mi_Pushing(Vars(soldier)), 1) << "the soldier in reach and height";
    // The stored velocity is only a unit direction, (2, 0, 0) divided by its length 2. The speed
    // is kept apart in its own slot.
    EXPECT_FLOAT_EQ(VM::mv_PushVelocity(Vars(soldier)).x, 1.0f) << "away from the centre";
    EXPECT_FLOAT_EQ(VM::mf_PushTime(Vars(soldier)), 3.0f);
    EXPECT_FLOAT_EQ(VM::mf_PushSpeed(Vars(soldier)), 7.0f);
    EXPECT_EQ(VM::mi_Pushing(Vars(far)), 0) << "out of reach";
    EXPECT_EQ(VM::mi_Pushing(Vars(high)), 0) << "out of the height band";
    EXPECT_EQ(Traces("AI Error: {fn_Repulse_At} Unsupported Actor. "), 1) << "the flyer";
    // The first call left this at 1. It is cleared so that a 0 afterwards shows the exclusion at
    // work.
    VM::mi_Pushing(Vars(soldier)) = 0;
    fn_Repulse_At(actorManager, soldier, &centre, 4.0f, 3.0f, 7.0f, -1.0f, 1.0f);
    EXPECT_EQ(VM::mi_Pushing(Vars(soldier)), 0) << "the excluded actor";

    // Starts at -1 so that the 0 expected below has to be written by the call.
    int32_t sent = -1;
    OBJ_tdst_GameObject *source = ModelObject<SlotsIO_HurtVolume>(0);
    Place(source, {50, 50, 0});
    const float bv[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(source->pst_BV, bv, sizeof bv);
    Actor_Manager_fn_HurtActorsTouching(actorManager, &sent, source);
    EXPECT_EQ(sent, 0);
    Place(source, {2, 0, 0});
    Add(hero, 0);
    Actor_Manager_fn_HurtActorsTouching(actorManager, &sent, source);
    EXPECT_EQ(sent, 1) << "the soldier it touches";
    // An assertion that ends the test, because the next line dereferences the message it takes
    // from the queue.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(soldier), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(soldier)->i_Id, 1) << "the volume's hurt message";
}

TEST_F(ActorManagerTest, StartUpClearsTheRowsAndTellsGlobalState) {
    // Stale contents for the start-up to meet: a slot in the middle of row 2 and a count with no
    // matching entries in row 1.
    AM::mo_ActiveActors(Mgr(), 7, 2) = 99;
    AM::mi_ActiveCount(Mgr(), 1) = 3;
    AI_tdst_Function *init = BindFunction(Actor_Manager_C_InitKey, Actor_Manager_InitTrack);
    Vars(actorManager)->apst_TrackFunction[0] = init;
    Pass();
    EXPECT_EQ(AM::mo_ActiveActors(Mgr(), 7, 2), 0u);
    EXPECT_EQ(AM::mi_ActiveCount(Mgr(), 1), 3) << "the counts keep their values";
    EXPECT_EQ(SlotsGlobalState::mi_ActorManager(Vars(globalState)), 1);
    EXPECT_EQ(Traces("Actor_Manager->Init"), 0);
    EXPECT_EQ(Vars(actorManager)->apst_TrackFunction[0], nullptr) << "it runs once";
    // List 2 is used because list 1's count is still 3 from above. The soldier lands in slot 0,
    // and a second clearing of the rows would lose it.
    OBJ_tdst_GameObject *soldier = Soldier({4, 0, 0});
    Add(soldier, 2);
    Pass();
    EXPECT_EQ(AIModel_ResolveRef(AM::mo_ActiveActors(Mgr(), 0, 2)), soldier) << "a later pass keeps the rows";

    Enemy_fn_UpdateAttackHistory(actorManager, 0, hero);
    EXPECT_EQ(AIModel_ResolveRef(AM::mo_AttackHistory(Mgr(), 0)), hero);
    // The history takes indices 0 to 2. Index 3 is refused with the same trace as a bad list
    // number.
    Enemy_fn_UpdateAttackHistory(actorManager, 3, hero);
    EXPECT_EQ(Traces("Type Out of Bound"), 1);
}

} // namespace
