// The HUD manager's 36 effect parts as real elements of an element effect of
// the current world, for the tests of the models that tell the HUD of their
// changes: a HUD object (of the HUD's model or a larger block) gets its parts
// attached under the effect key its start would use, so its events show as
// parts restarted (their flash timers running) and flagged.
#pragma once

#include <cstdint>

#include "GameInterfaceManagerLayout.h"
#include "ai/AIinterp.h"
#include "support/world_effects.h"

constexpr int32_t HudParts_C_EffectKey = 20, HudParts_C_Count = 36;

inline void HudParts_Attach(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::mi_HudEffect(AI_InstanceOf(hud)) = HudParts_C_EffectKey;
    AI_EvalFunc_GFXEffectCreate_C(hud, 24, HudParts_C_EffectKey);
    for (int32_t part = 0; part < HudParts_C_Count; ++part)
        AI_EvalFunc_GFXElementAttach_C(hud, HudParts_C_EffectKey, part, 'G', 0, 0.0f, 0.0f, 0.0f, 0.0f, -1, -1);
}

// Whether the part was restarted since it was attached or last cleared.
inline bool HudParts_WasRestarted(int32_t part) {
    const EffectAnimator *object = WorldEffectSlot(HudParts_C_EffectKey, part);
    return object && object->st_FlashTimer.b_Running;
}

// The parts restarted since they were attached, as a bit set of parts 0..35.
inline uint64_t HudParts_Restarted() {
    uint64_t parts = 0;
    for (int32_t part = 0; part < HudParts_C_Count; ++part)
        if (HudParts_WasRestarted(part)) parts |= uint64_t(1) << part;
    return parts;
}

// Every part's flash stopped again.
inline void HudParts_ClearRestarts() {
    for (int32_t part = 0; part < HudParts_C_Count; ++part)
        if (EffectAnimator *object = WorldEffectSlot(HudParts_C_EffectKey, part)) object->st_FlashTimer.b_Running = false;
}
