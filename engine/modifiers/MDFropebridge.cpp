// The rope-bridge modifier; see MDFropebridge.h.
#include "engine/modifiers/MDFropebridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLutil.h"
#include "engine/modifiers/MDFrecorder.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/recorder_playback.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sound/sound_interface.h"

namespace {

constexpr float kTargetStep = 0.033333335f;
constexpr float kSmoothing = 0.05f;
constexpr int kBridgeLengthPasses = 3;
constexpr uint32_t kStoodOn = 0x40;
// A report counts as standing when kStoodOn is set and none of these bits is.
constexpr uint32_t kNotStanding = 0x80043000;
constexpr uint16_t kBridgeObjectBit = 0x4;
constexpr uint8_t kSecondPlayerBit = 0x2;
constexpr uint16_t kPlayerFinished = 0x80;
// One byte of segment and four of fraction in the stream; the struct in memory may be padded, so
// its size is not used for the check.
constexpr uint32_t kBindingBytes = 5;

MDF_tdst_RopeBridgeData *Bridge(const MDF_tdst_Modifier *m) {
    return static_cast<MDF_tdst_RopeBridgeData *>(m->p_Data);
}

// The bridge runs along the owner's local x or y. Callers pass positions in the owner's space, not
// world positions.
float Along(const MDF_tdst_RopeBridgeData *b, const MATH_tdst_Vector &v) {
    return (b->ul_Flags & MDF_C_RopeBridge_AlongY) ? v.y : v.x;
}
void ClearAlong(const MDF_tdst_RopeBridgeData *b, MATH_tdst_Vector *v) {
    ((b->ul_Flags & MDF_C_RopeBridge_AlongY) ? v->y : v->x) = 0.0f;
}

// Gives the caller a block of its own, or null for an empty array. The bytes are copied as they
// are, so T must hold nothing that needs its own copy.
template <class T> T *Copy(const T *from, uint32_t count) {
    if (!from || !count) return nullptr;
    auto *to = static_cast<T *>(Mem_AllocZeroed(count * uint32_t(sizeof(T))));
    std::memcpy(to, from, count * sizeof(T));
    return to;
}

MATH_tdst_Vector *NewBridgePoints(uint32_t count) {
    return count ? static_cast<MATH_tdst_Vector *>(Mem_AllocZeroed(count * uint32_t(sizeof(MATH_tdst_Vector))))
                 : nullptr;
}

// Packed 5-byte records read field by field.
MDF_tdst_BridgeBinding *LoadBindings(LOA_tdst_Cursor *cursor, uint32_t count) {
    auto *bindings =
        count ? static_cast<MDF_tdst_BridgeBinding *>(Mem_AllocZeroed(count * uint32_t(sizeof(MDF_tdst_BridgeBinding))))
              : nullptr;
    // The count must have passed Fits before this runs, since nothing here stops at the end of the
    // data.
    for (uint32_t i = 0; i < count; ++i) {
        bindings[i].uc_Segment = LOA_ReadUChar(cursor, 0);
        bindings[i].f_Fraction = LOA_ReadFloat(cursor, 0);
    }
    return bindings;
}

// Both end points are anchored, so three points is the least that leaves one free to move. The
// solver and the segment search index p[1] and p[n - 2] relying on this.
bool Working(const MDF_tdst_RopeBridgeData *b) { return b->ul_NbPoints >= 3 && b->dst_Pos; }

bool Listed(OBJ_tdst_GameObject *const *list, uint32_t count, const OBJ_tdst_GameObject *object) {
    return std::find(list, list + count, object) != list + count;
}

// Moves a stander by w with everything that keeps its place.
void CarryBridgeObject(OBJ_tdst_GameObject *o, const MATH_tdst_Vector &w) {
    // The move is added to the object's position, then repeated on the other matrices that hold a
    // place of their own. The collision zone copy takes the new position outright; the animation
    // matrices get the same w added, which keeps their distance to the object.
    Vec3_Add(&o->pst_Matrices->T, &o->pst_Matrices->T, &w);
    const OBJ_tdst_Collision *collision = o->pst_Extended ? o->pst_Extended->pst_Collision : nullptr;
    if (collision && collision->pst_ZoneSet && collision->pst_ZoneSet->pst_MatrixCopy)
        collision->pst_ZoneSet->pst_MatrixCopy->T = o->pst_Matrices->T;
    ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
    MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(o);
    if (!anim || !extra) return;
    Vec3_Add(&extra->T, &extra->T, &w);
    ACT_tdst_ActionPlayer *second = anim->apst_Players[1];
    if ((anim->uc_Activity & kSecondPlayerBit) && second && !(second->uw_Mode & kPlayerFinished))
        Vec3_Add(&second->st_PoseMatrix.T, &second->st_PoseMatrix.T, &w);
}

} // namespace

