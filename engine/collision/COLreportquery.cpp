// Queries of the report table; see COLreportquery.h.
#include "engine/collision/COLreportquery.h"

#include <cmath>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportindex.h"
#include "engine/collision/COLutil.h"

namespace {

constexpr MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f};

// An object can stand on either side of a row, so both sides are tested. A null object matches the
// rows whose B is null.
bool Names(const COL_tdst_Report &row, const OBJ_tdst_GameObject *object) {
    return row.pst_A == object || row.pst_B == object;
}

// Differs from COL_ReportMatches only in the last test. With filter 0x100080 a row carrying just
// 0x80 matches here but fails there. A filter without wanted bits accepts each row of the object
// that has no excluded flag.
bool MatchesAnyBit(const COL_tdst_Report &row, const OBJ_tdst_GameObject *object, int32_t filter) {
    const uint32_t f = uint32_t(filter), wanted = f & COL_C_FilterBits;
    return Names(row, object) && !(row.ul_Flags & COL_C_FilterExcluded & ~f) && (!wanted || (row.ul_Flags & wanted));
}

// A missing world or table counts as empty, so the table walks and Referenced need no null test of
// their own.
int RowCount(const WOR_tdst_World *world) { return world && world->dst_Reports ? world->l_NbReports : 0; }

// The row a negative filter names; null past the count.
const COL_tdst_Report *Referenced(const WOR_tdst_World *world, int32_t filter) {
    // The mask drops the sign bit that marks a reference: 0x80000005 gives row 5. The "not found"
    // answer -1 gives 65535, which is past the 1000 rows of a full table and so names none.
    int index = int(uint32_t(filter) & 0xFFFF);
    return index < RowCount(world) ? &world->dst_Reports[index] : nullptr;
}

// Calls visit(row, index) in row order on the rows that may name the object
// (its own rows from the index, else every row) until it returns true; that
// row, else null. The visitors still test whether the row names the object.
template <class F>
const COL_tdst_Report *ForRowsOf(const WOR_tdst_World *world, const OBJ_tdst_GameObject *object, F visit) {
    // Two negative answers must be kept apart: the closed value (-2) means walk the table, while
    // -1 means the index is open and the object has no rows. Without the test below, a closed
    // index would look like an object without contacts.
    int i = COL_ReportIndexFirst(world, object);
    if (i == COL_C_ReportIndexClosed) {
        for (i = 0; i < RowCount(world); ++i)
            if (visit(world->dst_Reports[i], i)) return &world->dst_Reports[i];
        return nullptr;
    }
    // The index keeps row order, so the first hit and the order of collected results are the same
    // as in the full walk.
    for (; i >= 0; i = COL_ReportIndexNext(world, object, i))
        if (visit(world->dst_Reports[i], i)) return &world->dst_Reports[i];
    return nullptr;
}

// Calls visit(row, index) on each matching row until it returns true; that row, else null.
template <class F> const COL_tdst_Report *FirstMatch(const WOR_tdst_World *world, const OBJ_tdst_GameObject *object,
                                                     int32_t filter, F visit) {
    // The filter is tested before visit, so visitors see matching rows only. A visitor that always
    // returns false turns this into a loop over all matches, which the averaging and collecting
    // queries rely on.
    return ForRowsOf(world, object, [&](const COL_tdst_Report &row, int i) {
        return COL_ReportMatches(&row, object, filter) && visit(row, i);
    });
}

// The normal of the row as the object sees it.
MATH_tdst_Vector FacingNormal(const COL_tdst_Report &row, const OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector n = row.st_Normal;
    // The stored normal points from B to A, so it is turned for B. A row with the object on both
    // sides keeps it as stored.
    if (row.pst_B == object && row.pst_A != object) Vec3_Neg(&n, &n);
    return n;
}

// Null when the object is A and the surface has no owner. The object must be named by the row: for
// any other object this returns A.
OBJ_tdst_GameObject *Other(const COL_tdst_Report &row, const OBJ_tdst_GameObject *object) {
    return row.pst_A == object ? row.pst_B : row.pst_A;
}

