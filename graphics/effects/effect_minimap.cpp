/*
 * Draws the map quad and keeps its material in step with the game. Each draw runs in a fixed
 * order: capture the material's original textures and colours, work out the corners, advance the
 * opening or closing, write the scratch quad, refresh the palette, place the icon layers, then
 * issue one draw. The integer hook and the marker edits change flags, masks and the marker arrays
 * in the record, and the next draw picks them up. The saved palette blocks are the source for
 * later palette writes, so the capture has to come before the first of them. Destroying the effect
 * writes the captured state back.
 */
#include "graphics/effects/effect_minimap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/effects/effect_types.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/textures/texture_list.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

constexpr int kMinimapBlockColours = 8;
// Rooms own palette blocks 1 to 31. With block 0 that makes 32 blocks of 8 colours, which fills a
// 256-colour palette exactly.
constexpr int kMinimapRooms = 31;
constexpr float kMinimapFlashTime = 2.0f;
constexpr uint32_t kMinimapPaletteRequest = 22;
constexpr uint32_t kMinimapColourModeField = 7u << MAT_C_Layer_ColorModeShift;
constexpr uint32_t kMinimapBlendModeField = 0xFu << MAT_C_Layer_BlendModeShift;

// The room that flashes, or -1: values outside the 31 rooms flash nothing.
int MinimapFlashingRoom(const EffectMinimap *map) {
    const int room = map->c_FlashingRoom;
    return room >= 0 && room < kMinimapRooms ? room : -1;
}

// The texture's palette when the texture is in the list, paletted and its
// palette has colours; else null.
TEX_tdst_Palette *MinimapPalette(int32_t textureNumber, TEX_tdst_Texture **textureOut = nullptr) {
    TEX_tdst_Texture *texture = TEX_List_GetTexture(int16_t(textureNumber));
    // The lookup takes 16 bits, so a wider number would alias another texture: 65537 narrows to 1.
    // Comparing with the narrowed value rejects such numbers.
    if (!texture || textureNumber != int16_t(textureNumber) || !(texture->uw_Flags & TEX_C_Paletted)) return nullptr;
    TEX_tdst_Palette *palette = TEX_List_GetPalette(texture->w_Param1);
    if (!palette || !palette->p_Colors) return nullptr;
    // Written on success alone, so a caller's null stays null whenever null is returned.
    if (textureOut) *textureOut = texture;
    return palette;
}

// The bytes of the saved blocks that the palette holds (a 16-colour palette
// has only two blocks).
uint32_t MinimapSavedBytes(const TEX_tdst_Palette *palette) {
    // The saved array is 24 colours of 4 bytes, 96 bytes in all; a 16-colour palette supplies 64
    // of them. Capture and restore both use this size, so neither runs past the palette.
    return std::min<uint32_t>(sizeof(EffectMinimap::aul_SavedPalette), TEX_List_PaletteDataSize(palette));
}

void MinimapHide(MaterialLayer *layer, bool hidden) {
    layer->ul_Flags = hidden ? layer->ul_Flags | MAT_C_Layer_Inactive : layer->ul_Flags & ~MAT_C_Layer_Inactive;
}

// An identity word (0) stands for scale 1: its scale is written out first,
// or the offset would leave a scale of 0 behind.
void MinimapSetOffsets(MaterialLayer *layer, float u, float v) {
    for (uint32_t *word : {&layer->ul_UWord, &layer->ul_VWord}) MaterialLayer_SetScale(word, MaterialLayer_GetScale(*word));
    MaterialLayer_SetOffset(&layer->ul_UWord, u);
    MaterialLayer_SetOffset(&layer->ul_VWord, v);
}

// The last marker and its icon value move into place i.
void MinimapRemoveMarker(EffectMinimap *map, int i) {
    // Needs 0 <= i < count. Marker order is not kept: removing marker 0 of three makes the former
    // marker 2 the tracked one. When i is the last place, the copies are onto itself and the
    // clearing below does the removal.
    const int last = --map->l_MarkerCount;
    map->apst_Markers[i] = map->apst_Markers[last];
    map->aul_MarkerIcons[i] = map->aul_MarkerIcons[last];
    map->apst_Markers[last] = nullptr;
    map->aul_MarkerIcons[last] = 0;
}

