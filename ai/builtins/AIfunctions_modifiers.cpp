// Modifier built-ins: every row finds its modifier through one twin. The
// scripts' names (with the twins and operations other code knows them by) and
// the built twins they are:
//   MDFType9ValueSet          AI_EvalFunc_MDFType9WidthSet_C (an entry is a trail element, its id the attachment index)
//   MDFType9ResultGet         AI_EvalFunc_MDFType9MaterialGet_C
//   MDF_Type10Hit             AI_EvalFunc_MDFBoneChainWeightImpulse_C
//   MDF_Type10Push            AI_EvalFunc_MDFBoneChainImpulse_C
//   MDF_Type10Drain           AI_EvalFunc_MDFBoneChainWeight_C
//   MDF_Type10Clear           AI_EvalFunc_MDFBoneChainWeightsClear_C
//   MDFType10Disable          AI_EvalFunc_MDFBoneChainFlagsSet_C
//   MDFType18ObjectGet (AI_EvalFunc_MDFType18ObjectGet_C)  AI_EvalFunc_MDFClothColliderGet_C
//   MDFType18MeanOffset (AI_EvalFunc_MDFType18MeanOffset_C)  AI_EvalFunc_MDFClothMeanOffsetGet_C
//   MDFType18VectorsSet (AI_EvalFunc_MDFType18VectorsSet_C)  AI_EvalFunc_MDFClothWindSet_C
//   MDFType18Reset (AI_EvalFunc_MDFType18Reset_C, MDF_Type18Reset)  AI_EvalFunc_MDFClothReset_C
//   MDFType25VectorGet (AI_EvalFunc_MDFType25VectorGet_C)  AI_EvalFunc_MDFType25PoseGet_C
//   MDFType29ObjectAdd        AI_EvalFunc_MDFRopeBridgeStanderAdd_C
//   MDFType31* and MDFType23*, MDFType28* under their own names (AItype31.h, AImodifiers.h)
//   MDFType11WordSet, GroupIntSet, GroupSet  AI_EvalFunc_MDFType11ValueSet_C: the five script
//                             parameters in data order are the size, second scale, height, jitter and
//                             offset amount; a group record is a layer (material number, size, size
//                             variance, second value)
//   MDFRopeStart (AI_EvalFunc_MDFRopeStart_C, MDF_RopeStart)  AI_EvalFunc_MDFRopeSetSwing_C
//   MDFRopeProgressGet (AI_EvalFunc_MDFRopeProgressGet_C)  AI_EvalFunc_MDFRopeSwingAmplitudeGet_C
//   MDFRopeRatioGet (AI_EvalFunc_MDFRopeRatioGet_C)  AI_EvalFunc_MDFRopeSwingRampGet_C
//   MDFRopeTravelRatioGet (AI_EvalFunc_MDFRopeTravelRatioGet_C)  AI_EvalFunc_MDFRopeSwingValueGet_C (the angle over ramp x amplitude, signed)
//   MDFRopeSignedGet (AI_EvalFunc_MDFRopeSignedGet_C)  AI_EvalFunc_MDFRopeSwingSpeedGet_C
//   MDFRopeMove (MDF_RopeMove)  AI_EvalFunc_MDFRopeMove_C
//   MDFRopeSimWordGet (Shared_GetWord2)  AI_EvalFunc_MDFRopeSwingTurnedGet_C
//   MDFRopeOrient (AI_EvalFunc_MDFRopeOrient_C, MDF_RopeOrient)  AI_EvalFunc_MDFRopeSetDirection_C
//   MDFRopeGrab (MDF_RopeGrab)  AI_EvalFunc_MDFRopeGrab_C
//   MDFRopeRelease            AI_EvalFunc_MDFRopeRelease_C
//   MDFRopeStateGet (AI_EvalFunc_MDFRopeStateGet_C)  AI_EvalFunc_MDFRopeIsTurning_C
//   MDFRopeGripState (MDF_RopeGripState)  AI_EvalFunc_MDFRopeGripState_C
//   MDFRopeReset (MDF_RopeReset)  AI_EvalFunc_MDFRopeReset_C, which is AI_EvalFunc_MDFRopeDrop_C (MDF_Rope_Drop)
//   MDFRopeLengthGet          AI_EvalFunc_MDFRopeLengthGet_C
//   MDFRopeValueGet (MDF_RopeGripObject)  AI_EvalFunc_MDFRopeValueGet_C; MDF_RopeData is MDF_Rope_Find
//   MDFRopeIntSet (AI_EvalFunc_MDFRopeIntSet_C)  AI_EvalFunc_MDFRopeTurnGainSet_C
//   MDFRopeGripWithin (MDF_RopeGripWithin)  AI_EvalFunc_MDFRopeGripWithin_C
//   MDFRopeHold (AI_EvalFunc_MDFRopeHold_C)  AI_EvalFunc_MDFRopeSwingPauseSet_C
//   MDFRopeFloatGet (AI_EvalFunc_MDFRopeFloatGet_C)  AI_EvalFunc_MDFRopeTurnSpeedGet_C
//   MDFRopeGripOffsetAdd (AI_EvalFunc_MDFRopeGripOffsetAdd_C, MDF_RopeGripOffsetAdd)  AI_EvalFunc_MDFRopeForceAdd_C
//   OBJTeleport, OBJPosSetOther  AI_EvalFunc_OBJTeleport_C, AI_EvalFunc_OBJPosSet_C
#include "ai/builtins/AImodifier_builtins.h"

