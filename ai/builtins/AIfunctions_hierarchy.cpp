// Object hierarchy, skeleton and type-4 table built-ins.
#include <algorithm>

#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIhierarchy.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJbone.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJorient.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIlookat.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/ANIshape.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/GEOtwospheres.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFmorph.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHmatrix.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using Vector = AI_ArgVector;
using Arg = AI_ArgObject;

// The identity flag is what makes the hierarchy valid, so it is tested before the pointer is
// fetched. Null covers both a null object and one without a hierarchy, which lets callers pass
// either.
OBJ_tdst_Hierarchy *Hierarchy(OBJ_tdst_GameObject *o) {
    return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(o) : nullptr;
}

// The world matrix composed through the chain (the matrix itself without a father).
MATH_tdst_Matrix ChainGlobal(OBJ_tdst_GameObject *o) {
    // Works on a copy, so composing the chain does not alter the object's stored matrix.
    MATH_tdst_Matrix m = *o->pst_Matrices;
    if (OBJ_HasFather(o)) OBJ_HierarchyComputeGlobal(o, &m, 1);
    return m;
}

// The local matrix becomes global times the inverse of the father's global.
void StoreAgainst(OBJ_tdst_GameObject *o, const MATH_tdst_Matrix &global, const MATH_tdst_Matrix *fatherGlobal) {
    // Without a father the world matrix is all there is to store. With one, local and world have
    // to be written together, or the next pass through the hierarchy would bring the old pose
    // back.
    if (!fatherGlobal || !Hierarchy(o)) {
        *o->pst_Matrices = global;
        return;
    }
    MATH_tdst_Matrix inverse;
    // A child's global is its local times the father's global, so the local comes from multiplying
    // by the inverse on the right. The father's matrix must be its new one if it has just been
    // moved.
    Matrix_Invert(&inverse, fatherGlobal);
    MATH_tdst_Matrix *local = &Hierarchy(o)->st_LocalMatrix;
    Matrix_Mul(local, &global, &inverse);
    // Makes the local axes perpendicular and of unit length again after the inversion and product.
    Matrix_Orthonormalize(local);
    *o->pst_Matrices = global;
}

// The first object of the current world other than keep whose father is the bone.
OBJ_tdst_GameObject *HangingOn(const OBJ_tdst_GameObject *bone, const OBJ_tdst_GameObject *keep) {
    // The visitor returns nothing and so cannot end the walk; the test on found keeps the first
    // match while the rest of the objects go by.
    OBJ_tdst_GameObject *found = nullptr;
    if (WOR_gpst_CurrentWorld)
        WOR_ForEachObject(WOR_gpst_CurrentWorld, [&](OBJ_tdst_GameObject *o) {
            const OBJ_tdst_Hierarchy *h = Hierarchy(o);
            if (!found && o != keep && h && h->pst_Father == bone) found = o;
        });
    return found;
}

// Rest offset: the translation length of the initial matrix.
float RestLength(OBJ_tdst_GameObject *o) { return Vec3_Length(&OBJ_GetInitMatrix(o)->T); }

// Common reader for the four getters below: a negative row selects the translation, otherwise it
// is a row number. Without an object or a local matrix, out keeps what the caller put there.
void LocalRead(OBJ_tdst_GameObject *o, int row, bool negate, bool normalise, MATH_tdst_Vector *out) {
    const MATH_tdst_Matrix *local = o ? OBJ_GetLocalMatrix(o) : nullptr;
    if (!local) return;
    *out = row < 0 ? local->T : Matrix_GetRow(local, row);
    if (negate) *out = {-out->x, -out->y, -out->z};
    if (normalise) Vec3_NormalizeInPlace(out);
}
void LocalPosGet(OBJ_tdst_GameObject *o, MATH_tdst_Vector *out) { LocalRead(o, -1, false, false, out); }
// The matrix stores the sight direction reversed in row 1, hence the negation. It is returned at
// its stored length, whereas the first and third axes are normalised.
void LocalSightGet(OBJ_tdst_GameObject *o, MATH_tdst_Vector *out) { LocalRead(o, 1, true, false, out); }
void LocalAxisFirstGet(OBJ_tdst_GameObject *o, MATH_tdst_Vector *out) { LocalRead(o, 0, false, true, out); }
void LocalAxisThirdGet(OBJ_tdst_GameObject *o, MATH_tdst_Vector *out) { LocalRead(o, 2, false, true, out); }

