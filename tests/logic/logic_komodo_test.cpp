// The climbing lizard and the ladder node manager: the line kind and the
// fastening to ladders and columns, the damage, fall, lying and getting up or
// the final death, the climb toward the hero, the bite, the jump along the
// column network, the dispatchers' combat mode and interactions, and the
// manager's nodes kept beside the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "LadderNodeManagerLayout.h"
#include "VantorLayout.h"
#include "VellKomodoLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/VellKomodo.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "support/combat_arena.h"
#include "tests/engine/action_kits.h"

namespace {

using K = SlotsVellKomodo;
using LadderSlots = SlotsLadderNodeManager;

// The flags a test gives to an event line through Line(). The line-kind test expects a column and
// a ladder to be recognised, while a rope beside the lizard is reported as neither.
constexpr uint32_t kColumn = 16, kLadder = 32, kRope = 64;
// Every action number the tests play or expect must be below this count, because Item() indexes
// the kit without a check. The highest one used is 34, the final death, so 40 leaves room.
constexpr int kLizardActions = 40;
constexpr uint32_t kRunsAi = 0x40000;

// Pairs each key with the native function a track runs under it. SetUp binds every row and keeps
// the result, and OnTrack2 looks the key up with std::map::at, which throws for a key that has no
// row here. A new track therefore needs a row before a test can ask about it.
const struct {
    uint32_t key;
    AI_tdpfn_Native native;
} kTracks[] = {{VellKomodo_C_ClimbKey, VellKomodo_Climb},   {VellKomodo_C_AttackKey, VellKomodo_Attack},
               {VellKomodo_C_FallKey, VellKomodo_Fall},     {VellKomodo_C_ExpireKey, VellKomodo_Expire},
               {VellKomodo_C_RemoveKey, VellKomodo_Remove}, {VellKomodo_C_JumpKey, VellKomodo_Jump},
               {VellKomodo_C_IdleKey, VellKomodo_Idle},     {VellKomodo_C_LyingKey, VellKomodo_Lying},
               {VellKomodo_C_FinalDeathKey, VellKomodo_FinalDeath}, {VellKomodo_C_MessagesKey, VellKomodo_Messages}};

// The fixture for one lizard in the combat arena. A test calls Make, writes the lizard's slots
// through K, runs Frame() or calls one function directly, and then reads back the slots, the
// action and the function on track 2. Tests with a table of cases call TearDown and SetUp
// themselves for each row, so that lines, traces and objects of one row do not reach the next.
// After such a rebuild Make has to come first, since lizard still holds the previous pointer.
class KomodoArena : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // Refilled at every SetUp, so a test that rebuilds the arena inside a loop compares
        // against the functions of the current world and not those of the one torn down.
        for (const auto &t : kTracks) functions[t.key] = BindFunction(t.key, t.native);
    }
    // A lizard at the position running the track on track 2 (and its frame track on track 0 when asked), with a
    // kit of one-item actions, playing action 0, a collision object, running AI, its own position kept, facing -y.
    OBJ_tdst_GameObject *Make(const MATH_tdst_Vector &at, AI_tdpfn_Native track = nullptr, bool frame = false) {
        // The list gives tracks 0, 1 and 2 in that order. Track 1 stays empty here; the spawn test
        // puts the init function there itself for a single frame.
        lizard = ModelObject<SlotsVellKomodo>(0, {frame ? VellKomodo_Frame : nullptr, nullptr, track},
                                              OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna |
                                                  OBJ_C_IdentityFlag_ColMap);
        COL_CobAdd(lizard, COL_C_CobSphere, nullptr, nullptr, nullptr);
        std::vector<int> items(kLizardActions, 1);
        // One entry per action, each saying one item, since Item() and the tests that change an
        // item's flags or frequency go straight to item 0 of an action.
        ANI_ObjectAnim(lizard)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(lizard, 0);
        // The model comes from the object just made, so this has to follow ModelObject. A test
        // that calls Make again binds the key to the newest lizard's model.
        BindModel(VellKomodo_C_ModelKey, AI_InstanceOf(lizard)->pst_Model);
        lizard->ul_ControlFlags |= kRunsAi;
        Place(lizard, at);
        // The frame track normally copies the position into this slot, as the damage test shows. A
        // lizard made without that track would start with a slot that does not match where it
        // stands, so it is filled by hand.
        K::mv_OwnPosition(V()) = at;
        K::mv_OwnSight(V()) = {0.0f, -1.0f, 0.0f};
        return lizard;
    }
    AI_tdst_Instance *V() const { return Vars(lizard); }
    // The lizard's node at the foot of its column (the origin) and the column's range 2 to 10: a hero beside the
    // node is within reach.
    void OnNode() {
        // This node belongs to no network, and the lizard's network slot is left alone, so the
        // hero is judged by the lizard's own line. With the range 2 to 10, a hero beside the node
        // is in reach while his height plus 1 lies strictly between -2 and 14, that is for z
        // between -3 and 13. Call it after Make, because it writes into the current lizard's
        // slots.
        K::mo_CurrentNode(V()) = AIModel_Ref(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f}));
        K::mf_ColumnBottom(V()) = 2.0f;
        K::mf_ColumnTop(V()) = 10.0f;
    }
    // Track 2 runs the key's function (or, for the track the lizard was made with, the same native).
    bool OnTrack2(uint32_t key) const {
        const AI_tdst_Function *f = V()->apst_TrackFunction[2];
        return f && f->pfn_Native == functions.at(key)->pfn_Native;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(lizard); }
    // A reference into the lizard's own kit, so a test can change an item's flags or frequency in
    // place. The action must be below kLizardActions.
    ACT_tdst_ActionItem &Item(int action) const {
        return ANI_ObjectAnim(lizard)->pst_ActionKit->dpst_Actions[action]->dst_Items[0];
    }
    // Sends a hurt message: id 1 with the damage in the first float, everything else zero. Sending
    // does not change the life; the message waits for a frame that handles it, and the damage then
    // waits for VellKomodo_fn_ApplyDamage.
    void Hurt(float damage) const {
        AI_tdst_Message m{};
        m.i_Id = 1;
        m.f_Float1 = damage;
        AI_EvalFunc_MSGSend_C(lizard, &m);
    }
    // The hero standing at the point, facing the horizontal sight.
    void HeroAt(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight = {0.0f, -1.0f, 0.0f}) const {
        Place(hero, at);
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &up);
    }
    // A column or ladder line of the flags from the bottom point, 10 high, its vector -y.
    OBJ_tdst_GameObject *Line(uint32_t flags, const MATH_tdst_Vector &bottom = {0.0f, 0.0f, 0.0f}) {
        return Upright(flags, bottom, 10.0f);
    }
    bool Listed(OBJ_tdst_GameObject *object) const {
        // The place in the list does not matter, just whether the object is in it, so the 50
        // entries of list 1 are searched one by one.
        for (int32_t j = 0; j < 50; ++j)
            if (AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), j, 1)) == object) return true;
        return false;
    }
    bool Fighter(OBJ_tdst_GameObject *object) const {
        // Searches the combat manager's 20 places. The test in which the manager refuses the
        // lizard fills these same 20 with other enemies.
        for (int32_t i = 0; i < 20; ++i)
            if (AIModel_ResolveRef(SlotsCombatMgr::mt_Actors(Vars(combatManager), i)) == object) return true;
        return false;
    }

    // The lizard that all the helpers work on. Make replaces it, and the bite test assigns another
    // object to it, after which V(), Action() and the rest follow the new one.
    OBJ_tdst_GameObject *lizard = nullptr;
    std::map<uint32_t, AI_tdst_Function *> functions;
};

