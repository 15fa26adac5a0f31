// The flare modifier; see MDFflare.h.
#include "engine/modifiers/MDFflare.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/display.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/pc/occlusion_queries.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "engine/modifiers/MDFnoise.h"
#include "sdk/MATHs/MATHrand.h"

namespace {

// A brightness factor drawn between lo and hi (0 to 255), as a multiple of the colour.
float Flicker(float lo, float hi) {
    // Equal bounds leave no flicker: 255 and 255 give exactly 1.0 whatever the draw. With lo 51
    // and hi 255, a draw halfway gives (51 + 0.5 * 204) / 255 = 0.6.
    return (lo + float(MATH_rand()) / float(MATH_RAND_MAX) * (hi - lo)) / 255.0f;
}

// Only the three low bytes are scaled; the top byte of the result is 0. Each byte is cut to a
// whole number and held within 0 to 255, so a bright channel saturates and does not spill into the
// next: 0x00804020 times 1.5 gives 0x00C06030.
uint32_t ScaledColour(uint32_t colour, float factor) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const float byte = float((colour >> shift) & 0xFF) * factor;
        out |= uint32_t(std::min(byte > 0.0f ? byte : 0.0f, 255.0f)) << shift;
    }
    return out;
}

// The sprite at `vertex` (owner space), its colour times factor, under the owner's matrix.
void DrawSprite(OBJ_tdst_GameObject *owner, MDF_tdst_FlareData *f, const MATH_tdst_Vector &vertex, float factor) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display || !owner->pst_Matrices) return;
    const int depth = MatrixStack_Push(&display->st_MatrixStack, owner->pst_Matrices);
    display->pst_CurrentMatrix = display->st_MatrixStack.pst_Top;
    if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(display->pst_CurrentMatrix);
    // Create leaves the sprite empty and DrawFaded sets no size, so the first draw may have to
    // build it here.
    if (!f->st_Sprite.dst_Point) MDF_Flare_BuildSprite(f);
    f->st_Sprite.dst_Point[0] = vertex;
    Material *material = f->pst_Material ? Material_GetSubMaterialData(f->pst_Material, 0) : nullptr;
    uint32_t colour = 0, anim = 0;
    MaterialLayer *layer = material ? material->pst_FirstLayer : nullptr;
    if (material) {
        // The material is shared, so its colour and the first layer's ul_Anim are saved here,
        // changed for this one draw and restored below. An early return between the two steps
        // would leave every other user of the material with the scaled colour.
        colour = material->ul_Diffuse;
        if (layer) anim = layer->ul_Anim, layer->ul_Anim = 0;
        material->ul_Diffuse = ScaledColour(colour, factor);
    }
    display->pst_Vertices = f->st_Sprite.dst_Point;
    Layer_DrawSprites(&f->st_Sprite, f->pst_Material, &f->st_Sprite.dst_Sprites[0]);
    if (material) {
        material->ul_Diffuse = colour;
        if (layer && anim) layer->ul_Anim = anim;
    }
    // Drops only what the push above added, then takes the current matrix from the stack's top
    // again, so that it does not go on pointing at the owner's entry.
    if (depth) MatrixStack_Drop(&display->st_MatrixStack);
    display->pst_CurrentMatrix = display->st_MatrixStack.pst_Top;
}

} // namespace

// A copy takes the source's whole record, material pointer and key included, but is enabled even
// if the source was not. Without a source the brightness bounds are both 255, which means full
// colour and no flicker.
void MDF_Flare_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *f = static_cast<MDF_tdst_FlareData *>(Mem_AllocZeroed(sizeof(MDF_tdst_FlareData)));
    modifier->p_Data = f;
    modifier->pst_GO = owner;
    if (source) {
        std::memcpy(f, source, sizeof *f);
    } else {
        f->f_QuerySize = 0.3f;
        f->f_Size = 4.0f;
        f->f_MinBrightness = f->f_MaxBrightness = 255.0f;
        f->f_CameraPull = 1.0f;
        f->l_MaterialKey = -1;
    }
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    f->ul_Enabled = 1;
    // The byte copy also brought the source's array pointers; if they stayed, both records would
    // pass the same arrays to Geometry_Free.
    std::memset(&f->st_Sprite, 0, sizeof f->st_Sprite); // each copy builds its own
}

void MDF_Flare_Destroy(MDF_tdst_Modifier *modifier) {
    auto *f = static_cast<MDF_tdst_FlareData *>(modifier->p_Data);
    if (!f) return;
    // The sprite geometry is a member of the record, so its arrays have to go before the record
    // does.
    Geometry_Free(&f->st_Sprite);
    Mem_Free(f);
    modifier->p_Data = nullptr;
}

