// The hero's hold on the world's lines: the hang behaviour (row 365) with its
// shimmy, corners, junctions, climb, jump back and letting go, and the climb
// onto a ledge (row 389), which holds the hero while the climb action plays.
#pragma once

struct AI_tdst_Instance;
struct OBJ_tdst_GameObject;

// Every frame on track 2 while the hero hangs by the hands; returns 1000.
int Vantor_bhv_Hang();
// Holds the hero still (no speed, no gravity) until the climb action ends,
// then returns him to movement by the stick; returns 1000.
int Vantor_bhv_ClimbUp();

namespace Vantor {

// The steering angle the hero's line walks decide by (mf_HangSteerAngle),
// latched while the stick is pushed and renewed only when its screen angle
// turns by more than 10 degrees (the difference wrapped across the +-pi
// seam), so a camera turning under a held stick does not change it; cleared
// when the stick is not pushed.
void LatchSteering(AI_tdst_Instance *self, bool pushed);
// When the hero holds a swing pole (mo_LinkObject of the swing-pole model):
// the target offset to the foot on the pole's axis (lowered by the hands'
// height) and the pole's swing told where the body is; true when he does.
bool FollowSwingPole(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self);

} // namespace Vantor
