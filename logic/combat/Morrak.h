// The antagonist in his boss fight (model 0x6c0000d0, procedure file
// _Morrak_Function): set-up, the scene and command messages and the hurt
// handling, presence in the fight and the summons of his doubles, the
// gesture, hidden and defeat tracks (Morrak.cpp) and the interaction test
// (MorrakInteraction.cpp); the stage tracks 1 to 4
// (MorrakStages.cpp); the start trigger, the per-frame track and the
// introduction, waiting and vulnerable phases (MorrakPhases.cpp); the
// effects track A to L and its starters (MorrakEffects.cpp). Tracks run on
// the current object and return 1000; procedures take the antagonist first.
//
// The model's two shares name several procedures twice; the second names
// forward to the first:
//   Morrak_fn_PlaceAtSpawn     = Morrak_fn_TeleportToPoint
//   Morrak_fn_ResetAttack      = Morrak_fn_StartEffectI
//   Morrak_fn_ResetDefense     = Morrak_fn_StartEffectJ
//   Morrak_fn_SetCounterWindow = Morrak_fn_SetVulnerable
//   Morrak_fn_TurnTowards      = Morrak_fn_RotateTowardsPoint
//   Morrak_Track506            = Morrak_GestureTrack (the interrupt behaviour)
//   Morrak_Track511, _Track513 = Morrak_Stage1Track, Morrak_Stage3Track
//   stage 0, stage 5, stage 6 and the main track = Morrak_Phase_Intro,
//     Morrak_Phase_Waiting, Morrak_Phase_Vulnerable and Morrak_Main
//   Creator_fn_NotifyHit       = Morrak_fn_OnDoubleHurt
//   Creator_fn_NotifyGuard     = Morrak_fn_StartEffectG
//   Morrak_fn_ProcessHurt (the dispatchers' "hurt procedure") = Morrak_fn_OnHurt
//   Partner_fn_StartTimer      = Sentinel_fn_Alert (the sentinel's)
#pragma once

#include <cstdint>

struct AI_tdst_CompiledList;
struct AI_tdst_Message;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

constexpr uint32_t Morrak_C_ModelKey = 0x6c0000d0;
// The tracks by script-function key; stage n's track lies at Morrak_C_StageKey + n (n = 0 to 5).
constexpr uint32_t Morrak_C_SetupKey = 0x6c0000cd, Morrak_C_MessageKey = 0x6c000104, Morrak_C_DefeatKey = 0x6c00010d,
                   Morrak_C_HiddenKey = 0x6c0000ce, Morrak_C_GestureKey = 0x700013e0,
                   Morrak_C_EffectsKey = 0x700013f1, Morrak_C_StageKey = 0x7000138d,
                   Morrak_C_VulnerableKey = 0x6c0000dd, Morrak_C_MainKey = 0x70001394,
                   Morrak_C_WaitForStartKey = 0x6c000107;
// The partner in the dialogue and the scene object shown at the second start message.
constexpr uint32_t Morrak_C_PartnerKey = 0x64001cd3, Morrak_C_SceneObjectKey = 0x66015891;
// The weapon objects (the second duplicated as his sword) and the object hung on the partner.
constexpr uint32_t Morrak_C_WeaponKey = 0x1a0030d1, Morrak_C_SwordKey = 0x6c0003f6,
                   Morrak_C_PartnerObjectKey = 0x1a00262b;
// The voice bank of the fight's lines.
constexpr int32_t Morrak_C_VoiceBank = 910100;

