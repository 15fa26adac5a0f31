// A piece of a collapse chain (IO_CollapseChain): a hurt whose first integer
// holds 4, 1 and 1 in its three low fields collapses it: it plays the action
// of its stage, becomes collapsed (4) and brings its neighbours down the
// same way; collapsed pieces stop the spread. The level data runs the
// message row on a track of its own.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_CollapseChain_C_MessageKey = AIModel_RowKey(770);

// Collapses the piece and, through it, its neighbours of the chain's model.
void IO_CollapseChain_fn_Collapse(OBJ_tdst_GameObject *piece);

int IO_CollapseChain_MessageTrack();
void IO_CollapseChain_RegisterTracks();
