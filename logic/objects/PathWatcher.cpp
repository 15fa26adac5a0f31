/*
 * Adds the current object as a watcher of one scripted path, looked up through a cached key, then
 * clears its own track, so registration is tried a single time even if the path does not resolve.
 */
#include <array>

#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/objects/SmallLevelModels.h"
#include "logic/shared/AIModel.h"

namespace path_watcher {

RefCache<1> g_watchedPath(std::array<AIModel_tdst_Key, 1>{{{'(', IO_PathWatcher_C_PathKey}}});

} // namespace path_watcher

int IO_PathWatcher_RegisterTrack() {
    path_watcher::g_watchedPath.Refresh();
    if (OBJ_tdst_GameObject *path = path_watcher::g_watchedPath.Object(0)) {
        int32_t added = 0;
        ScriptedPath_fn_AddWatcher(path, &added, AIModel_Ref(AI_gpst_CurrentGameObject));
    }
    // Once: the path keeps its watchers.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}
