// The geometry file loader (row 1). Every count is checked against the bytes
// left before anything is allocated for it, and indices are clamped into
// their arrays, so a damaged file is refused with a logged line or loaded
// safe, never read or drawn out of bounds.
#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/textures/geometry_blocks.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Stops as soon as a read consumes nothing: the file ended, or the compact
// layout leaves the words out.
void Skip(LOA_tdst_Cursor *cursor, uint32_t words, int flags = LOA_C_NotInStream) {
    // In the compact layout the first read already leaves the position where it was, so a call for
    // 6 words costs one read and moves nothing.
    for (uint32_t i = 0; i < words; ++i) {
        const uint8_t *before = cursor->pc_Pos;
        LOA_ReadULong(cursor, flags);
        // Some counts passed in come straight from the file, so this return also bounds the loop:
        // a huge count ends with the first read that moves nothing.
        if (cursor->pc_Pos == before) return;
    }
}

// With 5 entries an index of 7 becomes 4, the last one. A count of 0 has no last entry, so the
// index comes back as read.
uint16_t Clamp(uint16_t index, int32_t count) { return count > 0 && index >= count ? uint16_t(count - 1) : index; }

// Common exit for a load that fails. Geometry_Free gives back what hangs off the record and the
// record itself goes after it, so the caller's pointer is dead on return. The null result lets a
// caller log, free and leave in one return statement.
GraphicObject *RefuseGeometry(Geometry *geometry, const char *why) {
    LOG_Printf("geometry %08X refused: %s\n", LOA_GetCurrentRefKey(), why);
    Geometry_Free(geometry);
    Mem_Free(geometry);
    return nullptr;
}

// Needs l_NbPoints and l_NbUVs already set, because they are the limits the indices are clamped
// to.
bool ReadTriangles(LOA_tdst_Cursor *cursor, Geometry *geometry, GeometryElement *element) {
    // Geometry_Load tested each count alone; this test runs where the element's triangles start.
    // With 320 bytes left, elements of 15 and 10 triangles (240 and 160 bytes) both pass there,
    // but after the first is read only 80 bytes remain and the second fails here. The 16 bytes
    // leave out the skipped word, which the compact layout does not have.
    if (!Fits(cursor, element->l_NbTriangles, sizeof(GeometryTriangle))) return false;
    Element_AllocTriangles(element);
    for (int32_t t = 0; t < element->l_NbTriangles; ++t) {
        GeometryTriangle &triangle = element->dst_Triangle[t];
        for (uint16_t &index : triangle.auw_Index) index = Clamp(LOA_ReadUShort(cursor, 0), geometry->l_NbPoints);
        for (uint16_t &uv : triangle.auw_UV) uv = Clamp(LOA_ReadUShort(cursor, 0), geometry->l_NbUVs);
        triangle.ul_Flags = LOA_ReadULong(cursor, 0);
        Skip(cursor, 1);
        if (cursor->b_Failed) return false;
    }
    return true;
}

// A strip's vertex count: a negative count is taken without its sign bit and
// has no reserved words after it; a positive one has as many.
uint32_t ReadStripCount(LOA_tdst_Cursor *cursor) {
    const uint32_t vertices = LOA_ReadULong(cursor, 0);
    if (vertices & 0x80000000u) return vertices & 0x7FFFFFFFu;
    // The reserved words lie between the count and the pairs. Both passes of ReadStrips come
    // through here, so they step over the same bytes.
    Skip(cursor, vertices);
    return vertices;
}

