// The companion (model Talise, key 0x3300068e): the actor who walks beside
// the hero, goes where level scripts and interaction points send her, and
// lies defeated. Her procedures take her object first (object arguments are
// reference codes: 0 none, 1 the hero, 2 the companion). Objects that run
// without her call them with an empty entry 1: they then answer neutrally
// (0, no object, the zero vector, no slot) and change nothing.
//
// Other models name some of these procedures differently:
//   Talise_fn_FollowPathPoints       = Talise_fn_FollowPath
//   Talise_fn_UpdateNavTargets       = Talise_fn_PlanPathTo
//   Talise_fn_RemoveFromWatchList    = Talise_fn_RemoveInteractionPoint
//   Talise_fn_InitMoveState          = Talise_fn_ResetInteractionSlots
//   Talise_fn_OrderFaceDirection     = Talise_fn_ResumeNormal
//   Talise_fn_ForwardRequest         = Talise_fn_ForgetObject
//   Talise_fn_ForgetTarget           = the third step of Talise_fn_ForgetObject
//   Talise_fn_bVoiceFlag             = Talise_fn_IsDown
//   Talise_fn_bIsShownOnHUD          = Talise_fn_IsLifeGaugeShown
//   Talise_fn_ShowCarriedObjects     = Talise_fn_ShowGearEntries
//   Talise_fn_ShowHeldObject         = Talise_fn_ShowWeaponEntry
//   Talise_fn_bHasSavedPlace         = Talise_fn_HasSavedState
//   Talise_fn_StartJump              = Talise_fn_TryUseLadder (the crossing's ladder test)
//   Camera_fn_IsCompanionInView      = Camera_fn_IsCompanionOnScreen
// and some built-ins by other names:
//   AI_EvalFunc_COLWorldQuery_C            = AI_EvalFunc_COLReportExists_C
//   AI_EvalFunc_COLLineEvtTestSegment_C    = AI_EvalFunc_COLLineEvtTestBoxLocal_C
//   AI_EvalFunc_WORVecGet_C                = AI_EvalFunc_COLRayHitPointGet_C
#pragma once

#include <cstdint>

#include "logic/companion/TaliseCombat.h"
#include "logic/companion/TaliseEdges.h"
#include "logic/companion/TaliseInteractionTracks.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/companion/TaliseMoves.h"
#include "logic/companion/TaliseTraversal.h"
#include "logic/companion/TaliseVoice.h"
#include "sdk/MATHs/MATHvector.h"

struct AI_tdst_CompiledRow;
struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

constexpr uint32_t Talise_C_ModelKey = 0x3300068e;
constexpr uint32_t Talise_C_InitKey = 0x33000689;
constexpr uint32_t Talise_C_SupervisionKey = 0x33000695;
constexpr uint32_t Talise_C_MovementKey = 0x3300068c;
constexpr uint32_t Talise_C_HeadLookKey = 0x0a000546;
constexpr uint32_t Talise_C_MessageTrackKey = 0x0a0004e9;
constexpr uint32_t Talise_C_ActivationKey = 0x3300068b;
constexpr uint32_t Talise_C_DeactivationKey = 0x3300068a;
constexpr uint32_t Talise_C_PointSpecialKey = 0x6400052d;
constexpr uint32_t Talise_C_DefeatTrackKey = 0x0a00051c;
// The held object's tracks (on the held object).
constexpr uint32_t Talise_C_AttachHeldKey = 0x64008ca5, Talise_C_DetachHeldKey = 0x64008ca4;

// Where the line through start along the direction crosses the plane through the plane point with the normal;
// start itself when the direction runs parallel to the plane.
void Talise_fn_ComputeApproachPoint(OBJ_tdst_GameObject *actor, MATH_tdst_Vector *out, const MATH_tdst_Vector *start,
                                    const MATH_tdst_Vector *planePoint, const MATH_tdst_Vector *normal,
                                    const MATH_tdst_Vector *direction);

// Orders (level scripts, her own tracks).
void Talise_fn_OrderWalkTo(OBJ_tdst_GameObject *companion, uint32_t target);
void Talise_fn_OrderRunToMainActor(OBJ_tdst_GameObject *companion);
void Talise_fn_OrderTeleportTo(OBJ_tdst_GameObject *companion, uint32_t target);
void Talise_fn_RequestInteraction(OBJ_tdst_GameObject *companion, uint32_t target);
// Marks every point in her slots done and releases them all.
void Talise_fn_ClearOrders(OBJ_tdst_GameObject *companion);
// Drops her goal, interaction target and watched actor where they are the object.
void Talise_fn_ForgetObject(OBJ_tdst_GameObject *companion, uint32_t object);
// Drops her watched actor when it is the actor (the combat manager's removal).
void Talise_fn_ForgetTarget(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *actor);
void Talise_fn_RemoveInteractionPoint(OBJ_tdst_GameObject *companion, uint32_t point);
void Talise_fn_ResetInteractionSlots(OBJ_tdst_GameObject *companion);

