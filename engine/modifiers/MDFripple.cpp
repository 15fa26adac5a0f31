// The ripple-texture modifier (see MDFripple.h).
#include "engine/modifiers/MDFripple.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"

// Head of an intrusive list linked through pst_NextActive. A surface joins when it is drawn,
// leaves at the first step without a draw in between, and is unlinked before its data is freed or
// reset.
MDF_tdst_RippleTextureData *MDF_gpst_RippleTextureList = nullptr;

namespace {

// Indexed by the slope byte that the step computes. It is filled by a creation without a source
// and by a load, so a copied modifier relies on one of those having run.
uint32_t g_RippleColours[256];

// The smallest field the step can work on: one interior cell inside its border.
constexpr int32_t kRippleMinSide = 3;
// The work block's five bytes a cell stay within a 32-bit size.
constexpr uint32_t kRippleMaxCells = 4096 * 4096;
// Bound of a cell after a step. Four neighbours at the limit halve to 16384, and an older cell at
// the opposite limit brings that to 24576, so the sums are made in 32 bits and clamped before they
// are stored.
constexpr int32_t kRippleClamp = 8192;
// A vertex counts as touching within about 0.14 units of the plane, the square root of this value.
constexpr float kRippleNearPlane = 0.02f; // squared distance from the surface's plane

MDF_tdst_RippleTextureData *RippleData(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_RippleTextureData *>(modifier->p_Data);
}

// Alpha from |sin| over two turns; the entries past 128 add a grey of sin^4.
void BuildRippleColours() {
    // Entry 128, the slope byte of a flat field, lands on a zero of the sine and is transparent.
    // Entry 32 is at a peak, with nearly full alpha and no grey; entry 160 is at a peak too and
    // also gets a grey of nearly 128.
    for (uint32_t i = 0; i < 256; ++i) {
        const float s = std::fabs(std::sin(float(i) * 12.566371f / 256.0f));
        const uint32_t alpha = uint32_t(s * 255.0f);
        const uint32_t g = i > 128 ? uint32_t(s * s * s * s * 128.0f) : 0;
        g_RippleColours[i] = alpha << 24 | g << 16 | g << 8 | g;
    }
}

void RippleUnlink(MDF_tdst_RippleTextureData *data) {
    // Walks the links rather than the nodes, so the head needs no special case, and data that is
    // not in the list passes through unchanged. The active flag is left set: both callers free or
    // clear the data next.
    for (MDF_tdst_RippleTextureData **link = &MDF_gpst_RippleTextureList; *link; link = &(*link)->pst_NextActive) {
        if (*link != data) continue;
        *link = data->pst_NextActive;
        data->pst_NextActive = nullptr;
        return;
    }
}

// The work block and the picture go together: the next step builds both for the texture.
void FreeRippleField(MDF_tdst_RippleTextureData *data) {
    // The two fields trade places after each step, so either pointer may be the start of the
    // block; the lower one is. Without a field both are null.
    Mem_Free(std::min(data->pw_Older, data->pw_Newer));
    Mem_Free(data->pul_Pixels);
    data->pw_Older = data->pw_Newer = nullptr;
    data->puc_Slopes = nullptr;
    data->pul_Pixels = nullptr;
}

uint8_t *CopyRippleBytes(const uint8_t *bytes, uint32_t count) {
    // An empty array becomes null, so a null pointer and a zero count go together.
    if (!bytes || !count) return nullptr;
    auto *copy = static_cast<uint8_t *>(Mem_Allocate(count));
    std::memcpy(copy, bytes, count);
    return copy;
}

void FreeRippleMask(MDF_tdst_RippleTextureData *data) {
    Mem_Free(data->puc_MaskRows);
    Mem_Free(data->puc_MaskColumns);
    data->puc_MaskRows = data->puc_MaskColumns = nullptr;
    data->ul_MaskRowCount = data->ul_MaskCellCount = 0;
}

// Calls cell(y, x) for each masked cell in order; the mask is cut at the first
// entry past its cell count or naming a column past the field. False when cut.
template <class Cell> bool WalkRippleMask(const MDF_tdst_RippleTextureData *data, Cell cell) {
    // Each row byte tells how many of the following column entries belong to that row, and k runs
    // on across rows. Rows {2, 0, 1} with columns {3, 4, 7} name the cells (0, 3), (0, 4) and (2,
    // 7).
    uint32_t k = 0;
    for (uint32_t y = 0; y < data->ul_MaskRowCount; ++y)
        for (uint32_t n = 0; n < data->puc_MaskRows[y]; ++n, ++k) {
            if (k >= data->ul_MaskCellCount || int32_t(data->puc_MaskColumns[k]) >= data->l_Width) return false;
            cell(y, uint32_t(data->puc_MaskColumns[k]));
        }
    return true;
}

bool RippleMaskFits(const MDF_tdst_RippleTextureData *data) {
    // The walk checks columns but not rows, so the row count has to equal the field's height
    // before its cells may be used as indices.
    return data->puc_MaskRows && data->pw_Older && data->ul_MaskRowCount == uint32_t(data->l_Height);
}

bool RippleFieldFits(int32_t width, int32_t height) {
    return width >= kRippleMinSide && height >= kRippleMinSide && uint32_t(width) * uint32_t(height) <= kRippleMaxCells;
}

// The field for the texture's size; a texture below 3 x 3 cells gets none.
bool BuildRippleField(MDF_tdst_RippleTextureData *data) {
    const TEX_tdst_Texture *texture = TEX_List_GetTexture(int16_t(data->l_Texture));
    if (!texture) return false;
    const int32_t width = texture->w_Param1, height = texture->w_Param2;
    if (!RippleFieldFits(width, height)) return false;
    const uint32_t cells = uint32_t(width) * uint32_t(height);
    data->l_Width = width;
    data->l_Height = height;
    // One block holds both 16-bit fields and then the slope bytes. A 64 x 64 texture has 4096
    // cells and takes 20480 bytes: the newer field starts at byte 8192 and the slopes at 16384.
    // Zeroed memory makes the surface start flat.
    auto *block = static_cast<uint8_t *>(Mem_AllocZeroed(cells * 5));
    data->pw_Older = reinterpret_cast<int16_t *>(block);
    data->pw_Newer = data->pw_Older + cells;
    data->puc_Slopes = block + cells * 4;
    // Not cleared, because each step writes every pixel before the picture is handed on.
    data->pul_Pixels = static_cast<uint32_t *>(Mem_Allocate(cells * 4));
    // A walk that touches nothing, to log a bad mask once when the field is built. The steps walk
    // the same mask again and ignore the cut.
    if (RippleMaskFits(data) && !WalkRippleMask(data, [](uint32_t, uint32_t) {}))
        LOG_Printf("[Error] MDF_RippleTexture: the mask passes its %u cells or the field's %d columns; cut there\n",
                   data->ul_MaskCellCount, width);
    return true;
}

void StepRippleField(MDF_tdst_RippleTextureData *data) {
    if (!(data->ul_State & MDF_C_Ripple_TextureFound)) return;
    // The field is built at the first step after the texture was found, and again after
    // LocateRippleTexture has dropped it. A texture of unfit size is tried again at each step and
    // gives nothing.
    if (!data->pw_Older && !BuildRippleField(data)) return;
    const int32_t w = data->l_Width, h = data->l_Height;
    int16_t *older = data->pw_Older, *newer = data->pw_Newer;
    MDF_ClearMaskedCells(data);
    // The interior cells read their neighbours without a bounds test, so the border is held at
    // zero in both fields and acts as a fixed rim.
    for (int16_t *a : {older, newer}) {
        std::fill_n(a, w, int16_t(0));
        std::fill_n(a + (h - 1) * w, w, int16_t(0));
        // (1, 0) too, which the row ends below never reach (they clear the
        // first column from row 2 on): a splash left there would stay, its
        // sign flipping with every swap, and drive the corner for ever.
        a[w] = 0;
    }
    for (int32_t y = 1; y <= h - 2; ++y) {
        const int32_t row = y * w;
        for (int32_t x = 1; x <= w - 2; ++x) {
            const int32_t i = row + x;
            // Half the sum of the four neighbours, less the cell's value one step earlier. With
            // neighbours of 256 and an older value of 100 this gives 512 - 100 = 412, and the
            // damping below takes 1 off, leaving 411.
            int32_t v = ((int32_t(newer[i - 1]) + newer[i + w] + newer[i + 1] + newer[i - w]) >> 1) - older[i];
            // The shift rounds downwards: positive values below 256 lose nothing, while -100
            // becomes -99.
            v -= v >> 8;
            // Writing over the older field is possible because a cell reads only its own older
            // value; the neighbours come from the other field.
            older[i] = int16_t(std::clamp(v, -kRippleClamp, kRippleClamp));
        }
        // Clears the last cell of this row and the first of the next. On the last interior row the
        // second index is the start of the bottom border, still inside the field.
        for (int16_t *a : {older, newer}) a[row + w - 1] = a[row + w] = 0;
    }
    // The field just computed becomes the newer one. The picture below is made from the other,
    // which was the newest before this step.
    std::swap(data->pw_Older, data->pw_Newer);
    const int16_t *cells = data->pw_Older;
    const int32_t count = w * h;
    for (int32_t i = 0; i < count; ++i) {
        // The neighbour is simply the next cell in memory, so a row's last cell is compared with
        // the first of the next row. The very last cell has none and uses 0.
        const int32_t next = i + 1 < count ? cells[i + 1] : 0;
        // A flat spot gives 128. A cell 640 above its right neighbour gives 640 / 64 = 10 more, so
        // 138.
        data->puc_Slopes[i] = uint8_t(((int32_t(cells[i]) - next) >> 6) + 128);
        data->pul_Pixels[i] = g_RippleColours[data->puc_Slopes[i]];
    }
    if (DisplayData *display = GFX_gpst_CurrentDisplay; display && display->st_Driver.Request) {
        // The picture lives on the stack and is passed by address, so it is valid only during the
        // request. The target texture takes precedence over the rippled one when it is set.
        MDF_tdst_RipplePicture picture{data->pul_Pixels,
                                       int16_t(data->l_TargetTexture ? data->l_TargetTexture : data->l_Texture)};
        display->st_Driver.Request(MDF_C_Request_RipplePicture, reinterpret_cast<intptr_t>(&picture));
    }
}

// Rows of the owner's (or the projected) matrix that span U and V, by axis choice 0 to 2.
constexpr int kRippleAxisRows[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// The world rectangle a planar-projected layer maps the texture onto; other
// layers, and axis choice 3 without a projection, leave it as it was.
void PlaceRippleRectangle(MDF_tdst_RippleTextureData *data, MaterialLayer *layer) {
    // Every early return here keeps the rectangle of an earlier draw. One that was never placed
    // stays zero, which MDF_RippleTexture_SplashTest recognises and skips.
    if (((layer->ul_Flags >> MAT_C_Layer_UVSourceShift) & 15) != UV_C_Planar) return;
    const uint16_t params = layer->uw_Params;
    // Bits 4 and 5 hold the axis choice; either of bits 6 and 7 asks for a projection.
    const uint32_t axes = (params >> 4) & 3;
    const bool projected = (params >> 6) & 3;
    if (!projected && axes == 3) return;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (projected && !display) return;
    MATH_tdst_Matrix m;
    Matrix_ApplyScale(&m, data->pst_Owner->pst_Matrices);
    // The origin is the owner's position in every case, projected or not; only a layer transform
    // further down moves it.
    MATH_tdst_Vector origin = m.T, u, v;
    if (!projected) {
        u = Matrix_GetRow(&m, kRippleAxisRows[axes][0]);
        v = Matrix_GetRow(&m, kRippleAxisRows[axes][1]);
    } else {
        float t[4][4]; // transposed: t[c][r] is row r, component c
        Layer_GetProjectionMatrix(display, data->pst_Owner, params, t);
        MATH_tdst_Matrix q = MATH_IdentityMatrix, n;
        for (int r = 0; r < 3; ++r) {
            const MATH_tdst_Vector row{t[0][r], t[1][r], t[2][r]};
            Matrix_SetRow(&q, r, &row);
        }
        q.T = {t[0][3], t[1][3], t[2][3]};
        // The matrix was filled by hand, row by row, so its type has to state that it holds both a
        // rotation and a translation.
        q.lType = m.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
        if (axes < 3) {
            Matrix_Mul(&n, &m, &q);
            u = Matrix_GetRow(&n, kRippleAxisRows[axes][0]);
            v = Matrix_GetRow(&n, kRippleAxisRows[axes][1]);
        } else {
            // With an identity projection this gives U = (0.707, -0.707, 0) and V = (-0.577,
            // -0.577, 0.577), two perpendicular directions. The owner's own axes take no part in
            // this choice.
            const MATH_tdst_Vector i = Matrix_GetRow(&q, 0), j = Matrix_GetRow(&q, 1), k = Matrix_GetRow(&q, 2);
            constexpr float a = 0.70710677f, b = 0.57735026f;
            u = {a * (i.x - j.x), a * (i.y - j.y), 0.0f};
            v = {b * k.x - b * (i.x + j.x), b * k.y - b * (i.y + j.y), b * k.z - b * (i.z + j.z)};
        }
    }
    if (!MaterialLayer_IsIdentity(layer)) {
        MaterialUVTransform t;
        MaterialLayer_UpdateUVTransform(layer, &t);
        float p0 = t.a, p1 = t.b, p2 = t.c, p3 = t.d;
        // The edges have to undo the layer's texture transform, so each column is divided by its
        // squared length. A layer that doubles U has a = 2 and c = 0, which gives 2 / 4 = 0.5: one
        // repeat of the texture covers half the edge. A zero column is not divided and yields a
        // zero edge.
        const float s02 = p0 * p0 + p2 * p2, s13 = p1 * p1 + p3 * p3;
        if (s02 > 0.0f) p0 /= s02, p2 /= s02;
        if (s13 > 0.0f) p1 /= s13, p3 /= s13;
        const MATH_tdst_Vector nu{u.x * p0 + v.x * p2, u.y * p0 + v.y * p2, u.z * p0 + v.z * p2};
        const MATH_tdst_Vector nv{u.x * p1 + v.x * p3, u.y * p1 + v.y * p3, u.z * p1 + v.z * p3};
        // The layer's offset is taken back along the new edges: an offset of 0.25 in U moves the
        // origin back by a quarter of the new U edge.
        Vec3_AddScaled(&origin, &origin, &nu, -t.e);
        Vec3_AddScaled(&origin, &origin, &nv, -t.f);
        u = nu, v = nv;
    }
    data->st_Origin = origin;
    data->st_EdgeU = u;
    data->st_EdgeV = v;
}

// Finds the texture (and its rectangle) the surface ripples in this draw.
void LocateRippleTexture(MDF_tdst_RippleTextureData *data) {
    const OBJ_tdst_Visual *visual = data->pst_Owner ? OBJ_pst_GetVisual(data->pst_Owner) : nullptr;
    // Without a visual, a material or a layer, the texture found in an earlier draw stays in
    // force.
    if (!visual || !visual->pst_Material) return;
    Material *material =
        Material_GetSubMaterialData(static_cast<GraphicObject *>(visual->pst_Material), data->l_SubMaterial);
    if (!material || !material->pst_FirstLayer) return;
    MaterialLayer *layer = material->pst_FirstLayer;
    // Stops at the last layer when the material has fewer than the number asked for.
    for (int32_t n = 0; n < data->l_Layer && layer->pst_Next; ++n) layer = layer->pst_Next;
    PlaceRippleRectangle(data, layer);
    int32_t number = layer->w_Texture;
    if (number == -1) return;
    // For a paletted entry the finished picture goes to the entry itself, while the field takes
    // its size from the texture that the entry names in w_Param2.
    if (const TEX_tdst_Texture *entry = TEX_List_GetTexture(int16_t(number)); entry && (entry->uw_Flags & TEX_C_Paletted)) {
        data->l_TargetTexture = number;
        number = entry->w_Param2;
        if (number == -1) return;
    }
    // Taken before the state and the number are updated below, so the size error is logged when
    // the texture changes and not at each draw.
    const bool changed = !(data->ul_State & MDF_C_Ripple_TextureFound) || number != data->l_Texture;
    // The field has the old texture's size and StepRippleField builds one only when there is none,
    // so it must go before the number changes.
    if ((data->ul_State & MDF_C_Ripple_TextureFound) && number != data->l_Texture && data->pw_Older)
        FreeRippleField(data);
    data->l_Texture = number;
    // A number without an entry leaves nothing to step, whatever was found before.
    const TEX_tdst_Texture *texture = TEX_List_GetTexture(int16_t(number));
    if (texture)
        data->ul_State |= MDF_C_Ripple_TextureFound;
    else
        data->ul_State &= ~MDF_C_Ripple_TextureFound;
    if (texture && changed && texture->w_Param1 >= kRippleMinSide && texture->w_Param2 >= kRippleMinSide &&
        !RippleFieldFits(texture->w_Param1, texture->w_Param2))
        LOG_Printf("[Error] MDF_RippleTexture: texture %d of %d x %d is too large to ripple\n", number,
                   texture->w_Param1, texture->w_Param2);
}

// The remainder of a negative number is negative in C++, hence the added size: -3 in 64 gives 61,
// and 64 gives 0. The size must be above zero.
int32_t RippleWrap(int32_t n, int32_t size) { return (n % size + size) % size; }

// Splashes rings of 3, 5, 7 and 9 cells around (X, Y), wrapping at the edges.
void RippleSplash(MDF_tdst_RippleTextureData *s, int32_t x, int32_t y) {
    const int32_t w = s->l_Width, h = s->l_Height;
    // Each pass fills a whole square, so the squares overlap: the inner 3 x 3 cells are hit four
    // times and change by 1024, the outermost ring by 256. In a field narrower than 9 cells the
    // wrapping hits some cells more often.
    for (int32_t r = 1; r <= 4; ++r)
        for (int32_t j = 0; j <= 2 * r; ++j)
            for (int32_t i = 0; i <= 2 * r; ++i) {
                const int32_t cell = RippleWrap(y - r + j, h) * w + RippleWrap(x - r + i, w);
                // The two fields are pushed in opposite directions. The sum is made unsigned so
                // that a cell pushed past the 16-bit range wraps instead of overflowing a signed
                // value.
                s->pw_Older[cell] = int16_t(uint16_t(s->pw_Older[cell]) + 256u);
                s->pw_Newer[cell] = int16_t(uint16_t(s->pw_Newer[cell]) - 256u);
            }
}

} // namespace

int16_t *MDF_ClearMaskedCells(MDF_tdst_RippleTextureData *data) {
    // Null means that there is no mask. With one, the older field is returned even if the mask
    // does not fit it and nothing was cleared, and that is null before a field is built.
    if (!data->puc_MaskRows) return nullptr;
    int16_t *cells = data->pw_Older;
    if (RippleMaskFits(data))
        WalkRippleMask(data, [&](uint32_t y, uint32_t x) { cells[y * uint32_t(data->l_Width) + x] = 0; });
    return cells;
}

void MDF_RippleTexture_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *data = static_cast<MDF_tdst_RippleTextureData *>(Mem_AllocZeroed(sizeof(MDF_tdst_RippleTextureData)));
    modifier->p_Data = data;
    data->pst_Owner = owner;
    if (!source) {
        BuildRippleColours();
        return;
    }
    // The copy owns its mask; field, picture and list place come with its own draws.
    const auto *from = static_cast<const MDF_tdst_RippleTextureData *>(source);
    data->l_SubMaterial = from->l_SubMaterial;
    data->l_Layer = from->l_Layer;
    // The count is taken only with its array, so the copy cannot end up with a count and no bytes
    // behind it.
    data->ul_MaskRowCount = from->puc_MaskRows ? from->ul_MaskRowCount : 0;
    data->ul_MaskCellCount = from->puc_MaskColumns ? from->ul_MaskCellCount : 0;
    data->puc_MaskRows = CopyRippleBytes(from->puc_MaskRows, data->ul_MaskRowCount);
    data->puc_MaskColumns = CopyRippleBytes(from->puc_MaskColumns, data->ul_MaskCellCount);
}

