// Geometry records (graphic-object type 1) made in memory from points and
// elements of triangles, for the tests and benchmarks that hand collision or a
// visual a mesh without a file. A holder keeps one use of its record and
// gives it back when it goes, so a visual that took a use of its own may
// outlive it.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "graphics/geometry.h"

using MeshTriangles = std::vector<std::array<uint16_t, 3>>;

class MeshGeometry {
public:
    // Element e draws elements[e] with sub-material materials[e] (0 when not given).
    MeshGeometry(const std::vector<MATH_tdst_Vector> &points, const std::vector<MeshTriangles> &elements,
                 const std::vector<int32_t> &materials = {}) {
        // The geometry row releases what it made; a table never set up is set up first.
        if (GFX_gast_TypeTable[GRO_C_TypeGeometry].l_Type != GRO_C_TypeGeometry) GFX_InitTypeTable();
        GEO_Register();
        geometry_ = Geometry_Create(int32_t(points.size()), 0, int32_t(elements.size()), 0);
        GRO_AddRef(geometry_);
        if (!points.empty()) std::memcpy(geometry_->dst_Point, points.data(), points.size() * sizeof points[0]);
        for (size_t e = 0; e < elements.size(); ++e) {
            GeometryElement &element = geometry_->dst_Element[e];
            element.l_NbTriangles = int32_t(elements[e].size());
            element.l_MaterialId = e < materials.size() ? materials[e] : 0;
            Element_AllocTriangles(&element);
            for (size_t t = 0; t < elements[e].size(); ++t)
                std::memcpy(element.dst_Triangle[t].auw_Index, elements[e][t].data(), sizeof elements[e][t]);
        }
    }
    MeshGeometry(const MeshGeometry &) = delete;
    MeshGeometry &operator=(const MeshGeometry &) = delete;
    ~MeshGeometry() { GRO_Release(geometry_); }

    // The box [min, max] drawn as 12 triangles, each wound so that
    // (b - a) x (c - a) points out of the box: corner i has the maximum's x
    // when bit 0 of i is set, its y with bit 1, its z with bit 2.
    static MeshGeometry Box(MATH_tdst_Vector min, MATH_tdst_Vector max) {
        std::vector<MATH_tdst_Vector> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back({i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z});
        return MeshGeometry(corners, {{{0, 2, 1}, {1, 2, 3},    // -z
                                       {4, 5, 6}, {5, 7, 6},    // +z
                                       {0, 1, 4}, {1, 5, 4},    // -y
                                       {2, 6, 3}, {3, 6, 7},    // +y
                                       {0, 4, 2}, {2, 4, 6},    // -x
                                       {1, 3, 5}, {3, 7, 5}}}); // +x
    }

    Geometry *get() const { return geometry_; }

    // The object's visual draws this record and holds a use of it.
    void DrawOn(OBJ_tdst_GameObject *object) const {
        auto *visual = static_cast<OBJ_tdst_Visual *>(object->pst_Base->pst_Visual);
        GRO_Release(visual->pst_GraphicObject);
        visual->pst_GraphicObject = geometry_;
        GRO_AddRef(geometry_);
    }

private:
    Geometry *geometry_ = nullptr;
};
