// The element classes of the element effect: the shared draw (screen to
// world, the body, then the overlays) and each class's geometry and overlays.
// The overlays redraw the vertices the builder made with other triangles,
// sub-materials and colours.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/effects/effect_element.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/visual.h"

namespace {

// Carries no alpha, so it is fully transparent until an alpha is or-ed into the top byte.
constexpr uint32_t kGrey = 0x808080;
constexpr float kPi = 3.14159265f;

Geometry *Scratch() { return Effect_gpst_ScratchGeometry; }
// Skips word 0 of the table, the vertex count, so that the index equals the vertex number.
uint32_t *Colours() { return Effect_gpul_ScratchColors + 1; }

uint32_t GroupAlpha(const ElementEffect *data) {
    return data->f_Alpha <= 0.0f ? 0 : data->f_Alpha >= 1.0f ? 255 : uint32_t(data->f_Alpha * 255.0f);
}

// The overlay colour as drawn: its alpha, and half of it in red, green and blue.
uint32_t Grey(uint32_t c) {
    // Colour follows alpha, so a weaker overlay is also darker: 0x80000000 has alpha 128 and half
    // 64, and becomes 0x80404040.
    const uint32_t a = c >> 24, h = a / 2;
    return (a << 24) | (h << 16) | (h << 8) | h;
}

uint32_t Overlay(const EffectAnimator *object, const ElementEffect *data) {
    return EffectAnimator_OverlayColor(object, data, object->uc_FlashLevel, object->uc_FlashColor);
}

// The value overlay of icons and images: grey with the alpha of v.
uint32_t ValueColour(const EffectAnimator *object, const ElementEffect *data) {
    // Clamped before the conversion, so values outside 0 to 1 hold at the ends. With value 0.5 and
    // full group opacity the level is 127 and the resulting alpha 126.
    const int level = int(std::clamp(object->f_Value * 255.0f, 0.0f, 255.0f));
    return kGrey | EffectAnimator_OverlayColor(object, data, level, 255);
}

void FillColours(int count, uint32_t colour) { std::fill(Colours(), Colours() + count, colour); }

// The builders' common start: the vertex, UV and element counts, element 0's
// triangles, the effect owner's material on the scratch object.
void Reserve(int vertices, int uvs, int elements, int triangles) {
    // Has to run before the builder writes points, UVs or triangles, since it sizes the arrays
    // they go into.
    Effect_ReserveScratchGeometry(vertices, uvs, elements, triangles, 1);
    const SpecialEffect *effect = Effect_gpst_Current;
    if (effect && effect->pst_Owner && Effect_gpst_ScratchObject) {
        OBJ_tdst_Visual *owner = GFX_gst_EngineLinks.pfnpst_ObjectVisual(effect->pst_Owner);
        OBJ_tdst_Visual *scratch = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject);
        // The scratch object borrows the owner's material, so the sub-material numbers of an
        // element pick from that material. It is set again at each build because the scratch
        // object is shared by all elements.
        if (owner && scratch) scratch->pst_Material = owner->pst_Material;
    }
}

void SetPoint(int i, float x, float y, float z) { Scratch()->dst_Point[i] = {x, y, z}; }
void SetUV(int i, float u, float v) { Scratch()->dst_UV[i] = {u, v}; }

using Tri = std::array<int, 3>;

// Element e's n triangles in the sub-material: vertex triples, with the
// texture indices equal to them unless given apart.
void SetTriangles(int e, int material, const Tri *vertices, int n, const Tri *uvs = nullptr) {
    // An earlier draw of this element may have shown fewer elements; the builder reserved them all.
    Scratch()->l_NbElements = std::max(Scratch()->l_NbElements, e + 1);
    // Sizes the triangle list of this element before it is written. Overlays call this again on
    // element 0 and thereby replace the body's triangles.
    Effect_ReserveElementTriangles(e, n);
    GeometryElement &element = Scratch()->dst_Element[e];
    element.l_MaterialId = material;
    if (!uvs) uvs = vertices;
    for (int t = 0; t < n; ++t) {
        const Tri &v = vertices[t], &uv = uvs[t];
        element.dst_Triangle[t] = {{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2])},
                                   {uint16_t(uv[0]), uint16_t(uv[1]), uint16_t(uv[2])}, 0};
    }
}

