/*
 * Slides or turns the parts of a mover, each over its own duration, when a message activates it.
 * Init arms the parts, Start restores a saved state and puts the message track on track 0, and
 * Activate puts the motion track on track 2, where it steps the parts each frame and clears itself
 * once they have arrived. The part states, the done flag and the move count link these tracks and
 * make up the saved word. Init must run before Start, because loading uses the directions and
 * angles that Init prepares.
 */
#include "logic/objects/PartMover.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_PartMoverLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/VectorOps.h"

namespace part_mover {

using S = SlotsIO_PartMover;

enum { kMessageRow, kMotionRow, kKeys };
RefCache<kKeys> g_moverRefs({{{'\'', IO_PartMover_C_MessageRow}, {'\'', IO_PartMover_C_MotionRow}}});

constexpr const char *kMoverKeyNotSet = "The owner key is not set for this object [IO_PartMover]";
constexpr int32_t kParts = IO_PartMover_C_Parts, kMoverByte = 64, kMotionTrack = 2, kAllCollision = 255;
constexpr int32_t kAboutToStart = 2, kMoving = 16, kArrived = 8, kSlide = 0, kTurn = 1;
constexpr int32_t kSave = 7, kEvent = 2, kStart = 110, kPressed = 206, kReleased = 207;
constexpr int32_t kDoneBit = 1 << 30, kOnceBit = 1 << 29, kTwiceBit = 1 << 28, kCountShift = 8, kCountMask = 0xFFFF;
// Load refuses a word with any bit outside this set. 0x3E is bits 1 to 5, the started bits of five
// parts.
constexpr int32_t kKnownBits = kDoneBit | kOnceBit | kTwiceBit | (kCountMask << kCountShift) | 0x3E;

OBJ_tdst_GameObject *MoverMe() { return AI_gpst_CurrentGameObject; }
OBJ_tdst_GameObject *Part(int32_t i) { return AIModel_ResolveRef(S::mo_MovedPart(Self(), i)); }
// Part 0 takes bit 5 and part 4 takes bit 1; a sixth part would fall on bit 0, which kKnownBits
// leaves out.
int32_t StartedBit(int32_t i) { return 1 << (5 - i); }

// The local vector in the part's world axes.
MATH_tdst_Vector WorldAxes(OBJ_tdst_GameObject *part, const MATH_tdst_Vector &d) {
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(part);
    return {d.x * m->Ix + d.y * m->Jx + d.z * m->Kx, d.x * m->Iy + d.y * m->Jy + d.z * m->Ky,
            d.x * m->Iz + d.y * m->Jz + d.z * m->Kz};
}

// Adds the value to the grid cells under the part's bounding volume.
void MarkGrid(OBJ_tdst_GameObject *part, int32_t value) {
    if (AI_EvalFunc_GRIDCountGet_C() <= 0)
        return;
    // The volume's corners are taken as offsets from the position along the world axes; the part's
    // rotation is not applied here.
    const MATH_tdst_Vector p = VectorOps::PositionOf(part);
    MATH_tdst_Vector low{}, high{};
    AI_EvalFunc_COLBVMinGet_C(part, &low);
    AI_EvalFunc_COLBVMaxGet_C(part, &high);
    const MATH_tdst_Vector min = VectorOps::Add(p, low), max = VectorOps::Add(p, high);
    AI_EvalFunc_GRIDRectAdd_C(&min, &max, value);
}

void PlaySound(OBJ_tdst_GameObject *part, int32_t sound, int32_t mode) {
    if (sound)
        AI_EvalFunc_SNDCall_C(part, mode, uint32_t(sound));
}

// The part placed a number of slide steps from where it stands.
void SlideSteps(OBJ_tdst_GameObject *part, int32_t i, float steps) {
    AI_tdst_Instance *self = Self();
    // The direction is local to the part, so it follows the part's present orientation.
    const MATH_tdst_Vector d = WorldAxes(part, S::mv_PartDirection(self, i));
    const MATH_tdst_Vector at =
        VectorOps::AddScaled(VectorOps::PositionOf(part), d, steps * S::mf_PartDistance(self, i));
    AI_EvalFunc_OBJPosSet_C(part, &at);
}

// Bits 29 and 28 hold the counts 1 and 2 only; bits 8 to 23 hold the whole
// count as well, so a mover that moved three times or more comes back where
// its moves left it, not one step from its level place.
void Save() {
    AI_tdst_Instance *self = Self();
    const int32_t count = S::mi_MoveCount(self);
    // A mover that is done with count 1 and has its first two parts arrived saves bits 30 and 29,
    // 1 << 8, and 32 + 16, which makes 0x60000130. A count above 65535 is saved as 65535.
    int32_t word = (S::mi_MoverDone(self) ? kDoneBit : 0) | (count == 1 ? kOnceBit : 0) | (count == 2 ? kTwiceBit : 0) |
                   ((std::clamp(count, 0, kCountMask)) << kCountShift);
    // A part still moving counts as started, so a save made in mid-move brings that part back at
    // the move's end.
    for (int32_t i = 0; i < kParts; ++i)
        if (Part(i) && S::mi_PartState(self, i) != kAboutToStart)
            word |= StartedBit(i);
    IO_SaveState(S::OwnerKey(self), kMoverKeyNotSet, word);
}

// Unless the part keeps its pose under its father, its world matrix stands and
// its local matrix is rebuilt from it. With mi_KeepPose the local matrix
// stands: the world matrix is composed again from it (the father may have
// moved since), so the move starts from the kept pose.
void TakePose(OBJ_tdst_GameObject *part) {
    if (S::mi_KeepPose(Self()))
        OBJ_HierarchyUpdateGlobal(part);
    else
        OBJ_HierarchyComputeLocal(part);
}

// The parts that had started go where their moves left them: the count's
// steps plus one from their level positions. A turning part turns by as many
// angles as a sliding part slides steps: one angle alone would bring a
// repeatable turner that had moved again back short of where it stood.
void Load() {
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::OwnerKey(self), kMoverKeyNotSet);
    // With no saved integer the parts keep the state that Init gave them.
    if (!saved.b_Integer)
        return;
    // The whole word is checked before anything is written, so a refused word cannot leave some
    // parts moved and others not. A started bit for an empty part slot also refuses it.
    bool sound = (saved.i_Integer & ~kKnownBits) == 0;
    for (int32_t i = 0; i < kParts; ++i)
        if ((saved.i_Integer & StartedBit(i)) && !Part(i))
            sound = false;
    if (!sound) {
        AIModel_Trace("IO_PartMover : the saved state is not a mover's, the parts stay where they are");
        return;
    }
    S::mi_MoverDone(self) = (saved.i_Integer & kDoneBit) != 0;
    // The full count wins; bits 29 and 28 are read only when it is zero.
    const int32_t full = (saved.i_Integer >> kCountShift) & kCountMask;
    if (full)
        S::mi_MoveCount(self) = full;
    else if (saved.i_Integer & kOnceBit)
        S::mi_MoveCount(self) = 1;
    else if (saved.i_Integer & kTwiceBit)
        S::mi_MoveCount(self) = 2;
    // The first move is not counted, as Activate raises the count only when it rearms a finished
    // mover. Three moves leave a count of 2, hence 3 steps: a part with distance 1.5 is placed 4.5
    // from its level position.
    const float steps = float(S::mi_MoveCount(self) + 1);
    for (int32_t i = 0; i < kParts; ++i) {
        OBJ_tdst_GameObject *part = Part(i);
        if (!(saved.i_Integer & StartedBit(i)))
            continue;
        // Must come before the slide, which takes its direction from the part's world matrix.
        TakePose(part);
        if (S::mi_PartMode(self, i) == kSlide)
            SlideSteps(part, i, steps);
        else if (S::mi_PartMode(self, i) == kTurn)
            AI_EvalFunc_OBJRotateAxis_C(part, &S::mv_PartDirection(self, i), steps * S::mf_PartAngle(self, i));
        if (S::mi_Repeatable(self) && S::mi_MoverDone(self)) {
            S::mf_PartProgress(self, i) = 0.0f;
            S::mv_PartStart(self, i) = VectorOps::PositionOf(part);
        }
        S::mi_PartState(self, i) = kArrived;
        // The same call that Activate makes when a move begins, needed here because a restored
        // part skips that point.
        if (S::mi_CollisionOn(self, i))
            AI_EvalFunc_COLInstanceFlags_C(part, kAllCollision, 0);
    }
}

