// Object flag built-ins: control flags, the extended record's flag words,
// identity flags and header bytes.
#include <algorithm>
#include <cmath>

#include "ai/ai_world.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcontrol.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFsoundzone.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// Bits 8 to 15 of the control flag word, the part that the ScriptBits functions below work on.
constexpr uint32_t kScriptBits = 0xFF00u;
// Bits 2 and 3, the two that StatusInitBitsSet may turn on.
constexpr uint8_t kStatusInitBits = 0x0C;
constexpr uint16_t kExtFlagRadiusComputed = 0x8;

// The clear is applied before the set, so a bit in both masks ends up set: old 0x0F, set 0x11 and
// clear 0x03 give 0x1D. Callers with narrower fields cut the result to their width.
uint32_t Masked(uint32_t old, int32_t setMask, int32_t clearMask) {
    return uint32_t(setMask) | (old & ~uint32_t(clearMask));
}

OBJ_tdst_Extended *Ext(OBJ_tdst_GameObject *object) { return object ? object->pst_Extended : nullptr; }

// Sets or clears one run-time control bit through OBJ_SetControlFlags; false
// when the bit already said so.
bool SwitchControl(OBJ_tdst_GameObject *object, uint32_t bit, bool on) {
    const uint32_t upper = object->ul_ControlFlags & AI_C_ControlFlagsUpper;
    // Leaving early skips OBJ_SetControlFlags when nothing would change. OBJDisable relies on the
    // false result to run its side effects on a real change alone.
    if (bool(upper & bit) == on) return false;
    // Just the bits within AI_C_ControlFlagsUpper are handed over; the lower ones are left out of
    // the request.
    OBJ_SetControlFlags(object, on ? upper | bit : upper & ~bit);
    return true;
}

int32_t ControlLowGet(OBJ_tdst_GameObject *object) { return object ? int32_t(object->ul_ControlFlags & 0xFFFF) : 0; }

void ScriptBitsSetMask(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (!object) return;
    uint32_t &word = object->ul_ControlFlags;
    // Both masks are cut to bits 8 to 15, and the other bits of the word are carried over. Word
    // 0x31200 with set 0x0105 and clear 0x0200 becomes 0x31100: the 0x05 is dropped. The word is
    // written directly, without OBJ_SetControlFlags.
    word = (word & ~kScriptBits) | (Masked(word, setMask & kScriptBits, clearMask & kScriptBits) & kScriptBits);
}
int32_t ScriptBitsGet(OBJ_tdst_GameObject *object) { return object ? int32_t(object->ul_ControlFlags & kScriptBits) : 0; }
int32_t ScriptBitsTest(OBJ_tdst_GameObject *object, int32_t mask) {
    return object && (object->ul_ControlFlags & uint32_t(mask) & kScriptBits) ? 1 : 0;
}
int32_t ScriptBitsToggle(OBJ_tdst_GameObject *object, int32_t mask) {
    if (!object) return 0;
    object->ul_ControlFlags ^= uint32_t(mask) & kScriptBits;
    // This returns the whole control word after the toggle, not just bits 8 to 15 as ScriptBitsGet
    // does.
    return int32_t(object->ul_ControlFlags);
}

int32_t FlagsGet(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = Ext(object);
    return ext ? ext->uw_CustomBits : 0;
}
int32_t FlagsTest(OBJ_tdst_GameObject *object, int32_t mask) {
    // Reduces the matching bits to 0 or 1 for the script, while the function it calls returns the
    // bits themselves.
    return AI_EvalFunc_OBJFlagsTest_C(object, mask) ? 1 : 0;
}
int32_t FlagsToggle(OBJ_tdst_GameObject *object, int32_t mask) {
    OBJ_tdst_Extended *ext = Ext(object);
    if (!ext) return 0;
    // The mask is cut to 16 bits first, so 0x10001 toggles bit 0 alone. The result is the word
    // after the toggle.
    ext->uw_CustomBits ^= uint16_t(mask);
    return ext->uw_CustomBits;
}
void RadiusSquaredSet(OBJ_tdst_GameObject *object, float value) {
    // Stores the value as given and leaves kExtFlagRadiusComputed as it was;
    // OBJRadiusSquaredCompute is what sets that flag.
    if (OBJ_tdst_Extended *ext = Ext(object)) ext->f_RadiusSquared = value;
}

int32_t IdentityFlagsGet(OBJ_tdst_GameObject *object) { return object ? int32_t(object->ul_IdentityFlags) : 0; }

