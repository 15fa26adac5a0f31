// The story-script models' procedures other models call (not built yet: the
// stub table records the calls; a query answers its row's i_Answer, 0 unless
// a test sets another).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The query of the story-script model of row modelRow (0 to 5 in the
// registry's order) on the listener: 1 for yes.
int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow);
