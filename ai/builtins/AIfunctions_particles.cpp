// Particle-generator and visual built-ins; see AIparticles.h.
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIparticles.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "graphics/effects/particle_emit.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/effects/particle_state.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/visual.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using Vec = AI_ArgVector;
using Object = AI_ArgObject;

// Highest parameter number that GFXParticleParamSet accepts.
constexpr int32_t kPtLastParam = 34;
// These four numbers lead to named fields of the generator; lower ones index its parameter array.
constexpr int32_t kPtRateParam = 31, kPtMotionModeParam = 32, kPtMotionAParam = 33, kPtMotionBParam = 34;
// Bits of a reference block. 0x10 and 0x20 record that a script set the first or the second
// reference, which is what later allows a script to replace it.
constexpr uint32_t kPtRefNeedsRecompute = 0x08, kPtRefByScript = 0x10, kPtRef2ByScript = 0x20, kPtRefBlending = 0x40;
// Equals 0x4F. The two script marks, 0x10 and 0x20, are left out, so copying a block does not copy
// who set its references.
constexpr uint32_t kPtRefCopiedBits = 0x08 | 0x01 | 0x04 | 0x02 | 0x40;

// Called after a trigger or a flag change, when an earlier "nothing to draw" mark may no longer
// hold.
void PtClearNothingToDraw(OBJ_tdst_GameObject *object) {
    if (object) object->uc_MiscFlags &= uint8_t(~OBJ_C_MiscFlag_NothingToDraw);
}

// The particle state of an object whose visual holds a generator, synchronised.
ParticleState *PtStateOf(OBJ_tdst_GameObject *object) { return object ? Particle_GetState(object) : nullptr; }

// Reads the counter without advancing it.
int32_t PtNextIdGet() { return ParticleGen_gl_NextInstanceId; }

void PtRemoveInstance(OBJ_tdst_GameObject *object, int32_t id) {
    if (ParticleState *state = PtStateOf(object)) ParticleGen_RemoveInstance(state, id);
}

void PtBlast(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point, float strength, float falloff, float jitter) {
    if (ParticleState *state = PtStateOf(object)) ParticleGen_Blast(state, point, strength, falloff, jitter);
}

// Gives the script the flags as a signed number with the same bits, so a set top bit shows as a
// negative value.
int32_t PtFlagsGet(OBJ_tdst_GameObject *object) { return int32_t(AI_EvalFunc_GFXParticleFlagsGet_C(object)); }

// The reference record of an object: its visual record, else its animation record.
struct PtRefRecord {
    // Holds the addresses of the slots, not their contents, so that callers can see the current
    // reference and reach the block that belongs to it. An empty record has three null pointers.
    OBJ_tdst_GameObject **ref, **ref2;
    OBJ_tdst_RefBlock *block;
};

// A visual wins when the object has both. In an animation record the second slot is pst_FogLight.
PtRefRecord PtRefRecordOf(OBJ_tdst_GameObject *object) {
    if (!object) return {};
    if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object))
        return {&visual->pst_RefObject, &visual->pst_RefObject2, &visual->st_RefBlock};
    if (ANI_tdst_Anim *anim = ANI_ObjectAnim(object)) return {&anim->pst_RefObject, &anim->pst_FogLight, &anim->st_RefBlock};
    return {};
}

// A record takes the reference when its slot is empty or scripts may replace it.
bool PtTakeReference(OBJ_tdst_GameObject **slot, OBJ_tdst_RefBlock *block, OBJ_tdst_GameObject *reference, uint32_t bit) {
    // A filled slot without the script's bit was set by something else and is kept. An empty slot
    // always accepts.
    if (*slot && !(block->ul_Flags & bit)) return false;
    *slot = reference;
    // The mark stays set, so the next script call may replace the reference. On an empty slot with
    // flags 0 a first reference ends with 0x18, a second one with 0x20.
    block->ul_Flags |= bit;
    if (bit == kPtRefByScript) block->ul_Flags |= kPtRefNeedsRecompute;
    return true;
}

