// The forge puzzle (ForgePuzzle): a flow through a network of pipes shown by
// particle emitters, steered by four valve levers of four settings each.
// The init sets the valves to 3, 3, 2, 2 and lights flow position 1 alone.
// A lever's turn (event 239 or 240 from the lever) cuts the flow back to its
// valve, lights the valve's branch for the turn (kept in TimedPipes, switched
// off by the timed-pipes track on the first frame strictly later than one
// second after the last turn) and steps the valve; once every turn begun is
// released (207) the flow is traced again from the source, and reaching
// position 8 solves the puzzle. Procedures take the puzzle first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t ForgePuzzle_C_InitKey = 0x70000176;
constexpr uint32_t ForgePuzzle_C_MessageKey = 0x70000177;
constexpr uint32_t ForgePuzzle_C_TimedPipesKey = 0x700001d9;

int ForgePuzzle_InitTrack();
int ForgePuzzle_MessageTrack();
int ForgePuzzle_TimedPipesTrack();
void ForgePuzzle_RegisterTracks();

// Message id with +40 = value from the puzzle; a target naming no object gets nothing.
void Forge_fn_SendMessage(OBJ_tdst_GameObject *puzzle, int32_t id, int32_t value, uint32_t target);
// Keeps the valve's setting as its previous one and steps it: 239 up, 240 down, 1 to 4 round.
void Forge_fn_TurnValve(OBJ_tdst_GameObject *puzzle, int32_t valve, int32_t code);
// A turn begins: one more pending, the flow cut back to the valve and its
// branch lit for the turn (by the setting before the turn).
void Forge_fn_OpenTimedPipes(OBJ_tdst_GameObject *puzzle, int32_t valve);
// A turn ends: with none pending any more the flow is traced anew.
void Forge_fn_ReleaseTurn(OBJ_tdst_GameObject *puzzle);
// A valve lever's event (239, 240 turned; 207 released); other senders are ignored.
void fn_ForgePuzzleEvent(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *sender, int32_t event);
