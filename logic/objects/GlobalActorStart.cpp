/*
 * Puts an actor at this object's position and facing, shown and enabled, when the start is
 * switched on and no checkpoint is being entered, and then disables the object itself.
 */
#include <iterator>

#include "GlobalStateLayout.h"
#include "IO_GlobalActorStartLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/LevelFlow.h"
#include "logic/objects/SmallLevelModels.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

int IO_GlobalActorStart_PlaceTrack() {
    using S = SlotsIO_GlobalActorStart;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    // May be null: with no level state the start counts as not entering a checkpoint and goes
    // ahead, just as with an entry of -1.
    AI_tdst_Instance *state = LevelFlow_State();
    // Entering a checkpoint puts the actor where the checkpoint says instead.
    const bool entering = state && SlotsGlobalState::mi_CheckpointEntry(state) != -1;
    OBJ_tdst_GameObject *actor = S::mi_StartOn(self) && !entering ? AI_EvalFunc_AIGlobalGet_C(S::mi_ActorEntry(self))
                                                                   : nullptr;
    if (actor) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(me), sight = VectorOps::SightOf(me), up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(actor, &at);
        AI_EvalFunc_OBJSightBankingSet_C(actor, &sight, &up);
        AI_EvalFunc_OBJHiddenSet_C(actor, 0);
        AI_EvalFunc_OBJDisable_C(actor, 0);
        AI_EvalFunc_OBJLinkedRecordCopy_C(actor, me);
    }
    // Done whether or not an actor was placed, so a start passed over for a checkpoint is disabled
    // too.
    AI_EvalFunc_OBJDisable_C(me, 1);
    return AIModel_C_TrackDone;
}
