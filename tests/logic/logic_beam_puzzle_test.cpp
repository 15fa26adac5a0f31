// The beam and mirror puzzle in the level-event scene: a source, a mirror
// and a receiver that world rays meet, the real object registry and its
// listeners, the hero whose zone flags filter the rays.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "LevelEvent_32002B82Layout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/ai_module.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AImaterials.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_32002B82.h"
#include "support/level_event_scene.h"
#include "support/material_rig.h"
#include "support/log_capture.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "support/world_effects.h"

namespace beam_puzzle_test {

using B = SlotsLevelEvent_32002B82;
constexpr int32_t kSub = 3;                      // each element's switched sub-material
constexpr int32_t kFaded0 = 5, kFaded1 = 6;      // the receiver's faded sub-materials
// Half the square root of 2, so that (-kRoot, kRoot, 0) has length 1 and lies at 45 degrees
// between -x and +y.
constexpr float kRoot = 0.70710678f;

// A test calls Build, sets the puzzle's variables, and then either calls Begin or runs the init
// and start itself when it has something to check or change between them.
class BeamPuzzle : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        // The delayed messages are opened once the scene stands and closed in TearDown before it
        // goes, the reverse order.
        AI_OpenDelayedMessages();
        // The rays are cast with the hero's zone flags, so the hero needs zones before any beam is
        // updated.
        GiveHeroZones();
        for (uint32_t key : {LevelEvent_32002B82_C_PuzzleKey, LevelEvent_32002B82_C_MessageKey})
            functions[key] = BindFunction(key, AI_FindCompiledFunction(key));
    }

    void TearDown() override {
        AI_CloseDelayedMessages();
        LevelEventScene::TearDown();
    }

    AI_tdst_Instance *P() const { return Vars(puzzle); }
    MATH_tdst_Vector At(float x, float y) const { return {x, y, h}; }
    // At the build's height h: the source (element 0) at (0, 0, h) sends its
    // beam along +x from 1 in front of it; the mirror (element 1) at (6, 0,
    // h) turned to (-1, 1, 0) sends it on along +y from (6, 1, h); the
    // receiver (0) at (6, 6, h). Each build lies 10 above the one before,
    // out of the way of its beams.
    void Build(const MATH_tdst_Vector &mirrorSight = {-kRoot, kRoot, 0.0f}, uint32_t mirrorSurface = 0x100000) {
        // Takes the height before stepping it, so the builds of one test lie at 1, 11, 21 and so
        // on. Starting at 1 also keeps the source away from the world origin, where a beam start
        // is traced as an error.
        h = nextHeight;
        nextHeight += 10.0f;
        puzzle = ModelObject<B>(0);
        source = BeamElement(At(0.0f, 0.0f), {1.0f, 0.0f, 0.0f});
        mirror = BeamElement(At(6.0f, 0.0f), mirrorSight, mirrorSurface);
        receiver = BeamReceiver(At(6.0f, 6.0f));
        AddElement(0, source, {1.0f, 0.0f, 0.0f});
        AddElement(1, mirror, {0.0f, 1.0f, 0.0f});
        B::mo_Source(P()) = AIModel_Ref(source);
        B::ao_Receiver(P(), 0) = AIModel_Ref(receiver);
        // The first index is the slot, the second the receiver: receiver 0 fades both of its
        // sub-materials together.
        B::ai_ReceiverSubMaterial(P(), 0, 0) = kFaded0;
        B::ai_ReceiverSubMaterial(P(), 1, 0) = kFaded1;
        B::mf_BeamWidth(P()) = 0.5f;
        // This number comes back as the second integer of the message that the listener gets.
        B::ai_EventNumber(P(), 0) = 7;
        listener = NativeObject({});
        IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
    }
    // Element i, its beam starting at the world offset from it.
    void AddElement(int32_t i, OBJ_tdst_GameObject *element, const MATH_tdst_Vector &worldOffset) {
        B::ao_Element(P(), i) = AIModel_Ref(element);
        B::ai_ElementSubMaterial(P(), i) = kSub;
        MATH_tdst_Vector axis[3];
        const MATH_tdst_Vector unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // The puzzle keeps the offset in the element's own axes, so each axis is turned into the
        // world and the world offset is projected on it. For an axis of (-0.707, 0.707, 0) and the
        // mirror's offset of (0, 1, 0) the dot product is 0.707. This holds for perpendicular axes
        // of length 1.
        for (int a = 0; a < 3; ++a) AI_EvalFunc_MATHVecTransform_C(element, &unit[a], &axis[a]);
        auto dot = [&](int a) { return axis[a].x * worldOffset.x + axis[a].y * worldOffset.y + axis[a].z * worldOffset.z; };
        B::av_Offset(P(), i) = {dot(0), dot(1), dot(2)};
    }
    // A message target of the receiver's entry j, keeping what it gets.
    OBJ_tdst_GameObject *Target(int32_t j, int32_t kind, float delay = 0.0f) {
        OBJ_tdst_GameObject *target = NativeObject({});
        B::ao_MessageTarget(P(), j, 0) = AIModel_Ref(target);
        B::ai_MessageKind(P(), j, 0) = kind;
        B::af_MessageDelay(P(), j, 0) = delay;
        return target;
    }
    // Init, then the start with the puzzle running at once, then a frame.
    void Begin() {
        RunOnce(puzzle, LevelEvent_32002B82_C_InitKey);
        // Set after the init and before the start, as in the tests that run the two themselves.
        // Without it the start leaves the puzzle waiting for message 110.
        B::mi_StartAtOnce(P()) = 1;
        RunOnce(puzzle, LevelEvent_32002B82_C_StartKey);
        Frame();
    }
    static std::vector<int32_t> Ids(OBJ_tdst_GameObject *object) {
        std::vector<int32_t> ids;
        for (int32_t m = 0; m < AI_EvalFunc_MSGCount_C(object); ++m) ids.push_back(AI_EvalFunc_MSGGet_C(object, m)->i_Id);
        return ids;
    }
    static int32_t LayerSwitch(OBJ_tdst_GameObject *object, int32_t sub) { return TestLayerActive(object, sub, 0); }
    // The alpha, in steps of 8.
    static int32_t LayerLevel(OBJ_tdst_GameObject *object, int32_t sub) { return TestLayerAlpha(object, sub, 0); }
    MATH_tdst_Vector BeamEnd(int32_t i) const {
        const MATH_tdst_Vector *end = WorldEffectVector(B::ai_BeamKey(P(), i), 1201);
        // A missing beam gives NaN, which is near to nothing, so the caller's comparison fails
        // instead of reading a null pointer.
        return end ? *end : MATH_tdst_Vector{NAN, NAN, NAN};
    }
    int32_t Saved(int32_t key) const {
        ContextScope scope(puzzle);
        // The find selects the record that the type test and the read then use, so the order
        // counts. Both a missing record and one that holds no integer give -1, which differs from
        // a saved 0.
        return AI_EvalFunc_FACTFind_C(key) && AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Integer)
                   ? AI_EvalFunc_FACTIntegerGet_C()
                   : -1;
    }
    // Puts any value straight into a record, so that a test can restore flags that the puzzle did
    // not save itself.
    void WriteSaved(int32_t key, int32_t value) const {
        ContextScope scope(puzzle);
        IO_SelectRecord(key);
        AI_EvalFunc_FACTIntegerSet_C(value);
    }

    std::map<uint32_t, AI_tdst_Function *> functions;
    float h = 0.0f, nextHeight = 1.0f;
    OBJ_tdst_GameObject *puzzle = nullptr, *source = nullptr, *mirror = nullptr, *receiver = nullptr,
                        *listener = nullptr;
};

