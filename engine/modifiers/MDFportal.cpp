// Portal zones and the portal manager; see MDFportal.h.
#include "engine/modifiers/MDFportal.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/collision/GEOportal.h"
#include "engine/collision/GEOprimitives.h"
#include "graphics/camera.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

// Rooms and portals sit packed at the front of their arrays, and each room holds its portals as
// indices into ast_Portals. Whatever changes the order or number of portals has to run
// PortalMgr_LinkRooms before the next cull reads those indices.
PortalMgr PortalMgr_gst;

namespace {

constexpr uint32_t kPortalCulled = OBJ_C_ControlFlag_ShownByReset;

MDF_tdst_PortalZoneData *PortalZoneOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_PortalZoneData *>(modifier->p_Data);
}

// The pointer starts null, so a handle that yields no object comes out as a null world, which the
// callers test for.
WOR_tdst_World *PortalWorldOf(LOA_tdst_Handle *handle) {
    void *world = nullptr;
    Handle_GetObject(handle, &world);
    return static_cast<WOR_tdst_World *>(world);
}

// Null both for a world that is not loaded and for one whose list has not been built yet.
PortalMgr_WorldList *PortalListOf(LOA_tdst_Handle *handle) {
    WOR_tdst_World *world = PortalWorldOf(handle);
    return world ? world->pst_PortalObjects : nullptr;
}

// The six floats are minimum x, y, z, then maximum x, y, z. They are only shifted, not rotated:
// {-1, -1, 0, 1, 1, 3} at (10, 0, 0) gives (9, -1, 0) to (11, 1, 3).
void PortalBoxOf(const float *box, const MATH_tdst_Vector *at, MATH_tdst_Vector *min, MATH_tdst_Vector *max) {
    *min = {at->x + box[0], at->y + box[1], at->z + box[2]};
    *max = {at->x + box[3], at->y + box[4], at->z + box[5]};
}

void SetPortalCulled(const PortalMgr_WorldList *list, bool on) {
    if (!list) return;
    for (uint32_t i = 0; i < list->ul_Count; ++i) {
        OBJ_tdst_GameObject *o = list->dpst_Objects[i];
        if (on)
            o->ul_ControlFlags |= kPortalCulled;
        else
            o->ul_ControlFlags &= ~kPortalCulled;
    }
}

// The worlds a room sees through its portals, in order of first appearance,
// each with its portals in the room's order.
struct PortalOtherWorld {
    // Borrowed from the portal entry, which holds the count; nothing here is released.
    LOA_tdst_Handle *h_World;
    int i_NbPortals;
    uint8_t auc_Portals[PortalMgr_C_MaxWorldPortals];
    // Parallel to auc_Portals. The grouping only clears it; PortalMgr_Cull fills it in for its own
    // second pass.
    bool ab_Culled[PortalMgr_C_MaxWorldPortals];
};

// Gives the number of other worlds; leftOut tells whether a ninth world, or a
// ninth portal of one, did not fit.
int GroupRoomPortals(const PortalMgr_Room &room, PortalOtherWorld out[PortalMgr_C_MaxOtherWorlds], bool *leftOut) {
    int n = 0;
    *leftOut = false;
    for (int k = 0; k < room.uc_NbPortals; ++k) {
        const PortalMgr_Portal &portal = PortalMgr_gst.ast_Portals[room.auc_Portals[k]];
        // A portal with the room's world on both sides gives that same world as the other one, so
        // the camera's own world can turn up in the groups. The last step of PortalMgr_Cull makes
        // up for it.
        LOA_tdst_Handle *other = portal.h_WorldA == room.h_World ? portal.h_WorldB : portal.h_WorldA;
        int w = 0;
        while (w < n && out[w].h_World != other) ++w;
        if (w == n) {
            if (n == PortalMgr_C_MaxOtherWorlds) {
                *leftOut = true;
                // Goes on instead of stopping: later portals of the worlds already grouped still
                // find their place.
                continue;
            }
            out[n++] = {other, 0, {}, {}};
        }
        if (out[w].i_NbPortals == PortalMgr_C_MaxWorldPortals) {
            *leftOut = true;
            continue;
        }
        out[w].auc_Portals[out[w].i_NbPortals++] = room.auc_Portals[k];
    }
    return n;
}