MDF_tdst_RopeBridgeData *MDF_RopeBridge_Find(OBJ_tdst_GameObject *object) {
    // The extended block is checked before the modifier search, so an object without one gives
    // null here.
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !object->pst_Extended)
        return nullptr;
    MDF_tdst_Modifier *m = MDF_FindModifier(object, 29, 1, 0);
    return m ? Bridge(m) : nullptr;
}

void *MDF_FindType29(OBJ_tdst_GameObject *object) { return MDF_RopeBridge_Find(object); }

void MDF_RopeBridge_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    auto *b = static_cast<MDF_tdst_RopeBridgeData *>(Mem_AllocZeroed(sizeof(MDF_tdst_RopeBridgeData)));
    modifier->p_Data = b;
    modifier->ul_Flags = 0;
    if (const auto *from = static_cast<const MDF_tdst_RopeBridgeData *>(source)) {
        *b = *from;
        const uint32_t n = from->ul_NbPoints;
        b->dst_RestPos = Copy(from->dst_RestPos, n);
        b->dst_Pos = Copy(from->dst_Pos, n);
        b->dst_PrevPos = Copy(from->dst_PrevPos, n);
        b->dst_Offset = Copy(from->dst_Offset, n);
        b->dst_Accel = Copy(from->dst_Accel, n);
        b->dst_VertexBinding = Copy(from->dst_VertexBinding, from->ul_NbVertexBindings);
        b->dst_CobVertexBinding = Copy(from->dst_CobVertexBinding, from->ul_NbCobVertexBindings);
        // Standers belong to the source bridge; the copy starts with nobody on it.
        b->ul_NbStanders = b->ul_NbPrevStanders = 0;
        return;
    }
    // These values hold until Load replaces them, and stay in place when Load stops at its first
    // word.
    b->ul_Flags = MDF_C_RopeBridge_AlongY;
    b->st_Gravity = {0, 0, -25.0f};
    b->f_StanderWeight = 60.0f;
    b->f_WindScale = 20.0f;
}

void MDF_RopeBridge_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_RopeBridgeData *b = Bridge(modifier);
    // The arrays go first, as their pointers live in the record freed last. Stander objects are
    // not owned and are left alone.
    for (void *block : {static_cast<void *>(b->dst_RestPos), static_cast<void *>(b->dst_Pos),
                        static_cast<void *>(b->dst_PrevPos), static_cast<void *>(b->dst_Offset),
                        static_cast<void *>(b->dst_Accel), static_cast<void *>(b->dst_VertexBinding),
                        static_cast<void *>(b->dst_CobVertexBinding)})
        Mem_Free(block);
    Mem_Free(b);
}

