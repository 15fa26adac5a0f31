// Portals and the hero's portal pass; see WORportal.h.
#include "engine/WORld/WORportal.h"

#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLobject.h"
#include "engine/script_links.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

// Keeps a table of portals per world and, for an actor, finds the nearest one in range, tests
// whether it was crossed and switches the world list. Distances and the plane test use a snapshot
// of the owner's placement taken when the portal is added. A portal that was near but not crossed
// is remembered between calls, so a fast move out of its range can still count. Code that frees a
// portal must clear that memory first.
constexpr float kBoxMinYCap = -0.1f;
constexpr float kBoxMaxYFloor = 2.0f;
constexpr float kNoDistance = 3.402822e38f;

// Despite its name, this holds the portal the actor was last near without crossing. It points at
// the portal record, not into a table, so reallocating a table does not disturb it.
const WOR_tdst_Portal *g_crossed = nullptr;


// An owner has at most one portal in its world, because WOR_AddPortal looks here first.
int FindPortal(const WOR_tdst_World *world, const OBJ_tdst_GameObject *owner) {
    for (uint32_t i = 0; i < world->ul_NbPortals; ++i)
        if (world->dpst_Portals[i]->pst_Owner == owner) return int(i);
    return -1;
}

// Compares addresses without reading the portal, so it can be asked about one that belongs to
// another world.
bool InWorld(const WOR_tdst_World *world, const WOR_tdst_Portal *portal) {
    return world && std::find(world->dpst_Portals, world->dpst_Portals + world->ul_NbPortals, portal) !=
                        world->dpst_Portals + world->ul_NbPortals;
}

void FreePortal(WOR_tdst_Portal *portal) {
    Mem_Free(portal->dpst_Objects);
    Mem_Free(portal);
}

// Name map: WOR_Portal_Init = InitPortal.
void InitPortal(WOR_tdst_Portal *portal, OBJ_tdst_GameObject *object) {
    const MATH_tdst_Matrix *m = object->pst_Matrices;
    const float *bv = object->pst_BV;
    portal->st_Position = m->T;
    OBJ_GetBVCenterGlobal(object, &portal->st_Centre);
    // The plane's normal is the matrix's J axis, which makes local Y the direction of crossing.
    portal->st_Normal = {m->Jx, m->Jy, m->Jz};
    portal->f_RadiusSquared = bv[3] * bv[3];
    portal->pst_Owner = object;
    Matrix_Invert(&portal->st_InverseMatrix, m);
    // The large box when the object has one, else the box copy kept beside the sphere.
    const float *box = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) ? bv + 12 : bv + 6;
    // A flat box is given depth along the crossing direction: a Y range of 0 to 0.3 becomes -0.1
    // to 2, while -0.5 to 3 is kept as it is.
    portal->st_BoxMin = {box[0], std::min(box[1], kBoxMinYCap), box[2]};
    portal->st_BoxMax = {box[3], std::max(box[4], kBoxMaxYFloor), box[5]};
}

// The point is taken into the portal's own space, where the box is axis-aligned; points on its
// faces count as inside.
bool InBox(const WOR_tdst_Portal *portal, const MATH_tdst_Vector *point) {
    MATH_tdst_Vector local;
    Matrix_TransformVertex(&local, &portal->st_InverseMatrix, point);
    return local.x >= portal->st_BoxMin.x && local.x <= portal->st_BoxMax.x && local.y >= portal->st_BoxMin.y &&
           local.y <= portal->st_BoxMax.y && local.z >= portal->st_BoxMin.z && local.z <= portal->st_BoxMax.z;
}

bool Streaming() { return LOA_gb_SpeedMode && g_pLoader; }

} // namespace

