// Two-bone IK modifiers; see MDFik.h.
#include "engine/modifiers/MDFik.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJload.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "graphics/display.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Both modifiers end in the same solver, which works on world matrices and then rewrites the local
// ones. Type 3 finds its objects at each Apply, by reference or through the group, and takes its
// lengths from the payload or once from the initial matrices. Type 25 loads no objects: Bind walks
// up from the end bone on first use, and the draw, teleport and snapshot paths share that binding.
// Solving an unbound or incomplete chain changes nothing.
constexpr uint32_t kChainIK = 25;

// The mask clears bits 2 to 5 of the type word, on a local copy so that the shared identity matrix
// is left alone.
MATH_tdst_Matrix PoseIdentity() {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    m.lType &= ~0x3Cu;
    return m;
}

// Places the middle joint m between upper u and end e (moved within reach r)
// and turns both bones along the limb.
void Solve(OBJ_tdst_GameObject *u, OBJ_tdst_GameObject *m, OBJ_tdst_GameObject *e, float a, float b, float r) {
    // The solver reads and writes world matrices, so all three are brought up to date first, from
    // the upper bone down to the end.
    OBJ_HierarchyUpdateGlobal(u);
    OBJ_HierarchyUpdateGlobal(m);
    OBJ_HierarchyUpdateGlobal(e);
    MATH_tdst_Matrix *um = u->pst_Matrices, *mm = m->pst_Matrices, *em = e->pst_Matrices;
    MATH_tdst_Vector dir;
    Vec3_Sub(&dir, &em->T, &um->T);
    float d = Vec3_Length(&dir);
    // An end on the upper bone gives no direction to bend along.
    if (!(d > 0.0f)) return;
    // An end out of reach is pulled back along the line. With r = 9.5 and d = 19 the factor is
    // 0.5, and the direction is shortened with it so that d and dir still agree.
    if (d > r) {
        Vec3_AddScaled(&em->T, &um->T, &dir, r / d);
        Vec3_Scale(&dir, r / d);
        d = r;
    }
    // g is the distance along the line from the upper joint to the plane where the spheres meet,
    // and h the distance off that line. With a = b = 5 and d = 6, g = 36 / 12 = 3, h2 = 25 - 9 =
    // 16 and h = 4.
    const float g = (a * a - b * b + d * d) / (2.0f * d);
    const float h2 = a * a - g * g;
    // Closer than |a - b| the spheres do not meet: the joint goes onto the line.
    const float h = h2 > 0.0f ? Math_FastSqrt(h2) : 0.0f;
    // The middle bone's third row is its bending axis, and the cross product with the limb's
    // direction picks the side the joint moves to. An axis parallel to the limb gives a zero side,
    // which leaves the joint on the line.
    MATH_tdst_Vector side, unitDir, mk = Matrix_GetRow(mm, 2);
    Vec3_Cross(&side, &mk, &dir);
    Vec3_NormalizeOrZero(&side, &side);
    Vec3_Normalize(&unitDir, &dir);
    Vec3_AddScaled(&mm->T, &um->T, &unitDir, g);
    Vec3_AddScaled(&mm->T, &mm->T, &side, h);

    MATH_tdst_Vector v, i, j, k;
    Vec3_Sub(&v, &mm->T, &um->T);
    // The old second row serves only as a hint for the roll. The first row is laid along the bone,
    // the third is square to the bone and the hint, and the second is rebuilt from those two, so
    // the bone turns without an arbitrary twist.
    j = Matrix_GetRow(um, 1);
    Vec3_Cross(&k, &v, &j);
    Vec3_NormalizeOrZero(&k, &k);
    Vec3_NormalizeOrZero(&i, &v);
    Vec3_Cross(&j, &k, &i);
    MDF_SetRows(um, &i, &j, &k);
    OBJ_HierarchyComputeLocal(u);

    Vec3_Sub(&v, &em->T, &mm->T);
    j = Matrix_GetRow(mm, 1);
    Vec3_NormalizeOrZero(&i, &v);
    Vec3_Cross(&k, &v, &j);
    Vec3_NormalizeOrZero(&k, &k);
    Vec3_Cross(&j, &k, &i);
    MDF_SetRows(mm, &i, &j, &k);
    // The middle follows the upper bone and the end follows the middle, because a local matrix is
    // derived from the father's finished world matrix. The end is only moved, never turned, yet
    // its local matrix changes when its father turns.
    OBJ_HierarchyComputeLocal(m);
    OBJ_HierarchyComputeLocal(e);
}