#include "ai/AIfactory.h"
#include "ai/builtins/AIcloth.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIropes.h"
#include "ai/builtins/AIsurfacesprites.h"
#include "ai/builtins/AItype31.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFbonechain.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFtrail.h"

namespace {

// Compared with the type record's ul_Id in EachBoneChain; kChainIKType goes to MDF_FindModifier
// instead.
constexpr uint32_t kBoneChainType = 10;
constexpr uint32_t kChainIKType = 25;

// Every trail of the identifier (-1: all) on the object, then on each bone of its skeleton, until visit says stop.
template <class Visit> void EachTrail(OBJ_tdst_GameObject *object, int32_t identifier, Visit visit) {
    // A null object ends the walk before any visit, so the trail twins need no null test of their
    // own.
    if (!object) return;
    // Walks one object's modifier chain. It returns false once visit asks to stop, so that the
    // outer walk can end too.
    auto onObject = [&](OBJ_tdst_GameObject *o) {
        for (MDF_tdst_Modifier *m = MDF_GetChain(o); m; m = m->pst_Next) {
            if (m->pst_Type->ul_Id != MDF_C_TrailType) continue;
            auto *trail = static_cast<MDF_tdst_TrailData *>(m->p_Data);
            // With -1 a trail whose data is null is still passed on, so each visitor has to cope
            // with a null trail. With a specific identifier such a trail is skipped, as there is
            // nothing to compare.
            if (identifier != -1 && (!trail || trail->ul_Identifier != uint32_t(identifier))) continue;
            // The modifier goes along with its data because the disabled flag sits on the
            // modifier, while widths and the material key sit in the data.
            if (!visit(m, trail)) return false;
        }
        return true;
    };
    // The object's own trails come before those of its bones, so a search that stops at the first
    // match prefers them.
    if (!onObject(object)) return;
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    // An object without animation data gives a null skeleton, which goes on to GRP_SlotCount; the
    // loop relies on that counting as no slots.
    const GRP_tdst_Group *skeleton = anim ? anim->pst_Skeleton : nullptr;
    // The slot count is read once, before the first bone. Empty slots are passed over, and a stop
    // asked for on one bone ends the whole walk, not just that bone's chain.
    for (uint32_t i = 0, n = GRP_SlotCount(skeleton); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = GRP_GetObject(skeleton, i); bone && !onObject(bone)) return;
}

// Every bone chain of the object's chain, in chain order.
template <class Visit> void EachBoneChain(OBJ_tdst_GameObject *object, Visit visit) {
    // Modifiers without data are visited as well, which suits a visitor that touches flags alone;
    // EachChainOfPoint adds the data test for those that need it. Unlike EachTrail, this walk
    // cannot be stopped early.
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->pst_Type->ul_Id == kBoneChainType) visit(m);
}

