// The flat screen-space effect types: the screen panel (23), a rectangle in
// one of six shapes drawn with the owner's material; the screen text (19),
// one string of the owner's text copied letter by letter and shown for five
// seconds; and the cell grid (7), up to 8 x 8 coloured cells. Each builds its
// vertices in pixels of the display camera's viewport and turns them into
// world points just in front of the camera. Records in field order; the
// parameter numbers that write each field are in effect_types.cpp.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct DisplayCamera;
struct GEO_tdst_UV;
struct OBJ_tdst_GameObject;
struct SpecialEffect;

// Selectors of the panel's B besides sub-material indices.
constexpr int32_t EffectScreenPanel_C_None = -1;
constexpr int32_t EffectScreenPanel_C_BevelledBar = -2;
constexpr int32_t EffectScreenPanel_C_DimmedBox = -3;
constexpr int32_t EffectScreenPanel_C_CentredBox = -4;
constexpr int32_t EffectScreenPanel_C_BoxAtPoint = -5;

struct EffectScreenPanel {
    float f_X, f_Y;           // 23000, 23001: top left (the centre for B = -5), viewport fractions
    float f_Width, f_Height;  // 23002, 23003: viewport fractions
    float f_Fill;             // 23004: gauge and cut level, 0..1
    float f_Alpha;            // 23005: 1.0
    int32_t l_A;              // 23100: sub-material of the main shape, -1 none
    int32_t l_B;              // 23101: shape selector or second sub-material, -1
    OBJ_tdst_GameObject *pst_Owner; // draws with its visual's material; not owned
};

constexpr float EffectScreenText_C_ShowTime = 5.0f;
constexpr float EffectScreenText_C_Depth = 0.06f;

struct EffectScreenText {
    int32_t l_LetterCount;
    uint32_t ul_TopColor;    // 19101: -1
    uint32_t ul_BottomColor; // 19102: 0xFFFFFF00
    float f_TimeLeft;        // 5.0, running from the first frame with letters
    OBJ_tdst_GameObject *pst_Owner; // not owned
    MATH_tdst_Vector *dst_Position; // four per letter: viewport fractions and depth
    GEO_tdst_UV *dst_UV;            // four per letter
};

constexpr int EffectCellGrid_C_Size = 8;

struct EffectCellGrid {
    int16_t w_Unused;                           // 7100
    int8_t c_Rows, c_Columns;                   // 7101, 7102: 8 each, drawn as 0..8
    uint32_t aul_Color[EffectCellGrid_C_Size];  // 7103-7110: the palette, -1 each
    MATH_tdst_Vector st_Position;               // 7200: top left in viewport fractions, depth
    float af_RowHeight[EffectCellGrid_C_Size];  // 7201: viewport fractions, 0.1 each
    float af_ColumnWidth[EffectCellGrid_C_Size]; // 7202: 0.1 each
    uint8_t auc_Cell[EffectCellGrid_C_Size * EffectCellGrid_C_Size]; // 7203: palette slot, row x 8 + column
};

// Pixel points with a depth become world points through the camera.
void Effect_ScreenToWorldInPlace(const DisplayCamera *camera, MATH_tdst_Vector *points, int count);

// Never refuses; the owner may be null (then it draws nothing).
void *EffectScreenPanel_Create(OBJ_tdst_GameObject *owner);
// Always 1.
int EffectScreenPanel_Render(SpecialEffect *effect);

// Null unless the owner's visual holds a text graphic object.
void *EffectScreenText_Create(OBJ_tdst_GameObject *owner);
void EffectScreenText_Destroy(void *data);
// 0 once the show time after the first frame with letters has run out.
int EffectScreenText_Render(SpecialEffect *effect);
// 19100: the letters of string `value` of the owner's text.
void EffectScreenText_IntHook(SpecialEffect *effect, int number, int32_t value);

void *EffectCellGrid_Create();
// Always 1.
int EffectCellGrid_Render(SpecialEffect *effect);
// 7201 row heights, 7202 column widths, 7203 a cell's palette slot.
void EffectCellGrid_VectorHook(void *data, int number, const MATH_tdst_Vector *value);
