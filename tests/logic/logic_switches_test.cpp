// The floor switch and the pressure switch in the level-object scene: who
// presses a plate, the codes its targets get and when, the rise on a reset,
// the reload of an occupied plate, and the pressure switch's rows.
#include <cmath>
#include <vector>

#include "FloorSwitchLayout.h"
#include "IO_PressureSwitchLayout.h"
#include "VantorLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/FloorSwitch.h"
#include "logic/objects/PressureSwitch.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using F = SlotsFloorSwitch;
using P = SlotsIO_PressureSwitch;

// Runs plates and a pressure switch frame by frame and checks them through their state words and
// the messages left at their targets. The hero is registered as main actor 0 and starts out of
// reach; tests move him near, put a load on a plate or attach him to the button. Each check of
// Codes empties the object's queue, so the next one sees just what was sent in between. The plate
// states seen here are 0 for up, 2 for going down, and 3 or 4 for down.
class Switches : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        PlaceHero({20.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    // The codes of the level events waiting at the object, oldest first, taken out.
    static std::vector<int32_t> Codes(OBJ_tdst_GameObject *object) {
        std::vector<int32_t> codes;
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            // Messages come out newest first, so each is put in front: with 206 sent before 250,
            // 250 is read first and the result is {206, 250}. Messages with another id are taken
            // out as well, but not returned.
            if (m.i_Id == 2) codes.insert(codes.begin(), m.i_Int1);
        }
        return codes;
    }
    OBJ_tdst_GameObject *ActivePlate(const MATH_tdst_Vector &at = {0.0f, 0.0f, 0.0f}) {
        OBJ_tdst_GameObject *plate = Plate(at);
        F::mi_Active(AI_InstanceOf(plate)) = 1;
        return plate;
    }
    // Far off every plate.
    static void Remove(OBJ_tdst_GameObject *object) {
        // The object is moved, not destroyed, so references to it stay valid while the plate loses
        // its load.
        const MATH_tdst_Vector away{-500.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(object, &away);
    }
    static int32_t State(OBJ_tdst_GameObject *plate) { return F::mi_PlateState(AI_InstanceOf(plate)); }
};

TEST_F(Switches, aPlateIsTestedOnlyWithAnActorNearAndTheHeroCountsUnlessBelowOrInAction89) {
    struct Case {
        const char *what;
        MATH_tdst_Vector hero;
        float companion; // squared distance of the companion, 0: none
        // Where load is true, something already lies on the plate, so the row tests only whether
        // an actor is near enough for it to be noticed. Where it is false, the hero himself has to
        // press.
        bool load, heroAction89;
        int32_t pressed;
    } cases[] = {{"nobody near", {20.0f, 0.0f, 0.0f}, 0.0f, true, false, 0},
                 {"the hero within 5 m", {4.5f, 0.0f, 0.0f}, 0.0f, true, false, 1},
                 {"the companion within 2.2 m", {20.0f, 0.0f, 0.0f}, 4.0f, true, false, 1},
                 {"the companion farther", {20.0f, 0.0f, 0.0f}, 6.0f, true, false, 0},
                 {"the hero on it", {0.0f, 0.0f, 0.0f}, 0.0f, false, false, 1},
                 {"the hero 1.2 m below", {0.0f, 0.0f, -1.2f}, 0.0f, false, false, 0},
                 {"the hero in action 89", {0.0f, 0.0f, 0.0f}, 0.0f, false, true, 0}};
    // Action 89 needs a kit of at least 90 entries, numbered 0 to 89.
    WidenActionKit(90);
    float x = 0.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Plates of earlier rows stay in the scene, so each row moves 100 units on, where neither
        // they nor their loads can matter.
        x += 100.0f;
        OBJ_tdst_GameObject *plate = ActivePlate({x, 0.0f, 0.0f});
        OBJ_tdst_GameObject *load = c.load ? Victim({x, 0.0f, 0.0f}) : nullptr;
        OBJ_tdst_GameObject *companion = nullptr;
        if (c.companion > 0.0f) {
            companion = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
            const MATH_tdst_Vector at{x + std::sqrt(c.companion), 0.0f, 0.0f};
            AI_EvalFunc_OBJPosSet_C(companion, &at);
        }
        // Rows without a companion write null here, which leaves actor 1 absent.
        AI_EvalFunc_AIGlobalSet_C(companion, 1);
        PlaceHero({x + c.hero.x, c.hero.y, c.hero.z}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, c.heroAction89 ? 89 : 1);
        // The hero's own frame keeps the word; its tracks do not run here.
        SlotsVantor::i_CurrentAction(Vars()) = c.heroAction89 ? 89 : 1;
        for (int i = 0; i < 6; ++i) Frame();
        EXPECT_EQ(State(plate) != 0, c.pressed != 0) << "state " << State(plate);
        if (load) Remove(load);
        AI_EvalFunc_AIGlobalClear_C(1);
    }
}

