// The soldier's slicing track, the slice beam, the bone effect's parameters,
// the shape sets and the clean-up of its extra objects. The side of a cut
// picks which shape sets each half hides, which material layers go off on
// the pelvis and on the duplicate's bones, the falling actions and the bone
// values the type-28 modifiers cut with.
#include "logic/combat/VellManSlice.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "logic/camera/CameraRequests.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// The track runs one step per call. An unset slot (0) is treated as kStart, and kDone is never
// left by the track itself, so the reset is called again on each run while the slot still holds 4.
enum Step : int32_t { kStart = 1, kSplit, kFalling, kDone };
// kDestroyDone is the one result of OBJ_Destroy_C that Destroyed accepts as a completed destroy;
// any other value leaves the reference in place.
constexpr int32_t kSlicedBehaviour = 64, kSoundGroup = 2, kHeldMode = 3, kType24 = 24, kDestroyDone = 1000;
// The flags and start actions are type-28 arguments: StartBoneDissolve sets flag 0, CutModifier
// sets flag 2, and SliceStart starts the bones with action 1 before Split starts them again with
// action 0.
constexpr int32_t kBonesEntry = 3, kSliceModifierAction = 1, kCutAction = 0, kFlagCut = 2, kFlagDissolve = 0;
// The pelvis and the bones carry one effect modifier, found by key 0.
constexpr int32_t kEffectKey = 0;
constexpr int32_t kUserBit2 = 4, kCollisionFlag32 = 32, kProgress = 12, kMaterial = 0, kBoneTexture = 1;
constexpr int32_t kShapeSets = 6, kShapesPerSet = 4, kShapes = 25;
// Type-23 keys and values: every key, the first key, its strength, intensity and width.
constexpr int32_t kWoundKeysFlag = 0x2000, kEveryKey = -1, kFirstKey = 0, kStrength = 0, kIntensity = 10, kWidth = 3;
// kAlongPush is the cosine of 30 degrees, so with unit vectors a push within 30 degrees of the
// sight line, either way along it, counts as along it. kQuarterTurn is half of pi, in radians.
constexpr float kAlongPush = 0.866025f, kBoneReach = 10.2f, kDrain = 2.0f, kIdleAt = 0.75f, kQuarterTurn = 1.570796f;
constexpr uint32_t kSliceSound = 0xf0030108;

struct BoneSetting {
    int32_t number;
    float value;
};
// Fixed type-28 parameters of a dissolve. Parameters 2, 3 and 4 are missing here because BoneRange
// derives them from the soldier, and 9 because it is drawn at random.
constexpr BoneSetting kDissolve[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f},
                                     {6, 3.0f}, {5, 7.0f},  {10, 0.3f}, {11, 2.5f}};

// These values index the key array of g_refs below, so a new key has to be added at the same
// position in both, before kKeys, which is the count.
enum { kKeyCombat, kKeyRewind, kKeyCamera, kKeyHero, kKeyBeam, kKeySound, kKeys };
// The object rows are read with Object and the last row, the sound, with Value. Entry points that
// read a row refresh the cache first, and helpers such as SliceStart rely on their caller having
// done so.
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_RewindManager},
                                                            {'(', AIModel_C_Key_Camera},
                                                            {'(', AIModel_C_Key_Hero},
                                                            {'(', VellMan_C_SliceBeamKey},
                                                            {'/', kSliceSound}}});

// Reads the slot of the current instance, so it gives the right pelvis only while the soldier's
// context is active. The result may be null and callers test it.
OBJ_tdst_GameObject *Pelvis() { return AIModel_ResolveRef(S::mo_Pelvis(Self())); }

