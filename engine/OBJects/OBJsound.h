// Sound records of game objects (identity 0x20000000): made with their
// defaults when the identity flag is added, read from ".gao" files, copied
// with an object (the sixth value cleared). The sound engine reads them; they
// are engine data from the default allocator, freed with the object
// (SNDITF_FreeSoundParam). Engine thread, or the loader thread while the main
// thread waits.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

struct LOA_tdst_Cursor;

// A record with the defaults into the slot.
void OBJ_CreateSoundRecord(OBJ_tdst_SoundRecord **slot);
// A record read from a ".gao" sound block (a size word, then three values
// when the size is below 16, else five); returns the bytes consumed, 16 or 24.
uint32_t OBJ_ReadSoundRecord(OBJ_tdst_SoundRecord **slot, LOA_tdst_Cursor *data);
// A copy of the source's six values with the sixth cleared, into the slot.
void OBJ_CopySoundRecord(const OBJ_tdst_SoundRecord *source, OBJ_tdst_SoundRecord **slot);
// The slot of the sound record's sixth value (the value scripts set), null
// without a record; *extended tells whether the object has its extended record.
int32_t *OBJ_SoundRecordValue(OBJ_tdst_GameObject *object, bool *extended);
