// The rotating lever (IO_RotatingLever): a bar or capstan turning about the
// vertical axis through its position, pushed by the hero. It keeps its angle
// (radians, 0 its rest orientation; the object turns the other way), may
// have a forward limit (> 0) and a backward limit (< 0), may be locked, and
// may be of the quarter-turn kind (word 84 = 1) that stops after every 90
// degrees. It tells linked objects of its limits, stops and turns by level
// events (or the rod puzzle's lever notice), broadcasts its event numbers to
// the registry's listeners, and drives up to ten objects with drive messages
// (id 213: kind 1 a fraction between its limits, kind 3 a step times its
// gear ratio), levers among them. Its level data puts the initialisation on
// track 0 (it hands over to the message track) and the registration on track
// 1 (it clears itself). The hero takes hold (held bit) and lets go; a linked
// lever tells its linked objects of the grab (260, at once or after its
// notice delay on track 3) and of the release (261). Procedures take the
// lever first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t IO_RotatingLever_C_InitKey = 0x0a00068f;
constexpr uint32_t IO_RotatingLever_C_MessageKey = 0x0a000694;
constexpr uint32_t IO_RotatingLever_C_RegistrationKey = 0x0a000697;
constexpr uint32_t IO_RotatingLever_C_DeactivationKey = 0x0a000698;
constexpr uint32_t IO_RotatingLever_C_StopWatchKey = 0x33000b5b;
constexpr uint32_t IO_RotatingLever_C_GrabNoticeKey = 0x70005db1;

// Flag bits of the lever's state word.
constexpr int32_t IO_Lever_C_Held = 0x01, IO_Lever_C_Turning = 0x02, IO_Lever_C_AtStop = 0x04,
                  IO_Lever_C_AtForward = 0x08, IO_Lever_C_AtBackward = 0x10, IO_Lever_C_Locked = 0x20;

// Turns by the step within the quarter turn's stop and the limits, with every
// notification; gives the step applied. The drive flag 0 keeps a driven
// lever from driving its own targets.
void IO_RotatingLever_fn_ApplyRotation(OBJ_tdst_GameObject *lever, float *out, float step, int32_t drive);
// The quarter turn's stop reached (bit 0x04).
void IO_RotatingLever_fn_bIsAtStop(OBJ_tdst_GameObject *lever, int32_t *out);
// The hero's name for the same test: a quarter turn is done at its stop.
inline constexpr auto &IO_RotatingLever_fn_bIsDone = IO_RotatingLever_fn_bIsAtStop;
// This frame's angle step for the actor pushing (direction 1) or pulling; 0 when locked.
void IO_RotatingLever_fn_fGetPushStep(OBJ_tdst_GameObject *lever, float *out, OBJ_tdst_GameObject *actor,
                                      int32_t direction);
// The distance from the pivot an actor holds the bar at: 1.2 for lever types 0..2, else 1.0 with a trace.
void IO_RotatingLever_fn_fGetTypeFactor(OBJ_tdst_GameObject *lever, float *out);
// 0 when locked, or when the direction would push past the limit the lever sits at.
void IO_RotatingLever_fn_bCanTurn(OBJ_tdst_GameObject *lever, int32_t *out, const MATH_tdst_Vector *direction);
// Puts the actor on the bar the distance from the pivot, the standoff off it, facing it.
void IO_RotatingLever_fn_GetGrabPoint(OBJ_tdst_GameObject *lever, OBJ_tdst_GameObject *actor, float distance,
                                      float standoff);
void IO_RotatingLever_fn_SetLocked(OBJ_tdst_GameObject *lever, int32_t locked);
// Limits relative to the current angle, in radians: negative blocks that way
// at once, 0 removes the limit, positive sets it that far away.
void IO_RotatingLever_fn_SetRotationLimits(OBJ_tdst_GameObject *lever, float forward, float backward);
// Event type 0 forward limit, 1 backward limit, 2 stopped.
void IO_RotatingLever_fn_NotifyLinkedObjects(OBJ_tdst_GameObject *lever, int32_t type);
void IO_RotatingLever_fn_SendValueToLinked(OBJ_tdst_GameObject *lever, int32_t code);
void IO_RotatingLever_fn_SendTurnValueToLinked(OBJ_tdst_GameObject *lever, int32_t code);
// Flags, angle and stop angle under the owner key.
void IO_RotatingLever_fn_SaveState(OBJ_tdst_GameObject *lever);
void IO_RotatingLever_fn_LoadState(OBJ_tdst_GameObject *lever);
// 0 when held already; else 1, the held bit set and the moved bit cleared.
void IO_RotatingLever_fn_bTakeHold(OBJ_tdst_GameObject *lever, int32_t *out);
// Clears both bits; a lever that moved plays its stop sound and notifies its stop (type 2); 1.
void IO_RotatingLever_fn_LetGo(OBJ_tdst_GameObject *lever, int32_t *out);

int IO_RotatingLever_InitTrack();
int IO_RotatingLever_RegistrationTrack();
int IO_RotatingLever_MessageTrack();
int IO_RotatingLever_StopWatchTrack();
int IO_RotatingLever_GrabNoticeTrack();
int IO_RotatingLever_DeactivationTrack();
void IO_RotatingLever_RegisterTracks();
