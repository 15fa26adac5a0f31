// The animation step; see ANIstep.h.
#include "engine/animation/ANIstep.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ACTpartial.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIpose.h"
#include "engine/collision/DYNobject.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEkey.h"
#include "engine/events/EVErun.h"
#include "engine/frame_time.h"
#include "engine/recorder_playback.h"

#include <cmath>

namespace {

// The step gives the values 0, 2 and 6 of these bits a meaning of their own; with others the root
// moves the object as played.
constexpr uint16_t kRootMode = 0x000F;
// Items of no length run out at once: a loop over them ends here.
constexpr int kMaxItemsPerStep = 64;

// The first frame: every channel at the first track's elapsed time of channel 0.
void FirstFrame(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap) {
    float elapsed = 0.0f;
    // Channel 0 is the clock: the other used channels are set to its time, so that all of them
    // start from the same instant.
    EVE_GetTrackTimes(&ap->st_Player.pst_Channels[0].st_Data, 0, &elapsed, nullptr);
    for (int i = 0, n = ANI_ChannelCount(&ap->st_Player); i < n; ++i)
        if (ANI_PlayerChannelIsUsed(&ap->st_Player, i)) EVE_SetTracksTime(&ap->st_Player.pst_Channels[i].st_Data, elapsed);
    anim->uc_Activity &= ~ANI_C_Active_Transition;
    anim->uc_StartBits |= ANI_C_Start_FirstFrame;
    // PlayAndBlend passes over a finished player unless a request is deferred, so its pose is
    // evaluated here by a play of zero time. The Finished bit is lifted for that call and put back
    // after it.
    if (ap->uw_Mode & ACT_C_Mode_Finished) {
        ap->uw_Mode &= ~ACT_C_Mode_Finished;
        float left;
        ANI_PlayerPlay(object, anim, ap, 0.0f, &left, 0);
        ap->uw_Mode |= ACT_C_Mode_Finished;
    }
}

// A deferred request is applied: the action the event pass asked for starts.
void ApplyDeferred(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap) {
    const MATH_tdst_Matrix saved = *object->pst_Matrices;
    // Target and request are copied and cleared before ACT_SetAction, so the change does not meet
    // its own request again. The object's matrix is saved above because the change must not move
    // the object.
    const uint16_t target = anim->uw_Target;
    const uint8_t request = anim->uc_Deferred;
    anim->uw_Target = ACT_C_NoAction;
    anim->uc_Deferred = 0;
    ACT_SetAction(object, target, 0, nullptr);
    // The start frame counts in 1/60 s: 30 sets the channels to 0.5 s. Zero leaves the times as
    // the action change set them.
    if (anim->uw_StartFrame) AI_ANIChannelsTimeSet(&ap->st_Player, float(anim->uw_StartFrame) / 60.0f);
    // The request byte is also the rate: 2 plays at 2.0, and 255 leaves the rate alone. Zero means
    // no request, so it cannot ask for a rate of 0.
    if (request != ANI_C_Deferred_NoRate) ANI_PlayerSetRate(&ap->st_Player, float(request));
    *object->pst_Matrices = saved;
    // 3 is both bits: the extra matrix and the transition player's own. It comes after the
    // object's matrix is put back, since the references must fit the restored placement.
    ANI_RefreshPose(object, 3);
}

// Spends dt over as many items as it covers. With 0.016 s to play and 0.010 s left in the item,
// the first round returns 0.006 in out and the next round plays the following item for that long.
// The loop ends when an item does not run out, no time is left, or the action finishes with
// nothing deferred.
void ANI_PlayerLoop(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap, float dt) {
    float left = dt;
    for (int round = 0; round < kMaxItemsPerStep; ++round) {
        if ((ap->uw_Mode & ACT_C_Mode_Finished) && !anim->uc_Deferred) return;
        // Read before the play: a request raised by this play is applied in a later round or the
        // next step, not in this one.
        const bool deferred = anim->uc_Deferred;
        float out = 0.0f;
        const int ran = ANI_PlayerPlay(object, anim, ap, left, &out, 0);
        if (deferred) {
            // The new action gets only the time the old one did not use. The consumed time is
            // zeroed so that it is not taken off twice.
            left -= anim->f_DeferredConsumed;
            anim->f_DeferredConsumed = 0.0f;
            ApplyDeferred(object, anim, ap);
            if (left == 0.0f) return;
            continue;
        }
        if (!ran) return;
        left = out;
        // The full dt is passed for its sign alone, which tells ANI_NextItem whether to go
        // forwards or backwards.
        ANI_NextItem(object, anim, dt);
        if (left == 0.0f) return;
    }
}

// The transition blend's course: its weight rises over the blend's length.
// A transition begun during another blend (kept: the pose that blend had
// reached) moves the kept pose towards the new action's by the part of the
// time left that this frame takes; any other plays the old action's root.
void TransitionTiming(OBJ_tdst_GameObject *object, ACT_tdst_ActionPlayer *tp, float dt,
                      const MATH_tdst_Vector *speed, const MATH_tdst_Matrix *kept) {
    // The blend counts a held channel time once; the old action's root plays the frame.
    const float frame = dt;
    // The decrement clears bit 0x01, known to be set here: 0x05 becomes 0x04 and the other state
    // bits stay.
    if (tp->uc_StateBits & ACT_C_State_HoldTime) {
        dt = ANI_PlayerHeldTime(tp, dt);
        --tp->uc_StateBits;
    }
    // In units of 1/15360 s, where a frame of 1/60 s is exactly 256.
    const float factor = object->pst_Extended ? object->pst_Extended->f_TimeFactor : 1.0f;
    const long before = long(tp->uw_BlendElapsed);
    const long elapsed = before + std::lround(dt * factor * 15360.0f);
    // The length field counts frames of 1/60 s less one: 9 gives 10 * 256 = 2560 units.
    const long length = long((tp->uc_Blend & ACT_C_Blend_LengthMask) + 1) * 256;
    if (elapsed >= length) return ACT_ClearTransitionBlend(object);
    tp->f_BlendWeight =
        ANI_Ease(float(elapsed) / float(length), tp->uc_Blend & ACT_C_Blend_EaseIn, tp->uc_Blend & ACT_C_Blend_EaseOut);
    // A negative dt can carry the count below zero, which the unsigned field could not hold.
    tp->uw_BlendElapsed = uint16_t(elapsed < 0 ? 0 : elapsed);
    if ((tp->uw_Mode & kRootMode) == 2 && speed) ANI_PlayerSetRate(&tp->st_Player, ANI_SpeedRate(speed, dt));
    if (tp->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend) {
        // The factor is the share of the remaining way, not of the whole: from 256 to 512 of 2560
        // it is 256 / 2304, one ninth. The divisor is above zero because elapsed is already known
        // to be below length.
        if (kept && elapsed > before)
            ANI_MixPose(ANI_ObjectAnim(object), kept, float(elapsed - before) / float(length - before), nullptr);
        return;
    }
    ANI_TransitionMotion(object, ANI_ObjectAnim(object), tp, frame);
}

// The action player's play loop, and the transition timing after it.
void PlayAndBlend(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap, float dt,
                  MATH_tdst_Vector *speed) {
    // The play loop overwrites the bones, so the pose reached by the interrupted blend is copied
    // before it. Only a transition begun during another blend needs the copy.
    ACT_tdst_ActionPlayer *tp = ANI_TransitionPlayer(anim);
    MATH_tdst_Matrix kept[ANI_C_MaxBones];
    const bool keep = (anim->uc_Activity & ANI_C_Active_Transition) && tp &&
                      (tp->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend) && anim->pst_Skeleton;
    if (keep) ANI_KeepPose(anim, kept);
    if (!(ap->uw_Mode & ACT_C_Mode_Finished) || anim->uc_Deferred) ANI_PlayerLoop(object, anim, ap, dt);
    // Fetched again, because the loop can change the action and with it the transition player.
    tp = ANI_TransitionPlayer(anim);
    // The pose kept above is this frame's pose: its hooks run now, not again when it is applied.
    if (keep && !anim->uc_PoseFlags) {
        ANI_RunPoseHooks(object);
        anim->uc_PoseFlags = 1;
    }
    if ((anim->uc_Activity & ANI_C_Active_Transition) && tp)
        TransitionTiming(object, tp, dt, speed, keep ? kept : nullptr);
}

bool HasFatherInHierarchy(OBJ_tdst_GameObject *object) {
    return OBJ_GetHierarchyFather(object) && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
}

// A world-space move in the frame the pose matrix is written in.
MATH_tdst_Vector PoseFrameMove(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &move) {
    if (!HasFatherInHierarchy(object)) return move;
    MATH_tdst_Vector local;
    Matrix_InvTransformVector(&local, OBJ_GetHierarchyFather(object)->pst_Matrices, &move);
    return local;
}

} // namespace

