// Pendulum modifiers; see MDFpendulum.h.
#include "engine/modifiers/MDFpendulum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/collision/DYNstruct.h"
#include "engine/recorder_playback.h"
#include "engine/render/object_draw.h"
#include "engine/script_links.h"
#include "graphics/display.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sound/sound_interface.h"
#include "sdk/BIGfiles/BIGcomp.h"

namespace {

// Bytes of one stored wedge: four normals, then 20 bytes that streamed files leave out.
uint32_t StoredWedgeBytes() { return LOA_IsStreaming() ? 48u : 68u; }
// The least a stored pendulum takes: version, flags, drag, step factor, gravity, wedge count.
constexpr uint32_t kLeastPendulumBytes = 32;

// v without its component along n.
void RemoveAlong(MATH_tdst_Vector *v, const MATH_tdst_Vector *n) {
    // Dividing by n·n lets n have any length, and a zero n leaves v alone. For v = (3, 0, -4) and
    // n = (0, 0, 2) the dot is -8 and nn is 4, so 2n is added and v becomes (3, 0, 0).
    const float nn = Vec3_Dot(n, n);
    if (nn > 0.0f) Vec3_AddScaled(v, v, n, -Vec3_Dot(v, n) / nn);
}

// The wedges stop the velocity where the direction u has left their planes.
void ClipByWedges(MDF_tdst_PendulumData *p, const MATH_tdst_Vector *u) {
    MATH_tdst_Vector &v = p->st_Velocity;
    // The wedges act in turn on the same velocity, so a later one sees what an earlier one left.
    // The offset itself is not moved; a pendulum outside a plane is just kept from going further.
    for (uint32_t i = 0; i < p->ul_WedgeCount; ++i) {
        const MDF_tdst_PendulumWedge &w = p->dst_Wedges[i];
        const float d0 = Vec3_Dot(u, &w.st_N0), d1 = Vec3_Dot(u, &w.st_N1);
        // The planes of N1 and N0 come first; N2 and N3 are looked at when u is inside both. A
        // velocity already leading back in is left as it is.
        if (d1 < 0) {
            if (Vec3_Dot(&v, &w.st_N1) < 0) RemoveAlong(&v, &w.st_N1);
            if (d0 < 0 && Vec3_Dot(&v, &w.st_N0) < 0) RemoveAlong(&v, &w.st_N0);
        } else if (d0 < 0) {
            if (Vec3_Dot(&v, &w.st_N0) < 0) RemoveAlong(&v, &w.st_N0);
        } else if (const float d2 = Vec3_Dot(u, &w.st_N2); d2 < 0) {
            // Past N2 the speed along N1 is cut down in place of being stopped. With d2 = -0.1,
            // across = 0.5 and a unit N1, a speed of -3 along N1 becomes 0.2 * -3 = -0.6. A zero
            // across would divide by zero, hence the test.
            const float across = std::fabs(Vec3_Dot(&w.st_N1, &w.st_N2));
            if (Vec3_Dot(&v, &w.st_N2) < 0 && across > 0) {
                // k needs the speed along N1 from before RemoveAlong, which brings it to zero.
                const float k = -d2 / across * Vec3_Dot(&v, &w.st_N1);
                RemoveAlong(&v, &w.st_N1);
                Vec3_AddScaled(&v, &v, &w.st_N1, k);
            }
        } else if (const float d3 = Vec3_Dot(u, &w.st_N3); d3 < 0) {
            // The same as for N2, with N3 as the plane passed and N0 as the direction slowed.
            const float across = std::fabs(Vec3_Dot(&w.st_N0, &w.st_N3));
            if (Vec3_Dot(&v, &w.st_N3) < 0 && across > 0) {
                const float k = -d3 / across * Vec3_Dot(&v, &w.st_N0);
                RemoveAlong(&v, &w.st_N0);
                Vec3_AddScaled(&v, &v, &w.st_N0, k);
            }
        }
    }
}

// Row of the hang axis named by the flag bits.
int HangRow(uint32_t flags) { return (flags & 0x2) ? 0 : (flags & 0x4) ? 1 : 2; }

void PendulumDefaults(MDF_tdst_PendulumData *p) {
    *p = {};
    p->ul_Flags = 8;
    p->f_AnchorDrag = 1.0f;
    p->f_StepFactor = 1.0f;
    p->f_WindFactor = 2.0f;
    p->st_Gravity = {0, 0, -10.0f};
}

template <class T> T *PendulumData(const MDF_tdst_Modifier *modifier) { return static_cast<T *>(modifier->p_Data); }

// The attachment matrices of the owner, null without plain ones.
MATH_tdst_Matrix *PendulumAttachment(const OBJ_tdst_GameObject *owner, uint32_t index) {
    if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) ||
        (owner->ul_IdentityFlags & 0x1000000) || !owner->pst_Base || !owner->pst_Base->pst_AddMatrices)
        return nullptr;
    const OBJ_tdst_AddMatrices *add = owner->pst_Base->pst_AddMatrices;
    // A negative count is taken as 0; cast directly, -1 would become the largest unsigned number
    // and let every index through.
    if (index >= uint32_t(std::max(add->l_Count, 0)) || !add->p_Entries) return nullptr;
    return static_cast<MATH_tdst_Matrix *>(add->p_Entries) + index;
}

} // namespace

