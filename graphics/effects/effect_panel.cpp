// The screen panel (type 23): its shapes in pixels, the orthographic turn
// into world points, the owner's material with its alpha layers faded for
// the one draw, and the dimming of the viewport behind the centred box.
#include "graphics/effects/effect_panel.h"

#include <array>

#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/visual.h"

namespace {

// The panel's draw leaves these render flags off (0xFEFFBEDF kept) and sets 0x800.
constexpr uint32_t kPanelClear = 0x01004120;
constexpr uint32_t kGrey = 0x808080;

using Tri = std::array<uint16_t, 3>;

enum class Shape { Nothing, BevelledBar, FramedBox, Gauge, Plain, Cut };

struct Choice {
    Shape shape;
    int32_t material0, material1; // sub-materials of elements 0 and 1
};

// The shape A and B select, tried in this order.
Choice Choose(int32_t a, int32_t b) {
    const int32_t none = EffectScreenPanel_C_None;
    if (a != none) {
        if (b == EffectScreenPanel_C_BevelledBar) return {Shape::BevelledBar, a, 0};
        if (b == EffectScreenPanel_C_DimmedBox || b == EffectScreenPanel_C_CentredBox ||
            b == EffectScreenPanel_C_BoxAtPoint)
            return {Shape::FramedBox, a, 0};
        if (b != none) return {Shape::Gauge, a, b};
        return {Shape::Plain, a, 0};
    }
    if (b != none) return {Shape::Cut, b, 0};
    return {Shape::Nothing, 0, 0};
}

bool IsType(const GraphicObject *object, int type) {
    return object && object->pst_Type && object->pst_Type->l_Type == type;
}

Geometry *Scratch() { return Effect_gpst_ScratchGeometry; }

void SetPoint(int i, float x, float y) { Scratch()->dst_Point[i] = {x, y, 1.0f}; }
void SetUV(int i, float u, float v) { Scratch()->dst_UV[i] = {u, v}; }

// Element e's triangles in the sub-material; texture indices equal to the
// vertex ones unless given apart.
void SetTriangles(int e, int32_t material, const Tri *vertices, int n, const Tri *uvs = nullptr) {
    Effect_ReserveElementTriangles(e, n);
    GeometryElement &element = Scratch()->dst_Element[e];
    element.l_MaterialId = material;
    if (!uvs) uvs = vertices;
    for (int t = 0; t < n; ++t)
        element.dst_Triangle[t] = {{vertices[t][0], vertices[t][1], vertices[t][2]}, {uvs[t][0], uvs[t][1], uvs[t][2]}, 0};
}

// The plain rectangle is the cut one filled to 1.
void BuildRect(int32_t material, float x, float y, float w, float h, float fill) {
    Effect_ReserveScratchGeometry(4, 4, 1, 2, 1);
    SetPoint(0, x, y);
    SetPoint(1, x, y + h);
    SetPoint(2, x + w * fill, y);
    SetPoint(3, x + w * fill, y + h);
    SetUV(0, 0.0f, 1.0f);
    SetUV(1, 0.0f, 0.0f);
    SetUV(2, fill, 1.0f);
    SetUV(3, fill, 0.0f);
    static constexpr Tri kTriangles[2] = {{0, 1, 2}, {1, 2, 3}};
    SetTriangles(0, material, kTriangles, 2);
}

// The fill rises from the bottom edge and fades out over its top tenth.
void BuildGauge(int32_t body, int32_t fillMaterial, float x, float y, float w, float h, float fill) {
    Effect_ReserveScratchGeometry(8, 8, 2, 2, 1);
    const float rows[4] = {h, 0.0f, h * (1.0f - fill), h * (1.1f - fill)};
    const float us[4] = {0.0f, 1.0f, fill, fill - 0.1f};
    for (int r = 0; r < 4; ++r) {
        SetPoint(2 * r, x, y + rows[r]);
        SetPoint(2 * r + 1, x + w, y + rows[r]);
        SetUV(2 * r, us[r], 1.0f);
        SetUV(2 * r + 1, us[r], 0.0f);
    }
    static constexpr Tri kBody[2] = {{0, 1, 2}, {1, 2, 3}};
    static constexpr Tri kFill[4] = {{0, 1, 6}, {1, 6, 7}, {6, 7, 4}, {7, 4, 5}};
    SetTriangles(0, body, kBody, 2);
    SetTriangles(1, fillMaterial, kFill, 4);
}

void BuildBevelledBar(int32_t material, float x, float y, float w, float h) {
    Effect_ReserveScratchGeometry(12, 12, 1, 10, 1);
    static constexpr float kRow[6] = {0.0f, 0.05f, 0.3f, 0.7f, 0.95f, 1.0f};
    static constexpr float kV[6] = {0.8f, 0.77f, 0.62f, 0.38f, 0.23f, 0.2f};
    for (int k = 0; k < 6; ++k) {
        SetPoint(2 * k, x, y + kRow[k] * h);
        SetPoint(2 * k + 1, x + w, y + kRow[k] * h);
        SetUV(2 * k, 0.2f, kV[k]);
        SetUV(2 * k + 1, 0.8f, kV[k]);
    }
    static constexpr Tri kTriangles[10] = {{1, 0, 3}, {0, 3, 2}, {3, 2, 5}, {2, 5, 4}, {5, 4, 7},
                                           {4, 7, 6}, {7, 6, 9}, {6, 9, 8}, {9, 8, 11}, {8, 11, 10}};
    SetTriangles(0, material, kTriangles, 10);
}

void BuildFramedBox(int32_t material, float cx, float cy, float hw, float hh, float bx, float by) {
    Effect_ReserveScratchGeometry(16, 4, 1, 18, 1);
    const float xs[4] = {cx - hw, cx - hw + bx, cx + hw - bx, cx + hw};
    const float ys[4] = {cy - hh, cy - hh + by, cy + hh - by, cy + hh};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) SetPoint(4 * row + column, xs[column], ys[row]);
    SetUV(0, 0.0f, 1.0f);
    SetUV(1, 1.0f, 1.0f);
    SetUV(2, 0.0f, 0.0f);
    SetUV(3, 1.0f, 0.0f);
    // The corners take the texture's corners, the edges stretch its border
    // texels and the centre uses coordinate 3 alone.
    static constexpr Tri kVertices[18] = {{0, 4, 1},   {4, 1, 5},   {1, 5, 2},   {5, 2, 6},   {2, 6, 3},
                                          {6, 3, 7},   {4, 8, 5},   {8, 5, 9},   {5, 9, 6},   {9, 6, 10},
                                          {6, 10, 7},  {10, 7, 11}, {8, 12, 9},  {12, 9, 13}, {9, 13, 10},
                                          {13, 10, 14}, {10, 14, 11}, {14, 11, 15}};
    static constexpr Tri kUVs[18] = {{0, 2, 1}, {2, 1, 3}, {1, 3, 1}, {3, 1, 3}, {1, 3, 0}, {3, 0, 2},
                                     {2, 2, 3}, {2, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 2}, {3, 2, 2},
                                     {2, 0, 3}, {0, 3, 1}, {3, 1, 3}, {1, 3, 1}, {3, 1, 2}, {1, 2, 0}};
    SetTriangles(0, material, kVertices, 18, kUVs);
}