// A ladder gives the words 0, 0, 1, 2, 4, 8 and a column 1, 15, 16, 17, 18, 21. The last two rows
// leave all six words alone: a rope 0.3 m away also traces once, while a column 0.8 m away is too
// far to be found and traces nothing.
TEST_F(KomodoArena, TheLineKindSetsTheSixActionWords) {
    const struct {
        uint32_t flags;
        float x; // of the line, the lizard at the origin
        int32_t words[6]; // line kind, base, climbing, second, held, hurt action
        int traces;
    } cases[] = {{kLadder, 0.3f, {0, 0, 1, 2, 4, 8}, 0},
                 {kColumn, 0.3f, {1, 15, 16, 17, 18, 21}, 0},
                 {kRope, 0.3f, {99, 99, 99, 99, 99, 99}, 1},
                 {kColumn, 0.8f, {99, 99, 99, 99, 99, 99}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        // Each row needs a world of its own. Otherwise the line of the row before would still
        // stand near the origin, and the far column of the last row would be tested beside a near
        // one.
        TearDown();
        SetUp();
        Make({0.0f, 0.0f, 2.0f});
        // 99 is none of the words a ladder or a column sets, so a word that still reads 99
        // afterwards was not written.
        K::mi_LineKind(V()) = K::mi_BaseAction(V()) = K::mi_ClimbingAction(V()) = K::mi_SecondAction(V()) =
            K::mi_HeldAction(V()) = K::mi_HurtAction(V()) = 99;
        Line(c.flags, {c.x, 0.0f, 0.0f});
        VellKomodo_fn_DetectClimbKind(lizard);
        const int32_t got[6] = {K::mi_LineKind(V()),   K::mi_BaseAction(V()), K::mi_ClimbingAction(V()),
                                K::mi_SecondAction(V()), K::mi_HeldAction(V()), K::mi_HurtAction(V())};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.words[i]) << i;
        EXPECT_EQ(Traces("VellKomodo : No ladder or column detected."), c.traces);
    }
}

// The line runs from height 0 to 10. On a column the range ends 4 short of each end, giving 4 to
// 6; on a ladder 3 short, giving 3 to 7. The lizard starts at (0.2, 0.3, 5), is moved to the
// line's point at its own height, (0, 0, 5), and on a column is then set back 0.55 against the
// line's vector -y, which gives y = 0.55. In the held row it keeps its place, but the range and
// the speed are still set.
TEST_F(KomodoArena, AttachingPlacesTheLizardOnTheLineWithItsClimbableRange) {
    const struct {
        uint32_t flags;
        bool held; // the current action is the one the lizard is not moved in
        bool downward; // the line given top first
        MATH_tdst_Vector at;
        float bottom, top;
    } cases[] = {{kColumn, false, false, {0.0f, 0.55f, 5.0f}, 4.0f, 6.0f},
                 {kColumn, false, true, {0.0f, 0.55f, 5.0f}, 4.0f, 6.0f},
                 {kLadder, false, false, {0.0f, 0.0f, 5.0f}, 3.0f, 7.0f},
                 {kColumn, true, false, {0.2f, 0.3f, 5.0f}, 4.0f, 6.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << (c.held ? " held" : "") << (c.downward ? " down" : ""));
        TearDown();
        SetUp();
        Make({0.2f, 0.3f, 5.0f});
        // The sight is set across the line's vector on purpose. The expected offset of 0.55 is
        // along y, so it must come from the line's vector; taken from this sight it would be along
        // x.
        K::mv_OwnSight(V()) = {1.0f, 0.0f, 0.0f};
        // The same line with its end points swapped. The bottom and top expected are the same as
        // for the upright row, so they must follow the heights of the points and not the order in
        // which they are given.
        if (c.downward)
            EventLine(c.flags, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
        else
            Line(c.flags);
        // Set in every row, but only the held row also plays action 18. The others still play
        // action 0 from Make and are therefore moved.
        K::mi_HeldAction(V()) = 18;
        if (c.held) AI_EvalFunc_ACTActionSet_C(lizard, 18);
        // Along the vertical line only the z part survives: (1, 2, 3) becomes (0, 0, 3). It stays
        // +3 for the line given top first too, so the line's direction does not turn the speed
        // round.
        const MATH_tdst_Vector speed{1.0f, 2.0f, 3.0f};
        AI_EvalFunc_DYNSpeedSet_C(lizard, &speed);
        int32_t found = 0;
        VellKomodo_fn_AttachToLine(lizard, &found);
        EXPECT_EQ(found, 1);
        const MATH_tdst_Vector p = VectorOps::PositionOf(lizard);
        EXPECT_NEAR(p.x, c.at.x, 1e-4f);
        EXPECT_NEAR(p.y, c.at.y, 1e-4f) << "a column: 0.55 back from the line";
        EXPECT_NEAR(p.z, c.at.z, 1e-4f);
        EXPECT_NEAR(K::mf_ColumnBottom(V()), c.bottom, 1e-4f);
        EXPECT_NEAR(K::mf_ColumnTop(V()), c.top, 1e-4f);
        MATH_tdst_Vector v{};
        AI_EvalFunc_DYNSpeedGet_C(lizard, &v);
        EXPECT_NEAR(v.x, 0.0f, 1e-4f);
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_NEAR(v.z, 3.0f, 1e-4f) << "the speed along the line only";
    }
    TearDown();
    SetUp();
    Make({0.0f, 0.0f, 5.0f});
    Line(kColumn, {2.0f, 0.0f, 0.0f});
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int32_t found = 1;
    VellKomodo_fn_AttachToLine(lizard, &found);
    EXPECT_EQ(found, 0) << "no line within 1 m";
}

// The hurts of 5 and 7 arrive in one frame and the 7 is handled first, so the 5 overwrites it as
// the pending damage: 30 - 5 = 25, not 30 - 12 = 18. Flag 1 marks damage as pending. Applying it
// clears the flag, which is why the second call changes nothing.
TEST_F(KomodoArena, TwoHurtsBeforeTheDamageCountOnceWithTheDamageHandledLast) {
    Make({0.0f, 0.0f, 5.0f}, nullptr, true);
    K::mi_HurtAction(V()) = 21;
    // Moved after Make, so the own position still holds (0, 0, 5) and the sight still -y. The
    // values read after the frame can then only come from the frame's copy.
    Place(lizard, {1.0f, 2.0f, 5.0f});
    const MATH_tdst_Vector east{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(lizard, &east, &up);
    Hurt(5.0f);
    Hurt(7.0f); // handled first: the newest message is taken first
    Frame();
    EXPECT_NEAR(K::mv_OwnPosition(V()).x, 1.0f, 1e-4f) << "the frame keeps the position";
    EXPECT_NEAR(K::mv_OwnSight(V()).x, 1.0f, 1e-4f) << "and the sight";
    EXPECT_FLOAT_EQ(K::mf_Life(V()), 30.0f) << "not applied when the message arrives";
    EXPECT_EQ(K::mi_Flags(V()) & 1, 1);
    VellKomodo_fn_ApplyDamage(lizard);
    EXPECT_FLOAT_EQ(K::mf_Life(V()), 25.0f);
    EXPECT_EQ(Action(), 21) << "the hurt action restarted";
    EXPECT_EQ(K::mi_Flags(V()) & 1, 0);
    VellKomodo_fn_ApplyDamage(lizard);
    EXPECT_FLOAT_EQ(K::mf_Life(V()), 25.0f) << "nothing pending";
}

// Follows one lizard through climb, fall, lying, getting up and idle on track 2. Each step is
// released by one thing the test supplies: the lethal hurt, a ground contact, five seconds of
// lying, and the end of the getting-up action. While it lies it is listed with both managers, and
// it has to leave both again when it is back on its column.
TEST_F(KomodoArena, ALethalHurtFallsLiesFiveSecondsAndGetsUpWhereItFellWithItsLifeRestored) {
    Make({0.0f, 0.55f, 5.0f}, VellKomodo_Climb);
    Line(kColumn);
    MakeColumnNetwork({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    K::mo_ColumnNetwork(V()) = Mem_PtrToWord(columnNetwork);
    K::mo_CurrentNode(V()) = AIModel_Ref(columnNodes[0]);
    // Marks the node as occupied by hand, so that the check after the hurt can see the fall
    // releasing it.
    AI_EvalFunc_OBJFlagsSetMask_C(columnNodes[0], 1, 0);
    K::mi_BaseAction(V()) = 15;
    K::mi_SideSign(V()) = -1;
    K::mf_Life(V()) = 4.0f;
    // Well above the column's top of 10, so the hero is out of the lizard's reach and does not
    // draw it back into the climb.
    HeroAt({0.0f, 0.0f, 20.0f});
    AI_tdst_Message hurt{};
    hurt.i_Id = 1;
    hurt.f_Float1 = 6.0f;
    int32_t handled = 0;
    // Handed straight to the handler because this lizard has no frame track. The damage of 6
    // exceeds the life of 4, so the climb track's next frame starts the fall.
    VellKomodo_fn_ProcessHurt(lizard, &handled, &hurt);
    AI_tdst_Instance *v = V();
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_FallKey));
    EXPECT_EQ(Action(), 12) << "the transition of a lizard climbing down";
    EXPECT_EQ(AI_EvalFunc_ANIRecordValueGet_C(lizard), 31);
    EXPECT_EQ(K::mi_SideSign(v), 1);
    EXPECT_NEAR(K::mv_FallPlace(v).z, 5.0f, 1e-4f);
    EXPECT_FALSE(AI_EvalFunc_OBJFlagsTest_C(columnNodes[0], 1)) << "its node released";

    // Moved off the column and down to the ground, while the fall place keeps the height 5 from
    // the moment of the hurt. Getting up must return to the fall place and not to this point.
    Place(lizard, {0.0f, 3.0f, 0.0f});
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_FallKey)) << "still in the air";
    OnGround(lizard, 0);
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_LyingKey));
    EXPECT_EQ(K::mi_KomodoState(v), 7);
    EXPECT_EQ(Action(), 32);
    EXPECT_TRUE(Listed(lizard)) << "in the actor manager's list 1";
    EXPECT_TRUE(Fighter(lizard)) << "a fighter of the combat manager";
    int32_t mode = -1;
    VellKomodo_fn_GetCombatMode(lizard, &mode);
    EXPECT_EQ(mode, 2);

    // A frame is 0.1 s, so 49 frames make 4.9 s. The 50th comes out at about 5 s, where rounding
    // could decide either way, so two frames are run before the getting-up action is expected.
    for (int i = 0; i < 49; ++i) Frame();
    EXPECT_EQ(Action(), 32) << "4.9 s lying";
    Frame();
    Frame();
    EXPECT_EQ(Action(), 33) << "getting up after 5 s";
    SetActionFinished(lizard);
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_IdleKey));
    const MATH_tdst_Vector p = VectorOps::PositionOf(lizard);
    EXPECT_NEAR(p.z, 5.0f, 1e-4f) << "back where it fell";
    EXPECT_NEAR(p.y, 0.55f, 1e-4f) << "on its column again";
    EXPECT_FLOAT_EQ(K::mf_Life(v), 30.0f);
    EXPECT_EQ(K::mi_KomodoState(v), 0);
    EXPECT_EQ(Action(), 15);
    EXPECT_FALSE(Listed(lizard));
    EXPECT_FALSE(Fighter(lizard));
}

