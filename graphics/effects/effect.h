// Special effects: the small drawable records a world carries (beams,
// flares, particles, screen fills and fades...), kept in three singly linked
// lists per world and chosen by a 16-bit key.
//
// Keys below 1024 are the caller's (the keyed list, kept in decreasing key
// order); the auto list hands out keys 1024-2047 and the high list 2048-65535
// from two process-wide counters. Each counter stays in its own range, wraps
// within it and skips keys still in its list, so a key always routes back to
// the list it came from (key below 1024: keyed, 1024-2047: auto, 2048 and up:
// high). Lookups by key go through a one-entry cache of the effect last found
// or created; the cache remembers the list it was found in, so a key of
// another list or world never answers it, and it is cleared at every removal.
// Parameters are addressed by number: type x 1000 plus 0-99 floats, 100-199
// integers, 200-299 vectors, 300-399 objects; constant descriptor tables
// (effect_types.cpp, built from offsetof over each type's record) say where
// each lives or that the type's hook handles it. Effect_RenderList ages,
// removes and draws one list in one of three modes (0 auto, 1 keyed, 2 high).
// Effects, particles, text and the depth-sorted list build their triangles in
// one shared scratch geometry that grows to the largest request and never
// shrinks. Effects keep their owner as a plain pointer; the engine clears it
// (Effect_ForgetOwner) when the object leaves the world. Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;
struct Geometry;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr float Effect_TwoPi = 6.2831855f; // a full turn, as the effects' angles count it

// uw_State bits.
constexpr uint16_t Effect_State_Active = 0x01;
constexpr uint16_t Effect_State_DrawB = 0x02;
constexpr uint16_t Effect_State_DrawA = 0x04;
constexpr uint16_t Effect_State_AutoDestroy = 0x08;
constexpr uint16_t Effect_State_Finished = 0x80;
constexpr uint16_t Effect_State_OwnerRelative = 0x100;
constexpr uint16_t Effect_State_ScreenPosition = 0x200;

constexpr int Effect_C_FirstType = 1;
constexpr int Effect_C_LastType = 26;
constexpr uint16_t Effect_C_FirstAutoKey = 1024;
constexpr uint16_t Effect_C_FirstHighKey = 2048;
constexpr float Effect_C_Unlimited = 3.4028220e38f; // bits 0x7F7FFFF8

// The world's lists, in the order of their heads.
constexpr int Effect_C_AutoList = 0, Effect_C_KeyedList = 1, Effect_C_HighList = 2;

struct SpecialEffect {
    int8_t c_Type;
    uint16_t uw_State;
    uint16_t uw_Key;
    void *p_Data;
    GraphicObject *pst_Material; // not owned
    OBJ_tdst_GameObject *pst_Owner; // not owned; cleared when it leaves the world
    SpecialEffect *pst_Next;
    float f_Lifetime;
};

extern SpecialEffect *Effect_gpst_Current;
extern uint16_t Effect_guw_NextAutoKey;
extern uint16_t Effect_guw_NextHighKey;
extern SpecialEffect **Effect_gppst_RenderedList;

// Scratch geometry (effect_scratch.cpp).
extern OBJ_tdst_GameObject *Effect_gpst_ScratchObject;
extern Geometry *Effect_gpst_ScratchGeometry;
// The colour array: a count word, then the colours (the geometry's colour shape).
extern uint32_t *Effect_gpul_ScratchColors;

// Lookup and state.
SpecialEffect *Effect_FindByKey(SpecialEffect **list, uint32_t key);
void Effect_SelectByKey(SpecialEffect **list, uint32_t key);
SpecialEffect *Effect_SetActiveBit(SpecialEffect **list, uint32_t key, int bit, int on);
void Effect_SetMaterial(SpecialEffect **list, uint32_t key, GraphicObject *material);
int Effect_QueryZero(int value, int a, int b, int c);

// Parameters by number.
float Effect_GetFloatParam(SpecialEffect **list, uint32_t key, int number);
void Effect_SetFloatParam(SpecialEffect **list, uint32_t key, int number, float value);
int32_t Effect_GetIntParam(SpecialEffect **list, uint32_t key, int number);
void Effect_SetIntParam(SpecialEffect **list, uint32_t key, int number, int32_t value);
MATH_tdst_Vector *Effect_GetVectorParam(SpecialEffect **list, uint32_t key, int number);
void Effect_SetVectorParam(SpecialEffect **list, uint32_t key, int number, const MATH_tdst_Vector *value);
void Effect_SetObjectParam(SpecialEffect **list, uint32_t key, int number, OBJ_tdst_GameObject *object);

// Creation: the new key, or -1.
int Effect_CreateWithKey(SpecialEffect **list, int type, uint32_t key, OBJ_tdst_GameObject *owner);
int Effect_CreateAutoKey(SpecialEffect **list, int type, OBJ_tdst_GameObject *owner);
int Effect_CreateAutoKeyHigh(SpecialEffect **list, int type, OBJ_tdst_GameObject *owner);

// Removal.
int Effect_Destroy(SpecialEffect **list, SpecialEffect *effect);
void Effect_RemoveByKey(SpecialEffect **list, uint32_t key);
void Effect_Free(SpecialEffect *effect);
// Mode 20 keeps the effects whose owner is still in the world lists.
void Effect_DestroyList(SpecialEffect **list, int mode);
// Clears the owner of every effect of the list that points to object, and
// drops the object from the minimaps' markers.
void Effect_ForgetOwner(SpecialEffect **list, const OBJ_tdst_GameObject *object);

// Frame.
void Effect_RenderList(SpecialEffect **list, int mode);
// Name map: Effect_ClearOwnerLinks = Effect_ResetType16Cache.
// Every minimap of the list writes its palette again at its next draw.
void Effect_ResetType16Cache(SpecialEffect **list);

// The world's lists, through the engine's link (null without one).
SpecialEffect **Effect_WorldList(WOR_tdst_World *world, int list);

// Scratch geometry.
void Effect_ReserveScratchGeometry(int vertices, int uvs, int elements, int triangles, int colors);
void Effect_ReserveScratchMesh(int vertices, int uvs, int triangles, int colors);
void Effect_ReserveElementTriangles(int element, int triangles);
// Draws the scratch geometry through row 1 with the scratch object.
void Effect_DrawScratch();