// Compares the function on track 2 with the cached motion row, so g_moverRefs must have been
// refreshed first.
bool MotionRuns() { return Self()->apst_TrackFunction[kMotionTrack] == g_moverRefs.Function(kMotionRow); }

// False when the message track's run ends here.
bool Activate() {
    AI_tdst_Instance *self = Self();
    // A repeatable mover that has finished is armed again from where its parts now stand. One
    // still in motion ends the message run, while a mover that is not repeatable ignores the
    // activation and lets the remaining messages be read.
    if (S::mi_Repeatable(self)) {
        if (S::mi_MoverDone(self)) {
            for (int32_t i = 0; i < kParts; ++i) {
                if (!Part(i))
                    continue;
                S::mi_PartState(self, i) = kAboutToStart;
                S::mf_PartProgress(self, i) = 0.0f;
                S::mv_PartStart(self, i) = VectorOps::PositionOf(Part(i));
            }
            ++S::mi_MoveCount(self);
            // Without this the test below would take the mover for finished and never start the
            // motion.
            S::mi_MoverDone(self) = 0;
        } else if (MotionRuns()) {
            return false;
        }
    }
    if (S::mi_MoverDone(self) || MotionRuns())
        return true;
    // One start time serves all the parts, so their durations run side by side from the activation
    // and not from each part's first step.
    S::mf_MoveStart(self) = AI_EvalFunc_TIMEGet_C();
    for (int32_t i = 0; i < kParts; ++i)
        if (Part(i) && S::mi_CollisionOn(self, i))
            AI_EvalFunc_COLInstanceFlags_C(Part(i), kAllCollision, 0);
    AI_EvalFunc_AITrackChange_C(kMotionTrack, g_moverRefs.Function(kMotionRow));
    return true;
}

