// Drawing a whole text object once per display frame (TextObj_Render): a
// counting pass gives the quads per font, the effects' scratch geometry is
// reserved once with one element per font that has a record, and every
// visible string puts its background box and letters into it as screen
// quads turned into camera space; the letter effects then run on the quads
// and the geometry is drawn on the shared text object.
#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/effects/effect.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/text/font.h"
#include "graphics/text/text_ops.h"
#include "graphics/visual.h"

namespace {

// Sizes the per-font arrays; d.fonts is clamped to it, so a font number taken modulo d.fonts is a
// valid index.
constexpr int kMaxFonts = 64;
// Letters are scaled by this factor, and their left edges are pulled towards the screen centre by
// the same factor.
constexpr float kShrink = 0.65f;

// Screen pixels with y up from the bottom of the reference size, as the
// screen-to-camera conversion of the text pass takes them.
struct Quad {
    // y0 is the upper edge and y1 the lower one, so y0 is normally the larger value.
    float x0, y0, x1, y1;
};

// Carries one frame's state across all strings of a text. TextObj_Render fills fonts and element
// from its counting pass before the first Put, and quads keeps rising from string to string.
struct Drawer {
    TextObj_tdst_Data *text;
    DisplayData *display;
    // Stays 1 unless the material is a multi-material, so every font number then wraps to font 0.
    int fonts = 1;
    int element[kMaxFonts];       // element of each font, -1 when it has no record
    int quads = 0;                // quads written
    float width, height; // reference size

    const TEX_tdst_Font *Record(int font) { return element[font % fonts] >= 0 ? TextObj_Font(text, font % fonts) : nullptr; }