// The lists live until the call returns, so passing pointers into them is enough. When UV triples
// are given there must be as many of them as vertex triples.
void SetTriangles(int e, int material, std::initializer_list<Tri> vertices, std::initializer_list<Tri> uvs = {}) {
    SetTriangles(e, material, vertices.begin(), int(vertices.size()), uvs.size() ? uvs.begin() : nullptr);
}

void DrawElements(int count) {
    // Limits the draw to the first count elements. The value stays changed afterwards, and
    // EffectElement_Draw puts the builder's count back at the end.
    Scratch()->l_NbElements = count;
    Effect_DrawScratch();
}

} // namespace

// Shared draw ----------------------------------------------------------------------

EffectElement::EffectElement(uint32_t flags, float level)
    : EffectAnimator(flags), f_X(0.0f), f_Y(0.0f), f_W(0.0f), f_H(0.0f), f_Level(level),
      uc_BodyMaterial(EffectAnimator_C_None), uc_FillMaterial(EffectAnimator_C_None), af_Class{} {}

void EffectElement::Draw(ElementEffect *data) { EffectElement_Draw(this, data); }

void EffectElement::SetRect(float x, float y, float w, float h, int body, int fill) {
    f_X = x;
    f_Y = y;
    f_W = w;
    f_H = h;
    // Cut to a byte: -1 becomes 255, meaning no body or no fill material.
    uc_BodyMaterial = uint8_t(body);
    uc_FillMaterial = uint8_t(fill);
}

void EffectElement_Draw(EffectElement *element, ElementEffect *data) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const DisplayCamera &camera = display->st_Camera;
    const float sx = camera.f_ProjX, sy = camera.f_ProjY;
    // The centre is cut to whole pixels so that it adds no fraction to the positions.
    const float ox = float(int(camera.f_CenterX)), oy = float(int(camera.f_CenterY));
    // Position and size are scaled to pixels here, so builders work in pixels only. An f_X of 0.1
    // on an effect at 0.2, with a projection of 640 and a centre of 320, lands at 512.
    const int count = element->BuildGeometry(data, (element->f_X + data->st_Position.x) * sx + ox,
                                             (element->f_Y + data->st_Position.y) * sy + oy, element->f_W * sx,
                                             element->f_H * sy, 1.0f);
    // Returns before any display state is touched, so nothing needs restoring.
    if (count == 0) return;
    // The conversion as if the camera were orthographic: depth 1 throughout.
    DisplayCamera flat = camera;
    // Changed on a copy, so the display's own camera keeps its projection for the draws that
    // follow.
    flat.ul_Flags &= ~1u;
    for (int i = 0; i < count; ++i) {
        // Copied out first because the result overwrites the same point.
        const MATH_tdst_Vector screen = Scratch()->dst_Point[i];
        Camera_ScreenToWorld(&flat, &Scratch()->dst_Point[i], &screen);
    }
    OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject);
    uint32_t *savedTable = visual ? visual->pul_Table : nullptr;
    // The colour table is lent to the scratch visual for these draws only; the previous pointer
    // goes back at the end.
    if (visual) visual->pul_Table = Effect_gpul_ScratchColors;
    const uint32_t savedDraw = display->ul_DrawFlags, savedRender = display->ul_RenderFlags;
    display->ul_DrawFlags |= 0x8 | 0x4;
    display->ul_RenderFlags = (savedRender & ~(0x1000000u | 0x4000u | 0x100u | 0x20u)) | 0x800u;
    // Remembered here because the overlays lower the element count for their own draws.
    const int elements = Scratch()->l_NbElements;
    // Without a body material only this draw is skipped; the overlays still run on the vertices
    // built above.
    if (element->uc_BodyMaterial != EffectAnimator_C_None) DrawElements(elements);
    // The order matters twice: later draws go over earlier ones, and each overlay rewrites
    // triangles, materials or colours in place, so the body has to be drawn before the first of
    // them.
    element->DrawHighlight(data);
    element->DrawFill(data);
    element->DrawFlash(data);
    Scratch()->l_NbElements = elements;
    display->ul_DrawFlags = savedDraw;
    display->ul_RenderFlags = savedRender;
    if (visual) visual->pul_Table = savedTable;
}

// Bars ----------------------------------------------------------------------------------

BarGaugeA::BarGaugeA(uint32_t flags) : BarGaugeA(flags, 0.578125f, 0.21875f, 5.0f, 0.05f) {}