void InitMatrixRestore(OBJ_tdst_GameObject *o) {
    if (o) OBJ_RestoreInitMatrix(o);
}

// Derives the chain from the hierarchy: the father of end is the middle and the father of that is
// the root. If either link is missing nothing happens. The zero lengths request the rest lengths.
void TwoBoneIKAuto(OBJ_tdst_GameObject *end) {
    OBJ_tdst_GameObject *middle = end && OBJ_HasFather(end) ? OBJ_GetHierarchyFather(end) : nullptr;
    OBJ_tdst_GameObject *root = middle && OBJ_HasFather(middle) ? OBJ_GetHierarchyFather(middle) : nullptr;
    if (root) AI_EvalFunc_OBJTwoBoneIK_C(end, root, middle, 0.0f, 0.0f);
}

// The type-4 table of the object, or of its skeleton entry n when n is not -1.
MDF_tdst_MorphData *TableOf(OBJ_tdst_GameObject *o, int32_t entry) {
    if (!o) return nullptr;
    if (entry != -1) {
        // The range test must precede the cast to a byte, where 256 would turn into entry 0.
        if (entry < 0 || entry > 255) return nullptr;
        o = ANI_FindSkeletonEntry(o, uint8_t(entry));
        if (!o) return nullptr;
    }
    return MDF_GetType4ModifierData(o);
}
// Accepts a null table, so callers can feed it the result of TableOf directly and make a single
// test.
MDF_tdst_MorphChannel *RowOf(MDF_tdst_MorphData *t, int32_t row) {
    return t && row >= 0 && row < t->l_NbChannels ? &t->dst_Channels[row] : nullptr;
}
void SetEntry(MDF_tdst_MorphData *t, int32_t row, int32_t column, int32_t value) {
    MDF_tdst_MorphChannel *r = RowOf(t, row);
    // The value has an upper bound but no lower one: -1 is the empty mark that a row clear writes,
    // so it must stay storable. A bad row, column or value leaves the table as it was.
    if (r && column >= 0 && column < r->l_NbEntries && value < t->l_NbTargets) r->dl_Targets[column] = value;
}

int32_t BoundGet(OBJ_tdst_GameObject *o) {
    MDF_tdst_MorphData *t = TableOf(o, -1);
    return t ? t->l_NbTargets : 0;
}
int32_t RowCountGet(OBJ_tdst_GameObject *o) {
    MDF_tdst_MorphData *t = TableOf(o, -1);
    return t ? t->l_NbChannels : 0;
}
float RowXGet(OBJ_tdst_GameObject *o, int32_t row) {
    MDF_tdst_MorphChannel *r = RowOf(TableOf(o, -1), row);
    return r ? r->f_Weight : 0.0f;
}
float RowYGet(OBJ_tdst_GameObject *o, int32_t row) {
    MDF_tdst_MorphChannel *r = RowOf(TableOf(o, -1), row);
    return r ? r->f_Position : 0.0f;
}
void RowXSet(OBJ_tdst_GameObject *o, int32_t row, float value) {
    if (MDF_tdst_MorphChannel *r = RowOf(TableOf(o, -1), row)) r->f_Weight = value;
}
void RowYSet(OBJ_tdst_GameObject *o, int32_t row, float value) {
    if (MDF_tdst_MorphChannel *r = RowOf(TableOf(o, -1), row)) r->f_Position = value;
}
int32_t EntryGet(OBJ_tdst_GameObject *o, int32_t row, int32_t column) {
    MDF_tdst_MorphChannel *r = RowOf(TableOf(o, -1), row);
    if (!r) return 0;
    // A column outside the row answers the number of entries instead, so asking for column -1 is a
    // way to get the count. A missing row answers 0.
    return column >= 0 && column < r->l_NbEntries ? r->dl_Targets[column] : r->l_NbEntries;
}
// Here the script gives the value before the column, the reverse of SetEntry and of the EntrySetOn
// built-in.
void EntrySet(OBJ_tdst_GameObject *o, int32_t row, int32_t value, int32_t column) {
    SetEntry(TableOf(o, -1), row, column, value);
}

} // namespace

OBJ_tdst_GameObject *AI_EvalFunc_OBJFatherGet_C(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Hierarchy *h = Hierarchy(object);
    return h ? h->pst_Father : nullptr;
}

