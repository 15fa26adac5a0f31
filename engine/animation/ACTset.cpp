// Action changes; see ACTset.h.
#include "engine/animation/ACTset.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORframe.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/ANIanim.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVErun.h"
#include "engine/time_recorder.h"

namespace {

// Channel 0's first track stands on its last event at exactly that event's end.
bool AtVeryEnd(ANI_tdst_Channel *channel) {
    EVE_tdst_Data *data = &channel->st_Data;
    if (!data->pst_ListTracks || !data->pst_Runs || !data->uw_NumRuns) return false;
    EVE_tdst_Track *track = &data->pst_ListTracks->pst_AllTracks[0];
    const EVE_tdst_TrackRun *run = &data->pst_Runs[0];
    return track->uw_NumEvents && run->uw_CurrentEvent == track->uw_NumEvents - 1 &&
           run->f_Time == EVE_Seconds(EVE_GetEvent(track, run, run->uw_CurrentEvent)->uw_Duration);
}

// The old action keeps playing in the transition player while its pose fades out.
void StartTransitionPlayer(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, const ACT_tdst_Transition *t) {
    // tp is a reference to the slot in anim, so the player created below is stored there as well.
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim), *&tp = anim->apst_Players[1];
    // Read before the activity bit is set below; afterwards it would be true every time.
    const bool blending = anim->uc_Activity & ANI_C_Active_Transition;
    if (!tp) tp = ACT_CreatePlayer(object);
    // The running fade is blended before its player is overwritten. A fade that itself began
    // during a blend skips this.
    if (blending && !(tp->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend)) {
        ANI_BlendPlayers(object);
        anim->uc_PoseFlags = 2;
    }
    anim->uc_Activity |= ANI_C_Active_Transition;
    // The copy below makes tp point to ap's channels, so tp's former array is remembered first and
    // then handed to ap. Without the exchange both players would work on the same channels.
    ANI_tdst_Channel *spare = tp->st_Player.pst_Channels;
    *tp = *ap;
    ANI_PlayerSwapChannels(&ap->st_Player, spare);
    ANI_tdst_Channel *c0 = &tp->st_Player.pst_Channels[0];
    if (c0->uw_Flags & ANI_C_ChannelFlag_WeightedTime) {
        ANI_PlayerComputePose(object, tp, &tp->st_PoseMatrix);
        c0->uw_Flags &= ~ANI_C_ChannelFlag_WeightedTime;
    } else {
        const MATH_tdst_Matrix *reference = ANI_ReferenceMatrix(object);
        tp->st_PoseMatrix = reference ? *reference : *ANI_PoseMatrix(object);
    }
    tp->uc_Blend = t->uc_Blend;
    // These still name the old action, because ACT_SetAction changes the current action only after
    // this call.
    tp->uw_Action = anim->uw_CurrentAction;
    tp->uc_Item = anim->uc_CurrentItem;
    tp->uc_TransitionFlags = uint8_t(t->uc_Flags | (blending ? ACT_C_TransitionFlag_DuringBlend : 0));
    tp->uw_BlendElapsed = 0;
    tp->uc_StateBits = 0;
    tp->f_BlendWeight = 0.0f;
    // An old action that has finished, or stands exactly at its end, has nothing left to play
    // during the fade.
    if ((tp->uw_Mode & ACT_C_Mode_Finished) || AtVeryEnd(c0)) {
        tp->uc_TransitionFlags |= ACT_C_TransitionFlag_Frozen;
        tp->uc_StateBits = ACT_C_State_ItemsOver;
    }
}

// The new action's first pose, applied at once. A transition begun during a
// blend fades from the pose that blend reached: the bones keep it.
void PlayAtOnce(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap) {
    const ACT_tdst_ActionPlayer *tp = ANI_TransitionPlayer(anim);
    const bool keep = (anim->uc_Activity & ANI_C_Active_Transition) && tp &&
                      (tp->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend) && anim->pst_Skeleton;
    MATH_tdst_Matrix kept[ANI_C_MaxBones];
    // Has to come before the play call, which writes the new action's pose to the bones.
    if (keep) ANI_KeepPose(anim, kept);
    float left;
    // A time step of 0 applies the pose at the player's present time without moving it on.
    ANI_PlayerPlay(object, anim, ap, 0.0f, &left, 0);
    if (keep) ANI_RestorePose(anim, kept);
}

