// The companion's special moves: the start of a move that leaves her normal
// movement (a jump, a climb, a fall) and the obstacle climb.
// Objects that run without her call these with an empty entry 1: they then answer 0 and change nothing.
#pragma once

#include <cstdint>

constexpr uint32_t Talise_C_FallTrackKey = 0x33000750;
constexpr uint32_t Talise_C_ArrivalTrackKey = 0x3300074e;
constexpr uint32_t Talise_C_ClimbTrackKey = 0x0a000511;
constexpr uint32_t Talise_C_LandingTrackKey = 0x33000756;
constexpr uint32_t Talise_C_SlideStartTrackKey = 0x3300096d;
constexpr uint32_t Talise_C_SlideTrackKey = 0x33000979;
// The slide down a ladder (our choice: the one after the ladder's down action, 42).
constexpr int32_t Talise_C_SlideAction = 43;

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
// The arrival: her sight turns to mv_MoveDirection over the first
// orientation step's duration; then she waits in mode 4 on the fall track.
int Talise_ArrivalTrack();
// The obstacle climb: she turns to face the edge; a finished high climb goes
// on to the landing sequence, a finished low one back to her movement.
int Talise_ClimbTrack();
// The landing sequence by mi_BehaviourCode: the high-ledge chain (3003 to
// 3011), the end of an edge step (3006), the landing (3001, 3002) and the
// return to her movement (3010).
int Talise_LandingTrack();
// Defeated: her voice stays silent; 5 s after the defeat the checkpoint is reloaded.
int Talise_DefeatTrack();
// At a ladder taken from its top (mo_Ladder; not from the bottom, flag 0x100):
// once the ladder lies within half a metre of a point 0.55 m ahead of her she slides.
int Talise_SlideStartTrack();
// The slide: her sight turns back to mv_Sight, the ladder's zone flag 8 is
// cleared, and when the action ends she stands again.
int Talise_SlideTrack();
// Climbs over the nearest edge of her zone's report: 1 when she started.
void Talise_fn_TryClimbOver(OBJ_tdst_GameObject *companion, int32_t *out, int32_t zone);