void StatusBitsSetMask(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    // The result is cut to the 8 bits of the field, so mask bits from 8 upwards have no effect.
    if (object) object->uc_StatusFlags = uint8_t(Masked(object->uc_StatusFlags, setMask, clearMask));
}
void StatusInitBitsSet(OBJ_tdst_GameObject *object, int32_t mask) {
    // This can add bits but not clear them, and a mask of 0xFF still adds no more than 0x0C.
    if (object) object->uc_StatusFlags |= uint8_t(mask) & kStatusInitBits;
}
int32_t StatusBitsGet(OBJ_tdst_GameObject *object) {
    // Sign-extended, so a byte of 0x80 reads as -128, unlike the user bits, which read as 0 to
    // 255.
    return object ? int32_t(static_cast<int8_t>(object->uc_StatusFlags)) : 0;
}
// The factor is about 1/255, which maps the byte to 0..1: 255 gives 1.0 and 128 about 0.502.
float DrawnSizeGet(OBJ_tdst_GameObject *object) { return object ? object->uc_DisplaySize * 0.003921569f : 0.0f; }
float DistanceByteGet(OBJ_tdst_GameObject *object) {
    if (!object) return 0.0f;
    const int b = object->uc_DistanceByte;
    // Two linear ranges, fine steps of 8 below 128 and coarse steps of 64 from there on.
    // Subtracting 112 makes them meet: 127 gives 1016, 128 gives 16 * 64 = 1024 and 255 gives
    // 9152.
    return float(b < 128 ? b * 8 : (b - 112) * 64);
}

} // namespace

// The object must not be null, as its flags are read at once.
void AI_DropScriptLink(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return;
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(object);
    // An object with an initial father keeps its link; so does any object while there is no
    // current world.
    if (!h || h->pst_InitialFather || !WOR_gpst_CurrentWorld) return;
    // The update has to come first, while the object still has its hierarchy link.
    OBJ_HierarchyUpdateGlobal(object);
    WOR_DropHierarchyLink(WOR_gpst_CurrentWorld, object);
}

int32_t AI_EvalFunc_OBJControlFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (!object) return 0;
    // The old bits are limited to AI_C_ControlFlagsUpper before the new set bits are added, and a
    // bit in both masks ends up set. The value returned is what OBJ_SetControlFlags reports, cut
    // to the same range.
    const uint32_t flags =
        uint32_t(setMask) | (object->ul_ControlFlags & ~uint32_t(clearMask) & AI_C_ControlFlagsUpper);
    return int32_t(OBJ_SetControlFlags(object, flags) & AI_C_ControlFlagsUpper);
}

int32_t AI_EvalFunc_OBJControlFlagsGet_C(OBJ_tdst_GameObject *object) {
    return object ? int32_t(object->ul_ControlFlags & AI_C_ControlFlagsUpper) : 0;
}

int32_t AI_EvalFunc_OBJHiddenSet_C(OBJ_tdst_GameObject *object, int32_t flag) {
    if (!object) return 0;
    SwitchControl(object, OBJ_C_ControlFlag_ForceInvisible, flag != 0);
    // Read back from the object, so the result is right whether or not the switch changed
    // anything.
    return int32_t(object->ul_ControlFlags & AI_C_ControlFlagsUpper);
}

void AI_EvalFunc_OBJDisable_C(OBJ_tdst_GameObject *object, int32_t flag) {
    if (!object) return;
    if (flag) {
        // The link is dropped just on the change from enabled to disabled; disabling an object
        // twice does not do it again.
        if (SwitchControl(object, OBJ_C_ControlFlag_ForceInactive, true)) AI_DropScriptLink(object);
        return;
    }
    // The callbacks need a real change from disabled to enabled, an object with AI, and one not
    // yet marked as activated. The switch runs first, so the flags tested after it are those left
    // by OBJ_SetControlFlags.
    if (SwitchControl(object, OBJ_C_ControlFlag_ForceInactive, false) &&
        (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) && !(object->uc_MiscFlags & OBJ_C_MiscFlag_Activated)) {
        // Callback 5 runs before callback 4; keep this order.
        AI_RunCallback(object, 5);
        AI_RunCallback(object, 4);
    }
}

void AI_EvalFunc_OBJFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    // Without an extended record the call does nothing; no record is created for it.
    if (OBJ_tdst_Extended *ext = Ext(object)) ext->uw_CustomBits = uint16_t(Masked(ext->uw_CustomBits, setMask, clearMask));
}

