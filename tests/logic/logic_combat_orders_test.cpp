// The combat library's order queue, weapons and allies, and the combat
// manager's attack timers and listed-actor search.
#include <gtest/gtest.h>

#include <cstring>

#include "CombatMgrLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/world_change.h"
#include "logic/combat/CombatManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/combat_arena.h"

namespace {

using OA = SlotsCombatActor;
using OM = SlotsCombatMgr;
using namespace CombatActor;

// Most tests act on one enemy at (0, 5, 0) and read the queue, weapons and lists straight from its
// variables, fetched once after the arena is set up.
class CombatOrdersTest : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        enemy = Enemy({0.0f, 5.0f, 0.0f});
        vars = Vars(enemy);
    }
    // The float carries the time the order was built, which the expiry test measures its age from;
    // the object it is about may be null.
    static AI_tdst_Message Order(int32_t kind, OBJ_tdst_GameObject *about = nullptr, float built = 0.0f) {
        AI_tdst_Message m{};
        m.i_Id = C_CombatOrderId;
        m.i_Int1 = kind;
        m.f_Float1 = built;
        m.st_Second = Ref32::Of(about);
        return m;
    }
    // A free slot has message id 0, so the id is tested along with the kind; the kind alone could
    // match what an empty slot holds.
    int Pending(int32_t kind) const {
        int n = 0;
        for (int32_t s = 0; s < C_PendingOrders; ++s)
            n += OA::am_Orders(vars, s).i_Id != 0 && OA::am_Orders(vars, s).i_Int1 == kind;
        return n;
    }
    OBJ_tdst_GameObject *enemy = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(CombatOrdersTest, PostingReplacesByKindAndLosesTheSixth) {
    const AI_tdst_Message first = Order(2, hero), second = Order(2, companion), move = Order(1);
    fn_PostCombatOrder(enemy, &first);
    fn_PostCombatOrder(enemy, &second);
    EXPECT_EQ(Pending(2), 1) << "a kind 2 over a pending kind 2 replaces it";
    EXPECT_EQ(OA::am_Orders(vars, 0).st_Second.ul_Word, AIModel_Ref(companion));
    EXPECT_EQ(OA::mi_OrderCount(vars), 1);

    // The count is kept apart from the slots, so both have to be cleared to get an empty queue.
    for (int32_t s = 0; s < C_PendingOrders; ++s) OA::am_Orders(vars, s) = {};
    OA::mi_OrderCount(vars) = 0;
    fn_PostCombatOrder(enemy, &move);
    fn_PostCombatOrder(enemy, &first);
    EXPECT_EQ(Pending(1), 1);
    EXPECT_EQ(Pending(2), 1) << "over a pending kind 1 it takes a free slot";
    EXPECT_EQ(OA::mi_OrderQueued(vars), 1);

    // Unlike kind 2, a kind 1 does not replace a pending kind 1: the two orders already held and
    // these three moves fill all five places.
    for (int i = 0; i < 3; ++i) fn_PostCombatOrder(enemy, &move);
    EXPECT_EQ(OA::mi_OrderCount(vars), 5);
    const AI_tdst_Message third = Order(3);
    fn_PostCombatOrder(enemy, &third);
    EXPECT_EQ(Traces("No more place for message"), 1);
    EXPECT_EQ(OA::mi_OrderCount(vars), 5) << "the sixth is lost and not counted";
    EXPECT_EQ(Pending(3), 0);

    AI_tdst_Message wrong = Order(1);
    // The kind is a valid one, so it is the message id that gets this order refused.
    wrong.i_Id = 7;
    fn_PostCombatOrder(enemy, &wrong);
    EXPECT_EQ(Traces("Invalid use of the Combat Order message"), 1);
}

// An order its builder could not make (an empty message, as a move order
// without a network gives) is traced and holds no slot: the count stays with
// the orders held, so posting it again and again never fills the queue.
TEST_F(CombatOrdersTest, AnEmptyOrderIsTracedAndNeitherQueuedNorCounted) {
    const AI_tdst_Message empty{}, move = Order(1);
    fn_PostCombatOrder(enemy, &move);
    // Two more posts than the queue has places: if an empty order took a place or raised the
    // count, the trace about a full queue would appear.
    for (int i = 0; i < C_PendingOrders + 2; ++i) fn_PostCombatOrder(enemy, &empty);
    EXPECT_EQ(Traces("Invalid use of the Combat Order message"), C_PendingOrders + 2);
    EXPECT_EQ(Traces("No more place for message"), 0);
    EXPECT_EQ(OA::mi_OrderCount(vars), 1);
    EXPECT_EQ(Pending(1), 1);

    // The update takes the order out of the queue and leaves it in mm_NextOrder, which is why the
    // count falls to 0 while the order is still to be carried out.
    fn_UpdateTargetMessage(enemy, 0, 0);
    EXPECT_EQ(OA::mi_OrderCount(vars), 0) << "the one order taken, the queue reads empty";
    EXPECT_EQ(OA::mm_NextOrder(vars).i_Int1, 1);
}