// Returns the portal's index, or -1 without a world. An owner that already has a portal gets its
// index back and the other arguments are ignored. Removing a portal can change another's index, so
// an index should not be kept.
int WOR_AddPortal(OBJ_tdst_GameObject *object, int32_t worldKey, int32_t worldListKey,
                  OBJ_tdst_GameObject *const *objects, int32_t objectCount, int32_t loaderValue) {
    WOR_tdst_World *world = object->pst_World;
    if (!world) return -1;
    int found = FindPortal(world, object);
    if (found >= 0) return found;
    uint32_t count = world->ul_NbPortals;
    world->dpst_Portals = static_cast<WOR_tdst_Portal **>(
        Allocator::Reallocate(Mem_GetDefaultAllocator(), world->dpst_Portals, (count + 1) * sizeof(WOR_tdst_Portal *)));
    auto *portal = static_cast<WOR_tdst_Portal *>(Mem_Allocate(sizeof(WOR_tdst_Portal)));
    // Zeroing matters when no objects are given: the list stays null with a count of 0, and
    // WOR_Portal_Notify then sends nothing.
    std::memset(portal, 0, sizeof *portal);
    InitPortal(portal, object);
    if (objectCount > 0 && objects) {
        portal->dpst_Objects =
            static_cast<OBJ_tdst_GameObject **>(Mem_Allocate(objectCount * sizeof(OBJ_tdst_GameObject *)));
        // The list is copied, so the caller keeps its array; the objects themselves are not owned.
        std::copy(objects, objects + objectCount, portal->dpst_Objects);
        portal->i_NbObjects = objectCount;
    }
    portal->i_WorldListKey = worldListKey;
    portal->i_WorldKey = worldKey;
    portal->i_LoaderValue = loaderValue;
    world->dpst_Portals[count] = portal;
    world->ul_NbPortals = count + 1;
    return int(count);
}

void WOR_RemovePortal(OBJ_tdst_GameObject *object) {
    WOR_tdst_World *world = object->pst_World;
    int index = world ? FindPortal(world, object) : -1;
    if (index < 0) return;
    WOR_tdst_Portal *portal = world->dpst_Portals[index];
    // Must come before the portal is freed, or the next crossing test could use a dangling
    // pointer.
    if (g_crossed == portal) g_crossed = nullptr;
    FreePortal(portal);
    uint32_t last = --world->ul_NbPortals;
    // The last portal fills the gap: removing index 0 of 3 moves portal 2 to index 0 and leaves a
    // table of 2.
    world->dpst_Portals[index] = world->dpst_Portals[last];
    if (!last) {
        Mem_Free(world->dpst_Portals);
        world->dpst_Portals = nullptr;
        return;
    }
    world->dpst_Portals = static_cast<WOR_tdst_Portal **>(
        Allocator::Reallocate(Mem_GetDefaultAllocator(), world->dpst_Portals, last * sizeof(WOR_tdst_Portal *)));
}

void WOR_FreePortals(WOR_tdst_World *world) {
    for (uint32_t i = 0; i < world->ul_NbPortals; ++i) {
        if (g_crossed == world->dpst_Portals[i]) g_crossed = nullptr;
        FreePortal(world->dpst_Portals[i]);
    }
    Mem_Free(world->dpst_Portals);
    world->dpst_Portals = nullptr;
    world->ul_NbPortals = 0;
}

// The distance written is squared and is written even when out of range; the comparison with the
// squared radius avoids a square root.
bool WOR_Portal_InRange(const WOR_tdst_Portal *portal, OBJ_tdst_GameObject *object, float *distance) {
    MATH_tdst_Vector offset;
    Vec3_Sub(&offset, &object->pst_Matrices->T, &portal->st_Position);
    float squared = Vec3_SquaredLength(&offset);
    if (distance) *distance = squared;
    return squared < portal->f_RadiusSquared;
}