// Starts at the father, so an animated object does not count as being below itself.
bool PtAnimatedFatherAbove(const OBJ_tdst_GameObject *object) {
    for (OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object); father; father = OBJ_GetHierarchyFather(father))
        if (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) return true;
    return false;
}

// An object with a visual gets the reference on that visual alone. Without one, an animated object
// takes it in its animation record and passes it to the visuals of its bones.
void PtSetReference(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference, bool second) {
    if (!object) return;
    const uint32_t bit = second ? kPtRef2ByScript : kPtRefByScript;
    if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object)) {
        PtTakeReference(second ? &visual->pst_RefObject2 : &visual->pst_RefObject, &visual->st_RefBlock, reference, bit);
        return;
    }
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    // An object below an animated father is left alone.
    if (!anim || PtAnimatedFatherAbove(object)) return;
    // The second reference is written to the animation record without asking, while a refused
    // first reference ends the call before any bone is touched.
    if (second) anim->pst_FogLight = reference;
    else if (!PtTakeReference(&anim->pst_RefObject, &anim->st_RefBlock, reference, bit)) return;
    // Each bone is judged by its own slot and flags, so one that refuses does not stop the others;
    // bones without a visual are skipped.
    for (uint32_t i = 0, n = GRP_SlotCount(anim->pst_Skeleton); i < n; ++i)
        if (OBJ_tdst_Visual *bone = OBJ_pst_GetVisual(ANI_Bone(anim, i)))
            PtTakeReference(second ? &bone->pst_RefObject2 : &bone->pst_RefObject, &bone->st_RefBlock, reference, bit);
}

// The state of the visual is built afresh for whatever it now holds.
void PtForgetParticles(OBJ_tdst_Visual *visual) {
    // The state block is written to after ParticleState_Free, so this relies on that call
    // releasing the contents and leaving the block itself alive.
    if (auto *state = static_cast<ParticleState *>(visual->pst_ParticleData)) {
        ParticleState_Free(state);
        state->l_Stamp = -1;
    }
}

} // namespace

int32_t AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                             const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                             const MATH_tdst_Vector *axis3, OBJ_tdst_GameObject *emitter) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    // An object without a generator gives 0.
    return g ? ParticleGen_AddInstance(g, object, position, axis1, axis2, axis3, emitter) : 0;
}

void AI_EvalFunc_GFXParticleAddParticle_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                          const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                          const MATH_tdst_Vector *axis3, int32_t flags) {
    if (ParticleGenerator *g = Particle_GetGenerator(object))
        ParticleGen_AddParticleAt(g, object, position, axis1, axis2, axis3, uint32_t(flags));
}

void AI_EvalFunc_GFXParticleTrigger_C(OBJ_tdst_GameObject *object, int32_t n) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    if (!g) return;
    PtClearNothingToDraw(object);
    // The global carries the object into ParticleGen_Trigger, whose arguments do not include it.
    // It must be set before the call and cleared after it, so that no stale object remains for
    // later work.
    ParticleGen_gpst_TriggerObject = object;
    ParticleGen_Trigger(g, n);
    ParticleGen_gpst_TriggerObject = nullptr;
}

// Setting comes before clearing, so a bit in both masks ends up cleared: flags 0x1 with set mask
// 0x6 and clear mask 0x3 become 0x7 and then 0x4.
void AI_EvalFunc_GFXParticleFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (ParticleGenerator *g = Particle_GetGenerator(object))
        g->ul_Flags = (g->ul_Flags | uint32_t(setMask)) & ~uint32_t(clearMask);
    // Also done when the object has no generator.
    PtClearNothingToDraw(object);
}

void AI_EvalFunc_GFXParticleFlags2SetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (ParticleGenerator *g = Particle_GetGenerator(object))
        g->ul_Flags2 = (g->ul_Flags2 | uint32_t(setMask)) & ~uint32_t(clearMask);
    PtClearNothingToDraw(object);
}

uint32_t AI_EvalFunc_GFXParticleFlagsGet_C(OBJ_tdst_GameObject *object) {
    const ParticleGenerator *g = Particle_GetGenerator(object);
    return g ? g->ul_Flags : 0;
}