// Must run before the first Step, which needs the length, the anchor position and the axis flags
// set here. local is the object's place relative to anchor, and its distance becomes the length
// that Step holds the pendulum to.
void MDF_Pendulum_Start(MDF_tdst_PendulumData *p, const MATH_tdst_Matrix *world, const MATH_tdst_Matrix *local,
                        const MATH_tdst_Matrix *anchor) {
    // The bits of an earlier start must go, or HangRow could find two axes and take the lower one.
    p->ul_Flags &= ~MDF_C_PendulumAxisBits;
    p->st_AnchorPosition = anchor->T;
    p->st_Offset = local->T;
    p->f_Length = Vec3_Length(&local->T);
    p->st_Velocity = {0, 0, 0};
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &anchor->T, &world->T);
    float dots[3];
    for (int row = 0; row < 3; ++row) {
        const MATH_tdst_Vector axis = Matrix_GetRow(world, row);
        dots[row] = Vec3_Dot(&d, &axis);
    }
    // The row of world that points most nearly along the line to the anchor is the hang axis. A
    // tie between rows 0 and 1 goes to 1, a tie with row 2 goes to 2.
    int best = std::fabs(dots[0]) > std::fabs(dots[1]) ? 0 : 1;
    if (!(std::fabs(dots[2]) < std::fabs(dots[best]))) best = 2;
    // Rows 0, 1 and 2 become bits 0x2, 0x4 and 0x8. An unturned object at height 5 under an anchor
    // at height 7 has dots (0, 0, 2) and gets 0x8; hung above the anchor it has a negative dot and
    // gets 0x1 as well.
    p->ul_Flags |= 0x2u << best;
    if (dots[best] < 0) p->ul_Flags |= 0x1;
}