// The layers a panel with alpha below 1 fades for its draw: at most four,
// each with its five alpha bits saved.
struct LayerFade {
    MaterialLayer *apst_Layer[4];
    uint8_t auc_Saved[4];
    int l_Count = 0;
};

// A single material's layers of colour mode 2 with their own alpha (0x400).
void CollectLayers(Material *material, LayerFade &fade) {
    for (MaterialLayer *layer = material->pst_FirstLayer; layer && fade.l_Count < 4; layer = layer->pst_Next) {
        const uint32_t mode = (layer->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7;
        if (mode == 2 && (layer->ul_Flags & MAT_C_Layer_OwnAlpha)) fade.apst_Layer[fade.l_Count++] = layer;
    }
}

// A multi-material's sub-materials A and B (by index modulo the count, each
// only when above 0); a single material's own layers.
void CollectPanelLayers(GraphicObject *material, int32_t a, int32_t b, LayerFade &fade) {
    if (IsType(material, GRO_C_TypeMaterial)) return CollectLayers(reinterpret_cast<Material *>(material), fade);
    if (!IsType(material, GRO_C_TypeMultiMaterial)) return;
    const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
    const int32_t n = multi->l_NumberOfSubMaterials;
    if (n <= 0) return;
    GraphicObject *first = a > 0 ? multi->dpst_SubMaterials[a % n] : nullptr;
    if (IsType(first, GRO_C_TypeMaterial)) CollectLayers(reinterpret_cast<Material *>(first), fade);
    GraphicObject *second = b > 0 ? multi->dpst_SubMaterials[b % n] : nullptr;
    // The same sub-material twice would be faded twice and put back wrong.
    if (second != first && IsType(second, GRO_C_TypeMaterial))
        CollectLayers(reinterpret_cast<Material *>(second), fade);
}

void FadeLayers(LayerFade &fade, float alpha) {
    const float share = alpha > 0.0f ? alpha : 0.0f;
    for (int i = 0; i < fade.l_Count; ++i) {
        MaterialLayer *layer = fade.apst_Layer[i];
        fade.auc_Saved[i] = uint8_t(layer->uw_Params >> 11);
        const uint32_t faded = uint32_t(share * float(fade.auc_Saved[i])) & 31;
        layer->uw_Params = uint16_t((layer->uw_Params & 0x07FF) | (faded << 11));
    }
}

void RestoreLayers(const LayerFade &fade) {
    for (int i = fade.l_Count - 1; i >= 0; --i) {
        MaterialLayer *layer = fade.apst_Layer[i];
        layer->uw_Params = uint16_t((layer->uw_Params & 0x07FF) | (uint32_t(fade.auc_Saved[i]) << 11));
    }
}

} // namespace

