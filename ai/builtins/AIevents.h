// Event-track built-ins: start, stop, pause, reset and place the tracks of an
// object's own event-track list and read how long track 0 lasts or how far it
// has played. The evaluators act on the called object and reset the called
// pair. An object without a list, or a track index outside it, is refused
// without effect (readers give 0) and logged as a script error.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

void AI_EvalFunc_EVEPlay_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_EVEStop_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_EVEReset_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_EVETrackStart_C(OBJ_tdst_GameObject *object, int32_t track);
int32_t AI_EvalFunc_EVETrackIsStopped_C(OBJ_tdst_GameObject *object, int32_t track);
// 1 when track n is not running, also when the object has no such track (nothing is waited for).
int32_t AI_EvalFunc_EVETrackFinished_C(OBJ_tdst_GameObject *object, int32_t track);
// 1 when no track that has events is running.
int32_t AI_EvalFunc_EVEFinished_C(OBJ_tdst_GameObject *object);
// The track's last event becomes current, at its end.
void AI_EvalFunc_EVETrackToEnd_C(OBJ_tdst_GameObject *object, int32_t track);
// Every track placed at the music's playing time plus the offset, when that is 0 or more.
void AI_EvalFunc_EVESyncToMusic_C(OBJ_tdst_GameObject *object, float offset);
float AI_EvalFunc_EVEElapsedGet_C(OBJ_tdst_GameObject *object);
// The time of the object's event tracks, under the cinematics' name.
inline float AI_EvalFunc_EVETimeGet_C(OBJ_tdst_GameObject *object) { return AI_EvalFunc_EVEElapsedGet_C(object); }

AI_tdst_Node *AI_EvalFunc_EVETracksStart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETracksStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETracksPause(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETracksResume(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackStart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackPause(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackResume(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETracksReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackIsStopped(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVEFinished(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETrackToEnd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETracksTimeSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVETotalGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVEElapsedGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_EVESyncToMusic(AI_tdst_Node *node);
