// The minimap (effect type 16): one quad in the effect's material, whose
// layer 1 is a 256-colour map image of up to 31 rooms and whose layers 2 to
// 17 carry the markers' icons. In the normal mode the quad sits in a screen
// rectangle, turns with the view's heading and scrolls the image so the
// tracked object (marker 0) stays at the icon centre; in the big-map mode it
// fills a second rectangle, turned in quarter turns, and shows the image
// whole. Visited rooms take one saved palette block and the others another,
// written from a 31-bit room mask; one room can flash. The map opens and
// closes by growing from and shrinking to its centre.
//
// Drawing writes the material's layers (textures, offsets, flags) and the
// map palette: the material is shared state. The first draw captures the
// layers' textures and the palette's first three blocks; destroy puts them
// back. Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;
struct OBJ_tdst_GameObject;
struct SpecialEffect;

constexpr int EffectMinimap_C_MaxMarkers = 16;

// ul_Flags.
constexpr uint32_t EffectMinimap_C_Captured = 0x1;
constexpr uint32_t EffectMinimap_C_BlinkPhase = 0x2; // blinking markers are shown while set
constexpr uint32_t EffectMinimap_C_Closed = 0x4;
constexpr uint32_t EffectMinimap_C_Opening = 0x8;
constexpr uint32_t EffectMinimap_C_Closing = 0x10;
constexpr uint32_t EffectMinimap_C_AlternateColours = 0x20; // unvisited rooms take saved block 0, not 1
constexpr uint32_t EffectMinimap_C_BigMap = 0x40;

// Marker icon values: the icon number and the blink bit.
constexpr uint32_t EffectMinimap_C_IconMask = 0xF;
constexpr uint32_t EffectMinimap_C_IconBlinks = 0x10;

struct EffectMinimap {
    MATH_tdst_Vector st_CornerA;     // 16200: normal-mode corner (viewport fractions); z the map's depth
    MATH_tdst_Vector st_CornerB;     // 16201: the opposite corner
    MATH_tdst_Vector st_WorldOrigin; // 16202: world x, y of the image's reference corner
    MATH_tdst_Vector st_WorldSize;   // 16203: world extent of the image in x and y
    MATH_tdst_Vector st_IconCentre;  // 16204: added to the marker layers' offsets
    MATH_tdst_Vector st_BigCornerA;  // 16205: big-map corners (viewport fractions)
    MATH_tdst_Vector st_BigCornerB;  // 16206
    float f_Zoom;                    // 16000: the image magnified by 1 / zoom; 0 counts as 1
    float f_BlinkPeriod;             // 16001: seconds between blink toggles
    float f_OpenTime;                // 16002: 0.2
    float f_TimeLeft;                // 16003: of the current opening or closing
    int8_t c_FlashingRoom;           // 16105: mask bit 0..30 of the flashing room; -1 none
    int8_t c_Rotation;               // 16104: big-map quarter turns, taken modulo 4
    uint32_t ul_RoomMask;            // 16103: bit k, room k + 1 visited; -1
    uint32_t ul_AppliedMask;         // written into the palette last; -1 forces a rewrite
    OBJ_tdst_GameObject *apst_Markers[EffectMinimap_C_MaxMarkers]; // marker 0 is tracked
    uint32_t aul_MarkerIcons[EffectMinimap_C_MaxMarkers];
    int32_t al_IconTextures[EffectMinimap_C_MaxMarkers]; // layers 2 to 17's textures at the first draw
    int32_t l_MarkerCount;
    uint32_t aul_SavedPalette[24]; // colours 0-23 of the map palette: blocks 0, 1 and 2
    float f_BlinkTimer;
    float f_FlashTimer; // 2.0
    uint32_t ul_Flags;  // 0x24: closed, alternate colours
};

void *EffectMinimap_Create();
// Puts the captured palette blocks and icon textures back into the material
// while it is still used.
void EffectMinimap_Destroy(void *data, GraphicObject *material);
int EffectMinimap_Render(SpecialEffect *effect);
// 16100 open (1) or close (0), 16101 alternate colours off (1) or on (0),
// 16102 leave the big map at once (1) or enter and open it (0).
void EffectMinimap_IntHook(void *data, int number, int32_t value);
// Rewrites blocks 1 to 31 of the map texture's palette from the room mask,
// flashes the flashing room and has the driver reload the palette (request
// 22). Nothing unless the texture is paletted with a palette read from a
// file and of more than 16 colours.
void EffectMinimap_UpdatePalette(EffectMinimap *map, int32_t texture);
// An object that leaves the world stops being a marker (as mode -1 below).
void EffectMinimap_ForgetMarker(EffectMinimap *map, const OBJ_tdst_GameObject *object);

// The marker edit of the scripts. Finds the effect with the key in the list
// (Effect_SelectByKey: it becomes the current effect); nothing happens when
// there is none or it is not a minimap. Modes:
//   0: the object becomes marker 0 (the tracked object) with the icon value;
//      the count becomes 1 when it was 0;
//   1: the object and icon value are appended while fewer than 16 markers;
//  -1: the first marker equal to the object is removed: the last marker and
//      its icon value move into its place and the count drops by one;
//      nothing when the object is not a marker.
// Other modes do nothing. The icon value's bits 0-3 choose one of the
// sixteen icon textures, bit 4 (0x10) makes the marker blink.
void Effect_MinimapMarkerEdit(SpecialEffect **list, uint32_t key, OBJ_tdst_GameObject *object, int mode,
                              uint32_t iconValue);