uint32_t MDF_RopeBridge_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_RopeBridgeData *b = Bridge(modifier);
    // A first word other than 0 ends the load at once. The bridge then has no points, Working is
    // false, and Apply does not simulate or bend anything.
    if (LOA_ReadULong(cursor, 0) != 0) return MDF_Consumed(cursor, start);
    b->ul_Flags = LOA_ReadULong(cursor, 0);
    const uint32_t n = LOA_ReadULong(cursor, 0);
    b->f_SegmentLength = LOA_ReadFloat(cursor, 0);
    b->f_StanderWeight = LOA_ReadFloat(cursor, 0);
    b->f_WindScale = LOA_ReadFloat(cursor, 0);
    LOA_ReadVector(cursor, &b->st_Gravity, 0);
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // The count stays in a local until the data is known to hold it, at 12 bytes a point: 10
    // points need 120. On refusal ul_NbPoints is not set, so no pass walks arrays that were not
    // allocated.
    if (!Fits(cursor, n, 12)) {
        MDF_RefusePayload(cursor, "rope-bridge points past the data");
        return MDF_Consumed(cursor, start);
    }
    b->ul_NbPoints = n;
    b->dst_RestPos = NewBridgePoints(n);
    for (uint32_t i = 0; i < n; ++i) LOA_ReadVector(cursor, &b->dst_RestPos[i], 0);
    // The stream holds rest positions alone. These four arrays start at zero, and Reinit must copy
    // the rest positions into the current and previous ones before the first Apply.
    b->dst_Pos = NewBridgePoints(n);
    b->dst_PrevPos = NewBridgePoints(n);
    b->dst_Offset = NewBridgePoints(n);
    b->dst_Accel = NewBridgePoints(n);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    // The drawn mesh's bindings come first in the stream, then the collision mesh's. Each count is
    // stored together with its array after the size check, so a failure in the second list leaves
    // the first usable.
    for (auto [count, bindings] : {std::pair{&b->ul_NbVertexBindings, &b->dst_VertexBinding},
                                   std::pair{&b->ul_NbCobVertexBindings, &b->dst_CobVertexBinding}}) {
        const uint32_t c = LOA_ReadULong(cursor, 0);
        if (cursor->b_Failed) return MDF_Consumed(cursor, start);
        if (!Fits(cursor, c, kBindingBytes)) {
            MDF_RefusePayload(cursor, "rope-bridge bindings past the data");
            return MDF_Consumed(cursor, start);
        }
        *count = c;
        *bindings = LoadBindings(cursor, c);
    }
    return MDF_Consumed(cursor, start);
}

void MDF_RopeBridge_Reinit(MDF_tdst_Modifier *modifier) {
    MDF_tdst_RopeBridgeData *b = Bridge(modifier);
    const uint32_t bytes = b->ul_NbPoints * uint32_t(sizeof(MATH_tdst_Vector));
    // Speed is not stored: it is the difference between current and previous position. Setting
    // both to the rest position therefore puts the bridge at rest with no motion.
    if (b->dst_RestPos && b->dst_Pos) std::memcpy(b->dst_Pos, b->dst_RestPos, bytes);
    if (b->dst_RestPos && b->dst_PrevPos) std::memcpy(b->dst_PrevPos, b->dst_RestPos, bytes);
    b->ul_NbStanders = 0;
    b->f_TimeSmoothing = kSmoothing;
    b->f_SmoothedDt = kTargetStep;
    b->ul_Flags &= ~MDF_C_RopeBridge_PlayedBack;
    if (OBJ_tdst_Extended *ext = modifier->pst_GO->pst_Extended) {
        ext->uw_CustomBits |= kBridgeObjectBit;
        ext->uw_InitialCustomBits |= kBridgeObjectBit;
    }
}

void MDF_RopeBridge_AddStander(MDF_tdst_RopeBridgeData *b, OBJ_tdst_GameObject *object) {
    // Duplicates are dropped because one object can appear in several reports, and a second entry
    // would weigh on the bridge and be carried twice. Once the list is full, further objects are
    // ignored.
    if (b->ul_NbStanders >= MDF_C_RopeBridgeMaxStanders || Listed(b->apst_Stander, b->ul_NbStanders, object)) return;
    b->apst_Stander[b->ul_NbStanders++] = object;
}