BarGaugeA::BarGaugeA(uint32_t flags, float l, float r, float s, float o) : EffectElement(flags, 1.0f) {
    // The caps are shares of the texture width, and what is left between them is the stretched
    // middle. BarGaugeB has 0.8125 and 0.09375, which leaves 0.09375.
    af_Class[0] = l;
    af_Class[1] = r;
    af_Class[2] = s;
    af_Class[3] = o;
}

BarGaugeB::BarGaugeB(uint32_t flags) : BarGaugeA(flags, 0.8125f, 0.09375f, 3.0f, 0.4f) {}

// At this value the fill formula for the middle gives exactly the end of the left cap, so the two
// branches of the builder meet without a jump. For BarGaugeB it is (0.93625 - 1) / 3 + 0.4 =
// 0.37875.
float BarGaugeA::CapValue() const { return (af_Class[1] + af_Class[0] + 0.03f - 1.0f) / af_Class[2] + af_Class[3]; }

namespace {

// Three quads from left to right: the left cap between pairs 0-1 and 8-9, the middle up to 10-11,
// the right cap up to 2-3. Vertices 4 to 7 belong to the fill and are not used.
constexpr Tri kBarBody[6] = {{0, 1, 8}, {1, 8, 9}, {8, 9, 10}, {9, 10, 11}, {10, 11, 2}, {11, 2, 3}};

// Vertices 4 and 5, the fill edge, are transparent.
void BarColours(int count, uint32_t colour, uint32_t edge) {
    FillColours(count, colour);
    // Written after the general fill so that it wins. The strip from vertices 6 and 7 to this edge
    // then fades out over 0.03 of the width.
    Colours()[4] = Colours()[5] = edge;
}

void BarFillTriangles(const BarGaugeA *bar, int material) {
    // Up to the cap value the fill is one quad from the left edge plus the fading strip. Beyond it
    // a quad over the whole left cap and one from the cap's end are needed, because cap and middle
    // are textured differently.
    if (bar->f_Value <= bar->CapValue())
        SetTriangles(0, material, {{6, 7, 4}, {7, 4, 5}, {0, 1, 6}, {6, 1, 7}});
    else
        SetTriangles(0, material, {{6, 7, 4}, {7, 4, 5}, {8, 9, 6}, {9, 6, 7}, {0, 1, 8}, {1, 8, 9}});
}

// The glint's share of the flash: none up to 0.35, rising to full at 0.4.
float GlintShare(float v) { return v <= 0.35f ? 0.0f : v < 0.4f ? (v - 0.35f) / 0.05f : 1.0f; }

} // namespace

int BarGaugeA::BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) {
    const bool glint = ul_Flags & EffectAnimator_C_Glint;
    // The four extra vertices, 12 to 15, carry the glint quad; DrawFlash tests the same flag
    // before it uses them.
    const int count = glint ? 16 : 12;
    Reserve(count, count, glint ? 2 : 1, glint ? 8 : 6);
    // The glint's element stays empty until a flash draws it.
    if (glint) Effect_ReserveElementTriangles(1, 0);
    const float l = af_Class[0], r = af_Class[1], s = af_Class[2], o = af_Class[3];
    // e is how far the middle is stretched in pixels, so f_W is the width of the unstretched bar.
    // BarGaugeB at level 1 gets (1 - 0.4) * 3 = 1.8 widths more, 2.8 in all. f is the same measure
    // for the value, as a share of w, so a value equal to the level puts the fill edge at the
    // start of the right cap.
    const float v = f_Value, a = CapValue(), e = (f_Level - o) * s * w, f = (v - o) * s, y2 = y + h;
    const bool beyond = v > a;
    // Vertices come in pairs sharing x and U; the even one lies at y with V 1, the odd one at y +
    // h with V 0.
    for (int i = 0; i < 12; ++i) {
        float u = 0.0f;
        switch (i / 2) {
        case 1: u = 1.0f; break;
        case 2: u = beyond ? 1.0f - r : v / a * l + 0.03f; break;
        case 3: u = beyond ? 1.0f - r - 0.03f : v / a * l; break;
        case 4: u = l; break;
        case 5: u = 1.0f - r; break;
        default: break;
        }
        SetUV(i, u, i % 2 ? 0.0f : 1.0f);
    }
    // Inside the left cap the fill grows in proportion to v / a, beyond it by f. BarGaugeB at 0.7
    // has f = 0.9 and its edge at x + 1.80625 w; the inner end, where fading begins, is 0.03 w
    // before it.
    const float edge = beyond ? x + (1.0f - r + f) * w : x + (v / a * l + 0.03f) * w;
    const float inner = beyond ? x + (1.0f - r + f - 0.03f) * w : x + v / a * l * w;
    // One x for each vertex pair. Only the right edge and the right cap's start move by e, so both
    // caps keep their width while the middle stretches.
    const float xs[6] = {x, x + w + e, edge, inner, x + l * w, x + (1.0f - r) * w + e};
    for (int i = 0; i < 12; ++i) SetPoint(i, xs[i / 2], i % 2 ? y2 : y, z);
    if (glint) {
        // The glint grows with the flash level, the group opacity and the value, and shrinks to a
        // point when one of them gives 0. It is centred where the solid part of the fill ends.
        const float k = float(uc_FlashLevel) * data->f_Alpha / 255.0f * GlintShare(v);
        const float cx = inner, cy = y + 0.453125f * h, hx = k * h * 0.4f, hy = k * h * 0.453125f;
        SetPoint(12, cx - hx, cy - hy, z);
        SetPoint(13, cx - hx, cy + hy, z);
        SetPoint(14, cx + hx, cy - hy, z);
        SetPoint(15, cx + hx, cy + hy, z);
        SetUV(12, 0, 1);
        SetUV(13, 0, 0);
        SetUV(14, 1, 1);
        SetUV(15, 1, 0);
    }
    SetTriangles(0, uc_BodyMaterial, kBarBody, 6);
    const uint32_t g = GroupAlpha(data) << 24;
    // The fill edge keeps the grey but gets no alpha. The body does not use those vertices; the
    // colours count for the fill.
    BarColours(count, kGrey | g, kGrey);
    return count;
}

