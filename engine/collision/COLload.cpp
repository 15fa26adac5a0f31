// Collision file loaders; see COLload.h.
#include "engine/collision/COLload.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLutil.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Precedes the neighbour section in the ordinary layout; when streaming, the section is read
// without it.
constexpr uint32_t kNeighbourMarker = 0xFFFEDCBA;

// Gives a null that each parser casts to its own return type, so refusing takes one statement. It
// frees nothing: a parser that has already built a record must free it first.
void *RefuseCollision(const char *kind, const char *what) {
    LOG_Printf("COL: %s file refused: %s\n", kind, what);
    return nullptr;
}

template <class T> T *AllocArray(uint64_t count) {
    // A count of 0 gives null without asking the allocator, so an empty array is bounded by its
    // count alone.
    return count ? static_cast<T *>(Mem_AllocateArray(size_t(count), sizeof(T))) : nullptr;
}


void ReadFloats(LOA_tdst_Cursor *c, float *to, int n) {
    for (int i = 0; i < n; ++i) to[i] = LOA_ReadFloat(c, 0);
}

// Shape data of type 1 (box), 2 (sphere) or 3 (cylinder); null for another type.
void *ReadShape(LOA_tdst_Cursor *c, uint8_t type) {
    // Floats by type: 6 for a box, 4 for a sphere, 5 for a cylinder. Slot 0 only lets the type
    // serve as the index. A box thus takes 24 bytes.
    static constexpr int kFloats[4] = {0, 6, 4, 5};
    if (type < 1 || type > 3) return nullptr;
    auto *data = AllocArray<float>(kFloats[type]);
    ReadFloats(c, data, kFloats[type]);
    return data;
}

// Four bytes, the name length, the name and a byte (ordinary layout only), then the shape.
bool ReadZone(LOA_tdst_Cursor *c, COL_tdst_Zone *zone) {
    zone->uc_Flags = LOA_ReadUChar(c, 0);
    zone->uc_Type = LOA_ReadUChar(c, 0);
    zone->uc_Byte = LOA_ReadUChar(c, 0);
    zone->uc_Tag = LOA_ReadUChar(c, 0);
    uint32_t name = LOA_ReadULong(c, 0); // present in both layouts, the name only in the ordinary one
    LOA_ReadData(c, nullptr, name, LOA_C_NotInStream);
    LOA_ReadUChar(c, LOA_C_NotInStream);
    // A type outside 1 to 3 leaves the shape null and is not a failure, so a loaded zone can have
    // no shape. Only a failed read makes the result false.
    zone->p_Shape = ReadShape(c, zone->uc_Type);
    return !c->b_Failed;
}

