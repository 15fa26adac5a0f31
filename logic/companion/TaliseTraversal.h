// The companion's traversal: ledges, ladders, gaps along her path and the
// walk to objects she is asked to work; each answers 1 when it started
// something (the movement track takes the first that does). Leaving the
// fight puts her back on her normal movement.
// Objects that run without her call these with an empty entry 1: they then answer 0 and change nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void Talise_fn_TryClimbLedge(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_TryUseLadder(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_StartInteraction(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_TryJumpGap(OBJ_tdst_GameObject *companion, int32_t *out);
// Steps down over the edge ahead on her path when the landing beyond it holds her.
void Talise_fn_TryStepOverEdge(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_LeaveCombat(OBJ_tdst_GameObject *companion, int32_t action);