void ExpectNear(const MATH_tdst_Vector &v, const MATH_tdst_Vector &w, const char *what) {
    EXPECT_NEAR(v.x, w.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, w.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, w.z, 1e-4f) << what;
}

TEST_F(BeamPuzzle, theSourceLightsTheMirrorWhoseBeamLightsTheReceiverOnce) {
    Build();
    OBJ_tdst_GameObject *target = Target(0, 0);
    B::ai_SendsMessages(P(), 0) = 1;
    // A value easy to recognise, so that the last check can tell that the casts put the flags
    // back.
    ZoneFixture::Set(hero)->uw_ZoneFlags = 0x0101;
    RunOnce(puzzle, LevelEvent_32002B82_C_InitKey);
    EXPECT_EQ(B::ai_ElementLit(P(), 0), 1) << "the source is lit from the init";
    EXPECT_EQ(B::ai_ElementLit(P(), 1), 0);
    // -1 stands for no target, and in the beam keys for no beam.
    EXPECT_EQ(B::ai_LitTarget(P(), 0), -1);
    EXPECT_EQ(B::ai_BeamKey(P(), 1), -1);
    EXPECT_EQ(LayerSwitch(mirror, kSub), 0);
    EXPECT_EQ(LayerLevel(receiver, kFaded0), 0);
    EXPECT_FALSE(SoundZoneOn(source));
    B::mi_StartAtOnce(P()) = 1;
    RunOnce(puzzle, LevelEvent_32002B82_C_StartKey);
    // The light has to pass from the source to the mirror and on to the receiver. The spare frames
    // let the receiver be hit again, which must not send a second message.
    for (int f = 0; f < 4; ++f) Frame();

    EXPECT_EQ(B::ai_ElementLit(P(), 1), 1);
    EXPECT_EQ(B::ai_LitTarget(P(), 0), 1);
    EXPECT_EQ(LayerSwitch(mirror, kSub), 1);
    ExpectNear(B::av_Incoming(P(), 1), {1.0f, 0.0f, 0.0f}, "the mirror keeps the beam that lit it");
    // The mirror's centre is at x = 6 and its surface 0.5 before it, at 5.5; 0.25 more gives 5.75.
    // The receiver gives the same sum along y.
    ExpectNear(BeamEnd(0), At(5.75f, 0.0f), "0.25 past the mirror's surface");
    ExpectNear(BeamEnd(1), At(6.0f, 5.75f), "0.25 past the receiver's surface");
    EXPECT_TRUE(SoundZoneOn(source));
    EXPECT_TRUE(SoundZoneOn(mirror));
    EXPECT_EQ(B::ai_ReceiverLit(P(), 0), 1);
    EXPECT_EQ(B::ai_EverHit(P(), 0), 1);
    EXPECT_EQ(Ids(target), std::vector<int32_t>{110}) << "one message for the lighting, none for the later hits";
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(listener), 1);
    const AI_tdst_Message *told = AI_EvalFunc_MSGGet_C(listener, 0);
    EXPECT_EQ(told->i_Id, 2);
    EXPECT_EQ(told->i_Int1, 352);
    EXPECT_EQ(told->i_Int2, 7);
    EXPECT_EQ(told->st_Sender.As<OBJ_tdst_GameObject>(), puzzle);
    EXPECT_FLOAT_EQ(B::af_LastHit(P(), 0), GameTime) << "every hit refreshes the time";
    EXPECT_EQ(ZoneFixture::Set(hero)->uw_ZoneFlags, 0x0101) << "the hero's zone flags come back after each cast";
}

