// Movie requests (16200, 16201) and the movie the video player closes a load
// with: the C twins the compiled models call and the evaluators. Requests go
// to the shell's movie player through ENG_gst_AppLinks; before it is linked
// nothing is asked for.
#pragma once

#include <cstdint>

struct AI_tdst_Node;

// Kind 0 visions "Vis_%03d.int" (audio track 0), 1 cinematics "Cine_%03d.int"
// (the text language's track), 2 interstitials "Intersti\Inter_%02d.int"
// (track 0); 1 for those, 0 and no request for any other kind. A looping
// movie is always skippable.
int32_t AI_EvalFunc_VIDPlayNumbered_C(int32_t kind, int32_t number, int32_t skippable, int32_t looping);
// A movie file of the movie folder, with the track of the text language (modulo 5); 1.
int32_t AI_EvalFunc_VIDPlayFile_C(const char *file, int32_t skippable, int32_t looping);
// Names the movie the video player plays after the loading movie (the kinds as above).
// Name map: VIDEO_SetClosingMovie = AI_EvalFunc_VIDClosingSet_C.
void AI_EvalFunc_VIDClosingSet_C(int32_t kind, int32_t number);

AI_tdst_Node *AI_EvalFunc_VIDPlayFile(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIDPlayNumbered(AI_tdst_Node *node);