void AI_EvalFunc_GFXParticleParamSet_C(OBJ_tdst_GameObject *object, int32_t number, float value) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    // Numbers outside 0 to 34 are ignored, which also keeps the array index below from being
    // negative.
    if (!g || number < 0 || number > kPtLastParam) return;
    switch (number) {
    case kPtRateParam: g->f_Rate = value; break;
    // The fraction is cut off and then the low 8 bits are kept: 2.9 gives 2, and 257 gives 1.
    case kPtMotionModeParam: g->uc_MotionMode = uint8_t(int32_t(value)); break;
    case kPtMotionAParam: g->f_MotionA = value; break;
    case kPtMotionBParam: g->f_MotionB = value; break;
    // Numbers 31 to 34 were handled above, so just 0 to 30 reach the array.
    default: g->af_Params[number] = value; break;
    }
}

// Reads the parameter array alone, within its own bound; a number outside it, or an object without
// a generator, gives 0.
float AI_EvalFunc_GFXParticleParamGet_C(OBJ_tdst_GameObject *object, int32_t number) {
    const ParticleGenerator *g = Particle_GetGenerator(object);
    return g && number >= 0 && number < ParticleGen_C_Params ? g->af_Params[number] : 0.0f;
}

void AI_EvalFunc_GFXParticleRefObjectSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    if (!g) return;
    g->pst_ReferenceObject = reference;
    // The matrix is copied at the time of the call, so it does not follow later moves by itself.
    // With a null reference, or one without matrices, the earlier matrix stays.
    if (reference && reference->pst_Matrices) g->st_ReferenceMatrix = *reference->pst_Matrices;
}

void AI_EvalFunc_GFXParticleRefMatrixSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                           const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                           const MATH_tdst_Vector *axis3) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    if (!g) return;
    // The scale is fixed at 1, since the caller supplies a position and three axes and just
    // translation and rotation are asked for.
    const MATH_tdst_Vector unit{1.0f, 1.0f, 1.0f};
    Matrix_Build(&g->st_ReferenceMatrix, axis1, axis2, axis3, position, &unit, MATH_Ci_Translation | MATH_Ci_Rotation);
    // Comes after the build because the matrix type has to describe the new contents. The
    // generator's reference object is not changed here.
    Matrix_UpdateType(&g->st_ReferenceMatrix);
}

void AI_EvalFunc_GFXParticleChildSet_C(OBJ_tdst_GameObject *object, int32_t which, OBJ_tdst_GameObject *child) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    if (!g) return;
    // The order is what scripts rely on: 0 and 1 are the two death slots, 2 is the life-end slot.
    // Other numbers are ignored, and a null child empties the slot.
    OBJ_tdst_GameObject **slots[] = {&g->pst_ChildAtDeathA, &g->pst_ChildAtDeathB, &g->pst_ChildAtLifeEnd};
    if (which >= 0 && which < 3) *slots[which] = child;
}

void AI_EvalFunc_GFXParticleMakeUnique_C(OBJ_tdst_GameObject *object) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    if (!g) return;
    // Other visuals may hold the same generator, so this one gets a copy. The copy must be made
    // before the release, which can end the life of the source.
    GraphicObject *copy = g->st_Header.pst_Type->pfn_Duplicate(&g->st_Header);
    // This is the reference the visual will hold; it replaces the one released on the next line.
    GRO_AddRef(copy);
    GRO_Release(&g->st_Header);
    OBJ_pst_GetVisual(object)->pst_GraphicObject = copy;
}

void AI_EvalFunc_GFXParticleDetach_C(OBJ_tdst_GameObject *object) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    if (!g) return;
    ParticleGen_DetachParticles(g, PtStateOf(object), 0);
    g->ul_Flags |= ParticleGen_Flag_Scripted;
}

void AI_EvalFunc_GFXVisualFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (OBJ_tdst_Visual *visual = object ? OBJ_pst_GetVisual(object) : nullptr)
        visual->ul_VisualFlags = (visual->ul_VisualFlags | uint32_t(setMask)) & ~uint32_t(clearMask);
}