// The material the surface getters read.
const COL_tdst_Material *FilterMaterial(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    if (!world) return nullptr;
    // Must come before the filter is used as flags: 0xFFFF is positive as an int32_t and would
    // otherwise be matched against the rows as a bit mask.
    if (filter == COL_C_LastCastMaterial) return world->st_LastCast.pst_Material;
    if (filter < 0) {
        const COL_tdst_Report *row = Referenced(world, filter);
        return row ? row->pst_Material : nullptr;
    }
    // Rows without a material are passed over and the search goes on, so the answer may come from
    // a later row than the one COL_ReportExists stops at.
    const COL_tdst_Report *row = FirstMatch(world, object, filter, [](const COL_tdst_Report &r, int) {
        return r.pst_Material != nullptr;
    });
    return row ? row->pst_Material : nullptr;
}

// A field of the surface getters' material; none when there is no material.
template <class T>
T MaterialField(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter, T COL_tdst_Material::*field,
                T none = T()) {
    // The member pointer lets the getters share one lookup. The value for "no material" is zero
    // unless the caller gives another, as the id getter does.
    const COL_tdst_Material *m = FilterMaterial(object, world, filter);
    return m ? m->*field : none;
}

OBJ_tdst_GameObject *Opposing(OBJ_tdst_GameObject *object, WOR_tdst_World *world, const MATH_tdst_Vector *direction,
                              float threshold, int32_t *index, uint32_t exclusion) {
    // t is the dot product a row has to get below. A threshold of 0.5 gives -0.499, so with unit
    // vectors the normal must lie roughly 120 degrees or more away from direction; a threshold of
    // 0 accepts anything past 90 degrees.
    float t = threshold == 0.0f ? 0.0f : 0.001f - threshold;
    *index = 0;
    OBJ_tdst_GameObject *answer = nullptr;
    ForRowsOf(world, object, [&](const COL_tdst_Report &row, int i) {
        if (row.pst_A != object || !(row.ul_Flags & COL_C_ReportWall) || (row.ul_Flags & exclusion) || !row.pst_B)
            return false;
        float d = Vec3_Dot(&row.st_Normal, direction);
        // Each hit lowers t, so only a normal that opposes direction more strongly replaces it,
        // and the earlier row wins a tie. *index is 0 both for row 0 and for no hit; only the
        // returned object tells them apart.
        if (d < t) {
            answer = row.pst_B;
            *index = i;
            t = d;
        }
        return false;
    });
    return answer;
}

// A negative filter is not resolved as a reference here. It is used as flags, and its sign bit
// merely admits rows carrying 0x80000000.
int32_t FindByMaterial(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                       bool (*accept)(const COL_tdst_Material &, uint32_t), uint32_t value) {
    int32_t found = -1;
    FirstMatch(world, object, filter, [&](const COL_tdst_Report &row, int i) {
        if (!row.pst_Material || !accept(*row.pst_Material, value)) return false;
        // The sign bit makes the result usable as a filter in queries that take references: row 7
        // becomes 0x80000007, which Referenced turns back into 7.
        found = int32_t(uint32_t(i) | 0x80000000u);
        return true;
    });
    return found;
}

bool SameNormal(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f;
}

} // namespace

// The excluded flags lie outside the wanted bits, so naming one admits such rows without demanding
// it. Filter 0x1080 requires 0x80 and accepts rows with or without 0x1000; filter 0 accepts every
// row of the object that has no excluded flag.
bool COL_ReportMatches(const COL_tdst_Report *row, const OBJ_tdst_GameObject *object, int32_t filter) {
    const uint32_t f = uint32_t(filter), wanted = f & COL_C_FilterBits;
    return Names(*row, object) && !(row->ul_Flags & COL_C_FilterExcluded & ~f) && (row->ul_Flags & wanted) == wanted;
}

int COL_ReportExists(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    // The sign is tested first because a negative filter may also have bit 0x10000 set. On this
    // path the rows are not read at all, and an object without a zone set gives 0.
    if (filter >= 0 && (uint32_t(filter) & COL_C_FilterPassFlags)) {
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(object);
        return zoneSet ? (zoneSet->uw_PassFlags & COL_C_PassNoSlide) : 0;
    }
    return FirstMatch(world, object, filter, [](const COL_tdst_Report &, int) { return true; }) ? 1 : 0;
}

