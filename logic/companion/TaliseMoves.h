// The companion's special moves: the start of a move that leaves her normal
// movement (a jump, a climb, a fall) and the obstacle climb.
// Objects that run without her call these with an empty entry 1: a null companion answers 0 and changes nothing.
#pragma once

#include <cstdint>

constexpr uint32_t Talise_C_FallTrackKey = 0x33000750;

struct OBJ_tdst_GameObject;

// Plays the action (with the transition a, b, c unless a is -1) and puts the
// fall track (keep hierarchy 0: detached, falling) or the arrival track on
// her current track.
void Talise_fn_StartSpecialMove(OBJ_tdst_GameObject *companion, int32_t action, int32_t keepHierarchy,
                                int32_t flag8, int32_t a, int32_t b, int32_t c);
// The fall: lost below -200 (the checkpoint is reloaded); once on the ground
// 0.3 s after the move began, the landing action by the drop (9.1 and more
// are not landed here), then back to her goal or to nothing.
int Talise_FallTrack();
// Climbs over the nearest edge of her zone's report: 1 when she started.
void Talise_fn_TryClimbOver(OBJ_tdst_GameObject *companion, int32_t *out, int32_t zone);
