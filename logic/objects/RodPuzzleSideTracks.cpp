// The rod puzzle's side tracks: the hint voices, the feedback sound's stop
// and the world effects' clean-up. The hint track reads two words of the
// watched object's block (302 and 49), whatever its model: a block too
// small for them counts as neither state.
#include "logic/objects/RodPuzzle.h"

#include <array>
#include <iterator>

#include "RodPuzzleLayout.h"
#include "RodPuzzleShared.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIsound.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_interface.h"

namespace rod_puzzle_side {

using S = SlotsRodPuzzle;

constexpr uint32_t kStateWord = 302, kModeWord = 49;
constexpr int32_t kHintState = 7, kHintMode = 20, kFirstHint = 30, kSecondHint = 31, kHintVoiceMode = 1;
constexpr int32_t kEffects = 13, kNoHandle = -1;

// The word of the object's block, or -1 when it has none that long.
int32_t WordOf(OBJ_tdst_GameObject *object, uint32_t word) {
    AI_tdst_Instance *vars = object ? AI_InstanceOf(object) : nullptr;
    const AI_tdst_VarsDesc *desc = vars && vars->pst_Model ? vars->pst_Model->pst_VarsDesc : nullptr;
    if (!desc || desc->ul_Size < (word + 1) * 4)
        return -1;
    return reinterpret_cast<const int32_t *>(vars->pc_VarsBuffer)[word];
}

void GiveHint() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *speaker = AIModel_ResolveRef(S::mo_Speaker(self));
    int32_t &given = S::mi_HintsGiven(self);
    if (given == 0) {
        if (speaker)
            AI_EvalFunc_SNDPlayVoice_C(speaker, RodPuzzle_C_HintBank, kFirstHint, kHintVoiceMode, 0.0f);
        S::mi_HintArmed(self) = 1;
        given = 1;
    } else if (S::mi_HintArmed(self) == 0 && given == 1) {
        if (speaker)
            AI_EvalFunc_SNDPlayVoice_C(speaker, RodPuzzle_C_HintBank, kSecondHint, kHintVoiceMode, 0.0f);
        given = 2;
    }
}

int Hint() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *watched = AIModel_ResolveRef(S::mo_Watched(self));
    if (WordOf(watched, kStateWord) == kHintState || WordOf(watched, kModeWord) == kHintMode)
        GiveHint();
    else
        S::mi_HintArmed(self) = 0;
    return AIModel_C_TrackDone;
}

int FeedbackStop() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self) || S::mb_LeverTurned(self) != 0)
        return AIModel_C_TrackDone;
    SNDITF_SetEventLevel(S::mi_FeedbackHandle(self), 0.0f);
    S::mi_FeedbackHandle(self) = kNoHandle;
    return AIModel_C_TrackDone;
}

int EffectCleanUp() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    for (int32_t i = 0; i < kEffects; ++i)
        AI_EvalFunc_GFXEffectDestroy_C(AI_gpst_CurrentGameObject, S::mi_EffectKeys(self, i));
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {RodPuzzle_C_HintKey, ::RodPuzzle_HintTrack},
    {RodPuzzle_C_FeedbackStopKey, ::RodPuzzle_FeedbackStopTrack},
    {RodPuzzle_C_EffectCleanUpKey, ::RodPuzzle_EffectCleanUpTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace rod_puzzle_side

// The tracks keep their code in a namespace of their own; their entry points forward.
int RodPuzzle_HintTrack() { return rod_puzzle_side::Hint(); }
int RodPuzzle_FeedbackStopTrack() { return rod_puzzle_side::FeedbackStop(); }
int RodPuzzle_EffectCleanUpTrack() { return rod_puzzle_side::EffectCleanUp(); }
void RodPuzzle_RegisterTracks() {
    AI_RegisterCompiledList(&rod_puzzle_side::g_list);
    RodPuzzle_RegisterScenes();
}