// An order passes through three places: posting puts it in the queue, the update drops the old
// ones and moves one to mm_NextOrder, and the store makes that the current order and starts its
// track.
TEST_F(CombatOrdersTest, UpdateExpiresOldOrdersThenChoosesAndStorePromotes) {
    RealStep = 1.0f;
    // The clock has to be past 11 s, so that the older order below can carry a build time after
    // the start.
    for (int i = 0; i < 20; ++i) Frame(); // 20 s in
    const float now = AI_EvalFunc_TIMEGet_C();
    // At 11 s and 1 s of age the two orders lie on both sides of the expiry limit. The old one is
    // posted first, so being first in the queue does not save it.
    const AI_tdst_Message old = Order(3, hero, now - 11.0f), fresh = Order(2, companion, now - 1.0f);
    fn_PostCombatOrder(enemy, &old);
    fn_PostCombatOrder(enemy, &fresh);
    OA::mi_OrdersExpire(vars) = 1;
    fn_UpdateTargetMessage(enemy, 0, 0);
    EXPECT_EQ(OA::mi_OrderCount(vars), 0) << "the old one expired, the fresh one taken";
    EXPECT_EQ(OA::mm_NextOrder(vars).i_Int1, 2) << "the fresh order waits as the next one";

    // The key is bound without a body because the test just compares which function ends up in
    // track slot 4.
    AI_tdst_Function *kind2 = BindFunction(C_OrderTrackKind2, nullptr);
    // The store does all of this in one call: it moves the next order to the current one, takes
    // over its kind and target and sets the track.
    fn_StoreTargetMessage(enemy);
    EXPECT_EQ(OA::mi_OrderReplaced(vars), 1);
    EXPECT_EQ(OA::mm_CurrentOrder(vars).i_Int1, 2);
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_OrderTarget(vars)), companion) << "kind 2 takes its object as target";
    EXPECT_EQ(vars->apst_TrackFunction[4], kind2);
    EXPECT_EQ(OA::mi_OrderKind(vars), 2);
    // The value starts at 1, so the 0 below must have been written by the call.
    int32_t waits = 1;
    fni_IsNextOrderWaiting(enemy, &waits);
    EXPECT_EQ(waits, 0);
    // With no order waiting the replaced word goes back to 0: it tells about the latest store, not
    // about the order's whole life.
    fn_StoreTargetMessage(enemy);
    EXPECT_EQ(OA::mi_OrderReplaced(vars), 0) << "nothing new";

    fn_UpdateTargetMessage(enemy, 0, 0);
    // The hero's actor message for an enemy that supports no approach kind is refused with a trace.
    EXPECT_EQ(Traces("Error: Invalid Message"), 0) << "a current order and no refresh";
    fn_UpdateTargetMessage(enemy, 1, 0);
    EXPECT_EQ(Traces("Error: Invalid Message"), 1) << "a refresh asks the hero";

    // Kind 9 has no transition, so applying it ends in a trace.
    AI_tdst_Message odd = Order(9);
    fn_ApplyCombatOrder(enemy, &odd);
    EXPECT_EQ(Traces("AI Error: Unknown Transition Behavior to used"), 1);
}

TEST_F(CombatOrdersTest, ANewTargetOfTheSameKindTakesItsTargetVectorsAndBestPosition) {
    // The zone reference and the new target stand at the origin: a best target position taken without a target
    // (towards the zone reference) or with the new one (its position) is traced as null.
    constexpr const char *kNullBest = "AI Error: Cannot have a NullVector as The Best Target Position";
    Place(companion, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *zone = PlacedObject(0, {0, 0, 0});
    OA::mo_ZoneReference(vars) = AIModel_Ref(zone);
    // The current order is written directly, so the orders posted below meet a current one of the
    // same kind and are taken over by the update without a store.
    OA::mm_CurrentOrder(vars) = Order(2, hero);
    const AI_tdst_Message same = Order(2, hero), other = Order(2, companion);
    fn_PostCombatOrder(enemy, &same);
    fn_UpdateTargetMessage(enemy, 0, 0);
    EXPECT_EQ(Traces(kNullBest), 0) << "the same object";
    EXPECT_EQ(OA::mo_Target(vars), 0u) << "no new target vectors for the same object";
    // The replaced order is kept as the previous one even though the object has not changed.
    EXPECT_EQ(OA::mm_PreviousOrder(vars).st_Second.ul_Word, AIModel_Ref(hero));
    fn_PostCombatOrder(enemy, &other);
    // Same kind but a new object: now the target vectors are taken as well, and the one trace
    // shows that the best position was worked out from the companion's place at the origin.
    fn_UpdateTargetMessage(enemy, 0, 0);
    EXPECT_EQ(AIModel_ResolveRef(OA::mm_CurrentOrder(vars).st_Second.ul_Word), companion);
    EXPECT_EQ(Traces(kNullBest), 1) << "the new object's position";
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_Target(vars)), companion) << "the target vectors follow the new object";
    EXPECT_EQ(OA::mi_OrderCount(vars), 0);
}

