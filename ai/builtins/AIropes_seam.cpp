// Not built: the rope modifier's length built-in. Answers AI_gf_RopeLengthAnswer (0 unless a test sets it); the call is recorded.
#include "ai/builtins/AIropes.h"
#include "ai/builtins/AIseamcalls.h"

float AI_EvalFunc_MDFRopeLengthGet_C(OBJ_tdst_GameObject *object) {
    AI_SeamRecord(&AI_gst_RopeLengthCalls, object);
    return AI_gf_RopeLengthAnswer;
}
