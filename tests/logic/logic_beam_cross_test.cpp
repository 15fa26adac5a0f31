// The four-part release with its beam cross in the level-event scene:
// entries whose moving objects play event tracks the test starts and stops,
// an actor playing one-item actions, the beam material's object bound.
#include <map>
#include <string>
#include <vector>

#include "LevelEvent_32002A6CLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/events/EVEdata.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_32002A6C.h"
#include "logic/story/LevelSavedState.h"
#include "support/event_player.h"
#include "support/level_event_scene.h"
#include "support/material_rig.h"
#include "tests/engine/action_kits.h"
#include "support/world_effects.h"

namespace beam_cross_test {

using X = SlotsLevelEvent_32002A6C;
// SetUp binds a test object under this key so that a beam made by a test finds its material there.
constexpr uint32_t kMaterialKey = 0x32002e5d;

class BeamCross : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        material = NativeObject({});
        // ADD_FAILURE marks the test as failed but lets SetUp go on, so a full table shows up
        // beside the later failures it causes.
        if (!AIModel_BindKey(kMaterialKey, AIModel_Ref(material))) ADD_FAILURE() << "the key table is full";
        // The bound functions are kept by key so that a test can compare them with what a track
        // holds.
        for (uint32_t key : {LevelEvent_32002A6C_C_MessageKey, LevelEvent_32002A6C_C_RunKey})
            functions[key] = BindFunction(key, AI_FindCompiledFunction(key));
    }

    // The variables are fetched from the current release on each call, so after a second Build
    // they are those of the new one.
    AI_tdst_Instance *R() const { return Vars(release); }
    // An object with four event tracks of one event each (none when tracks is 0).
    OBJ_tdst_GameObject *Player(int tracks) {
        OBJ_tdst_GameObject *player = NativeObject({}, nullptr, OBJ_C_IdentityFlag_Hierarchy);
        if (tracks) GiveEventTracks(player, tracks);
        return player;
    }
    // Neither the event data nor the index is checked here: pass an object made with tracks, and a
    // track below that count.
    static bool Running(OBJ_tdst_GameObject *player, int track) {
        return static_cast<EVE_tdst_Data *>(player->pst_Extended->pst_Events)->pst_Runs[track].uw_Flags &
               EVE_C_RunFlag_Running;
    }
    // Stops every run of the object at once by clearing its running bit and leaving the other
    // bits. The release can notice it only in a later Frame. The cast brings the int that ~ yields
    // back to 16 bits.
    static void Finish(OBJ_tdst_GameObject *player) {
        auto *data = static_cast<EVE_tdst_Data *>(player->pst_Extended->pst_Events);
        for (int t = 0; t < data->uw_NumRuns; ++t) data->pst_Runs[t].uw_Flags &= uint16_t(~EVE_C_RunFlag_Running);
    }
    // The release with four entries (entry e's moving object playing the
    // tracks given, its carried, layered and sender objects), its actor and
    // the centre at (10, 0, 0), unturned.
    void Build(const int (&tracks)[4]) {
        release = ModelObject<X>(0);
        for (int32_t e = 0; e < 4; ++e) {
            moving[e] = Player(tracks[e]);
            carried[e] = NativeObject({}, nullptr, OBJ_C_IdentityFlag_Hierarchy);
            layered[e] = NativeObject({});
            // The four share one material, as copies of one object would.
            GiveLayeredMaterial(layered[e], 16, 2);
            // Entry 0 is the source of the copies, so it is skipped. The shared start matters to
            // the last test, which expects four different materials after the init and start.
            if (e > 0) AI_EvalFunc_MATCopyFrom_C(layered[e], layered[0]);
            senders[e] = NativeObject({});
            // The first index picks the kind of object (0 moving, 1 carried, 2 layered, 3 sender),
            // the second the entry.
            X::ao_Entry(R(), 0, e) = AIModel_Ref(moving[e]);
            X::ao_Entry(R(), 1, e) = AIModel_Ref(carried[e]);
            X::ao_Entry(R(), 2, e) = AIModel_Ref(layered[e]);
            X::ao_Entry(R(), 3, e) = AIModel_Ref(senders[e]);
        }
        actor = NativeObject({}, nullptr, OBJ_C_IdentityFlag_Anims);
        ANI_ObjectAnim(actor)->pst_ActionKit = RootLineKit({1, 1, 1});
        X::mo_Actor(R()) = AIModel_Ref(actor);
        centre = Box({10.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        X::mo_Centre(R()) = AIModel_Ref(centre);
    }
    // Runs the init and then the start. A test sets the release's switches, times and variant
    // between Build and this call.
    void Begin() {
        RunOnce(release, LevelEvent_32002A6C_C_InitKey);
        RunOnce(release, LevelEvent_32002A6C_C_StartKey);
    }
    // Gives the function on track t, or null when nothing runs there. The tests find the message
    // function on track 0 and the run on track 2, so a null track 2 means that the run has ended
    // or never began.
    AI_tdst_Function *Track(int t) const { return R()->apst_TrackFunction[t]; }
    static void FinishAction(OBJ_tdst_GameObject *object) {
        ANI_ActionPlayer(ANI_ObjectAnim(object))->uw_Mode |= ACT_C_Mode_Finished;
    }

    std::map<uint32_t, AI_tdst_Function *> functions;
    OBJ_tdst_GameObject *release = nullptr, *material = nullptr, *actor = nullptr, *centre = nullptr;
    OBJ_tdst_GameObject *moving[4]{}, *carried[4]{}, *layered[4]{}, *senders[4]{};
};

// The ASSERT leaves only this helper when the vector is missing: it prevents the null reads below,
// and the calling test goes on. The beam number only labels a failure.
void ExpectNear(const MATH_tdst_Vector *v, const MATH_tdst_Vector &w, int beam) {
    ASSERT_NE(v, nullptr) << beam;
    EXPECT_NEAR(v->x, w.x, 1e-4f) << beam;
    EXPECT_NEAR(v->y, w.y, 1e-4f) << beam;
    EXPECT_NEAR(v->z, w.z, 1e-4f) << beam;
}

TEST_F(BeamCross, aBeamIsATypeOneEffectWithItsParametersAndTheMaterialObject) {
    Build({1, 1, 1, 1});
    // The bound object gets its material before the beam is made, since the beam is expected to
    // point at the first of these sub-materials.
    const MultiMaterial *multi = GiveLayeredMaterial(material, 2, 1);
    const MATH_tdst_Vector a{1, 2, 3}, b{4, 5, 6};
    int32_t key = 0;
    // The key comes back twice, as the result and through the pointer, and both are checked. The
    // width of 0.75 is read back below as parameter 1000, the two ends as 1200 and 1201.
    EXPECT_EQ(LevelEvent_32002A6C_fn_CreateBeam(release, &key, &a, &b, 0.75f), 2048);
    EXPECT_EQ(key, 2048);
    const SpecialEffect *beam = WorldEffect(key);
    ASSERT_NE(beam, nullptr) << "in the high list";
    EXPECT_EQ(beam->c_Type, 1);
    EXPECT_EQ(beam->pst_Owner, release);
    EXPECT_TRUE(WorldEffectBit(key, 0));
    EXPECT_TRUE(WorldEffectBit(key, 2));
    EXPECT_EQ(AI_EvalFunc_GFXEffectIntGet_C(release, key, 1100), 1285260404);
    EXPECT_EQ(beam->pst_Material, multi->dpst_SubMaterials[0]) << "sub-material 0 of object 0x32002e5d's material";
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(release, key, 1000), 0.75f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(release, key, 1001), 2.0f);
    ExpectNear(WorldEffectVector(key, 1200), a, 0);
    ExpectNear(WorldEffectVector(key, 1201), b, 0);
}