// The transition to take towards action n, or null: the one given, else the
// kit's transition from the current item, else the entry transition of n when
// it applies to the same action.
const ACT_tdst_Transition *ChooseTransition(ANI_tdst_Anim *anim, uint32_t n, bool restart,
                                            const ACT_tdst_Transition *given, const ACT_tdst_Transition &pending) {
    const uint16_t current = anim->uw_CurrentAction;
    const ACT_tdst_Transition *t = nullptr;
    if (given)
        t = given->uw_Action == n ? nullptr : given;
    else
        t = ACT_TransitionLookup(anim->pst_ActionKit, current, anim->uc_CurrentItem, n);
    // From action 12 to action 12, a transition flagged for the same action is dropped here. It
    // can still come back as the entry transition below, which also asks for a restart or the
    // Always flag.
    if (t && n == current && (t->uc_Flags & ACT_C_Transition_OnSameAction)) t = nullptr;
    if (t) return t;
    // While another transition was pending, the entry transition is considered only if that
    // pending one carries the Always flag.
    if (pending.uw_Action != ACT_C_NoAction && !(pending.uc_Flags & ACT_C_Transition_Always)) return nullptr;
    // The entry transition is filed in the first item of action n under n's own number. A given
    // transition takes its place, which is how one that leads straight to n can still be chosen.
    const ACT_tdst_Transition *entry = given ? given : ACT_TransitionLookup(anim->pst_ActionKit, uint16_t(n), 0, n);
    if (entry && (entry->uc_Flags & ACT_C_Transition_OnSameAction) &&
        (restart || n != current || (entry->uc_Flags & ACT_C_Transition_Always)))
        return entry;
    return nullptr;
}

} // namespace

ACT_tdst_Action *ACT_KitAction(const ANI_tdst_Anim *anim, uint32_t n) {
    const ACT_tdst_ActionKit *kit = anim->pst_ActionKit;
    // The count is at most 65535, so ACT_C_NoAction fails this test for every kit.
    return kit && n < kit->uw_NbActions ? kit->dpst_Actions[n] : nullptr;
}

void ACT_ClearTransitionBlend(OBJ_tdst_GameObject *object) {
    // Only the bit goes; the transition player stays allocated, and StartTransitionPlayer uses it
    // again.
    if (ANI_tdst_Anim *anim = ANI_ObjectAnim(object)) anim->uc_Activity &= ~ANI_C_Active_Transition;
}

void ACT_LoadItem(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, int i, int newAction, int keepIfSame) {
    // Needs an action player and a current action with item i; ACT_SetAction sets up both before
    // calling.
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    const ACT_tdst_ActionItem *item = &anim->pst_CurrentAction->dst_Items[i];
    ANI_PlayerLoadChannels(&ap->st_Player, item->apst_Lists, newAction, 0, keepIfSame);
    ANI_SetShape(object, item->pst_Shape);
    anim->uc_CurrentItem = uint8_t(i);
    anim->uc_Repeat = item->uc_Repeat ? item->uc_Repeat : 1;
    // Clearing the finished bit lets the player run again. Of an item mode of 0x53, the 3 goes
    // here and the 5 goes to the dynamics flags below as 0x140000.
    ap->uw_Mode = uint16_t((ap->uw_Mode & ~(ACT_C_Mode_RootMask | ACT_C_Mode_Finished)) | (item->uc_Mode & 0x0F));
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Base && object->pst_Base->pst_Dynamics) {
        uint32_t &flags = object->pst_Base->pst_Dynamics->ul_DynFlags;
        flags = (flags & ~(0x7u << 18)) | (uint32_t(item->uc_Mode >> 4 & 0x7) << 18);
    }
    ANI_PlayerSetRate(&ap->st_Player, item->f_Frequency);
}