// Returns the segment's first point and how far along it p lies, or the point count when p is on
// or beyond an end; callers must test for that before using the fraction, which is then not
// written.
uint32_t MDF_RopeBridge_FindSegment(const MDF_tdst_RopeBridgeData *b, const MATH_tdst_Vector *p, float *fraction) {
    const uint32_t n = b->ul_NbPoints;
    if (!Working(b)) return n;
    const float a = Along(b, *p);
    if (a <= Along(b, b->dst_Pos[0]) || a >= Along(b, b->dst_Pos[n - 1])) return n;
    uint32_t lo = 0, hi = n - 1, mid = n / 2;
    // Bisection needs the points in ascending order along the bridge. With points at 0, 2, 4, 6, 8
    // and a = 5, lo goes to 2 and hi to 3, and the fraction is (5 - 4) / 2 = 0.5. The result is at
    // most n - 2, so the point after it exists.
    while (hi != lo + 1) {
        if (a < Along(b, b->dst_Pos[mid]))
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    const float width = Along(b, b->dst_Pos[lo + 1]) - Along(b, b->dst_Pos[lo]);
    *fraction = width != 0.0f ? (a - Along(b, b->dst_Pos[lo])) / width : 0.0f;
    return lo;
}

bool MDF_RopeBridge_Deflection(const MDF_tdst_RopeBridgeData *b, const MDF_tdst_BridgeBinding *binding,
                               MATH_tdst_Vector *out) {
    const uint32_t s = binding->uc_Segment;
    // A binding must name a segment with both ends present; otherwise out is left untouched and
    // the caller skips the vertex.
    if (s + 1 >= b->ul_NbPoints) return false;
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &b->dst_Offset[s + 1], &b->dst_Offset[s]);
    // Reads dst_Offset, which Apply has to refresh first. Offsets of -1 and -3 in z with fraction
    // 0.25 give -1.5.
    Vec3_AddScaled(out, &b->dst_Offset[s], &d, binding->f_Fraction);
    return true;
}

void MDF_RopeBridge_Integrate(MDF_tdst_RopeBridgeData *b, OBJ_tdst_GameObject *owner, float h) {
    if (!Working(b)) return;
    MATH_tdst_Vector pull = b->st_Gravity, wind;
    if (MDF_WindOn(owner, &wind)) Vec3_AddScaled(&pull, &pull, &wind, b->f_WindScale);
    // The first and last points are left out: they are the bridge's anchors.
    for (uint32_t i = 1; i + 1 < b->ul_NbPoints; ++i) {
        MATH_tdst_Vector a, next;
        Vec3_Add(&a, &b->dst_Accel[i], &pull);
        // Verlet step: next = 2 * pos - prev + a * h * h. With z at 1.0, previously 1.1, a = -25
        // and h = 1/30, the next z is 2.0 - 1.1 - 0.028 = 0.872.
        Vec3_ScaledCopy(&next, &b->dst_Pos[i], 2.0f);
        Vec3_Sub(&next, &next, &b->dst_PrevPos[i]);
        Vec3_AddScaled(&next, &next, &a, h * h);
        b->dst_PrevPos[i] = b->dst_Pos[i];
        b->dst_Pos[i] = next;
        // Loads act for one step. CarryStanders runs after this and adds the weights that the next
        // frame's step will use.
        b->dst_Accel[i] = {0, 0, 0};
    }
}

void MDF_RopeBridge_SolveLengths(MDF_tdst_RopeBridgeData *b) {
    if (!Working(b)) return;
    const uint32_t n = b->ul_NbPoints;
    const float r = b->f_SegmentLength;
    MATH_tdst_Vector *p = b->dst_Pos;
    // The share of the error on the first (a) and on the second (c) point of a segment.
    auto correct = [r](MATH_tdst_Vector *first, MATH_tdst_Vector *second, float a, float c) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, second, first);
        const float length = Vec3_Length(&d);
        // Coinciding points give no direction to correct along, and dividing by the length would
        // fail.
        if (!(length > 0.0f)) return;
        // A segment of length 3 that should be 2 has an error of 1. Shares of 0.5 move both points
        // 0.5 toward each other; a share of 1 moves one point the full 1.
        const float k = (length - r) / length;
        Vec3_AddScaled(first, first, &d, k * a);
        Vec3_AddScaled(second, second, &d, -k * c);
    };
    // Correcting one segment disturbs its neighbours, so the whole chain is run several times. The
    // end segments put the full error on their inner point, which keeps the anchors still. With
    // three points the middle loop does nothing.
    for (int pass = 0; pass < kBridgeLengthPasses; ++pass) {
        correct(&p[0], &p[1], 0.0f, 1.0f);
        for (uint32_t i = 1; i + 2 < n; ++i) correct(&p[i], &p[i + 1], 0.5f, 0.5f);
        correct(&p[n - 2], &p[n - 1], 1.0f, 0.0f);
    }
}

