// The modifier framework; see MDFstruct.h.
#include "engine/modifiers/MDFstruct.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFblades.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

// Builds, walks and takes apart the chains of modifiers, leaving the work of a type to the
// callbacks in its table row. A chain comes from MDF_LoadList or MDF_Duplicate, which both make
// records with MDF_Create and join them with Append. The passes then run over it, choosing
// modifiers by their flag bits and handing the callback either the owner's graphic object or the
// owner itself. The table has to be filled before the first MDF_Create, since a record keeps a
// pointer to its row. Removal takes two steps, MDF_Unlink and then MDF_Destroy.
MDF_tdst_ModifierType MDF_gast_Types[MDF_C_NumberOfTypes];

namespace {

// Cannot be mistaken for an entry's type, since valid ids end at 36.
constexpr uint32_t kEndOfList = 0xFFFFFFFF;

// Indexed by type id, so the order must follow the table's rows: entry 15, for example, is the
// sound zone, MDF_C_Type15.
const char *const kTypeNames[MDF_C_NumberOfTypes] = {
    "MDF_VertexLink", "MDF_VertexWave",     "MDF_Explode",       "MDF_TwoBoneIK",    "MDF_Morph",
    "MDF_AxisBillboard", "MDF_Shadow",      "MDF_CameraPlacement", "MDF_Sound",     "MDF_Trail",
    "MDF_BoneChain",  "MDF_SurfaceSprites", "MDF_Mirror",        "MDF_MotionTilt",   "MDF_FollowChain",
    "MDF_SoundZone",  "MDF_ParamBlock",     "MDF_RippleTexture", "MDF_Cloth",        "MDF_Dangle",
    "MDF_Rope",       "MDF_Water",          "MDF_Pendulum",      "MDF_Blades",       "MDF_Wake",
    "MDF_ChainIK",    "MDF_NoiseScale",     "MDF_WindZone",      "MDF_ObjectEffect", "MDF_RopeBridge",
    "MDF_ParticleSource", "MDF_Instances",  "MDF_Flare",         "MDF_BonePendulums", "MDF_PendulumField",
    "MDF_VoiceList",  "MDF_PortalZone"};

// Tests the identity flag as well as the pointer; MDF_GetChain looks at the pointer alone.
bool HasChain(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && object->pst_Extended;
}

// The graphic object of the owner's visual; the modifiers take its geometry
// from it (GraphicObject_GetGeometry: a level-of-detail set's first level).
void *GeometryOf(const OBJ_tdst_GameObject *object) {
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    return visual ? visual->pst_GraphicObject : nullptr;
}

// The object stays the display's current one after the pass, as nothing here puts the former one
// back.
void SetCurrentObject(OBJ_tdst_GameObject *object) {
    if (GFX_gpst_CurrentDisplay) GFX_gpst_CurrentDisplay->pst_Object = object;
}

// Calls slot on every modifier of the chain that passes the test.
template <class Test>
void Pass(OBJ_tdst_GameObject *object, MDF_tdpfnv_Apply MDF_tdst_ModifierType::*slot, void *subject, bool setsCurrent,
          Test test) {
    if (!HasChain(object)) return;
    // The next link is read after the callback returns, so a callback must not free the modifier
    // it was called for.
    for (auto *m = static_cast<MDF_tdst_Modifier *>(object->pst_Extended->pst_Modifiers); m; m = m->pst_Next) {
        MDF_tdpfnv_Apply call = m->pst_Type->*slot;
        if (!test(m->ul_Flags) || !call) continue;
        if (setsCurrent) SetCurrentObject(object);
        call(m, subject);
    }
}

// Looks at the Disabled bit alone; OwnerDisabled does not stop a pass that uses this test.
bool Enabled(uint32_t flags) { return !(flags & MDF_C_Flag_Disabled); }

void SetOwnerBit(OBJ_tdst_GameObject *object, bool set) {
    if (!HasChain(object)) return;
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next) {
        if (set)
            m->ul_Flags |= MDF_C_Flag_OwnerDisabled;
        else
            m->ul_Flags &= ~MDF_C_Flag_OwnerDisabled;
    }
}

