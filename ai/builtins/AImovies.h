// C twins of the movie built-ins that the compiled models call
// (AImovies_seam.cpp).
#pragma once

#include <cstdint>

void AI_EvalFunc_VIDPlayNumbered_C(int32_t kind, int32_t number, int32_t a, int32_t b);
void AI_EvalFunc_VIDPlayFile_C(const char *file);
// Names the movie ("Cine_%03d.int") the video player closes the load with.
void AI_EvalFunc_VIDClosingSet_C(int32_t kind, int32_t number);