// ---- The model (Morrak.cpp) ----
int Morrak_SetupTrack();
int Morrak_MessageTrack();
int Morrak_DefeatTrack();
int Morrak_HiddenTrack();
int Morrak_GestureTrack();
// Sends the receiver a cleared message with the sender, id and first integer.
void VellEnemy_fn_SendOrder(OBJ_tdst_GameObject *sender, OBJ_tdst_GameObject *receiver, int32_t id, int32_t int1);
void Morrak_fn_OnScene(OBJ_tdst_GameObject *morrak, int32_t code);
// Out 1 when the blow counted (not vulnerable: sparks only, out 0).
void Morrak_fn_OnHurt(OBJ_tdst_GameObject *morrak, int32_t *out, const AI_tdst_Message *message);
void Morrak_fn_OnCommand(OBJ_tdst_GameObject *morrak, int32_t command);
// To the position of teleport point 0 to 3 (word 44 + index); an empty point moves nothing, another index is
// traced.
void Morrak_fn_TeleportToPoint(OBJ_tdst_GameObject *morrak, int32_t index);
void Morrak_fn_Freeze(OBJ_tdst_GameObject *morrak);
void Morrak_fn_SpawnDouble(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *point, int32_t value);
void Morrak_fn_SetPresent(OBJ_tdst_GameObject *morrak, int32_t present);
void Morrak_fn_SetVulnerable(OBJ_tdst_GameObject *morrak, int32_t value);
void Morrak_fn_StartFight(OBJ_tdst_GameObject *morrak, int32_t *out);
// Out 1 once facing the point (turned at 135 degrees a second times the factor from his stored sight).
void Morrak_fn_RotateTowardsPoint(OBJ_tdst_GameObject *morrak, int32_t *out, const MATH_tdst_Vector *point,
                                  float factor);
// Whether it takes the interaction: types 1, 2 and 9; 6 only in its state 8 (word 7); 7 never; any other
// type is refused with a trace.
void Morrak_fni_Action_ActionInterraction(OBJ_tdst_GameObject *morrak, int32_t *out, int32_t type);

// The antagonist's answers to what his doubles do: a double starts a close attack, a counter or riposte, its
// sword meets the hero, it is hurt, it guards, it dies.
void Morrak_fn_OnDoubleAttack(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleCounter(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleStrike(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleHurt(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *boss);
void Morrak_fn_OnDoubleDeath(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *boss);

// ---- The stages (MorrakStages.cpp) ----
int Morrak_Stage1Track();
int Morrak_Stage2Track();
int Morrak_Stage3Track();
int Morrak_Stage4Track();

// ---- The phases (MorrakPhases.cpp) ----
int Morrak_WaitForStart();
int Morrak_Main();
int Morrak_Phase_Intro();
int Morrak_Phase_Waiting();
int Morrak_Phase_Vulnerable();

// ---- The effects (MorrakEffects.cpp) ----
int Morrak_EffectsTrack();
void Morrak_fn_SetupEffects(OBJ_tdst_GameObject *morrak);
// The distance between the two points (all three axes).
void Morrak_fn_Distance(OBJ_tdst_GameObject *morrak, float *out, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
void Morrak_fn_StartEffectA(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectC(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectD(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectE(OBJ_tdst_GameObject *morrak);
// Clears the first layer of the double's three objects, then fades them.
void Morrak_fn_StartEffectF(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectG(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectH(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *at);
void Morrak_fn_StartEffectI(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectJ(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectK(OBJ_tdst_GameObject *morrak);
void Morrak_fn_StartEffectL(OBJ_tdst_GameObject *morrak);
// Readies the double of word 9 (private materials, layers, the summoning point) and starts effect B.
void Morrak_fn_MaterialiseDouble(OBJ_tdst_GameObject *morrak);

inline constexpr auto &Morrak_fn_PlaceAtSpawn = Morrak_fn_TeleportToPoint;
inline constexpr auto &Morrak_fn_ResetAttack = Morrak_fn_StartEffectI;
inline constexpr auto &Morrak_fn_ResetDefense = Morrak_fn_StartEffectJ;
inline constexpr auto &Morrak_fn_SetCounterWindow = Morrak_fn_SetVulnerable;
inline constexpr auto &Morrak_fn_TurnTowards = Morrak_fn_RotateTowardsPoint;
inline constexpr auto &Morrak_fn_ProcessHurt = Morrak_fn_OnHurt;
inline constexpr auto &Morrak_Track506 = Morrak_GestureTrack;
inline constexpr auto &Morrak_Track511 = Morrak_Stage1Track;
inline constexpr auto &Morrak_Track513 = Morrak_Stage3Track;
inline constexpr auto &Creator_fn_NotifyHit = Morrak_fn_OnDoubleHurt;
inline constexpr auto &Creator_fn_NotifyGuard = Morrak_fn_StartEffectG;

void Morrak_RegisterTracks();
// The antagonist's compiled rows, for worlds that bind its tracks one by one.
const AI_tdst_CompiledList &Morrak_CompiledList();
