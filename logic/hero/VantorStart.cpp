// The hero's start: the set-up behaviour gives the instance its physical
// set-up, counters and tables (the same values on every run, so the saved
// values it reads last are the only ones that differ), and initialisation
// mounts the accessories, equips what the saved equipment word says,
// registers the hero and hands the tracks over to frame control, movement
// and upkeep. Objects the world lacks are skipped: a world without the
// accessories, managers or camera still starts a hero.
#include "logic/hero/VantorControl.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIview.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSaveValues.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// Set-up.
constexpr float kCollisionFloat = 0.694658f;
// The set and clear masks for the zone flags have no bit in common, so the result does not depend
// on which of them is applied first.
constexpr int32_t kDynamicsFlags = 0x40021004, kZoneFlagsSet = 0x2CC4, kZoneFlagsClear = 0x220;
constexpr int32_t kActiveZones = 23, kUserBit1 = 0x2;
constexpr MATH_tdst_Vector kGravity{0.0f, 0.0f, -25.0f}, kDown{0.0f, 0.0f, -1.0f}, kZero{0.0f, 0.0f, 0.0f};
// The centres go with kStartBodyZones by position, not by zone number: the third centre belongs to
// zone 4.
constexpr MATH_tdst_Vector kBodyZoneCentres[3] = {{0.0f, 0.0f, 0.5f}, {0.0f, -0.1f, 1.6f}, {0.0f, -0.1f, 1.2f}};
constexpr int32_t kStartBodyZones[3] = {0, 1, 4};

// The slot says which reference of the instance is filled, and the entry is the number looked up
// on the hero. Each pair stands alone, so the order of the table does not matter.
struct Bone {
    uint32_t slot;
    int32_t entry;
};
constexpr Bone kBones[] = {{VantorLayout::mo_Bone1, 1},   {VantorLayout::mo_HandRight, 10}, {VantorLayout::mo_HandLeft, 20},
                           {VantorLayout::mo_Bone5, 5},   {VantorLayout::mo_Bone6, 6},      {VantorLayout::mo_Body, 3},
                           {VantorLayout::mo_Bone21, 21}, {VantorLayout::mo_Bone13, 13},    {VantorLayout::mo_Bone14, 14},
                           {VantorLayout::mo_Bone16, 16}, {VantorLayout::mo_Bone17, 17},    {VantorLayout::mo_Bone11, 11},
                           {VantorLayout::mo_Bone12, 12}};

// Read together with kZoneOffsets and kZoneExtents under one index, so the three tables must keep
// the same length and order. Numbers 2 and 15 have no slot in kBones.
constexpr int32_t kBoneNumbers[6] = {3, 21, 2, 15, 16, 17};
constexpr MATH_tdst_Vector kZoneOffsets[6] = {{0, 0, 0.85f},    {0, -0.5f, 0.85f}, {0, -0.5f, 0.85f},
                                              {0, -0.5f, 0.85f}, {0, 0, 0.4f},      {0, 0, 0.4f}};
constexpr MATH_tdst_Vector kZoneExtents[6] = {{0.6f, 0.6f, 1.7f}, {0.6f, 0.6f, 1.7f}, {0.6f, 0.6f, 1.7f},
                                              {0.6f, 0.6f, 1.7f}, {0.6f, 0.6f, 0.8f}, {0.6f, 0.6f, 0.8f}};