void SetOwnerDisabled(OBJ_tdst_GameObject *object, int withSkeleton, bool set) {
    SetOwnerBit(object, set);
    // pst_Visual is taken for an animation record only under the Anims flag, so the flag must be
    // tested before the cast below.
    if (!withSkeleton || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) || !object->pst_Base) return;
    auto *anim = static_cast<ANI_tdst_Anim *>(object->pst_Base->pst_Visual);
    if (!anim || !anim->pst_Skeleton) return;
    // Bones are game objects with chains of their own, which the owner's bits do not reach. Empty
    // slots are passed over.
    for (uint32_t i = 0, n = GRP_SlotCount(anim->pst_Skeleton); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = GRP_GetObject(anim->pst_Skeleton, i)) SetOwnerBit(bone, set);
}

// Leaves the new record's pst_Next alone and relies on the zeroed allocation for its null. A null
// tail means an empty chain, so the head is set instead.
void Append(MDF_tdst_Modifier **head, MDF_tdst_Modifier *tail, MDF_tdst_Modifier *modifier) {
    modifier->pst_Prev = tail;
    if (tail)
        tail->pst_Next = modifier;
    else
        *head = modifier;
}

} // namespace

const char *MDF_TypeName(uint32_t type) { return type < MDF_C_NumberOfTypes ? kTypeNames[type] : "unknown"; }