void BarGaugeA::DrawHighlight(ElementEffect *data) {
    if (!uc_FlashLevel || uc_HighlightMaterial == EffectAnimator_C_None || !(ul_Flags & EffectAnimator_C_Highlight))
        return;
    const uint32_t c = Overlay(this, data);
    // Zero means the group opacity, level or brightness leaves no alpha, so the draw is saved.
    if (!c) return;
    // Covers the whole bar, not only its filled part, with the body's own triangles.
    SetTriangles(0, uc_HighlightMaterial, kBarBody, 6);
    BarColours(Scratch()->l_NbPoints, Grey(c), 0);
    DrawElements(1);
}

void BarGaugeA::DrawFill(ElementEffect *data) {
    if (uc_FillMaterial == EffectAnimator_C_None) return;
    // Replaces the body's triangles in element 0, which is why the fill depends on the body having
    // been drawn already. The vertices are reused as built.
    BarFillTriangles(this, uc_FillMaterial);
    BarColours(Scratch()->l_NbPoints, kGrey | GroupAlpha(data) << 24, kGrey);
    DrawElements(1);
}

void BarGaugeA::DrawFlash(ElementEffect *data) {
    if (!uc_FlashLevel || uc_FlashMaterial == EffectAnimator_C_None) return;
    const uint32_t c = Overlay(this, data);
    if (!c) return;
    // The flash covers the filled part only, since it uses the fill's triangles.
    BarFillTriangles(this, uc_FlashMaterial);
    BarColours(Scratch()->l_NbPoints, Grey(c), 0);
    int elements = 1;
    // Below this value the glint's share is 0, so its element is left out of the draw.
    if ((ul_Flags & EffectAnimator_C_Glint) && f_Value > 0.35f) {
        SetTriangles(1, 31, {{12, 13, 14}, {13, 14, 15}});
        // The alpha is capped at 128 before the share is applied, and the result goes into all
        // four channels: alpha 200 at a value of 0.5 gives 128 and the colour 0x80808080.
        const uint32_t t = uint32_t(float(std::min(c >> 24, 128u)) * GlintShare(f_Value));
        std::fill(Colours() + 12, Colours() + 16, t | t << 8 | t << 16 | t << 24);
        elements = 2;
    }
    DrawElements(elements);
}

// Icon ------------------------------------------------------------------------------------

IconElement::IconElement(uint32_t flags) : EffectElement(flags, 0.0f) {}

int IconElement::State() const {
    // Adding 0.3 before truncating moves the step to .7: a level of 1.6 is still state 1, 1.75 is
    // state 2. Results outside 0 to 15 fall back to state 0.
    const int s = int(f_Level + 0.3f);
    return s < 0 || s > 15 ? 0 : s;
}

