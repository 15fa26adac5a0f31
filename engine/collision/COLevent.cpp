// Event lines; see COLevent.h.
#include "engine/collision/COLevent.h"

#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/GEOprimitives.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

// Used by IsConnected, which is far more lenient than the kJoinTolerance of Joins and IsSame. Both
// limits apply to each axis on its own, so two points 1.9 apart on all three axes still count as
// connected here, although they are about 3.3 apart in a straight line.
constexpr float kConnectTolerance = 2.0f;
constexpr float kJoinTolerance = 0.1f;
constexpr float kEventFar = 3.402822e38f;
// Top bit of the header word in the file: set when a value word follows the length. Read strips
// it, so it never shows up in ul_Flags.
constexpr uint32_t kLineHasValue = 0x80000000;
// Header, three vectors and length: 4 + 3 * 12 + 4 = 44. The kind word before them is not counted,
// nor is the optional value word.
constexpr uint32_t kLineBytes = 44;
constexpr float kEventQuarterTurn = 1.5707964f, kHalfTurn = 3.1415927f;

// Every coordinate within the tolerance (a difference that is not a number never is).
bool Agree(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float tolerance) {
    return AI_VecNearTest(&a, &b, tolerance);
}

float SegmentDistance(const MATH_tdst_Vector *p, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    MATH_tdst_Vector closest;
    Vec3_ClosestPointOnSegment(&closest, p, a, b);
    return Vec3_Distance(&closest, p);
}


COL_tdst_EventLineQuery *Query(int n) {
    if (n < 0 || n >= COL_C_EventLineQueries || !WOR_gpst_CurrentWorld) return nullptr;
    return &WOR_gpst_CurrentWorld->ast_EventLineQueries[n];
}

// A row whose line ForgetIn has cleared answers null like an index out of range, so every accessor
// built on this one copes with emptied rows below ul_NbHits.
COL_tdst_EventLineHit *Hit(int n, int m) {
    COL_tdst_EventLineQuery *q = Query(n);
    if (!q || m < 0 || uint32_t(m) >= q->ul_NbHits || !q->ast_Hits[m].pst_Line) return nullptr;
    return &q->ast_Hits[m];
}

// The hit's line is of type 1 (every line is).
COL_tdst_EventLineHit *TypedHit(int n, int m) {
    COL_tdst_EventLineHit *hit = Hit(n, m);
    return hit && hit->pst_Line->GetType() == 1 ? hit : nullptr;
}

// Type 0 admits any type and mask 0 any flags; otherwise one shared bit is enough, not the whole
// mask.
bool Admits(const COL_tdst_EventLineHit &hit, int type, uint32_t mask) {
    const int lineType = hit.pst_Line->GetType();
    return lineType == 1 && (type == 0 || type == lineType) && (!mask || (hit.pst_Line->GetFlags() & mask));
}

// Calls visit(index, hit) for each hit of the query with a line of the type
// and mask, in order, while visit answers true.
template <class Visit> void ForEachAdmitted(const COL_tdst_EventLineQuery *q, int type, uint32_t mask, Visit visit) {
    for (uint32_t i = 0; i < q->ul_NbHits; ++i) {
        const COL_tdst_EventLineHit &hit = q->ast_Hits[i];
        if (hit.pst_Line && Admits(hit, type, mask) && !visit(int(i), hit)) return;
    }
}

// Line ends are kept in their owner's space. A hit without an owner has its points taken as world
// coordinates already.
void HitToWorld(const COL_tdst_EventLineHit &hit, const MATH_tdst_Vector &p, MATH_tdst_Vector *out) {
    if (hit.pst_Owner)
        Matrix_TransformVertex(out, OBJ_pst_GetAbsoluteMatrix(hit.pst_Owner), &p);
    else
        *out = p;
}

// Ends A and B in world space, as stored.
void WorldEnds(const COL_tdst_EventLineHit &hit, MATH_tdst_Vector *a, MATH_tdst_Vector *b) {
    HitToWorld(hit, hit.pst_Line->st_A, a);
    HitToWorld(hit, hit.pst_Line->st_B, b);
}

// Start and end in world space, in the hit's direction.
void DirectedEnds(const COL_tdst_EventLineHit &hit, MATH_tdst_Vector *start, MATH_tdst_Vector *end) {
    // Reversal lives in the hit, not in the line: the two output pointers are swapped and the
    // line, which other queries may also hold, stays as stored.
    if (hit.ul_Flags & COL_C_HitReversed)
        WorldEnds(hit, end, start);
    else
        WorldEnds(hit, start, end);
}

COL_tdst_ColMap *MapOf(OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ? COL_MapOf(object) : nullptr;
}