void Effect_ScreenToWorldInPlace(const DisplayCamera *camera, MATH_tdst_Vector *points, int count) {
    for (int i = 0; i < count; ++i) {
        const MATH_tdst_Vector screen = points[i];
        Camera_ScreenToWorld(camera, &points[i], &screen);
    }
}

void *EffectScreenPanel_Create(OBJ_tdst_GameObject *owner) {
    auto *panel = Effect_NewRecord<EffectScreenPanel>();
    panel->f_Alpha = 1.0f;
    panel->l_A = EffectScreenPanel_C_None;
    panel->l_B = EffectScreenPanel_C_None;
    panel->pst_Owner = owner;
    return panel;
}

int EffectScreenPanel_Render(SpecialEffect *effect) {
    const auto *panel = static_cast<const EffectScreenPanel *>(effect->p_Data);
    const GFX_tdst_EngineLinks &links = GFX_gst_EngineLinks;
    // The engine clears the effect's owner when the object leaves the world;
    // the record's copy is not followed then.
    OBJ_tdst_Visual *visual = effect->pst_Owner && panel->pst_Owner ? links.pfnpst_ObjectVisual(panel->pst_Owner) : nullptr;
    auto *material = visual ? static_cast<GraphicObject *>(visual->pst_Material) : nullptr;
    if (!material) return 1;
    const Choice choice = Choose(panel->l_A, panel->l_B);
    if (choice.shape == Shape::Nothing) return 1;
    // A sub-material index below 0 has no sub-material to draw with.
    if (IsType(material, GRO_C_TypeMultiMaterial) &&
        (choice.material0 < 0 || (choice.shape == Shape::Gauge && choice.material1 < 0)))
        return 1;
    OBJ_tdst_Visual *scratch = Effect_gpst_ScratchObject ? links.pfnpst_ObjectVisual(Effect_gpst_ScratchObject) : nullptr;
    if (!scratch) return 1;

    DisplayData *display = GFX_gpst_CurrentDisplay;
    const DisplayCamera &camera = display->st_Camera;
    const float vx = float(camera.l_VpPixelX), vy = float(camera.l_VpPixelY);
    const float vw = camera.f_ViewWidth, vh = camera.f_ViewHeight;
    const float x = vx + panel->f_X * vw, y = vy + panel->f_Y * vh;
    const float w = panel->f_Width * vw, h = panel->f_Height * vh;
    const uint32_t a = panel->f_Alpha <= 0.0f ? 0 : panel->f_Alpha >= 1.0f ? 255 : uint32_t(panel->f_Alpha * 255.0f);
    const uint32_t colour = a << 24 | kGrey;

    scratch->pst_Material = material;
    switch (choice.shape) {
    case Shape::BevelledBar: {
        BuildBevelledBar(choice.material0, x, y, w, h);
        static constexpr uint32_t kRows[6] = {0x000000, 0x3E3E3E, 0xFFFFFF, 0xFFFFFF, 0x3E3E3E, 0x000000};
        for (int k = 0; k < 6; ++k)
            Effect_gpul_ScratchColors[1 + 2 * k] = Effect_gpul_ScratchColors[2 + 2 * k] = a << 24 | kRows[k];
        break;
    }
    case Shape::FramedBox: {
        const bool centred = panel->l_B != EffectScreenPanel_C_BoxAtPoint;
        if (panel->l_B == EffectScreenPanel_C_DimmedBox && display->st_Driver.DrawRect)
            display->st_Driver.DrawRect(0.0f, 0.0f, 1.0f, 1.0f, (a / 2) << 24, 1);
        const float cx = centred ? vx + vw * 0.5f : x, cy = centred ? vy + vh * 0.5f : y;
        // 0.066667f is the single-precision word 0x3D8888B5 the centred border has always used.
        const float bx = centred ? vw * 0.05f : vw * 0.015f, by = centred ? vh * 0.066667f : vh * 0.03f;
        BuildFramedBox(choice.material0, cx, cy, vw * panel->f_Width / 2.0f, vh * panel->f_Height / 2.0f, bx, by);
        break;
    }
    case Shape::Gauge: BuildGauge(choice.material0, choice.material1, x, y, w, h, panel->f_Fill); break;
    case Shape::Plain: BuildRect(choice.material0, x, y, w, h, 1.0f); break;
    case Shape::Cut: BuildRect(choice.material0, x, y, w, h, panel->f_Fill); break;
    case Shape::Nothing: return 1;
    }
    Geometry *geometry = Scratch();
    if (choice.shape != Shape::BevelledBar)
        for (int i = 0; i < geometry->l_NbPoints; ++i) Effect_gpul_ScratchColors[1 + i] = colour;
    // The gauge's fill fades out over its top tenth.
    if (choice.shape == Shape::Gauge) Effect_gpul_ScratchColors[1 + 4] = Effect_gpul_ScratchColors[1 + 5] = kGrey;

    // The conversion as if the camera were orthographic: pixels map one to one at depth 1.
    DisplayCamera flat = camera;
    flat.ul_Flags &= ~CAM_C_Flag_Perspective;
    Effect_ScreenToWorldInPlace(&flat, geometry->dst_Point, geometry->l_NbPoints);
    uint32_t *savedTable = scratch->pul_Table;
    scratch->pul_Table = Effect_gpul_ScratchColors;
    LayerFade fade;
    if (panel->f_Alpha < 1.0f) {
        CollectPanelLayers(material, panel->l_A, panel->l_B, fade);
        FadeLayers(fade, panel->f_Alpha);
    }
    display->ul_DrawFlags |= GFX_C_DrawFlag_DrawAtOnce | GFX_C_DrawFlag_Transparent;
    Effect_DrawScratchFlagged(kPanelClear, Effect_C_DrawSet);
    RestoreLayers(fade);
    scratch->pul_Table = savedTable;
    return 1;
}