bool ANI_RootTrackSpeed(const ACT_tdst_ActionPlayer *player, MATH_tdst_Vector *out) {
    *out = {0, 0, 0};
    const ANI_tdst_Channel *c0 = player->st_Player.pst_Channels;
    const EVE_tdst_ListTracks *list = c0 ? c0->st_Data.pst_ListTracks : nullptr;
    if (!list || !list->uw_NumTracks) return false;
    const EVE_tdst_Track &root = list->pst_AllTracks[0];
    // The last two keys with a position, from the end.
    const EVE_tdst_Event *last = nullptr, *previous = nullptr;
    // The first key found from the end becomes last, the second previous; events of other kinds
    // and keys without a translation are stepped over.
    for (int i = int(root.uw_NumEvents) - 1; i >= 0 && !previous; --i) {
        const EVE_tdst_Event *e = &root.pst_AllEvents[i];
        if (EVE_EventKind(e) != EVE_C_Event_InterpolationKey || !EVE_KeyTranslationSlot(e)) continue;
        (last ? previous : last) = e;
    }
    if (!previous || !previous->uw_Duration) return false;
    const float *a = EVE_KeyTranslationSlot(previous), *b = EVE_KeyTranslationSlot(last);
    // With a frequency of 60 and a duration of 30 the scale is 2, so keys 3 units apart give a
    // speed of 6. The zero duration that would break the division was turned away above.
    const float scale = player->st_Player.f_Frequency / float(previous->uw_Duration);
    *out = {(b[0] - a[0]) * scale, (b[1] - a[1]) * scale, (b[2] - a[2]) * scale};
    return true;
}