TEST_F(BeamPuzzle, aSurfaceOfZoneFlag32LetsTheBeamThrough) {
    Build();
    // The puzzle is not told of this object; only the ray meets it. If it stopped the beam, the
    // end would lie near y = 2.75 instead of 5.75.
    BeamReceiver(At(6.0f, 3.0f), 32); // a pane on the mirror's beam
    Begin();
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(B::ai_ReceiverLit(P(), 0), 1);
    ExpectNear(BeamEnd(1), At(6.0f, 5.75f), "the pane is passed");
}

// What the mirror does with the source's beam, by its side and surface.
TEST_F(BeamPuzzle, onlyTheFrontOfAReflectingSurfaceIsLitAndOnlyAnotherSurfaceIsSwitchedOff) {
    // The source's beam runs along (1, 0, 0). Its dot product with the first sight is -0.707, so
    // the mirror faces it; with the second it is +0.707, so the beam comes from behind.
    struct Case {
        const char *name;
        MATH_tdst_Vector sight;
        uint32_t surface;
        int32_t lit, layer;
    } const cases[] = {
        {"front, reflecting", {-kRoot, kRoot, 0.0f}, 0x100000, 1, 1},
        {"behind, reflecting", {kRoot, -kRoot, 0.0f}, 0x100000, 0, 1},
        {"front, not reflecting", {-kRoot, kRoot, 0.0f}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.sight, c.surface);
        RunOnce(puzzle, LevelEvent_32002B82_C_InitKey);
        // The init leaves this layer off, so it is switched on afterwards. Only then does a layer
        // left alone (1, from behind) differ from one switched off (0, not reflecting).
        AI_EvalFunc_MATLayerActiveSet_C(mirror, kSub, 0, 1); // on before the beam comes
        B::mi_StartAtOnce(P()) = 1;
        RunOnce(puzzle, LevelEvent_32002B82_C_StartKey);
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_EQ(B::ai_ElementLit(P(), 1), c.lit);
        EXPECT_EQ(LayerSwitch(mirror, kSub), c.layer);
        EXPECT_EQ(B::ai_ReceiverLit(P(), 0), c.lit);
    }
}