// The length of an object's initial local translation; 0 without an object.
float InitialLength(OBJ_tdst_GameObject *object) {
    return object ? Vec3_Length(&OBJ_GetInitMatrix(object)->T) : 0.0f;
}

bool KeepsInitialMatrix(const OBJ_tdst_GameObject *o) { return o->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos; }

void QueueKey(uint32_t key, OBJ_tdst_GameObject **field) {
    *field = nullptr;
    // The field is already null here, so a missing key simply leaves no object.
    if (key != BIG_C_NoKey) OBJ_QueueObjectRef(key, field);
}

} // namespace

// --- type 3 ---

void MDF_TwoBoneIK_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    MDF_NewData<MDF_tdst_TwoBoneIKData>(modifier, source, {nullptr, nullptr, 5.0f, 5.0f, nullptr, 0, 0, 0, 0});
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
}

uint32_t MDF_TwoBoneIK_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = static_cast<MDF_tdst_TwoBoneIKData *>(modifier->p_Data);
    LOA_ReadULong(cursor, 0);
    const uint32_t upper = LOA_ReadULong(cursor, 0), target = LOA_ReadULong(cursor, 0);
    data->f_UpperLength = LOA_ReadFloat(cursor, 0);
    data->f_LowerLength = LOA_ReadFloat(cursor, 0);
    const uint32_t third = LOA_ReadULong(cursor, 0);
    // The taken mark is run-time state kept in the same word. It is masked out of the stored flags
    // so that a payload cannot suppress the first measurement.
    data->ul_Flags = LOA_ReadULong(cursor, 0) & ~MDF_C_TwoBoneIK_LengthsTaken;
    data->ul_UpperNumber = upper, data->ul_TargetNumber = target, data->ul_ThirdNumber = third;
    data->pst_Upper = data->pst_Target = data->pst_Third = nullptr;
    // Group numbers must not reach the key queue, where they would be read as archive keys.
    if (!(data->ul_Flags & MDF_C_TwoBoneIK_GroupNumbers)) {
        QueueKey(upper, &data->pst_Upper);
        QueueKey(target, &data->pst_Target);
        QueueKey(third, &data->pst_Third);
    }
    return MDF_Consumed(cursor, start);
}

void MDF_TwoBoneIK_Reinit(MDF_tdst_Modifier *modifier) {
    // Lengths from the initial matrices are measured again at the next Apply, provided their flag
    // is set.
    static_cast<MDF_tdst_TwoBoneIKData *>(modifier->p_Data)->ul_Flags &= ~MDF_C_TwoBoneIK_LengthsTaken;
}

void MDF_TwoBoneIK_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_TwoBoneIKData *>(modifier->p_Data);
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    // Group numbers resolve for this call only: the fields keep the stored ones.
    OBJ_tdst_GameObject *upper = data->pst_Upper, *target = data->pst_Target;
    bool usable = true;
    if (data->ul_Flags & MDF_C_TwoBoneIK_GroupNumbers) {
        GRP_tdst_Group *group = MDF_GetGroup(modifier);
        usable = group != nullptr;
        upper = GRP_GetObject(group, data->ul_UpperNumber);
        target = GRP_GetObject(group, data->ul_TargetNumber);
    }
    if (!usable) return;
    if ((data->ul_Flags & MDF_C_TwoBoneIK_InitialLengths) && !(data->ul_Flags & MDF_C_TwoBoneIK_LengthsTaken)) {
        // The mark is set before the objects are checked, so a failed attempt is not repeated at
        // each draw; the loaded lengths then stay in use until a Reinit or Load.
        data->ul_Flags |= MDF_C_TwoBoneIK_LengthsTaken;
        if (upper && target && owner && KeepsInitialMatrix(upper) && KeepsInitialMatrix(target) &&
            KeepsInitialMatrix(owner)) {
            // The owner is the middle joint, so each bone's length is its distance to the object
            // at the other end.
            const MATH_tdst_Vector &at = OBJ_GetInitMatrix(owner)->T;
            data->f_UpperLength = Vec3_Distance(&OBJ_GetInitMatrix(upper)->T, &at);
            data->f_LowerLength = Vec3_Distance(&OBJ_GetInitMatrix(target)->T, &at);
        }
    }
    if (upper && target && owner) {
        const float a = data->f_UpperLength, b = data->f_LowerLength;
        // Reach stops at 95 percent so that the limb never straightens fully. Lengths 5 and 5 give
        // 9.5, where g = 4.75 and the joint still stands about 1.56 off the line.
        Solve(upper, owner, target, a, b, (a + b) * 0.95f);
    }
}