// Returns the father the object had before. Null can mean it had none, but also that the object
// was null or got no hierarchy. The sequence is fixed: hierarchy flag, extra matrix, new father,
// then local matrix.
OBJ_tdst_GameObject *AI_EvalFunc_OBJHierarchyAttach_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father) {
    if (!object) return nullptr;
    const uint32_t old = object->ul_IdentityFlags;
    // The flag has to be set first, because Hierarchy answers null without it. For an object
    // already in a hierarchy the flags stay the same.
    OBJ_ChangeIdentityFlags(object, old | OBJ_C_IdentityFlag_Hierarchy, old);
    OBJ_tdst_Hierarchy *h = Hierarchy(object);
    if (!h) return nullptr;
    OBJ_tdst_GameObject *previous = h->pst_Father;
    // Done while pst_Father still names the old father, and skipped when the father does not
    // change.
    if (previous != father && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix))
        ANI_ReparentExtraMatrix(object, father);
    h->pst_Father = father;
    // A father removed or detached later cuts its children loose by this flag.
    if (OBJ_IsObjectAddress(father)) father->ul_ControlFlags |= OBJ_C_ControlFlag_MayBeFather;
    // Computed after the father is in place, so the object keeps its position in the world and
    // only its local matrix changes.
    OBJ_HierarchyComputeLocal(object);
    // Records objects that hang below a bone without being bones themselves. The add-once call
    // prevents a second entry when an object is attached again.
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && WOR_gpst_CurrentWorld && WOR_FindBoneAbove(object))
        WOR_AddToListOnce(&WOR_gpst_CurrentWorld->st_AttachedToBone, object);
    return previous;
}

void AI_EvalFunc_OBJHierarchyDetach_C(OBJ_tdst_GameObject *object) {
    if (!Hierarchy(object)) return;
    // Must run before the flag is cleared, while the hierarchy it aligns to is still valid.
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix) ANI_AlignToHierarchy(object);
    const uint32_t old = object->ul_IdentityFlags;
    // Clearing the flag is what detaches: the father pointer is not touched, but Hierarchy no
    // longer gives access to it.
    OBJ_ChangeIdentityFlags(object, old & ~OBJ_C_IdentityFlag_Hierarchy, old);
    if (WOR_gpst_CurrentWorld) WOR_RemoveFromList(&WOR_gpst_CurrentWorld->st_AttachedToBone, object);
}

// Leaves attached as the one object hanging on the gizmo's bone: whatever else has the bone as
// father is detached first. With a null attached the call just empties the bone.
void AI_EvalFunc_OBJGizmoAttach_C(OBJ_tdst_GameObject *object, int32_t gizmo, OBJ_tdst_GameObject *attached) {
    OBJ_tdst_GameObject *bone = gizmo >= 0 && gizmo < 0xFFFF ? ANI_GizmoObject(object, uint16_t(gizmo)) : nullptr;
    // Attaching the bone to itself would make it its own father, and a walk up the chain would not
    // end.
    if (!bone || attached == bone) return;
    // The search walks the object table afresh after each detach.
    while (OBJ_tdst_GameObject *hanging = HangingOn(bone, attached)) AI_EvalFunc_OBJHierarchyDetach_C(hanging);
    if (!attached) return;
    AI_EvalFunc_OBJHierarchyAttach_C(attached, bone);
    if (OBJ_tdst_Hierarchy *h = Hierarchy(attached)) {
        // The attachment has just computed a local matrix that preserves the world position.
        // Overwriting it with identity puts the object exactly on the bone, and the update then
        // carries that into its world matrix.
        Matrix_SetIdentity(&h->st_LocalMatrix);
        OBJ_HierarchyUpdateGlobal(attached);
    }
}

// Sets the pose relative to the father. The three axes are stored as given, with no normalising,
// so the caller has to supply a proper set. An object without a hierarchy is left alone.
void AI_EvalFunc_OBJLocalMatrixSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                     const MATH_tdst_Vector *first, const MATH_tdst_Vector *sight,
                                     const MATH_tdst_Vector *third) {
    OBJ_tdst_Hierarchy *h = Hierarchy(object);
    if (!h) return;
    MATH_tdst_Matrix *local = &h->st_LocalMatrix;
    // Row 1 holds the reversed sight: (0, 1, 0) is stored as (0, -1, 0), and LocalSightGet turns
    // it round again.
    const MATH_tdst_Vector back{-sight->x, -sight->y, -sight->z};
    Matrix_SetRow(local, 0, first);
    Matrix_SetRow(local, 1, &back);
    Matrix_SetRow(local, 2, third);
    local->T = *position;
    // The type bits must announce the translation just written, and they are set before the type
    // is worked out from the contents.
    local->lType |= MATH_Ci_Translation;
    Matrix_UpdateType(local);
    OBJ_HierarchyUpdateGlobal(object);
    // An object with an extra matrix gets the same pose there, so that the two do not disagree.
    if (MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object)) *extra = *local;
}

