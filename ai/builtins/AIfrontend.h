// Front-end built-ins (16500-16505), the text accumulator's append (16218)
// and the options word (16311): the C twins and the evaluators. The shell's
// side (save point, loading movie, options word, real time) is reached
// through ENG_gst_AppLinks; before it is linked they do nothing and read 0.
#pragma once

#include <cstdint>

struct AI_tdst_Node;

// The save point's position in the saves list goes to the shell.
void AI_EvalFunc_FESavePointSet_C(int32_t code);
// Starts the movie thread: the logo run first, the loading movie later.
void AI_EvalFunc_FELoadingMovieStart_C();
// Names the movie the movie thread opens while the loading movie plays.
void AI_EvalFunc_FEMovieSet_C(int32_t kind, int32_t number);
// The menu manager's save-result step with the value's low byte made 0 or 1.
int32_t AI_EvalFunc_FESaveResult_C(int32_t value);
int32_t AI_EvalFunc_FELoadResult_C();
// The shell's play time back to 0.
void AI_EvalFunc_TIMEPlayTimeReset_C();
// Name map: AI_EvalFunc_TIMERealGet_C = AI_EvalFunc_FERealTimeGet_C.
// Seconds since the frame clock started.
float AI_EvalFunc_FERealTimeGet_C();
// The game settings' options word: bits 0-1 the option level, bit 2 game
// option 0 off, bit 3 game option 1 off, bit 9 tutorials off, bits 24-27,
// 20-23 and 16-19 the music, voice and effect volumes times 15.
int32_t AI_EvalFunc_FEOptionWordGet_C();
// Appends when the accumulated text and the string stay below 256 characters.
void AI_EvalFunc_TXTAppend_C(const char *text);

AI_tdst_Node *AI_EvalFunc_FESavePointSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FELoadingMovieStart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FEMovieSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FESaveResult(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FELoadResult(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FERealTimeGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GAMEOptionsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTAppend(AI_tdst_Node *node);
