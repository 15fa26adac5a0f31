// Not built: the rope modifier's length and pivot built-ins (no rope modifier yet). The length answers AI_gf_RopeLengthAnswer (0 unless a test sets it); the pivot AI_gpst_RopePivotAnswer (null unless a test sets it); the calls are recorded.
#include "ai/builtins/AIropes.h"
#include "ai/builtins/AIseamcalls.h"

float AI_EvalFunc_MDFRopeLengthGet_C(OBJ_tdst_GameObject *object) {
    AI_SeamRecord(&AI_gst_RopeLengthCalls, object);
    return AI_gf_RopeLengthAnswer;
}

OBJ_tdst_GameObject *AI_EvalFunc_MDFRopePointPivotGet_C(OBJ_tdst_GameObject *object) {
    AI_SeamRecord(&AI_gst_RopePivotCalls, object);
    return AI_gpst_RopePivotAnswer;
}