// The object's bounding volume against the query's world shape.
bool PreTest(OBJ_tdst_GameObject *o, uint32_t kind, const float *shape) {
    // Cheap rejection in world space before Execute inverts the object's matrix and tests each
    // line. A bounding sphere's radius grows by the largest scale factor, so that it still covers
    // an unevenly scaled object.
    const float *bv = o->pst_BV;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
    const bool box = OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox;
    MATH_tdst_Vector min, max, centre;
    float radius = 0;
    if (box) {
        const MATH_tdst_Vector lo{bv[0], bv[1], bv[2]}, hi{bv[3], bv[4], bv[5]};
        Vec3_Add(&min, &m->T, &lo);
        Vec3_Add(&max, &m->T, &hi);
    } else {
        const MATH_tdst_Vector c{bv[0], bv[1], bv[2]};
        Matrix_TransformVertex(&centre, m, &c);
        radius = bv[3] * Matrix_GetMaxScale(m);
    }
    const MATH_tdst_Vector shapeCentre{shape[0], shape[1], shape[2]};
    if (kind == COL_C_QuerySphere)
        return box ? GEO_AABBNearPoint(&shapeCentre, shape[3], &min, &max)
                   : GEO_SphereIntersectSphere(&shapeCentre, shape[3], &centre, radius);
    float bounds[6]; // maximum, then minimum
    if (kind == COL_C_QueryOBB)
        GEO_OBBBoundingBox(bounds, shape);
    else
        GEO_ParallelogramBoundingBox(bounds, shape);
    const MATH_tdst_Vector bmax{bounds[0], bounds[1], bounds[2]}, bmin{bounds[3], bounds[4], bounds[5]};
    return box ? GEO_AABBIntersectAABB(&min, &max, &bmin, &bmax) : GEO_AABBNearPoint(&centre, radius, &bmin, &bmax);
}

// The query's shape carried into the object's space.
void ShapeToLocal(const MATH_tdst_Matrix *m, uint32_t kind, const float *shape, float *local) {
    // Carrying the shape once into the object's space lets all its lines be tested as stored,
    // instead of transforming both ends of each line.
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, m);
    auto point = [&](int at) {
        Matrix_TransformVertex(reinterpret_cast<MATH_tdst_Vector *>(local + at), &inverse,
                               reinterpret_cast<const MATH_tdst_Vector *>(shape + at));
    };
    auto vector = [&](int at) {
        Matrix_TransformVector(reinterpret_cast<MATH_tdst_Vector *>(local + at), &inverse,
                               reinterpret_cast<const MATH_tdst_Vector *>(shape + at));
    };
    // Copies 15 floats whatever the kind, so shape must be the zero-filled af_Shape and not a
    // caller's shorter array. The copy also brings over entries 12 to 14, a box's half extents,
    // which nothing below rewrites.
    std::memcpy(local, shape, 15 * sizeof(float));
    point(0);
    if (kind == COL_C_QuerySphere) {
        // The largest scale of the inverse: on an object evenly scaled by 2 it is 0.5, so a world
        // radius of 4 becomes 2. Under uneven scale the sphere is the generous one, reaching
        // further than the true shape along the more enlarged axes.
        local[3] = shape[3] * Matrix_GetMaxScale(&inverse);
        return;
    }
    vector(3);
    vector(6);
    vector(9);
}

bool LineMeets(const COL_tdst_EventLine *line, uint32_t kind, const float *local) {
    // Strictly less: a line exactly at the radius is not met, whereas
    // COL_EventLineQueryClosestFind accepts equality.
    if (kind == COL_C_QuerySphere)
        return line->DistanceToPoint(reinterpret_cast<const MATH_tdst_Vector *>(local)) < local[3];
    return kind == COL_C_QueryOBB ? line->IntersectsOBB(local) : line->IntersectsParallelogram(local);
}

// Runs a query into slot n, replacing its former result, and answers 1 when any line was met. The
// asking object is only recorded for later local calls; its own lines are tested like those of any
// other object in the list.
int Execute(int n, OBJ_tdst_GameObject *object, uint32_t kind, const float *shape, int floats) {
    COL_tdst_EventLineQuery *q = Query(n);
    if (!q) return 0;
    std::memset(q->ast_Hits, 0, sizeof q->ast_Hits);
    q->ul_NbHits = 0;
    q->pst_Object = object;
    q->ul_Kind = kind;
    std::memset(q->af_Shape, 0, sizeof q->af_Shape);
    std::memcpy(q->af_Shape, shape, size_t(floats) * sizeof(float));
    bool met = false;
    WOR_ForEachListed(&WOR_gpst_CurrentWorld->st_ColMapList, [&](OBJ_tdst_GameObject *o) {
        // A non-null answer here also proves that the object has a collision map with cobs, which
        // is why map is used below without a test.
        COL_tdst_EventLineList *first = COL_GetFirstCobEventLines(o);
        if (!first || !first->ul_Count || !PreTest(o, kind, q->af_Shape)) return;
        float local[15];
        ShapeToLocal(OBJ_pst_GetAbsoluteMatrix(o), kind, q->af_Shape, local);
        COL_tdst_ColMap *map = MapOf(o);
        for (int i = 0; i < map->uc_NbCobs; ++i) {
            COL_tdst_Cob *cob = map->dpst_Cob[i];
            // One bit per cob slot: a value of 5 leaves only cobs 0 and 2 in play.
            if (!(map->uc_Active & (1u << i)) || !cob || !cob->pst_EventLines) continue;
            for (uint32_t l = 0; l < cob->pst_EventLines->ul_Count; ++l) {
                COL_tdst_EventLine *line = cob->pst_EventLines->dpst_Lines[l];
                if (!LineMeets(line, kind, local)) continue;
                met = true;
                // Rows are in the order of object list, cob and line, and lines met once the table
                // is full are dropped. Flags start at 0, so a new hit runs from A to B until
                // something orients it.
                if (q->ul_NbHits < COL_C_EventLineHits) q->ast_Hits[q->ul_NbHits++] = {0, o, line};
            }
        }
    });
    return met;
}