// Opening and closing both start from the size the other one reached.
void MinimapAnimate(EffectMinimap *map, uint32_t state) {
    // With an open time of 0.2, an opening with 0.05 left shows 0.75 of the full size. Turning it
    // into a closing sets the time left to 0.15, and 0.15 / 0.2 is again 0.75, so the size does
    // not jump.
    const uint32_t other = state == EffectMinimap_C_Opening ? EffectMinimap_C_Closing : EffectMinimap_C_Opening;
    if (map->ul_Flags & other) map->f_TimeLeft = map->f_OpenTime - map->f_TimeLeft;
    else map->f_TimeLeft = map->f_OpenTime;
    map->ul_Flags = (map->ul_Flags & ~(EffectMinimap_C_Closed | other)) | state;
}

void MinimapOpen(EffectMinimap *map) {
    // An open or opening map is left alone, so repeated open requests do not restart the
    // animation.
    if (map->ul_Flags & (EffectMinimap_C_Closed | EffectMinimap_C_Closing)) MinimapAnimate(map, EffectMinimap_C_Opening);
}

void MinimapClose(EffectMinimap *map) {
    if (!(map->ul_Flags & EffectMinimap_C_Closed) && !(map->ul_Flags & EffectMinimap_C_Closing))
        MinimapAnimate(map, EffectMinimap_C_Closing);
}

// First draw: the map palette's first three blocks and the icon textures of
// the layers after the map layer.
void MinimapCapture(EffectMinimap *map, const MaterialLayer *mapLayer) {
    // Must run before MinimapUpdateColours and the placing functions, which overwrite these same
    // colours and icon textures.
    if (const TEX_tdst_Palette *palette = MinimapPalette(mapLayer->w_Texture))
        std::memcpy(map->aul_SavedPalette, palette->p_Colors, MinimapSavedBytes(palette));
    int i = 0;
    // Entry 0 holds layer 2's texture, entry 1 layer 3's, and so on. Destroy walks the layers in
    // the same order to put them back.
    for (const MaterialLayer *layer = mapLayer->pst_Next; layer && i < EffectMinimap_C_MaxMarkers; layer = layer->pst_Next)
        map->al_IconTextures[i++] = layer->w_Texture;
    map->ul_Flags |= EffectMinimap_C_Captured;
}

// The heading the normal-mode quad turns with; false when it has no direction.
bool MinimapHeading(float *hx, float *hy) {
    // The engine's heading for the first view is preferred; without one, the x and y of the
    // camera's K axis stand in.
    if (!GFX_gst_EngineLinks.pfnb_FirstViewHeading(hx, hy)) {
        const MATH_tdst_Matrix &camera = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix;
        *hx = camera.Kx;
        *hy = camera.Ky;
    }
    // A zero vector has no direction to normalise, as when the camera's K axis is vertical. The
    // caller then skips the draw.
    if (*hx == 0.0f && *hy == 0.0f) return false;
    MATH_tdst_Vector h = {*hx, *hy, 0.0f};
    Vec3_Normalize(&h, &h);
    *hx = h.x;
    *hy = h.y;
    return true;
}

// A zero (the creation value) counts as 1, so offsets stay finite.
float MinimapOr1(float value) { return value != 0.0f ? value : 1.0f; }

// The marker's place on the image in texture units: 1 - (position - origin) / size.
bool MinimapImagePlace(const EffectMinimap *map, OBJ_tdst_GameObject *marker, float *rx, float *ry) {
    const MATH_tdst_Matrix *matrix = marker ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(marker, -1) : nullptr;
    // rx and ry stay unwritten here, so callers must not read them after false. For a position of
    // 150, an origin of 100 and a size of 200, rx is 1 - 50 / 200 = 0.75.
    if (!matrix) return false;
    *rx = 1.0f - (matrix->T.x - map->st_WorldOrigin.x) / MinimapOr1(map->st_WorldSize.x);
    *ry = 1.0f - (matrix->T.y - map->st_WorldOrigin.y) / MinimapOr1(map->st_WorldSize.y);
    return true;
}