// The slot machinery.
void Talise_fn_UpdateInteractionSlots(OBJ_tdst_GameObject *companion);
void Talise_fn_ReleaseReservedObjects(OBJ_tdst_GameObject *companion, int32_t *released);
void Talise_fn_SelectInteractionSlot(OBJ_tdst_GameObject *companion, int32_t *index);
void Talise_fn_ApplyInteractionSlot(OBJ_tdst_GameObject *companion, int32_t index);
// Plans a grid path from her position to the destination; out is always 0.
void Talise_fn_PlanPathTo(OBJ_tdst_GameObject *companion, int32_t *out, const MATH_tdst_Vector *destination);
// 1 when the path's next step crosses between cells marked 2 and 4.
void Talise_fn_IsCrossingAhead(OBJ_tdst_GameObject *companion, int32_t *out);
// The first path index below from whose cell is not 16, or 0.
void Talise_fn_FindLastOpenPoint(OBJ_tdst_GameObject *companion, int32_t *out, int32_t from);
void Talise_fn_IsNearBlockedCell(OBJ_tdst_GameObject *companion, int32_t *out);
// The object a horizontal ray from 0.75 m above her meets towards the goal / the current path point, or none.
void Talise_fn_RayToGoal(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject **out);
void Talise_fn_RayToWaypoint(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject **out);
// One step along the planned path (replan: re-plan on one frame in 55).
void Talise_fn_FollowPath(OBJ_tdst_GameObject *companion, int32_t replan);

// State, queries and settings.
void Talise_fn_SetStateWord(OBJ_tdst_GameObject *companion, int32_t value);
void Talise_fn_SetStateWord2(OBJ_tdst_GameObject *companion, int32_t value);
void Talise_fn_SetStateWord3(OBJ_tdst_GameObject *companion, int32_t value);
void Talise_fn_SetVoiceBank(OBJ_tdst_GameObject *companion, int32_t bank);
void Talise_fn_SetSlot408(OBJ_tdst_GameObject *companion, int32_t value);
void Talise_fn_SetAttachedObject(OBJ_tdst_GameObject *companion, uint32_t object);
void Talise_fn_GetHeadEntry(OBJ_tdst_GameObject *companion, uint32_t *out);
void Talise_fn_GetAttachedPosition(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out);
void Talise_fn_SetTimerRunning(OBJ_tdst_GameObject *companion, int32_t run);
// Her life gauge (mi_LifeLevel).
void Talise_fn_GetVar124(OBJ_tdst_GameObject *companion, int32_t *out);
// Name map: Talise_fn_GetCounter = Talise_fn_GetVar124 (the HUD's and the level scripts' name of the same query).
inline constexpr auto &Talise_fn_GetCounter = Talise_fn_GetVar124;
void Talise_fn_IsLifeGaugeShown(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_IsDown(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_GetActorPriority(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_IsJustActivated(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_ShowWeaponEntry(OBJ_tdst_GameObject *companion, int32_t show);
void Talise_fn_ShowGearEntries(OBJ_tdst_GameObject *companion, int32_t show);
// Position and direction may be null.
void Talise_fn_PlaceAt(OBJ_tdst_GameObject *companion, const MATH_tdst_Vector *position,
                       const MATH_tdst_Vector *direction);
void Talise_fn_ResetMoveState(OBJ_tdst_GameObject *companion);
void Talise_fn_ResumeNormal(OBJ_tdst_GameObject *companion, int32_t action);
void Talise_fn_WithdrawFromManagers(OBJ_tdst_GameObject *companion);
void Talise_fn_Release(OBJ_tdst_GameObject *companion);
// The held object hangs on her head entry and becomes her attached object; nothing without her or her head.
void Talise_fn_AttachHeldObject(OBJ_tdst_GameObject *held);
// The held object leaves its father and she has no attached object.
void Talise_fn_DetachHeldObject(OBJ_tdst_GameObject *held);

// Saved state under her owner key.
void Talise_fn_SaveState(OBJ_tdst_GameObject *companion);
void Talise_fn_HasSavedState(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_RestoreState(OBJ_tdst_GameObject *companion);
void Talise_fn_ApplySavedBits(OBJ_tdst_GameObject *companion, int32_t bits);

// Messages, hits and defeat.
void Talise_ProcessEventMessages(OBJ_tdst_GameObject *companion, int32_t *handled, const AI_tdst_Message *message);
void Talise_ProcessHurtMessages(OBJ_tdst_GameObject *companion, int32_t *handled, const AI_tdst_Message *message);
void Talise_ProcessNotifyMessages(OBJ_tdst_GameObject *companion, int32_t *handled, const AI_tdst_Message *message);
void Talise_fn_TakeHit(OBJ_tdst_GameObject *companion, const AI_tdst_Message *message);
// action >= 0 is played; -1 and -2 play nothing (-2 is passed on to the camera).
void Talise_fn_StartDefeat(OBJ_tdst_GameObject *companion, int32_t action);
void Talise_fn_CanSeeHero(OBJ_tdst_GameObject *companion, int32_t *out, float range, int32_t checkSight, float height);

// Movement.
void Talise_fn_IsGroundMissing(OBJ_tdst_GameObject *companion, int32_t *out);
void Talise_fn_PickIdleVariant(OBJ_tdst_GameObject *companion, int32_t *out);

// Tracks (each on the current object).
// Her start: body, dynamics and collision settings, entry 1 of the global table, her entries, her slots.
int Talise_InitTrack();
int Talise_SupervisionTrack();
int Talise_MovementTrack();
int Talise_HeadLookTrack();
int Talise_MessageTrack();
int Talise_ActivationTrack();
int Talise_DeactivationTrack();
int Talise_AttachHeldTrack();
int Talise_DetachHeldTrack();

// The model's rows in the compiled-function table (the demo level names their keys).
extern const AI_tdst_CompiledRow Talise_gast_Rows[];
extern const int32_t Talise_gi_RowCount;
void Talise_RegisterTracks();
