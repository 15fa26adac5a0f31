// The per-type dispatch of the special effects and the tables that route
// parameter numbers. Every type has a row of counts (floats, integers,
// vectors, objects) and descriptor rows made from offsetof over its record;
// type 3 has no record (its creation fails), so no descriptor row of its is
// ever read.
#include "graphics/effects/effect_types.h"

#include <cstddef>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_beams.h"
#include "graphics/effects/effect_element.h"
#include "graphics/effects/effect_emitters.h"
#include "graphics/effects/effect_panel.h"
#include "graphics/effects/effect_minimap.h"
#include "graphics/effects/effect_flare.h"
#include "graphics/effects/effect_ribbon.h"
#include "graphics/effects/effect_screen.h"
#include "graphics/effects/effect_small_particles.h"
#include "graphics/effects/effect_small_types.h"
#include "graphics/effects/effect_window.h"

namespace {

// One row per type, indexed by the type number itself, so the rows must stay in number order and
// the unused ends must stay in place. The accessors further down test Known before they index.
struct TypeRow {
    uint16_t uw_InitialState;
    // False for types 23 and 24 as well as for the two empty end rows.
    bool b_AutoKey;
    // Where this is false, as for the beam, the flares, the object redraw and the sun glow, a 0
    // from the render function does not count as the end.
    bool b_RenderEnds; // a render result of 0 finishes the effect
    // Indexed by the parameter kind and used as the bound when a number is looked up. A change
    // here goes together with the length of the descriptor table and the literal in its
    // static_assert: the asserts compare with plain numbers, not with this row.
    uint8_t auc_Count[4]; // floats, integers, vectors, objects
};

// Types 0 to 27; 0 and 27 are no types.
constexpr TypeRow kRows[28] = {
    {0x00, false, false, {0, 0, 0, 0}},
    {0x00, true, false, {2, 1, 3, 0}}, // 1 EffectBeam
    {0x00, true, true, {6, 3, 3, 0}}, // 2 EffectLightning
    {0x00, true, false, {7, 0, 1, 0}}, // 3 EffectNone: creation fails
    {0x00, true, false, {3, 4, 2, 0}}, // 4 EffectFlare
    {0x00, true, false, {21, 20, 2, 0}}, // 5 EffectMultiFlare (type 4's numbers)
    {0x08, true, true, {4, 4, 2, 0}}, // 6 EffectPuffs
    {0x08, true, true, {0, 11, 4, 0}}, // 7 EffectCellGrid
    {0x08, true, true, {5, 1, 1, 0}}, // 8 EffectMotionStreak
    {0x08, true, true, {11, 3, 3, 0}}, // 9 EffectStreakParticles
    {0x08, true, true, {4, 4, 2, 0}}, // 10 EffectSparkTriangles
    {0x08, true, true, {6, 2, 0, 0}}, // 11 EffectScreenTint
    {0x00, true, true, {20, 20, 20, 0}}, // 12 EffectRibbonTrail
    {0x08, true, true, {20, 20, 20, 0}}, // 13 EffectParticleEmitter
    {0x08, true, true, {12, 3, 0, 0}}, // 14 EffectScreenWindow
    {0x08, true, true, {4, 1, 0, 0}}, // 15 EffectScreenIris
    {0x00, true, true, {4, 6, 7, 0}}, // 16 EffectMinimap
    {0x01, true, false, {1, 0, 1, 0}}, // 17 EffectObjectRedraw
    {0x01, true, false, {14, 5, 1, 0}}, // 18 EffectSunGlow
    {0x09, true, true, {0, 3, 0, 0}}, // 19 EffectScreenText
    {0x0D, true, true, {4, 3, 3, 0}}, // 20 EffectWakeRings
    {0x0D, true, true, {3, 3, 2, 0}}, // 21 EffectAxialGlow
    {0x08, true, true, {6, 3, 3, 0}}, // 22 EffectDebris
    {0x00, false, true, {6, 2, 0, 0}}, // 23 EffectScreenPanel
    {0x00, false, true, {2, 0, 1, 0}}, // 24 the element effect
    {0x09, true, true, {3, 1, 0, 0}}, // 25 EffectScreenFade
    {0x09, true, true, {1, 2, 0, 2}}, // 26 the screen effect
    {0x00, false, false, {0, 0, 0, 0}},
};

// Byte position of a field inside its record. Flag bits such as Effect_C_DescHook share the same
// 16 bits, so a record must stay small enough for its positions to keep clear of them.
#define EFFECT_FIELD(record, field) int16_t(offsetof(record, field))
// Counts in four-byte words from the start of the field: word 2 of st_Position is 8 bytes further
// on, its z.
#define EFFECT_FIELD_AT(record, field, word) int16_t(offsetof(record, field) + 4 * (word))

// The place in the table is the parameter number less the first number of its kind: 8004 is entry
// 4, f_Width. 8000 to 8002 write the head one coordinate at a time, into the same bytes that
// vector 8200 writes at once.
constexpr int16_t kStreakFloats[] = {
    EFFECT_FIELD_AT(EffectMotionStreak, st_Position, 0), EFFECT_FIELD_AT(EffectMotionStreak, st_Position, 1),
    EFFECT_FIELD_AT(EffectMotionStreak, st_Position, 2), EFFECT_FIELD(EffectMotionStreak, f_Life),
    EFFECT_FIELD(EffectMotionStreak, f_Width)};
// 8100, the one integer of this type.
constexpr int16_t kStreakInts[] = {EFFECT_FIELD(EffectMotionStreak, ul_Color)};
// The head position: a vector written over the colour would also wipe the
// "no point yet" mark of the last camera-space point.
constexpr int16_t kStreakVectors[] = {EFFECT_FIELD(EffectMotionStreak, st_Position)};

// 11000 to 11004 are the five phase lengths in playing order, 11005 the extra float. f_Elapsed has
// no number, so a caller can change the lengths of a running tint but not its clock.
constexpr int16_t kTintFloats[] = {
    EFFECT_FIELD_AT(EffectScreenTint, af_Duration, 0), EFFECT_FIELD_AT(EffectScreenTint, af_Duration, 1),
    EFFECT_FIELD_AT(EffectScreenTint, af_Duration, 2), EFFECT_FIELD_AT(EffectScreenTint, af_Duration, 3),
    EFFECT_FIELD_AT(EffectScreenTint, af_Duration, 4), EFFECT_FIELD(EffectScreenTint, f_Extra)};
// The order matters: 11100 is the colour at factor 0 and 11101 the one at factor 1, so swapping
// the entries would run the tint backwards.
constexpr int16_t kTintInts[] = {EFFECT_FIELD(EffectScreenTint, ul_ColorA), EFFECT_FIELD(EffectScreenTint, ul_ColorB)};

// Keeps number 17000 valid although the redraw does not read the field.
constexpr int16_t kRedrawFloats[] = {EFFECT_FIELD(EffectObjectRedraw, f_Unused)};
// 17200 is read in three ways, by the effect's state bits: as a placement relative to the owner,
// as fractions of the view plus a depth, or as a world position.
constexpr int16_t kRedrawVectors[] = {EFFECT_FIELD(EffectObjectRedraw, st_Placement)};

// 21000 to 21002. The order follows the numbers: width, stretch limit, length.
constexpr int16_t kGlowFloats[] = {EFFECT_FIELD(EffectAxialGlow, f_Width), EFFECT_FIELD(EffectAxialGlow, f_StretchLimit),
                                   EFFECT_FIELD(EffectAxialGlow, f_Length)};
// 21100 and 21102 land in fields the glow does not read; they must stay in the table so that the
// colour keeps its number, 21101.
constexpr int16_t kGlowInts[] = {EFFECT_FIELD(EffectAxialGlow, l_Unused1), EFFECT_FIELD(EffectAxialGlow, ul_Color),
                                 EFFECT_FIELD(EffectAxialGlow, l_Unused2)};
// The glow copies position and axis from the owner's matrix once, at creation, and its render
// function does not read the matrix again. To follow a moving owner, 21200 and 21201 have to be
// written anew.
constexpr int16_t kGlowVectors[] = {EFFECT_FIELD(EffectAxialGlow, st_Position), EFFECT_FIELD(EffectAxialGlow, st_Axis)};

// 25000 to 25002. These may change while the fade runs: the alpha is worked out afresh each frame
// from the elapsed time and the three lengths.
constexpr int16_t kFadeFloats[] = {EFFECT_FIELD(EffectScreenFade, f_FadeIn), EFFECT_FIELD(EffectScreenFade, f_Hold),
                                   EFFECT_FIELD(EffectScreenFade, f_FadeOut)};
// Only the low 24 bits of a value written to 25100 last, since the fade replaces the top byte with
// its own alpha before it draws.
constexpr int16_t kFadeInts[] = {EFFECT_FIELD(EffectScreenFade, ul_Color)};

// 26000, the one float of the screen effect.
constexpr int16_t kScreenFloats[] = {EFFECT_FIELD(ScreenEffect, f_Intensity)};
// 26100 and 26101.
constexpr int16_t kScreenInts[] = {EFFECT_FIELD(ScreenEffect, l_Command), EFFECT_FIELD(ScreenEffect, l_Variant)};
// 26300 and 26301, the only object parameters in these tables. The macro counts four-byte words,
// so words 0 and 2 lie eight bytes apart, the width of one pointer in a 64-bit build.
constexpr int16_t kScreenObjects[] = {EFFECT_FIELD_AT(ScreenEffect, apst_Objects, 0),
                                      EFFECT_FIELD_AT(ScreenEffect, apst_Objects, 2)};

// The hook bit with no position: the type's hook has to tell its parameters apart by their number.
constexpr int16_t kHook = Effect_C_DescHook;

// 1000 and 1001.
constexpr int16_t kBeamFloats[] = {EFFECT_FIELD(EffectBeam, f_HalfWidth), EFFECT_FIELD(EffectBeam, f_CapLength)};
constexpr int16_t kBeamInts[] = {EFFECT_FIELD(EffectBeam, ul_Color)};
// 1200 to 1202: both ends of the beam, then its side axis.
constexpr int16_t kBeamVectors[] = {EFFECT_FIELD(EffectBeam, st_Start), EFFECT_FIELD(EffectBeam, st_End),
                                    EFFECT_FIELD(EffectBeam, st_SideAxis)};

// 2000 to 2005. f_Time sits in the middle of the row, at 2002, so the clock of the bolt can be set
// like any other parameter.
constexpr int16_t kBoltFloats[] = {EFFECT_FIELD(EffectLightning, f_HalfWidth), EFFECT_FIELD(EffectLightning, f_Amplitude),
                                   EFFECT_FIELD(EffectLightning, f_Time),      EFFECT_FIELD(EffectLightning, f_GrowTime),
                                   EFFECT_FIELD(EffectLightning, f_FadeStart), EFFECT_FIELD(EffectLightning, f_EndTime)};
// 2100 to 2102. The point count is a plain store into the record, with no hook told of the change.
constexpr int16_t kBoltInts[] = {EFFECT_FIELD(EffectLightning, l_PointCount), EFFECT_FIELD(EffectLightning, l_Options),
                                 EFFECT_FIELD(EffectLightning, ul_Color)};
constexpr int16_t kBoltVectors[] = {EFFECT_FIELD(EffectLightning, st_Start), EFFECT_FIELD(EffectLightning, st_End),
                                    EFFECT_FIELD(EffectLightning, st_Up)};

// 6000 to 6003, plain stores into the record that all the puffs share, not into single puffs.
constexpr int16_t kPuffFloats[] = {EFFECT_FIELD(EffectPuffs, f_Life), EFFECT_FIELD(EffectPuffs, f_Damping),
                                   EFFECT_FIELD(EffectPuffs, f_StartSize), EFFECT_FIELD(EffectPuffs, f_EndSize)};
// 6100 and 6103 go to EffectPuffs_IntHook, while the two colours between them are stored straight
// into the record. The capacity needs the hook because lowering it drops the puffs past it.
constexpr int16_t kPuffInts[] = {kHook, EFFECT_FIELD(EffectPuffs, ul_StartColor), EFFECT_FIELD(EffectPuffs, ul_EndColor),
                                 kHook};
// 6200 and 6201 are plain stores: they set where the next puff starts and how it moves, and leave
// the array of puffs alone.
constexpr int16_t kPuffVectors[] = {EFFECT_FIELD(EffectPuffs, st_Position), EFFECT_FIELD(EffectPuffs, st_Velocity)};

// 9000 to 9010, eleven entries. The minimum of each range comes just before its maximum: speed at
// 9001 and 9002, life at 9005 and 9006, fade at 9009 and 9010.
constexpr int16_t kStreakParticleFloats[] = {
    EFFECT_FIELD(EffectStreakParticles, f_ConeAngle), EFFECT_FIELD(EffectStreakParticles, f_SpeedMin),
    EFFECT_FIELD(EffectStreakParticles, f_SpeedMax),  EFFECT_FIELD(EffectStreakParticles, f_Damping),
    EFFECT_FIELD(EffectStreakParticles, f_MaxWidth),  EFFECT_FIELD(EffectStreakParticles, f_LifeMin),
    EFFECT_FIELD(EffectStreakParticles, f_LifeMax),   EFFECT_FIELD(EffectStreakParticles, f_Stretch),
    EFFECT_FIELD(EffectStreakParticles, f_Interval),  EFFECT_FIELD(EffectStreakParticles, f_FadeMin),
    EFFECT_FIELD(EffectStreakParticles, f_FadeMax)};
// 9100 is a plain store, unlike the capacities of types 6 and 20, which go through a hook: this
// record keeps l_Allocated apart from the capacity asked for.
constexpr int16_t kStreakParticleInts[] = {EFFECT_FIELD(EffectStreakParticles, l_Capacity),
                                           EFFECT_FIELD(EffectStreakParticles, ul_Color),
                                           EFFECT_FIELD(EffectStreakParticles, l_Options)};
// 9200 to 9202.
constexpr int16_t kStreakParticleVectors[] = {EFFECT_FIELD(EffectStreakParticles, st_Position),
                                              EFFECT_FIELD(EffectStreakParticles, st_Direction),
                                              EFFECT_FIELD(EffectStreakParticles, st_Acceleration)};

// Spark hooks carry the position of the spark field they write.
#define SPARK_HOOK(field) int16_t(Effect_C_DescHook | offsetof(EffectSpark, field))
// These positions count from the start of one EffectSpark, not of the EffectSparkTriangles record
// in p_Data, so they are no use without the hook. For 10001 the position is that of f_StartSize:
// 28, after two vectors of three floats and f_Life.
constexpr int16_t kSparkFloats[] = {SPARK_HOOK(f_Life), SPARK_HOOK(f_StartSize), SPARK_HOOK(f_EndSize),
                                    SPARK_HOOK(f_Width)};
// The row mixes both records: 10100 and 10101 are stored in the set itself, 10102 is a bare hook
// known by its number, and 10103 carries the position of a spark's colour.
constexpr int16_t kSparkInts[] = {EFFECT_FIELD(EffectSparkTriangles, l_Capacity),
                                  EFFECT_FIELD(EffectSparkTriangles, l_Unused), kHook, SPARK_HOOK(ul_Color)};
// st_Position is the first field of a spark, so its entry comes out equal to the bare kHook; the
// vector hook takes that position 0 as the field to write.
constexpr int16_t kSparkVectors[] = {SPARK_HOOK(st_Position), SPARK_HOOK(st_Velocity)};
#undef SPARK_HOOK

// 20000 to 20003. A negative value in 20002 turns the dropping of rings off.
constexpr int16_t kWakeFloats[] = {EFFECT_FIELD(EffectWakeRings, f_Life), EFFECT_FIELD(EffectWakeRings, f_Growth),
                                   EFFECT_FIELD(EffectWakeRings, f_Interval), EFFECT_FIELD(EffectWakeRings, f_DriftSpeed)};
// 20100 goes to EffectWakeRings_IntHook, since a new capacity concerns the array of rings too; the
// two colours are plain stores.
constexpr int16_t kWakeInts[] = {kHook, EFFECT_FIELD(EffectWakeRings, ul_YoungColor),
                                 EFFECT_FIELD(EffectWakeRings, ul_OldColor)};
constexpr int16_t kWakeVectors[] = {EFFECT_FIELD(EffectWakeRings, st_Position), EFFECT_FIELD(EffectWakeRings, st_AxisA),
                                    EFFECT_FIELD(EffectWakeRings, st_AxisB)};

// 23000 to 23005: the place and size of the panel come first, then its fill and alpha.
constexpr int16_t kPanelFloats[] = {EFFECT_FIELD(EffectScreenPanel, f_X),      EFFECT_FIELD(EffectScreenPanel, f_Y),
                                    EFFECT_FIELD(EffectScreenPanel, f_Width),  EFFECT_FIELD(EffectScreenPanel, f_Height),
                                    EFFECT_FIELD(EffectScreenPanel, f_Fill),   EFFECT_FIELD(EffectScreenPanel, f_Alpha)};
constexpr int16_t kPanelInts[] = {EFFECT_FIELD(EffectScreenPanel, l_A), EFFECT_FIELD(EffectScreenPanel, l_B)};

// 19100 goes to EffectScreenText_IntHook; the two colours at 19101 and 19102 are stored directly.
constexpr int16_t kTextInts[] = {kHook, EFFECT_FIELD(EffectScreenText, ul_TopColor),
                                 EFFECT_FIELD(EffectScreenText, ul_BottomColor)};

// 7100 to 7110. The half and byte bits narrow the store to the size of the field: a full four-byte
// store at c_Rows would spill over the bytes after it. The eight colours follow as plain words, so
// colour i is 7103 + i.
constexpr int16_t kGridInts[] = {
    int16_t(Effect_C_DescHalf | offsetof(EffectCellGrid, w_Unused)),
    int16_t(Effect_C_DescByte | offsetof(EffectCellGrid, c_Rows)),
    int16_t(Effect_C_DescByte | offsetof(EffectCellGrid, c_Columns)),
    EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 0), EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 1),
    EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 2), EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 3),
    EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 4), EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 5),
    EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 6), EFFECT_FIELD_AT(EffectCellGrid, aul_Color, 7)};