uint32_t MDF_RippleTexture_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    MDF_tdst_RippleTextureData *data = RippleData(modifier);
    const uint8_t *start = cursor->pc_Pos;
    BuildRippleColours();
    // Unlinking has to come before the data is cleared: clearing a node still in the list would
    // wipe its link and cut off every surface behind it.
    RippleUnlink(data);
    FreeRippleField(data);
    FreeRippleMask(data);
    *data = {};
    data->pst_Owner = modifier->pst_GO;
    if (LOA_Remaining(cursor) < 8) {
        MDF_RefusePayload(cursor, "ripple texture payload shorter than its 8 bytes");
        return MDF_Consumed(cursor, start);
    }
    // The first word is read past and not used. A zero second word means that no mask follows.
    LOA_ReadULong(cursor, 0);
    if (!LOA_ReadULong(cursor, 0)) return MDF_Consumed(cursor, start);
    const uint32_t rows = LOA_ReadULong(cursor, 0);
    // The count is checked against the bytes left before anything is copied, so the copies further
    // down stay inside the payload.
    if (cursor->b_Failed || !Fits(cursor, rows, 1)) {
        MDF_RefusePayload(cursor, "ripple texture mask rows past the payload");
        return MDF_Consumed(cursor, start);
    }
    const uint8_t *rowBytes = cursor->pc_Pos;
    // Read without a destination, just to move the cursor on; the bytes are copied from the saved
    // position once both counts have passed.
    LOA_ReadData(cursor, nullptr, rows, 0);
    const uint32_t cells = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed || !Fits(cursor, cells, 1)) {
        MDF_RefusePayload(cursor, "ripple texture mask columns past the payload");
        return MDF_Consumed(cursor, start);
    }
    data->ul_MaskRowCount = rows;
    data->ul_MaskCellCount = cells;
    data->puc_MaskRows = CopyRippleBytes(rowBytes, rows);
    data->puc_MaskColumns = CopyRippleBytes(cursor->pc_Pos, cells);
    LOA_ReadData(cursor, nullptr, cells, 0);
    uint32_t named = 0;
    for (uint32_t y = 0; y < rows; ++y) named += data->puc_MaskRows[y];
    // Such a mask is kept: the walk stops at the last cell it has, so only the cells past it go
    // unmasked.
    if (named > cells)
        LOG_Printf("[Error] MDF_RippleTexture: the mask's rows name %u cells of its %u; cut there\n", named, cells);
    return MDF_Consumed(cursor, start);
}