// What each side of a cut does: the shape sets the soldier and the duplicate hide, the material layers the
// pelvis and the bones switch off, the falling actions and the bone values.
struct Cut {
    int32_t side;
    // Columns for Enemy_fn_HideShapeSet. The two differ in every row, so the soldier and the
    // duplicate hide different sets: for side 1 the soldier hides set 1 and the duplicate set 0.
    int32_t ownSet, duplicateSet;
    // Layers of material 0 that LayersOff switches off. The pelvis and the duplicate's bones lose
    // different ones, which is why the bones get a material of their own beforehand.
    int32_t pelvisLayers[2], boneLayers[2];
    // The soldier's action goes through CombatActor::fn_SetAction, while the duplicate's is set
    // directly on the object, so the two columns use separate numberings.
    int32_t action, duplicateAction;
    int32_t boneValue, duplicateBoneValue;
};
// Sides 1 and 2 behave alike once the cut is made; they differ only in how SliceSideOf tells them
// apart. Sides 3 and 5 share sets, layers and bone values but fall with different actions. There
// is no row for side 4.
constexpr Cut kCuts[] = {
    {1, 1, 0, {11, 12}, {9, 10}, 75, 2, 2, 1},
    {2, 1, 0, {11, 12}, {9, 10}, 75, 2, 2, 1},
    {3, 3, 2, {11, 9}, {12, 10}, 76, 3, 4, 3},
    {5, 3, 2, {11, 9}, {12, 10}, 74, 1, 4, 3},
};

// Gives null for a side without a row, such as 0 or 4, and Split then takes its fallback.
const Cut *CutOf(int32_t side) {
    for (const Cut &cut : kCuts)
        if (cut.side == side) return &cut;
    return nullptr;
}

// 3 for the blows from above; otherwise by the push against the direction from the target.
int32_t SliceSideOf(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(soldier);
    // The action is tested before the push, so a blow from above gives side 3 whatever direction
    // the push has.
    for (int32_t fromAbove : {25, 76, 120, 121, 122}) {
        int32_t yes = 0;
        Enemy_fn_IsAction(soldier, &yes, action, fromAbove);
        if (yes) return 3;
    }
    const MATH_tdst_Vector a = S::mv_PushDirection(self), b = S::mv_OtherSight(self);
    const float d = a.x * b.x + a.y * b.y + a.z * b.z;
    // The absolute value makes pushes towards and away from the target count alike. For unit
    // vectors, d = -0.9 gives 5, d = -0.5 gives 1, and d = 0.5 or exactly 0 gives 2.
    if (std::fabs(d) > kAlongPush) return 5;
    return d < 0.0f ? 1 : 2;
}

// Passes -1 as the key so that one call switches them all. A null object is ignored, which lets
// callers pass the pelvis, bones or beam untested.
void SetAllType23Keys(OBJ_tdst_GameObject *object, int32_t on) {
    if (object) AI_EvalFunc_MDFType23KeyEnable_C(object, kEveryKey, on);
}

// The duplicate that takes the other half: placed and turned as the soldier, hidden until the split, in the
// default world, off the user bit that would list it.
OBJ_tdst_GameObject *MakeDuplicate(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    if (S::mo_SliceObject(self)) AIModel_Trace("AI Error: The soldier already has a slice object");
    OBJ_tdst_GameObject *model = AIModel_ResolveRef(S::mo_SliceModel(self));
    const MATH_tdst_Vector at = S::mv_Position(self);
    // A missing model and a failed duplication both end as null here, so one test below covers
    // them.
    OBJ_tdst_GameObject *duplicate = model ? AI_EvalFunc_OBJDuplicate_C(model, &at, soldier) : nullptr;
    if (!duplicate) {
        AIModel_Trace("AI Error: Unable to duplicate the slice model");
        return nullptr;
    }
    AI_EvalFunc_OBJMatrixCopy_C(duplicate, soldier);
    AI_EvalFunc_COLZoneOffsetSet_C(duplicate, &at);
    AI_EvalFunc_OBJHiddenSet_C(duplicate, 1);
    AI_EvalFunc_OBJWorldReset_C(duplicate);
    AI_EvalFunc_OBJUserBitsSetMask_C(duplicate, 0, kUserBit2);
    // The slot is written only once a duplicate exists. Split finds the other half through it on a
    // later call, and Enemy_fn_DestroyExtraObjects uses it to remove that half.
    S::mo_SliceObject(self) = AIModel_Ref(duplicate);
    return duplicate;
}

