// The screen text (type 19), which copies one string of its owner's text
// into corner points and glyph coordinates of its own and shows them with a
// short fade-in, and the cell grid (type 7). Both draw in pixels of the
// display camera's viewport turned into world points with the camera as it is.
#include <algorithm>
#include <climits>

#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/effects/effect_panel.h"
#include "graphics/geometry.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"

namespace {

// Render multiplies by 5.0 as the inverse of this 0.2, so a new fade length means changing both.
constexpr float kFadeIn = 0.2f; // seconds of the screen text's fade-in

// The viewport's pixel point of a fraction pair, at its depth.
MATH_tdst_Vector Pixel(const DisplayCamera &camera, float x, float y, float z) {
    // Only x and y are scaled. With a view 640 wide starting at pixel 0, x = 0.25 gives 160; z
    // passes through as the depth.
    return {float(camera.l_VpPixelX) + camera.f_ViewWidth * x, float(camera.l_VpPixelY) + camera.f_ViewHeight * y, z};
}

// A hook component taken as an integer; one too large for an integer (or not
// a number) gives INT_MIN, which no range accepts.
int Truncate(float value) {
    // Both comparisons fail for NaN. float(INT_MAX) rounds up to 2^31, so the strict test also
    // keeps out the first value that would overflow. The cast cuts towards zero: 2.9 gives 2, and
    // -0.5 gives 0.
    return value > float(INT_MIN) && value < float(INT_MAX) ? int(value) : INT_MIN;
}

} // namespace

// Screen text -----------------------------------------------------------------------

void *EffectScreenText_Create(OBJ_tdst_GameObject *owner) {
    // Refusing here means no record exists for an owner without a text, so the other functions can
    // take a record for granted.
    if (!TextObj_GetData(owner)) return nullptr;
    auto *screen = Effect_NewRecord<EffectScreenText>();
    screen->ul_TopColor = 0xFFFFFFFF;
    screen->ul_BottomColor = 0xFFFFFF00;
    screen->f_TimeLeft = EffectScreenText_C_ShowTime;
    screen->pst_Owner = owner;
    return screen;
}

// Frees the letter arrays but not the record, because the hook also calls it to drop the old
// string before it copies a new one. A letter count of 0 stands for "no arrays", so a second call
// does nothing.
void EffectScreenText_Destroy(void *data) {
    auto *screen = static_cast<EffectScreenText *>(data);
    if (screen->l_LetterCount == 0) return;
    Mem_Free(screen->dst_Position);
    Mem_Free(screen->dst_UV);
    screen->dst_Position = nullptr;
    screen->dst_UV = nullptr;
    screen->l_LetterCount = 0;
}

