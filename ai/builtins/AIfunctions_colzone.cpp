// Collision built-ins of detection zones: the zones' shapes, tags and flags,
// the zone set's masks, words and bytes, and the zone tests between objects.
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/COLzone.h"

namespace {

using Vec = MATH_tdst_Vector;
// Value of uc_Type for which p_Shape may be read as a COL_tdst_BoxShape. The cast in BoxCorner
// rests on this match, so the two have to change together.
constexpr uint8_t kBox = 1;
// A single bit of the zone's uc_Flags, so CobsFlag can switch it without disturbing the
// neighbouring bits.
constexpr uint8_t kCollidesWithMarkedCobs = 0x10;

// The zone set of an object that has zones, with its zone list.
COL_tdst_ZoneSet *ZonedSet(OBJ_tdst_GameObject *object) {
    // The map pointer is tested here as well as the set and the list, so that Entry can index it
    // without a check of its own.
    COL_tdst_ZoneSet *set = COL_ZoneSetOfZoned(object);
    return set && set->pst_List && set->pst_List->puc_IndexMap ? set : nullptr;
}

// The index-map entry of zone n; -1 without zones or for n outside 0..15.
int Entry(OBJ_tdst_GameObject *object, int32_t n) {
    COL_tdst_ZoneSet *set = ZonedSet(object);
    // The range test runs before the subscript, so a bad n never reads outside the map. Stored
    // entries are unsigned bytes, 0 to 255, which leaves -1 free to mean "no entry".
    return set && n >= 0 && n < COL_C_MaxZones ? set->pst_List->puc_IndexMap[n] : -1;
}

// A zone that cannot be found reads as type 0, so the result alone does not separate a missing
// zone from one whose type byte is 0.
int32_t TypeGet(OBJ_tdst_GameObject *object, int32_t n) {
    const COL_tdst_Zone *zone = COL_ZoneOf(object, n);
    return zone ? zone->uc_Type : 0;
}

// Copies one corner of a box zone, the maximum or the minimum as the template argument says. The
// output is zeroed before any test, so each early return still leaves the caller a defined vector.
template <bool Max> void BoxCorner(OBJ_tdst_GameObject *object, int32_t n, Vec *out) {
    *out = {0, 0, 0};
    const COL_tdst_Zone *zone = COL_ZoneOf(object, n);
    // The type has to be checked before the cast below, because p_Shape itself does not say which
    // shape it points to. Zones of another type and boxes without a shape keep the zero vector.
    if (!zone || zone->uc_Type != kBox || !zone->p_Shape) return;
    const auto *box = static_cast<const COL_tdst_BoxShape *>(zone->p_Shape);
    *out = Max ? box->st_Max : box->st_Min;
}

// Sets or clears the marked-cobs bit of zone n, with the direction fixed at compile time. Flags of
// 0x03 become 0x13 with On, and 0x13 goes back to 0x03 without it.
template <bool On> void CobsFlag(OBJ_tdst_GameObject *object, int32_t n) {
    COL_tdst_Zone *zone = COL_ZoneOf(object, n);
    if (!zone) return;
    // In the clearing branch the complement is computed as an int, and the cast cuts it back to
    // the byte 0xEF before it is applied.
    if (On)
        zone->uc_Flags |= kCollidesWithMarkedCobs;
    else
        zone->uc_Flags &= uint8_t(~kCollidesWithMarkedCobs);
}

// Clears first and sets second, so a bit named in both masks ends up set. With old 0x00F0, setMask
// 0x0011 and clearMask 0x0030, the clearing leaves 0x00C0 and the result is 0x00D1. Bits above the
// low 16 are cut off.
uint16_t Masked(uint16_t old, int32_t setMask, int32_t clearMask) {
    return uint16_t(uint32_t(setMask) | (old & ~uint32_t(clearMask)));
}

// Needs just the zone set, not a zone list, and answers 0 when there is no set.
int32_t PriorityGet(OBJ_tdst_GameObject *object) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
    return set ? set->uc_Byte : 0;
}
// Keeps the low 8 bits of the value: 256 is stored as 0 and -1 as 255, which PriorityGet then
// returns.
void PrioritySet(OBJ_tdst_GameObject *object, int32_t value) {
    if (COL_tdst_ZoneSet *set = COL_ZoneSetOf(object)) set->uc_Byte = uint8_t(value);
}