// Compares the address of the position, not its value, so two owners standing on the same spot
// stay distinct. The owner must still have the matrices it registered with, or its entry is not
// found.
bool OwnsEntry(const MATH_tdst_Vector *position, const OBJ_tdst_GameObject *owner) {
    return owner && owner->pst_Matrices && position == &owner->pst_Matrices->T;
}

// The owner's box and position, or false (logged) when it has none.
bool PortalOwnerBox(OBJ_tdst_GameObject *owner, const char *what, const float **box,
                    const MATH_tdst_Vector **position) {
    // Both pointers are needed for as long as the entry lives, since each cull reads the box and
    // position through them.
    if (!owner || !owner->pst_BV || !owner->pst_Matrices) {
        LOG_Printf("[Error] PortalMgr: a %s zone without a bounding volume is left out\n", what);
        return false;
    }
    *box = owner->pst_BV;
    *position = &owner->pst_Matrices->T;
    return true;
}

} // namespace

// Nothing is registered yet: the kind and the world keys may still come from MDF_PortalZone_Load,
// so registration waits for the first MDF_PortalZone_Apply.
void MDF_PortalZone_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    MDF_NewData<MDF_tdst_PortalZoneData>(modifier, source, {});
    modifier->ul_Flags |= MDF_C_Flag_FramePass;
}

void MDF_PortalZone_Destroy(MDF_tdst_Modifier *modifier) {
    const MDF_tdst_PortalZoneData *d = PortalZoneOf(modifier);
    // Unregistering comes before the data is destroyed because the kind and keys are read from it.
    // The registered flag is not consulted: removal searches by key and owner, and a zone that was
    // left out simply finds no match.
    if (d->ul_Kind == MDF_C_PortalZone_Room)
        PortalMgr_RemoveRoom(d->ul_KeyA, modifier->pst_GO);
    else if (d->ul_Kind == MDF_C_PortalZone_Portal)
        PortalMgr_RemovePortal(d->ul_KeyA, d->ul_KeyB, modifier->pst_GO);
    MDF_DestroyData(modifier);
}

void MDF_PortalZone_Apply(MDF_tdst_Modifier *modifier, void *) {
    MDF_tdst_PortalZoneData *d = PortalZoneOf(modifier);
    if (d->ul_Flags & MDF_C_PortalZone_Registered) return;
    if (d->ul_Kind == MDF_C_PortalZone_Room)
        PortalMgr_AddRoom(d->ul_KeyA, modifier->pst_GO);
    else if (d->ul_Kind == MDF_C_PortalZone_Portal)
        PortalMgr_AddPortal(d->ul_KeyA, d->ul_KeyB, modifier->pst_GO);
    // Set even when the manager refused the zone or the kind is unknown, so a full table or a
    // missing bounding volume is logged once and not on every frame.
    d->ul_Flags |= MDF_C_PortalZone_Registered;
}

uint32_t MDF_PortalZone_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    // A zero first word ends the payload after 4 bytes and leaves the data as created. Otherwise
    // four more words follow, hence 20 bytes.
    if (LOA_ReadULong(cursor, 0) == 0) return 4;
    MDF_tdst_PortalZoneData *d = PortalZoneOf(modifier);
    d->ul_Kind = LOA_ReadULong(cursor, 0);
    d->ul_KeyA = LOA_ReadULong(cursor, 0);
    d->ul_KeyB = LOA_ReadULong(cursor, 0);
    d->ul_Flags = LOA_ReadULong(cursor, 0);
    return 20;
}

