// Recorder snapshot events: records written from an object and restored into
// it by the track player's typed-event handler.
#include "tests/engine/rec_fixture.h"

#include <cmath>

#include "ai/AIstruct.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIstruct.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVEtyped.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVErun.h"
#include "engine/animation/ACTset.h"
#include "engine/modifiers/MDFinstances.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFrope.h"
#include "engine/modifiers/MDFropebridge.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "tests/engine/action_kits.h"
#include "tests/support/effect_holder.h"
#include "tests/support/rope_rig.h"
#include "tools/datakit/ropebridge_writer.h"

namespace {

using rec_test::Case;
using rec_test::RecorderWorld;

// A ring track of four slots of one snapshot type, on its own.
struct SnapshotTrack {
    EVE_tdst_Data *data;
    EVE_tdst_Track *track;
    EVE_tdst_TrackRun *run;
    // Makes one track with four event slots. track and run point into data, so they stay valid
    // only while data lives. The track's object is set before the slots are prepared for this kind
    // and type.
    SnapshotTrack(uint16_t kind, uint16_t type, OBJ_tdst_GameObject *o) {
        data = EVE_CreateRingData(1, 4, 0, 0);
        track = &data->pst_ListTracks->pst_AllTracks[0];
        run = &data->pst_Runs[0];
        track->pst_GO = o;
        EVE_PreallocTrackEvent(track, run, kind, type, o);
    }
    // Frees the ring and so ends the life of track, run and every event pointer that Append
    // returned.
    ~SnapshotTrack() { EVE_FreeRingData(data); }
    // Copying is barred because two copies would free the same ring.
    SnapshotTrack(const SnapshotTrack &) = delete;
    SnapshotTrack &operator=(const SnapshotTrack &) = delete;
    // Adds an event behind the existing ones: the index passed is the count before the call.
    // Durations are in sixtieths of a second, so 60 lasts one second. The event's data still has
    // to be filled by a record function or by hand.
    EVE_tdst_Event *Append(uint16_t duration) {
        EVE_tdst_Event *e = EVE_AppendEvent(track, run, track->uw_NumEvents);
        e->uw_Duration = duration;
        return e;
    }
    // Plays event i as current with the run time t inside it.
    void PlayAt(uint16_t i, float t) {
        run->uw_CurrentEvent = i;
        run->f_Time = t;
        // Cleared before the call, so a Fired flag seen afterwards was set by this call and not by
        // an earlier one.
        run->uw_Flags = 0;
        // The handler's context is a global, so the track and its object are put there before the
        // event is played.
        EVE_gst_Play.pst_Track = track;
        EVE_gst_Play.pst_TrackObject = track->pst_GO;
        EVE_PlayTypedEvent(EVE_GetEvent(track, run, i), run);
        // The global must not keep pointing into a ring that the destructor frees.
        EVE_gst_Play.pst_Track = nullptr;
    }
};

// The usual course of a case is to record a state, change the object so that the state is lost,
// play the event and check what came back. Times are chosen inside an event or exactly at 0,
// because some types restore throughout and others only at the start.
const Case kSnapshots[] = {
    {"type 8 of -1 clears the partial player",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0, OBJ_C_IdentityFlag_Anims);
         ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
         ANI_SetPartialPlayer(anim, 1);
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Partial, o);
         // Recorded while the partial player runs no action, which the snapshot stores as action
         // -1.
         EVE_RecordPartial(s.Append(10), o);
         EXPECT_EQ(reinterpret_cast<EVE_tdst_PartialSnapshot *>(s.track->pst_AllEvents[0].ul_Data)->l_Action, -1);
         // The active bit is set by hand after recording, so that the playback has something to
         // clear.
         anim->uc_Activity |= ANI_C_Active_Partial;
         s.PlayAt(0, 0.2f);
         EXPECT_FALSE(anim->uc_Activity & ANI_C_Active_Partial);
     }},
    {"a type-9 marker takes away a hierarchy acquired later; a father comes back",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0), *father = w.Make(0);
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_HierarchyEveryFrame, o);
         // At this point the object has no hierarchy, so the event becomes a marker for its
         // absence.
         EVE_RecordHierarchy(s.Append(10), o);
         // Setting the flag this way also provides the hierarchy block that the next lines write
         // through.
         OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, ~0u);
         o->pst_Base->pst_Hierarchy->pst_Father = father;
         o->pst_Base->pst_Hierarchy->st_LocalMatrix.T = {1, 2, 3};
         EVE_RecordHierarchy(s.Append(10), o);
         // The comparison is between one event and the object's present state: the second event
         // was just taken from it and matches, while the marker does not.
         EXPECT_FALSE(EVE_HierarchyChanged(&s.track->pst_AllEvents[1], o));
         EXPECT_TRUE(EVE_HierarchyChanged(&s.track->pst_AllEvents[0], o));
         // 0.1 s lies inside the event of 10/60 s, about 0.167 s. This type acts there too, not
         // only at time 0.
         s.PlayAt(0, 0.1f);
         EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
         EXPECT_TRUE(s.run->uw_Flags & EVE_C_RunFlag_Fired);
         // The marker has just removed the hierarchy, so this event has to bring back the flag,
         // the father and the matrix from its own data.
         s.PlayAt(1, 0.1f);
         // Stops the case here on failure, since the checks below read through the hierarchy
         // pointer.
         ASSERT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
         EXPECT_EQ(o->pst_Base->pst_Hierarchy->pst_Father, father);
         EXPECT_EQ(o->pst_Base->pst_Hierarchy->st_LocalMatrix.T.y, 2.0f);
     }},
    {"type 4 restores only at its start and stays unfired until then",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0);
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Hierarchy, o);
         // The same marker for a missing hierarchy as in the case above, but under a type that
         // acts only at time 0.
         EVE_RecordHierarchy(s.Append(10), o);
         OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, ~0u);
         // Inside the event the hierarchy must stay, and the missing Fired flag shows that the
         // event still waits for its start.
         s.PlayAt(0, 0.1f);
         EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
         EXPECT_FALSE(s.run->uw_Flags & EVE_C_RunFlag_Fired);
         s.PlayAt(0, 0.0f);
         EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
         EXPECT_TRUE(s.run->uw_Flags & EVE_C_RunFlag_Fired);
     }},
    {"type 7 weights follow f = (D - t) / D",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0);
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Blend, o);
         // The weights are written straight into the event data, so no animated object is needed.
         auto *a = reinterpret_cast<EVE_tdst_BlendSnapshot *>(s.Append(60)->ul_Data);
         auto *b = reinterpret_cast<EVE_tdst_BlendSnapshot *>(s.Append(60)->ul_Data);
         // Index 0 is left out here and in the check below; only weights 1 to 7 are compared.
         for (int i = 1; i < 8; ++i) {
             a->af_Weight[i] = 1.0f;
             b->af_Weight[i] = 0.0f;
         }
         const struct {
             uint16_t duration;
             float t, f;
         } steps[] = {{60, 0.25f, 0.75f}, {60, 1.0f, 0.0f}, {60, 0.0f, 1.0f}, {0, 0.0f, 0.0f}};
         for (const auto &step : steps) {
             s.track->pst_AllEvents[0].uw_Duration = step.duration;
             s.PlayAt(0, step.t);
             EXPECT_FLOAT_EQ(EVE_gst_Blend.f_Factor, step.f) << step.t;
             // Playing the event only publishes the factor and the two neighbouring snapshots in a
             // global; EVE_ApplyBlendWeights later uses them on a player.
             EXPECT_EQ(EVE_gst_Blend.pst_This, a);
             EXPECT_EQ(EVE_gst_Blend.pst_Next, b);
         }
         // The last step left the duration at 0, so it is set back before the weights are applied.
         s.track->pst_AllEvents[0].uw_Duration = 60;
         s.PlayAt(0, 0.25f);
         ANI_tdst_Player player{};
         ANI_PlayerAllocChannels(&player, 1);
         EVE_ApplyBlendWeights(&player);
         // Each weight is f * this + (1 - f) * next, here 0.75 * 1 + 0.25 * 0 = 0.75.
         for (int i = 1; i < 8; ++i) EXPECT_FLOAT_EQ(player.pst_Channels[i].f_Weight, 0.75f) << i;
         ANI_PlayerFreeChannels(&player, 1);
         // The global still points at event data in the ring, which is freed when the case ends.
         EVE_gst_Blend = {};
     }},
    {"type 2 restores the script only at its start, the smaller of the recorded and present sizes",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0);
         // The buffer has 16 bytes although the model first declares 8, so the larger size set
         // later still fits inside it.
         uint8_t vars[16] = {1, 2, 3, 4, 5, 6, 7, 8};
         AI_tdst_VarsDesc desc{};
         desc.ul_Size = 8;
         AI_tdst_Model model{};
         model.pst_VarsDesc = &desc;
         AI_tdst_Instance instance{};
         instance.pst_Model = &model;
         instance.pc_VarsBuffer = vars;
         o->pst_Extended->pst_AI = &instance;
         {
             SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Script, o);
             // Records 8 bytes of variables, the size the model declares now, together with the
             // extended flags, which are 0.
             EVE_RecordScript(s.Append(30), o, nullptr, 0.0f);
             std::memset(vars, 9, sizeof vars);
             desc.ul_Size = 16; // the model grew after the entry was made
             o->pst_Extended->uw_Flags = 0x4000;
             s.PlayAt(0, 0.3f);
             EXPECT_EQ(vars[0], 9) << "inside the event: nothing";
             EXPECT_EQ(o->pst_Extended->uw_Flags, 0x4000);
             // Exactly at time 0 the copy takes place. The smaller of 8 and 16 is 8, so bytes 0 to
             // 7 return and byte 8 keeps the 9 from the memset.
             s.PlayAt(0, 0.0f);
             EXPECT_EQ(vars[0], 1);
             EXPECT_EQ(vars[7], 8);
             EXPECT_EQ(vars[8], 9) << "beyond the recorded size";
             EXPECT_EQ(o->pst_Extended->uw_Flags, 0);
         }
         // The instance lives on this function's stack, so the object, which outlives it in the
         // world, must let go of it.
         o->pst_Extended->pst_AI = nullptr;
     }},
    {"type 3 restores the dynamics at its start only",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0, OBJ_C_IdentityFlag_Dyna);
         DYN_tdst_Dynamics *dyn = o->pst_Base->pst_Dynamics;
         ASSERT_NE(dyn, nullptr);
         dyn->st_Momentum = {1, 2, 3};
         dyn->f_SpeedLimit = 7.0f;
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Dynamics, o);
         EVE_RecordDynamics(s.Append(30), o);
         // Both values are overwritten after recording, so finding the old ones again proves a
         // restore.
         dyn->st_Momentum = {0, 0, 0};
         dyn->f_SpeedLimit = 1.0f;
         // Inside the event the zeroed momentum must stay as it is.
         s.PlayAt(0, 0.2f);
         EXPECT_EQ(dyn->st_Momentum.y, 0.0f);
         s.PlayAt(0, 0.0f);
         EXPECT_EQ(dyn->st_Momentum.y, 2.0f);
         EXPECT_EQ(dyn->f_SpeedLimit, 7.0f);
     }},
    {"type 1 restores action, item and time",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0, OBJ_C_IdentityFlag_Anims);
         ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
         anim->pst_ActionKit = RootLineKit({2, 1});
         // Action 0 is the state to record; the switch to action 1 after recording makes the
         // restore change the action back.
         ACT_SetAction(o, 0, 1, nullptr);
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Action, o);
         EVE_RecordAction(s.Append(120), o);
         ACT_SetAction(o, 1, 1, nullptr);
         ASSERT_EQ(anim->uw_CurrentAction, 1);
         // The product is 25, and the restore must turn it back into 1.5 s of action time.
         s.PlayAt(0, 1.5f * 1000.0f / 60.0f); // 1.5 s into the action in player units
         EXPECT_EQ(anim->uw_CurrentAction, 0);
         EXPECT_EQ(anim->uc_CurrentItem, 1) << "past the first item of 1 s";
         float elapsed = 0.0f;
         EVE_GetTrackTimes(&ANI_ActionPlayer(anim)->st_Player.pst_Channels[0].st_Data, 0, &elapsed, nullptr);
         // The first item uses up 1 s of the 1.5 s, which leaves 0.5 s on the clock of the second.
         EXPECT_NEAR(elapsed, 0.5f, 1e-3f);
         EXPECT_EQ(anim->uc_Repeat, 1);
         EXPECT_FALSE(ANI_ActionPlayer(anim)->uw_Mode & ACT_C_Mode_Finished);

         EVE_ResetActionSnapshot(&s.track->pst_AllEvents[0]);
         // A live record played at this small time would land in item 0, so item 1 staying current
         // shows that nothing was restored.
         s.PlayAt(0, 0.2f);
         EXPECT_EQ(anim->uc_CurrentItem, 1) << "a reset record restores nothing";
     }},
    {"own-track positions come back",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0);
         EVE_tdst_Data *own = EVE_CreateObjectData(o);
         // The list that came with the data is released before a list of two tracks takes its
         // place, which gives the two runs used below.
         EVE_ListTracks_Release(own->pst_ListTracks);
         EVE_SetDataList(own, EVE_NewList(2));
         o->pst_Extended->pst_Events = own;
         // The values are the time, two zeros, the current event and the flags.
         own->pst_Runs[0] = {0.5f, 0, 0, 1, EVE_C_RunFlag_Running};
         own->pst_Runs[1] = {1.5f, 0, 0, 4, 0};
         {
             SnapshotTrack s(EVE_C_Event_Snapshot, 0, o);
             EVE_tdst_Event *e = s.Append(20);
             // The track was made with another event kind and type 0, yet the event reports the
             // own-tracks type: here the type follows from the kind.
             EXPECT_EQ(EVE_GetTypedEventType(e), EVE_C_Snap_OwnTracks);
             EVE_RecordOwnTracks(e, o);
             // Both runs are wiped, so the times, event numbers and flags checked below can only
             // come from the snapshot.
             own->pst_Runs[0] = {};
             own->pst_Runs[1] = {};
             s.PlayAt(0, 0.1f);
         }
         EXPECT_EQ(own->pst_Runs[0].f_Time, 0.5f);
         EXPECT_EQ(own->pst_Runs[0].uw_CurrentEvent, 1);
         EXPECT_EQ(own->pst_Runs[0].uw_Flags, EVE_C_RunFlag_Running);
         EXPECT_EQ(own->pst_Runs[1].f_Time, 1.5f);
         EXPECT_EQ(own->pst_Runs[1].uw_CurrentEvent, 4);
     }},
    {"type 5 gives a swung rope its point kinds and words back",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *top = w.Make(0);
         std::vector<OBJ_tdst_GameObject *> bones;
         for (int i = 0; i < 3; ++i) bones.push_back(w.Make(0));
         MDF_tdst_RopeData *rope = RigRope(top, bones, 1.0f);
         const MATH_tdst_Vector side{1, 0, 0};
         // Grabbing the middle bone sets the kinds checked at the end: the point above follows,
         // the grabbed one is held and the one below is free.
         MDF_Rope_Grab(rope, bones[1], &side);
         MDF_Rope_StartSwing(rope, 1.0f);
         rope->f_TurnAngle = 0.5f;
         rope->f_TurnGain = 0.25f;
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Mdf20, top);
         EVE_RecordRope(s.Append(10), top);
         // Read before the release changes them, these are the values the playback has to
         // reproduce.
         const uint32_t flags = rope->ul_Flags;
         const float ramp = rope->st_Swing.m_fRamp;
         MDF_Rope_Release(rope);
         rope->f_TurnAngle = rope->f_TurnGain = 0.0f;
         rope->st_Swing.m_fRamp = 1.0f;
         // Played inside the event, so this type does not wait for time 0.
         s.PlayAt(0, 0.1f);
         EXPECT_EQ(rope->ul_Flags, flags);
         EXPECT_EQ(rope->dst_Points[0].ul_Kind, MDF_C_RopeKind_Follower);
         EXPECT_EQ(rope->dst_Points[1].ul_Kind, MDF_C_RopeKind_Held);
         EXPECT_EQ(rope->dst_Points[2].ul_Kind, MDF_C_RopeKind_Free);
         // Compared exactly, since with a single event there is nothing to blend and the stored
         // floats must return unchanged.
         EXPECT_EQ(rope->f_TurnAngle, 0.5f);
         EXPECT_EQ(rope->f_TurnGain, 0.25f);
         EXPECT_EQ(rope->st_Swing.m_fRamp, ramp);
         EXPECT_EQ(rope->st_Swing.m_bStarted, 1);
     }},
    {"type 6 plays a recorded bridge back between its keys",
     [](RecorderWorld &w) {
         MDF_InitTypes();
         OBJ_tdst_GameObject *o = w.Make(0);
         datakit::RopeBridgeSettings settings;
         settings.restPositions = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
         std::vector<uint8_t> bytes =
             datakit::ModifierListBuilder(datakit::ByteOrder::Little).Add(29, 0, datakit::RopeBridgePayload(settings)).Bytes();
         LOA_tdst_Cursor cursor = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
         MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &cursor, 1, o);
         // The loaded list is initialised before the bridge data is looked up and its points are
         // moved.
         MDF_ReinitAll(o);
         MDF_tdst_RopeBridgeData *bridge = MDF_RopeBridge_Find(o);
         ASSERT_NE(bridge, nullptr);
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Mdf29, o);
         // The two events act as keys for point 1: z is -1 in the first and -3 in the second,
         // while the other points stay at rest.
         bridge->dst_Pos[1].z = -1.0f;
         EVE_RopeBridgeEvent_Save(s.Append(60), o);
         bridge->dst_Pos[1].z = -3.0f;
         EVE_RopeBridgeEvent_Save(s.Append(60), o);
         const struct {
             uint16_t event;
             float t, z;
         } steps[] = {{0, 0.25f, -1.5f}, {0, 0.0f, -1.0f}, {0, 2.0f, -3.0f}, {1, 0.5f, -3.0f}};
         for (const auto &step : steps) {
             s.PlayAt(step.event, step.t);
             EXPECT_FLOAT_EQ(bridge->dst_Pos[1].z, step.z) << step.event << " at " << step.t;
             // Point 0 has z = 0 in both keys, so blending must not move it.
             EXPECT_EQ(bridge->dst_Pos[0].z, 0.0f);
         }
     }},
    {"type 16 restores the instances' count and placements, blended, and holds at most ten",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0);
         MDF_tdst_InstancesData *d = GiveInstances(o);
         MDF_tdst_Modifier *m = MDF_Instances_Find(o);
         const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, turnedX{0, 1, 0}, turnedY{-1, 0, 0};
         // Twelve instances are two more than a snapshot can hold, which tests the cut at ten.
         MDF_Type31SetParam(m, 12);
         for (int32_t i = 0; i < 12; ++i) {
             const MATH_tdst_Vector at{float(i), 0, 0};
             MDF_Instances_SetPlacement(m, i, &at, &x, &y, &z);
             MDF_Instances_SetModel(m, i, i % 5);
             MDF_Instances_SetEnabled(m, i, 1);
         }
         SnapshotTrack s(EVE_C_Event_TypedSnapshot, EVE_C_Snap_Mdf31, o);
         EVE_RecordInstances(s.Append(60), o);
         const MATH_tdst_Vector far{4, 10, 0};
         MDF_Instances_SetPlacement(m, 1, &far, &turnedX, &turnedY, &z); // a quarter turn about z, moved
         EVE_RecordInstances(s.Append(60), o);
         // Fewer instances, a disabled one and a changed model: the playback has to undo all
         // three.
         MDF_Type31SetParam(m, 2);
         MDF_Instances_SetEnabled(m, 0, 0);
         MDF_Instances_SetModel(m, 1, 4);
         s.PlayAt(0, 0.5f); // halfway: events last one second
         // The case stops if the count is wrong, because the checks below index up to instance 11.
         ASSERT_EQ(d->l_NbInstances, 12) << "the recorded count";
         EXPECT_EQ(d->dst_Instances[0].l_Enabled, 1);
         EXPECT_EQ(d->dst_Instances[1].ul_Model, 1u);
         // Halfway between x = 1 and x = 4 is 2.5, and between y = 0 and y = 10 it is 5.
         EXPECT_NEAR(d->dst_Instances[1].st_Matrix.T.x, 2.5f, 1e-5f);
         EXPECT_NEAR(d->dst_Instances[1].st_Matrix.T.y, 5.0f, 1e-5f);
         // Half of the quarter turn is 45 degrees, whose cosine and sine are both about 0.707.
         // Averaging the axes without restoring their length would give 0.5.
         EXPECT_NEAR(d->dst_Instances[1].st_Matrix.Ix, std::sqrt(0.5f), 1e-3f) << "an eighth of a turn";
         EXPECT_NEAR(d->dst_Instances[1].st_Matrix.Iy, std::sqrt(0.5f), 1e-3f);
         EXPECT_EQ(d->dst_Instances[10].ul_Model, 0u) << "past the ten the snapshot holds: cleared";
         EXPECT_EQ(d->dst_Instances[11].l_Enabled, 0);
     }},
};

TEST(RecorderSnapshots, acceptanceTable) { rec_test::RunCases(kSnapshots); }

} // namespace
