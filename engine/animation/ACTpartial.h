// The partial action player: an action played on some bones of the
// skeleton (its bone mask) with a weight envelope that rises, holds at 1
// and falls.
#pragma once

#include "engine/animation/ANIstruct.h"

// The envelope weight for the frame about to be played.
void ACT_PlayerUpdateEnvelope(ACT_tdst_ActionPlayer *partial, float dt);
// Plays the partial player's frame; once it is finished it stops.
void ACT_PlayerStep(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float dt);
// Stops the partial player (activity bit 4) and tells the time recorder.
void ACT_ClearActionFlag(OBJ_tdst_GameObject *object);