// Weapons sit in places 0 and 2 with place 1 empty, so hiding and destroying must go on past a
// gap.
TEST_F(CombatOrdersTest, WeaponsHideDestroyAndChannels) {
    OBJ_tdst_GameObject *a = PlacedObject(0, {0, 0, 0}), *b = PlacedObject(0, {0, 0, 0});
    OA::mo_Weapons(vars, 0) = AIModel_Ref(a);
    OA::mo_Weapons(vars, 2) = AIModel_Ref(b);
    OA::mi_WeaponHitActive(vars, 0) = OA::mi_WeaponHitActive(vars, 2) = 1;
    fn_HideOrDestroyWeapons(enemy, 0);
    EXPECT_EQ(Traces("Hide Weapon"), 0) << "no weapons attached";
    // The attached word is the gate: without it the call does nothing, although both places hold a
    // weapon.
    OA::mi_WeaponsAttached(vars) = 1;
    fn_HideOrDestroyWeapons(enemy, 0);
    EXPECT_EQ(Traces("Hide Weapon"), 2);
    for (OBJ_tdst_GameObject *w : {a, b}) EXPECT_TRUE(w->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible);
    EXPECT_EQ(OA::mi_WeaponHitActive(vars, 0), 0);
    // Hiding kept the references, so the destroying call still finds both weapons; it then empties
    // the places and clears the attached word.
    fn_HideOrDestroyWeapons(enemy, 1);
    EXPECT_EQ(Traces("Destroy Weapon"), 2);
    EXPECT_EQ(OA::mo_Weapons(vars, 0), 0u);
    EXPECT_EQ(OA::mo_Weapons(vars, 2), 0u);
    EXPECT_EQ(OA::mi_WeaponsAttached(vars), 0);

    // The answer is the place whose channel matches, 1 for channel 12. A channel that is not
    // listed gives -1 and a trace, so a caller has to check before using it as an index.
    OA::ai_WeaponChannels(vars, 1) = 12;
    int32_t index = 0;
    fni_GetWeaponChannelIndex(enemy, &index, 12);
    EXPECT_EQ(index, 1);
    fni_GetWeaponChannelIndex(enemy, &index, 13);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Traces("AI Error: Enemy is trying to use a invalid Weapon channel"), 1);

    // One trace comes from each of the three weapon places, as none has a template.
    VellEnemy_fn_AttachWeapons(enemy);
    EXPECT_EQ(Traces("There is no weapon assocaiated to the Left"), 3) << "no templates";
    fn_SetWord1543(enemy);
    EXPECT_EQ(OA::mf_Word1543(vars), 7.0f);
}

// One blow is followed through its effects: the entry in the taken list, the hurt message, the
// reaction, the rebound action and the manager's hit count.
TEST_F(CombatOrdersTest, TakingATargetRecordsItAndReactsByTheHit) {
    AI_EvalFunc_ACTActionSet_C(enemy, 5);
    ACT_tdst_ActionItem &item = ANI_ObjectAnim(enemy)->pst_ActionKit->dpst_Actions[5]->dst_Items[0];
    // The hit level starts at bit 7 of the item word, so level 2 is stored as 0x100.
    item.uw_ItemWord = uint16_t(2 << 7); // hit level 2
    // Parameter d has the same shift in the flags: 3 becomes 0x180 and comes back as i_ParamD 3 in
    // the hurt word.
    SlotsVellMan::mi_NextItemFlags(vars) = 3 << 7; // the blow's parameter d, as the combo track stores it
    HeroAnswers(70); // the hero guarding: a reaction that takes the hit
    int32_t added = 0;
    // The manager counts hits on its own targets alone, so the hero has to be one before the blow.
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    // The clock is set by hand to a value that can be recognised as the time of the last hit.
    GameTime = 4.0f;
    fn_TakeTarget(enemy, hero);
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_TakenTargets(vars, 0)), hero);
    EXPECT_EQ(OA::mi_HitReaction(vars), 70);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1) << "the blow's hurt message";
    const AI_tdst_Message blow = *AI_EvalFunc_MSGGetLast_C(hero);
    EXPECT_EQ(blow.i_Id, 1);
    EXPECT_EQ(blow.st_Sender.As<OBJ_tdst_GameObject>(), enemy);
    EXPECT_EQ(Hurt_WordUnpack(blow.i_Int1).i_Type, 4) << "a weapon blow";
    EXPECT_EQ(Hurt_WordUnpack(blow.i_Int1).i_ParamD, 3);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), 92);
    EXPECT_EQ(AIModel_FindStub("VellEnemy_fn_EngageTarget")->ul_Calls, 1u);
    EXPECT_EQ(SlotsCombatMgr::mt_HitCount(Vars(combatManager), 0), 1) << "the manager counts the hero attacked";
    EXPECT_EQ(SlotsCombatMgr::mf_LastHitTime(Vars(combatManager)), 4.0f);

    // The hero is already recorded and the enemy is still in action 92, so neither a second entry
    // nor a second hurt message may come of this.
    fn_TakeTarget(enemy, hero);
    EXPECT_EQ(OA::mo_TakenTargets(vars, 1), 0u) << "recorded once";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0) << "no second hit during action 92 (the first was taken out)";

    // A blocked blow plays the listed count of the requested action.
    HeroAnswers(0);
    OA::ai_ListedActions(vars, 0) = 25;
    OA::ai_ListedActionCount(vars, 0) = 7;
    // The low half of the request names action 25, which is looked up in the list; the count
    // stored beside it, 7, is what gets played. The upper bits take no part in the match.
    OA::mi_RequestedAction(vars) = 0x30000 | 25;
    fn_TakeTarget(enemy, hero);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), 7);

    // The hero holds one of the ten history places, so nine more targets fill it without a trace
    // and the next one has no place.
    for (int i = 0; i < 9; ++i) fn_TakeTarget(enemy, PlacedObject(0, {0, 0, 0}));
    EXPECT_EQ(Traces("ZDE history is out of bound"), 0);
    OBJ_tdst_GameObject *eleventh = PlacedObject(0, {0, 0, 0});
    fn_TakeTarget(enemy, eleventh);
    EXPECT_EQ(Traces("ZDE history is out of bound. Need to use a bigger array"), 1);
    for (int i = 0; i < 10; ++i) EXPECT_NE(AIModel_ResolveRef(OA::mo_TakenTargets(vars, i)), eleventh);
    fn_ClearCombatSlots(enemy);
    EXPECT_EQ(OA::mo_TakenTargets(vars, 9), 0u);
}

