// The object light colour (from the reference light, blended over distance
// when it changes) and the per-frame light data of objects that keep
// precomputed light (their fading record); see object_lights.h.
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/animation/ANIstruct.h"
#include "engine/render/object_lights.h"
#include "engine/script_links.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/vertex_lighting.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

constexpr uint32_t kLinkFirst = 0x40, kLinkSecond = 0x80;
// Either bit counts as having a state, since the tests only ask whether the masked value is
// non-zero.
constexpr uint8_t kCurrentState = 0x1 | 0x2;
constexpr uint32_t kVisualInShadow = 0x400000;
// The blend multiplies the clamped distance by a literal 0.5, which is 1 / 2.0. Changing this
// value means changing that factor too, or the blend will no longer end at exactly 1.
constexpr float kBlendDistance = 2.0f;
// Compared with a squared length, so the snapshot holds within 10 units of where it was taken.
constexpr float kSnapshotRange2 = 100.0f;
// Size of the stack buffer that keeps a bounding volume during the box conversion. OBJ_BVFloats
// must not return more than this for an object that has a volume.
constexpr int kMaxVolumeFloats = 18;

bool IsMainActor(const OBJ_tdst_GameObject *object) {
    return object == ENG_gst_ScriptLinks.ppst_MainActors[0] || object == ENG_gst_ScriptLinks.ppst_MainActors[1];
}

bool HasHierarchyFlag(const OBJ_tdst_GameObject *object) {
    return object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy;
}

OBJ_tdst_GameObject *Father(const OBJ_tdst_GameObject *object) {
    return HasHierarchyFlag(object) ? OBJ_GetHierarchyFather(object) : nullptr;
}

// An object without a current state climbs its hierarchy to the father
// that lights it; K is that father's father when the climb stopped at one
// with a state of its own.
OBJ_tdst_GameObject *ClimbToLitFather(OBJ_tdst_GameObject **s) {
    OBJ_tdst_GameObject *at = *s;
    OBJ_tdst_GameObject *linked = nullptr;
    // Each turn moves one father up, and *s ends as the last object reached. An object without the
    // hierarchy flag stays as it is and gives a null result.
    while (HasHierarchyFlag(at)) {
        OBJ_tdst_GameObject *father = Father(at);
        if (!father) break;
        at = father;
        // Tested before the state: a father at the top of its chain ends the climb with no linked
        // object, even when it has a state of its own.
        if (!HasHierarchyFlag(father)) break;
        if ((father->uc_StatusFlags & kCurrentState) || IsMainActor(father)) {
            linked = Father(father);
            break;
        }
    }
    *s = at;
    return linked;
}

// The reference block and reference object of a visual, else of an
// animation record; false when the object has neither.
bool ReferenceOf(OBJ_tdst_GameObject *object, OBJ_tdst_RefBlock **block, OBJ_tdst_GameObject **reference) {
    // The visual wins when the object has both records. True only means that a block was found;
    // the reference may still be null.
    if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object)) {
        *block = &visual->st_RefBlock;
        *reference = visual->pst_RefObject;
        return true;
    }
    if (ANI_tdst_Anim *anim = ANI_ObjectAnim(object)) {
        *block = &anim->st_RefBlock;
        *reference = anim->pst_RefObject;
        return true;
    }
    // The outputs are left untouched here, so Light_ObjectColor goes on with the block its caller
    // passed in.
    return false;
}

void SetFlag(uint32_t *flags, uint32_t flag, bool on) { *flags = on ? (*flags | flag) : (*flags & ~flag); }

// The direct pointer wins over the handle. The local starts as null, so a lookup that writes
// nothing gives a null fog light.
OBJ_tdst_GameObject *FogLightOf(const ANI_tdst_Anim *anim) {
    if (anim->pst_FogLight) return anim->pst_FogLight;
    void *object = nullptr;
    Handle_GetObject(anim->pst_FogHandle, &object);
    return static_cast<OBJ_tdst_GameObject *>(object);
}

// Creates the record on first use. The zeroed memory gives it no lights, no flags and null
// handles, which ReleaseHandles relies on because it walks every slot and not just the first
// uw_Count. Light_FreeFading gives the record back.
LIGHT_tdst_Fading *MakeFading(ANI_tdst_Anim *anim) {
    if (!anim->pst_Fading)
        anim->pst_Fading = static_cast<LIGHT_tdst_Fading *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_Fading)));
    return anim->pst_Fading;
}

void ReleaseHandles(LIGHT_tdst_Fading *fading) {
    for (LOA_tdst_Handle *&handle : fading->apst_Handles) {
        Handle_Release(handle);
        handle = nullptr;
    }
}