// Versions up to 2 hold an extra word after each of the two sizes. These words are read and
// dropped to keep the later fields aligned. ul_Enabled is not in the payload and keeps the value
// from Create.
uint32_t MDF_Flare_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *f = static_cast<MDF_tdst_FlareData *>(modifier->p_Data);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    f->f_QuerySize = LOA_ReadFloat(cursor, 0);
    if (version <= 2) LOA_ReadULong(cursor, 0);
    f->f_Size = LOA_ReadFloat(cursor, 0);
    if (version <= 2) LOA_ReadULong(cursor, 0);
    f->f_CameraPull = LOA_ReadFloat(cursor, 0);
    LOA_ReadVector(cursor, &f->st_Offset, 0);
    f->f_MinBrightness = LOA_ReadFloat(cursor, 0);
    f->f_MaxBrightness = LOA_ReadFloat(cursor, 0);
    f->l_MaterialKey = int32_t(LOA_ReadULong(cursor, 0));
    // Cleared first, so a failed read, a zero key or a key without a file all end with no
    // material, which the draw and the texture marking both test for.
    f->pst_Material = nullptr;
    const auto key = uint32_t(f->l_MaterialKey);
    if (!cursor->b_Failed && key != BIG_C_NoKey && key != 0) {
        if (BIG_FindKeyPosition(key) == 0xFFFFFFFFu)
            LOG_Printf("[Error] MDF_Flare: material key %08X names no file; the flare has no material\n", key);
        else
            OBJ_QueueRef(key, reinterpret_cast<void **>(&f->pst_Material), GFX_LoadGraphicObject);
    }
    return MDF_Consumed(cursor, start);
}

void MDF_Flare_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures) {
    auto *f = static_cast<MDF_tdst_FlareData *>(modifier->p_Data);
    if (f->pst_Material) Material_MarkTexturesUsed(f->pst_Material, usedTextures);
}

void MDF_Flare_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *f = static_cast<MDF_tdst_FlareData *>(modifier->p_Data);
    if (f->ul_Enabled && GFX_OcclusionTestAvailable()) PCOcclusionQueries::Request(modifier);
}

void MDF_Flare_Unapply(MDF_tdst_Modifier *modifier, void *) {
    if (GFX_OcclusionTestAvailable()) return;
    auto *f = static_cast<MDF_tdst_FlareData *>(modifier->p_Data);
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    // The scale is half of f_Size, so the default 4.0 gives 2.0. It stays in the sprite for later
    // draws that set no size.
    MDF_Flare_SetSpriteSize(f, f->f_Size * 0.5f);
    MATH_tdst_Vector vertex = f->st_Offset, toCamera{0, 0, 0};
    if (const DisplayData *display = GFX_gpst_CurrentDisplay; display && owner->pst_Matrices) {
        Vec3_Sub(&toCamera, &display->st_Camera.st_Matrix.T, &owner->pst_Matrices->T);
        Vec3_NormalizeOrZero(&toCamera, &toCamera);
    }
    Vec3_AddScaled(&vertex, &vertex, &toCamera, f->f_CameraPull);
    const float b = Flicker(f->f_MinBrightness, f->f_MaxBrightness);
    DrawSprite(owner, f, vertex, b);
}

void MDF_Flare_DrawFaded(MDF_tdst_Modifier *modifier, float v) {
    auto *f = static_cast<MDF_tdst_FlareData *>(modifier->p_Data);
    // The raised bounds are capped at 255 before the draw: 100 and 200 become 150 and 255, not
    // 300. The visibility multiplies the result afterwards, so v = 0.5 gives a factor between
    // about 0.29 and 0.5.
    const float g = GFX_OcclusionTestAvailable() ? 1.5f : 1.0f;
    const float hi = std::min(g * f->f_MaxBrightness, 255.0f), lo = std::min(g * f->f_MinBrightness, 255.0f);
    DrawSprite(modifier->pst_GO, f, f->st_Offset, Flicker(lo, hi) * v);
}

// Allocates without freeing anything, so callers first check that dst_Point is null. The point
// count has to be set before Geometry_AllocArrays, which provides the point that DrawSprite
// writes.
void MDF_Flare_BuildSprite(MDF_tdst_FlareData *f) {
    Geometry *g = &f->st_Sprite;
    GraphicObject_Init(&g->st_Header, GRO_C_TypeGeometry);
    g->l_NbPoints = 1;
    g->l_NoDeviceBuffer = 1;
    Geometry_AllocArrays(g, false, 0);
    g->l_NbSprites = 1;
    g->dst_Sprites = static_cast<GeometrySpriteList *>(Mem_AllocZeroed(sizeof(GeometrySpriteList)));
    GeometrySpriteList &list = g->dst_Sprites[0];
    list.ul_NbSprites = 1;
    list.pul_Sprites = static_cast<uint32_t *>(Mem_AllocZeroed(sizeof(uint32_t)));
    const float one = 1.0f;
    // As bits, 1.0f is 0x3F800000: its low half is zero, so one word serves as both size and
    // vertex index.
    std::memcpy(list.pul_Sprites, &one, sizeof one); // size 1.0; its low 16 bits index vertex 0
    list.f_SizeScale = 1.0f;
    list.f_Stretch = 1.0f;
}

// Building must come first, because BuildSprite resets the scale to 1.0 and would undo a size set
// before it.
void MDF_Flare_SetSpriteSize(MDF_tdst_FlareData *f, float size) {
    if (!f->st_Sprite.dst_Point) MDF_Flare_BuildSprite(f);
    f->st_Sprite.dst_Sprites[0].f_SizeScale = size;
}

float MDF_Flare_SpriteSize(const MDF_tdst_FlareData *f) {
    return f->st_Sprite.dst_Sprites ? f->st_Sprite.dst_Sprites[0].f_SizeScale : 0.0f;
}