// The lizard starts on the lying track and flag 16 ends it for good: state 8 with combat mode 4
// while action 34 plays, then state 9 with mode 64 once that action is done. The spawner's
// message, id 2 with 525, goes out at that second change and not at the first, so the spawner
// hears of the death after the action has been seen to its end.
TEST_F(KomodoArena, ALizardFinishedOffDiesForGoodAndTellsItsSpawner) {
    Make({0.0f, 0.0f, 0.0f}, VellKomodo_Lying);
    OBJ_tdst_GameObject *spawner = Enemy({10.0f, 10.0f, 0.0f});
    K::mo_Spawner(V()) = AIModel_Ref(spawner);
    // The lying time starts now, so its five seconds have not run out and the change in the next
    // frame comes from flag 16 alone.
    K::mf_LyingTime(V()) = GameTime;
    K::mi_Flags(V()) |= 16;
    Frame();
    EXPECT_EQ(K::mi_KomodoState(V()), 8);
    EXPECT_EQ(Action(), 34);
    EXPECT_TRUE(OnTrack2(VellKomodo_C_FinalDeathKey));
    int32_t mode = -1;
    VellKomodo_fn_GetCombatMode(lizard, &mode);
    EXPECT_EQ(mode, 4);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(spawner), 0) << "not before the action has finished";
    SetActionFinished(lizard);
    Frame();
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(spawner), 1);
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(spawner);
    EXPECT_EQ(m.i_Id, 2);
    EXPECT_EQ(m.i_Int1, 525);
    EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), lizard);
    EXPECT_EQ(K::mi_KomodoState(V()), 9);
    EXPECT_TRUE(OnTrack2(VellKomodo_C_RemoveKey));
    VellKomodo_fn_GetCombatMode(lizard, &mode);
    EXPECT_EQ(mode, 64);
    // 159 frames are 15.9 s, just short of the 16 s wait. The three further frames go to about
    // 16.2 s, clear of any rounding at the limit itself.
    for (int i = 0; i < 159; ++i) Frame();
    EXPECT_FALSE(lizard->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) << "15.9 s";
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(lizard->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) << "removed 16 s after its death";
}

// Interaction 4 holds the lizard down and 5 lets it go. Seventy frames are 7 s, past the five
// seconds of lying, so nothing but the hold keeps action 32 playing. As the time has long run out,
// the first frame after the release already gets it up.
TEST_F(KomodoArena, ALizardToldToStayDownDoesNotGetUp) {
    Make({0.0f, 0.0f, 0.0f}, VellKomodo_Lying);
    AI_EvalFunc_ACTActionSet_C(lizard, 32);
    K::mf_LyingTime(V()) = GameTime;
    int32_t answer = 0;
    VellKomodo_fni_Action_ActionInterraction(lizard, &answer, 4);
    for (int i = 0; i < 70; ++i) Frame();
    EXPECT_EQ(Action(), 32);
    VellKomodo_fni_Action_ActionInterraction(lizard, &answer, 5);
    Frame();
    EXPECT_EQ(Action(), 33);
}

TEST_F(KomodoArena, GettingUpPastFrameTenMakesItAbleToAttack) {
    Make({0.0f, 0.0f, 0.0f}, VellKomodo_Lying);
    // Set by hand because the lizard is made directly on the lying track without the fall that
    // would set it. The combat mode asked for below depends on state 7.
    K::mi_KomodoState(V()) = 7;
    AI_EvalFunc_ACTActionSet_C(lizard, 33);
    // Frame 12 of the getting-up action is past the limit of 10, so a single frame of the track
    // raises flag 8. The mode then reads 128 where a lizard that is merely lying gives 2.
    AI_EvalFunc_ANIPlayerFrameSet_C(lizard, 0, 12.0f, 0);
    Frame();
    EXPECT_EQ(K::mi_Flags(V()) & 8, 8);
    int32_t mode = -1;
    VellKomodo_fn_GetCombatMode(lizard, &mode);
    EXPECT_EQ(mode, 128);
}