void EffectScreenText_IntHook(SpecialEffect *effect, int number, int32_t value) {
    if (number != 19100) return;
    auto *screen = static_cast<EffectScreenText *>(effect->p_Data);
    // The engine clears the effect's owner when the object leaves the world.
    TextObj_tdst_Data *text = effect->pst_Owner ? TextObj_GetData(screen->pst_Owner) : nullptr;
    if (!text) return;
    // The old letters go before the new string is checked, so a bad string number leaves an empty
    // record. f_TimeLeft is left alone: a string sent two seconds into the show has three seconds
    // left.
    EffectScreenText_Destroy(screen);
    const TextObj_tdst_String *string = TextObj_GetString(text, value);
    // The reference width and height are divisors below, so a zero in either ends the copy.
    if (!string || !text->uw_RefWidth || !text->uw_RefHeight) return;
    // The letters the text holds, as many as the scratch geometry can draw.
    const int available = std::min(TextObj_GetLetterCount(text, value), text->l_LetterCapacity - string->uw_First);
    // Each letter takes four corners. With a result of zero or less the count stays 0 and nothing
    // is allocated.
    const int count = Effect_FitCount(available, 4, "screen text letters");
    if (count <= 0) return;
    screen->dst_Position = Effect_NewArray<MATH_tdst_Vector>(4 * count);
    screen->dst_UV = Effect_NewArray<GEO_tdst_UV>(4 * count);
    screen->l_LetterCount = count;

    const float refW = text->uw_RefWidth, refH = text->uw_RefHeight;
    float ox = string->f_X, oy = string->f_Y;
    // The low four flag bits hold the alignment: two for horizontal, two for vertical. With none
    // set, the string's own position is the origin of its letters.
    if (string->ul_Flags & 0xF) {
        MATH_tdst_Vector min, max;
        TextObj_GetBounds(text, value, 0, -1, &min, &max);
        // The bounds are brought to the same fractions as ox and oy before they are subtracted
        // from them.
        min.x /= refW, max.x /= refW, min.y /= refH, max.y /= refH;
        const uint32_t horizontal = string->ul_Flags & 3, vertical = string->ul_Flags & 0xC;
        // With bounds of 0 to 100 on a reference width of 400, the text is 0.25 wide. At f_X =
        // 1.0, centring moves ox to 0.875 and right alignment moves it to 0.75, so the text then
        // ends at 1.0.
        if (horizontal == TextObj_C_AlignCentreX) ox -= (min.x + max.x) / 2.0f;
        else if (horizontal == TextObj_C_AlignRight) ox -= max.x - min.x;
        if (vertical == TextObj_C_AlignCentreY) oy -= (min.y + max.y) / 2.0f;
        else if (vertical == TextObj_C_AlignBottom) oy -= max.y - min.y;
    }
    for (int i = 0; i < count; ++i) {
        // The index stays inside the letter array because count was capped at the capacity left
        // after uw_First.
        const TextObj_tdst_Letter &letter = text->dst_Letter[string->uw_First + i];
        // The font comes from the material the shared text object carries now.
        const TEX_tdst_Font *font = TextObj_Font(text, TextObj_FlagsFont(letter.ul_Flags));
        const int code = int(letter.ul_Flags & TextObj_C_CodeMask);
        // Codes below the font's first character share glyph 0. Without a font the glyph is all
        // zeros, so the letter keeps its corners but has no area in the texture.
        const TEX_tdst_FontGlyph glyph =
            font ? font->ast_Glyph[code >= TEX_C_FontFirstChar ? code - TEX_C_FontFirstChar : 0] : TEX_tdst_FontGlyph{};
        // Letter places are in reference units: w_X = 32 on a reference width of 640 is 0.05,
        // added to the aligned origin.
        const float x0 = float(letter.w_X) / refW + ox, y0 = float(letter.w_Y) / refH + oy;
        const float x1 = x0 + float(letter.w_W) / refW, y1 = y0 + float(letter.w_H) / refH;
        const float d = EffectScreenText_C_Depth;
        MATH_tdst_Vector *p = &screen->dst_Position[4 * i];
        GEO_tdst_UV *uv = &screen->dst_UV[4 * i];
        // The corners run down the left side and back up the right. Render depends on this order:
        // it gives corners 0 and 3 the top colour and 1 and 2 the bottom one.
        p[0] = {x0, y0, d}, p[1] = {x0, y1, d}, p[2] = {x1, y1, d}, p[3] = {x1, y0, d};
        uv[0] = {glyph.f_ULeft, glyph.f_VBottom}, uv[1] = {glyph.f_ULeft, glyph.f_VTop};
        uv[2] = {glyph.f_URight, glyph.f_VTop}, uv[3] = {glyph.f_URight, glyph.f_VBottom};
    }
}

int EffectScreenText_Render(SpecialEffect *effect) {
    auto *screen = static_cast<EffectScreenText *>(effect->p_Data);
    const int n = screen->l_LetterCount;
    // Returns before the clock is touched, so the show time waits for the first letters.
    if (n == 0) return 1;
    screen->f_TimeLeft -= Effect_FrameDelta();
    const float left = screen->f_TimeLeft;
    // The fade rises over the first 0.2 seconds: with 4.9 seconds left it is (5.0 - 4.9) x 5 =
    // 0.5. After that it stays at 1.
    const float fade = left > EffectScreenText_C_ShowTime - kFadeIn ? (EffectScreenText_C_ShowTime - left) * 5.0f : 1.0f;
    if (left < 0.0f) return 0;
    const uint32_t top = Color_Lerp(0, screen->ul_TopColor, fade), bottom = Color_Lerp(0, screen->ul_BottomColor, fade);

    Effect_ReserveScratchMesh(4 * n, 4 * n, 2 * n, 1);
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    GeometryTriangle *triangles = geometry->dst_Element[0].dst_Triangle;
    // Vertex colours start at entry 1 of the scratch array, so the shifted pointer can be indexed
    // by vertex number.
    uint32_t *colours = Effect_gpul_ScratchColors + 1;
    for (int i = 0; i < 4 * n; ++i) {
        const MATH_tdst_Vector &p = screen->dst_Position[i];
        // The record keeps fractions and the pixels are worked out each frame, so the text follows
        // a viewport that moves or changes size.
        geometry->dst_Point[i] = Pixel(camera, p.x, p.y, p.z);
        geometry->dst_UV[i] = screen->dst_UV[i];
    }
    Effect_ScreenToWorldInPlace(&camera, geometry->dst_Point, 4 * n);
    for (int i = 0; i < n; ++i) {
        // Letter 1 owns vertices 4 to 7 and becomes triangles (4, 5, 6) and (6, 7, 4). The cap on
        // the letter count in the hook keeps these numbers within 16 bits.
        const uint16_t l = uint16_t(4 * i), a = l, b = uint16_t(l + 1), c = uint16_t(l + 2), d = uint16_t(l + 3);
        triangles[2 * i] = {{a, b, c}, {a, b, c}, 0};
        triangles[2 * i + 1] = {{c, d, a}, {c, d, a}, 0};
        colours[a] = colours[d] = top;
        colours[b] = colours[c] = bottom;
    }
    geometry->dst_Element[0].l_MaterialId = 0;
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    return 1;
}