// Whatever the target answers, a blow that reaches it sends it the hurt: a
// guard that can stop the blow (the hero's 70 and 230 with the item's break bits
// clear) makes the actor rebound (92); a target out of guard, or a blow its
// guard cannot stop, is sent the hurt and the actor goes on with the listed
// count of its requested action.
TEST_F(CombatOrdersTest, TakingATargetSendsItTheBlowGuardedOrNot) {
    OA::mi_TargetLocked(vars) = 1; // may always take: the reaction alone decides
    OA::ai_ListedActions(vars, 0) = 25;
    OA::ai_ListedActionCount(vars, 0) = 7;
    ACT_tdst_ActionItem &item = ANI_ObjectAnim(enemy)->pst_ActionKit->dpst_Actions[5]->dst_Items[0];
    // The guards 70 and 230 rebound the actor to 92 with clear bits. 0x400 breaks the 70 and 0x800
    // the 230, and the actor then plays 7, as it does against the unguarded 0, 50 and 110.
    const struct {
        int32_t reaction;
        uint16_t breakBits;
        int32_t action; // the actor's action after the blow
    } cases[] = {{0, 0, 7}, {50, 0, 7}, {110, 0, 7}, {70, 0, 92},
                 {230, 0, 92}, {70, 0x400, 7}, {230, 0x800, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reaction);
        HeroAnswers(c.reaction);
        // The case before left the actor in 7 or 92, so it goes back to action 5, whose item
        // carries the break bits under test.
        AI_EvalFunc_ACTActionSet_C(enemy, 5);
        OA::mi_RequestedAction(vars) = 0x30000 | 25;
        item.uw_ItemWord = uint16_t(c.breakBits | 1 << 4);
        // The hero is still listed as taken from the case before, and a recorded target may be
        // passed over; the list is emptied so that each blow is a first one.
        fn_ClearCombatSlots(enemy);
        while (AI_EvalFunc_MSGCount_C(hero) > 0) AI_EvalFunc_MSGTakeAt_C(hero, 0);
        fn_TakeTarget(enemy, hero);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1) << "break bits " << c.breakBits;
        const AI_tdst_Message blow = *AI_EvalFunc_MSGGetLast_C(hero);
        EXPECT_EQ(blow.i_Id, 1);
        EXPECT_EQ(blow.st_Sender.As<OBJ_tdst_GameObject>(), enemy);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), c.action) << "break bits " << c.breakBits;
    }
}

// Each hit level plays its own sound, one for the companion (AI global 1) and
// one for any other target, and a blocked blow the blocked sound. Only the
// expected key is bound to a playable event; every other sound key names no
// record, so the one effect remembered proves which key was played.
TEST_F(CombatOrdersTest, TakingATargetPlaysTheHitSoundOfTheLevelAndTarget) {
    constexpr uint32_t kSoundKeys[] = {0xf0120014, 0xf0120015, 0xf0120016, 0xf0030024,
                                       0xf0030025, 0xf0030041, 0xf0030040};
    constexpr uint32_t kNoRecord = 0x60068; // not an aligned arena word: the play is refused
    SoundEvent *event = PlayableSoundEvent();
    const uint32_t word = Mem_PtrToWord(event);
    OA::mi_TargetLocked(vars) = 1; // may always take: the reaction alone decides
    // AI global 1 stands in for the companion: a soldier whose dispatch answers 230.
    OBJ_tdst_GameObject *second = Enemy({2, 0, 0});
    // The sound choice compares the target with AI global 1, so setting it makes this soldier the
    // companion.
    AI_EvalFunc_AIGlobalSet_C(second, 1);
    SlotsVellMan::mi_Slowed(Vars(second)) = 230;
    HeroAnswers(230);
    // For the companion, levels 3 and 4 give the same sounds as 0 and 1; for any other target 0, 1
    // and 7 share 0xf0030024. A blocked blow ignores both level and target.
    struct Case {
        int32_t i_Level;
        bool b_Companion, b_Blocked;
        uint32_t ul_Sound; // 0: none plays
    } cases[] = {
        {0, true, false, 0xf0120014},  {0, false, false, 0xf0030024}, {1, true, false, 0xf0120015},
        {1, false, false, 0xf0030024}, {2, true, false, 0xf0120016},  {2, false, false, 0xf0030025},
        {3, true, false, 0xf0120014},  {3, false, false, 0xf0030041}, {4, true, false, 0xf0120015},
        {7, false, false, 0xf0030024},          {2, true, true, 0xf0030040},   {1, false, true, 0xf0030040},
    };
    ACT_tdst_ActionItem &item = ANI_ObjectAnim(enemy)->pst_ActionKit->dpst_Actions[5]->dst_Items[0];
    for (const Case &c : cases) {
        // All keys are bound again in each round, so the key that was playable in the round before
        // cannot play now.
        for (uint32_t key : kSoundKeys) EXPECT_TRUE(AIModel_BindKey(key, key == c.ul_Sound ? word : kNoRecord));
        ++ENG_gul_ReferenceGeneration; // as a list load would: the keys resolve again
        AI_EvalFunc_ACTActionSet_C(enemy, 5);
        // The level and the blocked bit share one word without touching: the highest level used,
        // 7, gives 0x380 and stays below 0x400. A blocked level 2 is 0x500.
        item.uw_ItemWord = uint16_t(c.i_Level << 7 | (c.b_Blocked ? 0x400 : 0));
        // The effects add up over the rounds, so the test looks at the growth: one for the
        // expected key, and a wrong key would add none.
        const int effects = SNDITF_EffectCount();
        fn_TakeTarget(enemy, c.b_Companion ? second : hero);
        EXPECT_EQ(SNDITF_EffectCount(), effects + (c.ul_Sound ? 1 : 0))
            << "level " << c.i_Level << (c.b_Companion ? " companion" : " other") << (c.b_Blocked ? " blocked" : "");
        // No action is listed here for the actor to go on with, so a blow the guard cannot stop
        // leaves it in action 5, while a stopped one gives the rebound 92.
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), c.b_Blocked ? 5 : 92) << "level " << c.i_Level;
    }
    SNDITF_SoundOn = 0;
    // The test owns the event it made and frees it itself, after switching the sound off.
    SND_fn_vFreeSnd(event);
}