TEST_F(Switches, aPlateTellsItsTargetsAndRisesOnlyOnAReset) {
    OBJ_tdst_GameObject *plate = ActivePlate();
    AI_tdst_Instance *p = AI_InstanceOf(plate);
    OBJ_tdst_GameObject *first = NativeObject({}), *second = NativeObject({});
    AI_tdst_Model *noResetModel = WordModel(16);
    // The plate tells the third target apart by its model, bound under this key: it gets 206, 250
    // and 251 like the others, but no 207.
    BindModel(0x080013dc, noResetModel);
    OBJ_tdst_GameObject *third = NativeObject({}, noResetModel);
    F::mo_Targets(p, 0) = AIModel_Ref(first);
    F::mo_Targets(p, 1) = AIModel_Ref(second);
    F::mo_Targets(p, 2) = AIModel_Ref(third);
    F::mf_PressDelays(p, 1) = 0.5f;
    F::mf_TravelTime(p) = 1.0f;
    const float up = 0.0f;
    Frame();
    OBJ_tdst_GameObject *load = Victim({0.0f, 0.0f, 0.0f});
    // At 3 m the hero is near enough for the plate to be tested but does not stand on it, so the
    // load alone does the pressing.
    PlaceHero({3.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    while (State(plate) < 2) Frame();
    const float pressed = GameTime;
    EXPECT_EQ(Codes(first), std::vector<int32_t>{206}) << "at once";
    EXPECT_TRUE(Codes(second).empty()) << "half a second later";
    while (GameTime - pressed < 0.55f) Frame();
    EXPECT_EQ(Codes(second), std::vector<int32_t>{206});
    // One answer is awaited from each of the three targets told.
    EXPECT_EQ(F::mi_AnswerCount(p), 3);

    // Released while going down: 250 once down.
    Remove(load);
    Frame();
    Frame();
    // Taking the load away does not turn the plate round: it goes on down, and 250 waits until it
    // has arrived.
    EXPECT_EQ(State(plate), 2);
    EXPECT_TRUE(Codes(first).empty());
    while (State(plate) < 4) Frame();
    EXPECT_GE(GameTime - pressed, 1.0f - 1e-3f);
    EXPECT_NEAR(plate->pst_Matrices[0].T.z, up - 0.15f, 1e-4f) << "down";
    EXPECT_EQ(Codes(first), std::vector<int32_t>{250});
    EXPECT_EQ(Codes(second), std::vector<int32_t>{250});
    // The third queue has not been read before, so it still holds both codes in the order sent.
    EXPECT_EQ(Codes(third), (std::vector<int32_t>{206, 250}));

    // Answers: 251 to all after the last.
    for (int i = 0; i < 3; ++i) {
        // Each 252 is one target's answer. The count goes from 3 to 0, and the first two must send
        // nothing.
        Inject(plate, 252);
        Frame();
        EXPECT_EQ(Codes(first), i == 2 ? std::vector<int32_t>{251} : std::vector<int32_t>{}) << i;
    }
    EXPECT_EQ(Codes(second), std::vector<int32_t>{251});
    EXPECT_EQ(Codes(third), std::vector<int32_t>{251});
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(State(plate), 4) << "down until a reset";
    Inject(plate, 207);
    Frame();
    EXPECT_EQ(Codes(first), std::vector<int32_t>{207});
    EXPECT_EQ(Codes(second), std::vector<int32_t>{207});
    EXPECT_TRUE(Codes(third).empty()) << "no 207 to that model";
    while (State(plate) != 0) Frame();
    EXPECT_NEAR(plate->pst_Matrices[0].T.z, up, 1e-4f) << "back up";
    EXPECT_EQ(F::mi_ResetRequested(p), 0);
}

TEST_F(Switches, aPlateSavedWithSomethingOnItComesBackDownWithoutAPress) {
    OBJ_tdst_GameObject *plate = ActivePlate(), *again = ActivePlate({50.0f, 0.0f, 0.0f});
    // Both plates share owner key 31, so what the first one saves is what the second one finds.
    // The second thus plays the same plate after a reload, with nothing standing on it.
    F::mi_OwnerKey(AI_InstanceOf(plate)) = F::mi_OwnerKey(AI_InstanceOf(again)) = 31;
    OBJ_tdst_GameObject *target = NativeObject({});
    F::mo_Targets(AI_InstanceOf(again), 0) = AIModel_Ref(target);
    Frame();
    Victim({0.0f, 0.0f, 0.0f});
    PlaceHero({3.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    while (State(plate) < 3) Frame();
    Inject(plate, 7, 1);
    Frame();
    AI_tdst_Instance *a = AI_InstanceOf(again);
    // Putting the initialisation on track 2 by hand makes it run now, when a state is already
    // stored under key 31.
    a->apst_TrackFunction[2] = NativeFunction(FloorSwitch_InitTrack);
    a->apst_TrackNode[2] = AI_NativePosition();
    Frame();
    EXPECT_EQ(State(again), 3);
    EXPECT_NEAR(again->pst_Matrices[0].T.z, -0.15f, 1e-4f);
    // The load lies 50 units away on the first plate, so this count can only come from the saved
    // state.
    EXPECT_GT(F::mi_Occupants(a), 0);
    EXPECT_TRUE(Codes(target).empty()) << "no new 206";

    // Counts past their four bits are held to 15 rather than spilling into the flags.
    AI_tdst_Instance *p = AI_InstanceOf(plate);
    F::mi_AnswerCount(p) = 18;
    F::mi_Occupants(p) = 20;
    F::mi_ResetRequested(p) = 0;
    F::mi_Disabled(p) = 0;
    FloorSwitch_fn_SaveState(plate);
    ContextScope scope(plate);
    // The answer count fills the low four bits and the occupants the next four: 18 and 20 are both
    // held to 15, giving 15 + 240 = 255. Unheld, 18 + 16 * 20 = 338 would set a bit above these
    // eight. Both flags were cleared, so they add nothing.
    EXPECT_EQ(IO_RestoreState(31, "").i_Integer, 15 + 16 * 15);
}

TEST_F(Switches, aPressureSwitchFiresOneRowPerPressUntilItsLastRow) {
    BindFunction(IO_PressureSwitch_C_MessageRow, IO_PressureSwitch_MessageTrack);
    AI_tdst_Function *press = BindFunction(IO_PressureSwitch_C_PressRow, IO_PressureSwitch_PressTrack);
    OBJ_tdst_GameObject *button = ModelObject<SlotsIO_PressureSwitch>(0, {IO_PressureSwitch_InitTrack});
    AI_tdst_Instance *b = AI_InstanceOf(button);
    OBJ_tdst_GameObject *target = NativeObject({});
    // The last row is an index, so there are two rows, 0 and 1. The second index of the target
    // words is the row; the code word 1 makes row 1 send 207, while row 0 sends 206.
    P::mi_LastRow(b) = 1;
    P::mo_Target(b, 0, 0) = P::mo_Target(b, 0, 1) = AIModel_Ref(target);
    P::mi_TargetCode(b, 0, 1) = 1;
    Frame();
    EXPECT_EQ(b->apst_TrackFunction[2], press);
    auto standOn = [&](bool on) {
        if (on)
            AI_EvalFunc_OBJHierarchyAttach_C(hero, button);
        else
            AI_EvalFunc_OBJHierarchyDetach_C(hero);
    };
    standOn(true);
    Frame();
    const float pressed = GameTime;
    EXPECT_EQ(Codes(target), std::vector<int32_t>{206}) << "row 0";
    while (P::mi_PressState(b) != 3) Frame();
    EXPECT_NEAR(GameTime - pressed, 0.3f, RealStep + 1e-3f) << "sinks in 0.3 s";
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(Codes(target).empty()) << "one row however long it is stood on";

    // The hero stays attached while the switch rises, so it is pressed again as soon as it is up,
    // without a new step onto it.
    Inject(button, 111);
    Frame();
    const float released = GameTime;
    while (P::mi_PressState(b) != 6) Frame();
    EXPECT_NEAR(GameTime - released, 0.6f, 2 * RealStep + 1e-3f) << "rises in 0.6 s";
    Frame(); // up again
    Frame(); // pressed again
    EXPECT_EQ(Codes(target), std::vector<int32_t>{207}) << "row 1 on the new press";
    while (P::mi_PressState(b) != 3) Frame();
    Inject(button, 111);
    // This release follows the last row, so the switch marks itself exhausted and drops its press
    // track instead of waiting for another press.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(P::mi_Exhausted(b), 1) << "after the last row";
    EXPECT_EQ(b->apst_TrackFunction[2], nullptr);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(Codes(target).empty());

    // A start lets it press again, but no row is left: nothing fires and a line is traced.
    Inject(button, 110);
    Frame();
    Frame();
    EXPECT_TRUE(Codes(target).empty());
    EXPECT_STREQ(AIModel_LastTrace(), "IO_PressureSwitch : no row left to fire");
    standOn(false);
}

} // namespace
