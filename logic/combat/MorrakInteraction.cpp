// The antagonist's interaction test: his mode word decides the finishing interaction.
#include "MorrakLayout.h"
#include "ai/AIinterp.h"
#include "logic/combat/Morrak.h"
#include "logic/shared/AIModel.h"

namespace {

// Matches kOpenMode in MorrakPhases.cpp, which the waiting phase writes to the mode word; the two
// must change together.
constexpr int32_t kOpenForFinish = 8;

} // namespace

void Morrak_fni_Action_ActionInterraction(OBJ_tdst_GameObject *morrak, int32_t *out, int32_t type) {
    SlotsMorrak::Procedure scope(morrak);
    switch (type) {
    case 1: case 2: case 9: *out = 1; return;
    // Gives 1 in mode 8 alone, so the introduction's mode 128 or a cleared mode of 0 gives 0.
    case 6: *out = SlotsMorrak::mi_MorrakMode(Self()) == kOpenForFinish; return;
    case 7: *out = 0; return;
    default:
        AIModel_Trace("Morrak : _Morrak_Function : fni_Action_ActionInterraction(...) : Unsupported interraction type");
        *out = 0;
    }
}