// Solves the chain in world space and writes it back from the root down. Nothing is changed unless
// all three objects exist.
void AI_EvalFunc_OBJTwoBoneIK_C(OBJ_tdst_GameObject *end, OBJ_tdst_GameObject *root, OBJ_tdst_GameObject *middle,
                                float rootToMiddle, float middleToEnd) {
    if (!end || !root || !middle) return;
    // All three poses are read before anything is stored, since moving the root would already
    // alter the composed poses of the objects below it. r and m are changed by the solver; e is
    // the fixed goal.
    MATH_tdst_Matrix r = ChainGlobal(root), m = ChainGlobal(middle);
    const MATH_tdst_Matrix e = ChainGlobal(end);
    // Zero stands for the rest length. An object's initial offset is measured from its father, so
    // the middle gives the root-middle length and the end gives the middle-end length.
    if (rootToMiddle == 0.0f) rootToMiddle = RestLength(middle);
    if (middleToEnd == 0.0f) middleToEnd = RestLength(end);
    GEO_TwoSpheresIntersectPoint(&r, &m, &e, rootToMiddle, middleToEnd);
    MATH_tdst_Matrix rootFather;
    const bool rootHasFather = OBJ_HasFather(root);
    if (rootHasFather) rootFather = ChainGlobal(OBJ_GetHierarchyFather(root));
    StoreAgainst(root, r, rootHasFather ? &rootFather : nullptr);
    // Uses r, the root's solved matrix, as the father's global. If the middle has a father, that
    // father is therefore taken to be root.
    StoreAgainst(middle, m, OBJ_HasFather(middle) ? &r : nullptr);
    // The end keeps its place in the world under its moved father.
    *end->pst_Matrices = e;
    // The end's matrix did not move but its father did, so the local one has to be derived anew.
    OBJ_HierarchyComputeLocal(end);
}

void AI_EvalFunc_OBJLookAt_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *target, float blend, int32_t mode) {
    if (!object) return;
    // The mode packs a number and four switches. The low 28 bits are the number and the top four
    // bits the switches: 0x80000002 means number 2 with the first switch on. Converting to
    // unsigned keeps the bits, as a mode with bit 31 set is negative in a script.
    const uint32_t m = uint32_t(mode);
    OBJ_LookAt(object, target, blend, int(m & 0x0FFFFFFF), (m & 0x80000000u) != 0, (m & 0x40000000u) != 0,
               (m & 0x20000000u) != 0, (m & 0x10000000u) != 0);
}

void AI_EvalFunc_MDFType4EntrySetOn_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t row, int32_t column,
                                      int32_t value) {
    SetEntry(TableOf(object, entry), row, column, value);
}

void AI_EvalFunc_MDFType4RowClear_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t row) {
    // -1 marks an entry as holding no target. The row's weight and position are kept.
    if (MDF_tdst_MorphChannel *r = RowOf(TableOf(object, entry), row)) std::fill_n(r->dl_Targets, r->l_NbEntries, -1);
}

// The table belongs to target; object merely supplies numbers through its position, x as the
// weight and y as the row's position. It is read straight from the world matrix.
void AI_EvalFunc_MDFType4RowFill_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target, int32_t entry,
                                   int32_t row, int32_t first, int32_t second) {
    if (!object) return;
    MDF_tdst_MorphData *t = TableOf(target, entry);
    MDF_tdst_MorphChannel *r = RowOf(t, row);
    if (!r) return;
    // Either write is skipped by itself if the row is too short or the value too large, and the
    // weight and position below are set regardless.
    SetEntry(t, row, 0, first);
    SetEntry(t, row, 1, second);
    r->f_Weight = object->pst_Matrices->T.x;
    r->f_Position = object->pst_Matrices->T.y;
}

