// The antagonist's interaction test. Its block has no layout yet: word 7 is its state.
#include "logic/combat/Morrak.h"

#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Slots.h"

namespace {

constexpr uint32_t kMorrakInteractionStateWord = 7;
constexpr int32_t kStateForType6 = 8;

} // namespace

void Morrak_fni_Action_ActionInterraction(OBJ_tdst_GameObject *morrak, int32_t *out, int32_t type) {
    AI_tdst_Instance *vars = AI_InstanceOf(morrak);
    switch (type) {
    case 1: case 2: case 9: *out = 1; return;
    case 6: *out = vars && AIModel_UnlaidWords::i32(vars, kMorrakInteractionStateWord) == kStateForType6; return;
    case 7: *out = 0; return;
    default:
        AIModel_Trace("Morrak : _Morrak_Function : fni_Action_ActionInterraction(...) : Unsupported interraction type");
        *out = 0;
    }
}