// One element's strips; its triangles give way to them.
bool ReadStrips(LOA_tdst_Cursor *cursor, Geometry *geometry, GeometryElement *element) {
    const uint32_t flags = LOA_ReadULong(cursor, 0);
    const uint32_t count = LOA_ReadULong(cursor, 0);
    // Every strip has at least its 4-byte count word, which bounds the number of strips before the
    // array is allocated.
    if (cursor->b_Failed || !Fits(cursor, count, 4)) return false;
    Mem_Free(element->dst_Triangle);
    element->dst_Triangle = nullptr;
    element->l_NbTriangles = 0;
    auto *strips = static_cast<GeometryStripData *>(Mem_AllocZeroed(sizeof(GeometryStripData)));
    // Attached before anything else is read, so on a false return the block can still be reached
    // from the geometry that RefuseGeometry hands to Geometry_Free.
    element->pst_Strips = strips;
    strips->ul_Flags = flags;
    strips->ul_NbStrips = count;
    // An element with no strips keeps the empty record, and its triangles are gone all the same.
    if (count == 0) return true;
    strips->pst_Strips = static_cast<GeometryStrip *>(Mem_AllocZeroed(count * uint32_t(sizeof(GeometryStrip))));
    // A first pass over a copy of the cursor sizes the block all pairs are packed into.
    LOA_tdst_Cursor scan = *cursor;
    uint32_t total = 0;
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t vertices = ReadStripCount(&scan);
        if (scan.b_Failed || !Fits(&scan, vertices, sizeof(GeometryStripPair))) return false;
        scan.pc_Pos += vertices * sizeof(GeometryStripPair);
        strips->pst_Strips[s].ul_NbVertices = vertices;
        // The sum cannot outgrow the file, since the scan has already moved past 4 bytes for each
        // vertex counted.
        total += vertices;
    }
    // Strips of 5 and 3 vertices give one block of 8 pairs, the second strip starting at pair 5.
    // At least one pair is asked for, so strips that are all empty still have a block to point
    // into.
    strips->pst_AllPairs = static_cast<GeometryStripPair *>(
        Mem_AllocZeroed(std::max(1u, total) * uint32_t(sizeof(GeometryStripPair))));
    GeometryStripPair *pair = strips->pst_AllPairs;
    for (uint32_t s = 0; s < count; ++s) {
        // Called only to move the real cursor past the count and its reserved words; the first
        // pass has stored the value.
        ReadStripCount(cursor);
        strips->pst_Strips[s].pst_Pairs = pair;
        for (uint32_t v = 0; v < strips->pst_Strips[s].ul_NbVertices; ++v, ++pair) {
            pair->uw_Vertex = Clamp(LOA_ReadUShort(cursor, 0), geometry->l_NbPoints);
            pair->uw_UV = Clamp(LOA_ReadUShort(cursor, 0), geometry->l_NbUVs);
        }
    }
    return !cursor->b_Failed;
}

// Sprite lists, stored last first; sprites centred beyond the vertices are dropped.
bool ReadSprites(LOA_tdst_Cursor *cursor, Geometry *geometry) {
    const uint32_t lists = LOA_ReadULong(cursor, 0);
    // A count outside 1 to 255 means no sprites: nothing more is read here and the load goes on,
    // unless the cursor has failed.
    if (lists == 0 || lists >= uint32_t(GEO_C_MaxSpriteLists)) return !cursor->b_Failed;
    LOA_ReadULong(cursor, 0);
    // The range test above bounds this allocation to 255 records, so it needs no check against the
    // bytes left.
    geometry->dst_Sprites =
        static_cast<GeometrySpriteList *>(Mem_AllocZeroed(lists * uint32_t(sizeof(GeometrySpriteList))));
    geometry->l_NbSprites = int32_t(lists);
    for (uint32_t l = 0; l < lists; ++l) {
        // With 3 lists the first in the file lands in slot 2 and the last in slot 0.
        GeometrySpriteList &list = geometry->dst_Sprites[lists - 1 - l];
        list.f_Stretch = LOA_ReadFloat(cursor, 0);
        list.f_SizeScale = LOA_ReadFloat(cursor, 0);
        list.l_MaterialId = int32_t(LOA_ReadULong(cursor, 0));
        const uint32_t count = LOA_ReadULong(cursor, 0);
        Skip(cursor, 1);
        if (cursor->b_Failed || !Fits(cursor, count, 4)) return false;
        list.pul_Sprites = static_cast<uint32_t *>(Mem_AllocZeroed(std::max(1u, count) * 4u));
        for (uint32_t s = 0; s < count; ++s) {
            // The low half is read in its own statement because C++ does not fix the order of two
            // calls inside one expression. Halves 0x0002 and 0x3F80 make 0x3F800002: vertex 2, and
            // a size of about 1.0 when read as a float.
            const uint32_t low = LOA_ReadUShort(cursor, 0);
            const uint32_t word = low | uint32_t(LOA_ReadUShort(cursor, 0)) << 16;
            // ul_NbSprites counts the kept sprites only and doubles as the write position, so they
            // stay packed; the array has room for the file's full count.
            if (low < uint32_t(geometry->l_NbPoints)) list.pul_Sprites[list.ul_NbSprites++] = word;
        }
    }
    return !cursor->b_Failed;
}

} // namespace