TEST_F(BeamCross, theNineBeamsAreMadeOnceTwoSecondsAfterTheStartWithTheirEnds) {
    Build({1, 1, 1, 1});
    X::mf_StartTime(R()) = GameTime + 0.35f;
    Begin();
    ASSERT_EQ(Track(2), functions[LevelEvent_32002A6C_C_RunKey]);
    // Stops when one more step of 0.1 s would reach the due time. Counted from the time T at which
    // the start time was set, the beams are due at T + 2.35: the frame at T + 2.3 must still have
    // none, the one at T + 2.4 makes them.
    while (GameTime + 0.1f < X::mf_StartTime(R()) + 2.0f) {
        Frame();
        ASSERT_EQ(X::mi_BeamsMade(R()), 0) << GameTime;
    }
    Frame();
    ASSERT_EQ(X::mi_BeamsMade(R()), 1) << "in the first frame at or after the start time plus 2 s";
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(WorldEffectCount(Effect_C_HighList, 1), 9) << "nine beams, once";
    const MATH_tdst_Vector p{10, 0, 0};
    // Everything is measured from the centre p. Beam 0 is the wide one and rises 10. Beams 1, 2, 5
    // and 6 reach 7 to each side along x and y, and 3, 4, 7 and 8 drop 15 from the ends of those.
    // The order is that of the stored beam keys.
    struct End {
        MATH_tdst_Vector from, to;
        float width;
    } const ends[9] = {{p, {10, 0, 10}, 1.0f},   {p, {17, 0, 0}, 0.25f},       {p, {3, 0, 0}, 0.25f},
                       {{17, 0, 0}, {17, 0, -15}, 0.25f}, {{3, 0, 0}, {3, 0, -15}, 0.25f}, {p, {10, 7, 0}, 0.25f},
                       {p, {10, -7, 0}, 0.25f}, {{10, 7, 0}, {10, 7, -15}, 0.25f}, {{10, -7, 0}, {10, -7, -15}, 0.25f}};
    for (int b = 0; b < 9; ++b) {
        const int32_t key = X::ai_BeamKey(R(), b);
        ExpectNear(WorldEffectVector(key, 1200), ends[b].from, b);
        ExpectNear(WorldEffectVector(key, 1201), ends[b].to, b);
        EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(release, key, 1000), ends[b].width) << b;
    }
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(TestLayerActive(layered[e], 15, 1), 0) << "texture layer 1 of sub-material 15 goes off";
    }
}