TEST_F(BeamPuzzle, aBeamThatStopsLightingAnElementDarkensItUnlessItIsTheSource) {
    for (bool targetIsSource : {false, true}) {
        SCOPED_TRACE(targetIsSource ? "the source" : "another element");
        Build({-kRoot, kRoot, 0.0f});
        // Far from both beams, so nothing in the scene lights this element again once it has gone
        // dark.
        OBJ_tdst_GameObject *other = BeamElement(At(-20.0f, -20.0f), {0.0f, 1.0f, 0.0f});
        AddElement(2, other, {0.0f, 0.0f, 0.0f});
        receiver->pst_Matrices[0].T = At(40.0f, 40.0f); // the mirror's beam meets nothing
        RunOnce(puzzle, LevelEvent_32002B82_C_InitKey);
        const int32_t t = targetIsSource ? 0 : 2;
        // The state is written by hand after the init, as if the mirror had lit t in an earlier
        // frame. The next update finds no object on the mirror's beam and has to let go of t.
        B::ai_LitTarget(P(), 1) = t;
        B::ai_ElementLit(P(), 1) = 1; // the mirror lit t, and its beam now meets nothing
        B::ai_ElementLit(P(), 2) = 1;
        AI_EvalFunc_MATLayerActiveSet_C(targetIsSource ? source : other, kSub, 0, 1);
        B::mi_StartAtOnce(P()) = 1;
        RunOnce(puzzle, LevelEvent_32002B82_C_StartKey);
        Frame();
        Frame();
        EXPECT_EQ(B::ai_ElementLit(P(), t), targetIsSource ? 1 : 0);
        EXPECT_EQ(LayerSwitch(targetIsSource ? source : other, kSub), targetIsSource ? 1 : 0);
        EXPECT_EQ(B::ai_LitTarget(P(), 1), t) << "the beam keeps its target";
    }
}

TEST_F(BeamPuzzle, aReceiverThatDarkensGoesDarkAQuarterSecondAfterItsLastHitAndAnotherStaysLit) {
    for (bool darkens : {true, false}) {
        SCOPED_TRACE(darkens ? "darkens" : "stays lit");
        Build();
        OBJ_tdst_GameObject *target = Target(0, 0);
        B::ai_SendsMessages(P(), 0) = 1;
        B::ai_DarkensAfterHit(P(), 0) = darkens;
        Begin();
        for (int f = 0; f < 3; ++f) Frame();
        ASSERT_EQ(B::ai_ReceiverLit(P(), 0), 1);
        // From here the mirror's beam misses the receiver and its last hit time stands still. With
        // frames of 0.1 s the second one is 0.2 s after that hit, still within 0.25, and the third
        // 0.3 s after, past it.
        receiver->pst_Matrices[0].T = At(40.0f, 40.0f);
        Frame();
        Frame();
        EXPECT_EQ(B::ai_ReceiverLit(P(), 0), 1) << "0.2 s after the last hit";
        Frame();
        EXPECT_EQ(B::ai_ReceiverLit(P(), 0), darkens ? 0 : 1) << "0.3 s after";
        Frame();
        // 110 is sent when the receiver lights and 111 when it goes dark, so one that stays lit
        // sends only the first.
        const std::vector<int32_t> expected = darkens ? std::vector<int32_t>{110, 111} : std::vector<int32_t>{110};
        EXPECT_EQ(Ids(target), expected);
        EXPECT_EQ(B::ai_FadeState(P(), 0), darkens ? 5 : 3) << "the fade out runs";
    }
}