// 7200 is stored directly; 7201 to 7203 go to EffectCellGrid_VectorHook, which tells them apart by
// number.
constexpr int16_t kGridVectors[] = {EFFECT_FIELD(EffectCellGrid, st_Position), kHook, kHook, kHook};
// 14000 to 14011: four edges, three times, then the two insets, the two arm lengths and the
// thickness.
constexpr int16_t kWindowFloats[] = {
    EFFECT_FIELD(EffectScreenWindow, f_X0),          EFFECT_FIELD(EffectScreenWindow, f_Y0),
    EFFECT_FIELD(EffectScreenWindow, f_X1),          EFFECT_FIELD(EffectScreenWindow, f_Y1),
    EFFECT_FIELD(EffectScreenWindow, f_Delay),       EFFECT_FIELD(EffectScreenWindow, f_MoveInTime),
    EFFECT_FIELD(EffectScreenWindow, f_MoveOutTime), EFFECT_FIELD(EffectScreenWindow, f_InsetX),
    EFFECT_FIELD(EffectScreenWindow, f_InsetY),      EFFECT_FIELD(EffectScreenWindow, f_ArmX),
    EFFECT_FIELD(EffectScreenWindow, f_ArmY),        EFFECT_FIELD(EffectScreenWindow, f_Thickness)};