// The first byte takes the second argument and the second byte the first.
void BytesSet(OBJ_tdst_GameObject *object, int32_t first, int32_t second) {
    // Both values are cut to their low 8 bits. A call with first 3 and second 260 leaves 4 in
    // uc_Byte1 and 3 in uc_Byte2.
    if (COL_tdst_ZoneSet *set = ZonedSet(object)) {
        set->uc_Byte1 = uint8_t(second);
        set->uc_Byte2 = uint8_t(first);
    }
}
// Stores a plain 0 or 1; any value other than 0, negative ones included, becomes 1.
void StateSet(OBJ_tdst_GameObject *object, int32_t value) {
    if (COL_tdst_ZoneSet *set = ZonedSet(object)) set->l_State = value != 0 ? 1 : 0;
}

// Scripts give the other object before the zone number, while the engine test takes the zone
// number right after its owner. The swap happens here, and a null object on either side answers 0
// without calling the test.
int32_t MeetsBV(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int32_t n) {
    return object && other ? COL_ZoneMeetsBV(object, n, other, 0) : 0;
}
// Same argument swap and null rule as MeetsBV: zone n belongs to the called object, and the other
// object is the one tested.
int32_t PositionIn(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int32_t n) {
    return object && other ? COL_PositionInZone(object, n, other, 0) : 0;
}
int32_t CentreIn(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int32_t n) {
    return object && other ? COL_BVCenterInZone(object, n, other, 0) : 0;
}

using Obj = AI_ArgCalledObject;
using Other = AI_ArgObject;
using Int = AI_ArgInt;
using V = AI_ArgVector;

} // namespace

// The index map turns a zone number into a slot, and the zone exists when that slot lies below
// uc_NbSlots. With 3 slots, an entry of 2 gives 1 and an entry of 255 gives 0.
int32_t AI_EvalFunc_COLZoneExists_C(OBJ_tdst_GameObject *object, int32_t n) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
    if (!set || !set->pst_List || !set->pst_List->puc_IndexMap || n < 0 || n >= COL_C_MaxZones) return 0;
    return set->pst_List->puc_IndexMap[n] < set->uc_NbSlots ? 1 : 0;
}

// Has two different failure answers: 0 when the object has no zones or n is outside 0..15, and -1
// when n is in range but no zone is found for it.
int32_t AI_EvalFunc_COLZoneTagGet_C(OBJ_tdst_GameObject *object, int32_t n) {
    // This test must come first, since a null from COL_ZoneOf alone could not tell the two
    // failures apart.
    if (Entry(object, n) < 0) return 0;
    const COL_tdst_Zone *zone = COL_ZoneOf(object, n);
    return zone ? zone->uc_Tag : -1;
}

// Only the low 8 bits are kept. A tag of -1 is stored as 255 and reads back as 255, so it does not
// collide with the getter's -1.
void AI_EvalFunc_COLZoneTagSet_C(OBJ_tdst_GameObject *object, int32_t n, int32_t tag) {
    if (COL_tdst_Zone *zone = COL_ZoneOf(object, n)) zone->uc_Tag = uint8_t(tag);
}

float AI_EvalFunc_COLZoneRadiusGet_C(OBJ_tdst_GameObject *object, int32_t n) { return COL_ZoneGetRadius(object, n); }

void AI_EvalFunc_COLZoneCenterGet_C(OBJ_tdst_GameObject *object, int32_t n, Vec *out) {
    COL_ZoneGetCenter(object, n, out);
}

void AI_EvalFunc_COLZoneBoxMaxGet_C(OBJ_tdst_GameObject *object, int32_t n, Vec *out) {
    BoxCorner<true>(object, n, out);
}
void AI_EvalFunc_COLZoneBoxMinGet_C(OBJ_tdst_GameObject *object, int32_t n, Vec *out) {
    BoxCorner<false>(object, n, out);
}

void AI_EvalFunc_COLZoneSizeSet_C(OBJ_tdst_GameObject *object, int32_t n, const Vec *size) {
    COL_ZoneSetSize(object, n, size);
}
void AI_EvalFunc_COLZoneCenterSet_C(OBJ_tdst_GameObject *object, int32_t n, const Vec *position) {
    COL_ZoneSetCenter(object, n, position);
}

// Reads through ZonedSet, so a set that lacks a zone list or index map answers 0 whatever its mask
// holds.
int32_t AI_EvalFunc_COLZoneActiveMaskGet_C(OBJ_tdst_GameObject *object) {
    COL_tdst_ZoneSet *set = ZonedSet(object);
    return set ? set->uw_ActiveMask : 0;
}

// A clearMask of 0xFFFF or -1 wipes the old mask, so the call then replaces it with setMask; a
// clearMask of 0 only adds bits.
void AI_EvalFunc_COLZoneActiveMaskSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (COL_tdst_ZoneSet *set = COL_ZoneSetOf(object)) set->uw_ActiveMask = Masked(set->uw_ActiveMask, setMask, clearMask);
}

