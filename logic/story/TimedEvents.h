// The feedback relay's queue of timed events (object 0x320031fa): any script
// pushes an entry with a duration and two values, or a hold request, or
// both; the relay's model ages the queue every frame and reads the live
// entries. At most 10 entries: a push to a full queue drops the entry (a
// hold request still applies). Times are the queue owner's frame time.
// Also the shared scaling of a five-vector array. Procedures take the
// object first and run under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr int32_t LevelEvent_C_MaxTimedEvents = 10;

// Kind 0 a hold request only, 1 an entry only, 2 both. A stored time is the
// duration less this frame's time, at least 0.0001 s (so it lives one ageing).
void LevelEvent_fn_PushTimedEvent(OBJ_tdst_GameObject *owner, int32_t kind, float duration, float valueA,
                                  float valueB);
// The ageing of one frame: each live entry loses the frame time (down to 0);
// an entry at 0 is removed and the last live entry moves into its place
// unaged (it ages from the next frame); then the hold time loses the frame time.
void LevelEvent_fn_AgeTimedEvents(OBJ_tdst_GameObject *owner);
// Multiplies the five vectors of the object's array (header slot 14, elements 15-29) by the factor.
void LevelScript_fn_ScaleVectorArray(OBJ_tdst_GameObject *object, float factor);
