// Fuzz target: the input, in both byte orders, as a collision object and as a
// zone set over a zone list (the ordinary layout; fuzz_archive also reads the
// five kinds while a stream is open). What loads is given to a game object in
// a full world as the key loader would (a cob in the object's map with a
// material list made from the input, the zone set over the zone list), the
// object is attached (neighbours, box partition, slot binding), rays, spheres,
// event-line queries and zone tests run against it, and removing the object
// frees every record.
#include <cstdint>
#include <initializer_list>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLcast.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLload.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLzone.h"
#include "engine/world.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

WOR_tdst_World *World() {
    static WOR_tdst_World *world = [] {
        WOR_InitModule();
        WOR_tdst_World *w = WOR_World_Create("fuzz", 16, true);
        WOR_Universe_Add(w, true);
        return w;
    }();
    WOR_gpst_CurrentWorld = world;
    return world;
}

void Exercise(WOR_tdst_World *world, OBJ_tdst_GameObject *o) {
    const float box[6] = {-50, -50, -50, 50, 50, 50};
    std::memcpy(o->pst_BV, box, sizeof box);
    o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    WOR_World_AddObject(world, o);
    WOR_AddObjectToLists(world, o);
    COL_AttachObjectCollision(o);
    COL_AttachObjectCollision(o);
    static const MATH_tdst_Vector origins[3] = {{0, 0, 20}, {-20, 0.5f, 0.25f}, {3, -20, 1}};
    static const MATH_tdst_Vector directions[3] = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        int occlusion = 0;
        COL_RayCastCollisionMaps(world, nullptr, &origins[i], &directions[i], 40, 0xFFFFFFFFu, 0, 0, nullptr, 1, 1, 1, 1);
        COL_RayCastCollisionMaps(world, nullptr, &origins[i], &directions[i], 40, 0xFFFFFFFFu, 0, 0, &occlusion, 0, 0, 0, 0);
        COL_RayCastObjects(world, nullptr, &origins[i], &directions[i], 40, 0xFFFFFFFFu, 0, 0, nullptr, 0);
    }
    OBJ_tdst_GameObject *touched[4];
    const MATH_tdst_Vector centre{0.5f, 0.5f, 0};
    COL_SphereCollectObjects(world, nullptr, &centre, 3, 0xFFFFFFFFu, 0, 0, 0, touched, 4);
    if (COL_EventLineQuerySphere(0, o, &centre, 30)) {
        int indices[4];
        MATH_tdst_Vector points[4], out;
        COL_EventLineQuerySphereCrossings(0, &centre, 2, 0, 0, indices, points, 4);
        COL_EventLineQueryNextHit(0, 0, 1, 0, 0);
        COL_EventLineHitEndPoint(0, 0, 1, &out);
    }
    for (int n = 0; n < 16; n += 5) {
        COL_PositionInZone(o, n, o, 1);
        COL_ZonesMeet(o, n, n + 1, o);
        COL_ZoneMeetsBV(o, n, o, 0);
        MATH_tdst_Vector a, b;
        if (OBJ_tdst_Collision *col = o->pst_Extended->pst_Collision)
            if (col->pst_ZoneSet && col->pst_ZoneSet->dpst_Slot && col->pst_ZoneSet->uc_NbSlots)
                COL_ZoneGetWorldExtents(col->pst_ZoneSet->dpst_Slot[0], o, &a, &b);
    }
    WOR_LeaveWorld(world, o);
    OBJ_GameObject_Remove(o);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    WOR_tdst_World *world = World();
    const uint32_t length = uint32_t(size);
    LOA_Init(); // the keys the readers queue are dropped unresolved at the end
    for (bool order : {false, true}) {
        BIG_gb_SwapBytes = order;
        if (COL_tdst_Cob *cob = COL_ReadCob(data, length)) {
            OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100);
            COL_tdst_ColMap *map = COL_CreateCobMap();
            map->uc_NbCobs = 1;
            map->dpst_Cob = static_cast<COL_tdst_Cob **>(Mem_AllocateArray(1, sizeof(COL_tdst_Cob *)));
            map->dpst_Cob[0] = cob;
            cob->uw_UseCount = 1;
            // The queued material-list key stands for a list read from the same input.
            if (COL_tdst_MaterialList *materials = (cob->uc_Flags & 1) ? COL_ReadMaterialList(data, length) : nullptr) {
                cob->pst_MaterialList = materials;
                materials->ul_UseCount = 1;
            }
            o->pst_Extended->pst_Collision->pst_CobMap = map;
            Exercise(world, o);
        }
        if (COL_tdst_ZoneSet *set = COL_ReadZoneSet(data, length)) {
            COL_tdst_ZoneList *list = size > 4 ? COL_ReadZoneList(data + 4, length - 4) : nullptr;
            set->pst_List = list;
            if (list) list->uw_UseCount = 1;
            set->uw_UseCount = 1;
            OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x400);
            o->pst_Extended->pst_Collision->pst_ZoneSet = set;
            Exercise(world, o);
        }
        COL_FreeColMap(COL_ReadColMap(data, length));
    }
    BIG_gb_SwapBytes = false;
    LOA_Close();
    return 0;
}