TEST_F(BeamPuzzle, aMessageOfAnotherKindTakesTheIdBuiltBeforeItAndDelaysAndTheSendSwitchHold) {
    Build();
    // The entries are worked through in order, each building on the last id: kind 2 finds none and
    // sends 0, kind 0 makes 110, kind 9 repeats it, kind 1 makes 111, kind 5 repeats that. Entries
    // 2 and 5 have no target and are passed over.
    OBJ_tdst_GameObject *first = Target(0, 2);         // nothing built yet: id 0
    OBJ_tdst_GameObject *start = Target(1, 0);
    OBJ_tdst_GameObject *again = Target(3, 9);         // the id before it: 110
    OBJ_tdst_GameObject *second = Target(4, 1);
    OBJ_tdst_GameObject *late = Target(6, 5, 0.35f);   // 111, delayed
    B::ai_SendsMessages(P(), 0) = 1;
    Begin();
    Frame();
    Frame();
    EXPECT_EQ(Ids(first), std::vector<int32_t>{0});
    EXPECT_EQ(Ids(start), std::vector<int32_t>{110});
    EXPECT_EQ(Ids(again), std::vector<int32_t>{110});
    EXPECT_EQ(Ids(second), std::vector<int32_t>{111});
    EXPECT_TRUE(Ids(late).empty()) << "not due yet";
    // At most 0.3 s have gone by so far, less than the delay of 0.35 s. Five more frames take the
    // message well past it.
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(Ids(late), std::vector<int32_t>{111});

    // Without the send switch the receiver lights, tells the listeners and fades, but sends nothing.
    Build();
    OBJ_tdst_GameObject *silent = Target(0, 0);
    Begin();
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(B::ai_ReceiverLit(P(), 0), 1);
    EXPECT_TRUE(Ids(silent).empty());
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 1);
}