// Key rows of the set-up's reference cache.
enum { kSword0, kWeapon1, kWeapon2, kWeapon3, kSecond, kFeet, kSetupKeys };
// The position in this table is what a sword kind selects, while the values are rows of the
// reference cache. Reordering it would give saved kinds another object.
constexpr int32_t kWeaponRows[6] = {kSword0, kWeapon1, kWeapon2, kWeapon3, kSecond, kFeet};
// The weapon index used by the cob and blade tables: 0 for the first sword, 1 for the second
// weapon, 2 for the feet.
constexpr int32_t kCobRows[3] = {kSword0, kSecond, kFeet};
constexpr int32_t kWeapons = 3, kSwordSlots = 6;
constexpr float kBladeRayStart = -0.7f, kBladeRayLength[3] = {1.4f, 1.2f, 0.5f};
constexpr float kBladeSegmentLength[3] = {0.8f, 0.5f, 0.3f};
constexpr int32_t kMoveActions[3][3] = {{1, 2, 1}, {3, 3, 3}, {4, 5, 6}}; // [class][posture]
constexpr int32_t kUTurnActions[3] = {7, 7, 11};
constexpr float kMoveThresholds[3] = {0.0f, 0.25f, 0.99f};
constexpr int32_t kRecoilActions[3] = {593, 594, 595};
// Only the first number of each run is given, and the set-up counts on from it: 598 to 603 for the
// combos, 484 to 499 for walling and 512 to 519 for the wall attacks.
constexpr int32_t kFirstComboAction = 598, kFirstWallingAction = 484, kFirstWallAttackAction = 512;
constexpr int32_t kSwordDamage[4][4] = {{20, 30, 40, 1000}, {25, 38, 50, 1000}, {25, 38, 50, 1000}, {30, 45, 60, 1000}};
constexpr float kLevelSteps[5] = {0.0f, 1.0f, 2.0f, 3.0f, 11.0f};
// Written down by column, each one ending in -1 in its ninth row. The set-up swaps the two indices
// when it stores the values.
constexpr int32_t kComboTable[5][9] = {{1, 0, 2, 3, 0, 1, 2, 1, -1}, {1, 1, 0, 2, 2, 0, 3, 3, -1},
                                       {2, 1, 3, 3, 1, 2, 1, 0, -1}, {3, 2, 0, 0, 3, 3, 2, 2, -1},
                                       {0, 2, 1, 3, 0, 0, 2, 0, -1}}; // [column][row]

// Initialisation.
enum {
    // The order must match the key list in the initialisation. The last three rows are behaviours
    // and are read with Function, the others with Object.
    kAccessoryA,
    kAccessoryB,
    kMainActor,
    kStartRayCaster,
    kFeetObject,
    kScabbard,
    kGlobalState,
    kSecondFx,
    kGlowObject,
    kEmitter,
    kCombatMgr,
    kActorMgr,
    kSectorMgr,
    kRewindMgr,
    kFrameControl,
    kMovement,
    kUpkeep,
    kInitKeys
};
constexpr int32_t kParticleOff = 0x40000, kAiByte = 200, kHeroCombatKind = 2;
constexpr int32_t kListActive = 0, kListInactive = 1, kTracks = 5;
constexpr int32_t kFeetEntry = 5, kScabbardEntry = 2, kAccessoryEntry = 3, kStartAction = 1;
// Lies 15 seconds before time zero, so timers that start from it already look 15 seconds old when
// the clock is at 0.
constexpr float kNoTime = -15.0f, kStartRewindDrain = 0.25f;
constexpr int32_t kEquipSecond = 1, kEquipSword = 2;
constexpr MATH_tdst_Vector kGlowOffset{0.0f, 0.0f, 0.2f}, kSecondFxOffset{-0.022f, -0.088f, 0.1f};
// Slots and not objects: they can be resolved only after the set-up has filled the bone
// references.
constexpr uint32_t kTimeEffectSlots[4] = {VantorLayout::mo_Body, VantorLayout::mo_Bone21, VantorLayout::mo_Bone16,
                                          VantorLayout::mo_Bone17};

// Accepts null, so callers can pass an object the world may lack. The engine's flag means hidden,
// which is why the value is turned round.
void Show(OBJ_tdst_GameObject *object, bool shown) {
    if (object) AI_EvalFunc_OBJHiddenSet_C(object, shown ? 0 : 1);
}

} // namespace