int16_t MinimapIconTexture(const EffectMinimap *map, int marker) {
    // The mask keeps the index within 0 to 15, matching the sixteen captured textures, and drops
    // the blink bit.
    return int16_t(map->al_IconTextures[map->aul_MarkerIcons[marker] & EffectMinimap_C_IconMask]);
}

// The big map shows the whole image, so the image stays still and marker 0's icon moves over it.
// The other markers' layers are hidden.
void MinimapPlaceBig(const EffectMinimap *map, MaterialLayer *mapLayer, float rx0, float ry0) {
    MinimapSetOffsets(mapLayer, 0.0f, 0.0f);
    MaterialLayer *icon = mapLayer->pst_Next;
    if (!icon) return;
    icon->w_Texture = MinimapIconTexture(map, 0);
    MinimapSetOffsets(icon, map->st_IconCentre.x - rx0, map->st_IconCentre.y - ry0);
    MinimapHide(icon, false);
    for (MaterialLayer *layer = icon->pst_Next; layer; layer = layer->pst_Next) MinimapHide(layer, true);
}

void MinimapPlaceNormal(const EffectMinimap *map, MaterialLayer *mapLayer, float rx0, float ry0) {
    const float zoom = MinimapOr1(map->f_Zoom);
    // With zoom 0.5 and rx0 0.75, u is 0.75 / 0.5 - 0.5 = 1.0. The 0.5 refers the scroll to the
    // middle of the quad.
    const float u = rx0 / zoom - 0.5f, v = ry0 / zoom - 0.5f;
    const MATH_tdst_Vector &centre = map->st_IconCentre;
    MinimapSetOffsets(mapLayer, u, v);
    MaterialLayer *layer = mapLayer->pst_Next;
    if (layer) {
        // The tracked icon's offset does not depend on the world position, because the image
        // scrolls beneath it.
        MinimapSetOffsets(layer, centre.x - 0.5f, centre.y - 0.5f);
        layer->w_Texture = MinimapIconTexture(map, 0);
        MinimapHide(layer, false);
    }
    for (int i = 1; i < map->l_MarkerCount; ++i) {
        // Stops at the first empty marker or when the material runs out of icon layers; layers
        // further on keep their state.
        if (!map->apst_Markers[i] || !layer || !layer->pst_Next) return;
        // Advances before any test that skips the marker, so marker i stays tied to layer i + 2
        // even when it is hidden.
        layer = layer->pst_Next;
        float rx, ry;
        const bool blinkedOff =
            !(map->ul_Flags & EffectMinimap_C_BlinkPhase) && (map->aul_MarkerIcons[i] & EffectMinimap_C_IconBlinks);
        // A marker without a matrix has no place on the map.
        if (blinkedOff || !MinimapImagePlace(map, map->apst_Markers[i], &rx, &ry)) {
            MinimapHide(layer, true);
            continue;
        }
        // A marker at the tracked object's place has rx equal to rx0, which reduces this to
        // centre.x - 0.5, the tracked icon's own offset.
        MinimapSetOffsets(layer, u - rx / zoom + centre.x, v - ry / zoom + centre.y);
        layer->w_Texture = MinimapIconTexture(map, i);
        MinimapHide(layer, false);
    }
    if (!layer) return;
    // Hides the layers beyond the last marker, which may still show icons of markers since
    // removed.
    for (MaterialLayer *after = layer->pst_Next; after; after = after->pst_Next) MinimapHide(after, true);
}