void MDF_Pendulum_Step(MDF_tdst_PendulumData *p, MATH_tdst_Matrix *world, const MATH_tdst_Matrix *restLocal,
                       const MATH_tdst_Matrix *anchor, OBJ_tdst_GameObject *windObject, const MATH_tdst_Vector *extra,
                       int noWind) {
    // t must not be 0, since the anchor's movement and the length correction are divided by it.
    const float t = MDF_FrameStep();
    // During playback the anchor's movement and the wind act with the opposite sign; gravity and
    // extra keep theirs.
    const bool reversed = REC_IsPlayingBack();
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, anchor);
    MATH_tdst_Vector u, moved;
    Vec3_NormalizeOrZero(&u, &p->st_Offset);
    if (reversed)
        Vec3_Sub(&moved, &anchor->T, &p->st_AnchorPosition);
    else
        Vec3_Sub(&moved, &p->st_AnchorPosition, &anchor->T);
    // Offset and velocity are kept in the anchor's space, so the movement is turned into it before
    // it can be added.
    Matrix_TransformVector(&moved, &inverse, &moved);
    // The part along the pendulum is dropped, as a push along it cannot swing it.
    Vec3_AddScaled(&moved, &moved, &u, -Vec3_Dot(&moved, &u));
    // Turns a distance into a velocity: an anchor that moved 0.1 sideways in a step of 0.02 gives
    // 5 the other way at a drag of 1.
    Vec3_Scale(&moved, p->f_AnchorDrag / t);

    MATH_tdst_Vector force = p->st_Gravity, wind;
    if (!noWind && windObject && MDF_WindOn(windObject, &wind))
        Vec3_AddScaled(&force, &force, &wind, reversed ? -p->f_WindFactor : p->f_WindFactor);
    if (extra) Vec3_Add(&force, &force, extra);
    // Gravity, wind and extra are summed in world space and turned together, so they must be added
    // before this line.
    Matrix_TransformVector(&force, &inverse, &force);
    Vec3_AddScaled(&p->st_Velocity, &p->st_Velocity, &force, t);
    Vec3_Add(&p->st_Velocity, &p->st_Velocity, &moved);

    // Comes after the last change to the velocity and before the offset moves, or the pendulum
    // would take a step that the wedges forbid.
    ClipByWedges(p, &u);

    Vec3_AddScaled(&p->st_Offset, &p->st_Offset, &p->st_Velocity, t * p->f_StepFactor);
    const float length = Vec3_Length(&p->st_Offset);
    if (length > 0.0f) {
        // Brings the offset back to f_Length and takes the same correction out of the velocity.
        // With length 2 and a new offset of 2.1, stretch is 0.1 outward; at t = 0.02 the velocity
        // loses 5 in that direction, so the pull does not build up from frame to frame.
        MATH_tdst_Vector stretch = p->st_Offset;
        Vec3_Scale(&stretch, (length - p->f_Length) / length);
        Vec3_Sub(&p->st_Offset, &p->st_Offset, &stretch);
        Vec3_AddScaled(&p->st_Velocity, &p->st_Velocity, &stretch, -1.0f / t);
    }
    Matrix_TransformVertex(&world->T, anchor, &p->st_Offset);

    // The orientation is built anew from the rest pose, not from the last frame, so turning errors
    // do not add up.
    MATH_tdst_Matrix rest;
    Matrix_Mul(&rest, restLocal, anchor);
    MATH_tdst_Vector toAnchor, turnAxis;
    Vec3_Sub(&toAnchor, &anchor->T, &world->T);
    Vec3_NormalizeOrZero(&toAnchor, &toAnchor);
    // Bit 0x1 says the hang axis pointed away from the anchor at the start; the target direction
    // is reversed to match it.
    if (p->ul_Flags & 0x1) Vec3_Neg(&toAnchor, &toAnchor);
    const MATH_tdst_Vector hang = Matrix_GetRow(&rest, HangRow(p->ul_Flags));
    Vec3_Cross(&turnAxis, &hang, &toAnchor);
    // For unit vectors the length of the cross product is the sine of the angle between them, so
    // 0.5 gives a turn of 30 degrees. At 0 there is no axis to turn about and turn stays the
    // identity.
    const float sine = Vec3_Length(&turnAxis);
    MATH_tdst_Matrix turn;
    Matrix_SetIdentity(&turn);
    if (sine > 0.0f) {
        Vec3_Scale(&turnAxis, 1.0f / sine);
        // Rounding can bring the sine slightly above 1, where asin gives NaN; min prevents that.
        Matrix_FromAxisAngle(&turn, &turnAxis, std::asin(std::min(sine, 1.0f)), nullptr, true);
    }
    Matrix_Mul33(world, &rest, &turn, true);
    // Stored last: the next call measures the anchor's movement from here.
    p->st_AnchorPosition = anchor->T;
}

void MDF_Pendulum_FreeWedges(MDF_tdst_PendulumData *p) {
    Mem_Free(p->dst_Wedges);
    p->dst_Wedges = nullptr;
    p->ul_WedgeCount = 0;
}

// destination must not own wedges yet, as its pointer is overwritten without being freed.
void MDF_Pendulum_Copy(MDF_tdst_PendulumData *destination, const MDF_tdst_PendulumData *source) {
    *destination = *source;
    // The assignment left both records pointing at the source's wedges; this one must let go
    // before it gets its own.
    destination->dst_Wedges = nullptr;
    if (!source->ul_WedgeCount || !source->dst_Wedges) return;
    const uint32_t bytes = source->ul_WedgeCount * uint32_t(sizeof(MDF_tdst_PendulumWedge));
    destination->dst_Wedges = static_cast<MDF_tdst_PendulumWedge *>(Mem_AllocZeroed(bytes));
    std::memcpy(destination->dst_Wedges, source->dst_Wedges, bytes);
}