TEST_F(BeamCross, theRunEndsWhenEntryThreeIsDoneWhateverTheOthersAndTheActorDo) {
    struct Case {
        const char *name;
        int tracks[4];
        bool ends;
    } const cases[] = {
        {"entry 3 without event data, the others playing", {1, 1, 1, 0}, true},
        {"entry 3 playing, the others without event data", {0, 0, 0, 1}, false},
    };
    // The order of the cases matters: the checks after the loop go on with the release of the last
    // one, whose entry 3 is still playing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.tracks);
        Begin();
        for (int f = 0; f < 5; ++f) Frame();
        EXPECT_EQ(Track(2) == nullptr, c.ends);
        EXPECT_EQ(X::mi_ActorState(R()), 1) << "the actor's action still plays";
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(actor), 1);
    }
    // Entry 3 ends its closing track: the run ends; the actor's finished action is kept as done.
    Finish(moving[3]);
    Frame();
    EXPECT_EQ(X::ai_EntryState(R(), 3), 2);
    Finish(moving[3]);
    // Both the track and the action finish before the same frame, because that frame ends the run
    // and must still record the actor as done.
    FinishAction(actor);
    Frame();
    EXPECT_EQ(X::mi_ActorState(R()), 3);
    EXPECT_EQ(Track(2), nullptr);
}

