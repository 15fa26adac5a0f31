// The story scripts' listener queries, in the object registry's order of
// their models (0x640005ee, 0x64000818, 0x6400076d, 0x8a000006, 0x640014da,
// 0x8a000292): each answers 1 while its level event waits to resume a step
// after a reload.
// Name map, in that order: StoryListener_fn_TestBit27, StoryListener_fn_TestBit22,
// StoryListener_fn_TestBit21, StoryListener_fn_TestBit2, StoryListener_fn_TestBits12or13 and
// StoryListener_fn_TestBit1 are the six LevelEvent_..._fn_bQueryListenerFlag procedures.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The query of the story-script model of row modelRow (0 to 5 in the
// registry's order) on the listener: 1 for yes, 0 for no or a row past the table.
int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow);

void LevelEvent_640005EB_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out);
void LevelEvent_640007F2_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out);
void LevelEvent_64000748_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out);
void LevelEvent_640014B4_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out);