// Overwrites p field by field and returns false on a failed read or an oversized wedge count.
// Callers that want defaults for what is not stored must set them beforehand.
bool MDF_Pendulum_LoadRecord(MDF_tdst_PendulumData *p, LOA_tdst_Cursor *cursor) {
    const uint32_t version = LOA_ReadULong(cursor, 0);
    p->ul_Flags = LOA_ReadULong(cursor, 0);
    p->f_AnchorDrag = LOA_ReadFloat(cursor, 0);
    p->f_StepFactor = LOA_ReadFloat(cursor, 0);
    LOA_ReadVector(cursor, &p->st_Gravity, 0);
    const uint32_t count = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed) return false;
    // Checked before the allocation, so a bad count does not ask for a huge block. Three wedges
    // need 204 bytes, or 144 when streaming.
    if (!Fits(cursor, count, StoredWedgeBytes())) {
        MDF_RefusePayload(cursor, "pendulum wedges past the data");
        return false;
    }
    MDF_Pendulum_FreeWedges(p);
    if (count) {
        p->dst_Wedges = static_cast<MDF_tdst_PendulumWedge *>(Mem_AllocZeroed(count * sizeof(MDF_tdst_PendulumWedge)));
        p->ul_WedgeCount = count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        MDF_tdst_PendulumWedge &w = p->dst_Wedges[i];
        // N3 is stored before N2, unlike the order in which ClipByWedges tests them; reading them
        // the other way round would swap their planes.
        for (MATH_tdst_Vector *n : {&w.st_N0, &w.st_N1, &w.st_N3, &w.st_N2}) LOA_ReadVector(cursor, n, 0);
        // The five words are read past and dropped; the flag has to stay, because streamed files
        // do not hold them.
        for (int word = 0; word < 5; ++word) LOA_ReadULong(cursor, LOA_C_NotInStream);
    }
    // The wind factor follows the wedges in version 1. For other versions p keeps the value it
    // had, 2 after PendulumDefaults.
    if (version == 1) p->f_WindFactor = LOA_ReadFloat(cursor, 0);
    return !cursor->b_Failed;
}

// --- type 22 ---

void MDF_Pendulum_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    auto *data = static_cast<MDF_tdst_PendulumData *>(Mem_AllocZeroed(sizeof(MDF_tdst_PendulumData)));
    if (source)
        MDF_Pendulum_Copy(data, static_cast<const MDF_tdst_PendulumData *>(source));
    else
        PendulumDefaults(data);
    modifier->p_Data = data;
}

void MDF_Pendulum_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_Pendulum_FreeWedges(PendulumData<MDF_tdst_PendulumData>(modifier));
    Mem_Free(modifier->p_Data);
}

uint32_t MDF_Pendulum_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    // The result is not needed: a failure stays marked in the cursor, and the bytes taken are
    // returned in both cases.
    MDF_Pendulum_LoadRecord(PendulumData<MDF_tdst_PendulumData>(modifier), cursor);
    return MDF_Consumed(cursor, start);
}

void MDF_Pendulum_Reinit(MDF_tdst_Modifier *modifier) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    const OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(owner);
    // The father's matrix is the anchor, so without a father there is nothing to hang from and the
    // modifier is disabled.
    if (!h || !h->pst_InitialFather) {
        modifier->ul_Flags |= MDF_C_Flag_Disabled;
        return;
    }
    MDF_Pendulum_Start(PendulumData<MDF_tdst_PendulumData>(modifier), owner->pst_Matrices, &h->st_LocalMatrix,
                       h->pst_InitialFather->pst_Matrices);
}

void MDF_Pendulum_Apply(MDF_tdst_Modifier *modifier, void *) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    const OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(owner);
    if ((modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) || !h || !h->pst_InitialFather) return;
    // This has to be a copy: without an initial position it is the very matrix Step writes to, and
    // Step sets the new position before it reads the rest pose.
    const MATH_tdst_Matrix rest =
        owner->pst_Matrices[(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) ? 1 : 0];
    MDF_Pendulum_Step(PendulumData<MDF_tdst_PendulumData>(modifier), owner->pst_Matrices, &rest,
                      h->pst_InitialFather->pst_Matrices, MDF_WindObject(owner), nullptr, 0);
    // Step wrote the world matrix directly, so the matrix relative to the father has to be worked
    // out again.
    OBJ_HierarchyComputeLocal(owner);
}

// --- type 33 ---