// The quad's four screen corners, or false when the heading has no direction.
bool MinimapCorners(const EffectMinimap *map, MATH_tdst_Vector corners[4], MATH_tdst_Vector *centre) {
    const EffectScreenFrame f = Effect_ScreenFrame();
    // Both modes take their depth from the normal-mode corner; the z of the big-map corners is not
    // used.
    const float z = map->st_CornerA.z;
    if (map->ul_Flags & EffectMinimap_C_BigMap) {
        const float l = f.x + f.w * map->st_BigCornerA.x, h = f.x + f.w * map->st_BigCornerB.x;
        const float c = f.y + f.h * map->st_BigCornerA.y, d = f.y + f.h * map->st_BigCornerB.y;
        *centre = {(l + h) * 0.5f, (c + d) * 0.5f, z};
        const MATH_tdst_Vector corner[4] = {{l, c, z}, {h, c, z}, {h, d, z}, {l, d, z}};
        // The second modulo brings negative turns into 0 to 3: -1 gives 3.
        const int rotation = ((map->c_Rotation % 4) + 4) % 4;
        // The texture coordinates belong to the slots, so moving the corners round the slots turns
        // the image. With rotation 1, corner 0 goes to slot 1.
        for (int k = 0; k < 4; ++k) corners[(rotation + k) % 4] = corner[k];
        return true;
    }
    float hx, hy;
    if (!MinimapHeading(&hx, &hy)) return false;
    const float xA = f.x + f.w * map->st_CornerA.x, xB = f.x + f.w * map->st_CornerB.x;
    const float yA = f.y + f.h * map->st_CornerA.y, yB = f.y + f.h * map->st_CornerB.y;
    const float mx = (xA + xB) * 0.5f, my = (yA + yB) * 0.5f;
    *centre = {mx, my, z};
    const float corner[4][2] = {{xA, yA}, {xB, yA}, {xB, yB}, {xA, yB}};
    for (int k = 0; k < 4; ++k) {
        const float dx = corner[k][0] - mx, dy = corner[k][1] - my;
        // Heading (0, 1) leaves the rectangle as it is, and (1, 0) maps (dx, dy) to (dy, -dx), a
        // quarter turn. The heading has unit length, so the quad keeps its size.
        corners[k] = {mx + hy * dx + hx * dy, my - hx * dx + hy * dy, z};
    }
    return true;
}

// Advances an opening or closing; the share of the full size to draw.
float MinimapAnimationScale(EffectMinimap *map) {
    if (!(map->ul_Flags & (EffectMinimap_C_Opening | EffectMinimap_C_Closing))) return 1.0f;
    map->f_TimeLeft -= Effect_FrameDelta();
    // An open time of 0 is over at once; the share never divides by it.
    const float r = map->f_OpenTime > 0.0f ? map->f_TimeLeft / map->f_OpenTime : 0.0f;
    // With 0.05 left of 0.2, r is 0.25: a closing map draws at 0.25 of its size, an opening one at
    // 0.75.
    if (map->ul_Flags & EffectMinimap_C_Closing) {
        if (map->f_TimeLeft >= 0.0f) return r;
        // The frame that ends the closing still draws, at size 0; later draws stop early at the
        // Closed flag.
        map->ul_Flags = (map->ul_Flags & ~EffectMinimap_C_Closing) | EffectMinimap_C_Closed;
        return 0.0f;
    }
    if (map->f_TimeLeft >= 0.0f) return 1.0f - r;
    map->ul_Flags &= ~EffectMinimap_C_Opening;
    return 1.0f;
}