// Whether candidate i continues hit m (selector 0 from its end, 1 from its
// start); a joining candidate's reversed bit is set to follow on.
bool Joins(COL_tdst_EventLineQuery *q, int m, int i, int type, uint32_t mask, int selector) {
    COL_tdst_EventLineHit &candidate = q->ast_Hits[i];
    // Unlike in Admits, type 0 is no wildcard here: the caller has to ask for type 1.
    if (i == m || !candidate.pst_Line || candidate.pst_Line->GetType() != 1 || type != 1) return false;
    if (mask && !(candidate.pst_Line->GetFlags() & mask)) return false;
    if (selector != 0 && selector != 1) return false;
    MATH_tdst_Vector start, end, a, b;
    DirectedEnds(q->ast_Hits[m], &start, &end);
    WorldEnds(candidate, &a, &b);
    const MATH_tdst_Vector &from = selector == 0 ? end : start;
    // With selector 0 the candidate must leave from the end of m; with selector 1 it must arrive
    // at the start of m. Say m runs from (0,0,0) to (10,0,0) and selector is 0: a candidate with A
    // at (10,0,0) keeps its stored direction, one with B there is reversed. Selector 1 turns both
    // cases round. A is tried first, so it decides when both ends are near.
    if (Agree(a, from, kJoinTolerance)) {
        if (selector == 0)
            candidate.ul_Flags &= ~COL_C_HitReversed;
        else
            candidate.ul_Flags |= COL_C_HitReversed;
        return true;
    }
    if (Agree(b, from, kJoinTolerance)) {
        if (selector == 0)
            candidate.ul_Flags |= COL_C_HitReversed;
        else
            candidate.ul_Flags &= ~COL_C_HitReversed;
        return true;
    }
    return false;
}

// Removes from one world the stored pointers to the object, the lines and the materials; each
// argument may be null to skip its part.
void ForgetIn(WOR_tdst_World *world, const OBJ_tdst_GameObject *object, const COL_tdst_EventLineList *lines,
              const COL_tdst_MaterialList *materials) {
    auto inLines = [&](const COL_tdst_EventLine *line) {
        if (!lines || !line) return false;
        for (uint32_t i = 0; i < lines->ul_Count; ++i)
            if (lines->dpst_Lines[i] == line) return true;
        return false;
    };
    for (COL_tdst_EventLineQuery &q : world->ast_EventLineQueries) {
        if (object && q.pst_Object == object) q.pst_Object = nullptr;
        for (uint32_t h = 0; h < q.ul_NbHits; ++h) {
            COL_tdst_EventLineHit &hit = q.ast_Hits[h];
            // The row is emptied in place and ul_NbHits stays, so hit indices that callers hold
            // keep naming the same rows.
            if ((object && hit.pst_Owner == object) || inLines(hit.pst_Line)) hit = {};
        }
    }
    COL_tdst_LastCast &cast = world->st_LastCast;
    if (object) {
        if (cast.pst_HitObject == object) cast.pst_HitObject = nullptr;
        // Closes the gaps while keeping the order: with X, Y, X, Z crossed and X forgotten, the
        // table becomes Y, Z, null, null and the count 2. Both loops also stop at the table's
        // size, whatever the count says.
        int kept = 0;
        for (int i = 0; i < cast.l_NbCrossed && i < COL_C_MaxCrossed; ++i)
            if (cast.apst_Crossed[i] != object) cast.apst_Crossed[kept++] = cast.apst_Crossed[i];
        for (int i = kept; i < cast.l_NbCrossed && i < COL_C_MaxCrossed; ++i) cast.apst_Crossed[i] = nullptr;
        if (cast.l_NbCrossed > kept) cast.l_NbCrossed = kept;
    }
    // The material belongs to the list when its address lies inside the array, first record
    // included and end excluded.
    if (materials && cast.pst_Material >= materials->dst_Materials &&
        cast.pst_Material < materials->dst_Materials + materials->ul_Count)
        cast.pst_Material = nullptr;
}

} // namespace