namespace {

// Copies of count entries whose pendulums own their wedges, for a copied
// modifier; entries holding pendulums go with their wedges and their record.
template <class Entry> Entry *CopyEntries(const Entry *from, uint32_t count) {
    auto *to = static_cast<Entry *>(Mem_AllocZeroed(count * sizeof(Entry)));
    for (uint32_t i = 0; i < count; ++i) {
        // The assignment shares the wedges for a moment; MDF_Pendulum_Copy then gives the entry
        // its own.
        to[i] = from[i];
        MDF_Pendulum_Copy(&to[i].st_Pendulum, &from[i].st_Pendulum);
    }
    return to;
}
template <class PendulumData> void DestroyEntries(PendulumData *data) {
    // The wedges hang on the entries and the entries on the record, so they are freed from the
    // inside out.
    for (uint32_t i = 0; i < data->ul_Count; ++i) MDF_Pendulum_FreeWedges(&data->dst_Entries[i].st_Pendulum);
    Mem_Free(data->dst_Entries);
    Mem_Free(data);
}

} // namespace

void MDF_BonePendulums_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    auto *data = static_cast<MDF_tdst_BonePendulumsData *>(Mem_AllocZeroed(sizeof(MDF_tdst_BonePendulumsData)));
    modifier->p_Data = data;
    const auto *from = static_cast<const MDF_tdst_BonePendulumsData *>(source);
    // An empty source leaves the zeroed record, whose count of 0 keeps Reinit and Apply from
    // touching dst_Entries.
    if (!from || !from->ul_Count) return;
    data->dst_Entries = CopyEntries(from->dst_Entries, from->ul_Count);
    data->ul_Count = from->ul_Count;
}

void MDF_BonePendulums_Destroy(MDF_tdst_Modifier *modifier) {
    DestroyEntries(PendulumData<MDF_tdst_BonePendulumsData>(modifier));
}

uint32_t MDF_BonePendulums_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = PendulumData<MDF_tdst_BonePendulumsData>(modifier);
    // With another version the payload is left after its first word and the record stays as it
    // was.
    if (LOA_ReadULong(cursor, 0) != 1) return MDF_Consumed(cursor, start);
    const uint32_t count = LOA_ReadULong(cursor, 0);
    // The value is not used but must be read, or the entries would start 4 bytes early.
    LOA_ReadFloat(cursor, 0);
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // An entry takes at least 104 bytes: 4 for the attachment number, 68 for the matrix and 32 for
    // a pendulum without wedges.
    if (!Fits(cursor, count, 4 + 68 + kLeastPendulumBytes)) {
        MDF_RefusePayload(cursor, "bone pendulums past the data");
        return MDF_Consumed(cursor, start);
    }
    if (count) {
        data->dst_Entries = static_cast<MDF_tdst_BonePendulum *>(Mem_AllocZeroed(count * sizeof(MDF_tdst_BonePendulum)));
        data->ul_Count = count;
    }
    for (uint32_t i = 0; i < count && !cursor->b_Failed; ++i) {
        MDF_tdst_BonePendulum &e = data->dst_Entries[i];
        e.ul_Attachment = LOA_ReadULong(cursor, 0);
        LOA_ReadMatrix(cursor, &e.st_Rest, 0);
        // Goes before the load, which leaves the wind factor alone for versions other than 1.
        PendulumDefaults(&e.st_Pendulum);
        MDF_Pendulum_LoadRecord(&e.st_Pendulum, cursor);
    }
    return MDF_Consumed(cursor, start);
}

void MDF_BonePendulums_Reinit(MDF_tdst_Modifier *modifier) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    auto *data = PendulumData<MDF_tdst_BonePendulumsData>(modifier);
    for (uint32_t i = 0; i < data->ul_Count; ++i) {
        MDF_tdst_BonePendulum &e = data->dst_Entries[i];
        // The attachment is looked up anew in Reinit and in Apply; an entry whose matrix is not
        // there is passed over.
        MATH_tdst_Matrix *attachment = PendulumAttachment(owner, e.ul_Attachment);
        if (!attachment) continue;
        *attachment = e.st_Rest;
        MATH_tdst_Matrix world;
        Matrix_Mul(&world, attachment, owner->pst_Matrices);
        // The anchor is the owner's own matrix, so a bone swings from the owner and not from
        // another bone.
        MDF_Pendulum_Start(&e.st_Pendulum, &world, &e.st_Rest, owner->pst_Matrices);
    }
}