// Cell grid -------------------------------------------------------------------------

void *EffectCellGrid_Create() {
    auto *grid = Effect_NewRecord<EffectCellGrid>();
    grid->c_Rows = grid->c_Columns = EffectCellGrid_C_Size;
    std::fill(std::begin(grid->aul_Color), std::end(grid->aul_Color), 0xFFFFFFFFu);
    // Eight rows and eight columns of 0.1 make a new grid cover 0.8 of the viewport each way.
    std::fill(std::begin(grid->af_RowHeight), std::end(grid->af_RowHeight), 0.1f);
    std::fill(std::begin(grid->af_ColumnWidth), std::end(grid->af_ColumnWidth), 0.1f);
    return grid;
}

void EffectCellGrid_VectorHook(void *data, int number, const MATH_tdst_Vector *value) {
    auto *grid = static_cast<EffectCellGrid *>(data);
    const int first = Truncate(value->x);
    if (number == 7201 || number == 7202) {
        float *sizes = number == 7201 ? grid->af_RowHeight : grid->af_ColumnWidth;
        // An index of -1 sets all eight sizes at once; other values outside 0 to 7 are ignored.
        if (first == -1) std::fill(sizes, sizes + EffectCellGrid_C_Size, value->y);
        else if (first >= 0 && first < EffectCellGrid_C_Size) sizes[first] = value->y;
    } else if (number == 7203) {
        const int column = Truncate(value->y);
        // Row and column are checked separately because their combined index could look valid: row
        // 0, column 9 would land on row 1, column 1. The slot is masked to 0..7, so -1 becomes 7
        // and an oversized number becomes 0.
        if (first >= 0 && first < EffectCellGrid_C_Size && column >= 0 && column < EffectCellGrid_C_Size)
            grid->auc_Cell[first * EffectCellGrid_C_Size + column] = uint8_t(Truncate(value->z) & 7);
    }
}

int EffectCellGrid_Render(SpecialEffect *effect) {
    const auto *grid = static_cast<const EffectCellGrid *>(effect->p_Data);
    // Rows and columns are bytes any script may set: the record holds eight of each.
    const int rows = std::clamp<int>(grid->c_Rows, 0, EffectCellGrid_C_Size);
    const int columns = std::clamp<int>(grid->c_Columns, 0, EffectCellGrid_C_Size);
    const int n = rows * columns;
    if (n == 0) return 1;
    // A full grid needs 256 points and 128 triangles, but just four texture coordinates, since
    // every cell shows the same unit square.
    Effect_ReserveScratchMesh(4 * n, 4, 2 * n, 1);
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    geometry->dst_UV[0] = {0.0f, 0.0f}, geometry->dst_UV[1] = {1.0f, 0.0f};
    geometry->dst_UV[2] = {1.0f, 1.0f}, geometry->dst_UV[3] = {0.0f, 1.0f};
    GeometryTriangle *triangles = geometry->dst_Element[0].dst_Triangle;
    uint32_t *colours = Effect_gpul_ScratchColors + 1;
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    const MATH_tdst_Vector origin = Pixel(camera, grid->st_Position.x, grid->st_Position.y, grid->st_Position.z);
    float y = origin.y;
    int q = 0;
    for (int i = 0; i < rows; ++i) {
        // Sizes add up from the origin: on a view 480 high, rows of 0.1 begin 48 pixels apart.
        // Each cell starts at the edge where the last one ended, so neighbours meet without a gap.
        const float bottom = y + camera.f_ViewHeight * grid->af_RowHeight[i];
        float x = origin.x;
        for (int j = 0; j < columns; ++j, ++q) {
            const float right = x + camera.f_ViewWidth * grid->af_ColumnWidth[j];
            const int k = 4 * q;
            MATH_tdst_Vector *p = &geometry->dst_Point[k];
            // The corners go round from top left to top right, unlike the text's, to match the
            // texture coordinates set above.
            p[0] = {x, y, origin.z}, p[1] = {right, y, origin.z}, p[2] = {right, bottom, origin.z};
            p[3] = {x, bottom, origin.z};
            const uint16_t a = uint16_t(k), b = uint16_t(k + 1), c = uint16_t(k + 2), d = uint16_t(k + 3);
            triangles[2 * q] = {{a, b, c}, {0, 1, 2}, 0};
            triangles[2 * q + 1] = {{c, d, a}, {2, 3, 0}, 0};
            // The row stride is always 8, whatever the column count, so drawing fewer columns does
            // not shift the cells of later rows.
            const uint32_t colour = grid->aul_Color[grid->auc_Cell[i * EffectCellGrid_C_Size + j] & 7];
            std::fill(colours + k, colours + k + 4, colour);
            x = right;
        }
        y = bottom;
    }
    // Converted in one go at the end, because the loop lays the cells out in pixels.
    Effect_ScreenToWorldInPlace(&camera, geometry->dst_Point, 4 * n);
    geometry->dst_Element[0].l_MaterialId = 0;
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    return 1;
}