int32_t AI_EvalFunc_OBJFlagsTest_C(OBJ_tdst_GameObject *object, int32_t mask) { return FlagsGet(object) & mask; }

void AI_EvalFunc_OBJExtFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (OBJ_tdst_Extended *ext = Ext(object)) ext->uw_Flags = uint16_t(Masked(ext->uw_Flags, setMask, clearMask));
}

void AI_EvalFunc_OBJRadiusSquaredCompute_C(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = Ext(object);
    if (!ext) return;
    // The sum starts at 8, so an object without a box gets 8 and not 0.
    float squared = 8.0f;
    // A sphere counts as a point at the object's position.
    if (object->pst_BV && OBJ_BV_GetType(object->pst_BV) == OBJ_C_BV_AABBox)
        for (int axis = 0; axis < 3; ++axis) {
            // The larger distance of the two box sides on this axis, measured from the object's
            // origin. For corners (-1, -2, -3) and (2, 1, 1) these are 2, 2 and 3, so the stored
            // result is 8 + 4 + 4 + 9 = 25.
            const float far = std::max(std::fabs(object->pst_BV[axis]), std::fabs(object->pst_BV[axis + 3]));
            squared += far * far;
        }
    ext->f_RadiusSquared = squared;
    ext->uw_Flags |= kExtFlagRadiusComputed;
}

void AI_EvalFunc_OBJTimeFactorSet_C(OBJ_tdst_GameObject *object, float factor) {
    if (OBJ_tdst_Extended *ext = Ext(object)) ext->f_TimeFactor = factor;
}

float AI_EvalFunc_OBJTimeFactorGet_C(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = Ext(object);
    // Without an extended record the factor reads as the neutral 1.0 rather than 0.
    return ext ? ext->f_TimeFactor : 1.0f;
}

int32_t AI_EvalFunc_OBJIdentityFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (!object) return 0;
    const uint32_t old = object->ul_IdentityFlags;
    // The field is not written here: OBJ_ChangeIdentityFlags receives both the new and the old
    // word and makes the change.
    return OBJ_ChangeIdentityFlags(object, Masked(old, setMask, clearMask), old);
}

int32_t AI_EvalFunc_OBJIdentityFlagsTest_C(OBJ_tdst_GameObject *object, int32_t mask) {
    return object && (object->ul_IdentityFlags & uint32_t(mask)) ? 1 : 0;
}

int32_t AI_EvalFunc_OBJUserBitsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    // -1 cannot be mistaken for a result, since the byte returned below is between 0 and 255.
    if (!object) return -1;
    object->uc_KindBits = uint8_t(Masked(object->uc_KindBits, setMask, clearMask));
    return object->uc_KindBits;
}

int32_t AI_EvalFunc_OBJUserBitsGet_C(OBJ_tdst_GameObject *object) { return object ? object->uc_KindBits : 0; }

void AI_EvalFunc_MDFDisable_C(OBJ_tdst_GameObject *object, int32_t type, int32_t instance, int32_t flag) {
    // The negative test comes before the cast, and the upper bound keeps the type below
    // MDF_C_NumberOfTypes.
    if (!object || type < 0 || uint32_t(type) >= MDF_C_NumberOfTypes) return;
    auto turn = [flag](MDF_tdst_Modifier *m) {
        if (!flag) {
            m->ul_Flags &= ~MDF_C_Flag_Disabled;
            return;
        }
        // A modifier of this type is made to leave its zone before the disabled flag is set.
        // Enabling has no such step and just clears the flag.
        if (m->pst_Type && m->pst_Type->ul_Id == MDF_C_Type15) MDF_SoundZone_ForceLeave(m);
        m->ul_Flags |= MDF_C_Flag_Disabled;
    };
    // An instance of -1 means all modifiers of the type; another value picks a single one, and
    // nothing happens if it is not found.
    if (instance != -1) {
        if (MDF_tdst_Modifier *m = MDF_FindModifier(object, uint32_t(type), 0, uint32_t(instance))) turn(m);
        return;
    }
    // Counts n up from 0 until the lookup returns null, which ends the loop.
    for (uint32_t n = 0; MDF_tdst_Modifier *m = MDF_FindModifier(object, uint32_t(type), 1, n); ++n) turn(m);
}