// Works in two stages kept in the state bits: ItemsOver means the speed has still to be taken,
// RootSpeed that it is stored in st_RootSpeed. The exchange of bits makes the keys be read once;
// later calls only move.
void ANI_ApplyRootSpeed(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player, float dt) {
    if (player->uc_StateBits & ACT_C_State_ItemsOver) {
        MATH_tdst_Vector keys;
        // The result can be ignored: without two keys the vector is zero and the object just stays
        // where the old action left it.
        ANI_RootTrackSpeed(player, &keys);
        Matrix_TransformVectorNoScale(&anim->st_RootSpeed, &player->st_PoseMatrix, &keys);
        player->uc_StateBits = uint8_t((player->uc_StateBits & ~ACT_C_State_ItemsOver) | ACT_C_State_RootSpeed);
    }
    if (!(player->uc_StateBits & ACT_C_State_RootSpeed)) return;
    MATH_tdst_Vector world = anim->st_RootSpeed;
    Vec3_Scale(&world, dt);
    const MATH_tdst_Vector move = PoseFrameMove(object, world);
    MATH_tdst_Matrix *pose = ANI_PoseMatrix(object);
    // Set from the stored position and not added to the current one, because the new action has
    // already moved this pose in the same step.
    Vec3_Add(&pose->T, &ANI_gst_State.st_Position, &move);
    OBJ_MoveExtraAndPose(object, &move, 3);
}

void ANI_TransitionPlay(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *tp, float dt) {
    // Items over: only the continuing speed.
    if (tp->uc_StateBits & (ACT_C_State_ItemsOver | ACT_C_State_RootSpeed))
        return ANI_ApplyRootSpeed(object, anim, tp, dt);
    // From here time is what remains of the frame for the current item, while dt keeps the full
    // step for the test of its sign.
    float time = dt;
    for (int round = 0; round < kMaxItemsPerStep; ++round) {
        float left = 0.0f;
        if (!ANI_PlayerPlayRoot(object, anim, tp, time, &left) || dt <= 0.0f) return;
        // The item ran out: the next one starts where it ended.
        tp->st_PoseMatrix = *ANI_PoseMatrix(object);
        const ACT_tdst_Action *action = ACT_KitAction(anim, tp->uw_Action);
        // With three items and loop item 1, item 2 is followed by 3, which is past the end and
        // becomes 1. A loop item of 255 ends the action, as does a missing or empty action.
        int next = tp->uc_Item + 1;
        if (action && next >= action->uc_NbItems) next = action->uc_LoopItem;
        if (!action || !action->uc_NbItems || next == ACT_C_EndAction) {
            tp->uw_Mode |= ACT_C_Mode_Finished;
            tp->uc_StateBits |= ACT_C_State_ItemsOver;
            tp->uc_TransitionFlags |= ACT_C_TransitionFlag_Frozen;
            // The continuing speed starts from where the items ended, and only for the time left
            // of this frame, so the motion has no gap.
            ANI_gst_State.st_Position = ANI_PoseMatrix(object)->T;
            ANI_ApplyRootSpeed(object, anim, tp, left);
            return;
        }
        // A loop item beyond the table falls back to the last item.
        if (next >= action->uc_NbItems) next = action->uc_NbItems - 1;
        const ACT_tdst_ActionItem &item = action->dst_Items[next];
        ANI_PlayerLoadChannels(&tp->st_Player, item.apst_Lists, 0, 1, next == tp->uc_Item);
        ANI_PlayerSetRate(&tp->st_Player, item.f_Frequency);
        tp->uc_Item = uint8_t(next);
        tp->uc_StateBits |= ACT_C_State_HoldTime;
        if (left <= 0.0f) return;
        time = left;
    }
}