// One part's frame; true while it still moves.
bool MovePart(int32_t i) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *part = Part(i);
    int32_t &state = S::mi_PartState(self, i);
    if (state == kAboutToStart) {
        PlaySound(part, S::mi_StartSound(self, i), S::mi_StartSoundMode(self, i));
        PlaySound(part, S::mi_StartSound2(self, i), S::mi_StartSound2Mode(self, i));
        state = kMoving;
        return true;
    }
    if (state == kArrived)
        return false;
    const float duration = S::mf_PartDuration(self, i);
    // A duration of zero or less finishes at once. With a duration of 2, half a second after the
    // start t is 0.25, and a distance of 8 puts a sliding part 2 from its start.
    const float t =
        duration > 0.0f ? std::clamp((AI_EvalFunc_TIMEGet_C() - S::mf_MoveStart(self)) / duration, 0.0f, 1.0f) : 1.0f;
    if (S::mi_PartMode(self, i) == kSlide) {
        const MATH_tdst_Vector d = WorldAxes(part, S::mv_PartDirection(self, i));
        const MATH_tdst_Vector at = VectorOps::AddScaled(S::mv_PartStart(self, i), d, t * S::mf_PartDistance(self, i));
        AI_EvalFunc_OBJPosSet_C(part, &at);
    } else if (S::mi_PartMode(self, i) == kTurn) {
        // A slide is set from the start position each frame, but a turn is added to the present
        // pose, so only the share since the last frame is applied: from 0.25 to 0.30 of a 90
        // degree turn is 4.5 degrees.
        AI_EvalFunc_OBJRotateAxis_C(part, &S::mv_PartDirection(self, i),
                                    (t - S::mf_PartProgress(self, i)) * S::mf_PartAngle(self, i));
    }
    S::mf_PartProgress(self, i) = t;
    if (t < 1.0f)
        return true;
    PlaySound(part, S::mi_EndSound(self, i), S::mi_EndSoundMode(self, i));
    if (S::mi_GridOnStart(self, i) == 1)
        MarkGrid(part, S::mi_GridValue(self, i));
    if (S::mi_GridOnEnd(self, i) == 1)
        MarkGrid(part, S::mi_GridEndValue(self, i));
    state = kArrived;
    return false;
}

int Init() {
    OBJ_tdst_GameObject *mover = MoverMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(mover, kMoverByte);
    AI_EvalFunc_MSGEnable_C(mover);
    if (S::OwnerKey(self) == IO_C_OwnerKeyNotSet)
        AIModel_Trace(kMoverKeyNotSet);
    // The flag checks here and in the loop only trace; the mover is set up all the same.
    if (!AI_EvalFunc_OBJExtFlagsTest_C(mover, 4096))
        AIModel_Trace("IO_PartMover : the object lacks the extended flag 4096");
    for (int32_t i = 0; i < kParts; ++i) {
        OBJ_tdst_GameObject *part = Part(i);
        if (!part)
            continue;
        const int32_t mode = S::mi_PartMode(self, i);
        if (mode == kSlide && !AI_EvalFunc_OBJExtFlagsTest_C(part, 256))
            AIModel_Trace("IO_PartMover : a sliding part lacks the extended flag 256");
        else if (mode == kTurn && !AI_EvalFunc_OBJExtFlagsTest_C(part, 512))
            AIModel_Trace("IO_PartMover : a turning part lacks the extended flag 512");
        else if (mode != kSlide && mode != kTurn)
            AIModel_Trace("IO_PartMover : a part neither slides nor turns");
        S::mi_PartState(self, i) = kAboutToStart;
        S::mf_PartProgress(self, i) = 0.0f;
        // 1, 2 and 3 choose x, y and z, and the sign chooses the way along the axis: -2 gives (0,
        // -1, 0). Any other value keeps the direction already in the slot. The indexing needs x, y
        // and z to lie next to each other in the vector.
        const float axis = S::mf_PartAxis(self, i), size = std::fabs(axis);
        if (size == 1.0f || size == 2.0f || size == 3.0f) {
            MATH_tdst_Vector d{};
            (&d.x)[int(size) - 1] = axis > 0.0f ? 1.0f : -1.0f;
            S::mv_PartDirection(self, i) = d;
        }
        S::mv_PartStart(self, i) = VectorOps::PositionOf(part);
        // Scaled in place, so running Init again on the same slots would scale the angle a second
        // time.
        S::mf_PartAngle(self, i) *= VectorOps::kOneDegree;
        if (S::mi_CollisionOn(self, i))
            AI_EvalFunc_COLInstanceFlags_C(part, 0, kAllCollision);
        if (S::mi_GridOnStart(self, i) == 1)
            MarkGrid(part, S::mi_GridValue(self, i));
    }
    S::mi_MoveCount(self) = 0;
    S::mf_MoveStart(self) = 0.0f;
    return AIModel_C_TrackDone;
}