void MDF_RippleTexture_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_RippleTextureData *data = RippleData(modifier);
    if (!data) return;
    // Comes first, or MDF_RippleTexture_StepAll would follow a freed node at the next view.
    RippleUnlink(data);
    FreeRippleField(data);
    FreeRippleMask(data);
    Mem_Free(data);
    modifier->p_Data = nullptr;
}

void MDF_RippleTexture_Unapply(MDF_tdst_Modifier *modifier, void *) {
    MDF_tdst_RippleTextureData *data = RippleData(modifier);
    // Linking a surface that is already in the list would make the list loop back on itself; the
    // active flag prevents that when it is drawn several times before a step.
    if (!(data->ul_State & MDF_C_Ripple_Active)) {
        data->pst_NextActive = MDF_gpst_RippleTextureList;
        MDF_gpst_RippleTextureList = data;
        data->ul_State |= MDF_C_Ripple_Active;
    }
    // This mark keeps the surface in the list through the next MDF_RippleTexture_StepAll, which
    // takes it off again. Several draws in between still make a single step.
    data->ul_State |= MDF_C_Ripple_Drawn;
    LocateRippleTexture(data);
}

void MDF_RippleTexture_StepAll() {
    for (MDF_tdst_RippleTextureData **link = &MDF_gpst_RippleTextureList; *link;) {
        MDF_tdst_RippleTextureData *data = *link;
        if (data->ul_State & MDF_C_Ripple_Drawn) {
            StepRippleField(data);
            data->ul_State = (data->ul_State & ~MDF_C_Ripple_Drawn) | MDF_C_Ripple_Stepped;
            link = &data->pst_NextActive;
        } else {
            // Not drawn since the last step, so it leaves the list. Its field is kept and the
            // ripples carry on from there when it is drawn again. The link stays where it is, as
            // it now points to the next surface.
            data->ul_State &= ~MDF_C_Ripple_Active;
            *link = data->pst_NextActive;
            data->pst_NextActive = nullptr;
        }
    }
}