// Tries all four pairings of ends, as stored and without any owner matrix, so the answer only
// means something for two lines kept in the same space.
int COL_tdst_EventLine::IsConnected(const COL_tdst_EventLine *other) const {
    return Agree(st_A, other->st_A, kConnectTolerance) || Agree(st_A, other->st_B, kConnectTolerance) ||
           Agree(st_B, other->st_A, kConnectTolerance) || Agree(st_B, other->st_B, kConnectTolerance);
}

// The ends are transformed before measuring, which gives a distance in world units even under a
// scaled matrix. DistanceToPoint needs the point in the line's own space instead.
float COL_tdst_EventLine::DistanceToPointWorld(const MATH_tdst_Vector *point, const MATH_tdst_Matrix *matrix) const {
    MATH_tdst_Vector a, b;
    Matrix_TransformVertex(&a, matrix, &st_A);
    Matrix_TransformVertex(&b, matrix, &st_B);
    return SegmentDistance(point, &a, &b);
}

float COL_tdst_EventLine::DistanceToPoint(const MATH_tdst_Vector *point) const {
    return SegmentDistance(point, &st_A, &st_B);
}

int COL_tdst_EventLine::IntersectsParallelogram(const float *parallelogram) const {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &st_B, &st_A);
    return GEO_SegmentIntersectParallelogram(&st_A, &d, parallelogram);
}

int COL_tdst_EventLine::IntersectsOBB(const float *obb) const {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &st_B, &st_A);
    return GEO_SegmentIntersectOBB(&st_A, &d, obb);
}

void COL_tdst_EventLine::GetCenter(MATH_tdst_Vector *out) const {
    Vec3_Add(out, &st_A, &st_B);
    Vec3_Scale(out, 0.5f);
}

// Ends are compared in order, so the same segment stored from B to A is a different line. Flags,
// up vector, length and value play no part.
int COL_tdst_EventLine::IsSame(const COL_tdst_EventLine *other) const {
    return GetType() == other->GetType() && Agree(st_A, other->st_A, kJoinTolerance) &&
           Agree(st_B, other->st_B, kJoinTolerance);
}

void COL_tdst_EventLine::Restore() {
    // Only Read fills the saved copy, and only for movable lines. Without this test a plain line
    // would collapse onto its zeroed saved points.
    if (ul_Class != COL_C_MovableEventLine) return;
    st_A = st_SavedA;
    st_B = st_SavedB;
    st_Up = st_SavedUp;
}

// ul_Class must be set before the call, since it decides whether the saved copy is taken. The
// result is the record's size without its kind word: 44, or 48 with a value.
uint32_t COL_tdst_EventLine::Read(LOA_tdst_Cursor *c) {
    const uint32_t header = LOA_ReadULong(c, 0);
    ul_Flags = header & ~kLineHasValue;
    LOA_ReadVector(c, &st_A, 0);
    LOA_ReadVector(c, &st_B, 0);
    LOA_ReadVector(c, &st_Up, 0);
    f_Length = LOA_ReadFloat(c, 0);
    l_Value = (header & kLineHasValue) ? int32_t(LOA_ReadULong(c, 0)) : 0;
    if (ul_Class == COL_C_MovableEventLine) {
        st_SavedA = st_A;
        st_SavedB = st_B;
        st_SavedUp = st_Up;
    }
    return (header & kLineHasValue) ? kLineBytes + 4 : kLineBytes;
}

// Moves the current ends only. The saved copy and f_Length stay as they were, so Restore undoes
// the move on a movable line.
void COL_tdst_EventLine::Translate(const MATH_tdst_Vector *offsetA, const MATH_tdst_Vector *offsetB) {
    Vec3_AddInPlace(&st_A, offsetA);
    Vec3_AddInPlace(&st_B, offsetB);
}

// Answers the bytes consumed, or -1 with the reason in what. A single line without a value takes 4
// + 4 + 44 = 52 bytes.
int32_t COL_LoadEventLines(COL_tdst_EventLineList **destination, LOA_tdst_Cursor *c, const char **what) {
    const uint32_t before = LOA_Remaining(c);
    const uint32_t count = LOA_ReadULong(c, 0);
    // Each record takes at least 48 bytes, kind word included, so a count that cannot fit is
    // refused before anything is allocated. The product needs 64 bits: 0x10000000 lines times 48
    // would wrap to 0 in 32 bits and pass.
    if (c->b_Failed || uint64_t(count) * (kLineBytes + 4) > LOA_Remaining(c)) return *what = "event-line count", -1;
    // An empty list allocates nothing and leaves the destination untouched.
    if (!count) return int32_t(before - LOA_Remaining(c));
    auto *list = COL_NewZeroed<COL_tdst_EventLineList>();
    *destination = list;
    list->dpst_Lines = COL_NewZeroed<COL_tdst_EventLine *>(count);
    for (uint32_t i = 0; i < count; ++i) {
        // An unknown kind would consume nothing and misread the rest: the file is refused.
        const uint32_t kind = LOA_ReadULong(c, 0);
        if (kind != COL_C_EventLine && kind != COL_C_MovableEventLine) return *what = "event-line kind", -1;
        auto *line = COL_NewZeroed<COL_tdst_EventLine>();
        // The count rises together with the pointer, so at any early return the list counts
        // exactly the lines it holds.
        list->dpst_Lines[list->ul_Count++] = line;
        line->ul_Class = kind;
        line->Read(c);
        if (c->b_Failed) return *what = "truncated event line", -1;
    }
    return int32_t(before - LOA_Remaining(c));
}