// The type indexes the table unchecked, so a caller with an id from outside tests it first, as
// MDF_LoadList does. Row and owner are set before the row's Create runs, which can therefore use
// both. A null source asks for a new record instead of a copy.
MDF_tdst_Modifier *MDF_Create(OBJ_tdst_GameObject *owner, uint32_t type, void *source) {
    auto *modifier = static_cast<MDF_tdst_Modifier *>(Mem_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    modifier->pst_Type = &MDF_gast_Types[type];
    modifier->pst_GO = owner;
    if (modifier->pst_Type->pfn_Create) modifier->pst_Type->pfn_Create(owner, modifier, source);
    return modifier;
}

void MDF_Destroy(MDF_tdst_Modifier *modifier) {
    if (modifier->pst_Type->pfn_Destroy) modifier->pst_Type->pfn_Destroy(modifier);
    Mem_Free(modifier);
}

void MDF_DestroyData(MDF_tdst_Modifier *modifier) { Mem_Free(modifier->p_Data); }

// Moving to the end leaves no bytes that a later reader could take for the next entry. Callers
// still have to test b_Failed themselves.
void MDF_RefusePayload(LOA_tdst_Cursor *cursor, const char *what) {
    LOG_Printf("[Error] MDF: modifier payload refused: %s\n", what);
    cursor->b_Failed = true;
    cursor->pc_Pos = cursor->pc_End;
}

// After a refusal this counts up to the end of the data, which is why MDF_LoadList tests b_Failed
// before it uses a reader's result.
uint32_t MDF_Consumed(const LOA_tdst_Cursor *cursor, const uint8_t *start) { return uint32_t(cursor->pc_Pos - start); }

// Expects at least one entry: an end word in first place is read as a type and refused.
uint32_t MDF_LoadList(MDF_tdst_Modifier **head, LOA_tdst_Cursor *cursor, int wholeList, OBJ_tdst_GameObject *owner) {
    uint32_t total = 0;
    MDF_tdst_Modifier *tail = nullptr;
    *head = nullptr;
    for (;;) {
        uint32_t type = LOA_ReadULong(cursor, 0);
        uint32_t flags = LOA_ReadULong(cursor, 0);
        if (cursor->b_Failed) return total;
        // The table has 37 rows and the payload's length is its type's: a type
        // without a reader leaves the rest of the list unreadable.
        if (type >= MDF_C_NumberOfTypes || !MDF_gast_Types[type].pfn_Load) {
            LOG_Printf("[Error] MDF: modifier type %u (%s) cannot be read\n", type, MDF_TypeName(type));
            MDF_RefusePayload(cursor, "unknown modifier type");
            return total;
        }
        MDF_tdst_Modifier *modifier = MDF_Create(owner, type, nullptr);
        // Linked before its payload is read, so that a record whose payload fails can still be
        // reached from the head.
        Append(head, tail, modifier);
        tail = modifier;
        // Only the Disabled bit is taken from the stored word. It is added to the flags Create has
        // set, before Load runs.
        modifier->ul_Flags |= flags & MDF_C_Flag_Disabled;
        uint32_t n = modifier->pst_Type->pfn_Load(modifier, cursor);
        if (cursor->b_Failed) {
            LOG_Printf("[Error] MDF: payload of modifier type %u (%s) not read\n", type, MDF_TypeName(type));
            return total;
        }
        // The 8 bytes are the type and flags words. Two entries with payloads of 20 and 36 bytes
        // give 28 + 44 = 72.
        total += 8 + n;
        if (!wholeList) return total;
        if (LOA_Remaining(cursor) < 4) {
            MDF_RefusePayload(cursor, "modifier list without its end word");
            return total;
        }
        // Read through a copy of the cursor, so the word is still unread for the caller if it ends
        // the list, or for the next turn if it is a type.
        LOA_tdst_Cursor peek = *cursor;
        if (LOA_ReadULong(&peek, 0) == kEndOfList) return total;
    }
}

// The source chain must not be the target's own, because the old modifiers are destroyed before
// the first one is copied.
void MDF_Duplicate(OBJ_tdst_GameObject *target, MDF_tdst_Modifier *source) {
    if (!HasChain(target)) return;
    auto **head = reinterpret_cast<MDF_tdst_Modifier **>(&target->pst_Extended->pst_Modifiers);
    if (!source) {
        *head = nullptr;
        return;
    }
    // Ends because unlinking the first modifier moves the head on. It must come before the
    // destroy, which frees the links it reads.
    while (MDF_tdst_Modifier *old = *head) {
        MDF_Unlink(target, old);
        MDF_Destroy(old);
    }
    MDF_tdst_Modifier *tail = nullptr;
    for (; source; source = source->pst_Next) {
        // Create receives the source's data record only; the flags word and group pointer of the
        // source are not handed on.
        MDF_tdst_Modifier *copy = MDF_Create(target, source->pst_Type->ul_Id, source->p_Data);
        Append(head, tail, copy);
        tail = copy;
    }
}

// Does not free the modifier or clear its links. One that is not in this object's chain is left as
// it is.
void MDF_Unlink(OBJ_tdst_GameObject *object, MDF_tdst_Modifier *modifier) {
    if (!HasChain(object)) return;
    MDF_tdst_Modifier *m = MDF_GetChain(object);
    while (m && m != modifier) m = m->pst_Next;
    if (!m) return;
    // A null pst_Prev marks the head, so the modifier that becomes the head must have its own
    // cleared.
    if (!m->pst_Prev) {
        object->pst_Extended->pst_Modifiers = m->pst_Next;
        if (m->pst_Next) m->pst_Next->pst_Prev = nullptr;
        return;
    }
    if (m->pst_Next) m->pst_Next->pst_Prev = m->pst_Prev;
    m->pst_Prev->pst_Next = m->pst_Next;
}

MDF_tdst_Modifier *MDF_FindModifier(OBJ_tdst_GameObject *object, uint32_t type, int byInstance, uint32_t number) {
    if (!byInstance) {
        // Identifiers exist for the blades type only; a script may still ask for another type.
        if (type != MDF_C_TypeBlades) {
            LOG_Printf("[Error] MDF: modifier type %u has no look-up by identifier\n", type);
            return nullptr;
        }
        for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
            if (m->pst_Type->ul_Id == type && m->p_Data &&
                static_cast<const MDF_tdst_BladesData *>(m->p_Data)->ul_Identifier == number)
                return m;
        return nullptr;
    }
    uint32_t count = 0;
    // The count goes up only on a type match. In a chain of types 4, 9, 4, number 1 of type 4 is
    // the third modifier.
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->pst_Type->ul_Id == type && count++ == number) return m;
    return nullptr;
}

