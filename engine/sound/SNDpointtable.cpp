// The sound-point table: four effect sounds that play at fixed positions on
// behalf of objects (reference kind 2 of the library), and the position each
// slot gives its object's sounds. A slot is free again once its sound ended.
#include "engine/sound/SNDITFstart.h"

#include "base/memory/allocator.h"
#include "sound/sound_interface.h"

#include <new>

namespace {

constexpr int kPointKind = 2;

SoundPointTable *g_pPoints = nullptr;

bool IsFreeSlot(const SoundPointSlot &slot) { return !slot.pst_Object || !SNDITF_IsEventPlaying(slot.i_PlayHandle); }

} // namespace

void SoundPointTable::Init() {
    if (g_pPoints) return;
    void *memory = Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(SoundPointTable));
    g_pPoints = new (memory) SoundPointTable();
    for (SoundPointSlot &slot : g_pPoints->m_Slots) slot = {nullptr, -1, {0.0f, 0.0f, 0.0f}};
}

void SoundPointTable::Close() {
    if (!g_pPoints) return;
    g_pPoints->~SoundPointTable();
    Mem_Free(g_pPoints);
    g_pPoints = nullptr;
}

SoundPointTable *SoundPointTable::GetInstance() { return g_pPoints; }

void SoundPointTable::PositionOf(const OBJ_tdst_GameObject *object, float *out) const {
    for (const SoundPointSlot &slot : m_Slots)
        if (object && slot.pst_Object == object) {
            for (int i = 0; i < 3; ++i) out[i] = slot.af_Position[i];
            return;
        }
    out[0] = out[1] = out[2] = 0.0f;
}

int SoundPointTable::Play(OBJ_tdst_GameObject *object, uint32_t editorId, const float *position) {
    if (!object) return -1;
    for (SoundPointSlot &slot : m_Slots) {
        if (!IsFreeSlot(slot)) continue;
        slot = {object, -1, {position[0], position[1], position[2]}};
        slot.i_PlayHandle = SNDITF_PlayEditorIdOnObjectRef(kPointKind, object, SNDITF_C_Effects, editorId, 0);
        if (slot.i_PlayHandle == -1) slot = {nullptr, -1, {0.0f, 0.0f, 0.0f}};
        return slot.i_PlayHandle;
    }
    return -1;
}