// --- type 25 ---

void MDF_ChainIK_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    const MATH_tdst_Matrix pose = PoseIdentity();
    MDF_NewData<MDF_tdst_ChainIKData>(modifier, source, {0, 1.0f, nullptr, nullptr, nullptr, 0, 0, pose, pose, pose});
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
}

uint32_t MDF_ChainIK_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = static_cast<MDF_tdst_ChainIKData *>(modifier->p_Data);
    // The first two words are passed over; neither objects nor lengths come from this payload.
    LOA_ReadULong(cursor, 0);
    LOA_ReadULong(cursor, 0);
    data->ul_Mode = LOA_ReadULong(cursor, 0);
    data->f_ReachFactor = LOA_ReadFloat(cursor, 0);
    return MDF_Consumed(cursor, start);
}

void MDF_ChainIK_Bind(OBJ_tdst_GameObject *end, MDF_tdst_ChainIKData *data) {
    data->pst_End = end;
    data->pst_Middle = OBJ_GetHierarchyFather(end);
    data->pst_Upper = OBJ_GetHierarchyFather(data->pst_Middle);
    data->f_UpperLength = InitialLength(data->pst_Middle);
    // A bone's initial local translation is its offset from its father, so the end's gives the
    // lower length. Without a middle joint the length is 0, which the solver's caller rejects.
    data->f_LowerLength = InitialLength(data->pst_Middle ? end : nullptr);
}

void MDF_ChainIK_Solve(MDF_tdst_ChainIKData *data) {
    if (!data->pst_Upper || !data->pst_Middle || !data->pst_End) return;
    const float a = data->f_UpperLength, b = data->f_LowerLength;
    // Written as negated comparisons so that a NaN is refused along with zero and negative values.
    if (!(data->f_ReachFactor > 0.0f) || !(a > 0.0f) || !(b > 0.0f)) return;
    Solve(data->pst_Upper, data->pst_Middle, data->pst_End, a, b, (a + b) * data->f_ReachFactor);
    // The solver only turns the upper bone, but recomputing its local matrix rewrites the
    // translation too. The initial one is put back so that the bone stays at its place on its
    // father.
    if (OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(data->pst_Upper))
        h->st_LocalMatrix.T = OBJ_GetInitMatrix(data->pst_Upper)->T;
}

void MDF_ChainIK_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_ChainIKData *>(modifier->p_Data);
    // Only the end is tested, so a chain that lacks a father is bound once here and not searched
    // again at each draw.
    if (!data->pst_End) MDF_ChainIK_Bind(MDF_CurrentOwner(modifier), data);
    MDF_ChainIK_Solve(data);
}

void MDF_ChainIK_SnapshotSkeleton(OBJ_tdst_GameObject *, GRP_tdst_Group *skeleton) {
    for (uint32_t i = 0, n = GRP_SlotCount(skeleton); i < n; ++i) {
        OBJ_tdst_GameObject *bone = GRP_GetObject(skeleton, i);
        MDF_tdst_Modifier *m = bone ? MDF_FindModifier(bone, kChainIK, 1, 0) : nullptr;
        auto *data = m ? static_cast<MDF_tdst_ChainIKData *>(m->p_Data) : nullptr;
        if (!data) continue;
        // A chain bound in this pass gets no snapshot yet; its stored poses stay as they were
        // until the next pass.
        if (!data->pst_Upper || !data->pst_Middle || !data->pst_End) {
            MDF_ChainIK_Bind(bone, data);
            continue;
        }
        OBJ_HierarchyUpdateChain(data->pst_End);
        data->st_UpperPose = *data->pst_Upper->pst_Matrices;
        data->st_MiddlePose = *data->pst_Middle->pst_Matrices;
        data->st_EndPose = *data->pst_End->pst_Matrices;
    }
}

// The modifier is returned only when it has no data. Null covers both an object without this
// modifier and a chain that has been dealt with here.
void *MDF_Type25Teleported(OBJ_tdst_GameObject *object) {
    MDF_tdst_Modifier *m = MDF_FindModifier(object, kChainIK, 1, 0);
    if (!m) return nullptr;
    auto *data = static_cast<MDF_tdst_ChainIKData *>(m->p_Data);
    if (!data) return m;
    if (!data->pst_End) MDF_ChainIK_Bind(object, data);
    MDF_ChainIK_Solve(data);
    return nullptr;
}