GRP_tdst_Group *MDF_GetGroup(const MDF_tdst_Modifier *modifier) {
    if (modifier->pst_Group) return modifier->pst_Group;
    const OBJ_tdst_GameObject *owner = modifier->pst_GO;
    return owner && owner->pst_Extended ? static_cast<GRP_tdst_Group *>(owner->pst_Extended->pst_Group) : nullptr;
}

MDF_tdst_Modifier *MDF_GetChain(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? static_cast<MDF_tdst_Modifier *>(object->pst_Extended->pst_Modifiers)
                                          : nullptr;
}

// Needs no separate test for Disabled, as that bit is part of the 0x0F000000 mask. Callbacks get a
// null subject when the owner has no visual.
void MDF_ApplyAll(OBJ_tdst_GameObject *object) {
    Pass(object, &MDF_tdst_ModifierType::pfn_Apply, GeometryOf(object), false,
         [](uint32_t f) { return !(f & MDF_C_Flags_NotInGeometryPass); });
}

void MDF_UnapplyAll(OBJ_tdst_GameObject *object) {
    Pass(object, &MDF_tdst_ModifierType::pfn_Unapply, GeometryOf(object), false,
         [](uint32_t f) { return !(f & MDF_C_Flags_NotInGeometryPass); });
}

// One bit in common with the mask is enough. The owner is made the display's current object before
// each callback.
void MDF_ApplyMasked(OBJ_tdst_GameObject *object, uint32_t mask) {
    Pass(object, &MDF_tdst_ModifierType::pfn_Apply, GeometryOf(object), true,
         [mask](uint32_t f) { return Enabled(f) && (f & mask); });
}

void MDF_UnapplyFlagged(OBJ_tdst_GameObject *object) {
    Pass(object, &MDF_tdst_ModifierType::pfn_Unapply, GeometryOf(object), true,
         [](uint32_t f) { return Enabled(f) && (f & MDF_C_Flag_ApplyAtDraw); });
}

// Frame callbacks receive the owner as their subject, where the geometry passes give its graphic
// object.
void MDF_ApplyFrameModifiers(OBJ_tdst_GameObject *object) {
    Pass(object, &MDF_tdst_ModifierType::pfn_Apply, object, false,
         [](uint32_t f) { return Enabled(f) && (f & MDF_C_Flag_FramePass); });
}

void MDF_UnapplyFrameModifiers(OBJ_tdst_GameObject *object) {
    Pass(object, &MDF_tdst_ModifierType::pfn_Unapply, object, false,
         [](uint32_t f) { return Enabled(f) && (f & MDF_C_Flag_FramePass); });
}

// Flags are not looked at, so disabled modifiers mark their textures too.
void MDF_MarkUsedTexturesAll(MDF_tdst_Modifier *first, uint8_t *usedTextures) {
    for (MDF_tdst_Modifier *m = first; m; m = m->pst_Next)
        if (m->pst_Type->pfn_MarkUsedTextures) m->pst_Type->pfn_MarkUsedTextures(m, usedTextures);
}

void MDF_SetOwnerDisabled(OBJ_tdst_GameObject *object, int withSkeleton) { SetOwnerDisabled(object, withSkeleton, true); }

void MDF_ClearOwnerDisabled(OBJ_tdst_GameObject *object, int withSkeleton) {
    SetOwnerDisabled(object, withSkeleton, false);
}
