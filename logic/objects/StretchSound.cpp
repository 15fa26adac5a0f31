/*
 * Plays an object's stretch sound once per engagement of its cloth. Start empties the remembered
 * sound handle and the latch, then hands track 2 to Watch; those two instance words are all the
 * tracks share. Watch starts the sound only when the cloth's state, the latch, the previous sound
 * and the stretch all allow it.
 */
#include "logic/objects/StretchSound.h"

#include <iterator>

#include "IO_StretchSoundLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcloth.h"
#include "ai/builtins/AIsound.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_interface.h"

namespace stretch_sound {

using S = SlotsIO_StretchSound;

constexpr int32_t kNoHandle = -2, kSoundGroup = 2, kWatchTrack = 2;

enum { kKeyWatch, kKeys };
RefCache<kKeys> g_stretchRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', IO_StretchSound_C_WatchKey}}});

int Start() {
    g_stretchRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    S::mi_StretchHandle(self) = kNoHandle;
    S::mo_Engaged(self) = 0;
    AI_EvalFunc_AITrackChange_C(kWatchTrack, g_stretchRefs.Function(kKeyWatch));
    return AIModel_C_TrackDone;
}

int Watch() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    const int32_t state = AI_EvalFunc_MDFType18StateGet_C(me);
    // State 0 frees the latch, so the next engagement can sound again.
    if (state == 0) {
        S::mo_Engaged(self) = 0;
        return AIModel_C_TrackDone;
    }
    if (S::mo_Engaged(self)) return AIModel_C_TrackDone;
    const int32_t handle = S::mi_StretchHandle(self);
    // The latch can be free while the last sound still plays; waiting for its end keeps two from
    // overlapping.
    if (handle != kNoHandle && SNDITF_IsEventPlaying(handle)) return AIModel_C_TrackDone;
    if (AI_EvalFunc_MDFClothMeanOffsetGet_C(me) > S::mf_StretchThreshold(self)) {
        S::mi_StretchHandle(self) = AI_EvalFunc_SNDPlayRemember_C(me, kSoundGroup, uint32_t(S::mi_StretchSound(self)));
        // The state is not 0 here, so storing it sets the latch. With a threshold of 0.5, an
        // offset of 0.6 plays once, and later runs stop at the latch until the state is 0 again.
        S::mo_Engaged(self) = state;
    }
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_StretchSound_C_StartKey, ::IO_StretchSound_StartTrack},
    {IO_StretchSound_C_WatchKey, ::IO_StretchSound_WatchTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace stretch_sound

int IO_StretchSound_StartTrack() { return stretch_sound::Start(); }
int IO_StretchSound_WatchTrack() { return stretch_sound::Watch(); }
void IO_StretchSound_RegisterTracks() { AI_RegisterCompiledList(&stretch_sound::g_list); }