namespace {

bool IconSideFlash(const IconElement *icon) {
    // Shared by the builder and DrawFlash, so the three extra vertices exist exactly when the
    // flash is going to use them. The highlight flag rules this flash out.
    return icon->uc_FlashLevel && icon->uc_FlashMaterial != EffectAnimator_C_None &&
           !(icon->ul_Flags & EffectAnimator_C_Highlight);
}

} // namespace

int IconElement::BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) {
    // Six vertices make two rows of one column; the side flash adds a third vertex column at twice
    // the width.
    const int s = State(), count = IconSideFlash(this) ? 9 : 6;
    Reserve(count, 4, s > 8 ? 2 : 1, 4);
    SetUV(0, 0, 0);
    SetUV(1, 0, 1);
    SetUV(2, 1, 1);
    SetUV(3, 1, 0);
    const float mid = y + h / 2.0f;
    SetPoint(0, x, mid, z);
    SetPoint(1, x, y, z);
    SetPoint(2, x + w, y, z);
    SetPoint(3, x + w, mid, z);
    SetPoint(4, x + w, y + h, z);
    SetPoint(5, x, y + h, z);
    if (count == 9) {
        SetPoint(6, x + 2.0f * w, y, z);
        SetPoint(7, x + 2.0f * w, mid, z);
        SetPoint(8, x + 2.0f * w, y + h, z);
    }
    int body = uc_BodyMaterial;
    if (s == 0) {
        // State 0 covers both rows with one sub-material. The second row takes its V coordinates
        // in reverse, so the texture is mirrored about the middle line.
        SetTriangles(0, body, {{2, 1, 3}, {1, 3, 0}, {3, 0, 4}, {0, 4, 5}}, {{2, 1, 3}, {1, 3, 0}, {3, 0, 2}, {0, 2, 1}});
    } else {
        // Without a fill material the state picks the picture. With body 3, state 5 shows
        // sub-material 8 in the first row alone, while state 10 shows 3 in the first row and 13 in
        // the second. With a fill material, the first row keeps the plain body.
        if (uc_FillMaterial == EffectAnimator_C_None && s > 8)
            SetTriangles(1, uc_BodyMaterial + s, {{3, 0, 4}, {0, 4, 5}}, {{2, 1, 3}, {1, 3, 0}});
        else if (uc_FillMaterial == EffectAnimator_C_None)
            body += s;
        SetTriangles(0, body, {{2, 1, 3}, {1, 3, 0}});
    }
    FillColours(count, kGrey | GroupAlpha(data) << 24);
    return count;
}

void IconElement::DrawHighlight(ElementEffect *data) {
    if (!uc_FlashLevel || uc_HighlightMaterial == EffectAnimator_C_None || !(ul_Flags & EffectAnimator_C_Highlight))
        return;
    // Only the material and colours change, so the highlight has the shape that element 0 got from
    // the builder.
    Scratch()->dst_Element[0].l_MaterialId = uc_HighlightMaterial;
    FillColours(6, Grey(Overlay(this, data)));
    DrawElements(1);
}

void IconElement::DrawFill(ElementEffect *data) {
    // The fill fades in over the state 0 picture in proportion to the value; the other states do
    // not show it.
    if (f_Value <= 0.0f || uc_FillMaterial == EffectAnimator_C_None || State() != 0) return;
    Scratch()->dst_Element[0].l_MaterialId = uc_FillMaterial;
    FillColours(6, ValueColour(this, data));
    DrawElements(1);
}

void IconElement::DrawFlash(ElementEffect *data) {
    if (!IconSideFlash(this)) return;
    // The flash quads run from x to x + 2w, twice the icon's width. State 8 flashes in the first
    // row only, the other states in both, mirrored as in the builder.
    if (State() == 8)
        SetTriangles(0, uc_FlashMaterial, {{6, 1, 7}, {1, 7, 0}}, {{2, 1, 3}, {1, 3, 0}});
    else
        SetTriangles(0, uc_FlashMaterial, {{6, 1, 7}, {1, 7, 0}, {7, 0, 8}, {0, 8, 5}},
                     {{2, 1, 3}, {1, 3, 0}, {3, 0, 2}, {0, 2, 1}});
    FillColours(6, Grey(Overlay(this, data)));
    DrawElements(1);
}