// A triangle cob's geometry up to its event lines; what - the reason when refused.
bool ReadTriangles(LOA_tdst_Cursor *c, COL_tdst_Cob *cob, const char *&what) {
    auto *tri = COL_NewZeroed<COL_tdst_IndexedTriangles>();
    // Attached to the cob before anything is read, so that after an early return COL_FreeCobRecord
    // can find what was built.
    cob->p_Geometry = tri;
    uint32_t v = LOA_ReadULong(c, 0);
    // Counts are tested against the bytes left before memory is requested, so a damaged count is
    // refused early. A vertex is three floats, hence 12; below, a normal also takes 12, an element
    // header 8 and a triangle's three indices 6.
    if (!Fits(c, v, 12)) return what = "vertex count", false;
    tri->ul_NbVertices = v;
    tri->dst_Point = AllocArray<MATH_tdst_Vector>(v);
    for (uint32_t i = 0; i < v; ++i) LOA_ReadVector(c, &tri->dst_Point[i], 0);
    uint32_t t = LOA_ReadULong(c, 0);
    if (!Fits(c, t, 12)) return what = "triangle count", false;
    // There is one face normal per triangle, so this is also the triangle total over all the
    // elements, which is verified once they are read.
    tri->ul_NbTriangles = t;
    tri->dst_FaceNormal = AllocArray<MATH_tdst_Vector>(t);
    for (uint32_t i = 0; i < t; ++i) LOA_ReadVector(c, &tri->dst_FaceNormal[i], 0);
    uint32_t e = LOA_ReadULong(c, 0);
    if (!Fits(c, e, 8)) return what = "element count", false;
    tri->ul_NbElements = e;
    tri->dst_Element = COL_NewZeroed<COL_tdst_Element>(e);
    // Held in 64 bits so that many elements of up to 65535 triangles cannot wrap round to a
    // matching total.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < e; ++i) {
        COL_tdst_Element &el = tri->dst_Element[i];
        el.uw_NbTriangles = LOA_ReadUShort(c, 0);
        el.uw_Word = LOA_ReadUShort(c, 0);
        el.ul_MaterialId = LOA_ReadULong(c, 0);
        if (c->b_Failed || !Fits(c, el.uw_NbTriangles, 6)) return what = "element triangles", false;
        sum += el.uw_NbTriangles;
        el.dst_Triangle = COL_NewZeroed<COL_tdst_Triangle>(el.uw_NbTriangles);
        for (int k = 0; k < el.uw_NbTriangles; ++k)
            for (uint16_t &index : el.dst_Triangle[k].auw_Index) {
                index = LOA_ReadUShort(c, 0);
                // Checked here so that the stored indices always fall inside the point array: with
                // 8 vertices, 7 is the last one accepted.
                if (index >= v) return what = "vertex index", false;
            }
    }
    // Elements of 3 and 4 triangles need exactly 7 normals; any other total would leave a triangle
    // without a normal or a normal without a triangle.
    if (sum != t) return what = "element triangles do not add up to the normals", false;
    if (c->b_Failed) return what = "truncated", false;

    // When streaming, the section is taken as present. Otherwise the next four bytes are read
    // through a copy of the cursor, which is adopted only if they are the marker. Without it the
    // real cursor has not moved, and those bytes are read as the start of the event lines.
    bool neighbours = true;
    if (!LOA_IsStreaming()) {
        LOA_tdst_Cursor peek = *c;
        neighbours = LOA_Remaining(&peek) >= 4 && LOA_ReadULong(&peek, 0) == kNeighbourMarker;
        if (neighbours) *c = peek;
    }
    if (neighbours) {
        // Six bytes a triangle: three 16-bit neighbours, in the same element order as the
        // triangles themselves.
        if (!Fits(c, t, 6)) return what = "neighbour section", false;
        for (uint32_t i = 0; i < e; ++i)
            for (int k = 0; k < tri->dst_Element[i].uw_NbTriangles; ++k)
                for (uint16_t &n : tri->dst_Element[i].dst_Triangle[k].auw_Neighbour) {
                    n = LOA_ReadUShort(c, 0);
                    // Neighbours are numbered over the whole cob, hence the limit t and not the
                    // element's own count: with elements of 3 and 4 triangles, a triangle of the
                    // first may name number 6. The no-neighbour value passes whatever t is.
                    if (n != COL_C_NoNeighbour && n >= t) return what = "neighbour index", false;
                }
    }
    // Without a neighbour section the partition flag is not acted on, and the partition pointer
    // stays null.
    if (!neighbours || !(cob->uc_Flags & COL_C_CobFlag_Partition)) return true;

    uint32_t b = LOA_ReadULong(c, 0);
    // The least a box can take is 28 bytes: a 4-byte entry count and two 12-byte corners, with no
    // entries.
    if (!Fits(c, b, 28)) return what = "partition box count", false;
    auto *partition = COL_NewZeroed<COL_tdst_Partition>();
    tri->pst_Partition = partition;
    partition->dst_Boxes = COL_NewZeroed<COL_tdst_PartitionBox>(b);
    // Set only after the box array exists, so that COL_FreePartition never walks boxes that were
    // not allocated. The entry count below follows the same order.
    partition->l_NbBoxes = partition->l_Capacity = int32_t(b);
    for (uint32_t i = 0; i < b; ++i) {
        COL_tdst_PartitionBox &box = partition->dst_Boxes[i];
        uint32_t m = LOA_ReadULong(c, 0);
        LOA_ReadVector(c, &box.st_Max, 0);
        LOA_ReadVector(c, &box.st_Min, 0);
        // The count is kept in a signed 32-bit field, hence the upper bound. The 4 bytes are an
        // entry's fixed head: an element number and a triangle count.
        if (c->b_Failed || m > 0x7FFFFFFF || !Fits(c, m, 4)) return what = "partition entry count", false;
        box.dst_Entries = COL_NewZeroed<COL_tdst_PartitionEntry>(m);
        box.l_NbEntries = int32_t(m);
        for (uint32_t j = 0; j < m; ++j) {
            COL_tdst_PartitionEntry &entry = box.dst_Entries[j];
            entry.uw_Element = LOA_ReadUShort(c, 0);
            uint16_t k = LOA_ReadUShort(c, 0);
            // The element number has to pass here before it is used as an index just below.
            if (c->b_Failed || entry.uw_Element >= e || !Fits(c, k, 2))
                return what = "partition element", false;
            const uint16_t count = tri->dst_Element[entry.uw_Element].uw_NbTriangles;
            entry.puw_Triangles = AllocArray<uint16_t>(k);
            entry.uw_NbTriangles = k;
            for (int n = 0; n < k; ++n) {
                entry.puw_Triangles[n] = LOA_ReadUShort(c, 0);
                // Unlike neighbours, these numbers count within the entry's element: one with 4
                // triangles allows 0 to 3.
                if (entry.puw_Triangles[n] >= count) return what = "partition triangle", false;
            }
        }
    }
    // The comma expression sets the reason and yields false, and runs only when a read has failed.
    return !c->b_Failed || (what = "truncated", false);
}