// Runs after the new action has played. The old action's root then writes its own result into the
// same pose matrix, so the played matrix is copied first; afterwards it is put back whole and only
// its position is replaced by the mix.
void ANI_TransitionMotion(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *tp, float dt) {
    if (!anim) return;
    // Where the new action put the object, and where the old one takes it.
    const MATH_tdst_Matrix played = *ANI_PoseMatrix(object);
    const MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object);
    const MATH_tdst_Vector extraBefore = extra ? extra->T : MATH_tdst_Vector{0, 0, 0};
    ANI_TransitionPlay(object, anim, tp, dt);
    MATH_tdst_Matrix *pose = ANI_PoseMatrix(object);
    const MATH_tdst_Vector old = pose->T;
    MATH_tdst_Vector mixed;
    Vec3_Lerp(&mixed, &old, &played.T, tp->f_BlendWeight);
    *pose = played;
    pose->T = mixed;
    // Both references follow the object to the mixed position: the extra
    // matrix by mixed - played in all (the old action's continuing speed may
    // have moved it already), the player's own by mixed - old.
    MATH_tdst_Vector fix, moved{0, 0, 0};
    if ((extra = OBJ_GetExtraMatrix(object))) Vec3_Sub(&moved, &extra->T, &extraBefore);
    // Along one axis, with played 6, old 2 and weight 0.25, mixed is 3. The extra matrix must move
    // by -3 in all, so if it already moved by 1 the fix is -4; the player's own matrix moves by
    // +1.
    Vec3_Sub(&fix, &mixed, &played.T);
    Vec3_Sub(&fix, &fix, &moved);
    OBJ_MoveExtraAndPose(object, &fix, 1);
    Vec3_Sub(&fix, &mixed, &old);
    Vec3_AddInPlace(&tp->st_PoseMatrix.T, &fix);
}

// A speed of 3 with dt 1/60 gives d = 0.05 and a rate of sqrt(9 / 0.0025) = 60. The zero test
// covers both a zero speed and a zero dt, before the division.
float ANI_SpeedRate(const MATH_tdst_Vector *speed, float dt) {
    MATH_tdst_Vector d = *speed;
    Vec3_Scale(&d, dt);
    const float dd = Vec3_SquaredLength(&d);
    if (dd == 0.0f) return 1.0f;
    const float rate = std::sqrt(Vec3_SquaredLength(speed) / dd);
    return rate > 255.0f ? 255.0f : rate;
}

void ANI_WorldAnimationPass(WOR_tdst_World *world) {
    const float dt = TIM_gf_FrameDelta;
    WOR_ForEachListed(&world->st_AnimationList, [dt](OBJ_tdst_GameObject *o) {
        if (ANI_ObjectAnim(o) && (o->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) ANI_StepObject(o, dt);
    });
}

void ANI_StepObject(OBJ_tdst_GameObject *object, float dt) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(object);
    MATH_tdst_Vector speed{};
    if (dyn) AI_DYNSpeedVectorGet(dyn, &speed);
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    // The start bit set by FirstFrame keeps this from running again on later steps.
    if ((object->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList) && !(object->ul_ControlFlags & 0x4) && ap &&
        !(anim->uc_StartBits & ANI_C_Start_FirstFrame))
        FirstFrame(object, anim, ap);
    // An object without dynamics passes null, which switches off the speed handling of modes 0 and
    // 2 in ANI_Step.
    ANI_Step(object, anim, dt, dyn ? &speed : nullptr);
}

void ANI_StepObjectAtZero(OBJ_tdst_GameObject *object) {
    // ANI_Step restores only the frame time; its start and current positions stay written. The
    // whole state is saved so that a step running around this call keeps its own.
    const ANI_tdst_State saved = ANI_gst_State;
    ANI_StepObject(object, 0.0f);
    ANI_gst_State = saved;
}