// The caller must have reserved 4 points, 4 texture coordinates and 2 triangles in the scratch
// mesh. Corners arrive in screen coordinates and are converted here.
void MinimapPutQuad(const MATH_tdst_Vector corners[4]) {
    // u falls from 1 to 0 along the first edge, which agrees with the 1 - share form of
    // MinimapImagePlace.
    static constexpr GEO_tdst_UV kUV[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    for (int i = 0; i < 4; ++i) {
        geometry->dst_Point[i] = Effect_ScreenToWorld(corners[i].x, corners[i].y, corners[i].z);
        geometry->dst_UV[i] = kUV[i];
    }
    GeometryTriangle *triangles = geometry->dst_Element[0].dst_Triangle;
    triangles[0] = {{0, 1, 2}, {0, 1, 2}, 0};
    triangles[1] = {{2, 3, 0}, {2, 3, 0}, 0};
    geometry->dst_Element[0].l_MaterialId = 0;
}

void MinimapUpdateColours(EffectMinimap *map, MaterialLayer *mapLayer) {
    const int flashing = MinimapFlashingRoom(map);
    // Nothing needs rewriting when the mask is already in the palette and no room flashes.
    // Refilling the timer here gives the next flash its full two seconds.
    if (map->ul_RoomMask == map->ul_AppliedMask && flashing < 0) {
        map->f_FlashTimer = kMinimapFlashTime;
        return;
    }
    // This call sets the applied mask if it can write the palette, so comparing the masks
    // afterwards tells whether it succeeded.
    EffectMinimap_UpdatePalette(map, mapLayer->w_Texture);
    // While the palette could not be written, the layer's colour mode stands
    // in for the alternate colours.
    const uint32_t mode = map->ul_RoomMask != map->ul_AppliedMask && (map->ul_Flags & EffectMinimap_C_AlternateColours)
                              ? 7u
                              : 4u;
    mapLayer->ul_Flags = (mapLayer->ul_Flags & ~kMinimapColourModeField) | (mode << MAT_C_Layer_ColorModeShift);
}

} // namespace

void *EffectMinimap_Create() {
    auto *map = Effect_NewRecord<EffectMinimap>();
    map->f_OpenTime = 0.2f;
    map->c_FlashingRoom = -1;
    // Both masks start equal, so the palette is left alone until the room mask changes or a room
    // flashes.
    map->ul_RoomMask = 0xFFFFFFFF;
    map->ul_AppliedMask = 0xFFFFFFFF;
    map->f_FlashTimer = kMinimapFlashTime;
    map->ul_Flags = EffectMinimap_C_Closed | EffectMinimap_C_AlternateColours;
    return map;
}

void EffectMinimap_Destroy(void *data, GraphicObject *material) {
    auto *map = static_cast<EffectMinimap *>(data);
    // Without a capture there is nothing to put back, and a material with no users left is not
    // touched.
    if (!material || material->l_UseCount <= 0 || GRO_GetType(material) != GRO_C_TypeMaterial ||
        !(map->ul_Flags & EffectMinimap_C_Captured))
        return;
    MaterialLayer *mapLayer = Material_GetLayer(material, 0, 1);
    if (!mapLayer) return;
    if (TEX_tdst_Palette *palette = MinimapPalette(mapLayer->w_Texture))
        std::memcpy(palette->p_Colors, map->aul_SavedPalette, MinimapSavedBytes(palette));
    int i = 0;
    for (MaterialLayer *layer = mapLayer->pst_Next; layer && i < EffectMinimap_C_MaxMarkers; layer = layer->pst_Next)
        layer->w_Texture = int16_t(map->al_IconTextures[i++]);
    // Clearing the flags also drops Captured, so a second call does nothing.
    map->ul_Flags = 0;
}