TEST_F(KomodoArena, TheCombatModeAndInteractionsAnswerTheDispatchers) {
    Make({0.0f, 0.0f, 0.0f});
    // Flag 8 matters in state 7 alone: there it turns mode 2 into 128, while in state 0 the mode
    // stays 0 with the flag set. States 8 and 9 give 4 and 64.
    const struct {
        int32_t state, flags, mode;
    } modes[] = {{7, 8, 128}, {7, 0, 2}, {8, 0, 4}, {9, 0, 64}, {0, 8, 0}, {2, 0, 0}, {5, 0, 0}};
    for (const auto &c : modes) {
        K::mi_KomodoState(V()) = c.state;
        K::mi_KomodoFlags(V()) = c.flags;
        int32_t mode = -1;
        ActorModel_fn_Dispatch2(combatManager, &mode, AIModel_Ref(lizard));
        EXPECT_EQ(mode, c.mode) << c.state << " " << c.flags;
    }
    K::mi_KomodoFlags(V()) = 0;
    // The rows depend on their order, because the flags are not reset between them. Type 4 sets
    // flag 4, the rows after it check that they leave it set, and type 5 clears it, so the two
    // unknown types at the end expect 0. Moving a row means working out its flags column again.
    const struct {
        int32_t type, answer, flags;
        int traces;
    } interactions[] = {{4, 1, 4, 0}, {3, 1, 4, 0}, {6, 1, 4, 0}, {1, 0, 4, 0}, {2, 0, 4, 0},
                        {7, 0, 4, 0}, {8, 0, 4, 0}, {5, 1, 0, 0}, {9, 0, 0, 2}, {0, 0, 0, 2}};
    for (const auto &c : interactions) {
        ResetTraces();
        int32_t answer = -1;
        ActorModel_fn_Dispatch3(combatManager, &answer, AIModel_Ref(lizard), c.type, 0);
        EXPECT_EQ(answer, c.answer) << c.type;
        EXPECT_EQ(K::mi_KomodoFlags(V()), c.flags) << c.type;
        EXPECT_EQ(Traces("Unknown interaction type"), c.traces) << c.type;
    }
    // A value exactly between two whole numbers. Rounding halves up would give 13; rounding to
    // even gives 12.
    K::mf_Life(V()) = 12.5f;
    int32_t life = 0;
    ActorModel_fn_GetLife(combatManager, &life, AIModel_Ref(lizard));
    EXPECT_EQ(life, 12) << "its life word, halves rounded to even";
}

// The update works in both directions. Hero state 9 raises flag 2 of the lizard's flags together
// with the low eight collision instance bits, and another state, here 4, takes both back. The two
// have to change together, so each is checked after each call.
TEST_F(KomodoArena, HeroCollisionsGoOffWhileTheHeroIsInStateNine) {
    Make({0.0f, 0.0f, 0.0f});
    AI_EvalFunc_COLInstanceFlags_C(lizard, 0, 255);
    K::mi_Flags(V()) = 0;
    SlotsVantor::mi_BhvClass(Vars(hero)) = 9;
    VellKomodo_fn_UpdateHeroCollision(lizard);
    EXPECT_EQ(K::mi_Flags(V()) & 2, 2);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(lizard) & 255, 255);
    SlotsVantor::mi_BhvClass(Vars(hero)) = 4;
    VellKomodo_fn_UpdateHeroCollision(lizard);
    EXPECT_EQ(K::mi_Flags(V()) & 2, 0);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(lizard) & 255, 0);
}

// There are two ways to be reachable. Beside another column's node of the network the lizard can
// jump to the hero; beside its own node his height plus 1 must lie strictly between the range's
// bottom minus 4 and its top plus 4, here -2 and 14. The last hero stands 2.5 from both nodes and
// so is near neither.
TEST_F(KomodoArena, TheHeroIsWithinReachOnAnotherColumnNodeOrOnTheLizardsOwnLine) {
    MakeColumnNetwork({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    const struct {
        bool network;
        MATH_tdst_Vector hero;
        int32_t reachable;
    } cases[] = {{true, {5.5f, 0.0f, 3.0f}, 1},   // beside the other node
                 {false, {5.5f, 0.0f, 3.0f}, 0},  // no network: only its own line counts
                 {true, {0.5f, 0.0f, 10.0f}, 1},  // on its own line, 11 under the top limit plus 4
                 {true, {0.5f, 0.0f, 13.0f}, 0},  // 14 is not under 14
                 {true, {0.5f, 0.0f, -2.9f}, 1},  // -1.9 is above 2 - 4
                 {true, {0.5f, 0.0f, -3.0f}, 0},  // -2 is not
                 {true, {2.5f, 0.0f, 3.0f}, 0}};  // near no node
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hero.x << " " << c.hero.z << (c.network ? "" : " without network"));
        // A new lizard for each row while the network made above stays. The row without a network
        // relies on this, since a lizard used before would still hold the network given to it.
        Make({0.0f, 0.0f, 5.0f});
        if (c.network) K::mo_ColumnNetwork(V()) = Mem_PtrToWord(columnNetwork);
        K::mo_CurrentNode(V()) = AIModel_Ref(columnNodes[0]);
        AI_EvalFunc_OBJFlagsSetMask_C(columnNodes[0], 1, 0); // its own node is occupied by it
        K::mf_ColumnBottom(V()) = 2.0f;
        K::mf_ColumnTop(V()) = 10.0f;
        HeroAt(c.hero);
        int32_t reachable = -1;
        VellKomodo_fn_HeroReachable(lizard, &reachable);
        EXPECT_EQ(reachable, c.reachable);
    }
}

// The lizard is at height 5 with the range 2 to 10. A hero on the side it is not climbing toward
// makes it turn first, with the direction already changed in that same frame. A hero on the right
// side and within 3.5 starts the attack. At 30 his height plus 1 is 31, not under 14, so the
// lizard stops and idles for 7 to 10 s.
TEST_F(KomodoArena, ClimbingTurnsTowardTheHeroAttacksWithinReachAndIdlesWhenHeCannotBeReached) {
    const struct {
        float heroZ;
        int32_t climbDir; // before
        int32_t action, climbDirAfter, state;
        uint32_t track;
    } cases[] = {
        {12.0f, 1, 16, 1, 2, VellKomodo_C_ClimbKey},         // far above, already climbing up
        {0.0f, 1, 18 | int32_t(0x80000000u), -1, 2, VellKomodo_C_ClimbKey}, // below: the turn first
        {5.0f, -1, 18 | int32_t(0x80000000u), 1, 2, VellKomodo_C_ClimbKey}, // level counts as above
        {4.0f, 1, -1, 1, 3, VellKomodo_C_AttackKey},         // within 3.5: the attack runs at once
        {30.0f, 1, 15, 1, 1, VellKomodo_C_IdleKey},          // out of reach
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heroZ);
        TearDown();
        SetUp();
        Make({0.0f, 0.0f, 5.0f}, VellKomodo_Climb);
        K::mi_KomodoState(V()) = 2;
        K::mi_ClimbDir(V()) = c.climbDir;
        K::mi_ClimbAction(V()) = 16;
        K::mi_TurnAction(V()) = 18;
        K::mi_StopAction(V()) = 15;
        // No action of the kit has this number. The row that goes idle expects the stop action 15,
        // so playing the idle action here would not pass.
        K::mi_IdleAction(V()) = 99;
        OnNode();
        HeroAt({-0.5f, 0.0f, c.heroZ}, {0.0f, 1.0f, 0.0f});
        Frame();
        // -1 in the table means that the action is not compared, as in the row where the attack
        // runs at once and picks its own action.
        if (c.action != -1) {
            // The turn is written in the table with its top bit set, but the current action reads
            // back without it, so the bit is masked off: the value compared is 18.
            EXPECT_EQ(Action(), c.action & 0x7fffffff);
        }
        EXPECT_EQ(K::mi_ClimbDir(V()), c.climbDirAfter);
        EXPECT_EQ(K::mi_KomodoState(V()), c.state);
        EXPECT_TRUE(OnTrack2(c.track));
        if (c.state == 1) {
            EXPECT_GE(K::mf_IdleDuration(V()), 7.0f);
            EXPECT_LE(K::mf_IdleDuration(V()), 10.0f);
        }
    }
}