// Prepares everything the cut needs while the duplicate is still hidden; nothing is separated
// until Split runs on the next call. Each part tolerates a missing duplicate, bones or pelvis, so
// the soldier still goes through the steps without its other half.
void SliceStart(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    S::mi_BehaviourKind(self) = kSlicedBehaviour;
    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    if (combat) CombatMgr_fn_NoteSliced(combat);
    const int32_t side = SliceSideOf(soldier);
    // Kept in the slot because Split runs in a later call and looks up its row of kCuts from it.
    S::mi_BlockSide(self) = side;
    OBJ_tdst_GameObject *duplicate = MakeDuplicate(soldier);
    // The bones are entry 3 of the duplicate, not an object of their own, so they are never
    // destroyed separately.
    OBJ_tdst_GameObject *bones = duplicate ? AI_EvalFunc_FindEntry_C(duplicate, kBonesEntry) : nullptr;
    S::mo_SliceBones(self) = AIModel_Ref(bones);
    // This must come before the block that sets the bones' parameters below: it writes 2.5 to
    // parameter 11 and the range to 2 and 3, which the cut then replaces.
    Enemy_fn_StartBoneDissolve(soldier, bones);
    Enemy_fn_StartSliceBeam(soldier, side);
    OBJ_tdst_GameObject *pelvis = Pelvis();
    if (bones) {
        float remaining = 0.0f;
        Enemy_fn_GetSlowRemaining(soldier, &remaining);
        AI_EvalFunc_MDFType28ParamSet_C(bones, kEffectKey, 11, 0.0f);
        // Parameter 3 takes the time left of the slow-down instead of the reach that BoneRange put
        // there, and stays 0 if the query writes nothing.
        AI_EvalFunc_MDFType28ParamSet_C(bones, kEffectKey, 3, remaining);
        AI_EvalFunc_MDFType28ParamSet_C(bones, kEffectKey, 2, 0.0f);
        AI_EvalFunc_MDFType28ValueSet_C(bones, kEffectKey, 0, 0);
        AI_EvalFunc_MDFType28Start_C(bones, kEffectKey, kSliceModifierAction);
        if (pelvis) AI_EvalFunc_GFXVisualFlagsCopy_C(bones, pelvis);
    }
    // Has to follow Enemy_fn_StartBoneDissolve, which enables key 0 on the bones when the bone
    // effect is on; in the other order that key would stay on.
    SetAllType23Keys(bones, 0);
    SetAllType23Keys(pelvis, 0);
    AI_EvalFunc_RECRemoveObject_C(soldier);
    int32_t state = 0;
    if (combat) CombatManager_fn_GetState(combat, &state);
    OBJ_tdst_GameObject *rewind = g_refs.Object(kKeyRewind);
    // State 0 is also what remains when no combat manager is found, so the budget is drained in
    // that case too.
    if (state == 0 && rewind) VCR_Manager_fn_DrainRewindBudget(rewind, kDrain);
    AI_EvalFunc_SNDCall_C(soldier, kSoundGroup, g_refs.Value(kKeySound));
    AI_EvalFunc_MDFDisable_C(soldier, kType24, -1, 1);
    if (bones && pelvis) {
        // Copy first, then make unique: the bones start with the pelvis's look but can lose other
        // layers in Split. The shapes take their material from the bones afterwards, so this block
        // has to stay ahead of Enemy_fn_ShareShapeMaterial.
        AI_EvalFunc_MATCopyFrom_C(bones, pelvis);
        AI_EvalFunc_MATMakeUnique_C(bones);
    }
    if (duplicate) Enemy_fn_ShareShapeMaterial(soldier, duplicate, bones);
    int32_t left = 0;
    if (OBJ_tdst_GameObject *group = AIModel_ResolveRef(S::mo_Group(self))) fni_GetRemainingCount(group, &left);
    OBJ_tdst_GameObject *camera = g_refs.Object(kKeyCamera);
    // Asked for only when the group counts exactly one remaining. Without a group the count stays
    // 0 and the camera is left alone.
    if (left == 1 && camera) Camera_fn_RequestReevaluation(camera);
    if (duplicate) {
        AI_EvalFunc_ACTActionSet_C(duplicate, 0);
        // The duplicate takes over the soldier's current frame and time factor, so that the two
        // match when Split shows it. The frame is set after the action it belongs to.
        AI_EvalFunc_ANIPlayerFrameSet_C(duplicate, 0, AI_EvalFunc_ANIPlayerFrameGet_C(soldier, 0), 0);
        AI_EvalFunc_ANIPlayerModeSet_C(duplicate, 0, kHeldMode);
        AI_EvalFunc_OBJTimeFactorSet_C(duplicate, AI_EvalFunc_OBJTimeFactorGet_C(soldier));
    }
}