// Frees the lines and their array but not the list record, which is left empty so that walking it
// finds nothing.
void COL_EventLineListFree(COL_tdst_EventLineList *list) {
    if (!list) return;
    for (uint32_t i = 0; i < list->ul_Count; ++i) Mem_Free(list->dpst_Lines[i]);
    Mem_Free(list->dpst_Lines);
    list->dpst_Lines = nullptr;
    list->ul_Count = 0;
}

COL_tdst_EventLineList *COL_GetFirstCobEventLines(OBJ_tdst_GameObject *object) {
    COL_tdst_ColMap *map = MapOf(object);
    if (!map || !map->dpst_Cob || !map->uc_NbCobs || !map->dpst_Cob[0]) return nullptr;
    return map->dpst_Cob[0]->pst_EventLines;
}

void COL_EventLinesRestore(COL_tdst_EventLineList *lines) {
    if (!lines) return;
    for (uint32_t i = 0; i < lines->ul_Count; ++i) lines->dpst_Lines[i]->Restore();
}

// Each placement starts from the saved copy, so repeated calls do not add up. The up vector is
// transformed as a direction and ignores the matrix's translation. Only movable lines of the first
// cob are affected.
void COL_EventLinesPlace(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) {
    COL_tdst_EventLineList *lines = COL_GetFirstCobEventLines(object);
    if (!lines) return;
    for (uint32_t i = 0; i < lines->ul_Count; ++i) {
        COL_tdst_EventLine *line = lines->dpst_Lines[i];
        if (line->ul_Class != COL_C_MovableEventLine) continue;
        Matrix_TransformVertex(&line->st_A, matrix, &line->st_SavedA);
        Matrix_TransformVertex(&line->st_B, matrix, &line->st_SavedB);
        Matrix_TransformVector(&line->st_Up, matrix, &line->st_SavedUp);
    }
}

// Turns the movable lines by one of six fixed turns, chosen by the matrix row with the largest z
// part in size and by its sign: none, a half turn, or a quarter turn either way about x or y. Rows
// with z parts 0.9, 0.1 and 0.3 give +90 degrees about y; 0, 0 and -1 give the half turn about x.
// On a tie the later row wins.
void COL_EventLinesReorient(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix, const MATH_tdst_Vector *pivot) {
    const MATH_tdst_Vector r0 = Matrix_GetRow(matrix, 0), r1 = Matrix_GetRow(matrix, 1), r2 = Matrix_GetRow(matrix, 2);
    const float v0 = std::fabs(r0.z), v1 = std::fabs(r1.z), v2 = std::fabs(r2.z);
    MATH_tdst_Vector axis{1, 0, 0};
    float angle;
    if (v1 < v0 && v2 < v0) {
        axis = {0, 1, 0};
        angle = r0.z >= 0 ? kEventQuarterTurn : -kEventQuarterTurn;
    } else if (v1 >= v0 && v2 < v1) {
        angle = r1.z >= 0 ? -kEventQuarterTurn : kEventQuarterTurn;
    } else if (r2.z >= 0) {
        // No turn is needed here, but an earlier one may still be in the lines, so the saved copy
        // has to be put back.
        COL_EventLinesRestore(COL_GetFirstCobEventLines(object));
        return;
    } else {
        angle = kHalfTurn;
    }
    MATH_tdst_Matrix turn;
    Matrix_SetIdentity(&turn);
    Matrix_RotationAroundPoint(&turn, pivot, &axis, angle, nullptr, true);
    // The turn is applied to the saved points, so pivot must be given in the lines' own space.
    COL_EventLinesPlace(object, &turn);
}

// Call it while the line list still holds its lines: they are matched by walking the list, and
// after COL_EventLineListFree it would match none.
void COL_ForgetInQueries(const OBJ_tdst_GameObject *object, const COL_tdst_EventLineList *lines,
                         const COL_tdst_MaterialList *materials) {
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i)
        if (WOR_tdst_World *world = WOR_gst_Universe.ast_Entries[i].pst_World) ForgetIn(world, object, lines, materials);
    // The current world is handled on its own in case the table does not list it. Doing it twice
    // is harmless, as the second pass finds nothing left to clear.
    if (WOR_gpst_CurrentWorld) ForgetIn(WOR_gpst_CurrentWorld, object, lines, materials);
}

int COL_EventLineQuerySphere(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *centre, float radius) {
    const float shape[4] = {centre->x, centre->y, centre->z, radius};
    return Execute(n, object, COL_C_QuerySphere, shape, 4);
}

