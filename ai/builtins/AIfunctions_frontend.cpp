// Front-end built-ins, the text accumulator's append and the options word.
#include <cstring>

#include "ai/AIsave.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIfrontend.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/world_change.h"
#include "menus/menus.h"

namespace {

using Int = AI_ArgInt;
using Str = AI_ArgString;

// The links are optional function pointers, so every use below tests its pointer before calling
// it.
const ENG_tdst_AppLinks &Shell() { return ENG_gst_AppLinks; }

} // namespace

void AI_EvalFunc_FESavePointSet_C(int32_t code) {
    // The script's code is translated into a save point position first; without a link the
    // translation is skipped too.
    if (Shell().pfnv_SetSavePointIndex) Shell().pfnv_SetSavePointIndex(AI_GetSavePointPosition(uint32_t(code)));
}

void AI_EvalFunc_FELoadingMovieStart_C() {
    if (Shell().pfnv_StartMovieThread) Shell().pfnv_StartMovieThread();
}

void AI_EvalFunc_FEMovieSet_C(int32_t kind, int32_t number) {
    if (Shell().pfnv_SetNextMovie) Shell().pfnv_SetNextMovie(kind, number);
}

int32_t AI_EvalFunc_FESaveResult_C(int32_t value) {
    // The low byte is reduced to 0 or 1 and the upper bits are kept, so any nonzero value counts
    // as true: 0x05 through its low byte, 0x100 through the rest.
    int32_t low = (value & 0xFF) != 0 ? 1 : 0;
    return MENU_SaveResult(((value & ~0xFF) | low) != 0);
}

int32_t AI_EvalFunc_FELoadResult_C() { return MENU_LoadResult(); }

void AI_EvalFunc_TIMEPlayTimeReset_C() {
    if (Shell().pfnv_ResetPlayTime) Shell().pfnv_ResetPlayTime();
}

// Gives 0 seconds when the link is not set.
float AI_EvalFunc_FERealTimeGet_C() { return Shell().pfnf_GetRealTimeSeconds ? Shell().pfnf_GetRealTimeSeconds() : 0.0f; }

int32_t AI_EvalFunc_FEOptionWordGet_C() { return Shell().pfni_GetOptionWord ? Shell().pfni_GetOptionWord() : 0; }

void AI_EvalFunc_TXTAppend_C(const char *text) {
    if (!text) return;
    size_t current = std::strlen(AI_gac_TextAccumulator), added = std::strlen(text);
    // Equality is refused because the terminator needs a place: lengths 3 and 4 fill a buffer of 8
    // exactly. Text that does not fit is dropped whole, not cut.
    if (current + added >= size_t(AI_C_TextAccumulatorSize)) return;
    // The extra byte copies the terminator, which keeps the accumulator valid for the next strlen.
    std::memcpy(AI_gac_TextAccumulator + current, text, added + 1);
}

// The plain evaluators take no called object, as these functions work on global state.
AI_tdst_Node *AI_EvalFunc_FESavePointSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FESavePointSet_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_FELoadingMovieStart(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FELoadingMovieStart_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FEMovieSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FEMovieSet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_FESaveResult(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FESaveResult_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_FELoadResult(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FELoadResult_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FERealTimeGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FERealTimeGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_GAMEOptionsGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_FEOptionWordGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_TXTAppend(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_TXTAppend_C, Str>(node); }
