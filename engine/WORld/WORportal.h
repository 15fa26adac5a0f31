// Portals and the hero's portal pass.
//
// A portal belongs to a world (its array of portal records) and is made for an
// object with a spherical bounding volume: the sphere is the range in which
// the portal's world list starts streaming, the object's Y axis the portal's
// normal, and its large box (in the object's frame) the opening an actor
// passes through. Passing it makes the world list current and moves the actor
// into the portal's world.
//
// Once a frame the application tests the first main actor against the
// portals of its world (WOR_PortalCrossing): the nearest portal in range is
// preloaded through the world loader and remembered until the actor passes
// it or leaves it. Main thread.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

struct WOR_tdst_Portal {
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Centre;
    MATH_tdst_Vector st_Normal;
    float f_RadiusSquared;
    OBJ_tdst_GameObject **dpst_Objects; // receive message 206 when the portal is passed
    int32_t i_NbObjects;
    OBJ_tdst_GameObject *pst_Owner;
    MATH_tdst_Matrix st_InverseMatrix;
    MATH_tdst_Vector st_BoxMin; // Y at most -0.1
    MATH_tdst_Vector st_BoxMax; // Y at least 2.0
    int32_t i_WorldListKey;
    int32_t i_WorldKey;
    int32_t i_LoaderValue;
};

constexpr int32_t WOR_C_PortalMessage = 206;

// The index of the object's portal in its world: the existing one, or a new
// portal made from the object's matrix and volume (the objects are copied).
// -1 when the object has no world.
int WOR_AddPortal(OBJ_tdst_GameObject *object, int32_t worldKey, int32_t worldListKey,
                  OBJ_tdst_GameObject *const *objects, int32_t objectCount, int32_t loaderValue);
// Frees the object's portal; the last portal takes its place.
void WOR_RemovePortal(OBJ_tdst_GameObject *object);
void WOR_FreePortals(WOR_tdst_World *world);
// True when the object's position is inside the portal's sphere; the squared
// distance goes to distance when given.
bool WOR_Portal_InRange(const WOR_tdst_Portal *portal, OBJ_tdst_GameObject *object, float *distance);
// True when the object is on the positive side of the portal's plane and its
// position, or the point where its last move crossed the plane, lies in the box.
bool WOR_Portal_Crossed(const WOR_tdst_Portal *portal, OBJ_tdst_GameObject *object);
// Message 206 with the world-list key to every object of the portal.
void WOR_Portal_Notify(const WOR_tdst_Portal *portal);

// The hero's portal pass is WOR_PortalCrossing (engine/world.h).
// Forgets the portal being crossed (list switches, world resets).
void WOR_ForgetCrossedPortal();
// The portal being crossed, or null.
const WOR_tdst_Portal *WOR_GetCrossedPortal();
