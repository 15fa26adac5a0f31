// The combat manager's shared lookups.
#include "logic/combat/CombatMgrWords.h"

#include "ai/AIinterp.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace CombatMgrWords {

namespace {

constexpr uint32_t kSoldierModel = 0x320007af, kBirdModel = 0x33000908;

// The order must match the rows of g_wordsRefs, which these names index.
enum { kKeySoldier, kKeyBird, kKeyHero };
RefCache<3> g_wordsRefs({{{'*', kSoldierModel}, {'*', kBirdModel}, {'(', AIModel_C_Key_Hero}}});

bool WordsIsModel(OBJ_tdst_GameObject *object, int row) {
    g_wordsRefs.Refresh();
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_wordsRefs.Value(row));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}

} // namespace

// Resolves the given code and compares its object's own reference with the stored ones, so a code
// such as 1 for a main actor can be found too. A code that resolves to nothing gives -1 and does
// not match an empty entry.
int32_t TargetIndex(uint32_t target) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(target);
    if (!object) return -1;
    for (int32_t i = 0; i < kTargets; ++i)
        if (SlotsCombatMgr::mt_Targets(Self(), i) == AIModel_Ref(object)) return i;
    return -1;
}

// Clamped to the five slots of a ring: 7 gives 5, -1 gives 0. The target is not checked, so
// callers must pass an index of 0 or 1.
int32_t BuiltSlots(int32_t target, int32_t ring) {
    const int32_t count = SlotsCombatMgr::mt_RingSlotCount(Self(), ring, target);
    return count < 0 ? 0 : count > kSlots ? kSlots : count;
}

// A reference into the manager's block, so assigning to it changes the slot.
uint32_t &Occupant(int32_t target, int32_t slot) { return SlotsCombatMgr::mt_Attackers(Self(), slot, 0, target); }

bool Active(OBJ_tdst_GameObject *object) {
    return object && (AI_EvalFunc_OBJControlFlagsGet_C(object) & kRunsAi) != 0;
}

bool IsSoldier(OBJ_tdst_GameObject *object) { return WordsIsModel(object, kKeySoldier); }
bool IsBird(OBJ_tdst_GameObject *object) { return WordsIsModel(object, kKeyBird); }

OBJ_tdst_GameObject *Hero() {
    g_wordsRefs.Refresh();
    return g_wordsRefs.Object(kKeyHero);
}

} // namespace CombatMgrWords