// O takes S's fading record for this frame: the copy holds no handles.
void CopyFading(OBJ_tdst_GameObject *object, const ANI_tdst_Anim *from) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || !from->pst_Fading) return;
    LIGHT_tdst_Fading *fading = MakeFading(anim);
    // The assignment that follows overwrites the handle slots, so the references held there have
    // to be released first or they would be lost.
    ReleaseHandles(fading);
    *fading = *from->pst_Fading;
    // The references belong to the source record. Keeping the copied handles would release each of
    // them twice, once through each record. The copied light pointers stay for use in this frame.
    for (LOA_tdst_Handle *&handle : fading->apst_Handles) handle = nullptr;
}

// Replaces the record's lights with those chosen at the object's present position. The handles
// move from the snapshot to the record, so only the snapshot's own memory is freed and no handle
// is released here.
void TakeSnapshot(OBJ_tdst_GameObject *object, LIGHT_tdst_Fading *fading) {
    LIGHT_tdst_Snapshot *snapshot = Light_Snapshot(object);
    ReleaseHandles(fading);
    fading->uw_Count = snapshot->uw_Count;
    // Copying every slot is fine: the snapshot was zeroed when allocated, so slots past its count
    // are null.
    for (int i = 0; i < LIGHT_C_MaxObjectLights; ++i) fading->apst_Handles[i] = snapshot->apst_Handles[i];
    fading->st_SnapshotPosition = snapshot->st_Position;
    fading->uc_Flags |= LIGHT_C_Fading_Snapshot;
    Mem_Free(snapshot);
}

// Away from its snapshot: the snapshot's lights stay, fully on, and fade from now on.
void LeaveSnapshot(ANI_tdst_Anim *anim, LIGHT_tdst_Fading *fading) {
    // The mark sits on the animation record, so it outlasts the fading record: one made anew later
    // goes straight to fade mode instead of taking a snapshot.
    anim->uc_LightData |= ANI_C_LightData_Moved;
    fading->uc_Flags = uint8_t((fading->uc_Flags & ~LIGHT_C_Fading_Snapshot) | LIGHT_C_Fading_FadeMode);
    for (int i = 0; i < fading->uw_Count; ++i) {
        // A snapshot fills only the handles and the count. State and fade must be set here before
        // Light_StepFades reads them.
        fading->auc_State[i] = LIGHT_C_Fade_On;
        fading->af_Fade[i] = 1.0f;
    }
}

// Turns the handles into plain pointers for this frame. A light that can't be found leaves null in
// its slot, which Light_OfObject accepts.
void ResolveSnapshot(LIGHT_tdst_Fading *fading) {
    for (int i = 0; i < fading->uw_Count; ++i) {
        void *object = nullptr;
        Handle_GetObject(fading->apst_Handles[i], &object);
        fading->apst_Lights[i] = static_cast<OBJ_tdst_GameObject *>(object);
    }
}

} // namespace

