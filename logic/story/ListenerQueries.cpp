// The table of the story scripts' listener queries the object registry walks.
#include <iterator>

#include "logic/story/LevelEvent_8A00001C.h"
#include "logic/story/LevelEvent_8A000280.h"
#include "logic/story/StoryScripts.h"

namespace {

using ListenerQuery = void (*)(OBJ_tdst_GameObject *object, int32_t *out);

// The position in this table is the modelRow of the call below, so entries have to stay in the
// registry's order.
constexpr ListenerQuery kListenerQueries[] = {
    LevelEvent_640005EB_fn_bQueryListenerFlag, LevelEvent_640007F2_fn_bQueryListenerFlag,
    LevelEvent_64000748_fn_bQueryListenerFlag, LevelEvent_8A00001C_fn_bQueryListenerFlag,
    LevelEvent_640014B4_fn_bQueryListenerFlag, LevelEvent_8A000280_fn_bQueryListenerFlag,
};

} // namespace

int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow) {
    if (modelRow < 0 || modelRow >= int32_t(std::size(kListenerQueries))) return 0;
    // Starting from 0 makes a query that writes nothing count as a no.
    int32_t answer = 0;
    kListenerQueries[modelRow](listener, &answer);
    // Only exactly 1 is a yes: an answer of 2 gives 0.
    return answer == 1 ? 1 : 0;
}