// The bone chains a point object hangs in: its father's.
template <class Visit> void EachChainOfPoint(OBJ_tdst_GameObject *point, Visit visit) {
    // The bone chain modifier is looked up on the father, not on the point, so a point without a
    // father has no effect. When the father carries several bone chains, visit runs for each one
    // that has data.
    if (OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(point))
        EachBoneChain(father, [&](MDF_tdst_Modifier *m) {
            if (m->p_Data) visit(static_cast<MDF_tdst_BoneChainData *>(m->p_Data));
        });
}

} // namespace

// The switch works on the modifier's flags, so with identifier -1 it also reaches trails that have
// no data yet.
void AI_EvalFunc_MDFType9Enable_C(OBJ_tdst_GameObject *object, int32_t identifier, int32_t enable) {
    EachTrail(object, identifier, [&](MDF_tdst_Modifier *m, MDF_tdst_TrailData *) {
        // The stored flag has the opposite sense to the argument: a nonzero enable clears the
        // disabled bit and zero sets it. The other flag bits keep their values.
        m->ul_Flags = enable ? m->ul_Flags & ~MDF_C_Flag_Disabled : m->ul_Flags | MDF_C_Flag_Disabled;
        // Returning true carries on to the remaining trails, so several that share the identifier
        // are switched together.
        return true;
    });
}

// Both numbers accept -1 as a wildcard: identifier -1 takes in every trail of the object and its
// bones, and index -1 every element of a trail.
void AI_EvalFunc_MDFType9WidthSet_C(OBJ_tdst_GameObject *object, int32_t identifier, int32_t index, float width) {
    EachTrail(object, identifier, [&](MDF_tdst_Modifier *, MDF_tdst_TrailData *trail) {
        // The null tests are needed because EachTrail can pass a trail without data, and a trail
        // may have no element array. The index is matched against the stored ul_Index, not the
        // position in the array, and the loop goes on after a match, so elements with the same
        // index all get the width.
        for (uint32_t e = 0; trail && trail->dst_Element && e < trail->ul_NbElements; ++e)
            if (index == -1 || trail->dst_Element[e].ul_Index == uint32_t(index)) trail->dst_Element[e].f_Width = width;
        return true;
    });
}

// Reads the first matching trail that has data, the object's own before its bones'. The result is
// -1 when there is none.
int32_t AI_EvalFunc_MDFType9MaterialGet_C(OBJ_tdst_GameObject *object, int32_t identifier) {
    int32_t key = -1;
    EachTrail(object, identifier, [&](MDF_tdst_Modifier *, MDF_tdst_TrailData *trail) {
        // Returning true here means keep looking, so a trail without data does not hide a later
        // one that has a key.
        if (!trail) return true;
        key = int32_t(trail->ul_MaterialKey);
        // Stops the walk; otherwise a later trail would overwrite the key just found.
        return false;
    });
    return key;
}

// The script names the point, the chain data comes from its father, and the point is handed on
// with it so that the chain code knows where to apply the weight and impulse.
void AI_EvalFunc_MDFBoneChainWeightImpulse_C(OBJ_tdst_GameObject *point, const MATH_tdst_Vector *impulse,
                                             float weight) {
    EachChainOfPoint(point, [&](MDF_tdst_BoneChainData *d) {
        MDF_BoneChain_AddWeightAndImpulse(d, point, impulse, weight);
    });
}

void AI_EvalFunc_MDFBoneChainImpulse_C(OBJ_tdst_GameObject *point, const MATH_tdst_Vector *impulse) {
    EachChainOfPoint(point, [&](MDF_tdst_BoneChainData *d) { MDF_BoneChain_AddImpulse(d, point, impulse); });
}

// The weight is added to what the chain holds rather than replacing it;
// AI_EvalFunc_MDFBoneChainWeightsClear_C is the counterpart that clears.
void AI_EvalFunc_MDFBoneChainWeight_C(OBJ_tdst_GameObject *point, float weight) {
    EachChainOfPoint(point, [&](MDF_tdst_BoneChainData *d) { MDF_BoneChain_AddWeight(d, point, weight); });
}

