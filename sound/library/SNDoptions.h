// The options file "VOSK.INI" in the library's soft directory (the game
// folder), read and written as a private-profile file. A missing key or the
// value "None" reads as absent and the caller keeps its default.
#pragma once

#include <cstdint>

void SND_fn_vInitOptions();
void SND_fn_vFreeOptions();
// 0 when the key is absent or "None".
int32_t SND_fn_bGetOptions(const char *section, const char *key, char *buffer, uint32_t size);
// The platform's answer (0 when the file cannot be written, reported).
int32_t SND_fn_vSetOptions(const char *section, const char *key, const char *value);
// The sound debugging library is never loaded: null.
void *SND_fn_vGetHModuleDbg();
// The options file's path (at most 255 characters).
const char *SND_fn_szGetOptionsPathSnd();
