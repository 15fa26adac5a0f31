/*
 * Answers level event 206 by playing the sounds set up in the object's own words, and reads past
 * other messages until the queue is empty.
 */
#include "IO_LevelEventSoundLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIsound.h"
#include "logic/objects/SmallLevelModels.h"
#include "logic/shared/AIModel.h"

int IO_LevelEventSound_MessageTrack() {
    using S = SlotsIO_LevelEventSound;
    constexpr int32_t kLevelEvent = 2, kPlayEvent = 206, kSounds = 4;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        if (m.i_Id != kLevelEvent || m.i_Int1 != kPlayEvent)
            continue;
        // A slot whose sound event is 0 is skipped and the later ones are still tried, so gaps are
        // allowed.
        for (int32_t i = 0; i < kSounds; ++i)
            if (S::mi_SoundEvent(self, i))
                AI_EvalFunc_SNDCall_C(me, S::mi_SoundKind(self, i), uint32_t(S::mi_SoundEvent(self, i)));
    }
    return AIModel_C_TrackDone;
}