OBJ_tdst_GameObject *COL_GetReportOther(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    if (filter < 0) {
        const COL_tdst_Report *row = Referenced(world, filter);
        // The referenced row is not checked against the object. If it names neither side as the
        // object, its B is returned.
        return row ? (row->pst_B == object ? row->pst_A : row->pst_B) : nullptr;
    }
    const COL_tdst_Report *row = FirstMatch(world, object, filter, [&](const COL_tdst_Report &r, int) {
        return Other(r, object) != nullptr;
    });
    return row ? Other(*row, object) : nullptr;
}

OBJ_tdst_GameObject *COL_FindReportPartner(OBJ_tdst_GameObject *object, WOR_tdst_World *world, uint32_t flagsA,
                                           uint32_t flagsB) {
    // 0x80040000 is always excluded. With flagsA 0x80 the mask is 0x80043000; with 0x2080 it is
    // 0x80040000 alone, so rows with 0x1000 are let in together with those of 0x2000.
    const uint32_t excluded = 0x80040000u | ((flagsA & COL_C_ReportMaterialMatch) ? 0u : 0x3000u);
    OBJ_tdst_GameObject *last = nullptr;
    const COL_tdst_Report *first = ForRowsOf(world, object, [&](const COL_tdst_Report &row, int) {
        if (!Names(row, object) || (row.ul_Flags & excluded)) return false;
        // The first flagsA row ends the walk, while flagsB rows keep overwriting last, so one pass
        // serves both rules. A flagsA row without a B returns null even when last was already set.
        if ((row.ul_Flags & flagsA) == flagsA) return true;
        if ((row.ul_Flags & flagsB) == flagsB) last = Other(row, object);
        return false;
    });
    return first ? Other(*first, object) : last;
}

void COL_GetReportNormal(OBJ_tdst_GameObject *object, WOR_tdst_World *world, MATH_tdst_Vector *out,
                            int32_t filter) {
    *out = kZero;
    if (filter < 0) {
        if (const COL_tdst_Report *row = Referenced(world, filter)) *out = row->st_Normal;
        return;
    }
    if (const COL_tdst_Report *row = FirstMatch(world, object, filter, [](const COL_tdst_Report &, int) { return true; }))
        *out = FacingNormal(*row, object);
}

MATH_tdst_Vector *COL_FindReportPoint(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    // The result points into the table, so writing through it changes the row, and it must not be
    // kept once rows are moved or dropped. A referenced row's point is returned even when it is
    // zero.
    const COL_tdst_Report *row = filter < 0 ? Referenced(world, filter)
                                            : FirstMatch(world, object, filter, [](const COL_tdst_Report &r, int) {
                                                  return !Vec3_IsNull(&r.st_Point);
                                              });
    return row ? const_cast<MATH_tdst_Vector *>(&row->st_Point) : nullptr;
}

MATH_tdst_Vector COL_FindReportPointBySurface(OBJ_tdst_GameObject *object, WOR_tdst_World *world, uint32_t mask,
                                                int32_t *index) {
    *index = -1;
    const COL_tdst_Report *row = ForRowsOf(world, object, [&](const COL_tdst_Report &r, int i) {
        // Only 0xF0000 is tested here, not the usual excluded set, so rows carrying 0x1000 or
        // 0x80000000 can still be the answer.
        if (!Names(r, object) || (r.ul_Flags & 0xF0000) || !r.pst_Material || !(r.pst_Material->ul_Flags & mask))
            return false;
        *index = i;
        return true;
    });
    return row ? row->st_Point : kZero;
}

OBJ_tdst_GameObject *COL_FindOpposedReportObject(OBJ_tdst_GameObject *object, WOR_tdst_World *world,
                                        const MATH_tdst_Vector *direction, float threshold, int32_t *index) {
    return Opposing(object, world, direction, threshold, index, 0x80053800u);
}

