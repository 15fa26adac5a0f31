// Sound records of game objects; see OBJsound.h.
#include "engine/OBJects/OBJsound.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Below this size a block carries the first three values only.
constexpr uint32_t kFullBlock = 16;

} // namespace

// Overwrites the slot without freeing what it held, so the slot should be empty beforehand.
void OBJ_CreateSoundRecord(OBJ_tdst_SoundRecord **slot) {
    auto *record = static_cast<OBJ_tdst_SoundRecord *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_SoundRecord)));
    record->l_First = -1;
    record->f_Fourth = record->f_Fifth = -1.0f;
    *slot = record;
}

uint32_t OBJ_ReadSoundRecord(OBJ_tdst_SoundRecord **slot, LOA_tdst_Cursor *data) {
    OBJ_CreateSoundRecord(slot);
    OBJ_tdst_SoundRecord *record = *slot;
    // The size word counts in the result: 4 + 3 x 4 = 16 bytes for a short block, 4 + 5 x 4 = 24
    // for a full one. A short block leaves the fourth and fifth values at their -1.0 defaults.
    bool full = LOA_ReadULong(data, 0) >= kFullBlock;
    record->l_First = int32_t(LOA_ReadULong(data, 0));
    record->f_Second = LOA_ReadFloat(data, 0);
    record->f_Third = LOA_ReadFloat(data, 0);
    if (!full) return 16;
    record->f_Fourth = LOA_ReadFloat(data, 0);
    record->f_Fifth = LOA_ReadFloat(data, 0);
    return 24;
}

void OBJ_CopySoundRecord(const OBJ_tdst_SoundRecord *source, OBJ_tdst_SoundRecord **slot) {
    OBJ_CreateSoundRecord(slot);
    **slot = *source;
    (*slot)->ul_Sixth = 0;
}

int32_t *OBJ_SoundRecordValue(OBJ_tdst_GameObject *object, bool *extended) {
    *extended = object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && object->pst_Extended;
    // A null result with *extended true means the extended record exists but has no sound record.
    if (!*extended || !object->pst_Extended->pst_Sound) return nullptr;
    return reinterpret_cast<int32_t *>(&object->pst_Extended->pst_Sound->ul_Sixth);
}