void MDF_BonePendulums_Apply(MDF_tdst_Modifier *modifier, void *) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    if (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) return;
    auto *data = PendulumData<MDF_tdst_BonePendulumsData>(modifier);
    MATH_tdst_Matrix ownerInverse;
    // Worked out once before the loop, which changes attachments but not the owner's matrix.
    Matrix_Invert(&ownerInverse, owner->pst_Matrices);
    for (uint32_t i = 0; i < data->ul_Count; ++i) {
        MDF_tdst_BonePendulum &e = data->dst_Entries[i];
        MATH_tdst_Matrix *attachment = PendulumAttachment(owner, e.ul_Attachment);
        if (!attachment) continue;
        MATH_tdst_Matrix world;
        Matrix_Mul(&world, attachment, owner->pst_Matrices);
        MDF_Pendulum_Step(&e.st_Pendulum, &world, &e.st_Rest, owner->pst_Matrices, owner, nullptr, 0);
        // The attachment is relative to the owner: world was attachment times owner, so
        // multiplying by the owner's inverse brings the swung pose back.
        Matrix_Mul(attachment, &world, &ownerInverse);
    }
}

// --- type 34 ---

namespace {

constexpr uint32_t kNoSound = 0xFFFFFFFFu;
constexpr uint32_t kVisualDrawnByModifier = 0x08;
// Squared distances within which a hook is simulated in full: from the camera, from the first main actor.
constexpr float kNearCamera2 = 64.0f, kNearActor2 = 9.0f;
// Cosines between the rest and current hang axes: settled (not simulated), nearly settled (stilled).
constexpr float kSettled = 0.99f, kNearlySettled = 0.965f;

float Distance2(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &a, &b);
    return Vec3_Dot(&d, &d);
}

// The distances stay squared to save a root: the limits mean 8 units from the camera and 3 from
// the actor. Without a display or an actor that part of the test fails.
bool NearAViewer(const MATH_tdst_Vector &hook) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (display && Distance2(display->st_Camera.st_Matrix.T, hook) < kNearCamera2) return true;
    OBJ_tdst_GameObject *const *actors = ENG_gst_ScriptLinks.ppst_MainActors;
    return actors && actors[0] && Distance2(actors[0]->pst_Matrices->T, hook) < kNearActor2;
}

// The owner's collision list, null when there is none to push with.
const OBJ_tdst_DetectionList *PushList(const OBJ_tdst_GameObject *owner, const MDF_tdst_PendulumFieldData *data) {
    const OBJ_tdst_Collision *col = owner->pst_Extended ? owner->pst_Extended->pst_Collision : nullptr;
    const OBJ_tdst_DetectionList *list = col ? col->pst_Detection : nullptr;
    return list && list->ul_Count && list->pul_Entries && data->f_PushRadius2 > 0.0f ? list : nullptr;
}

// Gives a pusher one sound at a time. When its sound still holds a slot, or the slots are full,
// nothing is played; Apply frees a slot once its sound has ended.
void SoundOn(MDF_tdst_PendulumFieldData *data, OBJ_tdst_GameObject *pusher) {
    int freeSlot = -1;
    for (int i = 0; i < MDF_C_PendulumFieldSounds; ++i) {
        const MDF_tdst_PendulumFieldSound &slot = data->ast_Sounds[i];
        if (slot.i_Handle != -1 && slot.pst_Object == pusher) return;
        if (slot.i_Handle == -1) freeSlot = i;
    }
    if (freeSlot < 0) return;
    const int handle = SNDITF_PlayEventAt(pusher, SNDITF_C_Effects, data->ul_SoundId, 0);
    // A handle of -1 means nothing was started, so the slot stays free.
    if (handle != -1) data->ast_Sounds[freeSlot] = {pusher, handle};
}

// Sums what the moving objects near the hook do to it. The result goes to Step as extra, where it
// acts like gravity and is multiplied by the frame step.
MATH_tdst_Vector Push(OBJ_tdst_GameObject *owner, MDF_tdst_PendulumFieldData *data, const MATH_tdst_Vector &at) {
    MATH_tdst_Vector sum{0, 0, 0};
    const OBJ_tdst_DetectionList *list = PushList(owner, data);
    // Bounded by the list's own count and by the number of entries a list can hold, whichever is
    // lower.
    for (uint32_t i = 0; list && i < list->ul_Count && i < uint32_t(OBJ_C_DetectionEntries); ++i) {
        const uint32_t word = list->pul_Entries[i];
        if ((word & 3) == 1 || !word) continue;
        auto *o = Mem_WordTo<OBJ_tdst_GameObject>(word);
        if (o == owner || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Base ||
            !o->pst_Base->pst_Dynamics || Distance2(o->pst_Matrices->T, at) > data->f_PushRadius2)
            continue;
        const DYN_tdst_Dynamics *dyn = o->pst_Base->pst_Dynamics;
        MATH_tdst_Vector push = dyn->st_Momentum;
        // Momentum times inverse mass is the velocity. Momentum (10, 0, 0), inverse mass 0.5,
        // factor 2 and lift -8 give a push of (10, 0, -8).
        Vec3_Scale(&push, dyn->f_InvMass * data->f_PushFactor);
        push.z += data->f_PushLift;
        Vec3_Add(&sum, &sum, &push);
        // The threshold is compared with the squared push of one object, not with the sum: the
        // default 225 means a length of 15. The push above has 164 and stays silent.
        if (data->ul_SoundId != kNoSound && Vec3_Dot(&push, &push) > data->f_SoundThreshold) SoundOn(data, o);
    }
    return sum;
}

