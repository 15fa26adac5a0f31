// Not built: the particle built-ins, until particle generators. No particle is emitted; the call (with the generator and position of the first 64 plain instances) is recorded for the tests, and so is a generator's trigger.
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIseamcalls.h"
#include "sdk/MATHs/MATHvector.h"

void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *position,
                                          const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *) {
    if (AI_gst_ParticleCalls.ul_Calls < AI_C_EffectLogSize)
        AI_gast_ParticleCalls[AI_gst_ParticleCalls.ul_Calls] = {generator, {position->x, position->y, position->z}};
    AI_SeamRecord(&AI_gst_ParticleCalls, generator);
}

void AI_EvalFunc_GFXParticleAddInstanceAt_C(OBJ_tdst_GameObject *emitter, const MATH_tdst_Vector *,
                                            const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                            const MATH_tdst_Vector *, int32_t flags) {
    AI_SeamRecord(&AI_gst_ParticleCalls, emitter, flags);
}

void AI_EvalFunc_GFXParticleTrigger_C(OBJ_tdst_GameObject *object, int32_t value) {
    AI_SeamRecord(&AI_gst_ParticleTriggerCalls, object, value);
}
