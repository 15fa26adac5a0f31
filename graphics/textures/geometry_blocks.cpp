/*
 * Parses a geometry's skin and its ready-made vertex and index data from a load cursor, testing
 * counts and sizes against the bytes left before they are used. GEO_ReadSkin fills a skin apart
 * and attaches it once the last bone is read. GEO_ReadDeviceBuffers parses the vertex block and
 * the index lists completely, then frees the old device buffers and builds the new ones. The skin
 * has to be read before that call, as its bone count decides whether a skinned buffer is made;
 * triangle counts come from the elements or from the inline table.
 */
#include "graphics/textures/geometry_blocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/geometry.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/textures/keyed_block.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

constexpr uint32_t kMatrixBytes = 68; // 16 floats and the type word
// Skeleton number and weight count, 2 bytes each, then the bind matrix: 72 bytes a bone before its
// weights.
constexpr uint32_t kBoneHeaderBytes = 4 + kMatrixBytes;

void LogRefusedBlock(const char *block, uint32_t key, const char *why) {
    LOG_Printf("%s of geometry %08X refused: %s\n", block, key, why);
}

// The bone's weights, those of vertices beyond the geometry dropped.
void ReadWeights(LOA_tdst_Cursor *cursor, GEO_tdst_Bone *bone, uint32_t n, int32_t vertices) {
    bone->p_Weights = static_cast<uint32_t *>(Mem_AllocZeroed((n + 4) * 4));
    uint32_t kept = 0;
    for (uint32_t w = 0; w < n; ++w) {
        const uint32_t word = LOA_ReadULong(cursor, 0);
        // A dropped word is still read, which keeps the cursor in step. A negative vertex count
        // becomes 0 and drops every weight.
        if (GEO_WordIndex(word) < uint32_t(std::max(vertices, 0))) bone->p_Weights[kept++] = word;
    }
    bone->uw_NumberOfWeights = uint16_t(kept);
    if (kept == 0) {
        Mem_Free(bone->p_Weights);
        bone->p_Weights = nullptr;
    }
}

bool HasTooManyBones(const Geometry *geometry) {
    return geometry->pst_Skin &&
           geometry->pst_Skin->uw_NumberOfBones > PCShaderState::BoneCapacity(PCRender_ReadSettings().caps);
}

// The vertex block: S bytes after the format word, starting with C and T.
struct VertexBlock {
    uint32_t ul_Count = 0, ul_Stride = 0;
    const uint8_t *pc_Data = nullptr;
};

// Every element's indices below the vertex count.
bool IndicesFit(const uint8_t *indices, uint64_t count, uint32_t vertices) {
    for (uint64_t i = 0; i < count; ++i) {
        uint16_t index;
        std::memcpy(&index, indices + 2 * i, 2);
        if (index >= vertices) return false;
    }
    return true;
}

} // namespace

uint32_t GEO_ReadSkin(LOA_tdst_Cursor *cursor, Geometry *geometry) {
    const uint8_t *start = cursor->pc_Pos;
    if (!GEO_Fits(cursor, 1, 4)) {
        LogRefusedBlock("skin", LOA_GetCurrentRefKey(), "block too short");
        return 0;
    }
    auto *skin = static_cast<GEO_tdst_Skin *>(Mem_AllocZeroed(sizeof(GEO_tdst_Skin)));
    skin->uw_Header = LOA_ReadUShort(cursor, 0);
    const uint16_t bones = LOA_ReadUShort(cursor, 0);
    // Tested before the bone table is allocated, so a damaged count cannot ask for more than the
    // file backs: 10 bones need 720 bytes left.
    if (!GEO_Fits(cursor, bones, kBoneHeaderBytes)) {
        Skin_Free(skin);
        LogRefusedBlock("skin", LOA_GetCurrentRefKey(), "bone count does not fit the file");
        return 0;
    }
    skin->uw_NumberOfBones = bones;
    skin->dpst_Bones = static_cast<GEO_tdst_Bone **>(Mem_AllocZeroed(std::max<uint32_t>(bones, 1) * sizeof(void *)));
    for (uint32_t i = 0; i < bones; ++i) {
        auto *bone = static_cast<GEO_tdst_Bone *>(Mem_AllocZeroed(sizeof(GEO_tdst_Bone)));
        // Stored before it is read, so the Skin_Free call below gets a skin that already holds it.
        // Of 3 bones the first read lands in slot 2.
        skin->dpst_Bones[bones - 1 - i] = bone;
        bone->uw_Index = LOA_ReadUShort(cursor, 0);
        const uint16_t n = LOA_ReadUShort(cursor, 0);
        LOA_ReadMatrix(cursor, &bone->st_BindMatrix, 0);
        if (cursor->b_Failed || !GEO_Fits(cursor, n, 4)) {
            Skin_Free(skin);
            LogRefusedBlock("skin", LOA_GetCurrentRefKey(), "weights do not fit the file");
            return 0;
        }
        if (n > 0) ReadWeights(cursor, bone, n, geometry->l_NbPoints);
    }
    geometry->pst_Skin = skin;
    // Never 0 here, as the two words at the start already take 4 bytes; 0 is left to mean a
    // refused skin.
    return uint32_t(cursor->pc_Pos - start);
}