int Vantor_bhv_Setup() {
    // The cache is built once and lives on between runs, so the references are refreshed on each
    // run before use. The keys stand in the order of the rows from kSword0 to kFeet.
    static RefCache<kSetupKeys> refs(std::array<AIModel_tdst_Key, kSetupKeys>{{{'(', 0x057CC7FF},
                                                                             {'(', 0x3300089E},
                                                                             {'(', 0x330008A0},
                                                                             {'(', 0x330008A2},
                                                                             {'(', 0x057CC800},
                                                                             {'(', 0x33000A12}}});
    AI_tdst_Instance *self = Self();
    // Checked before the first write, so an instance that does not fit the layout is left
    // untouched.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    refs.Refresh();
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;

    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    AI_EvalFunc_MSGEnable_C(hero);

    AI_EvalFunc_DYNHighFlagSet_C(hero);
    // The first mask is set and the second cleared, so this call only adds flags. The zone flags
    // below use both.
    AI_EvalFunc_DYNFlagsSetMask_C(hero, kDynamicsFlags, 0);
    AI_EvalFunc_DYNMassSet_C(hero, 1.0f);
    AI_EvalFunc_DYNGravitySet_C(hero, &kGravity);
    AI_EvalFunc_DYNForcesVec2Set_C(hero, &kZero);
    AI_EvalFunc_DYNSubParamSet_C(hero, 1.0f);
    AI_EvalFunc_DYNParamSet_C(hero, 0.3f);
    AI_EvalFunc_DYNVectorSet_C(hero, &kDown);

    AI_EvalFunc_COLGlobalFloatSet_C(kCollisionFloat);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kZoneFlagsSet, kZoneFlagsClear);
    // The hero's collision-element flags are his zones' active mask, as the
    // initialisation's and the hang's: 23 makes zones 0, 1, 2 and 4 active.
    // His cobs' own flags (0x04 and 0x10 are the engine's) are left alone.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kActiveZones, 0);
    // Only zones 0, 1 and 4 are given a centre here. Zone 2 is active as well but gets just its
    // tag.
    for (int i = 0; i < 3; ++i) AI_EvalFunc_COLZoneCenterSet_C(hero, kStartBodyZones[i], &kBodyZoneCentres[i]);
    Vantor_SetupZde(hero, 0);
    AI_EvalFunc_COLZoneTagSet_C(hero, 2, 1);
    AI_EvalFunc_OBJUserBitsSetMask_C(hero, 0, kUserBit1);

    // Comes before the weapon tables, which copy two of these references, and before the
    // initialisation, which mounts objects on them.
    for (const Bone &bone : kBones) S::ref(self, bone.slot) = AIModel_Ref(AI_EvalFunc_FindEntry_C(hero, bone.entry));

    // Plain starting values, written before the saved ones are read; the other way round they
    // would wipe out what was loaded.
    S::mi_Health(self) = 100;
    S::mi_MaxHealth(self) = 100;
    S::mi_RewindTanks(self) = 0;
    S::mi_MaxRewindTanks(self) = 4;
    S::mi_Vell(self) = 0;
    S::mi_MaxVell(self) = 0;
    S::mi_SwordKind(self) = 0;
    // Has to run before the sword kind is used below, since the kind picks the sword from the
    // weapon table.
    Vantor_fn_ReadSaveValues(hero);

    for (int i = 0; i < 6; ++i) {
        S::mt_BoneNumbers(self, i) = kBoneNumbers[i];
        S::mt_ZoneOffsets(self, i) = kZoneOffsets[i];
        S::mt_ZoneExtents(self, i) = kZoneExtents[i];
        // All six weapon references are stored, so the sword kind can index them directly further
        // down.
        S::mt_WeaponObjects(self, i) = refs.Value(kWeaponRows[i]);
    }
    for (int i = 0; i < kWeapons; ++i) {
        S::mt_WeaponCob(self, i) = refs.Value(kCobRows[i]);
        // The first index tells the two blade values apart, 0 for the start and 1 for the length,
        // and the second is the weapon. The start is shared, so only the lengths differ between
        // weapons.
        S::mt_BladeRay(self, 0, i) = kBladeRayStart;
        S::mt_BladeRay(self, 1, i) = kBladeRayLength[i];
        S::mt_BladeSegment(self, 0, i) = 0.0f;
        S::mt_BladeSegment(self, 1, i) = kBladeSegmentLength[i];
    }

    // Index 1 of the cob table is the second weapon, so the loop above must already have filled
    // it.
    S::mo_SecondWeapon(self) = S::mt_WeaponCob(self, 1);
    OBJ_tdst_GameObject *second = AIModel_ResolveRef(S::mo_SecondWeapon(self));
    // Both weapons are shown here whatever the hero owns. The initialisation later hides the ones
    // the equipment word lacks.
    Show(second, true);
    if (second) AI_EvalFunc_OBJDisable_C(second, 0);
    int32_t kind = S::mi_SwordKind(self);
    if (kind < 0 || kind >= kSwordSlots) {
        // A saved kind outside the table would read past it.
        AIModel_Trace("Vantor->bhv_Setup : sword kind out of range, kind 0 taken");
        // Written back to the instance as well as to the local, because the initialisation reads
        // the field again when it equips the sword. A saved kind of 6, for example, becomes 0 in
        // both places.
        kind = S::mi_SwordKind(self) = 0;
    }
    S::mo_Sword(self) = S::mt_WeaponObjects(self, kind);
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(S::mo_Sword(self));
    Show(sword, true);
    if (sword) AI_EvalFunc_OBJDisable_C(sword, 0);
    // The first effect slot takes the object of sword row 0 whatever kind is equipped. The other
    // two take bones, which is why the bone loop has to come first.
    S::mt_WeaponFx(self, 0) = refs.Value(kSword0);
    S::mt_WeaponFx(self, 1) = S::mo_Bone13(self);
    S::mt_WeaponFx(self, 2) = S::mo_Bone14(self);

    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_SetWeaponActivation(hero, -1, 0);
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
    Vantor_fn_ResetDirt(hero);

    // One loop serves four tables: the class picks a row of the move actions, and the same index
    // fills the U-turn, threshold and recoil entries.
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 3; ++p) S::mt_MoveActions(self, c, p) = kMoveActions[c][p];
        S::mt_UTurnActions(self, c) = kUTurnActions[c];
        S::mt_MoveThresholds(self, c) = kMoveThresholds[c];
        S::mt_RecoilActions(self, c) = kRecoilActions[c];
    }
    for (int i = 0; i < 6; ++i) S::mt_ComboActions(self, i) = kFirstComboAction + i;
    // Rows of four are laid end to end: row 2, column 3 holds 484 + 8 + 3 = 495.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) S::mt_WallingActions(self, r, c) = kFirstWallingAction + 4 * r + c;
    // Same layout with two rows, so the last entry, row 1 and column 3, is 512 + 4 + 3 = 519.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) S::mt_WallAttackActions(self, r, c) = kFirstWallAttackAction + 4 * r + c;

    Vantor_fn_InitActionTablesA(hero);
    Vantor_fn_InitActionTablesB(hero);

    // Both centre tables start out equal to the centres given to the collision zones above.
    for (int i = 0; i < 3; ++i) S::mt_ZdeCentresA(self, i) = S::mt_ZdeCentresB(self, i) = kBodyZoneCentres[i];
    for (int step = 0; step < 4; ++step)
        for (int k = 0; k < 4; ++k) S::mt_SwordDamage(self, step, k) = kSwordDamage[step][k];
    for (int i = 0; i < 5; ++i) S::mt_LevelSteps(self, i) = kLevelSteps[i];
    // The outer index is the column here but the second index in the instance: kComboTable[2][0],
    // which is 2, ends up at row 0, column 2.
    for (int j = 0; j < 5; ++j)
        for (int r = 0; r < 9; ++r) S::mt_ComboTable(self, r, j) = kComboTable[j][r];
    return AIModel_C_TrackDone;
}

