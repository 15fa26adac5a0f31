#include "engine/text.h"

void TEXT_InitLanguage() {}
void TEXT_Close() {}