// Finds which object and light give the colour, then blends towards it and leaves the shadow and
// blend state in Light_gst_Lighting for the light selection and vertex lighting that follow. With
// a reference passed in, that light is the source and no new blend is started; without one, the
// source is searched through the linked object, the hierarchy and finally the first main actor's
// block.
uint32_t Light_ObjectColor(OBJ_tdst_GameObject *object, OBJ_tdst_RefBlock *block, OBJ_tdst_GameObject *reference,
                           uint32_t visualFlags, OBJ_tdst_GameObject **used, OBJ_tdst_GameObject **linked) {
    LightingState &lighting = Light_gst_Lighting;
    lighting.f_BlendFactor = 1.0f;
    if (linked) *linked = nullptr;
    if (used) *used = object;
    OBJ_tdst_GameObject *s = object, *k = nullptr, *source = reference;
    uint32_t c = 0;
    bool f = false, fromBlock = false;
    if (!reference) {
        const DisplayData *display = GFX_gpst_CurrentDisplay;
        WOR_tdst_World *world = display ? display->pst_World : nullptr;
        if (!world) return 0;
        if (display->pst_LightingObject) s = display->pst_LightingObject;
        k = WOR_FindLinkedObject(s, world, kLinkFirst, kLinkSecond);
        // A link found directly keeps s as it is. Otherwise the hierarchy supplies k, and climbing
        // may also move s to a father, so the second search can start from a different object.
        if (!k) {
            if (!(s->uc_StatusFlags & kCurrentState) && !IsMainActor(s)) k = ClimbToLitFather(&s);
            else k = Father(s);
            if (!k) k = WOR_FindLinkedObject(s, world, kLinkFirst, kLinkSecond);
        }
        // From here on the block is that of s, not of the object passed in, so the colour history
        // is kept on the object that is really lit.
        ReferenceOf(s, &block, &reference);
        if (used) *used = s;
        const OBJ_tdst_Visual *linkedVisual = k ? OBJ_pst_GetVisual(k) : nullptr;
        if (linkedVisual) {
            if (linked) *linked = k;
            source = linkedVisual->pst_RefObject;
        } else {
            k = nullptr;
            source = reference;
        }
        // Neither a linked visual nor a reference light: the colour and shadow flag last stored in
        // the first main actor's block are used. If that actor has no animation record, the block
        // found so far serves instead.
        if (!k && !source) {
            if (ANI_tdst_Anim *actor = ANI_ObjectAnim(ENG_gst_ScriptLinks.ppst_MainActors[0])) block = &actor->st_RefBlock;
            fromBlock = true;
        }
    }
    if (!block) return 0;
    if (fromBlock || !source) {
        c = block->ul_Current;
        f = block->ul_Flags & OBJ_C_RefFlag_InShadow;
    } else if (const Light *light = Light_OfObject(source)) {
        c = light->ul_Color;
        f = visualFlags & kVisualInShadow;
    }
    uint32_t &flags = block->ul_Flags;
    if (k) {
        // A requested recompute takes the new colour at once, with current and target equal, so no
        // blend is started from an outdated colour.
        if (flags & OBJ_C_RefFlag_Recompute) {
            block->ul_Current = block->ul_Target = c;
            SetFlag(&flags, OBJ_C_RefFlag_TargetShadow, f);
            SetFlag(&flags, OBJ_C_RefFlag_PreviousShadow, f);
            flags &= ~OBJ_C_RefFlag_Recompute;
        } else if (bool(flags & OBJ_C_RefFlag_TargetShadow) != f || block->ul_Target != c) {
            // The blend starts from the colour last shown, not from the old target, so a change in
            // the middle of a blend causes no jump.
            block->ul_Previous = block->ul_Current;
            SetFlag(&flags, OBJ_C_RefFlag_PreviousShadow, flags & OBJ_C_RefFlag_TargetShadow);
            SetFlag(&flags, OBJ_C_RefFlag_TargetShadow, f);
            block->ul_Target = c;
            // Only needed when a blend is already running. Otherwise the start already holds the
            // position of the last call, because every call without a blend stores it.
            if (flags & OBJ_C_RefFlag_Blending) block->st_Start = s->pst_Matrices->T;
            flags |= OBJ_C_RefFlag_Blending;
        }
    }
    uint32_t result = c;
    // Shared state: it must be cleared on each call, or the previous object's blend would carry
    // over into DirectionalColour.
    lighting.b_Blending = false;
    if (flags & OBJ_C_RefFlag_Blending) {
        // The blend follows the distance moved, not time, so an object standing still keeps its
        // mixed colour. Moving 0.5 units gives t = 0.25, and 2 units or more give 1.0 and end the
        // blend.
        const float t = Math_FMin(Vec3_Distance(&s->pst_Matrices->T, &block->st_Start), kBlendDistance) * 0.5f;
        if (t < 1.0f) {
            lighting.b_Blending = true;
            lighting.f_BlendFactor = t;
        } else {
            flags &= ~OBJ_C_RefFlag_Blending;
            // The factor is still 1.0 here and both ends of the mix are now c, so the last step
            // lands exactly on the target.
            block->ul_Previous = c;
            SetFlag(&flags, OBJ_C_RefFlag_PreviousShadow, f);
            block->st_Start = s->pst_Matrices->T;
        }
        result = Color_Lerp(block->ul_Previous, c, lighting.f_BlendFactor);
    } else {
        block->st_Start = s->pst_Matrices->T;
    }
    lighting.b_WasInShadow = flags & OBJ_C_RefFlag_PreviousShadow;
    lighting.b_InShadow = f;
    // The colour shown is stored as the start of the next blend and as the fallback for objects
    // without a source light.
    block->ul_Current = result;
    SetFlag(&flags, OBJ_C_RefFlag_InShadow, f);
    return result;
}

