// Sound maps and submaps (map projects). A maps file ("MAPS.SM0", and
// "MAPS.LM0" for the language-dependent half) lists named map blocks; one map
// and the map fix (a map that stays loaded under the others) are loaded at a
// time, and within each one submap and the submap fix, whose sub-blocks carry
// the sample data. Loading is synchronous. Project ids name a set (bit 31: the
// map fix), a half (bit 30: localised) and an index (bits 0..15).
#pragma once

#include <cstdint>

struct SoundEvent;
union SoundResource;

constexpr uint32_t SND_C_MapsHeaderSize = 12;
constexpr uint32_t SND_C_MapDescriptorSize = 52;
constexpr uint32_t SND_C_MapBlockHeaderSize = 36;
constexpr uint32_t SND_C_SubMapEntrySize = 20;
constexpr uint32_t SND_C_ResourceReferenceSize = 8;
constexpr uint32_t SND_C_SubBlockDescriptorSize = 16;

int32_t SND_fn_bInitMapsSnd();
int32_t SND_fn_bDesInitMapsSnd();
int32_t SND_fn_bLoadMapSnd(const char *name, uint8_t *mainMemory, uint32_t mainSize, uint8_t *localMemory, uint32_t localSize);
int32_t SND_fn_bUnLoadMapSnd(const char *name, int32_t keepMemory);
int32_t SND_fn_bUnLoadCurrentMapSnd();
int32_t SND_fn_bUnLoadMapFixSnd(int32_t keepMemory);
int32_t SND_fn_bChangeSubMapSnd(int32_t id);
// set 0 the map, 1 the map fix.
int32_t SND_fn_bLoadSubMapSnd(int32_t id, int32_t set);
int32_t SND_fn_bUnLoadSubMapSnd(int32_t id, int32_t set);
void SND_fn_vStopAllMapSoundsSnd();
void SND_fn_vReloadMapsSnd();

SoundEvent *SND_fn_pGetMapEventFromIdSnd(uint32_t editorId);
SoundEvent *SND_fn_pGetMapEventFromIndexSnd(int32_t id);
SoundResource *SND_fn_pGetMapResFromIdSnd(int32_t id);
