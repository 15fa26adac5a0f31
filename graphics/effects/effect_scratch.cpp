// The scratch geometry effects, particles, text and the depth-sorted list
// build their triangles in: one geometry on one game object (identity
// 0x5000, made by the engine through its links), with a colour array the
// effect core owns and lends to the geometry while a caller asks for colours.
// Arrays grow to the largest request and never shrink; element triangle
// capacities are recorded for 64 element slots.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/visual.h"

OBJ_tdst_GameObject *Effect_gpst_ScratchObject = nullptr;
Geometry *Effect_gpst_ScratchGeometry = nullptr;
uint32_t *Effect_gpul_ScratchColors = nullptr;

namespace {

constexpr int kElementSlots = 64;

int g_vertexCapacity = 0, g_uvCapacity = 0, g_elementCapacity = 0, g_colorCapacity = 0;
int g_triangleCapacity[kElementSlots];

template <class T> T *Fresh(T *old, int count) {
    Mem_Free(old);
    return static_cast<T *>(Mem_AllocZeroed(uint32_t(count) * sizeof(T)));
}

// A triangle array of n entries and the closing entry the geometry code expects.
GeometryTriangle *Triangles(GeometryTriangle *old, int n) {
    GeometryTriangle *array = Fresh(old, n + 1);
    array[n].ul_Flags = 0xFFFFFFFF;
    return array;
}

void ReserveColors(int vertices) {
    if (g_colorCapacity < vertices) {
        Mem_Free(Effect_gpul_ScratchColors);
        Effect_gpul_ScratchColors = static_cast<uint32_t *>(Mem_AllocZeroed(uint32_t(vertices + 1) * 4));
        g_colorCapacity = vertices;
    }
    Effect_gpul_ScratchColors[0] = uint32_t(vertices);
}

void CreateScratch(int vertices, int uvs, int elements, int triangles) {
    std::fill(std::begin(g_triangleCapacity), std::end(g_triangleCapacity), 0);
    Geometry *geometry = Geometry_Create(vertices, uvs, elements, 0);
    if (elements > 0) {
        geometry->dst_Element[0].l_NbTriangles = triangles;
        Element_AllocTriangles(&geometry->dst_Element[0]);
        g_triangleCapacity[0] = triangles;
    }
    Effect_gpst_ScratchGeometry = geometry;
    // Without an engine to hold it, the kit keeps the geometry's use itself.
    Effect_gpst_ScratchObject = GFX_gst_EngineLinks.pfnpst_CreateDrawObject(&geometry->st_Header);
    if (!Effect_gpst_ScratchObject) GRO_AddRef(geometry);
    if (GFX_gpst_CurrentDisplay) GFX_gpst_CurrentDisplay->pst_Object = Effect_gpst_ScratchObject;
    g_vertexCapacity = vertices;
    g_uvCapacity = uvs;
    g_elementCapacity = elements;
}

} // namespace

void Effect_ReserveScratchGeometry(int vertices, int uvs, int elements, int triangles, int colors) {
    if (vertices <= 0) return;
    if (colors) ReserveColors(vertices);
    if (!Effect_gpst_ScratchGeometry) {
        CreateScratch(vertices, uvs, elements, triangles);
        Effect_gpst_ScratchGeometry->dul_Colors = colors ? Effect_gpul_ScratchColors : nullptr;
        return;
    }
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    geometry->dul_Colors = colors ? Effect_gpul_ScratchColors : nullptr;
    if (g_vertexCapacity < vertices) {
        geometry->dst_Point = Fresh(geometry->dst_Point, vertices);
        geometry->dst_Normal = Fresh(geometry->dst_Normal, vertices);
        g_vertexCapacity = vertices;
    }
    if (g_uvCapacity < uvs) {
        geometry->dst_UV = Fresh(geometry->dst_UV, uvs);
        g_uvCapacity = uvs;
    }
    if (g_elementCapacity < elements) {
        // Grown in place: the elements already made keep their triangle arrays.
        geometry->dst_Element = static_cast<GeometryElement *>(Allocator::Reallocate(
            Mem_GetDefaultAllocator(), geometry->dst_Element, uint32_t(elements) * sizeof(GeometryElement)));
        std::memset(geometry->dst_Element + g_elementCapacity, 0,
                    size_t(elements - g_elementCapacity) * sizeof(GeometryElement));
        g_elementCapacity = elements;
    }
    geometry->l_NbPoints = vertices;
    geometry->l_NbUVs = uvs;
    geometry->l_NbElements = elements;
    if (elements <= 0) return;
    GeometryElement &first = geometry->dst_Element[0];
    if (g_triangleCapacity[0] < triangles) {
        first.dst_Triangle = Triangles(first.dst_Triangle, triangles);
        g_triangleCapacity[0] = triangles;
    }
    first.l_NbTriangles = triangles;
}

void Effect_ReserveScratchMesh(int vertices, int uvs, int triangles, int colors) {
    Effect_ReserveScratchGeometry(vertices, uvs, 1, triangles, colors);
}

void Effect_ReserveElementTriangles(int element, int triangles) {
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    if (!geometry || element < 0 || element >= geometry->l_NbElements || element >= kElementSlots) return;
    GeometryElement &e = geometry->dst_Element[element];
    if (g_triangleCapacity[element] < triangles) {
        e.dst_Triangle = Triangles(e.dst_Triangle, triangles);
        g_triangleCapacity[element] = triangles;
    }
    e.l_NbTriangles = triangles;
}

void Effect_DrawScratch() {
    auto render = GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render;
    if (Effect_gpst_ScratchObject && render) render(Effect_gpst_ScratchObject);
}

void Effect_FreeScratchGeometry() {
    if (Geometry *geometry = Effect_gpst_ScratchGeometry) {
        geometry->dul_Colors = nullptr;
        // Every element ever made goes with the geometry.
        geometry->l_NbElements = g_elementCapacity;
        if (Effect_gpst_ScratchObject) {
            if (OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject))
                visual->pst_Material = nullptr;
            if (GFX_gpst_CurrentDisplay && GFX_gpst_CurrentDisplay->pst_Object == Effect_gpst_ScratchObject)
                GFX_gpst_CurrentDisplay->pst_Object = nullptr;
            GFX_gst_EngineLinks.pfnv_RemoveObject(Effect_gpst_ScratchObject);
        } else {
            GRO_Release(geometry);
        }
        Effect_gpst_ScratchObject = nullptr;
        Effect_gpst_ScratchGeometry = nullptr;
    }
    Mem_Free(Effect_gpul_ScratchColors);
    Effect_gpul_ScratchColors = nullptr;
    g_colorCapacity = g_vertexCapacity = g_uvCapacity = g_elementCapacity = 0;
}
