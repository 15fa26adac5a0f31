// The hero's saved values in his factory record: slot 0 the hit points,
// slot 1 their maximum (both the raised maximum during a health upgrade, so
// a reload starts with the upgrade done), slot 2 the counters packed at
// fixed bits and slot 3 the idle set. A counter outside its field's width
// would spill into its neighbours, so each is held to its field on write
// and the log names it; values inside pack as they always did.
#include "logic/hero/VantorSaveValues.h"

#include <algorithm>
#include <array>

#include "ai/AIfactory.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIrecorder.h"
#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

// Class 24 is the health upgrade; while it runs, the saved hit points and maximum get the raise of
// 15, held at 250.
constexpr int32_t kNoKey = -1, kUpgradeClass = 24, kRaiseStep = 15, kHealthCeiling = 250;
constexpr int32_t kHealthSlot = 0, kMaxHealthSlot = 1, kCountersSlot = 2, kIdleSlot = 3;
constexpr int32_t kIdleBits = 4, kWeapons = 3, kEmitterOff = 0x40000;
constexpr uint32_t kDrinkEmitter = 0x2e005825;

struct Field {
    const char *name;
    // Returns a reference to the counter's word, so one table entry serves both the packing on
    // write and the assignment on read.
    int32_t &(*word)(const AI_tdst_Instance *);
    int32_t shift, width;
};
// Writing and reading both walk this table, so a field's shift and width must stay as they are for
// stored words to read back right, and a new field must not overlap another. Bits 26 to 28 are
// taken by no field, and bit 31 stays clear, which keeps the packed word from going negative.
const Field kCounters[] = {
    {"mi_TankProgress", S::mi_TankProgress, 0, 3}, {"mi_RewindTanks", S::mi_RewindTanks, 3, 4},
    {"mi_MaxRewindTanks", S::mi_MaxRewindTanks, 7, 4}, {"mi_Vell", S::mi_Vell, 11, 5},
    {"mi_MaxVell", S::mi_MaxVell, 16, 5},           {"mi_VellSlotProgress", S::mi_VellSlotProgress, 21, 5},
    {"mi_SwordKind", S::mi_SwordKind, 29, 2},
};

RefCache<1> g_saveRefs(std::array<AIModel_tdst_Key, 1>{{{'(', kDrinkEmitter}}});

int32_t Packed(AI_tdst_Instance *self) {
    uint32_t packed = 0;
    for (const Field &f : kCounters) {
        const int32_t most = (1 << f.width) - 1, value = f.word(self);
        // Negative counts become 0. A tank count of 17 in its four bits is held to 15; unheld, 17
        // << 3 is 136, whose bit 7 belongs to the maximum.
        const int32_t held = std::clamp(value, 0, most);
        if (held != value)
            LOG_Printf("AI: Vantor save value %s %d outside 0..%d: saved as %d\n", f.name, value, most, held);
        // With 5 tanks of a maximum of 6, the two fields add 40 and 768, together 808.
        packed |= uint32_t(held) << f.shift;
    }
    return int32_t(packed);
}

} // namespace

void Vantor_fn_WriteSaveValues(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (S::mi_SaveKey(self) == kNoKey) return;
    // The slot writes below take no key, so the record has to be selected first.
    IO_SelectRecord(S::mi_SaveKey(self));
    if (S::mi_BhvClass(self) == kUpgradeClass) {
        // A maximum of 240 gives 250, not 255. The hero's own words are not touched here; the
        // raised figure goes to the record alone.
        const int32_t raised = std::min(S::mi_MaxHealth(self) + kRaiseStep, kHealthCeiling);
        AI_EvalFunc_FACTOffsetIntSet_C(kHealthSlot, raised);
        AI_EvalFunc_FACTOffsetIntSet_C(kMaxHealthSlot, raised);
    } else {
        AI_EvalFunc_FACTOffsetIntSet_C(kHealthSlot, S::mi_Health(self));
        AI_EvalFunc_FACTOffsetIntSet_C(kMaxHealthSlot, S::mi_MaxHealth(self));
    }
    AI_EvalFunc_FACTOffsetIntSet_C(kCountersSlot, Packed(self));
    AI_EvalFunc_FACTOffsetIntSet_C(kIdleSlot, S::mi_IdleSet(self));
}

void Vantor_fn_ReadSaveValues(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // The test for -1 comes first, so the record lookup never runs with the empty key.
    if (S::mi_SaveKey(self) == kNoKey || !AI_EvalFunc_FACTIntGet_C(S::mi_SaveKey(self))) return;
    S::mi_Health(self) = AI_EvalFunc_FACTOffsetIntGet_C(kHealthSlot);
    S::mi_MaxHealth(self) = AI_EvalFunc_FACTOffsetIntGet_C(kMaxHealthSlot);
    const int32_t packed = AI_EvalFunc_FACTOffsetIntGet_C(kCountersSlot);
    for (const Field &f : kCounters) f.word(self) = AI_BitFieldGet(packed, f.shift, f.width);
    // The idle set is stored whole but read back through its low four bits, so values 0 to 15
    // return unchanged.
    S::mi_IdleSet(self) = AI_BitFieldGet(AI_EvalFunc_FACTOffsetIntGet_C(kIdleSlot), 0, kIdleBits);
}

int Vantor_bhv_RestoreState() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_saveRefs.Refresh();
    Vantor_SetupZde(hero, S::mi_ZdeMode(self));
    Vantor_fn_RefreshReferenceVectors(hero);
    Vantor_fn_SetLineKindActions(hero, S::mi_LineKind(self));
    Vantor_fn_SetHangActions(hero, S::mi_HangType(self));
    Vantor_fn_ResetGlow(hero);
    // The mask arguments stand the other way round from the checkpoint reset's call on the same
    // emitter.
    if (OBJ_tdst_GameObject *emitter = g_saveRefs.Object(0)) AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, 0, kEmitterOff);
    if (AI_EvalFunc_RECStateIs5_C())
        for (int32_t n = 0; n < kWeapons; ++n) {
            // Activation and modifiers both follow the restored active word of each weapon.
            Vantor_fn_SetWeaponActivation(hero, n, S::mt_WeaponActive(self, n));
            Vantor_fn_SetWeaponModifiers(hero, n, S::mt_WeaponActive(self, n));
        }
    return AIModel_C_TrackDone;
}
