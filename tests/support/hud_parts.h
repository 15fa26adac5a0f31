// The HUD manager's 36 effect parts in the effect seam, for the tests of the
// models that tell the HUD of their changes: a HUD object (of the HUD's
// model or a larger block) gets its parts attached under the effect key its
// start would record, so its events show as parts restarted and flagged.
#pragma once

#include <cstdint>

#include "GameInterfaceManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIseamcalls.h"

constexpr int32_t HudParts_C_EffectKey = 20, HudParts_C_Count = 36;

inline void HudParts_Attach(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::mi_HudEffect(AI_InstanceOf(hud)) = HudParts_C_EffectKey;
    for (int32_t part = 0; part < HudParts_C_Count; ++part)
        AI_EvalFunc_GFXElementAttach_C(hud, HudParts_C_EffectKey, part, 'G', 0, 0.0f, 0.0f, 0.0f, 0.0f, -1, -1);
}

// The part's restarts since it was attached (0 for a part never attached).
inline uint32_t HudParts_Restarts(int32_t part) {
    const AI_tdst_AnimatorRecord *record = AI_SeamAnimator(HudParts_C_EffectKey, part);
    return record ? record->ul_Restarts : 0;
}

// The parts restarted since they were attached, as a bit set of parts 0..35.
inline uint64_t HudParts_Restarted() {
    uint64_t parts = 0;
    for (int32_t part = 0; part < HudParts_C_Count; ++part)
        if (HudParts_Restarts(part)) parts |= uint64_t(1) << part;
    return parts;
}

// The restart counts back to 0.
inline void HudParts_ClearRestarts() {
    for (int32_t part = 0; part < HudParts_C_Count; ++part)
        if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(HudParts_C_EffectKey, part)) record->ul_Restarts = 0;
}