TEST_F(BeamCross, anEntryCarriesItsObjectThroughTheOpeningTrackAndPlaysTheVariantsTracks) {
    for (int32_t variant : {0, 3, 4, 9}) {
        SCOPED_TRACE(variant);
        Build({4, 4, 4, 4});
        X::mi_TrackVariant(R()) = variant;
        Begin();
        // An object made after a pass runs its tracks from the pass after next.
        for (int f = 0; f < 2 && X::ai_EntryState(R(), 0) == 0; ++f) Frame();
        ASSERT_EQ(X::ai_EntryState(R(), 0), 1);
        // Variants below 4 play tracks 0 and 1, the others 2 and 3. So 3 and 4 test the border,
        // and 2 - first is the opening track of the pair that must stay still.
        const int first = variant < 4 ? 0 : 2;
        EXPECT_TRUE(Running(moving[0], first));
        EXPECT_FALSE(Running(moving[0], 2 - first));
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(carried[0]), moving[0]);
        Frame();
        EXPECT_EQ(X::ai_EntryState(R(), 0), 1) << "it waits for the opening track";
        Finish(moving[0]);
        Frame();
        EXPECT_EQ(X::ai_EntryState(R(), 0), 2);
        EXPECT_TRUE(Running(moving[0], first + 1));
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(carried[0]), nullptr) << "released";
    }
}

TEST_F(BeamCross, theMessagesSaveDropTheQueueAndLookSendersUp) {
    Build({1, 1, 1, 1});
    X::mi_OwnerKey(R()) = 0xa6c;
    Begin();
    EXPECT_EQ(Track(0), functions[LevelEvent_32002A6C_C_MessageKey]);
    // Message 7 with 1 asks for the save. With 2 it drops what is still queued, so no record may
    // exist after this frame.
    Inject(release, 7, 1);
    Inject(release, 7, 2); // the newest first: the save behind it is dropped
    Frame();
    {
        ContextScope scope(release);
        EXPECT_FALSE(AI_EvalFunc_FACTFind_C(0xa6c));
    }
    Inject(release, 7, 1);
    Frame();
    {
        // The record functions work on the current object, hence the scope. The find comes first
        // because the flag test looks at the record it found.
        ContextScope scope(release);
        EXPECT_TRUE(AI_EvalFunc_FACTFind_C(0xa6c)) << "the record is made, nothing written in it";
        EXPECT_FALSE(AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Integer));
    }
    // Starts at a value that no entry has, so that the 2 expected below must have been written by
    // the call.
    int32_t index = 9;
    EXPECT_EQ(LevelEvent_32002A6C_fni_FindSender(release, &index, AIModel_Ref(senders[2])), 2);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(LevelEvent_32002A6C_fni_FindSender(release, &index, AIModel_Ref(material)), -1);
    X::ao_Entry(R(), 3, 1) = 1; // the hero's code
    EXPECT_EQ(LevelEvent_32002A6C_fni_FindSender(release, &index, AIModel_Ref(hero)), 1);
}

TEST_F(BeamCross, theInitAndStartFollowTheirSwitchesAndAnUnsetKeyTracesAtTheRestore) {
    Build({1, 1, 1, 1});
    X::mi_NoMessageTrack(R()) = 1;
    X::mi_RunSwitch(R()) = 0;
    // The actor is put on action 2 first, so that finding action 0 afterwards proves a change.
    AI_EvalFunc_ACTActionSet_C(actor, 2);
    Begin();
    EXPECT_EQ(Track(0), nullptr);
    EXPECT_EQ(Track(2), nullptr) << "entry 3 without a moving object: no run";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(actor), 0);
    // Compares each pair of entries once. Build left all four on one material, so every pair must
    // have been separated since.
    for (int e = 0; e < 4; ++e)
        for (int other = 0; other < e; ++other)
            EXPECT_NE(OBJ_pst_GetVisual(layered[e])->pst_Material, OBJ_pst_GetVisual(layered[other])->pst_Material)
                << "each made its own: " << e << " " << other;
    EXPECT_STREQ(AIModel_LastTrace(), LevelEvent_C_ActionKeyNotSet);
}

} // namespace beam_cross_test