// Order matters: the start position is noted, the envelope updated, the players run, the global
// matrix refreshed, and only then is the root's move measured and kept or undone by mode. Both
// exits restore the frame time.
void ANI_Step(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float dt, MATH_tdst_Vector *speed) {
    const float savedTime = ANI_gst_State.f_FrameTime;
    const MATH_tdst_Vector start = object->pst_Matrices->T;
    ANI_gst_State.st_StartPosition = start;
    ANI_gst_State.st_Position = ANI_PoseMatrix(object)->T;
    ANI_gst_State.f_FrameTime = dt;
    ACT_tdst_ActionPlayer *partial = (anim->uc_Activity & ANI_C_Active_Partial) ? anim->pst_Partial : nullptr;
    if (partial) ACT_PlayerUpdateEnvelope(partial, dt);
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    if (!ap) {
        ANI_gst_State.f_FrameTime = savedTime;
        return;
    }
    const bool finished = ap->uw_Mode & ACT_C_Mode_Finished;
    if (!finished && (ap->uw_Mode & kRootMode) == 2 && speed) {
        float rate = ANI_SpeedRate(speed, dt);
        if (rate != ap->st_Player.f_Frequency) ANI_PlayerSetRate(&ap->st_Player, rate);
    }
    PlayAndBlend(object, anim, ap, dt, speed);
    ACT_tdst_ActionPlayer *tp = ANI_TransitionPlayer(anim);
    const bool blending = (anim->uc_Activity & ANI_C_Active_Transition) && tp;
    // During an ordinary transition the partial player is not mixed here; without one, or in a
    // transition begun during a blend, it is.
    if (partial && (!blending || (tp->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend))) {
        if (partial->f_Envelope > 0.0f && partial->f_Envelope < 1.0f)
            ANI_BlendPlayers(object);
        else if (!REC_IsPlayingBack())
            ACT_PlayerStep(object, anim, dt);
    }
    const bool inHierarchy = HasFatherInHierarchy(object);
    // The pose was written relative to the father, so the global matrix must be recomputed before
    // the move is measured on it.
    if (inHierarchy) OBJ_HierarchyUpdateGlobal(object);
    MATH_tdst_Vector delta;
    Vec3_Sub(&delta, &object->pst_Matrices->T, &start);
    const uint16_t mode = ap->uw_Mode & kRootMode;
    // Mode 0 needs a speed to write to and a nonzero dt to divide by; mode 6 undoes the move even
    // in a step of no time.
    if (mode == 6 || (mode == 0 && speed && dt != 0.0f)) {
        // The object stays; its references move back by what the root moved.
        object->pst_Matrices->T = start;
        // The local matrix is derived again from the restored global one, or the next hierarchy
        // update would bring the move back.
        if (inHierarchy) OBJ_HierarchyComputeLocal(object);
        MATH_tdst_Vector shift = PoseFrameMove(object, delta);
        Vec3_Scale(&shift, -1.0f);
        OBJ_MoveExtraAndPose(object, &shift, 3);
        if (mode == 0) {
            // A root move of 0.05 in 1/60 s becomes a speed of 3; the dynamics then carry the
            // object instead of the animation.
            Vec3_ScaledCopy(speed, &delta, 1.0f / dt);
            AI_DYNSpeedVectorSet(DYN_DynamicsOf(object), speed);
        }
    }
    ANI_gst_State.f_FrameTime = savedTime;
}

void ANI_NextItem(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float dt) {
    const ACT_tdst_Action *action = anim->pst_CurrentAction;
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    if (!action || anim->uw_CurrentAction == ACT_C_NoAction || !ap) return;
    // A count of 3 keeps the item for two more run-outs, down to 1; at 1 or 0 the next item is
    // chosen.
    if (anim->uc_Repeat > 1) {
        --anim->uc_Repeat;
        return;
    }
    const int count = action->uc_NbItems, item = anim->uc_CurrentItem;
    int next = dt >= 0.0f ? item + 1 : item - 1;
    if (next >= count || next < 0) {
        // The pending target is taken only at the forward end of the action; playing backwards
        // past the first item goes to the loop item.
        if (dt >= 0.0f && anim->st_Pending.uw_Action != ACT_C_NoAction) {
            // The change sees the pending transition (no second choice after it), not its target.
            const uint16_t target = anim->uw_Target;
            anim->uw_Target = ACT_C_NoAction;
            ACT_SetAction(object, target, 1, nullptr);
            return;
        }
        next = action->uc_LoopItem;
        if (next == ACT_C_EndAction || !count) {
            ap->uw_Mode |= ACT_C_Mode_Finished;
            return;
        }
        if (next >= count) next = count - 1;
    }
    ACT_LoadItem(object, anim, next, 0, next == item);
    // Played backwards, an item has to start from its end.
    if (dt < 0.0f) ANI_PlayerSetToEnd(&ap->st_Player);
}
