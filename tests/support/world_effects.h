// The special effects of the current world as the effect built-ins leave
// them, for the tests of the models that make and drive effects: each key is
// looked up in the list its range routes to.
#pragma once

#include <cstdint>

#include "ai/builtins/AIgfxeffects.h"
#include "engine/WORld/WORworld.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_element.h"

// The effect of the key, null when there is none.
inline SpecialEffect *WorldEffect(int32_t key) {
    return Effect_FindByKey(AI_EffectListOfKey(uint32_t(key)), uint32_t(key));
}

// The effects of the type in one list (Effect_C_AutoList, Effect_C_KeyedList, Effect_C_HighList).
inline int WorldEffectCount(int list, int type) {
    SpecialEffect **head = Effect_WorldList(WOR_gpst_CurrentWorld, list);
    int n = 0;
    for (SpecialEffect *e = head ? *head : nullptr; e; e = e->pst_Next) n += e->c_Type == type;
    return n;
}

// The effect's state bit (0..15); false without the effect.
inline bool WorldEffectBit(int32_t key, int bit) {
    const SpecialEffect *e = WorldEffect(key);
    return e && (e->uw_State >> bit) & 1u;
}

// The object in slot of the element effect of the key, null for none.
inline EffectAnimator *WorldEffectSlot(int32_t key, int slot) {
    const SpecialEffect *e = WorldEffect(key);
    if (!e || e->c_Type != 24 || !e->p_Data || slot < 0 || slot >= ElementEffect_C_Slots) return nullptr;
    return static_cast<const ElementEffect *>(e->p_Data)->apst_Slots[slot];
}

// The command a model last wrote into the screen effect (type 26) of the key
// (2 ends it; 0 when none was written since the last clear, or without the effect).
inline int32_t WorldScreenCommand(int32_t key) { return AI_EvalFunc_GFXEffectIntGet_C(nullptr, key, 26100); }
inline void WorldScreenCommandClear(int32_t key) { AI_EvalFunc_GFXEffectIntSet_C(nullptr, key, 26100, 0); }

// The level flow's restart fade: the type-25 effect of key 13, null before it starts.
constexpr int32_t WorldEffects_C_RestartFade = 13;
inline const SpecialEffect *RestartFade() {
    const SpecialEffect *e = WorldEffect(WorldEffects_C_RestartFade);
    return e && e->c_Type == 25 ? e : nullptr;
}
// Marks the restart fade (its fade-in) so that a second start, which writes it again, shows.
inline void RestartFadeMark() { AI_EvalFunc_GFXEffectFloatSet_C(nullptr, WorldEffects_C_RestartFade, 25000, -1.0f); }
inline bool RestartFadeMarked() {
    return AI_EvalFunc_GFXEffectFloatGet_C(nullptr, WorldEffects_C_RestartFade, 25000) == -1.0f;
}

// A vector parameter of the effect of the key, null without the effect or the parameter.
inline const MATH_tdst_Vector *WorldEffectVector(int32_t key, int number) {
    return Effect_GetVectorParam(AI_EffectListOfKey(uint32_t(key)), uint32_t(key), number);
}

// The key of the newest screen effect (type 26) of the auto list, -1 without one.
inline int32_t NewestScreenEffectKey() {
    SpecialEffect **head = Effect_WorldList(WOR_gpst_CurrentWorld, Effect_C_AutoList);
    int32_t newest = -1;
    for (const SpecialEffect *e = head ? *head : nullptr; e; e = e->pst_Next)
        if (e->c_Type == 26 && e->uw_Key > newest) newest = e->uw_Key;
    return newest;
}

// An integer parameter of the newest screen effect, -1 without one: what a
// model last made or wrote there.
inline int32_t NewestScreenEffectInt(int number) {
    const int32_t key = NewestScreenEffectKey();
    return key < 0 ? -1 : AI_EvalFunc_GFXEffectIntGet_C(nullptr, key, number);
}
