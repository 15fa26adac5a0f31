// Not built: the movie built-ins. No movie is asked for; the calls are recorded for the tests.
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIseamcalls.h"

void AI_EvalFunc_VIDPlayNumbered_C(int32_t, int32_t number, int32_t, int32_t) {
    AI_SeamRecord(&AI_gst_MovieRequestCalls, nullptr, number);
}

void AI_EvalFunc_VIDPlayFile_C(const char *) { AI_SeamRecord(&AI_gst_MovieRequestCalls, nullptr, -1); }

void AI_EvalFunc_VIDClosingSet_C(int32_t, int32_t number) { AI_SeamRecord(&AI_gst_ClosingMovieCalls, nullptr, number); }