int32_t AI_EvalFunc_COLZoneFlagsGet_C(OBJ_tdst_GameObject *object) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
    return set ? set->uw_ZoneFlags : 0;
}

// Replaces the whole 16-bit word. A value of -1 is stored as 0xFFFF and the getter returns it as
// 65535.
void AI_EvalFunc_COLZoneFlagsSet_C(OBJ_tdst_GameObject *object, int32_t value) {
    if (COL_tdst_ZoneSet *set = COL_ZoneSetOf(object)) set->uw_ZoneFlags = uint16_t(value);
}

void AI_EvalFunc_COLZoneFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (COL_tdst_ZoneSet *set = COL_ZoneSetOf(object)) set->uw_ZoneFlags = Masked(set->uw_ZoneFlags, setMask, clearMask);
}

// Overwrites only the translation of the stored matrix copy; its other members stay as they were.
// Without a set or a copy the call does nothing.
void AI_EvalFunc_COLPreviousPosSet_C(OBJ_tdst_GameObject *object, const Vec *position) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
    if (set && set->pst_MatrixCopy) set->pst_MatrixCopy->T = *position;
}

// An object without a zone set (or its old matrix) has nothing that moved.
int32_t AI_EvalFunc_COLIsAtRest_C(OBJ_tdst_GameObject *object) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
    // A set without a matrix copy is answered here with 1; an object with no set at all is left to
    // COL_ZoneSetIsAtRest.
    return set && !set->pst_MatrixCopy ? 1 : COL_ZoneSetIsAtRest(object);
}

int32_t AI_EvalFunc_COLZonesTest_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int32_t mine,
                                   int32_t theirs) {
    return object && other ? COL_ZonesMeet(object, mine, theirs, other) : 0;
}

// The types after the function follow its parameters in order, here the object, setMask and
// clearMask. The two masks have the same type, so their order matters.
AI_tdst_Node *AI_EvalFunc_COLZoneFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneFlagsSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZonePriorityGet(AI_tdst_Node *node) { return MakeEvaluator<&PriorityGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_COLZonePrioritySet(AI_tdst_Node *node) { return MakeEvaluator<&PrioritySet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_COLZoneFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneFlagsGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneFlagsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneFlagsSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZonesTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZonesTest_C, Obj, Other, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneMeetsBV(AI_tdst_Node *node) { return MakeEvaluator<&MeetsBV, Obj, Other, Int>(node); }
AI_tdst_Node *AI_EvalFunc_COLPositionInZone(AI_tdst_Node *node) {
    return MakeEvaluator<&PositionIn, Obj, Other, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVCenterInZone(AI_tdst_Node *node) {
    return MakeEvaluator<&CentreIn, Obj, Other, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLPreviousPosSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLPreviousPosSet_C, Obj, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneCenterSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneCenterSet_C, Obj, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneSizeSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneSizeSet_C, Obj, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneTagGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneTagGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneRadiusGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneRadiusGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneTypeGet(AI_tdst_Node *node) { return MakeEvaluator<&TypeGet, Obj, Int>(node); }
// For functions that deliver a vector through a last out pointer; that pointer is not listed among
// the script arguments.
AI_tdst_Node *AI_EvalFunc_COLZoneBoxMaxGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLZoneBoxMaxGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneBoxMinGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLZoneBoxMinGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneCenterGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLZoneCenterGet_C, Obj, Int>(node);
}
// The script passes only the object and the zone number; on or off is decided by which
// instantiation the node is bound to.
AI_tdst_Node *AI_EvalFunc_COLZoneCobsOn(AI_tdst_Node *node) { return MakeEvaluator<&CobsFlag<true>, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_COLZoneCobsOff(AI_tdst_Node *node) { return MakeEvaluator<&CobsFlag<false>, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_COLZoneExists(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneExists_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneTagSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneTagSet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLIsAtRest(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_COLIsAtRest_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_COLZoneActiveMaskSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneActiveMaskSetMask_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLZoneActiveMaskGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLZoneActiveMaskGet_C, Obj>(node);
}
// Arguments go through in script order; the exchange of the two bytes takes place inside BytesSet.
AI_tdst_Node *AI_EvalFunc_COLZoneBytesSet(AI_tdst_Node *node) { return MakeEvaluator<&BytesSet, Obj, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_COLZoneStateSet(AI_tdst_Node *node) { return MakeEvaluator<&StateSet, Obj, Int>(node); }