constexpr int16_t kWindowInts[] = {EFFECT_FIELD(EffectScreenWindow, ul_Flags), EFFECT_FIELD(EffectScreenWindow, ul_Color),
                                   EFFECT_FIELD(EffectScreenWindow, ul_BorderColor)};

// 15000 to 15003, one length for each of the four entries of af_Duration.
constexpr int16_t kIrisFloats[] = {
    EFFECT_FIELD_AT(EffectScreenIris, af_Duration, 0), EFFECT_FIELD_AT(EffectScreenIris, af_Duration, 1),
    EFFECT_FIELD_AT(EffectScreenIris, af_Duration, 2), EFFECT_FIELD_AT(EffectScreenIris, af_Duration, 3)};
constexpr int16_t kIrisInts[] = {EFFECT_FIELD(EffectScreenIris, ul_Color)};

// 16000 to 16003.
constexpr int16_t kMinimapFloats[] = {EFFECT_FIELD(EffectMinimap, f_Zoom), EFFECT_FIELD(EffectMinimap, f_BlinkPeriod),
                                      EFFECT_FIELD(EffectMinimap, f_OpenTime), EFFECT_FIELD(EffectMinimap, f_TimeLeft)};
// 16100-16102 switch the map through its hook; the rotation and flashing room are bytes.
constexpr int16_t kMinimapInts[] = {kHook, kHook, kHook, EFFECT_FIELD(EffectMinimap, ul_RoomMask),
                                    int16_t(Effect_C_DescByte | offsetof(EffectMinimap, c_Rotation)),
                                    int16_t(Effect_C_DescByte | offsetof(EffectMinimap, c_FlashingRoom))};