void PortalMgr_AddRoom(uint32_t key, OBJ_tdst_GameObject *owner) {
    // Both refusals, the full table and the missing box, come before the handle is acquired, so a
    // room left out holds no count on its world.
    if (PortalMgr_gst.l_NbRooms == PortalMgr_C_MaxRooms) {
        LOG_Printf("[Error] PortalMgr: more than 16 rooms: the room of world %08X is left out\n", key);
        return;
    }
    PortalMgr_Room room{};
    if (!PortalOwnerBox(owner, "room", &room.pf_Box, &room.pst_Position)) return;
    room.h_World = Handle_AcquireByKey(key);
    PortalMgr_gst.ast_Rooms[PortalMgr_gst.l_NbRooms++] = room;
    // The new room starts with no portals; linking finds those registered before it, so zones may
    // arrive in either order.
    PortalMgr_LinkRooms();
}

void PortalMgr_RemoveRoom(uint32_t key, const OBJ_tdst_GameObject *owner) {
    PortalMgr &mgr = PortalMgr_gst;
    for (int i = 0; i < mgr.l_NbRooms; ++i) {
        PortalMgr_Room &room = mgr.ast_Rooms[i];
        if (Handle_GetKey(room.h_World) != key || !OwnsEntry(room.pst_Position, owner)) continue;
        Handle_Release(room.h_World);
        // The last room fills the hole: removing room 1 of 4 moves room 3 into slot 1. No
        // relinking is needed, as the portal indices travel with the room and no portal has moved.
        // When the removed room is the last one it is copied onto itself and then cleared.
        room = mgr.ast_Rooms[--mgr.l_NbRooms];
        mgr.ast_Rooms[mgr.l_NbRooms] = {};
        return;
    }
}

void PortalMgr_AddPortal(uint32_t keyA, uint32_t keyB, OBJ_tdst_GameObject *owner) {
    if (PortalMgr_gst.l_NbPortals == PortalMgr_C_MaxPortals) {
        LOG_Printf("[Error] PortalMgr: more than 64 portals: the portal of worlds %08X and %08X is left out\n", keyA,
                   keyB);
        return;
    }
    PortalMgr_Portal portal{};
    if (!PortalOwnerBox(owner, "portal", &portal.pf_Box, &portal.pst_Position)) return;
    // Two counted handles for each portal, even when both keys are equal; PortalMgr_RemovePortal
    // and PortalMgr_Reset release both.
    portal.h_WorldA = Handle_AcquireByKey(keyA);
    portal.h_WorldB = Handle_AcquireByKey(keyB);
    PortalMgr_gst.ast_Portals[PortalMgr_gst.l_NbPortals++] = portal;
    PortalMgr_LinkRooms();
}

void PortalMgr_RemovePortal(uint32_t keyA, uint32_t keyB, const OBJ_tdst_GameObject *owner) {
    PortalMgr &mgr = PortalMgr_gst;
    for (int i = 0; i < mgr.l_NbPortals; ++i) {
        PortalMgr_Portal &portal = mgr.ast_Portals[i];
        // The keys must match in the order they were registered: a portal added as (A, B) is not
        // found as (B, A).
        if (Handle_GetKey(portal.h_WorldA) != keyA || Handle_GetKey(portal.h_WorldB) != keyB ||
            !OwnsEntry(portal.pst_Position, owner))
            continue;
        Handle_Release(portal.h_WorldA);
        Handle_Release(portal.h_WorldB);
        // Moving the last portal here changes its index, so the indices kept by the rooms are
        // stale until PortalMgr_LinkRooms below has run.
        portal = mgr.ast_Portals[--mgr.l_NbPortals];
        mgr.ast_Portals[mgr.l_NbPortals] = {};
        break;
    }
    PortalMgr_LinkRooms();
}