// True when the actor is in front of the plane and either stands in the box or passed through it
// during its last move. The second test catches a move long enough to jump over the box.
bool WOR_Portal_Crossed(const WOR_tdst_Portal *portal, OBJ_tdst_GameObject *object) {
    const MATH_tdst_Vector *position = &object->pst_Matrices->T;
    MATH_tdst_Vector offset;
    Vec3_Sub(&offset, position, &portal->st_Position);
    float side = Vec3_Dot(&offset, &portal->st_Normal);
    if (side <= 0.0f) return false;
    if (InBox(portal, position)) return true;
    MATH_tdst_Vector previous;
    if (!COL_GetPreviousPosition(object, &previous)) return false;
    Vec3_Sub(&offset, &previous, &portal->st_Position);
    float before = Vec3_Dot(&offset, &portal->st_Normal);
    if (before > 0.0f) return false; // the move did not cross the plane
    MATH_tdst_Vector move, hit;
    Vec3_Sub(&move, position, &previous);
    // The two distances give the fraction of the move at the plane: from -1 to 3 it is 1 / 4. Here
    // before is at most 0 and side above 0, so the divisor is positive.
    Vec3_AddScaled(&hit, &previous, &move, -before / (side - before));
    return InBox(portal, &hit);
}

void WOR_Portal_Notify(const WOR_tdst_Portal *portal) {
    for (int32_t i = 0; i < portal->i_NbObjects; ++i)
        if (portal->dpst_Objects[i])
            ENG_gst_ScriptLinks.pfnv_SendInts(portal->dpst_Objects[i], WOR_C_PortalMessage, portal->i_WorldListKey, 0);
}

void WOR_ForgetCrossedPortal() { g_crossed = nullptr; }
const WOR_tdst_Portal *WOR_GetCrossedPortal() { return g_crossed; }

void WOR_PortalCrossing(OBJ_tdst_GameObject *actor, int preload) {
    WOR_tdst_World *world = actor->pst_World;
    const WOR_tdst_Portal *candidate = nullptr;
    float nearest = kNoDistance;
    for (uint32_t i = 0; world && i < world->ul_NbPortals; ++i) {
        float distance;
        // The strict comparison keeps the earlier portal when two are equally near.
        if (WOR_Portal_InRange(world->dpst_Portals[i], actor, &distance) && distance < nearest) {
            nearest = distance;
            candidate = world->dpst_Portals[i];
        }
    }
    if (!candidate) {
        // Falls back on the remembered portal when none is in range. Membership is tested first
        // because the crossing test reads the portal.
        if (g_crossed && InWorld(world, g_crossed) && WOR_Portal_Crossed(g_crossed, actor)) candidate = g_crossed;
        else g_crossed = nullptr;
    }
    if (!candidate) {
        if (Streaming()) g_pLoader->Kick();
        return;
    }
    // Asks for the list while the actor is only near, before any crossing, so that loading can
    // start early.
    if (preload && Streaming()) {
        g_pLoader->SetWanted(uint32_t(candidate->i_WorldListKey), candidate->i_LoaderValue);
        g_pLoader->Kick();
    }
    if (!WOR_Portal_Crossed(candidate, actor)) {
        // Remembered for the next call, in case the actor's next move carries it through and
        // beyond the range.
        g_crossed = candidate;
        return;
    }
    // The list switch may free the portal's world: keep what is needed first.
    uint32_t listKey = uint32_t(candidate->i_WorldListKey);
    uint32_t worldKey = uint32_t(candidate->i_WorldKey);
    // Comes before the switch because it still reads the portal and its object list.
    if (preload) WOR_Portal_Notify(candidate);
    g_crossed = nullptr;
    if (Streaming()) g_pLoader->ActivateWOL(listKey, 1);
    else WOR_LoadWOL(listKey, 0);
    ENG_gi_WorldListChangeRequest = 1;
    // Looked up after the switch, so that a world of the new list can be found; if it is not
    // loaded, the actor keeps its world pointer.
    if (WOR_tdst_World *next = WOR_FindLoadedWorld(worldKey)) actor->pst_World = next;
}