TEST_F(KomodoArena, TheAttackAngleChoosesTheBiteOrTheTurn) {
    const struct {
        float angle; // of the hero's sight from the column axis, about +z
        int32_t stance, flags, action;
    } cases[] = {{0.0f, 0, 0, 5},       {0.785398f, 0, 0, 5},   {-0.785398f, 0, 0, 5}, {1.0f, 0, 0, 7},
                 {2.356194f, 0, 0, 7},   {-1.0f, 0, 0, 6},       {-2.356194f, 0, 0, 6}, {2.5f, 0, 0, 10},
                 {-2.5f, 0, 0, 9},       {1.0f, 1, 0, 20},       {2.0f, 1, 0, 19},      {-2.0f, 1, 0, 19},
                 {0.5f, 0, 2, 0},        {2.0f, 0, 2, 10},       {-2.0f, 0, 2, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << " stance " << c.stance << " flags " << c.flags);
        TearDown();
        SetUp();
        Make({0.0f, 0.0f, 5.0f}, VellKomodo_Attack);
        K::mi_ClimbDir(V()) = 1;
        K::mi_HangingStance(V()) = c.stance;
        // The axis is +x, and the hero's sight below is built as (cos, sin) of the angle, so the
        // angle between them is exactly the table's value, counted positive from +x toward +y.
        K::mv_ColumnAxis(V()) = {1.0f, 0.0f, 0.0f};
        K::mi_HitCount(V()) = 2;
        // Action 30 is no result in the table, so an action read back from it must have been
        // chosen by the track. It is also the action whose item carries the row's flags.
        AI_EvalFunc_ACTActionSet_C(lizard, 30);
        Item(30).uc_ItemFlags = uint8_t(c.flags);
        // About 1.4 m from the lizard and above it while it climbs up, so neither the distance nor
        // the side ends the attack and the angle alone decides.
        HeroAt({0.0f, -1.0f, 6.0f}, {std::cos(c.angle), std::sin(c.angle), 0.0f});
        Frame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_TRUE(OnTrack2(VellKomodo_C_AttackKey));
        // The bites are 5, 6, 7 and 20. The other results leave the two recorded hits in place, so
        // objects already bitten stay on the list while the lizard turns.
        const bool bite = c.action == 5 || c.action == 6 || c.action == 7 || c.action == 20;
        EXPECT_EQ(K::mi_HitCount(V()), bite ? 0 : 2) << "a new bite empties the hit list";
    }
}

// At height 10 the hero is beyond the attack's 3.5, and at 3 he is below a lizard that climbs up.
// Both heights are still within reach of the own line (11 and 4 lie between -2 and 14), so the
// lizard goes back to climbing and not to idling.
TEST_F(KomodoArena, TheAttackStopsWhenTheHeroLeavesItsReachOrItsSide) {
    for (float heroZ : {10.0f, 3.0f}) {
        SCOPED_TRACE(heroZ);
        TearDown();
        SetUp();
        Make({0.0f, 0.0f, 5.0f}, VellKomodo_Attack);
        OnNode();
        K::mi_ClimbDir(V()) = 1;
        K::mi_StopAction(V()) = 15;
        HeroAt({0.0f, -0.5f, heroZ});
        Frame();
        EXPECT_EQ(K::mi_KomodoState(V()), 2);
        EXPECT_TRUE(OnTrack2(VellKomodo_C_ClimbKey));
    }
}

// The hero is above a lizard that climbs down, so the turn is due in the first frame already. An
// item with flag 1 makes the track wait until the action has finished, and the turn comes in the
// frame after that.
TEST_F(KomodoArena, AWaitingActionOfFlagOneHoldsEveryTrack) {
    Make({0.0f, 0.0f, 5.0f}, VellKomodo_Climb);
    OnNode();
    K::mi_ClimbDir(V()) = -1;
    K::mi_TurnAction(V()) = 18;
    AI_EvalFunc_ACTActionSet_C(lizard, 30);
    Item(30).uc_ItemFlags = 1;
    HeroAt({0.0f, 0.0f, 5.5f});
    Frame();
    EXPECT_EQ(Action(), 30);
    SetActionFinished(lizard);
    Frame();
    EXPECT_EQ(Action(), 18) << "the turn once the action has finished";
}

TEST_F(KomodoArena, IdleChoicesAreOneOfThreeAndTheHeroInReachStartsTheClimb) {
    Make({0.0f, 0.0f, 5.0f}, VellKomodo_Idle);
    K::mi_IdleAction(V()) = 22;
    K::mi_StopAction(V()) = 15;
    K::mi_TurnAction(V()) = 18;
    K::mi_ClimbAction(V()) = 16;
    K::mf_ColumnBottom(V()) = 2.0f;
    K::mf_ColumnTop(V()) = 10.0f;
    // 60 / 1.5 = 40 for the frequency, which makes the item last 1.5 s. The first choice has to
    // take that as its duration.
    Item(22).f_Frequency = 60.0f / 1.5f;
    HeroAt({30.0f, 0.0f, 0.0f});
    int seen[3] = {};
    // Every pass puts back the state, the direction and the times and lets the track draw once.
    // With three equally likely choices, sixty draws would miss one of them less than once in a
    // billion runs.
    for (int draw = 0; draw < 60; ++draw) {
        K::mi_KomodoState(V()) = 1;
        K::mi_ClimbDir(V()) = 1;
        // A start 100 s ago and a negative duration mean that the idle time is over, so this frame
        // has to draw again.
        K::mf_IdleStart(V()) = GameTime - 100.0f;
        K::mf_IdleDuration(V()) = -1.0f;
        // Far outside the column, so the draw must have written the height read afterwards. The
        // first two choices set it to 5, the lizard's own height, which means staying where it is.
        K::mf_TargetHeight(V()) = -50.0f;
        AI_EvalFunc_ACTActionSet_C(lizard, 0);
        Frame();
        const float d = K::mf_IdleDuration(V());
        // The climb is sorted out first, because the direction alone cannot tell a climb down from
        // a turn on the spot: both can leave it at -1. A target of exactly 5 is the lizard's own
        // height and so belongs to the other two choices.
        if (K::mi_KomodoState(V()) == 2 || (K::mf_TargetHeight(V()) >= 2.0f && K::mf_TargetHeight(V()) <= 10.0f &&
                                              d >= 2.0f && d <= 5.0f && K::mf_TargetHeight(V()) != 5.0f)) {
            ++seen[2]; // a height on the column to climb to
            EXPECT_GE(d, 2.0f);
            EXPECT_LE(d, 5.0f);
        } else if (K::mi_ClimbDir(V()) == -1) {
            ++seen[1]; // the stop and turn
            EXPECT_GE(d, 1.0f);
            EXPECT_LE(d, 2.0f);
            EXPECT_FLOAT_EQ(K::mf_TargetHeight(V()), 5.0f);
        } else {
            ++seen[0]; // the idle action for its first item's length
            EXPECT_EQ(Action(), 22);
            EXPECT_NEAR(d, 1.5f, 1e-3f);
            EXPECT_FLOAT_EQ(K::mf_TargetHeight(V()), 5.0f);
        }
        EXPECT_FLOAT_EQ(K::mf_IdleStart(V()), GameTime) << "a draw every time: never 4";
    }
    for (int choice = 0; choice < 3; ++choice) EXPECT_GT(seen[choice], 0) << choice + 1;

    K::mi_KomodoState(V()) = 2;
    K::mf_TargetHeight(V()) = 8.0f;
    K::mi_ClimbDir(V()) = 1;
    // Long enough that no new draw replaces the target height during the following frames.
    K::mf_IdleDuration(V()) = 100.0f;
    K::mf_IdleStart(V()) = GameTime;
    Frame();
    EXPECT_EQ(Action(), 16) << "climbing up toward the height";
    // Only 0.05 from the lizard's height of 5, which counts as having arrived: the stop action
    // plays and the state falls back to 1.
    K::mf_TargetHeight(V()) = 5.05f;
    Frame();
    EXPECT_EQ(Action(), 15) << "there: the stop";
    EXPECT_EQ(K::mi_KomodoState(V()), 1);

    OnNode();
    // 9.5 + 1 = 10.5 is under 14, so the hero beside the node is in reach and the idle track gives
    // way to the climb.
    HeroAt({0.3f, 0.0f, 9.5f});
    Frame();
    EXPECT_EQ(K::mi_KomodoState(V()), 2);
    EXPECT_TRUE(OnTrack2(VellKomodo_C_ClimbKey));
}

