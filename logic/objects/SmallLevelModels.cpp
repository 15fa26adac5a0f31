#include "logic/objects/SmallLevelModels.h"

#include <iterator>

#include "ai/AIcompiled.h"

namespace {

// The four models share one list of rows; each track checks its own block.
const AI_tdst_CompiledRow kRows[] = {
    {IO_ConstantTable_C_FillKey, ::IO_ConstantTable_FillTrack},
    {IO_GlobalActorStart_C_PlaceKey, ::IO_GlobalActorStart_PlaceTrack},
    {IO_LevelEventSound_C_MessageKey, ::IO_LevelEventSound_MessageTrack},
    {IO_PathWatcher_C_RegisterKey, ::IO_PathWatcher_RegisterTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, 0};


} // namespace

void SmallLevelModels_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