// Compared with the other exclusion mask, this one also skips rows with 0x20000 but lets through
// those with 0x1000 or 0x800.
OBJ_tdst_GameObject *COL_FindOpposedReportObjectEx(OBJ_tdst_GameObject *object, WOR_tdst_World *world,
                                          const MATH_tdst_Vector *direction, float threshold, int32_t *index) {
    return Opposing(object, world, direction, threshold, index, 0x80072000u);
}

uint32_t COL_GetReportSurfaceWord(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    return MaterialField(object, world, filter, &COL_tdst_Material::ul_Flags);
}
float COL_ReportMaterialValue1(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    return MaterialField(object, world, filter, &COL_tdst_Material::f_Value1);
}
float COL_ReportMaterialValue2(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    return MaterialField(object, world, filter, &COL_tdst_Material::f_Value2);
}
int COL_GetReportMaterialType(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    return MaterialField(object, world, filter, &COL_tdst_Material::uc_Type);
}
int COL_ReportMaterialByte(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    return MaterialField(object, world, filter, &COL_tdst_Material::uc_Byte);
}
int COL_ReportMaterialId(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    // 0xFFFF stands in for a missing material because the field is 16 bits wide and cannot hold
    // -1; the next line maps it, and a stored 0xFFFF, to -1.
    int id = MaterialField(object, world, filter, &COL_tdst_Material::uw_Id, uint16_t(0xFFFF));
    return id == 0xFFFF ? -1 : id;
}

int32_t COL_FindReportBySurfaceFlags(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                                      uint32_t mask) {
    return FindByMaterial(object, world, filter,
                          [](const COL_tdst_Material &m, uint32_t v) { return (m.ul_Flags & v) != 0; }, mask);
}

// The id is compared as 32 bits against a 16-bit field, so an id of -1, as COL_ReportMaterialId
// returns, matches no material.
int32_t COL_FindReportBySurfaceId(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter, int id) {
    return FindByMaterial(object, world, filter,
                          [](const COL_tdst_Material &m, uint32_t v) { return m.uw_Id == v; }, uint32_t(id));
}

int COL_FindReportByNormal(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                           const MATH_tdst_Vector *direction, float bound, MATH_tdst_Vector *out) {
    *out = kZero;
    if (filter < 0) {
        const COL_tdst_Report *row = Referenced(world, filter);
        // For a reference neither direction nor bound is looked at; the row only has to exist.
        if (!row) return 0;
        *out = row->st_Normal;
        return 1;
    }
    const COL_tdst_Report *row = FirstMatch(world, object, filter, [&](const COL_tdst_Report &r, int) {
        // The absolute value makes the test independent of which side the object is on: with bound
        // 0.7, dot products of 0.9 and -0.9 both pass.
        return std::fabs(Vec3_Dot(&r.st_Normal, direction)) > bound;
    });
    if (!row) return 0;
    *out = FacingNormal(*row, object);
    return 1;
}

int COL_AverageReportNormal(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                            MATH_tdst_Vector *out) {
    MATH_tdst_Vector sum = kZero;
    bool any = false;
    FirstMatch(world, object, filter, [&](const COL_tdst_Report &row, int) {
        Vec3_AddInPlace(&sum, &row.st_Normal);
        any = true;
        return false;
    });
    // The sum is null when nothing matched, but also when normals cancel, such as (1, 0, 0) and
    // (-1, 0, 0). Normalising it would give no direction, so the first matching normal is used.
    if (Vec3_IsNull(&sum)) {
        // The mask clears the sign bit, so the filter cannot be taken for a row reference. It also
        // clears any excluded flags the filter named, so rows admitted to the sum by those are not
        // considered here.
        COL_GetReportNormal(object, world, out, int32_t(uint32_t(filter) & COL_C_FilterBits));
    } else {
        Vec3_NormalizeIfNotNull(&sum);
        *out = sum;
    }
    return any ? 1 : 0;
}

int COL_AverageReportPoint(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                           MATH_tdst_Vector *out) {
    *out = kZero;
    int count = 0;
    FirstMatch(world, object, filter, [&](const COL_tdst_Report &row, int) {
        Vec3_AddInPlace(out, &row.st_Point);
        ++count;
        return false;
    });
    // A single point is already its own mean, and a count of 0 must not reach the division.
    if (count > 1) Vec3_Scale(out, 1.0f / float(count));
    return count ? 1 : 0;
}