void AI_EvalFunc_GFXVisualFlagsCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    const OBJ_tdst_Visual *from = source ? OBJ_pst_GetVisual(source) : nullptr;
    // Setting the source's bits and clearing the rest yields an exact copy: 0x0C with a source of
    // 0x05 becomes 0x0D, then 0x05.
    if (from) AI_EvalFunc_GFXVisualFlagsSetMask_C(object, int32_t(from->ul_VisualFlags), int32_t(~from->ul_VisualFlags));
}

void AI_EvalFunc_OBJMaterialOverrideSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source,
                                          int32_t subMaterial) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_BaseObject) || !object->pst_Base) return;
    const OBJ_tdst_Visual *from = source ? OBJ_pst_GetVisual(source) : nullptr;
    // Applies to clearing as well: even with -1 the source must have a visual, or the override
    // stays.
    if (!from) return;
    if (subMaterial == -1) {
        object->pst_Base->pst_OverlayMaterial = nullptr;
        return;
    }
    // A negative number would index before the sub-materials.
    if (subMaterial < 0) return;
    auto *material = static_cast<GraphicObject *>(from->pst_Material);
    if (material && material->pst_Type->l_Type == GRO_C_TypeMultiMaterial) {
        const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
        // The number wraps round, so 7 with three sub-materials picks index 1. A multi-material
        // without any gives null, which removes the override. For a plain material the number
        // plays no part.
        material = multi->l_NumberOfSubMaterials > 0 && multi->dpst_SubMaterials
                       ? multi->dpst_SubMaterials[subMaterial % multi->l_NumberOfSubMaterials]
                       : nullptr;
    }
    object->pst_Base->pst_OverlayMaterial = material;
}

void AI_EvalFunc_OBJVisualShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    OBJ_tdst_Visual *visual = object ? OBJ_pst_GetVisual(object) : nullptr;
    if (!visual) return;
    const OBJ_tdst_Visual *from = source ? OBJ_pst_GetVisual(source) : nullptr;
    // A null source is a request to empty the visual, while a source without a visual is ignored.
    // This test keeps the two apart.
    if (source && !from) return;
    // Done while the old graphic object is still held, since the particle state was built for it.
    PtForgetParticles(visual);
    GRO_Release(visual->pst_GraphicObject);
    if (!from) {
        GRO_Release(visual->pst_Material);
        visual->pst_GraphicObject = visual->pst_Material = nullptr;
        return;
    }
    visual->pst_GraphicObject = from->pst_GraphicObject;
    GRO_AddRef(visual->pst_GraphicObject);
    // A material the object already has is kept; the source's material fills just an empty slot,
    // with a reference of its own.
    if (!visual->pst_Material) {
        visual->pst_Material = from->pst_Material;
        GRO_AddRef(visual->pst_Material);
    }
}

void AI_EvalFunc_OBJVisualRefSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference) {
    PtSetReference(object, reference, false);
}

void AI_EvalFunc_OBJVisualRef2Set_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference) {
    PtSetReference(object, reference, true);
}

// Null means either no record or an empty slot.
OBJ_tdst_GameObject *AI_EvalFunc_OBJVisualRefGet_C(OBJ_tdst_GameObject *object) {
    const PtRefRecord r = PtRefRecordOf(object);
    return r.ref ? *r.ref : nullptr;
}

OBJ_tdst_GameObject *AI_EvalFunc_OBJVisualRef2Get_C(OBJ_tdst_GameObject *object) {
    const PtRefRecord r = PtRefRecordOf(object);
    return r.ref2 ? *r.ref2 : nullptr;
}

void AI_EvalFunc_OBJVisualRefReset_C(OBJ_tdst_GameObject *object) {
    // Asks for a fresh computation and ends a running blend in one step.
    if (OBJ_tdst_RefBlock *block = PtRefRecordOf(object).block)
        block->ul_Flags = (block->ul_Flags | kPtRefNeedsRecompute) & ~kPtRefBlending;
}