void StartHook(MDF_tdst_PendulumHook *e) {
    // The hook matrix acts as the anchor and st_Rest as the pose relative to it, so Start sees the
    // pendulum undisturbed.
    e->st_Current = e->st_Rest;
    MATH_tdst_Matrix world;
    Matrix_Mul(&world, &e->st_Current, &e->st_Hook);
    MDF_Pendulum_Start(&e->st_Pendulum, &world, &e->st_Current, &e->st_Hook);
}

} // namespace

void MDF_PendulumField_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    auto *data = static_cast<MDF_tdst_PendulumFieldData *>(Mem_AllocZeroed(sizeof(MDF_tdst_PendulumFieldData)));
    modifier->p_Data = data;
    const auto *from = static_cast<const MDF_tdst_PendulumFieldData *>(source);
    if (!from) {
        data->f_PushRadius2 = 1.0f;
        data->f_PushFactor = 2.0f;
        data->f_PushLift = -8.0f;
        data->ul_SoundId = kNoSound;
        data->f_SoundThreshold = 225.0f;
        // -1 marks a free slot; the zeroed memory would hold handle 0, which SoundOn takes for a
        // sound in use.
        for (MDF_tdst_PendulumFieldSound &slot : data->ast_Sounds) slot = {nullptr, -1};
        return;
    }
    *data = *from;
    // Dropped at once so that the copy does not end up owning the source's entries; the count has
    // already come over with the record.
    data->dst_Entries = nullptr;
    if (!from->ul_Count) return;
    data->dst_Entries = CopyEntries(from->dst_Entries, from->ul_Count);
}

void MDF_PendulumField_Destroy(MDF_tdst_Modifier *modifier) {
    DestroyEntries(PendulumData<MDF_tdst_PendulumFieldData>(modifier));
}

uint32_t MDF_PendulumField_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = PendulumData<MDF_tdst_PendulumFieldData>(modifier);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    if (version > 2) return MDF_Consumed(cursor, start);
    // Versions 0 and 1 hold no sound, so the values from Create stay.
    if (version == 2) {
        data->ul_SoundId = LOA_ReadULong(cursor, 0);
        data->f_SoundThreshold = LOA_ReadFloat(cursor, 0);
    }
    data->f_PushRadius2 = LOA_ReadFloat(cursor, 0);
    data->f_PushFactor = LOA_ReadFloat(cursor, 0);
    data->f_PushLift = LOA_ReadFloat(cursor, 0);
    const uint32_t count = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // A hook takes at least 168 bytes, two matrices of 68 and a pendulum without wedges.
    if (!Fits(cursor, count, 68 + 68 + kLeastPendulumBytes)) {
        MDF_RefusePayload(cursor, "pendulum hooks past the data");
        return MDF_Consumed(cursor, start);
    }
    if (count) {
        data->dst_Entries = static_cast<MDF_tdst_PendulumHook *>(Mem_AllocZeroed(count * sizeof(MDF_tdst_PendulumHook)));
        data->ul_Count = count;
    }
    for (uint32_t i = 0; i < count && !cursor->b_Failed; ++i) {
        MDF_tdst_PendulumHook &e = data->dst_Entries[i];
        LOA_ReadMatrix(cursor, &e.st_Rest, 0);
        LOA_ReadMatrix(cursor, &e.st_Hook, 0);
        // The current pose is not stored; without this it would be a zero matrix until Reinit
        // runs.
        e.st_Current = e.st_Rest;
        PendulumDefaults(&e.st_Pendulum);
        MDF_Pendulum_LoadRecord(&e.st_Pendulum, cursor);
    }
    return MDF_Consumed(cursor, start);
}