// Stores a loaded record into a holder's field and counts the holder.
template <class T> void StoreCounted(void *to, void *address) {
    // The field arrives as an untyped address, so one signature serves several record types; it
    // must really be the address of a T pointer. A null record is stored too but counts nothing,
    // which suits the counted frees, since they accept null.
    auto *record = static_cast<T *>(address);
    *static_cast<T **>(to) = record;
    if (record) ++record->uw_UseCount;
}

void StoreMaterialList(void *to, void *address) {
    // Kept apart from StoreCounted because this record's counter has a different name,
    // ul_UseCount.
    auto *list = static_cast<COL_tdst_MaterialList *>(address);
    *static_cast<COL_tdst_MaterialList **>(to) = list;
    if (list) ++list->ul_UseCount;
}

// The file at the archive position through a parser.
template <class T> void *ReadCollisionPart(uint32_t position, T *(*parse)(const void *, uint32_t)) {
    uint32_t length = 0;
    const void *data = BIG_ReadFileAtPos(position, &length, 1);
    // Null means either that no data was read or that the parser refused it; callers cannot tell
    // which.
    return data ? parse(data, length) : nullptr;
}

} // namespace

COL_tdst_ColMap *COL_ReadColMap(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length), *c = &cursor;
    uint8_t count = 1, active = 0xff, byte2 = 0, byte3 = 0;
    // A file of exactly 4 bytes is a single cob key without a header, and takes the defaults
    // above: one cob, active 0xff. Any other length starts with four header bytes, so a map of two
    // cobs needs 4 + 8 = 12.
    if (length != 4) {
        count = LOA_ReadUChar(c, 0);
        active = LOA_ReadUChar(c, 0);
        byte2 = LOA_ReadUChar(c, 0);
        byte3 = LOA_ReadUChar(c, 0);
        if (c->b_Failed) return static_cast<COL_tdst_ColMap *>(RefuseCollision("collision map", "truncated"));
        if (count > COL_C_MaxCobs || !Fits(c, count, 4))
            return static_cast<COL_tdst_ColMap *>(RefuseCollision("collision map", "cob count"));
    }
    auto *map = COL_NewZeroed<COL_tdst_ColMap>();
    map->uc_NbCobs = count;
    map->uc_Active = active;
    map->uc_Byte2 = byte2;
    map->uc_Byte3 = byte3;
    map->dpst_Cob = COL_NewZeroed<COL_tdst_Cob *>(count);
    // These reads need no check of their own: either the count was fitted above or the file is
    // just the one key. BIG_C_NoKey leaves its slot null, so a slot below the count can still be
    // empty.
    for (int i = 0; i < count; ++i) {
        uint32_t key = LOA_ReadULong(c, 0);
        if (key != BIG_C_NoKey)
            LOA_AddPendingRefTo(key, &map->dpst_Cob[i], StoreCounted<COL_tdst_Cob>, COL_LoadCob, LOA_C_Required);
    }
    return map;
}