// Radial gauge ----------------------------------------------------------------------------

RadialGauge::RadialGauge(uint32_t flags) : EffectElement(flags, 0.0f) {}

namespace {

// One minus the 0.025 turn of the soft edge: from here on that edge would reach the top middle
// again, so the square is drawn closed.
constexpr float kClosed = 0.975f;

struct BorderPoint {
    float x, y, u, v;
};

// The point of the square's border at the turn t, clockwise from the top
// middle, on the given edge (0 top, 1 right, 2 bottom, 3 left).
BorderPoint Border(float t, int edge, float x, float y, float hw, float hh) {
    // The tangent projects the turn onto the edge's line. At t = 0.125 on edge 1, k is 1 and the
    // point is the corner (x + hw, y - hh); at 0.25, k is 0 and it is the side's middle. The
    // absolute value mirrors one quarter of texture into all four.
    const float a = t * 2.0f * kPi;
    switch (edge) {
    case 1: {
        const float k = std::tan(kPi / 2.0f - a);
        return {x + hw, y - k * hh, 0.0f, std::fabs(k)};
    }
    case 2: {
        const float k = std::tan(kPi - a);
        return {x + k * hw, y + hh, 1.0f - std::fabs(k), 1.0f};
    }
    case 3: {
        const float k = std::tan(3.0f * kPi / 2.0f - a);
        return {x - hw, y + k * hh, 0.0f, std::fabs(k)};
    }
    default: {
        const float k = std::tan(a);
        return {x + k * hw, y - hh, 1.0f - std::fabs(k), 1.0f};
    }
    }
}

// The shift by an eighth centres each edge on its quarter turn, and the mask wraps the last eighth
// back to the top: 0.5 gives 2, 0.9 gives int(4.1) & 3 = 0.
int EdgeOf(float t) { return int(std::floor((t + 0.125f) * 4.0f)) & 3; }

} // namespace

int RadialGauge::BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) {
    const float v = std::clamp(f_Value, 0.0f, 1.0f);
    // An empty gauge leaves before reserving anything, and the shared draw then skips the overlays
    // too.
    if (v == 0.0f) return 0;
    const float hw = w / 2.0f, hh = h / 2.0f;
    // The upper bound for an open gauge: the centre, two starting points, seven fixed points and
    // two at the moving edge. The real count replaces it below.
    Reserve(12, 6, 1, 10);
    // UVs: 0 the centre, 1 the top and bottom middles, 2 the corners, 3 the side middles, 4 and 5 the moving edge.
    SetUV(0, 1, 0);
    SetUV(1, 1, 1);
    SetUV(2, 0, 1);
    SetUV(3, 0, 0);
    int count = 0, uvOf[12];
    const auto add = [&](float px, float py, int uv) {
        SetPoint(count, px, py, z);
        uvOf[count++] = uv;
    };
    add(x, y, 0);
    // Lies slightly before the top middle and is made transparent later, which gives the start of
    // the fill a soft edge.
    const BorderPoint before = Border(-0.025f, 0, x, y, hw, hh);
    add(before.x, before.y, 1);
    add(x, y - hh, 1);
    // Adds each corner and side middle that lies strictly before v. At v = 0.3 these are 0.125 and
    // 0.25, so the open gauge has 3 + 2 + 2 = 7 vertices and 5 triangles.
    for (int k = 1; k <= 7 && float(k) / 8.0f < v; ++k) {
        const BorderPoint p = Border(float(k) / 8.0f, EdgeOf(float(k) / 8.0f), x, y, hw, hh);
        add(p.x, p.y, k % 2 ? 2 : k == 4 ? 1 : 3);
    }
    const bool closed = v >= kClosed;
    if (!closed) {
        const int edge = EdgeOf(v);
        // Both points use the edge of v, so they lie on one straight line, and the second may run
        // past the corner.
        const BorderPoint at = Border(v, edge, x, y, hw, hh), beyond = Border(v + 0.025f, edge, x, y, hw, hh);
        SetUV(4, at.u, at.v);
        SetUV(5, beyond.u, beyond.v);
        add(at.x, at.y, 4);
        add(beyond.x, beyond.y, 5);
    }
    // DrawFlash reads this count again, and the count word of the colour table has to agree with
    // it.
    Scratch()->l_NbPoints = count;
    Effect_gpul_ScratchColors[0] = uint32_t(count);
    const int triangles = closed ? 8 : count - 2;
    Effect_ReserveElementTriangles(0, triangles);
    GeometryElement &element = Scratch()->dst_Element[0];
    element.l_MaterialId = uc_BodyMaterial;
    for (int t = 0; t < triangles; ++t) {
        // Closed: (9, 0, 2), (2, 0, 3) ... (8, 0, 9) around the top middle and the seven fixed points.
        const int a = closed ? (t == 0 ? 9 : t + 1) : t + 1, b = closed ? (t == 0 ? 2 : t + 2) : t + 2;
        element.dst_Triangle[t] = {{uint16_t(a), 0, uint16_t(b)}, {uint16_t(uvOf[a]), 0, uint16_t(uvOf[b])}, 0};
    }
    // The no-flash flag also selects a different body colour, not only the absence of the flash.
    const uint32_t colour = ((ul_Flags & EffectAnimator_C_NoFlash) ? 0x608000u : kGrey) | GroupAlpha(data) << 24;
    FillColours(count, colour);
    // The first and last border points lose their alpha, so both ends of an open fill fade out. A
    // closed square has no ends.
    if (!closed) Colours()[1] = Colours()[count - 1] = colour & 0x00FFFFFF;
    return count;
}