// When nothing is met, or the reference is null, the answer is left unwritten and the 5 survives,
// so a caller has to give it a starting value.
TEST_F(CombatOrdersTest, ScanWithNothingOnTheSegmentKeepsTheLastResult) {
    int32_t out = 5;
    fn_ScanTargets(enemy, &out, hero, 0);
    EXPECT_EQ(out, 5);
    fn_ScanTargets(enemy, &out, nullptr, 0);
    EXPECT_EQ(out, 5);
}

// The attack counter is the priority: among the ready slots the highest one may attack and starts
// again at 0, while the others grow, so the turn passes round.
TEST_F(CombatOrdersTest, LayoutSlotGoesToTheHighestPriorityAndRotates) {
    // The growth of the losing counters is drawn at random, hence the fixed seed and the ranges
    // checked below.
    Seed(7);
    AI_tdst_Instance *m = Vars(combatManager);
    OM::mt_Targets(m, 0) = AIModel_Ref(hero);
    OBJ_tdst_GameObject *a = Enemy({0, 2, 0}), *b = Enemy({0, 3, 0}), *c = Enemy({0, 4, 0});
    OBJ_tdst_GameObject *marker = Enemy({0, 6, 0});
    OBJ_tdst_GameObject *const slots[] = {a, b, c, marker};
    for (int s = 0; s < 4; ++s) {
        OA::mo_Target(Vars(slots[s])) = AIModel_Ref(hero);
        OM::mt_Attackers(m, s, 0, 0) = AIModel_Ref(slots[s]);
        OM::mt_SlotFlag(m, s, 0, 0) = 1;
    }
    OM::mo_BlockedSlotMarker(m) = AIModel_Ref(marker);
    // The priorities are 2 for a, 9 for b, 1 for the marker and 0 for c, which is left untouched.
    OM::mt_AttackCount(m, 0, 0, 0) = 2;
    OM::mt_AttackCount(m, 1, 0, 0) = 9;
    OM::mt_AttackCount(m, 3, 0, 0) = 1;
    int32_t out = -1;
    // The actor b has the highest priority and is still refused, since the target does not accept
    // attacks yet.
    fn_TakeLayoutSlot(combatManager, &out, AIModel_Ref(b), 0);
    EXPECT_EQ(out, 0) << "not ready";
    OM::mt_MayAttack(m, 0) = 1;
    fn_TakeLayoutSlot(combatManager, &out, AIModel_Ref(a), 0);
    EXPECT_EQ(out, 0) << "a lower priority";
    fn_TakeLayoutSlot(combatManager, &out, AIModel_Ref(b), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(OM::mt_AttackCount(m, 1, 0, 0), 0) << "the winner starts again";
    // a goes from 2 to 5 or 6, c from 0 to 3 or 4. The growth is measured over all the calls, so
    // it also shows that the two refused ones did not raise the counters.
    const int32_t grownA = OM::mt_AttackCount(m, 0, 0, 0) - 2, grownC = OM::mt_AttackCount(m, 2, 0, 0);
    for (int32_t grown : {grownA, grownC}) {
        EXPECT_GE(grown, 3);
        EXPECT_LE(grown, 4);
    }
    EXPECT_EQ(OM::mt_AttackCount(m, 3, 0, 0), 0) << "the blocked marker's slot";
    // The actor c keeps its slot in the hero's ring, but the search starts from its target, and
    // the companion is not among the manager's.
    OA::mo_Target(Vars(c)) = AIModel_Ref(companion);
    fn_TakeLayoutSlot(combatManager, &out, AIModel_Ref(c), 0);
    EXPECT_EQ(Traces("Invalid actor. Not found in MAtrixLayout"), 1) << "c's target is not the manager's";
    EXPECT_EQ(out, 0);
}

TEST_F(CombatOrdersTest, ManagerAttackTimersAndListedActors) {
    RealStep = 1.0f;
    for (int i = 0; i < 5; ++i) Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    AI_tdst_Instance *m = Vars(combatManager);
    // The hero is put at target index 1 with index 0 left empty, so the search for him must go
    // past the gap.
    OM::mt_Targets(m, 1) = AIModel_Ref(hero);
    OM::mt_AttackLimit(m, 1) = 2;
    // The 1 is the hero's code and not the target index; the companion below is passed in the same
    // place as a reference.
    fn_StartAttackTimer(combatManager, 1, 0.5f);
    EXPECT_FLOAT_EQ(OM::mt_AttackStamps(m, 1, 0), now + 0.5f);
    EXPECT_EQ(OM::mt_MayAttack(m, 1), 1) << "one of two taken";
    fn_StartAttackTimer(combatManager, 1, 0.5f);
    EXPECT_EQ(OM::mt_MayAttack(m, 1), 0) << "the second reaches the limit";
    fn_StartAttackTimer(combatManager, AIModel_Ref(companion), 0.5f);
    EXPECT_EQ(Traces("AI Error: the target is not in the matrix layout"), 1) << "the manager's own token";
    OM::mf_AttackWindow(m) = 2.0f;
    // The stamps are set back by the attack window: now + 3.0 - 2.0 gives now + 1.0. All four are
    // overwritten, including the two at now + 0.5.
    fn_SetAttackTimers(combatManager, 1, 3.0f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(OM::mt_AttackStamps(m, 1, k), now + 1.0f);

    OBJ_tdst_GameObject *near = Enemy({0, 2, 0}), *far = Enemy({0, 4, 0}), *idle = Enemy({0, 1, 0});
    // Clearing this flag makes the actor at distance 1 count as idle, so although it is nearest it
    // must lose to the one at distance 4.
    idle->ul_ControlFlags &= ~0x40000u;
    OM::mt_ActorList5(m, 0) = AIModel_Ref(far);
    OM::mt_ActorList5(m, 1) = AIModel_Ref(idle);
    // Place 3 is used with the ones before it empty, so the search has to step over null entries.
    OM::mt_Actors(m, 3) = AIModel_Ref(near);
    // The hero is a wrong answer for every search here, so a call that wrote nothing would show.
    OBJ_tdst_GameObject *out = hero;
    fn_FindNearestListedActor(combatManager, &out, hero, 1, 10.0f);
    EXPECT_EQ(out, far) << "list 1: the idle one does not count";
    fn_FindNearestListedActor(combatManager, &out, hero, 2, 10.0f);
    EXPECT_EQ(out, near);
    // The nearest listed actor stands 2 units away, so a range of 1.5 excludes it and the answer
    // is written as null and not left at the last find.
    fn_FindNearestListedActor(combatManager, &out, hero, 2, 1.5f);
    EXPECT_EQ(out, nullptr) << "out of range";
    fn_FindNearestListedActor(combatManager, &out, nullptr, 1, 10.0f);
    EXPECT_EQ(Traces("Invalid Actor"), 1);
}

// Nothing is cleared ahead of a failed destruction. The references, the hit words and the attached
// word keep their values, so the call can be made again on the same state.
TEST_F(CombatOrdersTest, ADestructionThatDoesNotAnswer1000StopsTheRest) {
    // Destroying the running actor itself answers 6, not 1000.
    OBJ_tdst_GameObject *other = PlacedObject(0, {0, 0, 0});
    // The enemy is listed as its own first weapon, which makes the very first destruction the one
    // that fails.
    OA::mo_Weapons(vars, 0) = AIModel_Ref(enemy);
    OA::mo_Weapons(vars, 2) = AIModel_Ref(other);
    OA::mi_WeaponHitActive(vars, 0) = OA::mi_WeaponHitActive(vars, 2) = 1;
    OA::mi_WeaponsAttached(vars) = 1;
    fn_HideOrDestroyWeapons(enemy, 1);
    EXPECT_EQ(Traces("Destroy Weapon"), 1) << "the second weapon is never reached";
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_Weapons(vars, 0)), enemy) << "the slot is not cleared";
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_Weapons(vars, 2)), other);
    EXPECT_FALSE(other->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) << "not destroyed";
    EXPECT_EQ(OA::mi_WeaponHitActive(vars, 0), 1);
    EXPECT_EQ(OA::mi_WeaponHitActive(vars, 2), 1);
    EXPECT_EQ(OA::mi_WeaponsAttached(vars), 1) << "still attached";
}