void GEO_FreeElementIndices(GeometryElement *element) {
    // The list was made with new for this element alone, so it is deleted too; the vertex buffer
    // in GEO_FreeDeviceBuffers is counted by references and only released.
    if (element->p_DeviceIndices) {
        element->p_DeviceIndices->Release();
        delete element->p_DeviceIndices;
    }
    element->p_DeviceIndices = nullptr;
}

void GEO_FreeDeviceBuffers(Geometry *geometry) {
    if (geometry->p_DeviceBuffers) geometry->p_DeviceBuffers->Release();
    geometry->p_DeviceBuffers = nullptr;
    for (int32_t e = 0; geometry->dst_Element && e < geometry->l_NbElements; ++e)
        GEO_FreeElementIndices(&geometry->dst_Element[e]);
}

bool GEO_ReadDeviceBuffers(Geometry *geometry, LOA_tdst_Cursor *cursor, uint32_t key, int inlineFlag) {
    const bool streamed = LOA_IsStreaming() && inlineFlag;
    const uint32_t owner = LOA_GetCurrentRefKey();
    if (streamed) {
        // The element table is repeated here; it must agree with the elements read.
        const uint32_t count = LOA_ReadULong(cursor, 0);
        if (cursor->b_Failed || !GEO_Fits(cursor, count, 8)) {
            LogRefusedBlock("device buffers", owner, "element table does not fit the file");
            return false;
        }
        if (geometry->dst_Element && count != uint32_t(geometry->l_NbElements)) {
            LogRefusedBlock("device buffers", owner, "element count differs from the geometry's");
            return false;
        }
        if (!geometry->dst_Element && count > 0) {
            // Zeroed elements have no dst_Triangle, so the count test in the loop below passes
            // them and they take their counts from the table.
            geometry->dst_Element = static_cast<GeometryElement *>(Mem_AllocZeroed(count * sizeof(GeometryElement)));
            geometry->l_NbElements = int32_t(count);
        }
        for (uint32_t e = 0; e < count; ++e) {
            GeometryElement &element = geometry->dst_Element[e];
            element.l_MaterialId = int32_t(LOA_ReadULong(cursor, 0));
            const int32_t triangles = int32_t(LOA_ReadULong(cursor, 0));
            if (element.dst_Triangle && triangles != element.l_NbTriangles) {
                LogRefusedBlock("device buffers", owner, "triangle count differs from the element's");
                return false;
            }
            element.l_NbTriangles = triangles;
        }
    }
    GEO_tdst_BlockSource source;
    GEO_OpenBlock(&source, cursor, key);
    LOA_tdst_Cursor *c = source.pst_Cursor;
    // The key has no file: whatever device buffers the geometry holds stay as they are, and there
    // is no copy to close.
    if (!c) return true;
    const char *why = nullptr;
    const bool tooManyBones = HasTooManyBones(geometry);
    VertexBlock vertices;
    int32_t format = 0;
    const uint32_t size = LOA_ReadULong(c, 0);
    if (size > 0) {
        format = int32_t(LOA_ReadULong(c, 0));
        if (c->b_Failed || !GEO_Fits(c, 1, size) || size < 8) {
            why = "vertex block does not fit the file";
        } else {
            // A cursor over the block alone, so count and stride are held against the block and
            // not the rest of the file. A block of 100 bytes leaves 92: 7 vertices of 12 bytes
            // fit, 8 do not.
            LOA_tdst_Cursor block = LOA_Cursor(c->pc_Pos, size);
            vertices.ul_Count = GEO_ReadRawWord(&block);
            vertices.ul_Stride = GEO_ReadRawWord(&block);
            vertices.pc_Data = block.pc_Pos;
            if (!GEO_Fits(&block, vertices.ul_Count, vertices.ul_Stride)) why = "vertex data larger than its block";
            // Steps by the stated size, whatever count and stride use of it, so the index flag is
            // read from the right place.
            c->pc_Pos += size;
        }
    }
    // Skinned vertices beyond the bone capacity get no buffer, yet the index lists are still
    // walked so that an inline cursor ends behind them.
    const bool hasBuffer = !why && size > 0 && !(format == GEO_C_VertexFormatSkinned && tooManyBones) &&
                           vertices.ul_Count > 0 && vertices.ul_Stride > 0;
    const uint32_t indexFlag = why ? 0 : LOA_ReadULong(c, 0);
    // Every element's indices are checked before any index list is made.
    std::vector<const uint8_t *> indices(size_t(std::max(geometry->l_NbElements, 0)), nullptr);
    for (int32_t e = 0; !why && indexFlag && e < geometry->l_NbElements; ++e) {
        // Widened to 64 bits before the product, which can pass the 32-bit range; a negative count
        // is refused by GEO_Fits.
        const int64_t count = int64_t(geometry->dst_Element[e].l_NbTriangles) * 3;
        if (c->b_Failed || !GEO_Fits(c, count, 2)) {
            why = "index lists do not fit the file";
        } else if (hasBuffer && !IndicesFit(c->pc_Pos, uint64_t(count), vertices.ul_Count)) {
            why = "an index is beyond the vertex buffer";
        } else {
            // Points into the block's own bytes, so the copy below has to be made before
            // GEO_CloseBlock frees them.
            indices[size_t(e)] = c->pc_Pos;
            c->pc_Pos += count * 2;
        }
    }
    if (c->b_Failed && !why) why = "block too short";
    GEO_FreeDeviceBuffers(geometry);
    geometry->l_VertexFormat = 0;
    geometry->l_NoDeviceBuffer = 1;
    if (why) {
        LogRefusedBlock("device buffers", owner, why);
    } else if (size > 0) {
        geometry->l_NoDeviceBuffer = hasBuffer ? 0 : 1;
        geometry->l_VertexFormat = format == GEO_C_VertexFormatSkinned && tooManyBones ? 0 : format;
        if (hasBuffer) {
            geometry->p_DeviceBuffers = g_BufferMgr.CreateVertexBuffer(vertices.ul_Count, vertices.ul_Stride, 0);
            std::memcpy(geometry->p_DeviceBuffers->Data(), vertices.pc_Data,
                        size_t(vertices.ul_Count) * vertices.ul_Stride);
            geometry->p_DeviceBuffers->MarkDirty();
            for (int32_t e = 0; e < geometry->l_NbElements; ++e) {
                if (!indices[size_t(e)]) continue;
                auto *list = new PCElementIndices;
                std::vector<uint16_t> words(size_t(geometry->dst_Element[e].l_NbTriangles) * 3);
                std::memcpy(words.data(), indices[size_t(e)], words.size() * 2);
                list->Create(uint32_t(geometry->dst_Element[e].l_NbTriangles), words.data());
                geometry->dst_Element[e].p_DeviceIndices = list;
            }
        }
    }
    GEO_CloseBlock(&source);
    // Also true for a refused block: the cost is only the device buffer, while false is kept for a
    // broken element table.
    return true;
}