// 16200 to 16206. The second pair of corners comes last, at 16205 and 16206, away from the first
// pair at 16200 and 16201.
constexpr int16_t kMinimapVectors[] = {
    EFFECT_FIELD(EffectMinimap, st_CornerA),    EFFECT_FIELD(EffectMinimap, st_CornerB),
    EFFECT_FIELD(EffectMinimap, st_WorldOrigin), EFFECT_FIELD(EffectMinimap, st_WorldSize),
    EFFECT_FIELD(EffectMinimap, st_IconCentre), EFFECT_FIELD(EffectMinimap, st_BigCornerA),
    EFFECT_FIELD(EffectMinimap, st_BigCornerB)};
#define FLARE_FIELD(field) EFFECT_FIELD(EffectFlare, st_Core.field)
// Expands to nine entries, words 0 to 8 of an array, so a table using it grows by nine numbers at
// a time.
#define FLARE_FIELDS_AT(record, field)                                                                                  \
    EFFECT_FIELD_AT(record, field, 0), EFFECT_FIELD_AT(record, field, 1), EFFECT_FIELD_AT(record, field, 2),            \
        EFFECT_FIELD_AT(record, field, 3), EFFECT_FIELD_AT(record, field, 4), EFFECT_FIELD_AT(record, field, 5),        \
        EFFECT_FIELD_AT(record, field, 6), EFFECT_FIELD_AT(record, field, 7), EFFECT_FIELD_AT(record, field, 8)
