// The partial action player; see ACTpartial.h.
#include "engine/animation/ACTpartial.h"

#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVErun.h"
#include "engine/time_recorder.h"

namespace {

// Plays an action on part of the skeleton and works out how strongly it counts.
// ACT_PlayerUpdateEnvelope derives the weight from the position of channel 0's first track, and
// ACT_PlayerStep reads that weight when it plays the frame, so the weight has to be updated first.
// When the play call reports the end, the step marks the player finished and clears its activity
// bit in the same call.
void TellRecorder(OBJ_tdst_GameObject *object) {
    if (g_pTimeRecorder && g_pTimeRecorder->IsRecording()) g_pTimeRecorder->RecordActionPlayerChange(object);
}

// 0 gives 1/60 s and 63 gives 64/60 s; the result is never zero, so the envelope can divide by it.
float Length(uint8_t blend) { return float((blend & 0x3F) + 1) / 60.0f; }

} // namespace

void ACT_PlayerUpdateEnvelope(ACT_tdst_ActionPlayer *partial, float dt) {
    ANI_tdst_Player *player = &partial->st_Player;
    const float frequency = player->f_Frequency;
    if (!player->pst_Channels || frequency == 0.0f) return;
    float elapsed = 0.0f, total = 0.0f;
    EVE_GetTrackTimes(&player->pst_Channels[0].st_Data, 0, &elapsed, &total);
    // Track time becomes playing time: at frequency 30, one second of track lasts two. dt is added
    // because the coming frame has not been played yet.
    const float t = elapsed * 60.0f / frequency + dt, whole = total * 60.0f / frequency;
    float &weight = partial->f_Envelope;
    if (t <= 0.0f) {
        weight = 0.0f;
        return;
    }
    const float in = Length(partial->uc_BlendIn);
    if (t < in) {
        // Climbs from the present weight instead of from 0. With weight 0.4, dt 0.1, t 0.1 and a
        // length of 0.3, the share is 0.1 / 0.3 and the weight becomes 0.6; the next frame gives
        // 0.8.
        if (partial->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend)
            weight += (1.0f - weight) * dt / (dt + in - t);
        else
            weight = ANI_Ease(t / in, partial->uc_BlendIn & 0x40, partial->uc_BlendIn & 0x80);
        return;
    }
    const float remaining = whole - t, out = Length(partial->uc_BlendOut);
    if (remaining <= 0.0f) {
        weight = 0.0f;
    } else if (remaining >= out) {
        weight = 1.0f;
        partial->uc_TransitionFlags &= ~ACT_C_TransitionFlag_DuringBlend;
    } else {
        // The ratio runs from 1 down to 0, so the two ease bits are passed in the opposite order
        // to the rise.
        weight = ANI_Ease(remaining / out, partial->uc_BlendOut & 0x80, partial->uc_BlendOut & 0x40);
    }
}

void ACT_PlayerStep(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float dt) {
    ACT_tdst_ActionPlayer *partial = anim->pst_Partial;
    if (!partial) return;
    if (!(partial->uw_Mode & ACT_C_Mode_Finished)) {
        // The play state is shared with the other players, so both fields are saved here and put
        // back after the call.
        const int capture = EVE_gst_Play.i_CaptureEnable;
        const uint32_t *mask = EVE_gst_Play.pul_GizmoMask;
        EVE_gst_Play.i_CaptureEnable = 0;
        if (partial->f_Envelope <= 0.0f) EVE_gst_Play.pul_GizmoMask = partial->aul_BoneMask;
        float left = 0.0f;
        if (ANI_PlayerPlay(object, anim, partial, dt, &left, 0)) partial->uw_Mode |= ACT_C_Mode_Finished;
        EVE_gst_Play.i_CaptureEnable = capture;
        EVE_gst_Play.pul_GizmoMask = mask;
    }
    if (partial->uw_Mode & ACT_C_Mode_Finished) ACT_ClearActionFlag(object);
}

void ACT_ClearActionFlag(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    anim->uc_Activity &= ~ANI_C_Active_Partial;
    TellRecorder(object);
}
