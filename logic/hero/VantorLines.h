// The hero's line queries, room tests, catches and grabs. Each procedure takes the hero first and gives its results
// through addresses. The event-line queries are in VantorLines.cpp, the front column, push, ground check and catch
// reflexes in VantorCatches.cpp, the column and pole grabs in VantorLineGrabs.cpp.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// A hang point ahead within the distances and heights (relative to the hero); the no-position marker when none.
void Vantor_fn_vFindJumpHangPoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, float nearest, float farthest,
                                  float lowest, float highest);
// The ledge hang target ahead, zero when none.
void Vantor_fn_vGetLedgeHangTarget(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, float reach);
// The point on line A at its corner with line B.
void Vantor_fn_vGetCornerPoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *a0,
                               const MATH_tdst_Vector *a1, const MATH_tdst_Vector *b0, const MATH_tdst_Vector *b1,
                               const MATH_tdst_Vector *point, const MATH_tdst_Vector *side, float offset);
// The line that continues the corner, -1 when none.
void Vantor_fn_iGetCornerLine(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t line);
// The flags of the line chosen below (0 none); its point goes to mv_JumpTarget.
void Vantor_fn_iFindLineBelow(OBJ_tdst_GameObject *hero, int32_t *out);
// The owner of the grab line at mv_JumpTarget, or none.
void Vantor_fn_oGetLineOwnerAtJumpTarget(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject **owner);
// 1 when the column in front of the point is free to the depth.
void Vantor_fn_bFrontColumnFree(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                                const MATH_tdst_Vector *direction, float depth);
// A hang line above the point (the direction is normalised in place).
void Vantor_fn_FindHangPointAbove(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *point,
                                  MATH_tdst_Vector *direction, float maxHeight);
// Catches the nearest line within 0.5; 1 when the catch started.
void Vantor_fn_bCatchLineInReach(OBJ_tdst_GameObject *hero, int32_t *out);
// The same from a behaviour.
void Vantor_fn_bCatchLineInReachBhv(OBJ_tdst_GameObject *hero, int32_t *out);
// The stumble on a ground of surface flag 0x80000; 1 when it started.
void Vantor_fn_bCatchOnSurface(OBJ_tdst_GameObject *hero, int32_t *out);
// Near a repelling line (flag 0x40000), a push of 2 away from it; 1 when pushed.
void Vantor_fn_bPushAwayFromLine(OBJ_tdst_GameObject *hero, int32_t *out);
// Without ground under the feet the hero slides off into a fall; 1 when he did.
void Vantor_fn_bStartFallIfNoGround(OBJ_tdst_GameObject *hero, int32_t *out, int32_t mode);
// At a wall facing the hero, climbs onto a near line of the flags; 1 when started.
void Vantor_fn_bTryClimbUp(OBJ_tdst_GameObject *hero, int32_t *out, int32_t lineFlags);
// In the air or dropping, catches a line in reach (hang, beam, bar, pole); 1 when started.
void Vantor_fn_bTryCatchEdge(OBJ_tdst_GameObject *hero, int32_t *out);
// Lands on a balance line of set 0 within 0.3 of the hero and walks it; 1 when it did.
void Vantor_fn_bLandOnBeam(OBJ_tdst_GameObject *hero, int32_t *out);
// Grabs a column in front; 1 when started.
void Vantor_fn_bTryGrabColumn(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set);
// The narrower column grab of the hang; 1 when started.
void Vantor_fn_bTryGrabColumnInFront(OBJ_tdst_GameObject *hero, int32_t *out);
// Grabs a pole or rope; 1 when started.
void Vantor_fn_bTryGrabPole(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set);
// Tries the automatic grab actions; 1 when one started.
void Vantor_fn_TryAutoAction(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set);
// Starts a wall run when an entry is found; 1 when started.
void Vantor_fn_GotoWallingEntry(OBJ_tdst_GameObject *hero, int32_t *out);
// The hero has a father object with object flag 1.
void Vantor_fn_bOnMovingSupport(OBJ_tdst_GameObject *hero, int32_t *out);
// Pushes the hero off a touched actor of two actor models; 1 when pushed.
void Vantor_fn_bPushOffTouchedActors(OBJ_tdst_GameObject *hero, int32_t *out, int32_t reportFlags);
// Contact objects of two special models under the report kind taking over: the push off touched actors.
inline void Vantor_fn_bTouchSpecialObject(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kind) {
    Vantor_fn_bPushOffTouchedActors(hero, out, kind);
}
// Releases the hero from a pole or column (only in id 1093) with the action.
void Vantor_fn_ReleaseFromColumn(OBJ_tdst_GameObject *hero, int32_t action);
// Lets go of a line or bar (-2 chooses the action) and falls.
void Vantor_fn_DropFromHang(OBJ_tdst_GameObject *hero, int32_t action);
// The direction to the best auto-orient object in the cone, zero when none.
void fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out,
                                       const MATH_tdst_Vector *direction, float halfWidth, float range, float cone,
                                       int32_t filter);

// The same procedures under the names the other families give them.
inline void Vantor_fn_bFindPoleAtGrabPoint(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject **owner) {
    Vantor_fn_oGetLineOwnerAtJumpTarget(hero, owner);
}
inline void Vantor_fn_bStumbleOnGround(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_bCatchOnSurface(hero, out);
}
// The edge stumble is the line catch started on the action player: within 0.5 of an edge line that always catches
// (0x1000a) or has no wall along it.
inline void Vantor_fn_bStumbleOffLineEdge(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_bCatchLineInReach(hero, out);
}
inline void Vantor_fn_bPushOffLine(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_bPushAwayFromLine(hero, out); }
inline void Vantor_fn_bSlideOffUnsupported(OBJ_tdst_GameObject *hero, int32_t *out, int32_t mode) {
    Vantor_fn_bStartFallIfNoGround(hero, out, mode);
}
inline void Vantor_fn_bTryLedgeAtWall(OBJ_tdst_GameObject *hero, int32_t *out, int32_t lineFlags) {
    Vantor_fn_bTryClimbUp(hero, out, lineFlags);
}
inline void Vantor_fn_bTryBalanceWalkEntry(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_bLandOnBeam(hero, out);
}
inline void Vantor_fn_bTryCatchLedge(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_bTryCatchEdge(hero, out); }
inline void Vantor_fn_bCatchLedge(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_bTryCatchEdge(hero, out); }
inline void Vantor_fn_bOnMovableFather(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_bOnMovingSupport(hero, out);
}
inline void Vantor_fn_iGetLineFlagsBelow(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_iFindLineBelow(hero, out);
}
inline void Vantor_fn_LetGo(OBJ_tdst_GameObject *hero, int32_t action) { Vantor_fn_DropFromHang(hero, action); }
