/*
 * Fixes the text language at 0, which SNDITF_LanguageName calls english.
 */
#include "engine/text.h"

void TEXT_InitLanguage() {}
void TEXT_Close() {}
void TEXT_SetLanguage(int) {}
int TEXT_GetLanguage() { return 0; }
int TEXT_GetLanguageCount() { return 5; }
