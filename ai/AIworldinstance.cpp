// The world's own script instance, loaded from the start key.
#include <cstdint>

#include "ai/AIload.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "engine/WORld/WORworld.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {
constexpr uint32_t kInstanceFileBytes = 8;
} // namespace

bool AI_LoadWorldInstance(uint32_t key) {
    // A start key that names a world rather than an instance file loads no instance.
    if (!LOA_IsStreaming()) {
        uint32_t position = BIG_FindKeyPosition(key);
        if (position == 0xFFFFFFFF || BIG_ReadLengthAtPos(position) != kInstanceFileBytes) return false;
    }
    AI_tdst_Instance *instance = nullptr;
    LOA_AddPendingRef(key, &instance, AI_ul_CallbackLoadInstance, 17);
    LOA_Resolve();
    if (!instance) return false;
    AI_PrepareInstance(instance);
    AI_ReinitInstance(instance, 0);
    WOR_gpst_WorldAIInstance = instance;
    return true;
}

void AI_FreeWorldInstance() {
    AI_FreeInstance(WOR_gpst_WorldAIInstance, 0);
    WOR_gpst_WorldAIInstance = nullptr;
}
