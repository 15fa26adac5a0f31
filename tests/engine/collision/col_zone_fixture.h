// Objects with detection zones made in memory for the zone and volume tests:
// a zone list of the given zones (zone number i on slot i), bound by the
// attach step and freed with the object.
#pragma once

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/collision/COLobject.h"
#include "tests/engine/collision/col_fixture.h"

struct ZoneSpec {
    uint8_t type;              // 1 box, 2 sphere
    std::vector<float> shape;  // box: max, min; sphere: centre, radius
    uint8_t flags = 0x04 | 0x01;
};

struct ZoneFixture : WorldFixture {
    template <class T> static T *Zeroed(size_t count = 1) {
        auto *p = static_cast<T *>(Mem_AllocateArray(count, sizeof(T)));
        std::memset(static_cast<void *>(p), 0, count * sizeof(T));
        return p;
    }
    // An object at (x, y, z), in the world's lists, with a unit box volume and the zones.
    OBJ_tdst_GameObject *Zoned(MATH_tdst_Vector at, const std::vector<ZoneSpec> &zones, uint32_t identity = 0x400) {
        // A collision map (0x100) is left to the caller: the attach step would give it an empty cob.
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | (identity & ~0x100u));
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        std::memcpy(o->pst_BV, box, sizeof box);
        GiveZones(o, zones);
        o->ul_IdentityFlags |= identity & 0x100;
        Add(o);
        return o;
    }
    // Gives an object with zone identity flags a zone list of the zones and its zone set.
    static void GiveZones(OBJ_tdst_GameObject *o, const std::vector<ZoneSpec> &zones) {
        auto *list = Zeroed<COL_tdst_ZoneList>();
        list->uc_NbZones = uint8_t(zones.size());
        list->uw_UseCount = 1;
        list->puc_IndexMap = Zeroed<uint8_t>(16);
        std::memset(list->puc_IndexMap, 0xff, 16);
        list->dst_Zones = Zeroed<COL_tdst_Zone>(zones.size());
        for (size_t i = 0; i < zones.size(); ++i) {
            list->puc_IndexMap[i] = uint8_t(i);
            COL_tdst_Zone &z = list->dst_Zones[i];
            z.uc_Type = zones[i].type;
            z.uc_Flags = zones[i].flags;
            z.p_Shape = Zeroed<float>(zones[i].shape.size());
            std::memcpy(z.p_Shape, zones[i].shape.data(), zones[i].shape.size() * sizeof(float));
        }
        auto *set = Zeroed<COL_tdst_ZoneSet>();
        set->uw_UseCount = 1;
        set->pst_List = list;
        set->uw_ActiveMask = 0xffff;
        set->pst_MatrixCopy = Zeroed<MATH_tdst_Matrix>();
        set->l_State = 1;
        OBJ_EnsureCollision(o)->pst_ZoneSet = set;
        COL_AttachObjectCollision(o); // the set follows its list: slot i on zone i
    }
    static COL_tdst_ZoneSet *Set(OBJ_tdst_GameObject *o) { return o->pst_Extended->pst_Collision->pst_ZoneSet; }
    // Makes zone slot i the object's own copy (added to its own zones).
    static void MakeOwn(OBJ_tdst_GameObject *o, int i) {
        COL_tdst_ZoneSet *set = Set(o);
        const int n = set->uc_NbOwn;
        auto *own = Zeroed<COL_tdst_Zone>(size_t(n) + 1);
        if (n) std::memcpy(own, set->dst_Own, size_t(n) * sizeof(COL_tdst_Zone));
        Mem_Free(set->dst_Own);
        set->dst_Own = own;
        own[n] = *set->dpst_Slot[i];
        own[n].p_Shape = Zeroed<float>(6);
        std::memcpy(own[n].p_Shape, set->dpst_Slot[i]->p_Shape, own[n].uc_Type == 1 ? 24 : 16);
        set->uc_NbOwn = uint8_t(n + 1);
        set->pul_SlotIndex[i] = uint32_t(n);
        set->uw_OwnMask |= uint16_t(1u << i);
        for (int slot = 0; slot < set->uc_NbSlots; ++slot)
            if (set->uw_OwnMask & (1u << slot)) set->dpst_Slot[slot] = &own[set->pul_SlotIndex[slot]];
    }
};