// The point serves just to find the chains. It is not passed on, so the clearing covers a chain's
// weights as a whole and not this point's share.
void AI_EvalFunc_MDFBoneChainWeightsClear_C(OBJ_tdst_GameObject *point) {
    EachChainOfPoint(point, [](MDF_tdst_BoneChainData *d) { MDF_BoneChain_ClearWeights(d); });
}

void AI_EvalFunc_MDFBoneChainFlagsSet_C(OBJ_tdst_GameObject *object, int32_t bits) {
    // The disabled bit is cleared first and the given bits are then added. Passing 0 thus enables
    // the chain, and passing MDF_C_Flag_Disabled disables it. Other bits passed in are set and
    // stay set, because a later call with 0 clears the disabled bit alone.
    const auto set = [&](MDF_tdst_Modifier *m) { m->ul_Flags = uint32_t(bits) | (m->ul_Flags & ~MDF_C_Flag_Disabled); };
    if (!object) return;
    // The caller may name either the object that carries the chain or one of the points hanging
    // under it, so both the object and its father are tried. If both carry bone chains, both sets
    // change.
    EachBoneChain(object, set);
    EachBoneChain(OBJ_GetHierarchyFather(object), set);
}

// The output is zeroed before the lookup, so a null object, a missing modifier or one without data
// gives the zero vector. A caller cannot tell that from an end pose at the origin.
void AI_EvalFunc_MDFType25PoseGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    *out = {0.0f, 0.0f, 0.0f};
    const MDF_tdst_Modifier *ik = object ? MDF_FindModifier(object, kChainIKType, 1, 0) : nullptr;
    // Takes the translation of the end pose and leaves its orientation out.
    if (ik && ik->p_Data) *out = static_cast<const MDF_tdst_ChainIKData *>(ik->p_Data)->st_EndPose.T;
}

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using Vector = AI_ArgVector;
using Arg = AI_ArgObject;
using Ignored = AI_ArgIgnored;

// Does no rope work: the parameter is there to match the argument of the script row, and the
// answer is 0 whatever was passed. NullRopeWithVector does the same for two arguments.
int32_t NullRope(int32_t) { return 0; }
int32_t NullRopeWithVector(int32_t, int32_t) { return 0; }
// The script row supplies an integer while the twin takes a float, so the value is converted here;
// whole numbers up to 16777216 convert exactly.
void RopeIntTurnGain(OBJ_tdst_GameObject *bone, int32_t value) { AI_EvalFunc_MDFRopeTurnGainSet_C(bone, float(value)); }
void TeleportCalled(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    // A missing called object is dropped here, so the teleport twin is not entered with null from
    // this row.
    if (object) AI_EvalFunc_OBJTeleport_C(object, position);
}

} // namespace

