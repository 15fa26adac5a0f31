// The rod puzzle (RodPuzzle): a carrier raised, lowered and turned by two
// rotating levers (A lifts it, B turns it a quarter turn), four rods handed
// between the carrier's arms and four sockets when a socket is activated
// with its arm lined up, and the companion's remarks on the play. Every rod
// on the carrier reads the tag of the collision zone it hangs in; the tags
// decide which ways the levers may turn. Solved at level 5 with the four
// rods on the carrier and arm 0 over target 0, it runs its solution and its
// success show of light beams and ends finished; the state is saved by owner
// key. States: 0 waiting, 1 introduction, 2 play, 3 solution, 4 success,
// 5 finished. Beside it stand three side tracks: the hint voices (at most
// two, the second only after the watched object left state 20), the feedback
// sound's stop while word 37 is clear, and the clean-up of the thirteen beams.
// A rotating lever tells the puzzle of each change: while a carrier move
// still runs both levers stay locked, otherwise the rods are re-tested.
// Procedures take the puzzle first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t RodPuzzle_C_InitKey = 0x700001e0;
constexpr uint32_t RodPuzzle_C_MessageKey = 0x700001e7;
constexpr uint32_t RodPuzzle_C_IntroductionKey = 0x700001eb;
constexpr uint32_t RodPuzzle_C_SolutionKey = 0x700001fd;
constexpr uint32_t RodPuzzle_C_SuccessKey = 0x700001fe;
constexpr uint32_t RodPuzzle_C_MovesKey = 0x7000020c;
constexpr uint32_t RodPuzzle_C_GesturesKey = 0x70000439;
constexpr uint32_t RodPuzzle_C_ReferencesKey = 0x70000507;
constexpr uint32_t RodPuzzle_C_SkipKey = 0x70000509;
constexpr uint32_t RodPuzzle_C_HintKey = 0x70005013;
constexpr uint32_t RodPuzzle_C_FeedbackStopKey = 0x70005daa;
constexpr uint32_t RodPuzzle_C_EffectCleanUpKey = 0x70005dad;
// The puzzle's voice lines, the hints' among them.
constexpr int32_t RodPuzzle_C_HintBank = 130101;

int RodPuzzle_InitTrack();
int RodPuzzle_MessageTrack();
int RodPuzzle_IntroductionTrack();
int RodPuzzle_SolutionTrack();
int RodPuzzle_SuccessTrack();
int RodPuzzle_MovesTrack();
int RodPuzzle_GesturesTrack();
int RodPuzzle_ReferencesTrack();
int RodPuzzle_SkipTrack();
int RodPuzzle_HintTrack();
int RodPuzzle_FeedbackStopTrack();
int RodPuzzle_EffectCleanUpTrack();
void RodPuzzle_RegisterTracks();

// The state under the owner key (a trace and nothing when the key is -1).
void RodPuzzle_fn_SaveState(OBJ_tdst_GameObject *puzzle);
// The saved state; 4 restarts the success show, 5 builds the finished
// scene. A state outside 0-5 is refused with a logged line.
void RodPuzzle_fn_LoadState(OBJ_tdst_GameObject *puzzle);
// Locks or unlocks both levers.
void RodPuzzle_fn_SetLeversLocked(OBJ_tdst_GameObject *puzzle, int32_t locked);
// 1 when the heights differ by less than 1.0 and the sights agree within 0.1.
void RodPuzzle_fn_IsRodAligned(OBJ_tdst_GameObject *puzzle, int32_t *out, OBJ_tdst_GameObject *first,
                               OBJ_tdst_GameObject *second);
// The value into the dial object's material layers 0 to 7.
void RodPuzzle_fn_SetDialLayers(OBJ_tdst_GameObject *puzzle, int32_t value);
// Unless a move runs the lever limits are set anew; then the first arm lined
// up with its socket piece lights that socket and starts it.
void RodPuzzle_fn_Update(OBJ_tdst_GameObject *puzzle);
// Solved, or the levers' limits from the level and the rods' zone tags.
void RodPuzzle_fn_UpdateLevers(OBJ_tdst_GameObject *puzzle);
// Shake, timed event and the start or stop sound of the raise, lower or turn pair.
void RodPuzzle_fn_PlayFeedback(OBJ_tdst_GameObject *puzzle, int32_t starting, int32_t raising, int32_t lowering);
// One frame's lift of the carrier and its rider towards the distance; done on the frame it arrives.
void RodPuzzle_fn_Lift(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t up, float distance, float speed);
// The lift, its moved distance cleared once done for the next move.
void RodPuzzle_fn_RunLift(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t up, float distance, float speed);
// One frame's turn of the carrier (direction 1 positive) towards the angle, dust first.
void RodPuzzle_fn_Turn(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t direction, float angle);
// One frame of a rod move: 6 dip, 7 rise (arm and socket piece), 4 into the socket, 5 onto the arm.
void RodPuzzle_fn_MoveRod(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t rod, int32_t kind);
// A light beam between two points, drawn by the puzzle object; its effect key.
void RodPuzzle_fn_CreateBeam(OBJ_tdst_GameObject *puzzle, int32_t *effect, const MATH_tdst_Vector *from,
                             const MATH_tdst_Vector *to, float width);
// One frame of the solution's rise: 1 when all four rods are up.
void RodPuzzle_fn_RaiseRods(OBJ_tdst_GameObject *puzzle, int32_t *allDone);
// The rods at their solved places, each on its target.
void RodPuzzle_fn_PlaceParts(OBJ_tdst_GameObject *puzzle);
// The success show's last picture at once: beams, lit layers, the door stopped, step 51.
void RodPuzzle_fn_BuildFinishedScene(OBJ_tdst_GameObject *puzzle);
// Name map: RodPuzzle_fn_LeverEvent = RodPuzzle_fn_OnLeverChanged.
// A linked lever turned (the caller is not used): the turn flag is cleared;
// during a carrier move both levers are locked, otherwise the rods re-tested.
void RodPuzzle_fn_OnLeverChanged(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *caller);