void Light_UpdateObjectData(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **fogLight) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    OBJ_tdst_RefBlock *block = nullptr;
    OBJ_tdst_GameObject *reference = nullptr;
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (anim) {
        block = &anim->st_RefBlock;
        reference = anim->pst_RefObject;
    } else if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object)) {
        block = &visual->st_RefBlock;
        reference = visual->pst_RefObject;
    }
    if (!display || !block) return;
    OBJ_tdst_GameObject *s = object, *k = nullptr;
    // Must come before any light is chosen: it sets b_InShadow, which Light_CollectForObject
    // reads. It also gives the object whose record is to be used (s) and the linked one (k).
    const uint32_t c = Light_ObjectColor(object, block, reference, 0, &s, &k);
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    uint8_t mask = !anim && visual ? visual->uc_LightExclusionMask : 0;
    // The exclusion mask and fog light of the linked object replace the object's own.
    if (const OBJ_tdst_Visual *linkedVisual = k ? OBJ_pst_GetVisual(k) : nullptr) {
        mask = linkedVisual->uc_LightExclusionMask;
        *fogLight = linkedVisual->pst_RefObject2;
    }
    ANI_tdst_Anim *sourceAnim = ANI_ObjectAnim(s);
    OBJ_tdst_GameObject *target = object;
    // The light comes from another object. If that one was already updated this frame, its record
    // is copied; otherwise it is updated first, as the target, and copied at the end. The costly
    // selection so runs once a frame for a source with several dependants.
    if (sourceAnim && s != object) {
        if (sourceAnim->ul_LightFrame == display->ul_FrameCounter) {
            if (!*fogLight) *fogLight = FogLightOf(sourceAnim);
            CopyFading(object, sourceAnim);
            return;
        }
        target = s;
    }
    ANI_tdst_Anim *targetAnim = ANI_ObjectAnim(target);
    LIGHT_tdst_Fading *fading = targetAnim ? MakeFading(targetAnim) : nullptr;
    if (fading) {
        // A record that carries either flag takes no new snapshot. One is taken only for an object
        // without a current state that was never marked as moved.
        const uint8_t kept = LIGHT_C_Fading_FadeMode | LIGHT_C_Fading_Snapshot;
        if ((target->uc_StatusFlags & kCurrentState) || (fading->uc_Flags & kept) ||
            (targetAnim->uc_LightData & ANI_C_LightData_Moved))
            fading->uc_Flags |= LIGHT_C_Fading_FadeMode;
        else
            TakeSnapshot(target, fading);
        MATH_tdst_Vector away;
        Vec3_Sub(&away, &target->pst_Matrices->T, &fading->st_SnapshotPosition);
        if ((fading->uc_Flags & LIGHT_C_Fading_Snapshot) && Vec3_SquaredLength(&away) > kSnapshotRange2)
            LeaveSnapshot(targetAnim, fading);
    }
    // The fading works on the object's box: its centre and half its diagonal.
    float saved[kMaxVolumeFloats] = {};
    const int floats = OBJ_BVFloats(target->ul_IdentityFlags);
    MATH_tdst_Vector centre = target->pst_Matrices->T;
    float radius = 0.0f;
    if (target->pst_BV) {
        // The conversion to a box works in place, so the original floats are saved here and
        // written back after the fading update.
        std::memcpy(saved, target->pst_BV, sizeof(float) * size_t(floats));
        if (OBJ_BV_GetType(target->pst_BV) != OBJ_C_BV_AABBox) OBJ_BV_Convert(target->pst_BV, OBJ_C_BV_AABBox);
        const auto *box = reinterpret_cast<const MATH_tdst_Vector *>(target->pst_BV);
        MATH_tdst_Vector middle, diagonal;
        Vec3_Add(&middle, &box[0], &box[1]);
        // For a box from (-1,0,-1) to (1,4,1) at (10,0,0), the sum of the corners is (0,4,0) and
        // the centre (10,2,0). The diagonal (2,4,2) has length 4.9, so the radius is about 2.45.
        // The object's rotation is not applied.
        Vec3_AddScaled(&centre, &centre, &middle, 0.5f);
        Vec3_Sub(&diagonal, &box[1], &box[0]);
        radius = 0.5f * Vec3_Length(&diagonal);
    }
    if (fading) {
        // The top byte is forced to full: 0x00402010 becomes 0xFF402010.
        fading->ul_Ambient = c | 0xFF000000;
        if (fading->uc_Flags & LIGHT_C_Fading_Snapshot) ResolveSnapshot(fading);
        if (fading->uc_Flags & LIGHT_C_Fading_FadeMode)
            Light_UpdateFading(&display->st_Lights, target, fading, mask, &centre, radius);
    }
    if (target->pst_BV) std::memcpy(target->pst_BV, saved, sizeof(float) * size_t(floats));
    // Stamps the record so that other objects lit by the same source copy it for the rest of this
    // frame.
    if (targetAnim) targetAnim->ul_LightFrame = display->ul_FrameCounter;
    if (target != object) CopyFading(object, targetAnim);
}