// The radius takes the largest scale factor, so a radius of 3 on an object scaled by 1, 2 and 1
// becomes 6 in every direction.
int COL_EventLineQuerySphereLocal(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *centre, float radius) {
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    MATH_tdst_Vector world;
    Matrix_TransformVertex(&world, m, centre);
    return COL_EventLineQuerySphere(n, object, &world, radius * Matrix_GetMaxScale(m));
}

int COL_EventLineQueryOBB(int n, OBJ_tdst_GameObject *object, const float *obb) {
    return Execute(n, object, COL_C_QueryOBB, obb, 15);
}

// Builds the 15 floats of an oriented box: centre, the three matrix rows as axes, then half
// extents. Corners (4,0,0) and (0,2,2) give the middle (2,1,1) and, once the signs are dropped,
// half extents of 2, 1 and 1.
int COL_EventLineQueryBoxLocal(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *p, const MATH_tdst_Vector *q) {
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    MATH_tdst_Vector middle, half, centre;
    Vec3_Add(&middle, p, q);
    Vec3_Scale(&middle, 0.5f);
    Vec3_Sub(&half, q, p);
    Vec3_Scale(&half, 0.5f);
    // The box between the two corners whichever way round they are given: a
    // negative extent would meet nothing.
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    Matrix_TransformVertex(&centre, m, &middle);
    // The axes come from the rows alone, so the object's scale has to go into the extents; Sx, Sy
    // and Sz count only when lType has the scale bit.
    if (m->lType & MATH_Ci_Scale) half = {half.x * m->Sx, half.y * m->Sy, half.z * m->Sz};
    float obb[15] = {centre.x, centre.y, centre.z};
    for (int r = 0; r < 3; ++r) {
        const MATH_tdst_Vector row = Matrix_GetRow(m, r);
        std::memcpy(obb + 3 + 3 * r, &row, sizeof row);
    }
    std::memcpy(obb + 12, &half, sizeof half);
    return COL_EventLineQueryOBB(n, object, obb);
}

int COL_EventLineQueryParallelogram(int n, OBJ_tdst_GameObject *object, const float *parallelogram) {
    return Execute(n, object, COL_C_QueryParallelogram, parallelogram, 12);
}

// Lays out 12 floats: point, normal, then two edges. Under an identity matrix, b = 2 and c = 3
// give the normal (-1,0,0) and the edges (0,-2,0) and (0,0,3).
int COL_EventLineQueryAxesLocal(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point, float b, float c) {
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    MATH_tdst_Vector origin, normal, u, v;
    Matrix_TransformVertex(&origin, m, point);
    const MATH_tdst_Vector r0 = Matrix_GetRow(m, 0), r1 = Matrix_GetRow(m, 1), r2 = Matrix_GetRow(m, 2);
    Vec3_ScaledCopy(&normal, &r0, -1.0f);
    Vec3_ScaledCopy(&u, &r1, -b);
    Vec3_ScaledCopy(&v, &r2, c);
    float shape[12];
    std::memcpy(shape, &origin, 12);
    std::memcpy(shape + 3, &normal, 12);
    std::memcpy(shape + 6, &u, 12);
    std::memcpy(shape + 9, &v, 12);
    return COL_EventLineQueryParallelogram(n, object, shape);
}

// Counts rows, including those emptied since the query ran, so a caller looping up to it must
// expect the accessors to answer 0 or null for some.
int COL_EventLineQueryHitCount(int n) {
    const COL_tdst_EventLineQuery *q = Query(n);
    return q ? int(q->ul_NbHits) : 0;
}

int COL_EventLineHitType(int n, int m) {
    const COL_tdst_EventLineHit *hit = Hit(n, m);
    return hit ? hit->pst_Line->GetType() : 0;
}

uint32_t COL_EventLineHitFlags(int n, int m) {
    const COL_tdst_EventLineHit *hit = Hit(n, m);
    return hit ? hit->pst_Line->GetFlags() : 0;
}

OBJ_tdst_GameObject *COL_EventLineHitOwner(int n, int m) {
    const COL_tdst_EventLineHit *hit = Hit(n, m);
    return hit ? hit->pst_Owner : nullptr;
}

// 0 stands both for no such hit and for a line stored without a value.
int32_t COL_EventLineHitValue(int n, int m) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    return hit ? hit->pst_Line->l_Value : 0;
}

// Scales the stored length by the owner's largest factor instead of measuring the ends, so it
// ignores a Translate and is only an upper estimate under uneven scale.
float COL_EventLineHitLength(int n, int m) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    const float scale = hit->pst_Owner ? Matrix_GetMaxScale(OBJ_pst_GetAbsoluteMatrix(hit->pst_Owner)) : 1.0f;
    return hit->pst_Line->f_Length * scale;
}

int COL_EventLineHitEndPoint(int n, int m, int end, MATH_tdst_Vector *out) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    MATH_tdst_Vector start, finish;
    DirectedEnds(*hit, &start, &finish);
    *out = end == 0 ? start : finish;
    return 1;
}