void PortalMgr_LinkRooms() {
    PortalMgr &mgr = PortalMgr_gst;
    for (int r = 0; r < mgr.l_NbRooms; ++r) {
        PortalMgr_Room &room = mgr.ast_Rooms[r];
        // Each list is rebuilt from nothing, which makes the call repeatable after any change.
        room.uc_NbPortals = 0;
        for (int p = 0; p < mgr.l_NbPortals; ++p) {
            const PortalMgr_Portal &portal = mgr.ast_Portals[p];
            // Worlds are matched by handle pointer, not by key, so this relies on equal keys
            // having been given the same handle.
            if (portal.h_WorldA != room.h_World && portal.h_WorldB != room.h_World) continue;
            if (room.uc_NbPortals == PortalMgr_C_MaxRoomPortals) {
                LOG_Printf("[Error] PortalMgr: room of world %08X: its portal %d is past the 11th and left out\n",
                           Handle_GetKey(room.h_World), p);
                continue;
            }
            room.auc_Portals[room.uc_NbPortals++] = uint8_t(p);
        }
        // The grouping is done here only for its leftOut result, so that the limit is logged when
        // the links change. PortalMgr_Cull groups again in each view and ignores that result.
        PortalOtherWorld others[PortalMgr_C_MaxOtherWorlds];
        bool leftOut = false;
        GroupRoomPortals(room, others, &leftOut);
        if (leftOut)
            LOG_Printf("[Error] PortalMgr: room of world %08X sees more than 8 worlds or 8 portals of one: the rest "
                       "is left out\n",
                       Handle_GetKey(room.h_World));
    }
}

void PortalMgr_BuildWorldList(LOA_tdst_Handle *handle) {
    WOR_tdst_World *world = PortalWorldOf(handle);
    // An existing list is kept as it is, so calling this for every portal in every cull costs
    // little. Objects that join the world after the list was built are not added by it.
    if (!world || world->pst_PortalObjects) return;
    constexpr uint32_t kListed = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims;
    const auto listed = [](const OBJ_tdst_GameObject *o) {
        return (o->ul_IdentityFlags & kListed) && !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated);
    };
    uint32_t n = 0;
    // A first pass counts so that the block can be allocated in one piece; a second pass with the
    // same test fills it.
    WOR_ForEachObject(world, [&](OBJ_tdst_GameObject *o) { n += listed(o); });
    if (n > PortalMgr_C_MaxListedObjects) {
        LOG_Printf("[Error] PortalMgr: world %08X lists %u objects: those past the 1024th are left out\n",
                   Handle_GetKey(handle), n);
        n = PortalMgr_C_MaxListedObjects;
    }
    auto *list = static_cast<PortalMgr_WorldList *>(
        Mem_AllocZeroed(uint32_t(sizeof(PortalMgr_WorldList) + n * sizeof(OBJ_tdst_GameObject *))));
    // The pointer array starts right behind the header in the same block. With 8-byte pointers,
    // three objects take 16 + 3 * 8 = 40 bytes.
    list->dpst_Objects = reinterpret_cast<OBJ_tdst_GameObject **>(list + 1);
    WOR_ForEachObject(world, [&](OBJ_tdst_GameObject *o) {
        // The bound on n keeps the fill inside the block when the count was cut to 1024. A world
        // with nothing to list still gets an empty list, so it is not walked again at the next
        // cull.
        if (listed(o) && list->ul_Count < n) list->dpst_Objects[list->ul_Count++] = o;
    });
    world->pst_PortalObjects = list;
}

// One free is enough because the pointer array lies in the list's own block. The world's
// pst_PortalObjects is not cleared here; that is up to the caller.
void PortalMgr_FreeWorldList(PortalMgr_WorldList *list) { Mem_Free(list); }

void PortalMgr_ForgetObject(OBJ_tdst_GameObject *object) {
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        PortalMgr_WorldList *list = (entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World
                                        ? entry.pst_World->pst_PortalObjects
                                        : nullptr;
        if (!list) continue;
        // The last entry replaces the removed one, and k steps back so that the replacement is
        // checked too. At k = 0 the unsigned index wraps and the loop's increment brings it back
        // to 0.
        for (uint32_t k = 0; k < list->ul_Count; ++k)
            if (list->dpst_Objects[k] == object) list->dpst_Objects[k--] = list->dpst_Objects[--list->ul_Count];
    }
}