// The fixture for jumps between columns. The hero stands by the third node and the lizard is on
// the first, so the path leads through the second, which is where a jump must go. The lizard is
// left on the climb track, and the first Frame() of a test makes it decide.
class KomodoColumns : public KomodoArena {
protected:
    // Three columns 5 apart along x, each a node of the column network at its foot; the lizard on the first.
    void SetUp() override {
        KomodoArena::SetUp();
        for (int i = 0; i < 3; ++i) Line(kColumn, {5.0f * float(i), 0.0f, 0.0f});
        MakeColumnNetwork({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
        // Made without track functions, so it does not move any nodes and serves for the occupancy
        // calls alone.
        manager = ModelObject<SlotsLadderNodeManager>(0);
        Make({0.0f, 0.55f, 5.0f}, VellKomodo_Climb);
        K::mo_ColumnNetwork(V()) = Mem_PtrToWord(columnNetwork);
        K::mo_NodeRegistry(V()) = AIModel_Ref(manager);
        K::mo_CurrentNode(V()) = AIModel_Ref(columnNodes[0]);
        K::mi_ClimbDir(V()) = 1;
        // Goes through the manager and not just the node's flag, because the links into the node
        // must be marked as well; the jump test checks them before and after.
        LadderNodeManager_fn_SetNodeOccupant(manager, columnNetwork, columnNodes[0], 1, lizard);
        HeroAt({10.3f, 0.0f, 2.0f});
    }
    bool Occupied(int node) const { return AI_EvalFunc_OBJFlagsTest_C(columnNodes[size_t(node)], 1); }
    // Links have a direction: occupying a node marks the links that lead into it, so the order of
    // the arguments matters.
    int32_t LinkFlags(int from, int to) const {
        return AI_EvalFunc_NETLinkFlagsGet_C(columnNetwork, columnNodes[size_t(from)], columnNodes[size_t(to)]);
    }
    OBJ_tdst_GameObject *manager = nullptr;
};

// The change of nodes happens at take-off. In the same frame the first node and the link into it
// are released, and the second node and the links into it from both neighbours are marked. The
// lizard's current node is then already the one it flies to, which a jump that fails must release
// again.
TEST_F(KomodoColumns, TheLizardJumpsToTheNextColumnOnThePathTowardTheHero) {
    EXPECT_EQ(LinkFlags(1, 0) & 1, 1) << "the link into its node is marked";
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_JumpKey));
    EXPECT_EQ(K::mi_KomodoState(V()), 5);
    EXPECT_EQ(Action(), 14);
    EXPECT_EQ(K::mo_CurrentNode(V()), AIModel_Ref(columnNodes[1]));
    EXPECT_FLOAT_EQ(K::mf_JumpTime(V()), GameTime);
    EXPECT_FALSE(Occupied(0));
    EXPECT_EQ(LinkFlags(1, 0) & 1, 0);
    EXPECT_TRUE(Occupied(1));
    EXPECT_EQ(LinkFlags(0, 1) & 1, 1);
    EXPECT_EQ(LinkFlags(2, 1) & 1, 1);
    EXPECT_TRUE(AI_EvalFunc_DYNFlagsGet_C(lizard) & 4) << "falls under gravity while it flies";
}

// The hero stands at x = 10.3, beside neither the lizard's own node nor its line. Without a
// network no other node counts, so the climb ends in idling and the lizard keeps its node.
TEST_F(KomodoColumns, AColumnWithoutNetworkNeverJumps) {
    K::mo_ColumnNetwork(V()) = 0;
    K::mi_StopAction(V()) = 15;
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_IdleKey)) << "the hero is out of its reach";
    EXPECT_EQ(K::mo_CurrentNode(V()), AIModel_Ref(columnNodes[0]));
}

TEST_F(KomodoColumns, ALandingOnTheColumnClimbsOnTowardTheHero) {
    Frame();
    ASSERT_TRUE(OnTrack2(VellKomodo_C_JumpKey));
    // Placed 0.3 from the second column's line, close enough to catch hold of it. The first frame
    // after the take-off is at 0.1 s and too early; two more bring it to 0.3 s, past the 0.25 s
    // wait.
    Place(lizard, {5.3f, 0.0f, 2.0f});
    K::mv_ColumnAxis(V()) = {0.0f, -1.0f, 0.0f};
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_JumpKey)) << "not before 0.25 s";
    Frame();
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_ClimbKey));
    EXPECT_EQ(K::mi_KomodoState(V()), 2);
    // Both are at height 2 here, and the landing takes level as down. The climb track's own test
    // expects level to count as up, so the two comparisons are not interchangeable.
    EXPECT_EQ(K::mi_ClimbDir(V()), -1) << "the hero is not higher";
    EXPECT_EQ(Action(), 0);
    EXPECT_NEAR(VectorOps::PositionOf(lizard).y, 0.55f, 1e-4f) << "on the new column";
    EXPECT_FALSE(AI_EvalFunc_DYNFlagsGet_C(lizard) & 4);
}

// The jump ends in two contacts: one in the air that starts the fall, then the ground that makes
// the lizard lie down. It must enter the actor manager's list even though the combat manager has
// no place left for it and the refusal is traced.
TEST_F(KomodoColumns, AJumpThatHitsSomethingFallsAndJoinsTheGroundCombatEvenWhenTheCombatManagerRefuses) {
    Frame();
    ASSERT_TRUE(OnTrack2(VellKomodo_C_JumpKey));
    Place(lizard, {2.5f, 0.0f, 6.0f});
    OnGround(lizard, 0);
    // OnGround has just added the newest report, which is why the last index is valid. Its flags
    // are replaced so that the flying lizard meets it as a hit and not as a landing.
    World->dst_Reports[World->l_NbReports - 1].ul_Flags = 128;
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_FallKey));
    EXPECT_EQ(K::mi_KomodoState(V()), 6);
    // 13 where the lethal hurt of the climbing-down lizard gave 12: this one was climbing up when
    // it jumped.
    EXPECT_EQ(Action(), 13) << "the falling transition";
    EXPECT_EQ(AI_EvalFunc_ANIRecordValueGet_C(lizard), 31);
    EXPECT_FALSE(Occupied(1)) << "the node it flew to released";
    // Fills every place Fighter() looks at, so the manager cannot take the lizard when it reaches
    // the ground.
    for (int32_t i = 0; i < 20; ++i) SlotsCombatMgr::mt_Actors(Vars(combatManager), i) = AIModel_Ref(Enemy({40.0f, 0.0f, 0.0f}));
    ResetTraces();
    OnGround(lizard, 0);
    Frame();
    EXPECT_TRUE(OnTrack2(VellKomodo_C_LyingKey));
    EXPECT_TRUE(Listed(lizard));
    EXPECT_FALSE(Fighter(lizard));
    EXPECT_EQ(Traces("the combat manager did not take the lizard"), 1);
}

