// Not built: the rope modifier's reset and refresh twins, until the hero's poles, columns, walls and push-pull. Nothing changes; the calls are recorded for the tests.
#include "ai/builtins/AIropetwins.h"

AI_tdst_SeamCalls AI_gst_RopeTwinCalls;

void AI_EvalFunc_MDFRopeReset_C(OBJ_tdst_GameObject *object) { AI_SeamRecord(&AI_gst_RopeTwinCalls, object, 0); }

void AI_EvalFunc_MDFRopeGet_C(OBJ_tdst_GameObject *object) { AI_SeamRecord(&AI_gst_RopeTwinCalls, object, 1); }