void MDF_RopeBridge_CarryStanders(MDF_tdst_RopeBridgeData *b, OBJ_tdst_GameObject *owner) {
    if (const WOR_tdst_World *world = WOR_gpst_CurrentWorld; world && world->dst_Reports) {
        for (int32_t i = 0; i < world->l_NbReports && i < COL_C_MaxReports; ++i) {
            const COL_tdst_Report &r = world->dst_Reports[i];
            if (!(r.ul_Flags & kStoodOn) || (r.ul_Flags & kNotStanding)) continue;
            // The owner can be on either side of a report; reports between two other objects are
            // skipped.
            OBJ_tdst_GameObject *other = r.pst_A == owner ? r.pst_B : r.pst_B == owner ? r.pst_A : nullptr;
            if (other) MDF_RopeBridge_AddStander(b, other);
        }
    }
    if (Working(b) && b->ul_NbStanders) {
        MATH_tdst_Matrix inverse;
        // Standers are in world space and the points in the owner's, so the inverse is made once
        // for the whole list.
        Matrix_Invert(&inverse, owner->pst_Matrices);
        for (uint32_t k = 0; k < b->ul_NbStanders; ++k) {
            OBJ_tdst_GameObject *o = b->apst_Stander[k];
            MATH_tdst_Vector p;
            Matrix_TransformVertex(&p, &inverse, &o->pst_Matrices->T);
            float f = 0.0f;
            const uint32_t s = MDF_RopeBridge_FindSegment(b, &p, &f);
            if (s >= b->ul_NbPoints) continue;
            // The weight is shared by closeness: at fraction 0.25 a weight of 60 puts 45 on the
            // first point and 15 on the second. It goes in as an acceleration, to be used by the
            // next Integrate.
            b->dst_Accel[s].z -= (1.0f - f) * b->f_StanderWeight;
            b->dst_Accel[s + 1].z -= f * b->f_StanderWeight;
            MATH_tdst_Vector v0, v1, v;
            // Integrate left the frame's starting position in dst_PrevPos and SolveLengths has
            // since corrected dst_Pos, so this difference is the point's whole move this frame.
            // Carrying before the length passes would use a move the bridge does not end up
            // making.
            Vec3_Sub(&v0, &b->dst_Pos[s], &b->dst_PrevPos[s]);
            Vec3_Sub(&v1, &b->dst_Pos[s + 1], &b->dst_PrevPos[s + 1]);
            Vec3_Lerp(&v, &v0, &v1, f);
            // Motion along the bridge is dropped so that standers rise, sink and sway with it
            // without being slid along it.
            ClearAlong(b, &v);
            MATH_tdst_Vector w;
            Matrix_TransformVector(&w, owner->pst_Matrices, &v);
            CarryBridgeObject(o, w);
            // The sound marks an arrival: an object that was already listed last frame stays
            // silent.
            if (!Listed(b->apst_PrevStander, b->ul_NbPrevStanders, o))
                SNDITF_PlayEventAt(owner, SNDITF_C_Effects, MDF_C_RopeBridgeSound_StepOn, 0);
        }
    }
    // This frame's list becomes the previous one and the current one is emptied. Objects passed to
    // AddStander after this point count in the next frame.
    std::copy(b->apst_Stander, b->apst_Stander + MDF_C_RopeBridgeMaxStanders, b->apst_PrevStander);
    b->ul_NbPrevStanders = b->ul_NbStanders;
    b->ul_NbStanders = 0;
}

void MDF_RopeBridge_SwapPrevious(MDF_tdst_RopeBridgeData *b) {
    // Exchanging the two positions reverses a point's motion: 1.0 coming from 1.1 becomes 1.1
    // coming from 1.0.
    for (uint32_t i = 0; b->dst_Pos && i < b->ul_NbPoints; ++i) std::swap(b->dst_Pos[i], b->dst_PrevPos[i]);
}