// Five targets are moved to the mouth in two groups. Of the first three, the one tagged 4 is
// passed over and two are bitten, once each although the check runs twice. Of the last two, one
// brings the count to 3 and the other is refused with a trace. The hurt counts are therefore 0, 1,
// 1, 1, 0. The hit list is what carries both the limit and the once-only rule from call to call.
TEST_F(KomodoArena, TheBiteHurtsAtMostThreeObjectsAnAttackAndTracesTheFourth) {
    const std::vector<ZoneSpec> zones{{2, {0, 0, 0, 0.5f}}, {2, {0, 0, 0, 0.5f}}, {2, {0, 0, 0, 0.5f}},
                                      {2, {0, 0, 0, 0.6f}}};
    const MATH_tdst_Vector at{20.0f, 20.0f, 0.0f}, mouth{20.0f, 21.0f, 0.0f}, away{60.0f, 60.0f, 0.0f};
    for (int32_t dir : {1, -1}) {
        SCOPED_TRACE(dir);
        TearDown();
        SetUp();
        // This first lizard supplies the model for the biting one and stays far away, out of reach
        // of the bite.
        Make(away);
        // The biting lizard: the lizard's model with its zones (the bite's zone 3 its own) and a collision object.
        lizard = NativeObject({}, AI_InstanceOf(lizard)->pst_Model, OBJ_C_IdentityFlag_ZoneSetB | OBJ_C_IdentityFlag_ColMap);
        Place(lizard, at);
        ZoneFixture::GiveZones(lizard, zones);
        ZoneFixture::MakeOwn(lizard, 3);
        *ZoneFixture::Set(lizard)->pst_MatrixCopy = lizard->pst_Matrices[0];
        COL_CobAdd(lizard, COL_C_CobSphere, nullptr, nullptr, nullptr);
        K::mv_OwnPosition(V()) = at;
        K::mi_ClimbDir(V()) = dir;
        K::mf_BiteDamage(V()) = 6.0f;
        K::mo_WeaponPoint(V()) = AIModel_Ref(PlacedObject(OBJ_C_IdentityFlag_BaseObject, mouth));
        const int32_t tags[] = {4, 1, 2, 0x40, 1};
        std::vector<OBJ_tdst_GameObject *> targets;
        for (int32_t tag : tags) {
            targets.push_back(Zoned(away, zones));
            // The targets count their hurts through their message queues, which have to be enabled
            // first.
            AI_EvalFunc_MSGEnable_C(targets.back());
            AI_EvalFunc_COLZoneTagSet_C(targets.back(), 2, tag);
        }
        Frame();
        int32_t count = -1;
        for (size_t i = 0; i < 3; ++i) Place(targets[i], {mouth.x + 0.1f * float(i), mouth.y, mouth.z});
        VellKomodo_fn_CheckForWeaponCollision(lizard, &count);
        EXPECT_EQ(count, 0) << "no bite while the weapon flag is off";
        // Flag 8 on the collision object is the weapon flag. The same three targets were in place
        // for the call before, which found nothing because the flag was off.
        AI_EvalFunc_COLCobFlagsSetMask_C(lizard, 8, 0);
        VellKomodo_fn_CheckForWeaponCollision(lizard, &count);
        VellKomodo_fn_CheckForWeaponCollision(lizard, &count);
        EXPECT_EQ(count, 2) << "the body tagged 4 is not bitten, the others once";
        for (size_t i = 0; i < 3; ++i) Place(targets[i], away);
        for (size_t i = 3; i < 5; ++i) Place(targets[i], {mouth.x + 0.1f * float(i - 3), mouth.y, mouth.z});
        VellKomodo_fn_CheckForWeaponCollision(lizard, &count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(Traces("Too many objects hit during this attack"), 1) << "the fourth";
        const int hurtCounts[] = {0, 1, 1, 1, 0};
        for (size_t i = 0; i < targets.size(); ++i) {
            ASSERT_EQ(AI_EvalFunc_MSGCount_C(targets[i]), hurtCounts[i]) << i;
            if (!hurtCounts[i]) continue;
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(targets[i]);
            EXPECT_EQ(m.i_Id, 1);
            // 16404 is 4 * 4096 + 20 and 12308 is 3 * 4096 + 20: the low part is the same and the
            // side sits in the bits from 4096 up.
            EXPECT_EQ(m.i_Int1, dir == 1 ? 16404 : 12308) << "a weapon blow from side 4 climbing up, else 3";
            EXPECT_FLOAT_EQ(m.f_Float1, 6.0f);
            EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), lizard);
        }
        // Starting an attack empties both the count and the list, so objects bitten in the last
        // attack can be bitten again.
        VellKomodo_fn_Attack(lizard, 5);
        EXPECT_EQ(K::mi_HitCount(V()), 0) << "a new attack";
        EXPECT_EQ(K::mo_HitList(V(), 0), 0u);
    }
}

// Two steps in order: the init function resets the lizard, then the spawn order, message 2 with
// 550, names the spawner and the node. The order sets the current node, occupies it, finds the
// kind of line and fastens the lizard, which ends up idling. Messages 213 and 214 switch the
// weapon flag on and off.
TEST_F(KomodoArena, TheSpawnOrderFastensTheLizardToItsLineAndOccupiesItsNode) {
    Line(kColumn);
    MakeColumnNetwork({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    Make({0.2f, 0.0f, 5.0f}, nullptr, true);
    OBJ_tdst_GameObject *spawner = Enemy({10.0f, 10.0f, 0.0f});
    OBJ_tdst_GameObject *manager = ModelObject<SlotsLadderNodeManager>(0);
    K::mo_ColumnNetwork(V()) = Mem_PtrToWord(columnNetwork);
    K::mo_LadderManager(V()) = AIModel_Ref(manager);
    // Far from both nodes, so the lizard stays on the idle track after it has been fastened and
    // does not start climbing.
    HeroAt({30.0f, 30.0f, 0.0f});
    GiveSkeleton(lizard, {1});
    // Switched on, like the state 5 below, so that the init function has something to undo.
    AI_EvalFunc_COLCobFlagsSetMask_C(lizard, 8, 0);
    K::mi_KomodoState(V()) = 5;
    V()->apst_TrackFunction[1] = NativeFunction(VellKomodo_Init);
    Frame();
    // Taken off after its one frame, or it would reset the lizard again in each frame that
    // follows.
    V()->apst_TrackFunction[1] = nullptr;
    EXPECT_EQ(K::mi_KomodoState(V()), 0);
    EXPECT_FLOAT_EQ(K::mf_RestartTime(V()), GameTime);
    EXPECT_FLOAT_EQ(K::mf_RestartValue(V()), 1.0f);
    EXPECT_EQ(K::mi_Flags(V()) & 2, 2);
    EXPECT_NE(K::mo_SkeletonEntry(V()), 0u);
    EXPECT_FALSE(AI_EvalFunc_COLFirstCobFlagsGet_C(lizard) & 8) << "no bite before the weapon event";
    EXPECT_EQ(AI_EvalFunc_OBJUserBitsGet_C(lizard) & 2, 2);
    Send(lizard, 2, 550, 0, spawner, columnNodes[0]);
    Frame();
    EXPECT_EQ(AIModel_ResolveRef(K::mo_Spawner(V())), spawner);
    EXPECT_EQ(K::mo_CurrentNode(V()), AIModel_Ref(columnNodes[0]));
    EXPECT_TRUE(AI_EvalFunc_OBJFlagsTest_C(columnNodes[0], 1));
    EXPECT_EQ(K::mi_LineKind(V()), 1);
    EXPECT_EQ(Action(), 15);
    EXPECT_NEAR(VectorOps::PositionOf(lizard).y, 0.55f, 1e-4f);
    EXPECT_TRUE(OnTrack2(VellKomodo_C_IdleKey));

    Send(lizard, 2, 213);
    Frame();
    EXPECT_TRUE(AI_EvalFunc_COLFirstCobFlagsGet_C(lizard) & 8);
    Send(lizard, 2, 214);
    Frame();
    EXPECT_FALSE(AI_EvalFunc_COLFirstCobFlagsGet_C(lizard) & 8);

    ResetTraces();
    // An order without a node is traced and also clears the node the lizard had, so the slot does
    // not keep the earlier one.
    Send(lizard, 2, 550, 0, spawner, nullptr);
    Frame();
    EXPECT_EQ(Traces("VellKomodo : Current node is NULL"), 1);
    EXPECT_EQ(K::mo_CurrentNode(V()), 0u);
}

TEST_F(KomodoArena, ExpiryTellsTheListenerHidesTheLizardAndRemovesIt16SecondsLater) {
    Make({0.0f, 0.0f, 0.0f}, VellKomodo_Expire);
    OBJ_tdst_GameObject *listener = Enemy({10.0f, 10.0f, 0.0f});
    K::mo_DeathListener(V()) = AIModel_Ref(listener);
    // Puts the start back so that the next three frames fall at 4443.9, 4444.0 and 4444.1 s. The
    // limit lies at 4444, and the middle frame is not checked because rounding could put it on
    // either side.
    K::mf_StateTime(V()) = GameTime - 4443.8f;
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 0) << "4443.9 s";
    Frame();
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 1) << "4444.1 s";
    EXPECT_TRUE(OnTrack2(VellKomodo_C_RemoveKey));
    EXPECT_TRUE(lizard->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible);
}

