// Movie requests over the shell's movie player.
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImovies.h"
#include "engine/Text/TEXTload.h"
#include "engine/world_change.h"

namespace {

using Int = AI_ArgInt;
using Str = AI_ArgString;

constexpr int32_t kKindVision = 0, kKindCinematic = 1, kKindInterstitial = 2;

const ENG_tdst_AppLinks &Shell() { return ENG_gst_AppLinks; }

} // namespace

int32_t AI_EvalFunc_VIDPlayNumbered_C(int32_t kind, int32_t number, int32_t skippable, int32_t looping) {
    if (kind < kKindVision || kind > kKindInterstitial) return 0;
    int track = kind == kKindCinematic ? TEXT_GetLanguage() : 0;
    if (Shell().pfnv_PlayMovieNumbered)
        Shell().pfnv_PlayMovieNumbered(kind, number, skippable || looping, looping != 0, track);
    return 1;
}

int32_t AI_EvalFunc_VIDPlayFile_C(const char *file, int32_t skippable, int32_t looping) {
    if (Shell().pfnv_PlayMovieByName)
        Shell().pfnv_PlayMovieByName(file, skippable || looping, looping != 0, TEXT_GetLanguage() % 5);
    return 1;
}

void AI_EvalFunc_VIDClosingSet_C(int32_t kind, int32_t number) {
    if (Shell().pfnv_SetNextMovie) Shell().pfnv_SetNextMovie(kind, number);
}

AI_tdst_Node *AI_EvalFunc_VIDPlayFile(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_VIDPlayFile_C, Str, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_VIDPlayNumbered(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_VIDPlayNumbered_C, Int, Int, Int, Int>(node);
}