// Zone 1 at the object's middle; zones 0 and 2 far above it.
const std::vector<ZoneSpec> kAllyZones{{2, {0, 0, 50, 0.1f}}, {2, {0, 0, 1, 0.5f}}, {2, {0, 0, 50, 0.1f}}};

// Allies are found by overlap of one zone chosen by the mode, zone 1 in mode 0 and zone 2 in mode
// 1. The list is rebuilt on each call and holds twenty.
TEST_F(CombatOrdersTest, AlliesAreTheZonesMeetingTheActorAtMostTwenty) {
    const MATH_tdst_Vector here{0.0f, 5.0f, 0.0f};
    // This one stands exactly on the actor's position, which is what the count of allies at the
    // position picks out; the other two are beside it.
    OBJ_tdst_GameObject *onTop = Zoned(here, kAllyZones);
    for (int i = 0; i < 2; ++i) Zoned({0.5f, 5.0f + 0.2f * float(i), 0.0f}, kAllyZones);
    Zoned({0.0f, 9.0f, 0.0f}, kAllyZones); // out of the actor's volume
    fn_FindAllies(enemy);
    EXPECT_EQ(OA::mi_AllyCount(vars), 3);
    EXPECT_EQ(OA::mi_AllyAtPosition(vars), 1);
    bool listed = false;
    for (int i = 0; i < 3; ++i) listed |= AIModel_ResolveRef(OA::mo_Allies(vars, i)) == onTop;
    EXPECT_TRUE(listed);
    EXPECT_EQ(OA::mo_Allies(vars, 3), 0u);

    OA::mi_AllyOverlapMode(vars) = 1;
    fn_FindAllies(enemy);
    EXPECT_EQ(OA::mi_AllyCount(vars), 0) << "mode 1 looks at zone 2, which meets nothing";
    EXPECT_EQ(OA::mi_AllyAtPosition(vars), 0);
    EXPECT_EQ(OA::mo_Allies(vars, 0), 0u) << "the list is cleared first";

    OA::mi_AllyOverlapMode(vars) = 0;
    // These twenty and the three from before make 23 in reach, three more than the list holds. The
    // count stops at 20 and the overflow is traced once, not per ally.
    for (int i = 0; i < 20; ++i) Zoned({-0.5f, 4.5f + 0.05f * float(i), 0.0f}, kAllyZones);
    fn_FindAllies(enemy);
    EXPECT_EQ(Traces("Communication Stack is too small for the current number of allied"), 1);
    EXPECT_EQ(OA::mi_AllyCount(vars), 20);
    for (int i = 0; i < 20; ++i) EXPECT_NE(AIModel_ResolveRef(OA::mo_Allies(vars, i)), nullptr) << i;
}