void PortalMgr_RevealVisible(const PortalMgr_WorldList *list) {
    if (!list) return;
    for (uint32_t i = 0; i < list->ul_Count; ++i) {
        OBJ_tdst_GameObject *o = list->dpst_Objects[i];
        // The view test gives nonzero for an object outside. The flag is only ever taken away
        // here, so calls for several portals add up: an object seen through one of them stays
        // revealed.
        if ((o->ul_ControlFlags & kPortalCulled) && !GEO_Frustum_TestObjectBV(o, nullptr))
            o->ul_ControlFlags &= ~kPortalCulled;
    }
}

void PortalMgr_NarrowView(const PortalMgr_Portal *portal, const DisplayCamera *camera) {
    // Only this copy is narrowed. The caller's camera keeps its planes, which PortalMgr_Cull needs
    // to restore the view test afterwards.
    DisplayCamera narrowed = *camera;
    MATH_tdst_Vector corners[8], directions[8];
    GEO_PortalCorners(portal->pf_Box, portal->pst_Position, corners);
    if (!GEO_PortalCornersInView(corners, &camera->st_Matrix, directions)) return;
    for (MATH_tdst_Vector &c : corners) {
        // The corner is both source and destination of the transform, hence the copy.
        const MATH_tdst_Vector world = c;
        Matrix_TransformVertex(&c, &camera->st_InverseMatrix, &world);
    }
    // Per side: the camera-space axis it bounds (0 x, 1 y), whether the
    // smallest or the largest coordinate bounds it, and the plane it narrows.
    struct Side {
        int i_Axis;
        bool b_Smallest;
        MATH_tdst_Vector *pst_Plane;
    };
    const Side sides[4] = {{0, true, &narrowed.st_PlaneLeft},
                           {1, true, &narrowed.st_PlaneTop},
                           {0, false, &narrowed.st_PlaneRight},
                           {1, false, &narrowed.st_PlaneBottom}};
    for (const Side &side : sides) {
        const auto coordinate = [&side](const MATH_tdst_Vector &v) { return side.i_Axis == 0 ? v.x : v.y; };
        bool outside = false;
        const MATH_tdst_Vector *best = nullptr;
        for (const MATH_tdst_Vector &c : corners) {
            // Dropping the other axis leaves a direction in the xz or yz plane, where the side's
            // plane is compared. A negative product means that this corner lies beyond the current
            // side.
            MATH_tdst_Vector projected = c;
            (side.i_Axis == 0 ? projected.y : projected.x) = 0.0f;
            Vec3_NormalizeIfNotNull(&projected);
            if (Vec3_Dot(&projected, side.pst_Plane) < 0.0f) {
                outside = true;
                break;
            }
            if (!best || (side.b_Smallest ? coordinate(c) < coordinate(*best) : coordinate(c) > coordinate(*best)))
                best = &c;
        }
        // The portal reaches past this side of the view, so the camera's own plane is already the
        // tighter one and stays.
        if (outside) continue;
        MATH_tdst_Vector d = *best;
        Vec3_NormalizeIfNotNull(&d);
        // The plane passes through the eye and the chosen corner, facing inwards. For a corner
        // direction (-0.6, 0, 0.8) the left plane is (0.8, 0, 0.6): its product with the corner is
        // 0, and with the view axis (0, 0, 1) it is 0.6, inside.
        const float sign = side.b_Smallest ? 1.0f : -1.0f;
        *side.pst_Plane = side.i_Axis == 0 ? MATH_tdst_Vector{sign * d.z, 0.0f, -sign * d.x}
                                           : MATH_tdst_Vector{0.0f, sign * d.z, -sign * d.y};
    }
    // Replaces the prepared view test, which the tests that follow share; the caller has to set
    // the full camera again.
    GEO_Frustum_Setup(&narrowed);
}