// The cut frame on a modifier: at the soldier's place, along its axes, with the bone value.
void CutModifier(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object, int32_t value) {
    if (!object) return;
    MATH_tdst_Vector first{}, second{}, third{};
    AI_EvalFunc_OBJAxisGetA_C(soldier, &first);
    AI_EvalFunc_OBJAxisGetB_C(soldier, &second);
    AI_EvalFunc_OBJAxisGetC_C(soldier, &third);
    const MATH_tdst_Vector at = S::mv_Position(Self());
    // The frame, the value and the flag are all set before the modifier is started, so the start
    // finds the cut complete. Both halves get the soldier's own frame and differ only in the
    // value.
    AI_EvalFunc_MDFType28MatrixSet_C(object, kEffectKey, 0, &at, &first, &second, &third);
    AI_EvalFunc_MDFType28ValueSet_C(object, kEffectKey, 0, value);
    AI_EvalFunc_MDFType28FlagSet_C(object, kEffectKey, kFlagCut, 1);
    AI_EvalFunc_MDFType28Start_C(object, kEffectKey, kCutAction);
}

// Takes exactly two layers, the width of the columns in Cut. A null object is skipped.
void LayersOff(OBJ_tdst_GameObject *object, const int32_t (&layers)[2]) {
    if (!object) return;
    for (int32_t layer : layers) AI_EvalFunc_MATLayerActiveSet_C(object, kMaterial, layer, 0);
}

// Separates the halves in one call. The objects are resolved again from the slots since SliceStart
// ran in an earlier call, and each may be gone by now.
void Split(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *duplicate = AIModel_ResolveRef(S::mo_SliceObject(self));
    OBJ_tdst_GameObject *bones = AIModel_ResolveRef(S::mo_SliceBones(self));
    OBJ_tdst_GameObject *pelvis = Pelvis();
    const Cut *cut = CutOf(S::mi_BlockSide(self));
    int32_t boneValue = 0, duplicateBoneValue = 0;
    if (cut) {
        // The soldier is both the context and the source here; for the duplicate the sets still
        // come from the soldier's table but the shapes are looked up in the duplicate.
        Enemy_fn_HideShapeSet(soldier, cut->ownSet, soldier);
        if (duplicate) Enemy_fn_HideShapeSet(soldier, cut->duplicateSet, duplicate);
        LayersOff(pelvis, cut->pelvisLayers);
        LayersOff(bones, cut->boneLayers);
        CombatActor::fn_SetAction(soldier, cut->action);
        if (duplicate) AI_EvalFunc_ACTActionSet_C(duplicate, cut->duplicateAction);
        boneValue = cut->boneValue;
        duplicateBoneValue = cut->duplicateBoneValue;
    } else {
        // Without a row no shapes or layers are switched off, both actions are set to -1, and the
        // bone values stay 0. The track still moves on to the fall.
        AIModel_Trace("AI Error: The soldier was cut from no known side");
        CombatActor::fn_SetAction(soldier, -1);
        if (duplicate) AI_EvalFunc_ACTActionSet_C(duplicate, -1);
    }
    S::mf_SliceTime(self) = AI_EvalFunc_TIMEGet_C();
    if (S::mi_BoneEffect(self)) {
        CutModifier(soldier, pelvis, boneValue);
        CutModifier(soldier, bones, duplicateBoneValue);
    }
    // Shown last, after its shapes are hidden and its action is set, so the duplicate does not
    // appear as a second whole soldier.
    if (duplicate) AI_EvalFunc_OBJHiddenSet_C(duplicate, 0);
}