void MDF_RopeBridge_Apply(MDF_tdst_Modifier *modifier, void *subject) {
    if (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) return;
    MDF_tdst_RopeBridgeData *b = Bridge(modifier);
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    // Reinit starts the step at the target, and blending 1/30 with 1/30 leaves 1/30. The
    // simulation thus advances by that step per call and does not read the frame's real duration.
    b->f_SmoothedDt = (1.0f - b->f_TimeSmoothing) * b->f_SmoothedDt + b->f_TimeSmoothing * kTargetStep;
    const bool playing = REC_IsPlayingBack();
    if (playing) b->ul_Flags |= MDF_C_RopeBridge_PlayedBack;
    COL_tdst_ColMap *map = (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ? COL_MapOf(owner) : nullptr;
    COL_tdst_Cob *cob = map && map->uc_NbCobs && map->dpst_Cob ? map->dpst_Cob[0] : nullptr;

    int32_t vertices = 0;
    MATH_tdst_Vector *drawn = MDF_DeformationBuffer(static_cast<Geometry *>(subject), &vertices);
    if (!Working(b)) return;
    // The order matters: Integrate moves the points, SolveLengths restores the spacing, and
    // CarryStanders needs the final move. During playback none of them runs, and the meshes are
    // bent from the points as they stand.
    if (!playing) {
        MDF_RopeBridge_Integrate(b, owner, b->f_SmoothedDt);
        MDF_RopeBridge_SolveLengths(b);
        MDF_RopeBridge_CarryStanders(b, owner);
    }
    // Offsets are taken again from the rest shape each frame, so they do not build up. Without the
    // part along the bridge, vertices shift across it and keep their place along it.
    for (uint32_t i = 0; i < b->ul_NbPoints; ++i) {
        Vec3_Sub(&b->dst_Offset[i], &b->dst_Pos[i], &b->dst_RestPos[i]);
        ClearAlong(b, &b->dst_Offset[i]);
    }
    MATH_tdst_Vector d;
    // Stops at the shorter of the mesh and the binding list, in case the two differ in size.
    for (int32_t v = 0; b->dst_VertexBinding && v < vertices && uint32_t(v) < b->ul_NbVertexBindings; ++v)
        if (MDF_RopeBridge_Deflection(b, &b->dst_VertexBinding[v], &d))
            Vec3_Add(&drawn[v], &drawn[v], &d);
    if (cob && b->dst_CobVertexBinding) {
        if (cob->uc_Type == COL_C_CobTriangles && cob->p_Geometry) {
            // The points must be saved before they are changed: the loop below adds the deflection
            // to the saved copy, not to last frame's bent point, which would sink further every
            // frame.
            COL_CobSavePoints(cob);
            auto *mesh = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
            for (uint32_t v = 0; mesh->dst_PointCopy && v < mesh->ul_NbVertices && v < b->ul_NbCobVertexBindings; ++v)
                if (MDF_RopeBridge_Deflection(b, &b->dst_CobVertexBinding[v], &d))
                    Vec3_Add(&mesh->dst_Point[v], &mesh->dst_PointCopy[v], &d);
        }
        const COL_tdst_EventLineList *lines = cob->pst_EventLines;
        for (uint32_t l = 0; lines && lines->dpst_Lines && l < lines->ul_Count; ++l) {
            COL_tdst_EventLine *line = lines->dpst_Lines[l];
            if (!line || line->ul_Class != COL_C_MovableEventLine) continue;
            // Line ends have no stored binding, so their segment is looked up here. The deflection
            // has no part along the bridge and is added to the saved end, so bending does not
            // shift an end's place along it. Ends outside the bridge stay as they are.
            for (auto [end, rest] : {std::pair{&line->st_A, &line->st_SavedA}, std::pair{&line->st_B, &line->st_SavedB}}) {
                float f = 0.0f;
                const uint32_t s = MDF_RopeBridge_FindSegment(b, end, &f);
                if (s >= b->ul_NbPoints) continue;
                const MDF_tdst_BridgeBinding at{uint8_t(s), f};
                if (MDF_RopeBridge_Deflection(b, &at, &d)) Vec3_Add(end, rest, &d);
            }
        }
    }
    if (playing) {
        // Equal positions mean no speed, so the first live step after playback starts from rest
        // instead of from a jump between two played-back shapes.
        std::memcpy(b->dst_PrevPos, b->dst_Pos, b->ul_NbPoints * sizeof(MATH_tdst_Vector));
        return;
    }
    // Reached at the end of the first live frame after playback, once the meshes are already bent.
    // Clearing the flag makes the exchange happen once.
    if (b->ul_Flags & MDF_C_RopeBridge_PlayedBack) {
        b->ul_Flags &= ~MDF_C_RopeBridge_PlayedBack;
        MDF_RopeBridge_SwapPrevious(b);
    }
}