void PortalMgr_Cull(const DisplayCamera *camera, WOR_tdst_World *world) {
    PortalMgr &mgr = PortalMgr_gst;
    const PortalMgr_Room *holder = nullptr;
    int holders = 0;
    for (int r = 0; r < mgr.l_NbRooms; ++r) {
        const PortalMgr_Room &room = mgr.ast_Rooms[r];
        MATH_tdst_Vector min, max;
        PortalBoxOf(room.pf_Box, room.pst_Position, &min, &max);
        if (GEO_AABBContainsPoint(&min, &max, &camera->st_Matrix.T)) {
            holder = &room;
            ++holders;
        }
    }
    // No room, or overlapping rooms that both hold the camera, turn portal culling off just as the
    // switch does.
    if (holders != 1 || !WOR_gb_PortalSwitch) {
        // Without a room at the last cull there is nothing to undo. Otherwise the flag is cleared
        // once, on the displayed objects of the view's world.
        if (!mgr.h_CurrentRoom) return;
        if (world)
            WOR_ForEachDisplayed(world, [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags &= ~kPortalCulled; });
        mgr.h_CurrentRoom = nullptr;
        return;
    }
    mgr.h_CurrentRoom = holder->h_World;
    if (!PortalWorldOf(holder->h_World)) return;
    PortalMgr_BuildWorldList(holder->h_World);
    PortalOtherWorld others[PortalMgr_C_MaxOtherWorlds];
    bool leftOut = false;
    const int n = GroupRoomPortals(*holder, others, &leftOut);
    // Every portal box is tested against the full view before any narrowing starts. The lists of
    // both sides are built on the way, so the pass below finds them ready.
    for (int w = 0; w < n; ++w)
        for (int k = 0; k < others[w].i_NbPortals; ++k) {
            const PortalMgr_Portal &portal = mgr.ast_Portals[others[w].auc_Portals[k]];
            PortalMgr_BuildWorldList(portal.h_WorldA);
            PortalMgr_BuildWorldList(portal.h_WorldB);
            MATH_tdst_Vector min, max;
            PortalBoxOf(portal.pf_Box, portal.pst_Position, &min, &max);
            others[w].ab_Culled[k] = GEO_Frustum_TestBox(&min, &max, nullptr) != 0;
        }
    for (int w = 0; w < n; ++w) {
        if (!PortalWorldOf(others[w].h_World)) continue;
        const PortalMgr_WorldList *list = PortalListOf(others[w].h_World);
        // Everything behind the portals is hidden first and then revealed portal by portal. A
        // world whose portals are all out of view therefore stays hidden entirely.
        SetPortalCulled(list, true);
        for (int k = 0; k < others[w].i_NbPortals; ++k) {
            if (others[w].ab_Culled[k]) continue;
            PortalMgr_NarrowView(&mgr.ast_Portals[others[w].auc_Portals[k]], camera);
            PortalMgr_RevealVisible(list);
            // Back to the full view, for the next portal and for whatever uses the view test after
            // the cull.
            GEO_Frustum_Setup(camera);
        }
    }
    // Last on purpose: the camera's own world may carry the flag from an earlier room, or from a
    // portal above that has it on both sides.
    SetPortalCulled(PortalListOf(holder->h_World), false);
}

void PortalMgr_Reset() {
    PortalMgr &mgr = PortalMgr_gst;
    // Releases match the acquisitions, one for each room and two for each portal. The zones keep
    // their registered flag, so they do not come back by themselves, and the world lists stay with
    // their worlds.
    for (int r = 0; r < mgr.l_NbRooms; ++r) Handle_Release(mgr.ast_Rooms[r].h_World);
    for (int p = 0; p < mgr.l_NbPortals; ++p) {
        Handle_Release(mgr.ast_Portals[p].h_WorldA);
        Handle_Release(mgr.ast_Portals[p].h_WorldB);
    }
    mgr = {};
}