// The fixture for the node manager: one ladder with two nodes in the manager's table and a third
// node that is in the network but not in the table. SetUp fills the table, Start runs the set-up
// function for one frame, and after that the manager's frame function moves the nodes. Tests must
// call Start before they rely on the counts, the ladder's ends or the network.
class LadderNodes : public KomodoArena {
protected:
    // A ladder from height 0 to 20 at (3, 0) with two nodes, in a network of its own with a third node.
    void SetUp() override {
        KomodoArena::SetUp();
        Upright(kLadder, {3.0f, 0.0f, 0.0f}, 20.0f);
        MakeColumnNetwork({{3.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 8.0f}, {9.0f, 0.0f, 0.0f}});
        manager = ModelObject<SlotsLadderNodeManager>(0, {LadderNodeManager_Init});
        ladder = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {3.0f, 0.0f, -1.0f});
        LadderSlots::mo_Ladder(Vars(manager), 0) = AIModel_Ref(ladder);
        // The first index is the node and the second the ladder, so both entries belong to ladder
        // 0.
        LadderSlots::ao_Node(Vars(manager), 0, 0) = AIModel_Ref(columnNodes[0]);
        LadderSlots::ao_Node(Vars(manager), 1, 0) = AIModel_Ref(columnNodes[1]);
    }
    void Start() {
        // This frame runs the set-up function. Afterwards the network is filled in and the frame
        // function takes its place on track 0, so the set-up is not repeated.
        Frame();
        LadderSlots::mo_Network(Vars(manager)) = Mem_PtrToWord(columnNetwork);
        Vars(manager)->apst_TrackFunction[0] = NativeFunction(LadderNodeManager_Frame);
    }
    float NodeZ(int node) const { return VectorOps::PositionOf(columnNodes[size_t(node)]).z; }
    bool Occupied(int node) const { return AI_EvalFunc_OBJFlagsTest_C(columnNodes[size_t(node)], 1); }
    OBJ_tdst_GameObject *manager = nullptr, *ladder = nullptr;
};

TEST_F(LadderNodes, TheSetUpCountsTheNodesAndReadsTheLadderLine) {
    Start();
    AI_tdst_Instance *v = Vars(manager);
    EXPECT_EQ(LadderSlots::mi_Ladders(v), 1);
    EXPECT_EQ(LadderSlots::mi_NodeCount(v, 0), 2);
    EXPECT_NEAR(LadderSlots::af_Bottom(v, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(LadderSlots::af_Top(v, 0), 20.0f, 1e-4f);
}

// The nodes go to h + 2.5 and h - 2.5, with h the hero's height plus 1. For z = 5, h is 6, nearer
// the bottom of the ladder from 0 to 20, so node 0 goes to 8.5 and node 1 to 3.5. For z = 14, h is
// 15 and the sides change: 12.5 and 17.5. Where one side has no room on the ladder, its node is
// marked occupied and left where it was.
TEST_F(LadderNodes, NodesStayTwoAndAHalfAboveAndBelowTheHeroAndNeverTakeOneEnd) {
    Start();
    const struct {
        float heroZ; // h = heroZ + 1
        float node0, node1;
        bool occupied0, occupied1;
    } cases[] = {{5.0f, 8.5f, 3.5f, false, false},   // nearer the bottom: the first node above
                 {14.0f, 12.5f, 17.5f, false, false}, // nearer the top: the first node below
                 {1.5f, 5.0f, 17.5f, false, true},    // exactly 2.5 above the bottom: the lower one marked, not moved
                 {17.0f, 15.5f, 17.5f, false, true},  // 2 under the top: the upper node stays marked
                 {5.0f, 8.5f, 3.5f, false, false}};   // room again: released and moved
    // The rows run on one arena and build on each other: the 17.5 expected of node 1 in the third
    // row is where the second row left it, and the last row shows that the mark is taken off
    // again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heroZ);
        // Half a metre off on both axes, 0.5 when squared and so under the limit of 1.5.
        HeroAt({3.5f, 0.5f, c.heroZ});
        Frame();
        EXPECT_NEAR(NodeZ(0), c.node0, 1e-4f);
        EXPECT_NEAR(NodeZ(1), c.node1, 1e-4f);
        EXPECT_EQ(Occupied(0), c.occupied0);
        EXPECT_EQ(Occupied(1), c.occupied1);
        EXPECT_NE(NodeZ(0), NodeZ(1)) << "two nodes never take one end";
    }
    HeroAt({5.0f, 0.0f, 5.0f});
    Frame();
    EXPECT_NEAR(NodeZ(1), 3.5f, 1e-4f) << "a hero 1.5 (squared) or more away moves nothing";
}

// Node 0 would go to 8.5 for this hero, but an occupied node is not moved under its occupant and
// stays at 2. Releasing it clears both the flag and the table entry.
TEST_F(LadderNodes, AnOccupiedNodeStaysWhereItIs) {
    Start();
    OBJ_tdst_GameObject *occupant = Enemy({3.0f, 0.0f, 0.0f});
    LadderNodeManager_fn_SetNodeOccupant(manager, columnNetwork, columnNodes[0], 1, occupant);
    EXPECT_EQ(LadderSlots::ao_Occupant(Vars(manager), 0, 0), AIModel_Ref(occupant));
    HeroAt({3.0f, 0.0f, 5.0f});
    Frame();
    EXPECT_NEAR(NodeZ(0), 2.0f, 1e-4f);
    EXPECT_NEAR(NodeZ(1), 3.5f, 1e-4f) << "the free node takes the other side";
    LadderNodeManager_fn_SetNodeOccupant(manager, columnNetwork, columnNodes[0], 0, occupant);
    EXPECT_EQ(LadderSlots::ao_Occupant(Vars(manager), 0, 0), 0u);
    EXPECT_FALSE(Occupied(0));
}

// Occupying a node does two separate things: it marks the node and the links into it, and it
// records the occupant in the ladder table. For the third node, which no ladder holds, the first
// still happens, while the second is replaced by a trace.
TEST_F(LadderNodes, OccupancyFlagsTheNodeAndTheLinksIntoItAndANodeOutsideTheTableIsTraced) {
    Start();
    OBJ_tdst_GameObject *occupant = Enemy({3.0f, 0.0f, 0.0f});
    LadderNodeManager_fn_SetNodeOccupant(manager, columnNetwork, columnNodes[1], 1, occupant);
    EXPECT_TRUE(Occupied(1));
    EXPECT_EQ(AI_EvalFunc_NETLinkFlagsGet_C(columnNetwork, columnNodes[0], columnNodes[1]) & 1, 1);
    EXPECT_EQ(AI_EvalFunc_NETLinkFlagsGet_C(columnNetwork, columnNodes[2], columnNodes[1]) & 1, 1);
    EXPECT_EQ(AI_EvalFunc_NETLinkFlagsGet_C(columnNetwork, columnNodes[1], columnNodes[0]) & 1, 0) << "links out stay";
    EXPECT_EQ(LadderSlots::ao_Occupant(Vars(manager), 1, 0), AIModel_Ref(occupant));
    ResetTraces();
    LadderNodeManager_fn_SetNodeOccupant(manager, columnNetwork, columnNodes[2], 1, occupant);
    EXPECT_TRUE(Occupied(2));
    EXPECT_EQ(Traces("is not a ladder node"), 1);
    // Counts the occupant over two nodes for each of ten ladders. The one entry found is that of
    // node 1 from the first call.
    int entries = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 10; ++i) entries += LadderSlots::ao_Occupant(Vars(manager), j, i) == AIModel_Ref(occupant);
    EXPECT_EQ(entries, 1) << "no entry for the node outside the table";
}

} // namespace