    // Appends one quad in the font's element; its index, or -1 when the font has no record.
    int Put(int font, const Quad &q, float depth, uint32_t colour, const TEX_tdst_FontGlyph &g) {
        font %= fonts;
        const int e = element[font];
        if (e < 0) return -1;
        Geometry *geometry = Effect_gpst_ScratchGeometry;
        // Quads share no points: quad 3 owns points 12 to 15.
        const int base = quads * 4;
        const MATH_tdst_Vector screen[4] = {{q.x0, q.y0, depth}, {q.x0, q.y1, depth}, {q.x1, q.y1, depth},
                                            {q.x1, q.y0, depth}};
        const GEO_tdst_UV uv[4] = {{g.f_ULeft, g.f_VBottom}, {g.f_ULeft, g.f_VTop}, {g.f_URight, g.f_VTop},
                                   {g.f_URight, g.f_VBottom}};
        for (int v = 0; v < 4; ++v) {
            Camera_ScreenToCameraInView(&display->st_Camera, &geometry->dst_Point[base + v], &screen[v]);
            geometry->dst_UV[base + v] = uv[v];
            // Point colours start at entry 1 of the colour array, so point n takes entry n + 1.
            Effect_gpul_ScratchColors[1 + base + v] = colour;
        }
        GeometryElement &el = geometry->dst_Element[e];
        const uint16_t b = uint16_t(base);
        // Both index triplets are the same because a UV is stored for each point. The triangle
        // count must have been zeroed for this frame, since triangles are appended at it.
        el.dst_Triangle[el.l_NbTriangles++] = {{b, uint16_t(b + 1), uint16_t(b + 2)}, {b, uint16_t(b + 1), uint16_t(b + 2)}, 0};
        el.dst_Triangle[el.l_NbTriangles++] = {{b, uint16_t(b + 2), uint16_t(b + 3)}, {b, uint16_t(b + 2), uint16_t(b + 3)}, 0};
        return quads++;
    }
};

// The horizontal shift that aligns the line starting at `from`.
int AlignLine(TextObj_tdst_Data *text, int string, int from, uint32_t flags) {
    int min, max;
    TextObj_MeasureLine(text, string, 0, 0, &min, &max, from);
    // Centring wins if both flags are set. A line from 10 to 110 moves by -60 when centred and by
    // -100 when right-aligned; callers check that one of the two flags is set.
    if (flags & TextObj_C_AlignCentreX) return -(min + max) / 2;
    return min - max;
}

// Codes below the first character or above 255 get a zeroed glyph, which is static so that the
// returned reference stays valid.
const TEX_tdst_FontGlyph &Glyph(const TEX_tdst_Font *font, uint32_t code) {
    static const TEX_tdst_FontGlyph none{};
    return code >= uint32_t(TEX_C_FontFirstChar) && code <= 255 ? font->ast_Glyph[code - TEX_C_FontFirstChar] : none;
}

void DrawString(Drawer &d, int index) {
    TextObj_tdst_Data *text = d.text;
    TextObj_tdst_String &s = text->dst_String[index];
    const uint32_t flags = s.ul_Flags;
    const int count = s.uw_Count;
    // These clamps must match the counting pass in TextObj_Render, which sized the geometry. With
    // 10 letters, start 8 and visible count 5, letters 8 and 9 are drawn.
    const int start = std::clamp<int>(s.w_VisibleStart, 0, count);
    const int end = std::clamp<int>(start + s.w_VisibleCount, start, count);
    // Past this point the string has at least one letter, so letters[0] can be read. A string with
    // no visible letters gets no box either.
    if ((flags & TextObj_C_Hidden) || start >= end) return;
    TextObj_tdst_Letter *letters = &text->dst_Letter[s.uw_First];
    int px = int(d.width * s.f_X), py = int(d.height * s.f_Y);
    const float depth = s.f_Z * 0.01f + 0.06f;

    // a. Bounds, the box's origin and the vertical alignment.
    int top = letters[0].w_Y, left = letters[0].w_X, right = left + letters[0].w_W, bottom = top + letters[0].w_H;
    // Runs over all letters, not just the visible ones, so the box and vertical alignment stay put
    // while the visible range changes.
    for (int i = 1; i < count; ++i) {
        left = std::min<int>(left, letters[i].w_X);
        top = std::min<int>(top, letters[i].w_Y);
        right = std::max(right, letters[i].w_X + letters[i].w_W);
        bottom = std::max(bottom, letters[i].w_Y + letters[i].w_H);
    }
    // Stored back into the string as fractions of the reference size: a left edge of 64 at width
    // 640 becomes 0.1.
    if (flags & TextObj_C_BoxFromLetters) {
        s.f_BoxX0 = float(left) / d.width;
        s.f_BoxX1 = float(right) / d.width;
        s.f_BoxY0 = float(top) / d.height;
        s.f_BoxY1 = float(bottom) / d.height;
    }
    // Box position only, kept in fractions. The box is aligned as a whole by its own bounds, while
    // letters are aligned line by line. With f_X 0.5 and a box from 0 to 0.2, centring gives fx
    // 0.4 and a box from 0.4 to 0.6.
    float fx = s.f_X, fy = s.f_Y;
    if (flags & TextObj_C_Box) {
        if (flags & TextObj_C_AlignCentreX) fx -= (s.f_BoxX0 + s.f_BoxX1) / 2.0f;
        else if (flags & TextObj_C_AlignRight) fx -= s.f_BoxX1 - s.f_BoxX0;
        if (flags & TextObj_C_AlignCentreY) fy -= (s.f_BoxY0 + s.f_BoxY1) / 2.0f;
        else if (flags & TextObj_C_AlignBottom) fy -= s.f_BoxY1 - s.f_BoxY0;
    }
    if (flags & TextObj_C_AlignCentreY) py += (top + bottom) / -2;
    else if (flags & TextObj_C_AlignBottom) py -= bottom - top;

    // b. The first line's alignment.
    const bool aligned = flags & (TextObj_C_AlignCentreX | TextObj_C_AlignRight);
    if (aligned) px += AlignLine(text, index, start, flags);

    // c. The background box, corners as fractions.
    if (flags & TextObj_C_Box) {
        // The low byte of ul_BoxGlyph is the character code and the next byte the font: 0x0341 is
        // code 0x41 in font 3.
        const int font = int((s.ul_BoxGlyph >> 8) & 0xFF);
        if (const TEX_tdst_Font *record = d.Record(font)) {
            const float m = s.f_BoxMargin;
            // The margin is a fraction of each axis, so 0.01 at 640 by 480 adds 6.4 pixels
            // sideways and 4.8 vertically. Subtracting from 1 turns y down into y up.
            const Quad q{(fx + s.f_BoxX0 - m) * d.width, (1.0f - (fy + s.f_BoxY0 - m)) * d.height,
                         (fx + s.f_BoxX1 + m) * d.width, (1.0f - (fy + s.f_BoxY1 + m)) * d.height};
            d.Put(font, q, depth, s.aul_BoxColor[0], Glyph(record, s.ul_BoxGlyph & 0xFF));
        }
    }

    // d. A range that starts later is drawn where the string would start.
    const int shiftX = letters[0].w_X - letters[start].w_X, shiftY = letters[0].w_Y - letters[start].w_Y;
    // Both shifts are zero when the range starts at letter 0. If letter 0 sits at x 0 and the
    // first visible one at 60, px drops by 60.
    px += shiftX;
    py += shiftY;

    // e. The letters.
    const float half = d.width / 2.0f;
    for (int i = start; i < end; ++i) {
        const TextObj_tdst_Letter &l = letters[i];
        const TEX_tdst_Font *record = d.Record(TextObj_FlagsFont(l.ul_Flags));
        // The letter keeps the -1 that TextObj_Render put in pl_QuadOfLetter.
        if (!record) continue;
        // An x of 0 marks the first letter of a new line. Each line has its own width, so px is
        // rebuilt from the string position, and shiftX has to be added again.
        if (i != start && l.w_X == 0 && aligned) {
            px = int(d.width * s.f_X) + AlignLine(text, index, i, flags) + shiftX;
        }
        const int pivotX = (l.ul_Flags & TextObj_C_PivotHalfX) ? l.w_W / 2 : (l.ul_Flags & TextObj_C_PivotFullX) ? l.w_W : 0;
        const int pivotY = (l.ul_Flags & TextObj_C_PivotHalfY) ? l.w_H / 2 : (l.ul_Flags & TextObj_C_PivotFullY) ? l.w_H : 0;
        const int X = px - pivotX + l.w_X;
        // py and w_Y count down from the top, while the quad needs y up, hence the pivot is added
        // here but subtracted for x.
        const int Y = int(d.height) - py - l.w_Y + pivotY;
        // At width 640 an X of 100 becomes 177 and a letter 20 wide ends at 190; an X of 320 stays
        // in place. Vertically only the height shrinks, downwards from Y.
        const int x0 = int(half - (half - float(X)) * kShrink);
        const Quad q{float(x0), float(Y), float(int(float(x0) + kShrink * float(l.w_W))),
                     float(int(float(Y) - kShrink * float(l.w_H)))};
        const int quad = d.Put(TextObj_FlagsFont(l.ul_Flags), q, depth, l.ul_Color, Glyph(record, l.ul_Flags & TextObj_C_CodeMask));
        // Indexed like dst_Letter, over the whole text and not per string.
        text->pl_QuadOfLetter[s.uw_First + i] = quad;
    }
}

} // namespace