void AI_EvalFunc_MDFType4RowPlace_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target, int32_t entry,
                                    int32_t row) {
    if (!object) return;
    if (MDF_tdst_MorphChannel *r = RowOf(TableOf(target, entry), row)) {
        r->f_Weight = object->pst_Matrices->T.x;
        // Shifts y up by one, unlike the row fill: an object at (0.25, -0.5) gives weight 0.25 and
        // position 0.5. The entries of the row stay as they are.
        r->f_Position = object->pst_Matrices->T.y + 1.0f;
    }
}

// With a holder that has a group, the bone takes over that group; otherwise the bone is stripped
// of its group, graphic object and material. The anim is needed in both cases, and its current
// shape is read in the second.
void AI_EvalFunc_OBJBoneGroupSet_C(OBJ_tdst_GameObject *object, int32_t entry, OBJ_tdst_GameObject *holder) {
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    OBJ_tdst_GameObject *bone =
        anim && entry >= 0 && entry < 0xFF ? ANI_FindSkeletonEntry(object, uint8_t(entry)) : nullptr;
    if (!bone) return;
    GRP_tdst_Group *group =
        holder && (holder->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) ? GRP_ObjGetGroup(holder) : nullptr;
    // A holder that carries the group flag but yields no group falls into the stripping branch,
    // the same as no holder.
    if (group) {
        // Taking the group it holds already would first drop its own use,
        // which may be the group's last.
        if (GRP_ObjGetGroup(bone) != group) GRP_ObjAttachGroup(bone, group);
        OBJ_AttachBoneObject(object, entry, nullptr, 1);
    } else {
        // The group is dropped before the visual's own references are released below.
        GRP_ObjDetachGroup(bone, 0);
        if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(bone)) {
            // Each reference is given up once and both pointers are then cleared, so a second call
            // does not release the same object again.
            GRO_Release(visual->pst_GraphicObject);
            GRO_Release(visual->pst_Material);
            visual->pst_GraphicObject = visual->pst_Material = nullptr;
            Visual_ClearLighting(visual);
        }
        const uint8_t index = ANI_FindSkeletonEntryIndex(object, uint8_t(entry));
        // The cast matters: a table byte of 0xFF reads as -1 only when signed. As an unsigned byte
        // it would be 255 and the comparison would never hold.
        const bool shapeGivesNone = int8_t(anim->pst_CurrentShape->auc_TableB[index]) == -1;
        // The visual flag goes only if the shape provides nothing for this bone; otherwise the
        // bone keeps it.
        if (shapeGivesNone && (bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
            OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Visu, 0xFFFFFFFFu);
    }
    // Needed after either branch, since both can change what the bone carries.
    ANI_UpdateSkeletonFlag(object);
}
// Copies what fits: rows and entries beyond the smaller table stay as they were in the
// destination. Either table missing means no change.
void AI_EvalFunc_MDFType4Copy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    MDF_tdst_MorphData *to = TableOf(object, -1), *from = TableOf(source, -1);
    if (!to || !from) return;
    for (int32_t i = 0; i < std::min(to->l_NbChannels, from->l_NbChannels); ++i) {
        MDF_tdst_MorphChannel &d = to->dst_Channels[i];
        const MDF_tdst_MorphChannel &s = from->dst_Channels[i];
        d.f_Weight = s.f_Weight;
        d.f_Position = s.f_Position;
        // Target numbers are checked against the destination: if it has 4 targets, a source entry
        // of 6 becomes -1, while 3 and negative entries are copied as they are.
        for (int32_t k = 0; k < std::min(d.l_NbEntries, s.l_NbEntries); ++k)
            d.dl_Targets[k] = s.dl_Targets[k] < to->l_NbTargets ? s.dl_Targets[k] : -1;
    }
}

// Prefers the end position held by the object's type-25 modifier and falls back to the object's
// own world position. A null object gives the zero vector.
void AI_EvalFunc_MDFType25PointGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    *out = {0.0f, 0.0f, 0.0f};
    if (!object) return;
    // A modifier without data counts as absent, which leads to the fallback below.
    if (const MDF_tdst_Modifier *ik = MDF_FindModifier(object, 25, 1, 0); ik && ik->p_Data) {
        *out = static_cast<const MDF_tdst_ChainIKData *>(ik->p_Data)->st_EndPose.T;
        return;
    }
    *out = OBJ_pst_GetAbsoluteMatrix(object)->T;
}