int Vantor_bhv_Init() {
    // Besides the objects and behaviours, the cache watches one variable of another object, the
    // equipment word of the global state, which is read below with Var(0).
    static RefCache<kInitKeys, 1> refs(std::array<AIModel_tdst_Key, kInitKeys>{{{'(', 0x330005ec},
                                                                           {'(', 0x130033fd},
                                                                           {'(', AIModel_C_Key_Hero},
                                                                           {'(', 0x330057fd},
                                                                           {'(', 0x33000a12},
                                                                           {'(', 0x3f000e2f},
                                                                           {'(', AIModel_C_Key_GlobalState},
                                                                           {'(', 0x2e010f40},
                                                                           {'(', 0x13006dd8},
                                                                           {'(', 0x2e005825},
                                                                           {'(', 0x08002717},
                                                                           {'(', 0x080003b6},
                                                                           {'(', 0x080003e2},
                                                                           {'(', 0x0a000411},
                                                                           {'\'', Vantor_RowKey(376)},
                                                                           {'\'', 0xbb000013},
                                                                           {'\'', 0xbb000030}}},
                                    std::array<AIModel_tdst_Foreign, 1>{{{kGlobalState, GlobalStateLayout::mi_Equipment}}});
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    refs.Refresh();
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};

    // Filled by the set-up, so that behaviour has to run first. Without the mount both accessories
    // stay where they are.
    OBJ_tdst_GameObject *mount = AIModel_ResolveRef(S::mo_Bone1(self));
    if (mount) {
        for (int row : {kAccessoryA, kAccessoryB})
            AttachAt(refs.Object(row), mount, origin, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    }
    // The ray caster goes to the main actor of the world, which need not be the object running
    // this behaviour; further down the two are compared.
    if (OBJ_tdst_GameObject *actor = refs.Object(kMainActor)) AttachAt(refs.Object(kStartRayCaster), actor, origin);

    OBJ_tdst_GameObject *accessory = refs.Object(kAccessoryA);
    // The part hangs on accessory A, so a world without the accessory also has no part, and the
    // material calls below are skipped.
    OBJ_tdst_GameObject *part = accessory ? AI_EvalFunc_FindEntry_C(accessory, kAccessoryEntry) : nullptr;
    S::o_PulseObject(self) = AIModel_Ref(part);
    if (part) {
        AI_EvalFunc_MATLayerBitsSet_C(part, 0, 1, 0);
        AI_EvalFunc_MATLayerActiveSet_C(part, 0, 1, 0);
    }

    Vantor_fn_PlayRandomReactionTimed(hero, 0, 1, 5.0f);
    Vantor_fn_SetTargetOffset(hero, &origin);
    Vantor_SetupZde(hero, 0);

    // Needs both the hero's entry and the feet object. The feet are moved to the entry's position
    // before they are attached to it.
    if (OBJ_tdst_GameObject *feetEntry = AI_EvalFunc_FindEntry_C(hero, kFeetEntry)) {
        if (OBJ_tdst_GameObject *feet = refs.Object(kFeetObject)) {
            const MATH_tdst_Vector at = Position(feetEntry);
            AI_EvalFunc_OBJPosSet_C(feet, &at);
            AI_EvalFunc_OBJHierarchyAttach_C(feet, feetEntry);
        }
    }

    // The kind was already brought into range by the set-up, so it is passed on without another
    // check.
    if (OBJ_tdst_GameObject *sword = AIModel_ResolveRef(S::mo_Sword(self)))
        Vantor_fn_EquipSword(hero, sword, S::mi_SwordKind(self));
    if (OBJ_tdst_GameObject *scabbardEntry = AI_EvalFunc_FindEntry_C(hero, kScabbardEntry))
        AttachAt(refs.Object(kScabbard), scabbardEntry, origin);

    const int32_t *equipment = refs.Var(0);
    // A world without the global state counts as owning nothing, so both weapons end up hidden.
    const int32_t word = equipment ? *equipment : 0;
    OBJ_tdst_GameObject *second = AIModel_ResolveRef(S::mo_SecondWeapon(self));
    // The stance tests this field before it allows the second weapon's chained blow or the time
    // power.
    S::mb_SecondWeapon(self) = word & kEquipSecond;
    if (!(word & kEquipSecond)) {
        Show(second, false);
        Show(refs.Object(kSecondFx), false);
    }
    S::mb_SwordShown(self) = word & kEquipSword;
    // The sword is equipped first and hidden afterwards, so it is in place even when it is not to
    // be seen. A word of 2 shows the sword and hides the second weapon; a word of 1 does the
    // reverse.
    if (!(word & kEquipSword)) Show(AIModel_ResolveRef(S::mo_Sword(self)), false);

    // Depends on the object and not on the equipment bit, so the glow and the effect are mounted
    // even on a hidden second weapon.
    if (second) {
        AttachAt(refs.Object(kGlowObject), second, kGlowOffset);
        Vantor_fn_ResetGlow(hero);
        AttachAt(refs.Object(kSecondFx), second, kSecondFxOffset);
        Vantor_fn_SetSecondWeaponGlow(hero, 0.0f);
    }

    if (OBJ_tdst_GameObject *emitter = refs.Object(kEmitter))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kParticleOff, 0);
    // The slots are resolved one by one, and a slot without an object is passed over.
    for (uint32_t slot : kTimeEffectSlots)
        if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::ref(self, slot)))
            AI_EvalFunc_MDFEnable_C(object, 23, 0, 1);

    // A hero who may not act is still registered, but in the inactive list, and all five tracks
    // are cleared. The return skips the combat and sector managers, the start action and the
    // hand-over of the tracks.
    if (!S::mb_ActionsAllowed(self)) {
        Actor_Manager_AddActor(refs.Object(kActorMgr), kListInactive, hero);
        for (int track = 0; track < kTracks; ++track) AI_EvalFunc_AITrackClear_C(track);
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_AIByteSet_C(hero, kAiByte);
    int32_t added = 0;
    CombatMgr_fn_bAddActor(refs.Object(kCombatMgr), &added, kHeroCombatKind, hero);
    // A refusal, or a manager that leaves the result at 0, is only traced; the rest of the start
    // goes on.
    if (!added) AIModel_Trace("Vantor->bhv_Init : the combat manager refused the hero");
    Actor_Manager_AddActor(refs.Object(kActorMgr), kListActive, hero);
    Sector_Manager_fn_AddIO(refs.Object(kSectorMgr), hero);
    if (hero == refs.Object(kMainActor)) AI_EvalFunc_AIGlobalSet_C(hero, 0);

    // Without a view the camera references keep the values they had.
    if (OBJ_tdst_GameObject *view = AI_EvalFunc_VIEWObjectGet_C(0)) {
        AI_EvalFunc_OBJAxisGetB_C(view, &S::v_CamRefAxisB(self));
        AI_EvalFunc_OBJSightGet_C(view, &S::v_CamRefSight(self));
    }

    AI_EvalFunc_ACTActionSet_C(hero, kStartAction);
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    // The wanted direction starts equal to the hero's own sight, so he has nothing to turn towards
    // until a later step asks for it.
    S::mv_WantedDir(self) = S::mv_Sight(self) = sight;
    S::v_Var1072(self) = S::v_Var4564(self) = C_Up;
    // Zero would make these contacts and emissions look recent early in a run; the value before
    // time zero makes them look long past.
    S::mf_WaterContactTime(self) = S::mf_WaterSplashTime(self) = kNoTime;
    S::f_DustEmitTime(self) = S::f_WaterEmitTime(self) = kNoTime;
    S::mi_StickTap(self) = S::mi_StickTapPrev(self) = 0;
    S::mt_StickTapTime(self, 0) = S::mt_StickTapTime(self, 1) = 0.0f;

    // The tracks change hands only after the fields above are filled, since the behaviours that
    // take over work on the same instance. Track 2 is also the one the time power takes when it
    // starts, so it replaces whatever holds that track.
    AI_EvalFunc_AITrackChange_C(0, refs.Function(kFrameControl));
    AI_EvalFunc_AITrackChange_C(2, refs.Function(kMovement));
    AI_EvalFunc_AITrackChange_C(3, refs.Function(kUpkeep));

    // The early return above does not get this far, so only a hero who may act drains the rewind
    // budget and starts the recorder.
    VCR_Manager_fn_DrainRewindBudget(refs.Object(kRewindMgr), kStartRewindDrain);
    AI_EvalFunc_RECStart_C();
    return AIModel_C_TrackDone;
}