COL_tdst_Cob *COL_ReadCob(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length), *c = &cursor;
    uint32_t materialKey = LOA_ReadULong(c, 0);
    uint8_t type = LOA_ReadUChar(c, 0);
    // The file's own materials bit is dropped; it is set again below only when there is a material
    // key.
    uint8_t flags = LOA_ReadUChar(c, 0) & ~COL_C_CobFlag_Materials;
    if (c->b_Failed) return static_cast<COL_tdst_Cob *>(RefuseCollision("cob", "truncated"));
    if (type != COL_C_CobBox && type != COL_C_CobSphere && type != COL_C_CobCylinder && type != COL_C_CobTriangles)
        return static_cast<COL_tdst_Cob *>(RefuseCollision("cob", "unknown type"));
    auto *cob = COL_NewZeroed<COL_tdst_Cob>();
    // Set before any geometry is read, because COL_FreeCobRecord picks the matching geometry free
    // by this type if loading fails.
    cob->uc_Type = type;
    cob->uc_Flags = flags;
    const char *what = "truncated";
    bool ok;
    try {
        if (type == COL_C_CobTriangles) {
            ok = ReadTriangles(c, cob, what);
        } else {
            auto *shape = COL_NewZeroed<COL_tdst_Shape>();
            cob->p_Geometry = shape;
            // A box, sphere or cylinder has one material id for the whole cob, while a triangle
            // cob has one per element.
            shape->ul_MaterialId = LOA_ReadULong(c, 0);
            shape->p_Data = ReadShape(c, type);
            ok = !c->b_Failed;
        }
        // Event lines follow the geometry in every cob type and are read only once it is accepted,
        // since after a refusal the cursor need not stand at their start. A negative result is a
        // refusal, and its reason replaces the one held here.
        ok = ok && COL_LoadEventLines(&cob->pst_EventLines, c, &what) >= 0;
    } catch (...) {
        // Anything thrown on the way releases the half-built cob before passing on to the caller.
        COL_FreeCobRecord(cob);
        throw;
    }
    if (!ok) {
        COL_FreeCobRecord(cob);
        return static_cast<COL_tdst_Cob *>(RefuseCollision("cob", what));
    }
    // Only a cob that is being kept registers this reference, because the address of its list
    // field is handed over. Registered earlier, it would point into freed memory once the cob was
    // refused. The flag shows that a key exists, not that the list has arrived.
    if (materialKey != BIG_C_NoKey) {
        cob->uc_Flags |= COL_C_CobFlag_Materials;
        LOA_AddPendingRefTo(materialKey, &cob->pst_MaterialList, StoreMaterialList, COL_LoadMaterialList,
                            LOA_C_Required);
    }
    return cob;
}

COL_tdst_MaterialList *COL_ReadMaterialList(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length), *c = &cursor;
    uint32_t n = LOA_ReadULong(c, 0);
    // An entry takes 20 bytes, split over two runs: all the 4-byte ids first, then the 16-byte
    // records. Three entries need 60 bytes, of which the ids are the first 12. With that tested up
    // front, neither loop is checked afterwards.
    if (c->b_Failed || !Fits(c, n, 20)) return static_cast<COL_tdst_MaterialList *>(RefuseCollision("material list", "count"));
    auto *list = COL_NewZeroed<COL_tdst_MaterialList>();
    list->ul_Count = n;
    list->pul_Ids = AllocArray<uint32_t>(n);
    list->dst_Materials = COL_NewZeroed<COL_tdst_Material>(n);
    for (uint32_t i = 0; i < n; ++i) list->pul_Ids[i] = LOA_ReadULong(c, 0);
    for (uint32_t i = 0; i < n; ++i) {
        // Ids and records are parallel arrays: the record at i belongs to the id at i.
        COL_tdst_Material &m = list->dst_Materials[i];
        m.ul_Flags = LOA_ReadULong(c, 0);
        m.f_Value1 = LOA_ReadFloat(c, 0);
        m.f_Value2 = LOA_ReadFloat(c, 0);
        m.uc_Type = LOA_ReadUChar(c, 0);
        m.uc_Byte = LOA_ReadUChar(c, 0);
        m.uw_Id = LOA_ReadUShort(c, 0);
    }
    return list;
}

COL_tdst_ZoneList *COL_ReadZoneList(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length), *c = &cursor;
    auto *list = COL_NewZeroed<COL_tdst_ZoneList>();
    list->puc_IndexMap = AllocArray<uint8_t>(COL_C_MaxZones);
    std::memset(list->puc_IndexMap, 0xff, COL_C_MaxZones);
    uint8_t count = LOA_ReadUChar(c, 0);
    list->uc_Byte = LOA_ReadUChar(c, 0);
    LOA_ReadData(c, nullptr, 2, LOA_C_NotInStream);
    LOA_ReadData(c, list->puc_IndexMap, COL_C_MaxZones, 0);
    // Four bytes a zone is only a lower bound that stops absurd counts; ReadZone reports a zone
    // that is cut short.
    bool ok = !c->b_Failed && Fits(c, count, 4);
    if (ok) {
        list->dst_Zones = COL_NewZeroed<COL_tdst_Zone>(count);
        list->uc_NbZones = count;
        for (int i = 0; ok && i < count; ++i) ok = ReadZone(c, &list->dst_Zones[i]);
    }
    if (!ok) {
        COL_FreeZoneListRecord(list);
        return static_cast<COL_tdst_ZoneList *>(RefuseCollision("zone list", "truncated or bad zone"));
    }
    return list;
}