void RadialGauge::DrawFlash(ElementEffect *data) {
    if (!uc_FlashLevel || uc_FlashMaterial == EffectAnimator_C_None || (ul_Flags & EffectAnimator_C_NoFlash)) return;
    const int count = Scratch()->l_NbPoints;
    Scratch()->dst_Element[0].l_MaterialId = uc_FlashMaterial;
    FillColours(count, Grey(Overlay(this, data)));
    // Keeps the flash as soft at both ends as the body, using the same limit that decided whether
    // the builder closed the square.
    if (count > 2 && f_Value < kClosed) Colours()[1] = Colours()[count - 1] = 0;
    DrawElements(1);
}

// Image ---------------------------------------------------------------------------------------

ImageElement::ImageElement(uint32_t flags) : EffectElement(flags, 0.0f) { SetUVWindow(0.0f, 0.0f, 1.0f, 1.0f); }

void ImageElement::SetUVWindow(float a, float b, float c, float d) {
    // Kept in texture order: a and c are the U of the left and right side, b and d the V at y + h
    // and at y.
    af_Class[0] = a;
    af_Class[1] = b;
    af_Class[2] = c;
    af_Class[3] = d;
}

int ImageElement::BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) {
    Reserve(4, 4, 1, 2);
    SetPoint(0, x, y, z);
    SetPoint(1, x, y + h, z);
    SetPoint(2, x + w, y + h, z);
    SetPoint(3, x + w, y, z);
    const float a = af_Class[0], b = af_Class[1], c = af_Class[2], d = af_Class[3];
    SetUV(0, a, d);
    SetUV(1, a, b);
    SetUV(2, c, b);
    SetUV(3, c, d);
    // Each vertex takes the UV of the next corner, which turns the picture by a quarter while the
    // quad itself stays in place.
    if (ul_Flags & EffectAnimator_C_Rotate)
        SetTriangles(0, uc_BodyMaterial, {{0, 1, 2}, {0, 2, 3}}, {{1, 2, 3}, {1, 3, 0}});
    else
        SetTriangles(0, uc_BodyMaterial, {{0, 1, 2}, {0, 2, 3}});
    FillColours(4, kGrey | GroupAlpha(data) << 24);
    return 4;
}

void ImageElement::DrawFill(ElementEffect *data) {
    // The fill covers the whole quad; the value sets only its opacity, so at 0 there is nothing to
    // draw.
    if (f_Value <= 0.0f || uc_FillMaterial == EffectAnimator_C_None) return;
    Scratch()->dst_Element[0].l_MaterialId = uc_FillMaterial;
    FillColours(4, ValueColour(this, data));
    DrawElements(1);
}

void ImageElement::DrawFlash(ElementEffect *data) {
    if (!uc_FlashLevel || uc_FlashMaterial == EffectAnimator_C_None) return;
    // The quad and its UVs stay as the builder left them, turned or not, so the flash matches the
    // image.
    Scratch()->dst_Element[0].l_MaterialId = uc_FlashMaterial;
    FillColours(4, Grey(Overlay(this, data)));
    DrawElements(1);
}