int COL_CollectReportNormals(OBJ_tdst_GameObject *object, WOR_tdst_World *world, MATH_tdst_Vector *out,
                              int32_t filter) {
    int count = 0;
    FirstMatch(world, object, filter, [&](const COL_tdst_Report &row, int) {
        // Each normal is compared with the kept ones only. Along one axis 0, 0.0008 and 0.0016
        // leave two: the second is dropped as near the first, and the third is kept because it is
        // 0.0016 from the first.
        for (int k = 0; k < count; ++k)
            if (SameNormal(out[k], row.st_Normal)) return false;
        out[count++] = row.st_Normal;
        return false;
    });
    return count;
}

int COL_CountReportNormals(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter) {
    // Sized for a full table, since each row adds one normal at most. That is three floats per
    // row, 12,000 bytes of stack.
    MATH_tdst_Vector normals[COL_C_MaxReports];
    return COL_CollectReportNormals(object, world, normals, filter);
}

int COL_CollectReportPartners(WOR_tdst_World *world, OBJ_tdst_GameObject *object, int32_t filter,
                           OBJ_tdst_GameObject **out, int most) {
    int count = 0;
    ForRowsOf(world, object, [&](const COL_tdst_Report &row, int) {
        if (!MatchesAnyBit(row, object, filter)) return false;
        // A surface without an owner gives null here, and null is collected like any other
        // partner, once, so callers must expect it in out.
        OBJ_tdst_GameObject *other = Other(row, object);
        bool seen = false;
        for (int k = 0; k < count && !seen; ++k) seen = out[k] == other;
        if (seen) return false;
        out[count++] = other;
        return count >= most;
    });
    return count;
}

int COL_CollectReportPoints(WOR_tdst_World *world, OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, int most,
                            int32_t filter) {
    int count = 0;
    ForRowsOf(world, object, [&](const COL_tdst_Report &row, int) {
        if (!MatchesAnyBit(row, object, filter)) return false;
        // Points are not compared with each other, so equal ones take up several places.
        out[count++] = row.st_Point;
        return count >= most;
    });
    return count;
}

int COL_FindPushingObjects(OBJ_tdst_GameObject *object, WOR_tdst_World *world, OBJ_tdst_GameObject **out,
                      const MATH_tdst_Vector *direction, uint32_t mask) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)) return 0;
    // A null pointer and a zero vector both switch the direction test off.
    const bool along = direction && !Vec3_IsNull(direction);
    int count = 0;
    ForRowsOf(world, object, [&](const COL_tdst_Report &row, int) {
        // No flags are excluded beyond what mask demands, and an A with several rows is written
        // once for each of them.
        if (row.pst_B != object || (row.ul_Flags & mask) != mask) return false;
        // The object is B, so the normal points from it towards A: a positive dot product means
        // that A lies on the side direction points to. The negated form also rejects a NaN.
        if (along && !(Vec3_Dot(&row.st_Normal, direction) > 0.0f)) return false;
        out[count++] = row.pst_A;
        return false;
    });
    return count;
}

int COL_FindEdgeReport(WOR_tdst_World *world, OBJ_tdst_GameObject *object, MATH_tdst_Vector *point,
                       OBJ_tdst_GameObject **other, int *element, int *triangle) {
    const COL_tdst_Report *row = ForRowsOf(world, object, [&](const COL_tdst_Report &r, int) {
        // One bit of each group is enough, but both groups must be present. Rows where the object
        // is B do not count, even though the walk visits them.
        return r.pst_A == object && (r.ul_Flags & (COL_C_ReportWall | COL_C_ReportCeiling)) &&
               (r.ul_Flags & COL_C_ReportFeatures);
    });
    // The four outputs are left untouched in this case, so callers must test the result before
    // reading them.
    if (!row) return 0;
    *point = row->st_Point;
    *other = row->pst_B;
    *element = row->l_Element;
    *triangle = row->l_Triangle;
    return 1;
}
