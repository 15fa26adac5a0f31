// The test of one sphere zone of the moving object A against one cob of B,
// in B's frame without its scale: a static or a swept sphere, the cob's
// primitive or the triangles its box partition gives, the culls, each
// contact's point and normal, then the contact step and a report. Everything
// comes from the collision context (COLcontext.h). Main thread only.
#pragma once

#include <cstdint>

#include "engine/collision/COLcob.h"
#include "engine/collision/COLcontext.h"
#include "engine/collision/GEOprimitives.h"

// Always 0.
int COL_SphereCobTest(COL_tdst_Context *context);
int COL_SphereCobBox(COL_tdst_Context *context);
int COL_SphereCobSphere(COL_tdst_Context *context);
int COL_SphereCobCylinder(COL_tdst_Context *context);
// Culls (facing, bounds), then COL_SphereTriangleTest.
int COL_SphereTriangleBounds(COL_tdst_Context *context, COL_tdst_Triangle *triangle, MATH_tdst_Vector *faceNormal,
                             int element, int triangleNumber, const MATH_tdst_Vector *queryMin,
                             const MATH_tdst_Vector *queryMax, int moving);
// 1 when a contact was handed to the contact step.
int COL_SphereTriangleTest(COL_tdst_Context *context, COL_tdst_Triangle *triangle, const uint16_t *points,
                           const MATH_tdst_Vector *faceNormal, int triangleNumber, int element, int moving);
// 1 when the zone passes through the material (0x200000 without zone flag
// 0x10) or ignores the cob (zone 0x80, cob 0x10).
int COL_SkipElement(const COL_tdst_Material *material, const COL_tdst_Context *context);

// Components below 0.00001 in magnitude become 0.
void COL_ClearSmall(MATH_tdst_Vector *v);
// The box of the triangle's three points meets the query box (touching
// counts); false for a point index out of range.
bool COL_TriangleMeetsBox(const COL_tdst_Context *context, const COL_tdst_Triangle *triangle,
                          const MATH_tdst_Vector *queryMin, const MATH_tdst_Vector *queryMax);

// Visits the triangles of the context's triangle cob that the swept sphere
// may touch: those listed by the partition boxes near the swept sphere, or
// every one when the cob has no partition or its points were saved (the
// partition no longer fits them). Elements the zone passes through
// (COL_SkipElement) are skipped; pst_Element is the visited element.
// visit(triangle, face normal, element number, triangle number in the element).
template <class F> void COL_WalkCobTriangles(COL_tdst_Context *context, F visit) {
    auto *geometry = static_cast<COL_tdst_IndexedTriangles *>(context->pst_Cob->p_Geometry);
    if (!geometry) return;
    auto visitTriangle = [&](uint32_t e, uint32_t t, uint32_t firstNormal) {
        COL_tdst_Element *element = &geometry->dst_Element[e];
        if (t >= element->uw_NbTriangles || firstNormal + t >= geometry->ul_NbTriangles) return;
        visit(&element->dst_Triangle[t], &geometry->dst_FaceNormal[firstNormal + t], int(e), int(t));
    };
    auto enter = [&](COL_tdst_Element *element) {
        if (COL_SkipElement(COL_GetMaterialRecord(context->pst_Cob, element), context)) return false;
        context->pst_Element = element;
        return true;
    };
    if (geometry->dst_PointCopy || !geometry->pst_Partition) {
        uint32_t firstNormal = 0;
        for (uint32_t e = 0; e < geometry->ul_NbElements; firstNormal += geometry->dst_Element[e].uw_NbTriangles, ++e) {
            if (!enter(&geometry->dst_Element[e])) continue;
            for (uint32_t t = 0; t < geometry->dst_Element[e].uw_NbTriangles; ++t) visitTriangle(e, t, firstNormal);
        }
        return;
    }
    const COL_tdst_Partition *partition = geometry->pst_Partition;
    for (int32_t k = 0; k < partition->l_NbBoxes; ++k) {
        const COL_tdst_PartitionBox &box = partition->dst_Boxes[k];
        if (!GEO_AABBNearPoint(&context->st_SweepCenter, context->f_SweepRadius, &box.st_Min, &box.st_Max)) continue;
        for (int32_t n = 0; n < box.l_NbEntries; ++n) {
            const COL_tdst_PartitionEntry &entry = box.dst_Entries[n];
            if (entry.uw_Element >= geometry->ul_NbElements || !enter(&geometry->dst_Element[entry.uw_Element]))
                continue;
            uint32_t firstNormal = 0;
            for (uint32_t e = 0; e < entry.uw_Element; ++e) firstNormal += geometry->dst_Element[e].uw_NbTriangles;
            for (uint16_t i = 0; i < entry.uw_NbTriangles; ++i)
                visitTriangle(entry.uw_Element, entry.puw_Triangles[i], firstNormal);
        }
    }
}