void AI_EvalFunc_OBJVisualRefValueSet_C(OBJ_tdst_GameObject *object, int32_t value) {
    OBJ_tdst_RefBlock *block = PtRefRecordOf(object).block;
    if (!block) return;
    // With all three values equal there is no difference left to blend, which fits the blending
    // bit being cleared next.
    block->ul_Current = block->ul_Target = block->ul_Previous = uint32_t(value);
    block->ul_Flags = (block->ul_Flags | kPtRefNeedsRecompute) & ~kPtRefBlending;
}

// Copies the block's values level by level, walking up both hierarchies together. The reference
// slots themselves are not written.
void AI_EvalFunc_OBJVisualRefCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    while (object && source) {
        const PtRefRecord to = PtRefRecordOf(object), from = PtRefRecordOf(source);
        if (!to.block || !from.block) return;
        // A reference that no script set stops the whole walk, so the fathers above it stay
        // unchanged too.
        if (*to.ref && !(to.block->ul_Flags & kPtRefByScript)) return;
        OBJ_tdst_RefBlock &p = *to.block;
        const OBJ_tdst_RefBlock &q = *from.block;
        p.st_Start = q.st_Start;
        p.ul_Current = q.ul_Current;
        p.ul_Target = q.ul_Target;
        p.ul_Previous = q.ul_Previous;
        // The destination keeps its own script marks and gains the first one. With 0x28 here and
        // 0x11 in the source, 0x20 remains, 0x10 is added and 0x01 is copied, giving 0x31.
        p.ul_Flags = (p.ul_Flags & ~kPtRefCopiedBits) | kPtRefByScript | (q.ul_Flags & kPtRefCopiedBits);
        OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object), *sourceFather = OBJ_GetHierarchyFather(source);
        // Ends at the top of the shorter hierarchy, or at a father without a record.
        if (!father || !sourceFather || !PtRefRecordOf(father).block) return;
        object = father;
        source = sourceFather;
    }
}

AI_tdst_Node *AI_EvalFunc_GFXParticleAddInstance(AI_tdst_Node *node) {
    // Obj is the object the script calls on, while Object is an ordinary argument, here the
    // emitter.
    return MakeEvaluator<&AI_EvalFunc_GFXParticleAddInstance_C, Obj, Vec, Vec, Vec, Vec, Object>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleRemoveInstance(AI_tdst_Node *node) {
    return MakeEvaluator<&PtRemoveInstance, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleAddParticle(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleAddParticle_C, Obj, Vec, Vec, Vec, Vec, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleTrigger(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleTrigger_C, Obj, Int>(node);
}
// Needs no called object, hence the plain evaluator, the one use of it among the particle
// built-ins.
AI_tdst_Node *AI_EvalFunc_GFXParticleNextIdGet(AI_tdst_Node *node) { return MakePlainEvaluator<&PtNextIdGet>(node); }
AI_tdst_Node *AI_EvalFunc_GFXParticleFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleFlagsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleFlags2SetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleFlags2SetMask_C, Obj, Int, Int>(node);
}
// Bound to PtFlagsGet, since the C twin returns an unsigned value.
AI_tdst_Node *AI_EvalFunc_GFXParticleFlagsGet(AI_tdst_Node *node) { return MakeEvaluator<&PtFlagsGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_GFXParticleParamSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleParamSet_C, Obj, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleParamGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleParamGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleRefObjectSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleRefObjectSet_C, Obj, Object>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleRefMatrixSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleRefMatrixSet_C, Obj, Vec, Vec, Vec, Vec>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleChildSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleChildSet_C, Obj, Int, Object>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleMakeUnique(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleMakeUnique_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleDetach(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXParticleDetach_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXParticleBlast(AI_tdst_Node *node) {
    return MakeEvaluator<&PtBlast, Obj, Vec, Float, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GFXVisualFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GFXVisualFlagsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJMaterialOverrideSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJMaterialOverrideSet_C, Obj, Object, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualShare(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualShare_C, Obj, Object>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRefSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRefSet_C, Obj, Object>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRef2Set(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRef2Set_C, Obj, Object>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRefGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRefGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRef2Get(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRef2Get_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRefReset(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRefReset_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRefValueSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRefValueSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJVisualRefCopy(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJVisualRefCopy_C, Obj, Object>(node);
}