void TextObj_Render(OBJ_tdst_GameObject *object) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!text || !display || !text->dst_Letter) return;
    if (GFX_gst_AppLinks.pfnul_MenuPageCount && GFX_gst_AppLinks.pfnul_MenuPageCount() > 0) return;
    if (GFX_gst_AppLinks.pfnb_MoviePlaying && GFX_gst_AppLinks.pfnb_MoviePlaying()) return;
    // Further calls within the same display frame draw nothing.
    if (text->ul_LastFrame == display->ul_FrameCounter) return;
    text->ul_LastFrame = display->ul_FrameCounter;
    text->uw_RefWidth = uint16_t(display->st_Camera.f_ViewWidth);
    text->uw_RefHeight = uint16_t(display->st_Camera.f_ViewHeight);
    // The size is a divisor in DrawString. All early returns come before the display state is
    // changed, so none has to restore it.
    if (!text->uw_RefWidth || !text->uw_RefHeight) return;

    static const MATH_tdst_Matrix identity = [] {
        MATH_tdst_Matrix m;
        Matrix_SetIdentity(&m);
        return m;
    }();
    MATH_tdst_Matrix *savedCurrent = display->pst_CurrentMatrix;
    // The quads are already in camera space, so no object transform may be applied to them. The
    // matrix is static because the display keeps a pointer to it.
    display->pst_CurrentMatrix = const_cast<MATH_tdst_Matrix *>(&identity);
    if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(&identity);
    const uint32_t savedDraw = display->ul_DrawFlags, savedRender = display->ul_RenderFlags;
    display->ul_DrawFlags |= GFX_C_DrawFlag_DrawAtOnce;
    display->ul_RenderFlags = (display->ul_RenderFlags & ~(0x10120u | 0x1000000u | 0x4000u)) | 0x800u;
    MatrixStack_Save(&display->st_MatrixStack);
    if (!(display->ul_DrawFlags & GFX_C_DrawFlag_OverlayPass)) display->ul_DrawFlags |= 0x200;
    TextObj_UseMaterialOf(text, object);
    OBJ_tdst_Visual *shared = TextObj_gpst_Shared ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(TextObj_gpst_Shared) : nullptr;
    auto *material = shared ? static_cast<GraphicObject *>(shared->pst_Material) : nullptr;

    // Without a material nothing is drawn, but the restoring code at the end still runs.
    if (material) {
        Drawer d{.text = text, .display = display, .element = {}, .width = float(text->uw_RefWidth),
                 .height = float(text->uw_RefHeight)};
        if (material->pst_Type->l_Type == GRO_C_TypeMultiMaterial)
            d.fonts = std::clamp(reinterpret_cast<MultiMaterial *>(material)->l_NumberOfSubMaterials, 1, kMaxFonts);
        // Counts quads per font with the same hidden test, clamps and font wrapping as DrawString.
        // A box on a string without visible letters is counted though not drawn, so the counts are
        // an upper bound.
        int perFont[kMaxFonts] = {};
        for (int i = 0; i < TextObj_C_Strings; ++i) {
            const TextObj_tdst_String &s = text->dst_String[i];
            if (s.ul_Flags & TextObj_C_Hidden) continue;
            if (s.ul_Flags & TextObj_C_Box) ++perFont[((s.ul_BoxGlyph >> 8) & 0xFF) % d.fonts];
            const int start = std::clamp<int>(s.w_VisibleStart, 0, s.uw_Count);
            const int end = std::clamp<int>(start + s.w_VisibleCount, start, s.uw_Count);
            for (int l = start; l < end; ++l) ++perFont[TextObj_FlagsFont(text->dst_Letter[s.uw_First + l].ul_Flags) % d.fonts];
        }
        int elements = 0, total = 0;
        for (int f = 0; f < d.fonts; ++f) {
            // Elements are numbered without gaps: if only fonts 0, 2 and 5 are used and have
            // records, they get elements 0, 1 and 2.
            d.element[f] = perFont[f] && TextObj_Font(text, f) ? elements++ : -1;
            if (d.element[f] >= 0) total += perFont[f];
        }
        if (total > 0) {
            // The old contents need no copying, as the map is refilled each time.
            if (text->l_QuadCapacity < text->l_LetterCapacity) {
                Mem_Free(text->pl_QuadOfLetter);
                text->pl_QuadOfLetter = static_cast<int32_t *>(Mem_AllocZeroed(uint32_t(text->l_LetterCapacity) * 4));
                text->l_QuadCapacity = text->l_LetterCapacity;
            }
            // Bytes of 0xFF make each entry -1, so letters not drawn this frame keep no quad from
            // an earlier one.
            std::memset(text->pl_QuadOfLetter, 0xFF, size_t(text->l_LetterCapacity) * 4);
            // Four points and four UVs per quad, so 10 quads ask for 40 of each.
            Effect_ReserveScratchGeometry(4 * total, 4 * total, elements, 0, 1);
            for (int f = 0; f < d.fonts; ++f) {
                if (d.element[f] < 0) continue;
                Effect_ReserveElementTriangles(d.element[f], 2 * perFont[f]);
                // Put appends from this count, within the two triangles per quad just reserved.
                // The material id is the font number, which ties the element to that font's
                // sub-material.
                Effect_gpst_ScratchGeometry->dst_Element[d.element[f]].l_NbTriangles = 0;
                Effect_gpst_ScratchGeometry->dst_Element[d.element[f]].l_MaterialId = f;
            }
            for (int i = 0; i < TextObj_C_Strings; ++i) DrawString(d, i);
            // Runs after all strings have written their quads and before the geometry is rendered.
            TextObj_RunLetterEffects(text);
            if (shared) {
                // The scratch geometry is lent to the shared object just for this render call and
                // detached afterwards.
                shared->pst_GraphicObject = Effect_gpst_ScratchGeometry;
                if (auto render = GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render) render(TextObj_gpst_Shared);
                shared->pst_GraphicObject = nullptr;
            }
        }
    }
    // Undoes the changes made before drawing; the matrix stack restore pairs with the save above.
    display->ul_DrawFlags = savedDraw;
    display->ul_RenderFlags = savedRender;
    MatrixStack_Restore(&display->st_MatrixStack);
    display->pst_CurrentMatrix = savedCurrent;
}
