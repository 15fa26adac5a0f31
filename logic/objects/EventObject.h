// The event object: a door, gate or platform moving between a closed and an
// open pose (sliding along an offset, or turning about an axis) when switches
// press it (code 206), staying open, then closing; it answers its switches
// (252 after its open time when they wait for it, 207 once closed), marks its
// footprint in the floor grid while open and saves its state flags. A lever
// may drive its pose directly (id 213, kind 1). Its level data puts the
// geometry set-up on track 0, which hands over to the start-up (and that to
// the message track). Procedures take the object first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t EventObject_C_MessageKey = 0x080013d8;
constexpr uint32_t EventObject_C_MotionKey = 0x080013da;
constexpr uint32_t EventObject_C_GeometryKey = 0x3200e618;
constexpr uint32_t EventObject_C_StartUpKey = 0x3200e619;
constexpr uint32_t EventObject_C_ResyncKey = 0x7b000a07;
constexpr uint32_t EventObject_C_DeactivationKey = 0x3200115e;
constexpr uint32_t EventObject_C_SaveRowKey = 0x32040aa2;

// Sets the grid cells every 0.2 along the extent from the start (when the
// object has a footprint and a grid is loaded).
void EventObject_fn_GridLine(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *start,
                             const MATH_tdst_Vector *extent, int32_t value);
void EventObject_fn_MarkGrid(OBJ_tdst_GameObject *object);
void EventObject_fn_ClearGrid(OBJ_tdst_GameObject *object);
void EventObject_fn_SetCollision(OBJ_tdst_GameObject *object, int32_t on);
// The mode (moving ones as where they end) and the booleans in one word.
void EventObject_fn_SaveFlags(OBJ_tdst_GameObject *object);
// Sets the saved booleans (never clears one) and the mode.
void EventObject_fn_LoadFlags(OBJ_tdst_GameObject *object);

int EventObject_GeometryTrack();
int EventObject_StartUpTrack();
int EventObject_MessageTrack();
int EventObject_MotionTrack();
int EventObject_ResyncTrack();
int EventObject_DeactivationTrack();
int EventObject_SaveRow();
void EventObject_RegisterTracks();
