// World rendering (WOR_Render is in engine/world.h): the parts the world
// render is made of, for the skeleton draw and the script built-ins.
#pragma once

#include <cstdint>

struct DisplayData;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct WOR_tdst_View;

// Set from start-up: the visibility pass skips the objects that carry control
// flag 0x20000 (OBJ_C_ControlFlag_ShownByReset: hidden by the portal culling
// or a sector's portals).
extern bool WOR_gb_PortalSwitch;

// The view's display camera takes the view's camera matrix, ratio and
// viewport; the viewport is fitted, the driver gets the camera, the inverse
// is updated and the matrix stack reset to it.
void WOR_SetViewCamera(WOR_tdst_View *view);
// The detail byte for an object at that squared distance from the camera:
// 255 at distance 0 or without a display, else sqrt(b / d2) (at least 1,
// at most 255) with b the squared projected size of its bounding volume.
uint8_t WOR_ComputeDetail(const OBJ_tdst_GameObject *object, const WOR_tdst_View *view, float squaredDistance);
// Gives every displayed object its detail byte and clears control flag 0x4
// on those to draw in this view.
void WOR_VisibilityPass(WOR_tdst_World *world, DisplayData *display);
// An animated object prepared for drawing (its light data once per display
// frame, its scripts' display callbacks 0 and 1 around the draw) and drawn
// through its skeleton.
void WOR_DrawAnimatedObject(OBJ_tdst_GameObject *object, DisplayData *display);
// The visibility pass, then the drawing of the objects it kept.
void WOR_DrawDisplayList(WOR_tdst_World *world, DisplayData *display);