COL_tdst_ZoneSet *COL_ReadZoneSet(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length), *c = &cursor;
    auto *set = COL_NewZeroed<COL_tdst_ZoneSet>();
    // Default for a file that holds nothing but the list key: all 16 mask bits set, with no slots
    // and no own zones.
    set->uw_ActiveMask = 0xffff;
    set->pst_MatrixCopy = COL_NewZeroed<MATH_tdst_Matrix>();
    uint32_t listKey = LOA_ReadULong(c, 0);
    bool ok = !c->b_Failed;
    if (ok && length != 4) {
        uint8_t slots = LOA_ReadUChar(c, 0), shared = LOA_ReadUChar(c, 0), own = LOA_ReadUChar(c, 0);
        ok = !c->b_Failed;
        // The sum is an int, so it cannot wrap: 200 + 100 gives 300, which no 8-bit slot count
        // equals. When the counts disagree, the rest stays unread and the set is kept with its
        // defaults, not refused.
        if (ok && shared + own == slots) {
            set->uc_Byte = LOA_ReadUChar(c, 0);
            ok = Fits(c, slots, 1);
            if (ok) {
                set->uc_NbSlots = slots;
                set->uc_NbShared = shared;
                set->pul_SlotIndex = COL_NewZeroed<uint32_t>(slots);
                // Each index is one byte in the file, widened to 32 bits here. The slot pointers
                // are not filled by this parser.
                for (int i = 0; i < slots; ++i) set->pul_SlotIndex[i] = LOA_ReadUChar(c, 0);
                ok = Fits(c, own, 4);
            }
            if (ok) {
                set->dst_Own = COL_NewZeroed<COL_tdst_Zone>(own);
                // Counted only once the zeroed array exists, so a zone refused midway leaves the
                // later ones with null shapes for the free to walk.
                set->uc_NbOwn = own;
                for (int i = 0; ok && i < own; ++i) ok = ReadZone(c, &set->dst_Own[i]);
            }
            if (ok) {
                set->uw_ActiveMask = LOA_ReadUShort(c, 0);
                set->uw_OwnMask = LOA_ReadUShort(c, 0);
                LOA_ReadData(c, nullptr, 2, LOA_C_NotInStream);
                set->uw_ZoneFlags = LOA_ReadUShort(c, 0);
                set->uw_PassFlags = LOA_ReadUShort(c, 0);
                set->uc_Byte1 = LOA_ReadUChar(c, 0);
                set->uc_Byte2 = LOA_ReadUChar(c, 0);
                ok = !c->b_Failed;
            }
        }
    }
    if (!ok) {
        COL_FreeZoneSetRecord(set);
        return static_cast<COL_tdst_ZoneSet *>(RefuseCollision("zone set", "truncated or bad zone"));
    }
    set->l_State = 1;
    // Registered after the last possible refusal, for the same reason as a cob's material list:
    // the field's address must stay valid.
    if (listKey != BIG_C_NoKey)
        LOA_AddPendingRefTo(listKey, &set->pst_List, StoreCounted<COL_tdst_ZoneList>, COL_LoadZoneList, LOA_C_Required);
    return set;
}

// Named versions of the counting store for holders of maps and zone sets. Each non-null store adds
// a use that COL_FreeColMap or COL_FreeZoneSet later takes off.
void COL_StoreColMap(void *field, void *map) { StoreCounted<COL_tdst_ColMap>(field, map); }
void COL_StoreZoneSet(void *field, void *set) { StoreCounted<COL_tdst_ZoneSet>(field, set); }

// These give each parser the plain position-to-pointer form that LOA_AddPendingRefTo is passed. A
// record comes back with a use count of 0; its first holder is counted by the store function.
void *COL_LoadColMap(uint32_t position) { return ReadCollisionPart(position, COL_ReadColMap); }
void *COL_LoadCob(uint32_t position) { return ReadCollisionPart(position, COL_ReadCob); }
void *COL_LoadMaterialList(uint32_t position) { return ReadCollisionPart(position, COL_ReadMaterialList); }
void *COL_LoadZoneSet(uint32_t position) { return ReadCollisionPart(position, COL_ReadZoneSet); }
void *COL_LoadZoneList(uint32_t position) { return ReadCollisionPart(position, COL_ReadZoneList); }
