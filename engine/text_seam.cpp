#include "engine/text.h"

void TEXT_InitLanguage() {}
void TEXT_Close() {}
const char *TEXT_GetString(uint32_t, int32_t) { return nullptr; }
