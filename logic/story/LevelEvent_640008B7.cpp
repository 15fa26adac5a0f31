/*
 * Reads a bank id and a line table from the running object's slots to register or unregister them
 * with the voice manager; both functions finish in one call and do no work if the instance does
 * not fit the layout.
 */
#include "logic/story/LevelEvent_640008B7.h"

#include "LevelEvent_640008B7Layout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIsound.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

using S8B7 = SlotsLevelEvent_640008B7;

constexpr int32_t kLastCompanionBank = 999;

} // namespace

int LevelEvent_640008B7_RegisterTrack() {
    AI_tdst_Instance *self = Self();
    if (!S8B7::Fits(self)) return AIModel_C_TrackDone;
    const int32_t bank = S8B7::mi_Bank(self);
    if (bank >= 0 && bank <= kLastCompanionBank)
        if (OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1)) Talise_fn_SetVoiceBank(companion, bank);
    // Searches backwards, so with lines only at indices 0 and 4, last stops at 4 and 5 entries are
    // registered.
    int32_t last = LevelEvent_640008B7_C_Lines - 1;
    while (last >= 0 && S8B7::ai_Lines(self, last) == 0) --last;
    if (last < 0) return AIModel_C_TrackDone;
    AI_EvalFunc_SNDVoiceListAdd_C(AI_gpst_CurrentGameObject, bank, last + 1,
                                  reinterpret_cast<const uint32_t *>(&S8B7::ai_Lines(self, 0)));
    return AIModel_C_TrackDone;
}

int LevelEvent_640008B7_RemoveTrack() {
    AI_tdst_Instance *self = Self();
    if (S8B7::Fits(self)) AI_EvalFunc_SNDVoiceListRemove_C(S8B7::mi_Bank(self));
    return AIModel_C_TrackDone;
}