int COL_EventLineHitEnds(int n, int m, MATH_tdst_Vector *start, MATH_tdst_Vector *end) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    DirectedEnds(*hit, start, end);
    return 1;
}

// Not normalised: the vector spans the whole line, owner's scale included, and is zero for a line
// whose ends coincide. Callers that compare directions must normalise it, as
// COL_EventLineQueryNextHitInDir does.
int COL_EventLineHitDirection(int n, int m, MATH_tdst_Vector *out) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    const COL_tdst_EventLine *line = hit->pst_Line;
    MATH_tdst_Vector d;
    if (hit->ul_Flags & COL_C_HitReversed)
        Vec3_Sub(&d, &line->st_A, &line->st_B);
    else
        Vec3_Sub(&d, &line->st_B, &line->st_A);
    if (hit->pst_Owner)
        Matrix_TransformVector(out, OBJ_pst_GetAbsoluteMatrix(hit->pst_Owner), &d);
    else
        *out = d;
    return 1;
}

int COL_EventLineHitUpVector(int n, int m, MATH_tdst_Vector *out) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    // Transformed without scale, unlike the direction, so the owner's scale does not change its
    // length. Reversing the hit does not flip it either.
    if (hit->pst_Owner)
        Matrix_TransformVectorNoScale(out, OBJ_pst_GetAbsoluteMatrix(hit->pst_Owner), &hit->pst_Line->st_Up);
    else
        *out = hit->pst_Line->st_Up;
    return 1;
}

int COL_EventLineHitClosestPoint(int n, int m, const MATH_tdst_Vector *point, MATH_tdst_Vector *out) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    MATH_tdst_Vector a, b;
    WorldEnds(*hit, &a, &b);
    Vec3_ClosestPointOnSegment(out, point, &a, &b);
    return 1;
}

int COL_EventLineHitSnapQueryPoint(int n, int m, MATH_tdst_Vector *out) {
    const COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return 0;
    const COL_tdst_EventLineQuery *q = Query(n);
    // Sphere and box shapes both begin with their centre. For a parallelogram the answer is still
    // 1 but out is not written, so the caller should fill it beforehand.
    if (q->ul_Kind == COL_C_QuerySphere || q->ul_Kind == COL_C_QueryOBB) {
        const MATH_tdst_Vector centre{q->af_Shape[0], q->af_Shape[1], q->af_Shape[2]};
        COL_EventLineHitClosestPoint(n, m, &centre, out);
    }
    return 1;
}

int COL_EventLineQueryNearestHit(int n, const MATH_tdst_Vector *point, int type, uint32_t mask) {
    const COL_tdst_EventLineQuery *q = Query(n);
    if (!q) return -1;
    int best = -1;
    float nearest = kEventFar;
    ForEachAdmitted(q, type, mask, [&](int i, const COL_tdst_EventLineHit &hit) {
        const float d = hit.pst_Owner ? hit.pst_Line->DistanceToPointWorld(point, OBJ_pst_GetAbsoluteMatrix(hit.pst_Owner))
                                      : hit.pst_Line->DistanceToPoint(point);
        // Strictly less, so of two hits equally far the earlier row wins.
        if (d < nearest) {
            nearest = d;
            best = i;
        }
        return true;
    });
    return best;
}

void COL_EventLineHitOrientAlong(int n, int m, const MATH_tdst_Vector *direction) {
    COL_tdst_EventLineHit *hit = TypedHit(n, m);
    if (!hit) return;
    MATH_tdst_Vector a, b, d;
    WorldEnds(*hit, &a, &b);
    Vec3_Sub(&d, &b, &a);
    // Only a negative dot product reverses: a line from (0,0,0) to (10,0,0) asked to follow
    // (-1,0,0) gives -10 and is reversed, while a perpendicular direction keeps the stored order.
    if (Vec3_Dot(&d, direction) < 0)
        hit->ul_Flags |= COL_C_HitReversed;
    else
        hit->ul_Flags &= ~COL_C_HitReversed;
}

void COL_EventLineHitOrientLike(int n, int m, int k) {
    COL_tdst_EventLineHit *hit = TypedHit(n, m), *other = TypedHit(n, k);
    if (!hit || !other) return;
    MATH_tdst_Vector am, bm, ak, bk;
    // Lines of one owner can be compared as stored, which saves the transforms; the join tolerance
    // is then in the owner's units, not the world's.
    if (hit->pst_Owner == other->pst_Owner) {
        am = hit->pst_Line->st_A, bm = hit->pst_Line->st_B;
        ak = other->pst_Line->st_A, bk = other->pst_Line->st_B;
    } else {
        WorldEnds(*hit, &am, &bm);
        WorldEnds(*other, &ak, &bk);
    }
    const uint32_t reversed = other->ul_Flags & COL_C_HitReversed;
    // Makes the two hits run head to tail. Touching at like ends (A with A, or B with B) they need
    // opposite flags; touching at unlike ends, the same. If k runs from 0 to its B at 5 and m has
    // A at 9 and B at 5, m is reversed and runs on from 5 to 9. Hits that do not touch keep their
    // flag.
    if (Agree(am, ak, kJoinTolerance) || Agree(bm, bk, kJoinTolerance))
        hit->ul_Flags = (hit->ul_Flags & ~COL_C_HitReversed) | (reversed ^ COL_C_HitReversed);
    else if (Agree(am, bk, kJoinTolerance) || Agree(bm, ak, kJoinTolerance))
        hit->ul_Flags = (hit->ul_Flags & ~COL_C_HitReversed) | reversed;
}