// The rope rows take the object as a script argument (Arg), whereas the trail rows work on the
// called object (Obj). The types after the twin follow its parameters in order, so a change to the
// twin's signature has to be repeated here.
AI_tdst_Node *AI_EvalFunc_MDFRopeStart(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSetSwing_C, Arg, Int, Float, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeProgressGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSwingAmplitudeGet_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeTravelRatioGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSwingValueGet_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeRatioGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSwingRampGet_C, Arg>(node);
}
// The identifier comes first and the switch second; swapped, the call would still compile, as both
// are integers.
AI_tdst_Node *AI_EvalFunc_MDFType9Enable(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType9Enable_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType9ValueSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType9WidthSet_C, Obj, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType10Disable(AI_tdst_Node *node) {
    // The first number of the script call is accepted but unused, so no single chain can be picked
    // by it: the bits go to every bone chain on the object and on its father.
    return MakeEvaluator<[](OBJ_tdst_GameObject *object, int32_t, int32_t bits) {
        AI_EvalFunc_MDFBoneChainFlagsSet_C(object, bits);
    },
                         Obj, Ignored, Int>(node);
}
// The point is the script's argument here, while MDFType10Disable works on the called object.
AI_tdst_Node *AI_EvalFunc_MDFType10Hit(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFBoneChainWeightImpulse_C, Arg, Vector, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType10Push(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFBoneChainImpulse_C, Arg, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType10Drain(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFBoneChainWeight_C, Arg, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType10Clear(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFBoneChainWeightsClear_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType18ObjectGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFClothColliderGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeSignedGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSwingSpeedGet_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeMove(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeMove_C, Arg, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeSimWordGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSwingTurnedGet_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeOrient(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSetDirection_C, Arg, Vector, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeGrab(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeGrab_C, Arg, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeRelease(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeRelease_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeStateGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeIsTurning_C, Arg>(node);
}
// Answers 0 through NullRope, so a script that tests the result sees false.
AI_tdst_Node *AI_EvalFunc_MDFRopeNull(AI_tdst_Node *node) { return MakeEvaluator<&NullRope, Ignored>(node); }
AI_tdst_Node *AI_EvalFunc_MDFRopeNull2(AI_tdst_Node *node) {
    return MakeEvaluator<&NullRopeWithVector, Ignored, Ignored>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeGripState(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeGripState_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeReset(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeReset_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeLengthGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeLengthGet_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeValueGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeValueGet_C, Arg>(node);
}
// Goes through RopeIntTurnGain because the script's value is an integer; binding the twin directly
// would not match its float parameter.
AI_tdst_Node *AI_EvalFunc_MDFRopeIntSet(AI_tdst_Node *node) { return MakeEvaluator<&RopeIntTurnGain, Arg, Int>(node); }
AI_tdst_Node *AI_EvalFunc_MDFRopeGripWithin(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeGripWithin_C, Arg, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeHold(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeSwingPauseSet_C, Arg, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeFloatGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeTurnSpeedGet_C, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFRopeGripOffsetAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeForceAdd_C, Arg, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType23FlagSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType23FlagSet_C, Obj, Int, Int, Int>(node);
}
// A script parameter of the object's first type-11 modifier.
template <AI_tdeType11Value V> AI_tdst_Node *AI_EvalFunc_MDFType11WordSet(AI_tdst_Node *node) {
    // V is a template argument and not a capture, which leaves the lambda usable as a template
    // argument itself. The 0 fills the layer position, which GroupSet uses for the layer number.
    return MakeEvaluator<[](OBJ_tdst_GameObject *object, float value) {
        AI_EvalFunc_MDFType11ValueSet_C(object, V, 0, value);
    },
                         Obj, Float>(node);
}
// The template body is in this source file, so other files can link just to the instantiations
// listed here. A new parameter needs its own line, or its row fails to link.
template AI_tdst_Node *AI_EvalFunc_MDFType11WordSet<AI_C_Type11_Height>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_MDFType11WordSet<AI_C_Type11_Size>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_MDFType11WordSet<AI_C_Type11_SecondScale>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_MDFType11WordSet<AI_C_Type11_Jitter>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_MDFType11WordSet<AI_C_Type11_OffsetAmount>(AI_tdst_Node *);
// A float of one of its layers (an index outside the four changes nothing).
template <AI_tdeType11Value V> AI_tdst_Node *AI_EvalFunc_MDFType11GroupSet(AI_tdst_Node *node) {
    // The layer number goes on as the script gave it; no range test is made at this level.
    return MakeEvaluator<[](OBJ_tdst_GameObject *object, int32_t layer, float value) {
        AI_EvalFunc_MDFType11ValueSet_C(object, V, layer, value);
    },
                         Obj, Int, Float>(node);
}
// The layer's material is absent from this list because its script value is an integer;
// MDFType11GroupIntSet handles it.
template AI_tdst_Node *AI_EvalFunc_MDFType11GroupSet<AI_C_Type11_LayerSize>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_MDFType11GroupSet<AI_C_Type11_LayerSizeVariance>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_MDFType11GroupSet<AI_C_Type11_LayerSecond>(AI_tdst_Node *);
AI_tdst_Node *AI_EvalFunc_MDFType11GroupIntSet(AI_tdst_Node *node) {
    return MakeEvaluator<[](OBJ_tdst_GameObject *object, int32_t layer, int32_t material) {
        // The material number travels as a float so that the same twin can store it. That is exact
        // up to 16777216; 16777217 would arrive as 16777216.
        AI_EvalFunc_MDFType11ValueSet_C(object, AI_C_Type11_LayerMaterial, layer, float(material));
    },
                         Obj, Int, Int>(node);
}
// This row takes a float as its last value, while MDFType23Param2Set takes an integer in the same
// place.
AI_tdst_Node *AI_EvalFunc_MDFType23ParamSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType23ParamSet_C, Obj, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType23Param2Set(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType23Param2Set_C, Obj, Int, Int, Int>(node);
}
// A script sees -1 when no matching trail has data, so it should test for that before using the
// key.
AI_tdst_Node *AI_EvalFunc_MDFType9ResultGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType9MaterialGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType18MeanOffset(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFClothMeanOffsetGet_C, Obj>(node);
}
// Two objects are involved: the called object is passed first and the script's argument second.
AI_tdst_Node *AI_EvalFunc_MDFType29ObjectAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFRopeBridgeStanderAdd_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28ParamSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28ParamSet_C, Obj, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28ValueSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28ValueSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28FlagSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28FlagSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28Start(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28Start_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28ObjectSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28ObjectSet_C, Obj, Int, Int, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType31ParamSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType31ParamSet_C, Obj, Int>(node);
}
// One entry number is followed by four vectors, passed to the twin in script order; the type-28
// version takes two numbers before its vectors.
AI_tdst_Node *AI_EvalFunc_MDFType31MatrixSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType31MatrixSet_C, Obj, Int, Vector, Vector, Vector, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType31IntSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType31IntSet_C, Obj, Int, Int>(node);
}
// The entry's object word is the script's own 32-bit word (an object goes in as its reference word).
AI_tdst_Node *AI_EvalFunc_MDFType31ObjectSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType31ObjectSet_C, Obj, Int, AI_ArgWord>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType31IntGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType31IntGet_C, Obj, Int>(node);
}
// The word goes back as it was stored, under type row 0.
AI_tdst_Node *AI_EvalFunc_MDFType31ObjectGet(AI_tdst_Node *node) {
    // The argument is taken off before the result is pushed; the other way round, this would read
    // the result as the entry number.
    const int32_t entry = AI_TakeNumber();
    // The called object is read from its global ahead of AI_ResetCalledPair, so the twin works on
    // the object this call was made for.
    const uint32_t word = AI_EvalFunc_MDFType31ObjectGet_C(AI_gpst_CalledGameObject, entry);
    AI_ResetCalledPair();
    // The address of the local is passed with the row that tells the evaluator how to type it. The
    // word is not turned back into an object pointer, so the script gets the same 32 bits that
    // were stored.
    AI_PushValue(&word, AI_C_Row_Bool);
    // Evaluation continues at the node after this one, the argument having been taken already.
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_MDFType31WordGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType31WordGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28ParamGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28ParamGet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType28MatrixSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType28MatrixSet_C, Obj, Int, Int, Vector, Vector, Vector, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType18VectorsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFClothWindSet_C, Obj, Vector, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType18Reset(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFClothReset_C, Obj>(node);
}
// Bound to TeleportCalled and not to the twin, for its null test on the called object.
AI_tdst_Node *AI_EvalFunc_OBJTeleport(AI_tdst_Node *node) { return MakeEvaluator<&TeleportCalled, Obj, Vector>(node); }
// Moves the object given as an argument, where OBJTeleport moves the called one.
AI_tdst_Node *AI_EvalFunc_OBJPosSetOther(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJPosSet_C, Arg, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType25VectorGet(AI_tdst_Node *node) {
    // The twin writes its answer through an out pointer and returns nothing, so it needs the
    // vector form of the evaluator. Without a usable type-25 modifier the script receives the zero
    // vector.
    return MakeVectorEvaluator<&AI_EvalFunc_MDFType25PoseGet_C, Obj>(node);
}
