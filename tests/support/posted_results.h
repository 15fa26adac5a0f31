// The results a model posted to an object's message list, each taken as
// id * 1000000 + code so a test compares them as one list.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/ai_messages.h"

inline constexpr int64_t PostedResult(int32_t id, int32_t code) { return int64_t(id) * 1000000 + code; }

// Takes every message off the object's list, the last posted first.
inline std::vector<int64_t> TakePostedResults(OBJ_tdst_GameObject *object) {
    std::vector<int64_t> results;
    while (AI_EvalFunc_MSGCount_C(object) > 0) {
        const AI_tdst_Message *m = AI_EvalFunc_MSGGetLast_C(object);
        results.push_back(PostedResult(m->i_Id, m->i_Int1));
    }
    return results;
}
