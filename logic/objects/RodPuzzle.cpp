#include "logic/objects/RodPuzzle.h"

#include "RodPuzzleLayout.h"
#include "ai/AIinterp.h"

void RodPuzzle_fn_OnLeverChanged(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *) {
    using S = SlotsRodPuzzle;
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    S::mb_LeverTurned(self) = 0;
    if (S::mb_CarrierMoving(self))
        RodPuzzle_fn_SetLeversLocked(puzzle, 1);
    else
        RodPuzzle_fn_Update(puzzle);
}