int EffectMinimap_Render(SpecialEffect *effect) {
    auto *map = static_cast<EffectMinimap *>(effect->p_Data);
    GraphicObject *material = effect->pst_Material;
    if (!material || GRO_GetType(material) != GRO_C_TypeMaterial || !effect->pst_Owner || map->l_MarkerCount <= 0 ||
        !map->apst_Markers[0])
        return 1;
    MaterialLayer *mapLayer = Material_GetLayer(material, 0, 1);
    // Comes before the Closed test, so the originals are saved even if the map is still closed.
    if (!(map->ul_Flags & EffectMinimap_C_Captured)) {
        if (!mapLayer) return 1;
        MinimapCapture(map, mapLayer);
    }
    if (map->ul_Flags & EffectMinimap_C_Closed) return 1;

    MATH_tdst_Vector corners[4], centre;
    // Leaving here also holds the opening, closing and blink timers, which advance further down.
    if (!MinimapCorners(map, corners, &centre)) return 1;
    Effect_ReserveScratchMesh(4, 4, 2, 0);
    const float e = MinimapAnimationScale(map);
    // Scales each corner about the centre: 1 keeps the full quad and 0 collapses it to a point.
    for (MATH_tdst_Vector &corner : corners) corner = Effect_VecAdd(centre, Effect_VecScale(Effect_VecSub(corner, centre), e));
    MinimapPutQuad(corners);

    map->f_BlinkTimer -= Effect_FrameDelta();
    if (map->f_BlinkTimer < 0.0f) {
        // Restarts from the full period and drops any overshoot. A period of 0 therefore toggles
        // on each frame that takes time.
        map->f_BlinkTimer = map->f_BlinkPeriod;
        map->ul_Flags ^= EffectMinimap_C_BlinkPhase;
    }
    if (!mapLayer) return 1;
    MinimapUpdateColours(map, mapLayer);
    const bool big = map->ul_Flags & EffectMinimap_C_BigMap;
    if (big) {
        // Blend mode 4 over the whole image.
        mapLayer->ul_Flags = (mapLayer->ul_Flags & ~kMinimapBlendModeField) | (4u << MAT_C_Layer_BlendModeShift);
        // Scale 1 on both axes makes the quad span the image once.
        MaterialLayer_SetScale(&mapLayer->ul_UWord, 1.0f);
        MaterialLayer_SetScale(&mapLayer->ul_VWord, 1.0f);
    }
    float rx0, ry0;
    // The tracked object without a matrix has no place: the map is drawn unplaced.
    if (MinimapImagePlace(map, map->apst_Markers[0], &rx0, &ry0)) {
        if (big) MinimapPlaceBig(map, mapLayer, rx0, ry0);
        else MinimapPlaceNormal(map, mapLayer, rx0, ry0);
    }
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    return 1;
}

void EffectMinimap_IntHook(void *data, int number, int32_t value) {
    auto *map = static_cast<EffectMinimap *>(data);
    // The switches take 0 or 1; other values are ignored for every number.
    if (value != 0 && value != 1) return;
    switch (number) {
    case 16100: return value ? MinimapOpen(map) : MinimapClose(map);
    case 16101: {
        const bool alternate = map->ul_Flags & EffectMinimap_C_AlternateColours;
        if (value == 1 && alternate) map->ul_Flags &= ~EffectMinimap_C_AlternateColours;
        else if (value == 0 && !alternate) map->ul_Flags |= EffectMinimap_C_AlternateColours;
        else return;
        // -1 differs from any mask with a clear bit, so the next draw recolours the unvisited
        // rooms. A room mask of -1 has all rooms visited and needs no recolouring.
        map->ul_AppliedMask = 0xFFFFFFFF;
        return;
    }
    case 16102:
        if (value == 1 && (map->ul_Flags & EffectMinimap_C_BigMap)) {
            // Leaving drops any running animation and closes the map without shrinking it, so the
            // normal map has to be opened again with 16100.
            map->ul_Flags = (map->ul_Flags & ~(EffectMinimap_C_BigMap | EffectMinimap_C_Opening | EffectMinimap_C_Closing)) |
                            EffectMinimap_C_Closed;
        } else if (value == 0 && !(map->ul_Flags & EffectMinimap_C_BigMap)) {
            map->ul_Flags |= EffectMinimap_C_BigMap;
            // Does nothing if the normal map is already open or opening; the big map then takes
            // over at the size reached.
            MinimapOpen(map);
        }
        return;
    default: return;
    }
}