// Overlapping is not enough: the object must also run the body model. The hits go through the
// Enemy_fn_HitBody stub, whose call count and last arguments are checked.
TEST_F(CombatOrdersTest, BodiesOfTheBodyModelOverlappingTheReferenceAreHit) {
    constexpr uint32_t kBodyModel = 0x0800146e;
    AI_tdst_Model *bodyModel = WordModel(4);
    BindModel(kBodyModel, bodyModel);
    const std::vector<ZoneSpec> zone0{{2, {0, 0, 1, 0.5f}}};
    // The 7 must turn into 0, so this call writes its answer even when nothing is hit, unlike the
    // scan.
    int32_t out = 7;
    fn_HitBodies(enemy, &out, enemy);
    EXPECT_EQ(out, 0) << "nothing overlaps";

    OA::mi_BodyHitDamage(vars) = 17;
    Zoned({0.5f, 5.0f, 0.0f}, zone0, bodyModel);
    // Same reach as the body beside it but without the model, so it must not add a hit.
    Zoned({-0.5f, 5.0f, 0.0f}, zone0); // overlapping, of another model
    Zoned({0.0f, 9.0f, 0.0f}, zone0, bodyModel); // a body out of reach
    fn_HitBodies(enemy, &out, enemy);
    EXPECT_EQ(out, 1);
    const AIModel_tdst_Stub *hit = AIModel_FindStub("Enemy_fn_HitBody");
    EXPECT_EQ(hit->ul_Calls, 1u);
    EXPECT_EQ(hit->i_LastInt, 17);
    EXPECT_FLOAT_EQ(hit->f_LastFloat, 9999.0f);
    EXPECT_EQ(Traces("AI Error: Too many body collision for the AI"), 0);

    // 23 more bodies join the first body and the object of another model, which makes 25 overlaps
    // and passes the limit.
    for (int i = 0; i < 23; ++i) Zoned({0.0f, 4.5f + 0.05f * float(i), 0.0f}, zone0, bodyModel);
    fn_HitBodies(enemy, &out, enemy);
    EXPECT_EQ(Traces("AI Error: Too many body collision for the AI"), 1) << "25 overlap";
    EXPECT_EQ(out, 1);
    // One hit came from the earlier call, and the 24 bodies in reach are the first one and the 23
    // new ones.
    EXPECT_GE(hit->ul_Calls, 1u + 24u) << "the bodies met are still hit";
}