// Both forms start with the same core, so the core's positions serve both.
static_assert(offsetof(EffectFlare, st_Core) == 0 && offsetof(EffectMultiFlare, st_Core) == 0);
// 4000 to 4002, for type 4; type 5 has its own table, which starts with the same three fields.
constexpr int16_t kFlareFloats[] = {FLARE_FIELD(f_Size), FLARE_FIELD(f_FadeTime), FLARE_FIELD(f_SampleRadius)};
// 4100 writes the low 16 bits of the flag word.
constexpr int16_t kFlareInts[] = {int16_t(Effect_C_DescHalf | FLARE_FIELD(ul_Flags)), FLARE_FIELD(l_MaterialIndex),
                                  EFFECT_FIELD(EffectFlare, ul_Color), EFFECT_FIELD(EffectFlare, ul_Color2)};
// 4200 and 4201. Type 5 uses this very table, which works because only core fields are in it.
constexpr int16_t kFlareVectors[] = {FLARE_FIELD(st_Position), FLARE_FIELD(st_SpriteOffset)};
// 3 core floats + 9 positions + 9 sizes = 21 entries. Element i has its position at 4003 + i and
// its size at 4012 + i, so the size of the third element, i = 2, is 4014.
constexpr int16_t kMultiFlareFloats[] = {FLARE_FIELD(f_Size), FLARE_FIELD(f_FadeTime), FLARE_FIELD(f_SampleRadius),
                                         FLARE_FIELDS_AT(EffectMultiFlare, af_ElementPosition),
                                         FLARE_FIELDS_AT(EffectMultiFlare, af_ElementSize)};
// The ninth colour has no number: 4119 is handled by no hook.
constexpr int16_t kMultiFlareInts[] = {kFlareInts[0],
                                       kFlareInts[1],
                                       FLARE_FIELDS_AT(EffectMultiFlare, al_ElementMaterial),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 0),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 1),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 2),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 3),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 4),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 5),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 6),
                                       EFFECT_FIELD_AT(EffectMultiFlare, aul_ElementColor, 7),
                                       kHook};
#undef FLARE_FIELD
#undef FLARE_FIELDS_AT

// 18000 to 18013. The long rays take the first five, the short rays the next five in the same
// order: jitter, length range, width range.
constexpr int16_t kSunGlowFloats[] = {
    EFFECT_FIELD(EffectSunGlow, f_LongJitter),    EFFECT_FIELD(EffectSunGlow, f_LongMin),
    EFFECT_FIELD(EffectSunGlow, f_LongMax),       EFFECT_FIELD(EffectSunGlow, f_LongWidthMin),
    EFFECT_FIELD(EffectSunGlow, f_LongWidthMax),  EFFECT_FIELD(EffectSunGlow, f_ShortJitter),
    EFFECT_FIELD(EffectSunGlow, f_ShortMin),      EFFECT_FIELD(EffectSunGlow, f_ShortMax),
    EFFECT_FIELD(EffectSunGlow, f_ShortWidthMin), EFFECT_FIELD(EffectSunGlow, f_ShortWidthMax),
    EFFECT_FIELD(EffectSunGlow, f_TipExtension),  EFFECT_FIELD(EffectSunGlow, f_SampleRadius),
    EFFECT_FIELD(EffectSunGlow, f_SmoothingTime), EFFECT_FIELD(EffectSunGlow, f_DisplayDistance)};
// 18100 rebuilds the rays.
constexpr int16_t kSunGlowInts[] = {kHook, EFFECT_FIELD(EffectSunGlow, l_RayCount), EFFECT_FIELD(EffectSunGlow, ul_Color),
                                    EFFECT_FIELD(EffectSunGlow, l_Flags),
                                    int16_t(Effect_C_DescByte | EFFECT_FIELD(EffectSunGlow, c_Hidden))};
// 18200.
constexpr int16_t kSunGlowVectors[] = {EFFECT_FIELD(EffectSunGlow, st_Position)};

// 24000 and 24001. The alpha is the second number; the first goes to the spare field.
constexpr int16_t kElementFloats[] = {EFFECT_FIELD(ElementEffect, f_Spare), EFFECT_FIELD(ElementEffect, f_Alpha)};
constexpr int16_t kElementVectors[] = {EFFECT_FIELD(ElementEffect, st_Position)};

// Types whose every parameter of a kind goes through their hook.
constexpr int16_t kHooks[20] = {Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook,
                                Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook,
                                Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook,
                                Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook,
                                Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook, Effect_C_DescHook};

#undef EFFECT_FIELD
#undef EFFECT_FIELD_AT