TEST_F(BeamPuzzle, aBeamWithoutCastHasNoLengthAndKeepsItsEffect) {
    Build();
    RunOnce(puzzle, LevelEvent_32002B82_C_InitKey);
    // Starts at a value that is no result here, so that the 0 below shows that the call cleared
    // it.
    uint32_t hit = 99;
    LevelEvent_32002B82_fn_UpdateBeam(puzzle, &hit, 1, 0);
    const int32_t key = B::ai_BeamKey(P(), 1);
    EXPECT_GE(key, 2048);
    EXPECT_EQ(hit, 0u);
    ExpectNear(BeamEnd(1), At(6.0f, 1.0f), "the end is the start");
    ASSERT_NE(WorldEffectVector(key, 1200), nullptr) << "the beam";
    ExpectNear(*WorldEffectVector(key, 1200), At(6.0f, 1.0f), "the start");
    EXPECT_FALSE(SoundZoneOn(mirror));
    // No frame has run in this test, so the source's direction is worked out by hand before its
    // beam is cast along it.
    LevelEvent_32002B82_fn_ComputeElementDirection(puzzle, 0);
    LevelEvent_32002B82_fn_UpdateBeam(puzzle, &hit, 0, 1);
    EXPECT_EQ(hit, AIModel_Ref(mirror)) << "the object hit";
    EXPECT_TRUE(SoundZoneOn(source));
    LevelEvent_32002B82_fn_UpdateBeam(puzzle, &hit, 1, 0);
    EXPECT_EQ(B::ai_BeamKey(P(), 1), key) << "made once";
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(puzzle, key, 1000), 0.5f);

    // Without a hero no ray is cast: the beam reaches 100 along its direction.
    AI_gpst_MainActors[0] = nullptr;
    LevelEvent_32002B82_fn_UpdateBeam(puzzle, &hit, 0, 1);
    EXPECT_EQ(hit, 0u);
    // The beam starts 1 in front of the source, at x = 1, and 100 along +x ends at 101.
    ExpectNear(BeamEnd(0), At(101.0f, 0.0f), "the whole reach");
    // The hero must be back before the code below and the teardown use the scene again.
    AI_gpst_MainActors[0] = hero;

    // A start at the origin is traced and the beam is made all the same.
    OBJ_tdst_GameObject *atOrigin = BeamElement({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    AddElement(5, atOrigin, {0.0f, 0.0f, 0.0f});
    // This element is added after the init, so its key is set by hand to the value for no beam.
    // The check at the end relies on it.
    B::ai_BeamKey(P(), 5) = -1;
    LevelEvent_32002B82_fn_UpdateBeam(puzzle, &hit, 5, 0);
    EXPECT_STREQ(AIModel_LastTrace(), "Math Error");
    EXPECT_NE(B::ai_BeamKey(P(), 5), -1);
}

TEST_F(BeamPuzzle, aBeamThatMeetsItsOwnElementIsOnlyTraced) {
    Build();
    OBJ_tdst_GameObject *inside = BeamElement(At(-10.0f, 0.0f), {0.0f, 1.0f, 0.0f});
    AddElement(2, inside, {0.0f, 0.0f, 0.0f}); // the beam starts inside its own ball
    Begin();
    // Set after Begin, whose init would come too late for it. No beam reaches this element, so it
    // has to be marked as lit to send its own.
    B::ai_ElementLit(P(), 2) = 1;
    B::ai_LitTarget(P(), 2) = 0;
    Frame();
    Frame();
    EXPECT_EQ(B::ai_LitTarget(P(), 2), 0) << "nothing changes";
    EXPECT_EQ(B::ai_ElementLit(P(), 0), 1);
    EXPECT_STREQ(AIModel_LastTrace(), "LevelEvent_32002B82: an element's beam meets the element itself");
}

TEST_F(BeamPuzzle, directionsTurnAboutTheChosenAxisAndReflectAboutTheIncomingBeam) {
    Build();
    // A quarter turn in radians. The source looks along +x, so the turned direction must have no x
    // left, and the axis alone decides whether it ends up along y or z. The sign is left open by
    // the fabs below.
    B::af_Angle(P(), 0) = 1.5707964f;
    for (int32_t firstAxis : {0, 1}) {
        B::ai_FirstAxis(P(), 0) = firstAxis;
        LevelEvent_32002B82_fn_ComputeElementDirection(puzzle, 0);
        const MATH_tdst_Vector d = B::av_Direction(P(), 0);
        EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
        EXPECT_NEAR(d.x, 0.0f, 1e-5f) << "a quarter turn leaves the sight";
        if (firstAxis)
            EXPECT_NEAR(std::fabs(d.z), 1.0f, 1e-5f) << "about the first axis the sight turns to the vertical";
        else
            EXPECT_NEAR(std::fabs(d.y), 1.0f, 1e-5f) << "about the third axis it stays level";
    }
    // Not of unit length on purpose: without an incoming beam it must come back unchanged, and
    // with one it must be normalised.
    B::av_Direction(P(), 1) = {-2.0f, 2.0f, 0.0f};
    MATH_tdst_Vector out;
    LevelEvent_32002B82_fnv_ReflectDirection(puzzle, &out, 1);
    ExpectNear(out, {-2.0f, 2.0f, 0.0f}, "no incoming beam: the direction itself");
    // Normalised, n = (1, 0, 0) and d = (-0.707, 0.707, 0), so n . d = -0.707. Then n - 2 (n . d)
    // d = (1, 0, 0) + 1.414 d = (0, 1, 0).
    B::av_Incoming(P(), 1) = {3.0f, 0.0f, 0.0f};
    LevelEvent_32002B82_fnv_ReflectDirection(puzzle, &out, 1);
    ExpectNear(out, {0.0f, 1.0f, 0.0f}, "n - 2 (n . d) d");
    ExpectNear(B::av_Incoming(P(), 1), {1.0f, 0.0f, 0.0f}, "both are kept of unit length");
    ExpectNear(B::av_Direction(P(), 1), {-kRoot, kRoot, 0.0f}, "both are kept of unit length");
}

TEST_F(BeamPuzzle, theSavePacksTheFlagsAndTheRestoreSetsOnlyWhatWasSaved) {
    Build();
    B::mi_OwnerKey(P()) = 0xb82;
    LevelEvent_32002B82_fn_SaveState(puzzle);
    EXPECT_EQ(Saved(0xb82), 0) << "every flag clear stores 0";
    B::mi_Running(P()) = 1;
    // Only one bit is kept for this flag, so the 5 comes back as 1 from the restore below.
    B::mi_SecondMessage(P()) = 5;
    B::ai_ReceiverLit(P(), 0) = 1;
    B::ai_ReceiverLit(P(), 3) = 1;
    B::ai_EverHit(P(), 1) = 1;
    B::ai_ElementLit(P(), 0) = 1;
    B::ai_ElementLit(P(), 13) = 1;
    LevelEvent_32002B82_fn_SaveState(puzzle);
    // Bit 31 is the running flag and bit 30 the second message. Receivers 0 and 3 being lit are
    // bits 0 and 3, receiver 1 having been hit is bit 6, and elements 0 and 13 are bits 8 and 21.
    EXPECT_EQ(uint32_t(Saved(0xb82)), 0x80000000u | 0x40000000u | 0x8u | 0x1u | 0x40u | 0x200000u | 0x100u);

    // Restored into a new puzzle: the flags, the run on track 2, the lit receiver fading in again.
    OBJ_tdst_GameObject *saved = puzzle;
    Build();
    // The same owner key as the first puzzle, which is how the new one finds the record.
    B::mi_OwnerKey(P()) = 0xb82;
    LevelEvent_32002B82_fn_LoadState(puzzle);
    EXPECT_EQ(B::mi_Running(P()), 1);
    EXPECT_EQ(B::mi_SecondMessage(P()), 1);
    EXPECT_EQ(B::ai_ReceiverLit(P(), 0), 1);
    EXPECT_EQ(B::ai_ReceiverLit(P(), 3), 1);
    EXPECT_EQ(B::ai_EverHit(P(), 1), 1);
    EXPECT_EQ(B::ai_ElementLit(P(), 13), 1);
    EXPECT_EQ(B::ai_ElementLit(P(), 5), 0);
    EXPECT_EQ(Vars(puzzle)->apst_TrackFunction[2], functions[LevelEvent_32002B82_C_PuzzleKey]);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 1);
    EXPECT_FLOAT_EQ(B::af_FadeStart(P(), 0), GameTime - 0.25f);
    EXPECT_EQ(B::ai_FadeState(P(), 3), 0) << "receiver 3 has no object";
    EXPECT_NE(saved, puzzle);

    // A restore of 0 sets nothing and stops the run flag; a damaged one is refused.
    struct Case {
        // 0x80400000 is the running bit with bit 22, one above the bit of element 13. The refusal
        // covers the whole value, so both flags stay as they were set before the restore.
        uint32_t value;
        int32_t running, lit;
        bool refused;
    } const cases[] = {{0u, 0, 1, false}, {0x80400000u, 1, 1, true}};
    for (const Case &c : cases) {
        // A new capture for each case, so that the refusal logged in one cannot be found in the
        // other.
        LogCapture log;
        Build();
        B::mi_OwnerKey(P()) = 0xb83;
        B::mi_Running(P()) = 1;
        B::ai_ElementLit(P(), 4) = 1;
        WriteSaved(0xb83, int32_t(c.value));
        LevelEvent_32002B82_fn_LoadState(puzzle);
        EXPECT_EQ(B::mi_Running(P()), c.running) << c.value;
        EXPECT_EQ(B::ai_ElementLit(P(), 4), c.lit) << "a cleared bit leaves the flag";
        EXPECT_EQ(log.Text().find("LevelEvent_32002B82 refused the saved flags 80400000") != std::string::npos,
                  c.refused)
            << log.Text();
    }
}