// The halves fall until the pelvis's dissolve is through or the soldier's action ends.
void SliceFalling(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *pelvis = Pelvis();
    // Without a pelvis the progress stays 0, so only the end of the action can finish the fall.
    const float progress = pelvis ? AI_EvalFunc_MDFType28ParamGet_C(pelvis, kEffectKey, kProgress) : 0.0f;
    // Clearing the flag makes this happen once: from 0.75 on, later calls skip it. It also turns
    // off the other procedures that test the bone effect, such as BonesReady.
    if (progress >= kIdleAt && S::mi_BoneEffect(self)) {
        Enemy_fn_StopAndIdle(soldier);
        S::mi_BoneEffect(self) = 0;
    }
    // Only a progress of exactly 1 ends the fall this way, and only this way clears collision flag
    // 32; ending by the action leaves that flag as it is.
    if (progress == 1.0f) {
        AI_EvalFunc_COLZoneFlagsSetMask_C(soldier, 0, kCollisionFlag32);
        S::mi_SliceStep(self) = kDone;
    }
    if (AI_EvalFunc_ACTActionFinished_C(soldier)) S::mi_SliceStep(self) = kDone;
}

void BoneValue(OBJ_tdst_GameObject *object, int32_t number, float value) {
    AI_EvalFunc_MDFType28ParamSet_C(object, kEffectKey, number, value);
}

// The bone parameters act only with the bone effect and an object to carry them.
bool BonesReady(OBJ_tdst_GameObject *object) {
    // A disabled effect is a normal case and returns without a trace; only a missing object with
    // the effect on is reported.
    if (!S::mi_BoneEffect(Self())) return false;
    if (!object) AIModel_Trace("AI Error: Invalid Bone");
    return object != nullptr;
}

// Splits the range into length (2), what is left up to x (3) and base (4). With length 4 and base
// 1, x = 10.2 gives 5.2 for parameter 3; x = 3 gives -2 when signed and 0 otherwise.
void BoneRange(OBJ_tdst_GameObject *object, float x, bool signedRange) {
    AI_tdst_Instance *self = Self();
    if (!BonesReady(object)) return;
    const float length = S::mf_BoneLength(self), base = S::mf_BoneBase(self);
    const float reach = x - (length + base);
    BoneValue(object, 2, length);
    BoneValue(object, 3, signedRange || reach > 0.0f ? reach : 0.0f);
    BoneValue(object, 4, base);
}

// A destroy that does not complete (the object was the running one) stops the clean-up.
bool Destroyed(uint32_t &reference) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(reference);
    // A reference that resolves to nothing counts as destroyed, so a repeated clean-up passes over
    // objects that have already gone.
    if (!object) return true;
    if (OBJ_Destroy_C(object) != kDestroyDone) return false;
    // Cleared only after a completed destroy, so that a later clean-up can still find an object
    // that resisted.
    reference = 0;
    return true;
}

constexpr int32_t kParticleOff = 0x40000, kStopMessage = 111;
// Entries of the effect object: 1 and 2 are the shapes to hide, and 2 also carries the type-23 key
// that is dimmed; 3 is its particles.
constexpr int32_t kEffectShapes[] = {1, 2}, kEffectParticles = 3;

} // namespace

