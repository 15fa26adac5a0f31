// Movie requests over the shell's movie player.
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImovies.h"
#include "engine/world_change.h"

namespace {

using Int = AI_ArgInt;
using Str = AI_ArgString;

// The table is read afresh at each call, so a link that is filled in later is picked up by the
// next request. Its entries may be null, which is why the callers below test one before calling
// it.
const ENG_tdst_AppLinks &Shell() { return ENG_gst_AppLinks; }

} // namespace

// Without the shell nothing is requested: 0.
int32_t AI_EvalFunc_VIDPlayNumbered_C(int32_t kind, int32_t number, int32_t skippable, int32_t looping) {
    // Script integers become bools through != 0, so 2 or -1 counts as true just like 1.
    return Shell().pfni_RequestMovieNumbered
               ? Shell().pfni_RequestMovieNumbered(kind, number, skippable != 0, looping != 0)
               : 0;
}

int32_t AI_EvalFunc_VIDPlayFile_C(const char *file, int32_t skippable, int32_t looping) {
    return Shell().pfni_RequestMovieFile ? Shell().pfni_RequestMovieFile(file, skippable != 0, looping != 0) : 0;
}

void AI_EvalFunc_VIDClosingSet_C(int32_t kind, int32_t number) {
    // Without the entry the call does nothing, and no result tells the script so.
    if (Shell().pfnv_SetNextMovie) Shell().pfnv_SetNextMovie(kind, number);
}

AI_tdst_Node *AI_EvalFunc_VIDPlayFile(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_VIDPlayFile_C, Str, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_VIDPlayNumbered(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_VIDPlayNumbered_C, Int, Int, Int, Int>(node);
}