// Descriptor rows of the types, by kind; null: no parameter of that kind.
const int16_t *Descriptors(int kind, int type) {
    // A null answer makes EffectType_Descriptor refuse the number. Where a table is given, it must
    // have as many entries as the type's row in kRows counts for that kind, since the caller
    // checks the index against that count only.
    switch (type) {
    case 8: return kind == Effect_C_ParamFloat ? kStreakFloats : kind == Effect_C_ParamInt ? kStreakInts
                   : kind == Effect_C_ParamVector ? kStreakVectors : nullptr;
    case 11: return kind == Effect_C_ParamFloat ? kTintFloats : kind == Effect_C_ParamInt ? kTintInts : nullptr;
    case 1: return kind == Effect_C_ParamFloat ? kBeamFloats : kind == Effect_C_ParamInt ? kBeamInts
                   : kind == Effect_C_ParamVector ? kBeamVectors : nullptr;
    case 2: return kind == Effect_C_ParamFloat ? kBoltFloats : kind == Effect_C_ParamInt ? kBoltInts
                   : kind == Effect_C_ParamVector ? kBoltVectors : nullptr;
    case 4: return kind == Effect_C_ParamFloat ? kFlareFloats : kind == Effect_C_ParamInt ? kFlareInts
                   : kind == Effect_C_ParamVector ? kFlareVectors : nullptr;
    // Shares the vectors with type 4 but not the integers, so one number can mean two things: 4102
    // is ul_Color in type 4 and the first element's material here. After the two core integers
    // come nine materials, 4102 to 4110, eight colours, 4111 to 4118, and the hook entry 4119.
    case 5: return kind == Effect_C_ParamFloat ? kMultiFlareFloats : kind == Effect_C_ParamInt ? kMultiFlareInts
                   : kind == Effect_C_ParamVector ? kFlareVectors : nullptr;
    case 6: return kind == Effect_C_ParamFloat ? kPuffFloats : kind == Effect_C_ParamInt ? kPuffInts
                   : kind == Effect_C_ParamVector ? kPuffVectors : nullptr;
    case 9: return kind == Effect_C_ParamFloat ? kStreakParticleFloats : kind == Effect_C_ParamInt ? kStreakParticleInts
                   : kind == Effect_C_ParamVector ? kStreakParticleVectors : nullptr;
    case 10: return kind == Effect_C_ParamFloat ? kSparkFloats : kind == Effect_C_ParamInt ? kSparkInts
                    : kind == Effect_C_ParamVector ? kSparkVectors : nullptr;
    // One table of 20 hook entries serves floats, integers and vectors alike. Types 12 and 13 use
    // its full length; type 22 stops earlier, at the 6, 3 and 3 of its row. A count above 20 in
    // kRows would read past the table.
    case 12: case 13: case 22: return kind == Effect_C_ParamObject ? nullptr : kHooks;
    case 20: return kind == Effect_C_ParamFloat ? kWakeFloats : kind == Effect_C_ParamInt ? kWakeInts
                    : kind == Effect_C_ParamVector ? kWakeVectors : nullptr;
    case 14: return kind == Effect_C_ParamFloat ? kWindowFloats : kind == Effect_C_ParamInt ? kWindowInts : nullptr;
    case 15: return kind == Effect_C_ParamFloat ? kIrisFloats : kind == Effect_C_ParamInt ? kIrisInts : nullptr;
    case 16: return kind == Effect_C_ParamFloat ? kMinimapFloats : kind == Effect_C_ParamInt ? kMinimapInts
                    : kind == Effect_C_ParamVector ? kMinimapVectors : nullptr;
    case 18: return kind == Effect_C_ParamFloat ? kSunGlowFloats : kind == Effect_C_ParamInt ? kSunGlowInts
                    : kind == Effect_C_ParamVector ? kSunGlowVectors : nullptr;
    case 17: return kind == Effect_C_ParamFloat ? kRedrawFloats : kind == Effect_C_ParamVector ? kRedrawVectors : nullptr;
    case 21: return kind == Effect_C_ParamFloat ? kGlowFloats : kind == Effect_C_ParamInt ? kGlowInts
                    : kind == Effect_C_ParamVector ? kGlowVectors : nullptr;
    // No floats here, in line with the float count of 0 in the row of type 7.
    case 7: return kind == Effect_C_ParamInt ? kGridInts : kind == Effect_C_ParamVector ? kGridVectors : nullptr;
    case 19: return kind == Effect_C_ParamInt ? kTextInts : nullptr;
    case 23: return kind == Effect_C_ParamFloat ? kPanelFloats : kind == Effect_C_ParamInt ? kPanelInts : nullptr;
    case 24: return kind == Effect_C_ParamFloat ? kElementFloats : kind == Effect_C_ParamVector ? kElementVectors
                    : nullptr;
    case 25: return kind == Effect_C_ParamFloat ? kFadeFloats : kind == Effect_C_ParamInt ? kFadeInts : nullptr;
    case 26: return kind == Effect_C_ParamFloat ? kScreenFloats : kind == Effect_C_ParamInt ? kScreenInts
                    : kind == Effect_C_ParamObject ? kScreenObjects : nullptr;
    // Type 3 ends up here. Its row counts 7 floats and 1 vector, so its numbers pass the range
    // check and are refused through this null instead.
    default: return nullptr;
    }
}

// Stands in front of each read of kRows, so that a type number out of range does not index outside
// the table.
bool Known(int type) { return type >= Effect_C_FirstType && type <= Effect_C_LastType; }

} // namespace

// The rows count what the numbering allows; a type's descriptor rows
// hold exactly that many entries.
static_assert(sizeof kStreakFloats / 2 == 5 && sizeof kStreakInts / 2 == 1 && sizeof kStreakVectors / 2 == 1);
// An entry is an int16_t of 2 bytes, so the size halved is the number of entries: kTintFloats has
// 12 bytes and so 6 entries, the 6 floats in the row of type 11.
static_assert(sizeof kTintFloats / 2 == 6 && sizeof kTintInts / 2 == 2);
static_assert(sizeof kRedrawFloats / 2 == 1 && sizeof kRedrawVectors / 2 == 1);
static_assert(sizeof kGlowFloats / 2 == 3 && sizeof kGlowInts / 2 == 3 && sizeof kGlowVectors / 2 == 2);
static_assert(sizeof kFadeFloats / 2 == 3 && sizeof kFadeInts / 2 == 1);
static_assert(sizeof kScreenFloats / 2 == 1 && sizeof kScreenInts / 2 == 2 && sizeof kScreenObjects / 2 == 2);
static_assert(sizeof kBeamFloats / 2 == 2 && sizeof kBeamInts / 2 == 1 && sizeof kBeamVectors / 2 == 3);
static_assert(sizeof kBoltFloats / 2 == 6 && sizeof kBoltInts / 2 == 3 && sizeof kBoltVectors / 2 == 3);
static_assert(sizeof kElementFloats / 2 == 2 && sizeof kElementVectors / 2 == 1);
static_assert(sizeof kPuffFloats / 2 == 4 && sizeof kPuffInts / 2 == 4 && sizeof kPuffVectors / 2 == 2);
static_assert(sizeof kStreakParticleFloats / 2 == 11 && sizeof kStreakParticleInts / 2 == 3 &&
              sizeof kStreakParticleVectors / 2 == 3);