void EffectMinimap_UpdatePalette(EffectMinimap *map, int32_t textureNumber) {
    TEX_tdst_Texture *texture = nullptr;
    TEX_tdst_Palette *palette = MinimapPalette(textureNumber, &texture);
    if (!palette || !(palette->uc_Flags & TEX_C_PaletteFromFile) || (palette->uc_Flags & TEX_C_Palette16)) return;
    // Set only once the palette is known to be writable. After an early return the masks still
    // differ, which MinimapUpdateColours relies on.
    map->ul_AppliedMask = map->ul_RoomMask;
    const bool alternate = map->ul_Flags & EffectMinimap_C_AlternateColours;
    // The sources are the saved copies because the loop below overwrites blocks 1 and 2 of the
    // live palette.
    const uint32_t *visited = &map->aul_SavedPalette[2 * kMinimapBlockColours];
    const uint32_t *unvisited = &map->aul_SavedPalette[alternate ? 0 : kMinimapBlockColours];
    for (int k = 1; k <= kMinimapRooms; ++k) {
        // Bit 0 governs block 1, colours 8 to 15, and bit 30 governs block 31, colours 248 to 255.
        // Block 0 is not written.
        const uint32_t *from = (map->ul_RoomMask >> (k - 1)) & 1 ? visited : unvisited;
        std::memcpy(&palette->p_Colors[k * kMinimapBlockColours], from, kMinimapBlockColours * sizeof(uint32_t));
    }
    if (const int room = MinimapFlashingRoom(map); room >= 0) {
        map->f_FlashTimer -= Effect_FrameDelta();
        // The loop above has just given the room its colours from the mask, so ending the flash
        // here leaves the right ones in place.
        if (map->f_FlashTimer < 0.0f) {
            map->f_FlashTimer = kMinimapFlashTime;
            map->c_FlashingRoom = -1;
        } else {
            // Four flashes a second, the unvisited share shrinking as the timer runs down.
            const float s = std::fabs(Math_FastSin(12.566371f * map->f_FlashTimer));
            // The threshold rises as time runs out: with 1.9 left it is 0.05, with 0.5 left 0.75.
            // Below it the room keeps the colours the loop wrote.
            if (1.0f - map->f_FlashTimer * 0.5f < s)
                std::memcpy(&palette->p_Colors[(room + 1) * kMinimapBlockColours], unvisited, kMinimapBlockColours * sizeof(uint32_t));
        }
    }
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (display && display->st_Driver.Request) display->st_Driver.Request(kMinimapPaletteRequest, texture->w_Param1);
}

void EffectMinimap_ForgetMarker(EffectMinimap *map, const OBJ_tdst_GameObject *object) {
    // Removes every entry for the object, duplicates included. Going backwards is what makes this
    // work: the marker moved into place i comes from the end and has already been checked.
    for (int i = map->l_MarkerCount - 1; i >= 0; --i)
        if (map->apst_Markers[i] == object) MinimapRemoveMarker(map, i);
}

void Effect_MinimapMarkerEdit(SpecialEffect **list, uint32_t key, OBJ_tdst_GameObject *object, int mode,
                              uint32_t iconValue) {
    Effect_SelectByKey(list, key);
    SpecialEffect *effect = Effect_gpst_Current;
    // The type decides what p_Data points to, so it has to be tested before the cast.
    if (!effect || effect->c_Type != 16) return;
    auto *map = static_cast<EffectMinimap *>(effect->p_Data);
    int &count = map->l_MarkerCount;
    switch (mode) {
    case 0:
        map->apst_Markers[0] = object;
        map->aul_MarkerIcons[0] = iconValue;
        // Replacing the tracked object leaves the other markers and their count alone.
        if (count == 0) count = 1;
        return;
    case 1:
        if (count >= EffectMinimap_C_MaxMarkers) return;
        // Duplicates are not looked for, so the same object can be a marker more than once.
        map->apst_Markers[count] = object;
        map->aul_MarkerIcons[count++] = iconValue;
        return;
    case -1:
        for (int i = 0; i < count; ++i) {
            if (map->apst_Markers[i] != object) continue;
            MinimapRemoveMarker(map, i);
            // Stops after one removal, so a duplicate stays, unlike in EffectMinimap_ForgetMarker.
            return;
        }
        return;
    default: return;
    }
}

void EffectType_ResetPaletteMask(SpecialEffect *effect) {
    // The type is not tested here, so the caller must pass a type 16 effect.
    static_cast<EffectMinimap *>(effect->p_Data)->ul_AppliedMask = 0xFFFFFFFF;
}

void EffectType_ForgetObject(SpecialEffect *effect, const OBJ_tdst_GameObject *object) {
    if (effect->c_Type == 16) EffectMinimap_ForgetMarker(static_cast<EffectMinimap *>(effect->p_Data), object);
}