int COL_EventLineQueryNextHit(int n, int m, int type, uint32_t mask, int selector) {
    COL_tdst_EventLineQuery *q = Query(n);
    if (!q || q->ul_NbHits < 2 || !TypedHit(n, m)) return -1;
    // Takes the first joining row. Joins has already oriented it to follow on, and the search
    // stops there, so no later hit is changed.
    for (uint32_t i = 0; i < q->ul_NbHits; ++i)
        if (Joins(q, m, int(i), type, mask, selector)) return int(i);
    return -1;
}

int COL_EventLineQueryNextHitInDir(int n, int m, int type, uint32_t mask, const MATH_tdst_Vector *direction,
                                   int selector) {
    COL_tdst_EventLineQuery *q = Query(n);
    if (!q || q->ul_NbHits < 2 || !TypedHit(n, m)) return -1;
    int best = -1;
    float most = -kEventFar;
    for (uint32_t i = 0; i < q->ul_NbHits; ++i) {
        // Every joining candidate is oriented here, not only the one returned. The direction read
        // below depends on the flag that Joins has just set.
        if (!Joins(q, m, int(i), type, mask, selector)) continue;
        MATH_tdst_Vector d;
        COL_EventLineHitDirection(n, int(i), &d);
        // Without this a long line would beat a better aligned short one. For direction (1,0,0), a
        // candidate along (3,4,0) scores 0.6 and loses to one along (1,0,0), which scores 1. A
        // line of zero length is left alone and scores 0.
        if (Vec3_SquaredLength(&d) > 0) Vec3_NormalizeInPlace(&d);
        const float along = Vec3_Dot(&d, direction);
        // The search starts from the lowest value, so a candidate pointing against the direction
        // is still returned when nothing better joins.
        if (along > most) {
            most = along;
            best = int(i);
        }
    }
    return best;
}

int COL_EventLineQueryClosestFind(int n, const MATH_tdst_Vector *point, float distance, int type, uint32_t mask,
                                  int *indices, int capacity) {
    const COL_tdst_EventLineQuery *q = Query(n);
    if (!q) return 0;
    int stored = 0;
    ForEachAdmitted(q, type, mask, [&](int i, const COL_tdst_EventLineHit &hit) {
        if (stored >= capacity) return false;
        MATH_tdst_Vector a, b;
        WorldEnds(hit, &a, &b);
        // Indices are stored in row order, not by distance, so when capacity runs out the nearest
        // hits may be among those left out.
        if (SegmentDistance(point, &a, &b) <= distance) indices[stored++] = i;
        return true;
    });
    return stored;
}

int COL_EventLineQuerySphereCrossings(int n, const MATH_tdst_Vector *centre, float radius, int type, uint32_t mask,
                                      int *indices, MATH_tdst_Vector *points, int capacity) {
    const COL_tdst_EventLineQuery *q = Query(n);
    if (!q) return 0;
    int stored = 0;
    ForEachAdmitted(q, type, mask, [&](int i, const COL_tdst_EventLineHit &hit) {
        if (stored >= capacity) return false;
        MATH_tdst_Vector a, b, p1, p2;
        DirectedEnds(hit, &a, &b);
        float t1, t2;
        const int crossings = GEO_SegmentIntersectSphere(&a, &b, centre, radius, &t1, &t2, &p1, &p2);
        // Entry k of indices belongs to entry k of points, and a line crossed twice takes two
        // entries with the same index. With capacity 3 and two lines crossed twice each, indices
        // becomes 0, 0, 1 and the last crossing is dropped.
        if (crossings >= 1) indices[stored] = i, points[stored++] = p1;
        if (crossings == 2 && stored < capacity) indices[stored] = i, points[stored++] = p2;
        return true;
    });
    return stored;
}

int COL_EventLineQuerySphereCrossingsLocal(int n, const MATH_tdst_Vector *centre, float radius, int type,
                                           uint32_t mask, int *indices, MATH_tdst_Vector *points, int capacity) {
    const COL_tdst_EventLineQuery *q = Query(n);
    if (!q) return 0;
    MATH_tdst_Vector world = *centre;
    // Centre and radius are in the space of the object that made the query. Without one, or once
    // it has been forgotten, they are used as world values.
    if (q->pst_Object) {
        const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(q->pst_Object);
        Matrix_TransformVertex(&world, m, centre);
        radius *= Matrix_GetMaxScale(m);
    }
    return COL_EventLineQuerySphereCrossings(n, &world, radius, type, mask, indices, points, capacity);
}