AI_tdst_Node *AI_EvalFunc_OBJFatherGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJFatherGet_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJHierarchyAttach(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJHierarchyAttach_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJHierarchyDetach(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJHierarchyDetach_C, Obj>(node);
}

// Written out by hand because it fills a script array. The count is taken before the array, the
// order in which the values come off the stack.
AI_tdst_Node *AI_EvalFunc_OBJChildrenGet(AI_tdst_Node *node) {
    const int32_t count = AI_TakeNumber();
    uint32_t *words = AI_ArgArray::Take();
    OBJ_tdst_GameObject *father = AI_gpst_CalledGameObject;
    int32_t found = 0;
    // The count is tested for being positive before it is turned into an unsigned byte size, four
    // per word. A failed check leaves the array untouched and the result 0.
    if (count > 0 && AI_CheckArrayAccess(words, uint32_t(count) * 4, "a child count beyond its array")) {
        OBJ_tdst_GameObject *children[256];
        // At most 256 children are collected: a count of 300 is cut to 256, which the local buffer
        // can hold.
        found = WOR_CollectChildren(WOR_gpst_CurrentWorld, father, children, std::min(count, 256));
        // The array holds 32-bit words, so each pointer is converted and not copied as it is.
        for (int32_t i = 0; i < found; ++i) words[i] = Mem_PtrToWord(children[i]);
    }
    // The called object was read above; after this reset it is no longer available. The result is
    // pushed afterwards.
    AI_ResetCalledPair();
    AI_PushInt(found);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_OBJInitMatrixRestore(AI_tdst_Node *node) { return MakeEvaluator<&InitMatrixRestore, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJLocalMatrixSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJLocalMatrixSet_C, Obj, Vector, Vector, Vector, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJLocalPosGet(AI_tdst_Node *node) { return MakeVectorEvaluator<&LocalPosGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJLocalSightGet(AI_tdst_Node *node) { return MakeVectorEvaluator<&LocalSightGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJLocalAxisFirstGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&LocalAxisFirstGet, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJLocalAxisThirdGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&LocalAxisThirdGet, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJTwoBoneIK(AI_tdst_Node *node) {
    // Stack order: middle, root, length middle-end, length root-middle.
    return MakeEvaluator<[](OBJ_tdst_GameObject *end, OBJ_tdst_GameObject *middle, OBJ_tdst_GameObject *root,
                            float middleToEnd, float rootToMiddle) {
        // Swaps both pairs into the order of the _C function. The swapped arguments have the same
        // types, so the compiler would not notice a mix-up here.
        AI_EvalFunc_OBJTwoBoneIK_C(end, root, middle, rootToMiddle, middleToEnd);
    },
                         Obj, Arg, Arg, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJTwoBoneIKAuto(AI_tdst_Node *node) { return MakeEvaluator<&TwoBoneIKAuto, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJLookAt(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJLookAt_C, Obj, Vector, Float, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType4BoundGet(AI_tdst_Node *node) { return MakeEvaluator<&BoundGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_MDFType4RowCountGet(AI_tdst_Node *node) { return MakeEvaluator<&RowCountGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_MDFType4RowXGet(AI_tdst_Node *node) { return MakeEvaluator<&RowXGet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_MDFType4RowXSet(AI_tdst_Node *node) { return MakeEvaluator<&RowXSet, Obj, Int, Float>(node); }
AI_tdst_Node *AI_EvalFunc_MDFType4RowYGet(AI_tdst_Node *node) { return MakeEvaluator<&RowYGet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_MDFType4RowYSet(AI_tdst_Node *node) { return MakeEvaluator<&RowYSet, Obj, Int, Float>(node); }
AI_tdst_Node *AI_EvalFunc_MDFType4EntryGet(AI_tdst_Node *node) { return MakeEvaluator<&EntryGet, Obj, Int, Int>(node); }
// The three integers are row, value and column, in that order.
AI_tdst_Node *AI_EvalFunc_MDFType4EntrySet(AI_tdst_Node *node) {
    return MakeEvaluator<&EntrySet, Obj, Int, Int, Int>(node);
}
// The integers are skeleton entry, row, column and value; an entry of -1 addresses the object's
// own table.
AI_tdst_Node *AI_EvalFunc_MDFType4EntrySetOn(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType4EntrySetOn_C, Obj, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType4RowClear(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType4RowClear_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType4RowFill(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType4RowFill_C, Obj, Arg, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType4RowPlace(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType4RowPlace_C, Obj, Arg, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType4Copy(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType4Copy_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJBoneGroupSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJBoneGroupSet_C, Obj, Int, Arg>(node);
}