void MDF_RippleTexture_SplashTest(OBJ_tdst_GameObject *object, void *geometry) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    const auto *g = static_cast<const Geometry *>(geometry);
    // The display's vertices are taken to be those of this object's geometry, at least l_NbPoints
    // of them.
    if (!object || !g || !display || !display->pst_Vertices || !object->pst_Matrices) return;
    if (!(object->ul_IdentityFlags & (OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_Dyna))) return;
    if (object->pst_Matrices->lType & MATH_Ci_Scale) return;
    MATH_tdst_Matrix inverse;
    // Each rectangle is brought into the object's space once, which spares transforming every
    // vertex into the world. Objects with a scale were turned away above.
    Matrix_Invert(&inverse, object->pst_Matrices);
    for (MDF_tdst_RippleTextureData *s = MDF_gpst_RippleTextureList; s; s = s->pst_NextActive) {
        // A surface does not splash itself, and one without a field has nothing to disturb yet.
        if (s->pst_Owner == object || !s->pw_Older) continue;
        MATH_tdst_Vector o, u, v, n;
        Matrix_TransformVertex(&o, &inverse, &s->st_Origin);
        Matrix_TransformVector(&u, &inverse, &s->st_EdgeU);
        Matrix_TransformVector(&v, &inverse, &s->st_EdgeV);
        Vec3_Cross(&n, &u, &v);
        const float uu = Vec3_SquaredLength(&u), vv = Vec3_SquaredLength(&v);
        // A rectangle never placed (or flat) has no plane to splash.
        if (uu == 0.0f || vv == 0.0f || Vec3_SquaredLength(&n) == 0.0f) continue;
        Vec3_NormalizeInPlace(&n);
        // Dividing by the squared length makes a dot product give the position along the edge from
        // 0 to 1. On an edge 4 long, a vertex 3 units along gives 3 * 4 / 16 = 0.75.
        Vec3_Scale(&u, 1.0f / uu);
        Vec3_Scale(&v, 1.0f / vv);
        int32_t k = 0;
        float sumA = 0.0f, sumB = 0.0f;
        for (int32_t i = 0; i < g->l_NbPoints; ++i) {
            MATH_tdst_Vector d;
            Vec3_Sub(&d, &display->pst_Vertices[i], &o);
            const float h = Vec3_Dot(&d, &n), a = Vec3_Dot(&d, &u), b = Vec3_Dot(&d, &v);
            if (h * h >= kRippleNearPlane || !(a > 0.0f && a < 1.0f && b > 0.0f && b < 1.0f)) continue;
            ++k;
            sumA += a;
            sumB += b;
        }
        if (!k) continue;
        // All touching vertices make one splash at their average position: an average of 0.25 on a
        // field 64 cells wide falls on column 16.
        RippleSplash(s, int32_t(float(s->l_Width) * (sumA / float(k))), int32_t(float(s->l_Height) * (sumB / float(k))));
    }
}