void ACT_SetAction(OBJ_tdst_GameObject *object, int action, int force, const ACT_tdst_Transition *given) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    bool restart = false;
    // 0x80000005 asks for action 5 from the start, even if it is already playing.
    if (action < 0) {
        action &= 0x7FFFFFFF;
        force = 1;
        restart = true;
    }
    const uint32_t n = uint32_t(action);
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    // Repeating the running action changes nothing. Once it has finished, the same request replays
    // it, and force makes ACT_LoadItem load the lists again even if they are unchanged.
    if (!force && n == anim->uw_CurrentAction) {
        if (ap && !(ap->uw_Mode & ACT_C_Mode_Finished)) return;
        force = 1;
    }
    // Only the number and the time already consumed are noted; the current action, its items and
    // the players stay as they are. A later request in the same pass replaces this one.
    if (WOR_gi_EventPassRunning) {
        anim->uw_Target = uint16_t(n);
        anim->f_DeferredConsumed = EVE_gst_Play.f_TimeDone + EVE_gst_Play.f_TimeUsed;
        anim->uc_Deferred = ANI_C_Deferred_NoRate;
        return;
    }
    ACT_tdst_ActionKit *kit = anim->pst_ActionKit;
    // Tested before the pending transition is cleared, so a number outside the kit leaves a
    // running transition alone.
    if (!kit || n >= kit->uw_NbActions) return;
    // A copy, because the field is cleared below while ChooseTransition still has to know what was
    // pending.
    const ACT_tdst_Transition pending = anim->st_Pending;
    // Asking again for where a pending transition leads keeps the transition:
    // scripts repeat their request every frame, and clearing it here would
    // leave the object in the transition's action with nothing to follow.
    if (pending.uw_Action != ACT_C_NoAction && anim->uw_Target == n) return;
    anim->st_Pending.uw_Action = ACT_C_NoAction;

    const ACT_tdst_Transition *t =
        anim->uw_CurrentAction != ACT_C_NoAction ? ChooseTransition(anim, n, restart, given, pending) : nullptr;
    uint32_t started = n;
    float elapsed = 0.0f, total = 0.0f;
    if (t) {
        // The old action's times are read now, since StartTransitionPlayer gives its channels
        // away.
        if ((t->uc_Flags & (ACT_C_Transition_CarryElapsed | ACT_C_Transition_CarryRemaining)) && ap)
            EVE_GetTrackTimes(&ap->st_Player.pst_Channels[0].st_Data, 0, &elapsed, &total);
        const ACT_tdst_Transition chosen = *t;
        if ((chosen.uc_Blend & ACT_C_Blend_LengthMask) && ap) StartTransitionPlayer(object, anim, &chosen);
        // If 20 is requested from action 5 and the transition leads to 17, then 17 starts now, 20
        // is kept as the target and the transition stays pending.
        anim->uw_Target = uint16_t(n);
        anim->st_Pending = chosen;
        started = chosen.uw_Action;
    } else {
        ACT_ClearTransitionBlend(object);
    }

    // The current action has to be in place before ACT_LoadItem, which takes its item from it.
    ACT_tdst_Action *next = ACT_KitAction(anim, started);
    anim->pst_CurrentAction = next;
    anim->uw_CurrentAction = uint16_t(started);
    // An empty slot or an action without items stops both the action and any fade, yet its number
    // still becomes the current action.
    if (!next || !next->uc_NbItems) {
        anim->uc_Activity &= ~(ANI_C_Active_Action | ANI_C_Active_Transition);
    } else {
        if (!ap) ap = anim->apst_Players[0] = ACT_CreatePlayer(object);
        ACT_LoadItem(object, anim, 0, 1, !force);
        anim->uc_Activity |= ANI_C_Active_Action;
        // The total is tested because it divides below. If the old action stood at 0.5 s of 2 s
        // and the new one lasts 4 s, carrying the elapsed share starts it at 1 s and carrying the
        // remaining share at 3 s; with both flags the elapsed share wins.
        if (t && total > 0.0f && (t->uc_Flags & (ACT_C_Transition_CarryElapsed | ACT_C_Transition_CarryRemaining))) {
            float now = 0.0f;
            EVE_GetTrackTimes(&ap->st_Player.pst_Channels[0].st_Data, 0, nullptr, &now);
            float fraction = elapsed / total;
            if (!(t->uc_Flags & ACT_C_Transition_CarryElapsed)) fraction = 1.0f - fraction;
            const float at = now * fraction;
            AI_ANIChannelsTimeSet(&ap->st_Player, at);
            ANI_PlayerSetWeightedTimes(&ap->st_Player, at * 60.0f);
            ANI_RefreshPose(object, 3);
        }
        // The requested action itself has started, so nothing is left to follow. After a
        // transition to some other action both fields stay set.
        if (started == anim->uw_Target) {
            anim->st_Pending.uw_Action = ACT_C_NoAction;
            anim->uw_Target = ACT_C_NoAction;
        }
        // Comes after the carried time and so overrides it: a start frame of 90 begins at 1.5 s.
        if (WOR_gi_AIPassRunning && anim->uw_StartFrame)
            AI_ANIChannelsTimeSet(&ap->st_Player, float(anim->uw_StartFrame) / 60.0f);
        // Played last, so that the pose shown belongs to the final start time.
        if (!ANI_PlayerHasBlendChannels(&ap->st_Player)) PlayAtOnce(object, anim, ap);
    }
    if (g_pTimeRecorder && g_pTimeRecorder->IsRecording()) g_pTimeRecorder->RecordActionChange(object);
}