int Start() {
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_moverRefs.Refresh();
    AI_EvalFunc_OBJFlagsSetMask_C(MoverMe(), 0x4000, 0);
    // The state is loaded before the message track is installed, so an activation meets the
    // restored count and done flag.
    IO_PartMover_fn_LoadState(MoverMe());
    AI_EvalFunc_AITrackChange_C(0, g_moverRefs.Function(kMessageRow));
    return AIModel_C_TrackDone;
}

int Messages() {
    OBJ_tdst_GameObject *mover = MoverMe();
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_moverRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(mover) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(mover);
        // A press and a release both activate, as does message 110.
        const bool activation = message.i_Id == kStart ||
                                (message.i_Id == kEvent && (message.i_Int1 == kPressed || message.i_Int1 == kReleased));
        if (activation) {
            // Ends this run at once; messages behind the refused activation are not read in it.
            if (!Activate())
                return AIModel_C_TrackDone;
        } else if (message.i_Id == kSave && message.i_Int1 == 1) {
            IO_PartMover_fn_SaveState(mover);
        }
    }
    return AIModel_C_TrackDone;
}

int Motion() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    bool moving = false;
    // Every part is stepped in each frame, even after an earlier one reported that it still moves;
    // stopping at the first would make the parts move one after another.
    for (int32_t i = 0; i < kParts; ++i)
        if (Part(i) && MovePart(i))
            moving = true;
    if (moving)
        return AIModel_C_TrackDone;
    S::mi_MoverDone(self) = 1;
    AI_EvalFunc_OBJFlagsSetMask_C(MoverMe(), 0x4000, 0);
    // Taking the motion row off its track is what makes MotionRuns false, so that a repeatable
    // mover can be started again.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int SaveRow() {
    if (S::Fits(Self()))
        IO_PartMover_fn_SaveState(MoverMe());
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_PartMover_C_MessageRow, ::IO_PartMover_MessageTrack}, {IO_PartMover_C_MotionRow, ::IO_PartMover_MotionTrack},
    {IO_PartMover_C_InitRow, ::IO_PartMover_InitTrack},       {IO_PartMover_C_StartRow, ::IO_PartMover_StartTrack},
    {IO_PartMover_C_SaveRow, ::IO_PartMover_SaveRow},
};
// Keeps a pointer to kRows; the slot layout supplies the word count.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace part_mover

// The model keeps its code in a namespace of its own; its entry points forward.
void IO_PartMover_fn_SaveState(OBJ_tdst_GameObject *mover) {
    // The scope is opened before Save, which reaches the mover's slots through Self() and takes no
    // object of its own.
    SlotsIO_PartMover::Procedure scope(mover);
    part_mover::Save();
}
void IO_PartMover_fn_LoadState(OBJ_tdst_GameObject *mover) {
    SlotsIO_PartMover::Procedure scope(mover);
    part_mover::g_moverRefs.Refresh();
    part_mover::Load();
}
int IO_PartMover_MessageTrack() { return part_mover::Messages(); }
int IO_PartMover_MotionTrack() { return part_mover::Motion(); }
int IO_PartMover_InitTrack() { return part_mover::Init(); }
int IO_PartMover_StartTrack() { return part_mover::Start(); }
int IO_PartMover_SaveRow() { return part_mover::SaveRow(); }
void IO_PartMover_RegisterTracks() { AI_RegisterCompiledList(&part_mover::g_list); }