TEST_F(BeamPuzzle, aFadeReaches115InAQuarterSecondAndAFadeOutEndsIdleAtZero) {
    Build();
    // The fade states run in order: 1 asks for the fade in, 2 is running, 3 is fully in, 4 asks
    // for the fade out, 5 is running, and 0 is idle. An update turns 1 into 2 and 4 into 5 without
    // changing the alpha yet.
    LevelEvent_32002B82_fn_SetFadeState(puzzle, 0, 1);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 1);
    const float start = GameTime;
    LevelEvent_32002B82_fn_UpdateFade(puzzle, 0);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 2);
    EXPECT_EQ(LayerLevel(receiver, kFaded0), 0);
    // Goes on past the 0.25 s of the fade, so that the alpha is read after it has ended.
    while (GameTime - start < 0.35f) {
        Frame();
        LevelEvent_32002B82_fn_UpdateFade(puzzle, 0);
    }
    // The level is read in steps of 8: 115 holds 14 whole steps, and 14 * 8 = 112.
    EXPECT_EQ(LayerLevel(receiver, kFaded0), 112);
    EXPECT_EQ(LayerLevel(receiver, kFaded1), 112);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 3);
    LevelEvent_32002B82_fn_SetFadeState(puzzle, 0, 0);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 4);
    LevelEvent_32002B82_fn_UpdateFade(puzzle, 0);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 5);
    EXPECT_EQ(LayerLevel(receiver, kFaded0), 112);
    for (int f = 0; f < 3; ++f) {
        Frame();
        LevelEvent_32002B82_fn_UpdateFade(puzzle, 0);
    }
    EXPECT_EQ(LayerLevel(receiver, kFaded1), 0);
    EXPECT_EQ(B::ai_FadeState(P(), 0), 0);
}

