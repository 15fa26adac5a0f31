// Not built: the particle built-ins. No particle is emitted; the call is recorded for the tests.
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIseamcalls.h"

void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *) {
    AI_SeamRecord(&AI_gst_ParticleCalls, generator);
}

void AI_EvalFunc_GFXParticleAddInstanceAt_C(OBJ_tdst_GameObject *emitter, const MATH_tdst_Vector *,
                                            const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                            const MATH_tdst_Vector *, int32_t flags) {
    AI_SeamRecord(&AI_gst_ParticleCalls, emitter, flags);
}