// Reads strictly in file order, so each version test must consume exactly the words that version
// has or everything after it shifts. The record starts zeroed and is filled as reading goes on;
// failures leave through RefuseGeometry. The object returned has a use count of 0.
GraphicObject *Geometry_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t version) {
    auto *geometry = static_cast<Geometry *>(Mem_AllocZeroed(sizeof(Geometry)));
    GraphicObject_Init(&geometry->st_Header, GRO_C_TypeGeometry);
    geometry->l_NoDeviceBuffer = 1;
    // Up to version 3 the file starts with the counts. Versions 4 and 5 put the flags word first,
    // version 6 adds one word and up to five skipped ones, and from version 7 the flags are
    // followed by the options word.
    if (version >= 4) geometry->ul_GeoFlags = Geometry_ConvertFlags(LOA_ReadULong(cursor, 0));
    if (version == 6) {
        LOA_ReadULong(cursor, 0);
        Skip(cursor, 5);
    }
    const uint32_t options = version >= 7 ? LOA_ReadULong(cursor, 0) : 0;
    const int32_t vertices = int32_t(LOA_ReadULong(cursor, 0));
    int32_t colors = int32_t(LOA_ReadULong(cursor, 0));
    // The version is tested first so that the short circuit leaves the word unread in older files,
    // which do not have it.
    const bool colorsPresent = version >= 3 && LOA_ReadULong(cursor, 0) != 0;
    const int32_t uvs = int32_t(LOA_ReadULong(cursor, 0));
    const int32_t elements = int32_t(LOA_ReadULong(cursor, 0));
    Skip(cursor, 1);
    // Flags 0 replace Skip's default here, so this word is read like the ordinary ones.
    if (version <= 1) Skip(cursor, 1, 0);
    // The skin's weights are checked against the vertex count read above.
    geometry->l_NbPoints = vertices;
    // The word is consumed whatever it holds; any value but the marker means there is no skin and
    // reading goes on behind it.
    if (LOA_ReadULong(cursor, 0) == GEO_C_SkinMarker && !GEO_ReadSkin(cursor, geometry))
        return RefuseGeometry(geometry, "skin block does not fit the file");
    const bool normalsPresent = version >= 3 && LOA_ReadULong(cursor, 0) != 0;
    if (cursor->b_Failed) return RefuseGeometry(geometry, "file too short");
    // Bytes per entry: three floats a point, two floats a texture coordinate, two words an
    // element. Each count is tested alone against the same remainder, which is enough to bound its
    // allocation. The colour count sizes no allocation, so only its sign matters.
    if (!Fits(cursor, vertices, 12) || !Fits(cursor, uvs, 8) || !Fits(cursor, elements, 8) || colors < 0)
        return RefuseGeometry(geometry, "counts do not fit the file");

    // The colour block holds one colour a vertex when the file has colours;
    // vertices it has none for stay white.
    const int32_t stored = colorsPresent ? std::min(vertices, colors) : 0;
    geometry->l_NbPoints = vertices;
    geometry->l_NbUVs = uvs;
    geometry->l_NbElements = elements;
    // Takes its sizes from the three counts just set. For 10 vertices and 6 stored colours it
    // makes 10 white colours, of which the first 6 are overwritten below. With none stored there
    // is no colour block, and the loop that fills it makes no pass.
    Geometry_AllocArrays(geometry, normalsPresent, stored > 0 ? vertices : 0);
    for (int32_t v = 0; v < vertices; ++v) LOA_ReadVector(cursor, &geometry->dst_Point[v], 0);
    if (normalsPresent) {
        for (int32_t v = 0; v < vertices; ++v) LOA_ReadVector(cursor, &geometry->dst_Normal[v], 0);
    } else {
        Skip(cursor, uint32_t(vertices) * 3);
    }
    if (colorsPresent) {
        // Entry 0 is the count word Geometry_ColorCount reads, so the colours start at 1.
        for (int32_t c = 0; c < stored; ++c) geometry->dul_Colors[1 + c] = LOA_ReadULong(cursor, 0);
    } else {
        Skip(cursor, uint32_t(colors));
    }
    for (int32_t u = 0; u < uvs; ++u) {
        geometry->dst_UV[u].fU = LOA_ReadFloat(cursor, 0);
        geometry->dst_UV[u].fV = LOA_ReadFloat(cursor, 0);
    }
    // The headers of all elements come before the first triangle, hence two loops over the
    // elements.
    for (int32_t e = 0; e < elements; ++e) {
        GeometryElement &element = geometry->dst_Element[e];
        element.l_NbTriangles = int32_t(LOA_ReadULong(cursor, 0));
        element.l_MaterialId = int32_t(LOA_ReadULong(cursor, 0));
        if (version <= 1) Skip(cursor, 2);
        Skip(cursor, 6);
        if (cursor->b_Failed) return RefuseGeometry(geometry, "file too short");
        if (!Fits(cursor, element.l_NbTriangles, sizeof(GeometryTriangle))) {
            element.l_NbTriangles = 0;
            return RefuseGeometry(geometry, "triangle count does not fit the file");
        }
    }
    // Clamp cannot bring an index into an empty array, so triangles are refused here before any
    // are read.
    if (elements > 0 && vertices == 0) {
        for (int32_t e = 0; e < elements; ++e)
            if (geometry->dst_Element[e].l_NbTriangles) return RefuseGeometry(geometry, "triangles without vertices");
    }
    for (int32_t e = 0; e < elements; ++e)
        if (!ReadTriangles(cursor, geometry, &geometry->dst_Element[e])) return RefuseGeometry(geometry, "file too short");
    geometry->ul_ElementOptions = LOA_ReadULong(cursor, 0);
    if (geometry->ul_ElementOptions & GEO_C_ElementStrips) {
        // The option covers the whole geometry: once set, each element has a strip block in the
        // file, even one with no strips.
        for (int32_t e = 0; e < elements; ++e)
            if (!ReadStrips(cursor, geometry, &geometry->dst_Element[e]))
                return RefuseGeometry(geometry, "strips do not fit the file");
    }
    if (!ReadSprites(cursor, geometry)) return RefuseGeometry(geometry, "sprite lists do not fit the file");
    uint32_t blockKey = 0;
    if (version >= 7) {
        Skip(cursor, 2);
        // Stays 0 below version 7, where options is 0 too and the device-buffer block is not
        // looked for.
        blockKey = LOA_ReadULong(cursor, LOA_C_NotInStream);
        Skip(cursor, 1);
    }
    if (cursor->b_Failed) return RefuseGeometry(geometry, "file too short");
    // Comes last because the block is compared with the elements, whose triangles and strips have
    // to be final by then.
    if ((options & GEO_C_OptionDeviceBuffers) && !GEO_ReadDeviceBuffers(geometry, cursor, blockKey, 1))
        return RefuseGeometry(geometry, "device-buffer block does not match the elements");
    // Only logged: the geometry is still returned with its points and triangles.
    if (vertices > GFX_C_WorkVertices)
        LOG_Printf("geometry %08X has %d vertices, more than %d: it is not drawn\n", LOA_GetCurrentRefKey(), vertices,
                   GFX_C_WorkVertices);
    return &geometry->st_Header;
}