int VellMan_SliceTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    // The layout is checked before any slot is touched, since the steps below read and write the
    // instance's words directly.
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    // A reference into the slot, so what SliceFalling writes there and what is assigned here are
    // the same value.
    int32_t &step = S::mi_SliceStep(self);
    switch (step) {
    case 0:
    case kStart:
        SliceStart(soldier);
        step = kSplit;
        break;
    case kSplit:
        Split(soldier);
        step = kFalling;
        break;
    case kFalling:
        SliceFalling(soldier);
        break;
    case kDone:
        VellEnemy_fn_Reset(soldier, 0);
        break;
    default:
        break;
    }
    return AIModel_C_TrackDone;
}

// Uses the one beam object found by its key rather than creating one. A side outside 1, 2, 3 and 5
// returns before the slot and the start time change.
void Enemy_fn_StartSliceBeam(OBJ_tdst_GameObject *soldier, int32_t side) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    if (S::mo_SliceBeam(self)) AIModel_Trace("AI Error: Slice Beam already used");
    if (side != 1 && side != 2 && side != 3 && side != 5) return;
    OBJ_tdst_GameObject *beam = g_refs.Object(kKeyBeam);
    S::mo_SliceBeam(self) = AIModel_Ref(beam);
    if (!beam) return;
    if (OBJ_tdst_GameObject *second = AIModel_ResolveRef(S::mo_SecondShape(self)))
        AI_EvalFunc_OBJMatrixCopy_C(beam, second);
    // Must follow the matrix copy, which would otherwise overwrite the turn. Sides 3 and 5 keep
    // the second shape's orientation.
    if (side == 1 || side == 2) AI_EvalFunc_OBJRotateLocalY_C(beam, kQuarterTurn);
    AI_EvalFunc_MDFType23ParamSet_C(beam, kFirstKey, kIntensity, 0.0f);
    AI_EvalFunc_MDFType23ParamSet_C(beam, kFirstKey, kStrength, 0.0f);
    AI_EvalFunc_MDFType23ParamSet_C(beam, kFirstKey, kWidth, 0.2f);
    // The keys go on only after intensity and strength are zeroed, so the beam starts dark and
    // Enemy_fn_UpdateSliceBeam brings it up.
    SetAllType23Keys(beam, 1);
    // The start time is also the running flag: Enemy_fn_UpdateSliceBeam does nothing while it is
    // 0.
    S::mf_SliceBeamTime(self) = AI_EvalFunc_TIMEGet_C();
}

void Enemy_fn_UpdateSliceBeam(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (S::mf_SliceBeamTime(self) == 0.0f) return;
    const float x = AI_EvalFunc_TIMEGet_C() - S::mf_SliceBeamTime(self);
    OBJ_tdst_GameObject *beam = AIModel_ResolveRef(S::mo_SliceBeam(self));
    auto set = [beam](int32_t number, float value) {
        if (beam) AI_EvalFunc_MDFType23ParamSet_C(beam, kFirstKey, number, value);
    };
    // Rise over the first 0.15 s: at 0.075 s t is 0.5, giving intensity 0.125 and strength 1. The
    // values then hold until 0.2 s.
    if (x < 0.15f) {
        const float t = x / 0.15f;
        set(kIntensity, t * 0.25f);
        set(kStrength, t * 2.0f);
    } else if (x < 0.2f) {
        set(kIntensity, 0.25f);
        set(kStrength, 2.0f);
    } else if (x < 0.45f) {
        // Both ramps are complete at 0.4 s and hold until the beam goes: the strength peaks at 4 and the
        // intensity never turns negative.
        set(kStrength, std::fmin((x - 0.2f) / 0.2f, 1.0f) * 2.0f + 2.0f);
        // The intensity fades and the beam widens while the strength is still climbing. At 0.35 s
        // u is 0.5, so intensity is 0.125 and width 0.45, with strength at 3.5.
        if (x > 0.3f) {
            const float u = std::fmin((x - 0.3f) / 0.1f, 1.0f);
            set(kIntensity, (1.0f - u) * 0.25f);
            set(kWidth, u * 0.5f + 0.2f);
        }
    } else {
        // Zeroing the time below makes this run once per beam, even when the beam object can no
        // longer be resolved.
        SetAllType23Keys(beam, 0);
        S::mf_SliceBeamTime(self) = 0.0f;
    }
}

