// The binary sound project: the compiled description of the game's sounds,
// one file "<name>.SP0" read once at start. Its header says the library
// version, the kind (a map project or a bank project), whether it has
// language-dependent parts and where the sections of its data block lie; the
// load hands each section to the layer that owns it and starts the map or the
// bank layer. Lookups then find resources and events by project id and by
// editor id.
#pragma once

#include <cstdint>

struct SoundEvent;
union SoundResource;

constexpr uint32_t SND_C_ProjectHeaderSize = 160;
constexpr int32_t SND_C_DataVersion = (10 << 16) + 4;
// Record sizes of the project's sections.
constexpr uint32_t SND_C_ReverbEffectSize = 236;
constexpr uint32_t SND_C_MttChannelSize = 260;
constexpr uint32_t SND_C_BankSetSize = 48;
constexpr uint32_t SND_C_BankEntrySize = 20;

// -1 before any project, 0 a bank project, 1 a map project.
extern int32_t LoadMode;

int32_t SND_fn_bLoadProjectSnd(const char *name);
int32_t SND_fn_bUnLoadProjectSnd();
void SND_fn_vReloadLocalisedProjectSnd();
SoundResource *SND_fn_pGetBinRes(int32_t id);
SoundEvent *SND_fn_pGetBinEvent(int32_t id);
SoundEvent *SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId);
SoundResource *SND_fn_pstGetResFromEdIdSnd(uint32_t editorId);

// Whether the project being loaded or loaded has language-dependent parts.
int32_t SND_fn_bIsProjectLocalisedSnd();

// The library's version text, "10.4.2", and its parts: a leading "M" is
// skipped, at most 15 characters are read, the parts split at the dots;
// answers major x 65536 + minor.
constexpr const char *SND_C_VersionText = "10.4.2";
int32_t SND_fn_lParseVersionSnd(const char *text, int32_t *major, int32_t *minor, int32_t *patch);
// major x 65536 + minor of the library's version: the word every data file starts with.
int32_t SND_fn_lDataVersionSnd();