static_assert(sizeof kSparkFloats / 2 == 4 && sizeof kSparkInts / 2 == 4 && sizeof kSparkVectors / 2 == 2);
// Covers two types: the panel's floats and integers, type 23, and the text's integers, type 19.
static_assert(sizeof kPanelFloats / 2 == 6 && sizeof kPanelInts / 2 == 2 && sizeof kTextInts / 2 == 3);
static_assert(sizeof kGridInts / 2 == 11 && sizeof kGridVectors / 2 == 4);
static_assert(sizeof kWindowFloats / 2 == 12 && sizeof kWindowInts / 2 == 3);
static_assert(sizeof kIrisFloats / 2 == 4 && sizeof kIrisInts / 2 == 1);
static_assert(sizeof kMinimapFloats / 2 == 4 && sizeof kMinimapInts / 2 == 6 && sizeof kMinimapVectors / 2 == 7);
static_assert(sizeof kFlareFloats / 2 == 3 && sizeof kFlareInts / 2 == 4 && sizeof kFlareVectors / 2 == 2);
// Has no vector part, as type 5 uses kFlareVectors, checked in the line above; its row counts the
// same 2 vectors.
static_assert(sizeof kMultiFlareFloats / 2 == 21 && sizeof kMultiFlareInts / 2 == 20);
static_assert(sizeof kSunGlowFloats / 2 == 14 && sizeof kSunGlowInts / 2 == 5 && sizeof kSunGlowVectors / 2 == 1);
static_assert(sizeof kWakeFloats / 2 == 4 && sizeof kWakeInts / 2 == 3 && sizeof kWakeVectors / 2 == 3);

// Returns the new record, or null when the type has none or refuses; types 17, 20 and 21 do so
// without a fitting owner. The owner goes only to the types that take one. A new type needs a case
// here and in EffectType_Render, a row in kRows and its descriptor tables.
void *EffectType_Create(int type, OBJ_tdst_GameObject *owner) {
    switch (type) {
    case 1: return EffectBeam_Create();
    case 2: return EffectLightning_Create();
    case 3: return nullptr; // no record: creation always fails
    case 4: return EffectFlare_Create();
    case 5: return EffectMultiFlare_Create();
    case 6: return EffectPuffs_Create();
    case 7: return EffectCellGrid_Create();
    case 8: return EffectMotionStreak_Create();
    case 9: return EffectStreakParticles_Create();
    case 10: return EffectSparkTriangles_Create();
    case 11: return EffectScreenTint_Create();
    case 12: return EffectRibbonTrail_Create();
    case 13: return EffectParticleEmitter_Create();
    case 14: return EffectScreenWindow_Create();
    case 15: return EffectScreenIris_Create();
    case 16: return EffectMinimap_Create();
    case 17: return EffectObjectRedraw_Create(owner);
    case 18: return EffectSunGlow_Create();
    case 19: return EffectScreenText_Create(owner);
    case 20: return EffectWakeRings_Create(owner);
    case 21: return EffectAxialGlow_Create(owner);
    case 22: return EffectDebris_Create();
    case 23: return EffectScreenPanel_Create(owner);
    case 24: return ElementEffect_Create();
    case 25: return EffectScreenFade_Create();
    case 26: return ScreenEffect_Create();
    default: return nullptr;
    }
}

// Hands the record to the destroy function of its type. Types with no case, such as the motion
// streak, get no call from here. A creation that returned null left no record, so null data ends
// the call at once.
void EffectType_Destroy(SpecialEffect *effect) {
    void *data = effect->p_Data;
    if (!data) return;
    switch (effect->c_Type) {
    case 2: return EffectLightning_Destroy(data);
    case 6: return EffectPuffs_Destroy(data);
    case 9: return EffectStreakParticles_Destroy(data);
    case 10: return EffectSparkTriangles_Destroy(data);
    case 12: return EffectRibbonTrail_Destroy(data);
    case 13: return EffectParticleEmitter_Destroy(data);
    case 19: return EffectScreenText_Destroy(data);
    // The minimap also gets the material, which is kept in the effect and not in the record.
    case 16: return EffectMinimap_Destroy(data, effect->pst_Material);
    case 20: return EffectWakeRings_Destroy(data);
    case 22: return EffectDebris_Destroy(data);
    case 24: return ElementEffect_Destroy(data);
    case 26: return ScreenEffect_Destroy(data);
    default: return;
    }
}