void Enemy_fn_StartBoneDissolve(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!object) return;
    // Both ends are included, so first = 2 and last = 4 switches off keys 2, 3 and 4; first above
    // last switches off none.
    const int32_t first = S::mi_DissolveKeyFirst(self), last = S::mi_DissolveKeyLast(self);
    if (S::mi_WoundsEnabled(self) && first <= last && AI_EvalFunc_OBJIdentityFlagsTest_C(object, kWoundKeysFlag))
        for (int32_t key = first; key <= last; ++key) AI_EvalFunc_MDFType23KeyEnable_C(object, key, 0);
    if (!S::mi_BoneEffect(self)) return;
    // Comes after the loop so that key 0 ends up on even when the wound range includes it.
    AI_EvalFunc_MDFType23KeyEnable_C(object, 0, 1);
    for (const BoneSetting &p : kDissolve) BoneValue(object, p.number, p.value);
    // Random per call, so that two dissolves need not look the same.
    BoneValue(object, 9, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
    AI_EvalFunc_MDFType28FlagSet_C(object, kEffectKey, kFlagDissolve, 1);
    BoneRange(object, kBoneReach, false);
    AI_EvalFunc_MATLayerActiveSet_C(object, kMaterial, kBoneTexture, 1);
}

// Negative reach is cut to 0, so an x inside length plus base leaves parameter 3 at 0.
void Enemy_fn_SetBoneParams(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object, float x) {
    S::Procedure scope(soldier);
    BoneRange(object, x, false);
}

// Keeps a negative reach, so parameter 3 can fall below 0 when x is less than length plus base.
void Enemy_fn_SetBoneParamsSigned(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object, float x) {
    S::Procedure scope(soldier);
    BoneRange(object, x, true);
}

// Parameter 4 goes back to the base rather than 0, matching what BoneRange writes there.
void Enemy_fn_ClearBoneParams(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object) {
    S::Procedure scope(soldier);
    if (!BonesReady(object)) return;
    BoneValue(object, 2, 0.0f);
    BoneValue(object, 3, 0.0f);
    BoneValue(object, 4, S::mf_BoneBase(Self()));
}

void Enemy_fn_EndDissolve(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    OBJ_tdst_GameObject *pelvis = Pelvis();
    // These conditions guard only the modifier; the glow reset and the loss of life and reserve
    // below happen in any case.
    if (S::mf_DissolveDeath(self) > 0.0f && S::mi_BoneEffect(self) && pelvis) {
        AI_EvalFunc_MDFType28Start_C(pelvis, kEffectKey, kCutAction);
        OBJ_tdst_GameObject *hero = g_refs.Object(kKeyHero);
        const AI_tdst_Instance *heroVars = hero ? AI_InstanceOf(hero) : nullptr;
        // The hero's instance is read as a SlotsVantor only if that layout fits; otherwise the
        // modifier gets a null object.
        const bool fits = heroVars && SlotsVantor::Fits(heroVars);
        AI_EvalFunc_MDFType28ObjectSet_C(pelvis, kEffectKey, 0,
                                         fits ? AIModel_ResolveRef(SlotsVantor::mo_SecondWeapon(heroVars)) : nullptr);
    }
    Enemy_fn_ResetWeaponGlow(soldier);
    S::mi_Life(self) = 0;
    S::mi_ReservePoints(self) = 0;
}