void ACT_PlayerSetAction(OBJ_tdst_GameObject *object, int action, int force) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    ACT_tdst_ActionPlayer *partial = anim ? anim->pst_Partial : nullptr;
    // The partial player is not created here; an object without one ignores the request.
    if (!partial) return;
    if (action < 0) {
        action &= 0x7FFFFFFF;
        force = 1;
    }
    const uint32_t n = uint32_t(action);
    const bool active = anim->uc_Activity & ANI_C_Active_Partial;
    if (!force && n == partial->uw_Action && active && !(partial->uw_Mode & ACT_C_Mode_Finished)) return;
    if (!anim->pst_ActionKit || n >= anim->pst_ActionKit->uw_NbActions) return;
    partial->uw_Action = uint16_t(n);
    const ACT_tdst_Action *chosen = ACT_KitAction(anim, n);
    if (chosen && chosen->uc_NbItems) {
        const ACT_tdst_ActionItem *item = &chosen->dst_Items[0];
        // If a partial action is already active, the envelope climbs from its present weight;
        // otherwise it starts its rise anew.
        partial->uc_TransitionFlags = active ? ACT_C_TransitionFlag_DuringBlend : 0;
        ANI_PlayerLoadChannels(&partial->st_Player, item->apst_Lists, 1, 0, 0);
        // The mask is rebuilt for each action from two 32-bit words: bone 37 sets bit 5 of word 1.
        // Bones from 64 up have no bit and are left out.
        partial->aul_BoneMask[0] = partial->aul_BoneMask[1] = 0;
        if (const EVE_tdst_ListTracks *list = item->apst_Lists[0])
            for (uint16_t k = 0; k < list->uw_NumTracks; ++k)
                if (uint16_t bone = list->pst_AllTracks[k].uw_Gizmo; bone < 64)
                    partial->aul_BoneMask[bone >> 5] |= 1u << (bone & 31);
        // Both look-ups use reserved keys in the first item's transitions, and only the blend byte
        // counts. A missing entry gives 0, which the envelope reads as 1/60 s.
        const ACT_tdst_Transition *in = ACT_TransitionLookup(anim->pst_ActionKit, uint16_t(n), 0, ACT_C_BlendInKey);
        const ACT_tdst_Transition *out = ACT_TransitionLookup(anim->pst_ActionKit, uint16_t(n), 0, ACT_C_BlendOutKey);
        partial->uc_BlendIn = in ? in->uc_Blend : 0;
        partial->uc_BlendOut = out ? out->uc_Blend : 0;
        anim->uc_Activity |= ANI_C_Active_Partial;
        partial->uc_Item = 0;
        partial->uc_PartialRepeat = item->uc_Repeat;
        // Unlike ACT_LoadItem, only the player's own mode bits are taken; the object's shape and
        // dynamics flags stay with the main action.
        partial->uw_Mode = uint16_t((partial->uw_Mode & ~(ACT_C_Mode_RootMask | ACT_C_Mode_Finished)) | (item->uc_Mode & 0x0F));
        ANI_PlayerSetRate(&partial->st_Player, item->f_Frequency);
        // The first pose is applied at once, but not while a transition is fading.
        if (!(anim->uc_Activity & ANI_C_Active_Transition)) {
            float left;
            ANI_PlayerPlay(object, anim, partial, 0.0f, &left, 0);
        }
    } else {
        // An empty action stops the partial player, though its number has already been stored.
        anim->uc_Activity &= ~ANI_C_Active_Partial;
    }
    if (g_pTimeRecorder && g_pTimeRecorder->IsRecording()) g_pTimeRecorder->RecordActionPlayerChange(object);
}