// Draws one frame. A 0 ends the effect only if the type's row has b_RenderEnds set, which is for
// the caller to ask through EffectType_RenderEnds.
int EffectType_Render(SpecialEffect *effect) {
    switch (effect->c_Type) {
    case 1: return EffectBeam_Render(effect);
    case 2: return EffectLightning_Render(effect);
    // One function draws both flare forms, whose records start with the same core.
    case 4: case 5: return EffectFlare_Render(effect);
    case 6: return EffectPuffs_Render(effect);
    case 7: return EffectCellGrid_Render(effect);
    case 8: return EffectMotionStreak_Render(effect);
    case 9: return EffectStreakParticles_Render(effect);
    case 10: return EffectSparkTriangles_Render(effect);
    case 11: return EffectScreenTint_Render(effect);
    case 12: return EffectRibbonTrail_Render(effect);
    case 13: return EffectParticleEmitter_Render(effect);
    case 14: return EffectScreenWindow_Render(effect);
    case 15: return EffectScreenIris_Render(effect);
    case 16: return EffectMinimap_Render(effect);
    case 17: return EffectObjectRedraw_Render(effect);
    case 19: return EffectScreenText_Render(effect);
    case 18: return EffectSunGlow_Render(effect);
    case 20: return EffectWakeRings_Render(effect);
    case 21: return EffectAxialGlow_Render(effect);
    case 22: return EffectDebris_Render(effect);
    case 23: return EffectScreenPanel_Render(effect);
    case 24: return ElementEffect_Render(effect);
    case 25: return EffectScreenFade_Render(effect);
    case 26: return ScreenEffect_Render(effect);
    // Type 3 and unknown types answer 1, which does not signal an end.
    default: return 1;
    }
}

// The three row accessors rely on the short circuit: for an unknown type the row is not read, and
// the answer is false or 0.
bool EffectType_RenderEnds(int type) { return Known(type) && kRows[type].b_RenderEnds; }
uint16_t EffectType_InitialState(int type) { return Known(type) ? kRows[type].uw_InitialState : 0; }
bool EffectType_AutoKeyAllowed(int type) { return Known(type) && kRows[type].b_AutoKey; }

// Turns a parameter number into the descriptor of its field. Numbers are type * 1000 + kind * 100
// + index, with kinds 0 to 3 for floats, integers, vectors and objects: 8200 asked as a vector of
// type 8 gives index 0, st_Position. On false, *descriptor is left as it was.
bool EffectType_Descriptor(int kind, int type, int number, int16_t *descriptor) {
    // Both limits protect the table reads below: the type indexes kRows, the kind the four entries
    // of auc_Count.
    if (!Known(type) || kind < 0 || kind > 3) return false;
    // Type 5 is numbered as type 4.
    const int first = (type == 5 ? 4 : type) * 1000 + kind * 100;
    // A number of another type or kind falls outside the count: 8100 asked as a float of type 8
    // gives 100, past its 5 floats. This holds as long as a count stays under 100, the step from
    // one kind to the next.
    const int index = number - first;
    if (index < 0 || index >= kRows[type].auc_Count[kind]) return false;
    // Looked up after the range check, yet it can still be null, as for type 3.
    const int16_t *row = Descriptors(kind, type);
    if (!row) return false;
    *descriptor = row[index];
    return true;
}

// Passes on integers whose descriptor has the hook bit. The hooks of most types go by the number,
// the spark hook by the position as well. A type with no case drops the value without a word,
// which is what happens to 4119 of type 5.
void EffectType_IntHook(SpecialEffect *effect, int number, int16_t descriptor, int32_t value) {
    switch (effect->c_Type) {
    case 6: return EffectPuffs_IntHook(effect->p_Data, number, value);
    // The mask takes off the hook bit and leaves the position within a spark. For 10102 that is 0,
    // the same as st_Position, so the number goes along to tell it apart.
    case 10: return EffectSparkTriangles_IntHook(effect->p_Data, number, descriptor & Effect_C_DescPosition, value);
    case 12: return EffectRibbonTrail_IntHook(effect->p_Data, number, value);
    case 13: return EffectParticleEmitter_IntHook(effect->p_Data, number, value);
    // Gets the whole effect where the other cases pass just the record.
    case 19: return EffectScreenText_IntHook(effect, number, value);
    case 16: return EffectMinimap_IntHook(effect->p_Data, number, value);
    case 18: return EffectSunGlow_IntHook(effect->p_Data, number, value);
    case 20: return EffectWakeRings_IntHook(effect->p_Data, number, value);
    case 22: return EffectDebris_IntHook(effect->p_Data, number, value);
    default: return;
    }
}

// The cases match the types whose float tables hold hook entries: 10 and the three that use
// kHooks. A hook entry put into another type's float table needs a case here too, or its value is
// lost.
void EffectType_FloatHook(SpecialEffect *effect, int number, int16_t descriptor, float value) {
    switch (effect->c_Type) {
    // No number is passed: each float entry of the spark table has its own position, which is
    // enough to name the field.
    case 10: return EffectSparkTriangles_FloatHook(effect->p_Data, descriptor & Effect_C_DescPosition, value);
    case 12: return EffectRibbonTrail_FloatHook(effect->p_Data, number, value);
    case 13: return EffectParticleEmitter_FloatHook(effect->p_Data, number, value);
    case 22: return EffectDebris_FloatHook(effect->p_Data, number, value);
    default: return;
    }
}

// Like the float hook, with type 7 added for its three hooked vectors. The value is passed on as a
// pointer, so it has to stay valid until the call returns.
void EffectType_VectorHook(SpecialEffect *effect, int number, int16_t descriptor, const MATH_tdst_Vector *value) {
    switch (effect->c_Type) {
    // Sees 7201 to 7203 only, as 7200 has a plain position and no hook bit.
    case 7: return EffectCellGrid_VectorHook(effect->p_Data, number, value);
    // Position 0 stands for st_Position here, and the other entry of the vector row gives
    // st_Velocity.
    case 10: return EffectSparkTriangles_VectorHook(effect->p_Data, descriptor & Effect_C_DescPosition, value);
    case 12: return EffectRibbonTrail_VectorHook(effect->p_Data, number, value);
    case 13: return EffectParticleEmitter_VectorHook(effect->p_Data, number, value);
    case 22: return EffectDebris_VectorHook(effect->p_Data, number, value);
    default: return;
    }
}