void MDF_PendulumField_Reinit(MDF_tdst_Modifier *modifier) {
    auto *data = PendulumData<MDF_tdst_PendulumFieldData>(modifier);
    for (uint32_t i = 0; i < data->ul_Count; ++i) StartHook(&data->dst_Entries[i]);
    for (MDF_tdst_PendulumFieldSound &slot : data->ast_Sounds) slot = {nullptr, -1};
}

void MDF_PendulumField_Apply(MDF_tdst_Modifier *modifier, void *) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    auto *data = PendulumData<MDF_tdst_PendulumFieldData>(modifier);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    if (visual) visual->ul_VisualFlags |= kVisualDrawnByModifier;
    // The owner's matrix is overwritten for each hook that is drawn, so it is kept here and put
    // back at the end.
    const MATH_tdst_Matrix kept = *owner->pst_Matrices;
    if (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) return;
    if (data->ul_SoundId != kNoSound)
        for (MDF_tdst_PendulumFieldSound &slot : data->ast_Sounds)
            if (slot.i_Handle != -1 && !SNDITF_IsEventPlaying(slot.i_Handle)) slot = {nullptr, -1};
    for (uint32_t i = 0; i < data->ul_Count; ++i) {
        MDF_tdst_PendulumHook &e = data->dst_Entries[i];
        MDF_tdst_PendulumData &p = e.st_Pendulum;
        // The hook's scale is taken off for the simulation, as the lengths and the sine in Step
        // count on an unscaled anchor. It is put back before the hook is drawn.
        const float scale[3] = {e.st_Hook.Sx, e.st_Hook.Sy, e.st_Hook.Sz};
        const uint32_t scaled = e.st_Hook.lType & MATH_Ci_Scale;
        e.st_Hook.Sx = e.st_Hook.Sy = e.st_Hook.Sz = 0.0f;
        e.st_Hook.lType &= ~MATH_Ci_Scale;
        MATH_tdst_Matrix world;
        Matrix_Mul(&world, &e.st_Current, &e.st_Hook);
        const bool near = NearAViewer(e.st_Hook.T);
        bool simulate = true;
        // A far hook gets no push and no wind and is left to come to rest. At a cosine of 0.97,
        // about 14 degrees, its velocity is cleared but it is still stepped; at 0.995, about 6
        // degrees, it is no longer stepped.
        if (!near) {
            const int row = HangRow(p.ul_Flags);
            const MATH_tdst_Vector restAxis = Matrix_GetRow(&e.st_Rest, row), axis = Matrix_GetRow(&e.st_Current, row);
            const float cosine = Vec3_Dot(&restAxis, &axis);
            if (cosine > kNearlySettled) p.st_Velocity = {0, 0, 0};
            simulate = cosine < kSettled;
        }
        if (simulate) {
            const MATH_tdst_Vector push = near ? Push(owner, data, world.T) : MATH_tdst_Vector{0, 0, 0};
            MDF_Pendulum_Step(&p, &world, &e.st_Rest, &e.st_Hook, owner, &push, near ? 0 : 1);
            MATH_tdst_Matrix hookInverse;
            Matrix_Invert(&hookInverse, &e.st_Hook);
            // Takes the hook back out of the pose, so st_Current stays relative to it for the next
            // frame.
            Matrix_Mul(&e.st_Current, &world, &hookInverse);
        }
        MATH_tdst_Matrix restInverse;
        Matrix_Invert(&restInverse, &e.st_Rest);
        // Gives the owner the swing away from the rest pose. At rest, world is st_Rest times
        // st_Hook, the inverse cancels st_Rest and the owner is drawn exactly at the hook.
        Matrix_Mul(owner->pst_Matrices, &restInverse, &world);
        e.st_Hook.Sx = scale[0], e.st_Hook.Sy = scale[1], e.st_Hook.Sz = scale[2];
        e.st_Hook.lType |= scaled;
        // The owner is drawn with the hook's scale, so both the values and the scale bit have to
        // be carried over.
        owner->pst_Matrices->Sx = scale[0], owner->pst_Matrices->Sy = scale[1], owner->pst_Matrices->Sz = scale[2];
        owner->pst_Matrices->lType = (owner->pst_Matrices->lType & ~MATH_Ci_Scale) | scaled;
        // One object serves for the whole field: it is drawn once for each hook, simulated in this
        // frame or not.
        GFX_DrawObject(owner);
    }
    if (visual) visual->ul_VisualFlags &= ~kVisualDrawnByModifier;
    *owner->pst_Matrices = kept;
}
