// Lights (graphic-object type 2) carried by light game objects (identity
// 0x10), the display's list of the lights gathered for a frame and the
// choice, for each lit object, of the (at most) three lights that matter
// most, optionally faded in and out over frames for objects that keep
// precomputed light data (animated objects: the record lives in their
// animation record), with the object's ambient colour from its reference
// light. Lights of kind 3 are fog zones: their portal list and box set let
// the world render choose the fog record of each object and of the camera.
// The light list holds light game objects, not their records; it is emptied
// at every frame begin and refilled by the world render. Main thread only.
//
// Files are read in light_load.cpp. A light file of versions 0 to 9 whose
// fog-zone tables would hold more than 8 entries, or that ends early, is
// refused with a "Light XXXXXXXX refused: ..." line. A zone's portal list and
// box set are two fields of their own. The records here hold light game
// objects only as pointers: the choice and fading of an object's lights
// (engine/render/light_select.cpp) and its light colour and per-frame light
// data (engine/render/light_object.cpp) read the game objects and live in the
// engine, declared in engine/render/object_lights.h. The ambient colour's
// reference block (OBJ_tdst_RefBlock, graphics/visual.h) sits in the visual
// and in the animation record; the fading record of precomputed light lives
// in the animation record (freed with it, never shared by a copy), so only
// animated objects fade their lights; the fading works from the object's box
// centre and half its diagonal. The world render (engine/WORld/WORlights.cpp)
// lists a light that is used (0x200000) and listed (0x200) and builds one fog
// record per used fog zone (up to 16; more are ignored with one logged line);
// zones whose blend would divide by 0 are left as they are. The draws read the
// records through WOR_GetFogRecord and WOR_GetCurrentFogZone. The world
// texture set-up (graphics/world_textures.cpp) runs the driver's texture calls
// wherever it runs: the device keeps a CPU copy of what the loader thread
// gives it.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHmatrix.h"

struct OBJ_tdst_GameObject;
struct LOA_tdst_Handle;

// Light::ul_Flags.
constexpr uint32_t LIGHT_C_KindMask = 0xF;
constexpr uint32_t LIGHT_C_Kind_Omni = 0;
constexpr uint32_t LIGHT_C_Kind_Directional = 1;
constexpr uint32_t LIGHT_C_Kind_Spot = 2;
constexpr uint32_t LIGHT_C_Kind_FogZone = 3;
constexpr uint32_t LIGHT_C_FlagsDefault = 0x200100;
constexpr uint32_t LIGHT_C_ListedForDisplay = 0x200; // the world render lists it for lighting
constexpr uint32_t LIGHT_C_DescriptorKind5 = 0x4000; // fog zone: its descriptor is of kind 5
constexpr uint32_t LIGHT_C_InShadowToo = 0x8000;
constexpr uint32_t LIGHT_C_Used = 0x200000; // the world render uses it
constexpr uint32_t LIGHT_C_GroupShift = 24;
constexpr uint32_t LIGHT_C_GroupMask = 0x1F;
// uc_FogFlags.
constexpr uint8_t LIGHT_C_Fog_CameraInside = 0x1;

constexpr int LIGHT_C_ZoneTableEntries = 8;
constexpr int LIGHT_C_MaxCandidates = 32;
constexpr int LIGHT_C_MaxObjectLights = 3;

// A fog zone's portal list: a handle of the zone each portal leads to (its
// object filled in when the key's file is resolved), the portal's position
// and an offset value.
struct LIGHT_tdst_ZonePortals {
    int32_t l_Count;
    LOA_tdst_Handle *apst_Handles[LIGHT_C_ZoneTableEntries];
    MATH_tdst_Vector ast_Positions[LIGHT_C_ZoneTableEntries];
    float af_Offsets[LIGHT_C_ZoneTableEntries];
};

// A fog zone's box set: each box given by its corners in its own space and
// the matrix that takes a point into that space.
struct LIGHT_tdst_ZoneBoxes {
    MATH_tdst_Matrix ast_Matrices[LIGHT_C_ZoneTableEntries];
    struct {
        MATH_tdst_Vector st_Min, st_Max;
    } ast_Boxes[LIGHT_C_ZoneTableEntries];
    int32_t l_Count;
};

struct Light {
    GraphicObject st_Header;
    uint32_t ul_Flags;
    uint32_t ul_Color; // ABGR
    float f_Near;      // full intensity up to here
    float f_Far;       // no light beyond
    float f_Inner;     // spot cone angles (radians)
    float f_Outer;
    float f_Extra;
    LIGHT_tdst_ZonePortals *pst_Portals; // fog zones of version 8 and up
    LIGHT_tdst_ZoneBoxes *pst_Boxes;     // fog zones of version 9 and up
    uint8_t uc_FogIndex; // fog zones: index of the zone's fog record this frame
    uint8_t uc_FogFlags; // fog zones: bit 0 while the camera is inside
};

struct LightList {
    int32_t l_Capacity;
    int32_t l_Count;
    OBJ_tdst_GameObject **dpst_Lights;
};

// The lights chosen for the object being drawn.
struct ObjectLights {
    int32_t l_Count;
    int32_t l_Count2;
    OBJ_tdst_GameObject **dpst_Lights;
};

// Light-fading record of an object that keeps precomputed light data.
constexpr uint8_t LIGHT_C_Fade_In = 0, LIGHT_C_Fade_Out = 1, LIGHT_C_Fade_On = 2;
constexpr uint8_t LIGHT_C_Fading_Initialised = 0x1; // new lights fade in
constexpr uint8_t LIGHT_C_Fading_FadeMode = 0x2;    // lights scaled by their fade values, sky light added
constexpr uint8_t LIGHT_C_Fading_Snapshot = 0x4;    // a snapshot of the selection was taken
struct LIGHT_tdst_Fading {
    OBJ_tdst_GameObject *apst_Lights[LIGHT_C_MaxObjectLights];
    LOA_tdst_Handle *apst_Handles[LIGHT_C_MaxObjectLights];
    uint8_t auc_State[LIGHT_C_MaxObjectLights];
    float af_Fade[LIGHT_C_MaxObjectLights];
    uint16_t uw_Count;
    uint8_t uc_Flags;
    MATH_tdst_Vector st_SnapshotPosition;
    uint32_t ul_Ambient; // the object's ambient colour, alpha 0xFF
};

// The three strongest lights of an object at one moment, as handles.
struct LIGHT_tdst_Snapshot {
    LOA_tdst_Handle *apst_Handles[LIGHT_C_MaxObjectLights];
    uint16_t uw_Count;
    MATH_tdst_Vector st_Position;
};

// Row 2: create, load, release and query.
void Light_Register();
// A light with the defaults: omni, white, near 2, far 5.
Light *Light_Create();
// Reads a light file of versions 0 to 9; null, with a logged line naming the
// key, when it does not hold together.
GraphicObject *Light_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                          uint32_t version);
int Light_Release(GraphicObject *object);
// Lights are never drawn: out = null, 0.
int Light_Query(OBJ_tdst_Visual *visual, GraphicObject **out);

void LightList_Init(LightList *list, int capacity);
void LightList_Clear(LightList *list);
// Appends when the list is not full; a full list drops the light.
void LightList_Add(LightList *list, OBJ_tdst_GameObject *light);
void LightList_Free(LightList *list);
