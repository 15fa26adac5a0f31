// The collision pass of a world frame. Moving objects (identity 0x200: a zone
// set and an overlap list) are tested zone by zone against the collision
// objects of the objects in their overlap lists (identity 0x100), in the cob
// owner's frame; every contact becomes a report (COLreport.h) whose correction
// pushes the object out. Objects still in contact are tested again, six more
// iterations at most, and those still in contact after that go back to where
// they stood at the end of the previous frame. Last, every zone set's matrix
// copy takes the object's matrix: the copy is "the previous frame" of every
// motion test. The state lives in the collision context (COLcontext.h); main
// thread only, one pass at a time.
#pragma once

#include "base/memory/address32.h"
#include "engine/collision/COLcontext.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/COLutil.h"

struct PtrTable;

// Name map: COL_ObjectPass = COL_CollideObjectNow.
// The same work for one object at once, inside the script pass: the reports
// of the frame's pass stay in the table and the new ones follow them.
void COL_CollideObjectNow(OBJ_tdst_GameObject *object);
// The first iteration: the report table starts empty.
void COL_CollidePass(WOR_tdst_World *world);
void COL_ContextSetPair(COL_tdst_Context *context, OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);
// Every active sphere zone of A against every active cob of B.
void COL_ContextTestPair(COL_tdst_Context *context);
// The zone's sphere now and at the matrix copy, in B's frame, and its sweep.
void COL_ContextPrepareZone(COL_tdst_Context *context);
// The same for a sphere zone moving from one matrix of A to another.
void COL_PrepareZoneSweep(COL_tdst_Context *context, const MATH_tdst_Matrix *from, const MATH_tdst_Matrix *to);
// Box volumes of the table's objects: the working box is the reference box
// grown by the motion since the matrix copy.
void COL_SweepZoneBVs(const PtrTable *table);
void COL_StoreOldMatrices(WOR_tdst_World *world);

// The slot of the object's first zone that collides (flag 0x01) and is
// active; -1 when none.
int COL_FirstCollidingSlot(const COL_tdst_ZoneSet *zoneSet);
// True when the zone of the slot collides and its script zone is active.
bool COL_SlotCollides(const COL_tdst_ZoneSet *zoneSet, int slot);
// Visits the objects of A's overlap list that A's zones meet: a collision map
// (identity 0x100), listed (control 0x1), not A's own child.
bool COL_IsCobOwnerOf(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);
template <class F> void COL_ForEachCobOwner(OBJ_tdst_GameObject *a, F visit) {
    const OBJ_tdst_Collision *collision = COL_CollisionOf(a);
    const OBJ_tdst_DetectionList *list = collision ? collision->pst_Detection : nullptr;
    if (!list) return;
    for (uint32_t k = 0; k < list->ul_Count; ++k) {
        OBJ_tdst_GameObject *b = Mem_WordTo<OBJ_tdst_GameObject>(list->pul_Entries[k]);
        if (COL_IsCobOwnerOf(a, b)) visit(b);
    }
}
// Moves the object back to the position: its translation, extra matrix and
// pose; with keepHeight the vertical part of the move is dropped.
void COL_MoveBackTo(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position, bool keepHeight);
// The inverse of B's matrix without its scale: B's geometry is in B's frame
// without scale (baked into triangles, applied to shapes).
void COL_InvertCobMatrix(COL_tdst_Context *context);
// The pair's walk: each zone of A that collides, in slot order (the inverse of
// B's matrix made on the first); for a sphere zone prepare(), then test() for
// every active cob of B's map with pst_Cob set.
template <class Prepare, class Test> void COL_ForEachZoneCob(COL_tdst_Context *context, Prepare prepare, Test test) {
    COL_tdst_ColMap *map = COL_MapOf(context->pst_CobObject);
    COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(context->pst_ZoneObject);
    if (!map || !map->dpst_Cob || !zoneSet || !zoneSet->dpst_Slot) return;
    context->pst_ZoneSet = zoneSet;
    context->pst_ColMap = map;
    context->dpst_Zones = zoneSet->dpst_Slot;
    bool inverted = false;
    for (int slot = 0; slot < zoneSet->uc_NbSlots; ++slot) {
        if (!COL_SlotCollides(zoneSet, slot)) continue;
        if (!inverted) {
            COL_InvertCobMatrix(context);
            inverted = true;
        }
        context->pst_Zone = zoneSet->dpst_Slot[slot];
        if (context->pst_Zone->uc_Type != 2 || !context->pst_Zone->p_Shape) continue;
        prepare();
        for (int k = 0; k < map->uc_NbCobs && k < COL_C_MaxCobs; ++k) {
            if (!(map->uc_Active & (1u << k)) || !map->dpst_Cob[k]) continue;
            context->pst_Cob = map->dpst_Cob[k];
            test();
        }
    }
}
