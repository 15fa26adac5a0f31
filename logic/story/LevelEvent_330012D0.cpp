/*
 * The two tracks share the emitter references kept in the current instance's slots. The message
 * track empties its object's queue and, for a matching message, copies the hero's position to the
 * emitters and raises their running flag; the stop track only lowers that flag. Both finish at
 * once when the instance does not fit the slot layout.
 */
#include "logic/story/LevelEvent_330012D0.h"

#include <array>

#include "LevelEvent_330012D0Layout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace hero_emitters {

using S = SlotsLevelEvent_330012D0;

enum { kHero, kKeys };
RefCache<kKeys> g_heroEmitterRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Hero}}});

constexpr int32_t kEmitters = 4, kRunning = 64, kJumpId = 2, kJumpKind = 248;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

template <typename F> void ForEachEmitter(F f) {
    // A reference that does not resolve is skipped, so one missing emitter does not hold back the
    // others.
    for (int32_t i = 0; i < kEmitters; ++i)
        if (OBJ_tdst_GameObject *emitter = AIModel_ResolveRef(S::ao_Emitters(Self(), i))) f(emitter);
}

} // namespace hero_emitters

using namespace hero_emitters;

int LevelEvent_330012D0_StopTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    ForEachEmitter([](OBJ_tdst_GameObject *emitter) { AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, 0, kRunning); });
    return AIModel_C_TrackDone;
}

int LevelEvent_330012D0_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_heroEmitterRefs.Refresh();
    // The loop ends only at a count of zero, so it relies on fetching a message also taking it off
    // the queue.
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        if (message.i_Id != kJumpId || message.i_Int1 != kJumpKind) continue;
        OBJ_tdst_GameObject *hero = g_heroEmitterRefs.Object(kHero);
        if (!hero) continue;
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(hero, &at);
        ForEachEmitter([&](OBJ_tdst_GameObject *emitter) {
            AI_EvalFunc_OBJPosSet_C(emitter, &at);
            AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kRunning, 0);
        });
    }
    return AIModel_C_TrackDone;
}