TEST_F(BeamPuzzle, anElementEventOfMinusOneNotifiesNobody) {
    Build();
    B::ai_EventNumber(P(), 2) = -1;
    LevelEvent_32002B82_fn_NotifyElementEvent(puzzle, 2);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 0);
    // Element 0 has event number 7 from Build. This second call shows that the listener does hear
    // events, so the 0 above is due to the -1.
    LevelEvent_32002B82_fn_NotifyElementEvent(puzzle, 0);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 1);
}

TEST_F(BeamPuzzle, theMessagesStartThePuzzleOnceMarkTheSecondAndSave) {
    Build();
    B::mi_OwnerKey(P()) = 0xb84;
    RunOnce(puzzle, LevelEvent_32002B82_C_InitKey);
    RunOnce(puzzle, LevelEvent_32002B82_C_StartKey);
    EXPECT_EQ(Vars(puzzle)->apst_TrackFunction[0], functions[LevelEvent_32002B82_C_MessageKey]);
    EXPECT_EQ(Vars(puzzle)->apst_TrackFunction[2], nullptr) << "without the start switch it waits";
    // Sent before 110 on purpose: the puzzle is not running yet, so the message must leave no
    // mark.
    Inject(puzzle, 111);
    Frame();
    EXPECT_EQ(B::mi_SecondMessage(P()), 0) << "111 counts only while it runs";
    Inject(puzzle, 110);
    Frame();
    EXPECT_EQ(B::mi_Running(P()), 1);
    EXPECT_EQ(Vars(puzzle)->apst_TrackFunction[2], functions[LevelEvent_32002B82_C_PuzzleKey]);
    Inject(puzzle, 7, 1);
    // Injected after the save but handled before it, so the record already holds bit 30 beside the
    // running bit 31.
    Inject(puzzle, 111); // the newest first: marked before the save
    Frame();
    EXPECT_EQ(B::mi_SecondMessage(P()), 1);
    EXPECT_EQ(uint32_t(Saved(0xb84)) & 0xC0000000u, 0xC0000000u);

    // The stop removes the beams of the used elements (a quiet one has its beam too).
    const int32_t keys[] = {B::ai_BeamKey(P(), 0), B::ai_BeamKey(P(), 1)};
    ASSERT_NE(keys[0], -1);
    ASSERT_NE(keys[1], -1);
    // The effects must exist now, or finding none after the stop would prove nothing.
    for (int32_t key : keys) ASSERT_NE(WorldEffect(key), nullptr);
    RunOnce(puzzle, LevelEvent_32002B82_C_StopKey);
    for (int32_t key : keys) EXPECT_EQ(WorldEffect(key), nullptr) << "beam " << key;
    EXPECT_EQ(B::ai_BeamKey(P(), 0), -1);
    EXPECT_EQ(B::ai_BeamKey(P(), 0), -1);
}

} // namespace beam_puzzle_test