// Of the five objects on the segment two have an effect. The one behind the actor, the weapon's
// owner and the one tagged 4 are passed over; tag 64 is hit as a body and the untagged one is
// taken as a target.
TEST_F(CombatOrdersTest, ScanTakesWhatTheSegmentMeetsInFrontByTag) {
    // The reference's zone 3, in its own coordinates, runs from (0, 7, 1) to (0, 1, 1.2) in the world,
    // through the actor at (0, 5, 0), which faces -y.
    const ZoneSpec far{2, {0, 0, 50, 0.1f}};
    // The scan reads zone 3, so three zones far overhead fill the indices before it.
    OBJ_tdst_GameObject *reference = Zoned({0.0f, 1.0f, 0.0f}, {far, far, far, {1, {0.1f, 6, 1.2f, -0.1f, 0, 1}}});
    // The box reaches from 0.5 to 1.5 in height, around the segment's 1 to 1.2, so each object is
    // met and only facing, tag or ownership can rule it out.
    const std::vector<ZoneSpec> zone0{{1, {0.3f, 0.3f, 1.5f, -0.3f, -0.3f, 0.5f}}};
    OBJ_tdst_GameObject *behind = Zoned({0, 6, 0}, zone0), *body = Zoned({0, 4, 0}, zone0),
                        *skipped = Zoned({0, 3, 0}, zone0), *target = Zoned({0, 2, 0}, zone0),
                        *owner = Zoned({0, 1.4f, 0}, zone0);
    AI_EvalFunc_COLZoneTagSet_C(body, 0, 64);
    AI_EvalFunc_COLZoneTagSet_C(skipped, 0, 4);
    OA::mo_WeaponOwner(vars) = AIModel_Ref(owner);
    OA::mi_BodyHitDamage(vars) = 3;
    OA::mo_HitList(vars, 4) = AIModel_Ref(hero); // cleared at the end
    int32_t out = 0;
    fn_ScanTargets(enemy, &out, reference, 0);
    EXPECT_EQ(out, 1);
    const AIModel_tdst_Stub *hit = AIModel_FindStub("Enemy_fn_HitBody");
    EXPECT_EQ(hit->ul_Calls, 1u);
    EXPECT_EQ(hit->i_LastInt, 3);
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_TakenTargets(vars, 0)), target) << "only the plain one is taken";
    EXPECT_EQ(OA::mo_TakenTargets(vars, 1), 0u);
    for (OBJ_tdst_GameObject *left : {behind, body, skipped, owner})
        for (int i = 0; i < 10; ++i) EXPECT_NE(AIModel_ResolveRef(OA::mo_TakenTargets(vars, i)), left);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(OA::mo_HitList(vars, i), 0u);

    // The taken list outlives the scan while the hit list is emptied, so a second scan skips the
    // target but hits the body again.
    fn_ScanTargets(enemy, &out, reference, 0);
    EXPECT_EQ(AIModel_FindStub("VellEnemy_fn_EngageTarget")->ul_Calls, 1u) << "a taken target is not taken again";
    EXPECT_EQ(hit->ul_Calls, 2u) << "a body is hit on every scan";
}

// The three weapon places each end differently: the first gets its weapon, the second names a
// channel the skeleton lacks, the third has no template. One failing does not stop the others.
TEST_F(CombatOrdersTest, WeaponsAttachFromTheirTemplatesToTheShapeChannels) {
    // The skeleton has the channels 12 and 14, so a weapon asking for 13 finds nothing to hang on.
    GiveSkeleton(enemy, {12, 14});
    OBJ_tdst_GameObject *hand = ANI_FindSkeletonEntry(enemy, 12);
    ASSERT_NE(hand, nullptr);
    // The hand stands away from the origin, where the templates are, so the weapon's position
    // proves that it follows the hand.
    Place(hand, {1.0f, 5.0f, 1.0f});
    OBJ_tdst_GameObject *sword = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0}),
                        *axe = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    AI_EvalFunc_OBJHiddenSet_C(sword, 1); // the copy is shown all the same
    OA::mo_WeaponTemplates(vars, 0) = AIModel_Ref(sword);
    OA::ai_WeaponChannels(vars, 0) = 12;
    OA::mo_WeaponTemplates(vars, 1) = AIModel_Ref(axe);
    OA::ai_WeaponChannels(vars, 1) = 13; // no such channel
    VellEnemy_fn_AttachWeapons(enemy);
    EXPECT_EQ(OA::mi_WeaponsAttached(vars), 1);
    OBJ_tdst_GameObject *weapon = AIModel_ResolveRef(OA::mo_Weapons(vars, 0));
    ASSERT_NE(weapon, nullptr);
    EXPECT_NE(weapon, sword) << "a copy of the template";
    ASSERT_NE(OBJ_pst_GetHierarchy(weapon), nullptr);
    EXPECT_EQ(OBJ_pst_GetHierarchy(weapon)->pst_Father, hand);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(weapon, &at);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    EXPECT_FALSE(weapon->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible);
    EXPECT_EQ(OA::mo_Weapons(vars, 1), 0u);
    EXPECT_EQ(Traces("Shape Channel is not set"), 1);
    EXPECT_EQ(Traces("There is no weapon assocaiated to the Left"), 1) << "channel 2 has no template";

    // An occupied place is traced and left alone, so a repeated call neither replaces the weapon
    // nor makes another copy for it.
    VellEnemy_fn_AttachWeapons(enemy);
    EXPECT_EQ(Traces("ERROR: Already a weapon int it's hand."), 1);
    EXPECT_EQ(AIModel_ResolveRef(OA::mo_Weapons(vars, 0)), weapon);
    int32_t index = -1;
    fni_GetWeaponChannelIndex(enemy, &index, 12);
    EXPECT_EQ(index, 0);
    fn_HideOrDestroyWeapons(enemy, 1);
    EXPECT_EQ(OA::mo_Weapons(vars, 0), 0u);
    EXPECT_EQ(OA::mi_WeaponsAttached(vars), 0);
}

} // namespace