void AI_EvalFunc_OBJGroupHiddenSet_C(OBJ_tdst_GameObject *object, int32_t flag) {
    GRP_ForEachMemberOf(object, [flag](OBJ_tdst_GameObject *m) { AI_EvalFunc_OBJHiddenSet_C(m, flag); });
}

void AI_EvalFunc_OBJGroupDisable_C(OBJ_tdst_GameObject *object, int32_t flag) {
    // Each member goes through the single-object function, so link drops and callbacks depend on
    // that member's own change of state.
    GRP_ForEachMemberOf(object, [flag](OBJ_tdst_GameObject *m) { AI_EvalFunc_OBJDisable_C(m, flag); });
}

int32_t AI_EvalFunc_OBJCobFlagTest_C(OBJ_tdst_GameObject *object) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !Ext(object) || !Ext(object)->pst_Collision)
        return 0;
    const COL_tdst_ColMap *map = Ext(object)->pst_Collision->pst_CobMap;
    const COL_tdst_Cob *first = map && map->uc_NbCobs && map->dpst_Cob ? map->dpst_Cob[0] : nullptr;
    // Just the first entry is tested, and the result is the bit itself: 2 when set, not 1.
    return first ? first->uc_Flags & 0x2 : 0;
}

AI_tdst_Node *AI_EvalFunc_OBJControlFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJControlFlagsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJControlFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJControlFlagsGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJControlLowGet(AI_tdst_Node *node) { return MakeEvaluator<&ControlLowGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJHiddenSet(AI_tdst_Node *node) {
    // The lambda discards the returned flags, so the evaluator is built on a function without a
    // result.
    return MakeEvaluator<[](OBJ_tdst_GameObject *o, int32_t flag) { AI_EvalFunc_OBJHiddenSet_C(o, flag); }, Obj, Int>(
        node);
}
AI_tdst_Node *AI_EvalFunc_OBJDisable(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJDisable_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&ScriptBitsSetMask, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsGet(AI_tdst_Node *node) { return MakeEvaluator<&ScriptBitsGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsTest(AI_tdst_Node *node) {
    return MakeEvaluator<&ScriptBitsTest, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsToggle(AI_tdst_Node *node) {
    return MakeEvaluator<&ScriptBitsToggle, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJFlagsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJFlagsGet(AI_tdst_Node *node) { return MakeEvaluator<&FlagsGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJFlagsTest(AI_tdst_Node *node) { return MakeEvaluator<&FlagsTest, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_OBJFlagsToggle(AI_tdst_Node *node) { return MakeEvaluator<&FlagsToggle, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_OBJExtFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJExtFlagsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJRadiusSquaredSet(AI_tdst_Node *node) {
    return MakeEvaluator<&RadiusSquaredSet, Obj, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJRadiusSquaredCompute(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJRadiusSquaredCompute_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJTimeFactorSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJTimeFactorSet_C, Obj, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJTimeFactorGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJTimeFactorGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJIdentityFlagsSetMask(AI_tdst_Node *node) {
    // The result of the change is discarded here too, so the script receives none.
    return MakeEvaluator<[](OBJ_tdst_GameObject *o, int32_t s, int32_t c) { AI_EvalFunc_OBJIdentityFlagsSetMask_C(o, s, c); },
                         Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJIdentityFlagsTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJIdentityFlagsTest_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJIdentityFlagsGet(AI_tdst_Node *node) { return MakeEvaluator<&IdentityFlagsGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJUserBitsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJUserBitsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJUserBitsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJUserBitsGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFDisable(AI_tdst_Node *node) {
    return MakeEvaluator<[](OBJ_tdst_GameObject *o, int32_t type, int32_t instance, int32_t flag) {
        // Objects without a modifier chain are left out here, before the lookup by type; the
        // function itself does not make this test.
        if (MDF_GetChain(o)) AI_EvalFunc_MDFDisable_C(o, type, instance, flag);
    },
                         Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJGroupHiddenSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJGroupHiddenSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJGroupDisable(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJGroupDisable_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJCobFlagTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJCobFlagTest_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJStatusBitsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&StatusBitsSetMask, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJStatusInitBitsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&StatusInitBitsSet, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJStatusBitsGet(AI_tdst_Node *node) { return MakeEvaluator<&StatusBitsGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJDrawnSizeGet(AI_tdst_Node *node) { return MakeEvaluator<&DrawnSizeGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJDistanceByteGet(AI_tdst_Node *node) { return MakeEvaluator<&DistanceByteGet, Obj>(node); }
