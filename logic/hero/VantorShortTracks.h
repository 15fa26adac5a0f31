// The hero's short bridging tracks: each runs as a current track and returns 1000.
#pragma once

// A 0.25 s dash along v_TargetSight, ended early by a wall met nearly head-on.
int Vantor_trk_ShortDash();
// The stumble actions 385 and 388, then a fall without ground, else back to movement.
int Vantor_trk_Stumble();
// After an edge step: a hang from the edge, a landing on a balance line, or moving on.
int Vantor_trk_EdgeRecovery();
// From standing, the step onto a beam (state 1501) or a balance line (state 1081).
int Vantor_trk_EnterBeamOrLedge();
// Blends and places the two hand objects.
int Vantor_trk_HandBlend();
// Slides the hero onto the column (mo_LinkObject) at a height of a multiple
// of 0.5 while the grab plays, then hands him to the column climb.
int Vantor_bhv_ColumnSnap();
// Once the current action ends, back to running, turned round when the stick points back.
int Vantor_bhv_ResumeRun();
// Row 369: the sticks fly the hero through the level until button 10 (not
// in the frame free move starts), then back to standing.
int Vantor_trk_FreeMove();
// Row 371: traces the four probe points ahead of the hero while b_DebugDraw is set.
int Vantor_trk_ProbeDisplay();
// The landing point beside the hero (mv_SideLandingPoint), on the stick's
// side, 1 m across and 0.5 m ahead; the zero vector when a ray on the way
// hits or the ground found is the held object.
int Vantor_bhv_SideLandingProbe();
// While button 3 is held (1141): a block attack goes to combat; a release
// after 0.7 s spends 2 Vell on the burst (458, the second weapon scaled to
// 3, id 1142), an earlier one the plain blow (450, id 1106) and combat.
// Otherwise, 0.35 s after the burst: the copy beside the hero, then combat.
int Vantor_bhv_Button3Action();
// Once the landing action ends: action 206 is followed by 208 or 207, any
// other by the balance walk's resumption.
int Vantor_bhv_BalanceLanding();
// Ends a scripted walk: its words cleared, the sword sheathed with flag
// 0x10, standing still, and the track cleared.
int Vantor_bhv_EndScriptedWalk();
