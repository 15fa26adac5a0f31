// Text banks as the engine start and close see them: a seam until the text
// banks are built.
#pragma once

void TEXT_InitLanguage();
void TEXT_Close();

#include <cstdint>

// The string of the index in the text bank loaded for the key; null when the
// bank is not loaded, has no string data or the index lies outside it.
const char *TEXT_GetString(uint32_t key, int32_t index);
