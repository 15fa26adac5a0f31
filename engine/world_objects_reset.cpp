// Resetting a world's objects; see world_objects_reset.h.
#include "engine/world_objects_reset.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"

namespace {

// The live objects of the world's table, in table order. A removal during
// the walk (a removal callback, a reset's script) strikes its object out
// (null), so the walk never reads a freed object nor one made since at its
// address.
struct ObjectArray {
    OBJ_tdst_GameObject **objects = nullptr;
    uint32_t count = 0;
    ObjectArray *outer; // the walk under way when this one began

    explicit ObjectArray(WOR_tdst_World *world);
    ~ObjectArray();
    ObjectArray(const ObjectArray &) = delete;
    ObjectArray &operator=(const ObjectArray &) = delete;
};

// The walks under way, the latest first.
ObjectArray *g_walks = nullptr;

ObjectArray::ObjectArray(WOR_tdst_World *world) : outer(g_walks) {
    g_walks = this;
    PtrTable *table = &world->st_AllWorldObjects;
    uint32_t slots = uint32_t(PtrTable_EndPair(table) - PtrTable_FirstPair(table));
    if (!slots) return;
    objects = static_cast<OBJ_tdst_GameObject **>(Mem_AllocateArray(slots, sizeof *objects));
    WOR_ForEachObject(world, [this](OBJ_tdst_GameObject *object) { objects[count++] = object; });
}

ObjectArray::~ObjectArray() {
    g_walks = outer;
    Mem_Free(objects);
}

void RemoveGenerated(WOR_tdst_World *world, const ObjectArray &array) {
    for (uint32_t i = 0; i < array.count; ++i) {
        OBJ_tdst_GameObject *object = array.objects[i];
        if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)) continue;
        if (!WOR_DetachObject(world, object)) continue;
        COL_BroadPhaseRemoveObject(object, world);
        if (object->pst_World && object->pst_World != world) WOR_DetachObject(object->pst_World, object);
        OBJ_GameObject_Remove(object);
    }
}

} // namespace

void ENG_ReinitWorldObjects(WOR_tdst_World *world, int mode) {
    ObjectArray array(world);
    // Resets work on the current world's lists and pass counters.
    WOR_tdst_World *current = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world;
    for (uint32_t i = 0; i < array.count; ++i) {
        OBJ_tdst_GameObject *object = array.objects[i];
        if (!object || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)) continue;
        if (mode != ENG_C_ResetDisabledOnly) {
            OBJ_Reinit(object, mode);
        } else if (object->ul_ControlFlags & OBJ_C_ControlFlag_RemovedFromLists) {
            OBJ_Reinit(object, mode);
            WOR_RemoveObjectFromLists(world, object);
            object->ul_ControlFlags |= OBJ_C_ControlFlag_RemovedFromLists;
        }
    }
    WOR_gpst_CurrentWorld = current;
    RemoveGenerated(world, array);
}

void ENG_ForgetInObjectWalks(const OBJ_tdst_GameObject *object) {
    for (ObjectArray *walk = g_walks; walk; walk = walk->outer)
        for (uint32_t i = 0; i < walk->count; ++i)
            if (walk->objects[i] == object) walk->objects[i] = nullptr;
}

void ENG_RemoveGeneratedObjects(WOR_tdst_World *world) {
    if (!world) return;
    ObjectArray array(world);
    RemoveGenerated(world, array);
}