void Enemy_fn_ShareShapeMaterial(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *source,
                                 OBJ_tdst_GameObject *owner) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kShapes; ++i) {
        const int32_t entry = S::mi_ShapeTable(self, i);
        // Zero or negative entries are unused places in the table and are skipped without a trace;
        // a positive entry that the source lacks is reported.
        if (entry <= 0) continue;
        OBJ_tdst_GameObject *shape = source ? AI_EvalFunc_FindEntry_C(source, entry) : nullptr;
        if (shape)
            AI_EvalFunc_MATCopyFrom_C(shape, owner);
        else
            AIModel_Trace("AI Error: The Shape doed not owned the channel wanted");
    }
}

void Enemy_fn_HideShapeSet(OBJ_tdst_GameObject *soldier, int32_t set, OBJ_tdst_GameObject *source) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (set < 0 || set >= kShapeSets) {
        AIModel_Trace("AI Error: Invalid Shape Selection");
        return;
    }
    if (!source) {
        AIModel_Trace("AI Error: Invalid Source Object");
        return;
    }
    for (int32_t i = 0; i < kShapesPerSet; ++i) {
        // The position within the set comes first and the set second; swapping them would run past
        // the four places per set.
        const int32_t entry = S::mi_ShapeSets(self, i, set);
        if (entry <= 0) continue;
        if (OBJ_tdst_GameObject *shape = AI_EvalFunc_FindEntry_C(source, entry))
            AI_EvalFunc_OBJHiddenSet_C(shape, 1);
        else
            AIModel_Trace("AI Error: The Shape doed not owned the channel wanted");
    }
}

// The order of the early returns matters: if an object cannot be destroyed, those after it stay
// untouched, and a later call passes the cleared slots and carries on from there. Life and reserve
// are zeroed once the spawned object is gone, even if a later one resists.
void Enemy_fn_DestroyExtraObjects(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The particles' reference object is cleared before the destroy, and likewise for the effect
    // object's particles below.
    if (OBJ_tdst_GameObject *spawned = AIModel_ResolveRef(S::mo_SpawnedObject(self)))
        AI_EvalFunc_GFXParticleRefObjectSet_C(spawned, nullptr);
    if (!Destroyed(S::mo_SpawnedObject(self))) return;
    S::mi_Life(self) = 0;
    S::mi_ReservePoints(self) = 0;
    if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_EffectObject(self)))
        if (OBJ_tdst_GameObject *particles = AI_EvalFunc_FindEntry_C(effect, kEffectParticles))
            AI_EvalFunc_GFXParticleRefObjectSet_C(particles, nullptr);
    if (!Destroyed(S::mo_EffectObject(self))) return;
    if (!Destroyed(S::mo_SliceObject(self))) return;
    // The bones belong to the duplicate, so their reference is dropped only once the duplicate is
    // destroyed.
    S::mo_SliceBones(self) = 0;
}

void Enemy_fn_HideEffectObjects(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_EffectObject(self));
    if (effect) {
        if (OBJ_tdst_GameObject *shape = AI_EvalFunc_FindEntry_C(effect, kEffectShapes[1]))
            for (int32_t number : {kIntensity, kStrength, kWidth})
                AI_EvalFunc_MDFType23ParamSet_C(shape, kFirstKey, number, 0.0f);
    }
    // Sent whether or not the effect object exists, which is why the test of effect comes after
    // it.
    if (OBJ_tdst_GameObject *follow = AIModel_ResolveRef(S::mo_FollowObject(self)))
        AI_EvalFunc_MSGSendSimple_C(follow, kStopMessage, 0);
    if (!effect) return;
    for (int32_t entry : kEffectShapes)
        if (OBJ_tdst_GameObject *shape = AI_EvalFunc_FindEntry_C(effect, entry)) AI_EvalFunc_OBJHiddenSet_C(shape, 1);
    if (OBJ_tdst_GameObject *particles = AI_EvalFunc_FindEntry_C(effect, kEffectParticles))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(particles, kParticleOff, 0);
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{VellMan_C_SliceTrackKey, VellMan_SliceTrack}};
// The word count comes from the same layout the track checks with Fits, so the two stay in step
// when the layout changes.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManSlice_Register() { AI_RegisterCompiledList(&g_list); }
