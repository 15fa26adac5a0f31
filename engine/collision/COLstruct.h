// Run-time records of collision objects (cobs), collision maps, material
// lists, detection-zone lists and zone sets, as the archive loaders build them.
// Cobs, material lists and zone lists are shared by key between objects and
// carry use counts; a zone set belongs to one object.
//
// The collision library (it and the engine's library link each other): GEO*
// are pure geometric tests and the moving-sphere contacts, with exact
// borderline rules; GEOfrustum the view-volume test, prepared once per display
// camera into one module-level volume. COLload reads the five collision file
// kinds; every record is counted by each field the key loader stores it into
// (map slots count cobs, cobs their material list, zone sets their zone list,
// objects their map and zone set) and the counted frees of COLfree free it,
// forgetting its key, with its last holder, so records no object attaches are
// freed too. COLattach binds them when an object is placed: an object whose
// map or zone set another object also holds takes its own copy (cobs and zone
// lists stay shared), so placing an object again counts nothing twice. COLcob
// makes cobs at run time (neighbours through a sorted edge table) and
// COLpartition builds the box partition of large triangle cobs.
//
// COLevent holds the event lines and the world's two line queries; removing an
// object or freeing a cob or a material list clears what the queries and the
// last cast of every world keep of it (a hit keeps its place with no line).
// COLzone holds the detection-zone tests, the swept-segment collector and the
// changes of an object's own zones; COLcast the three ray casters (which fill
// each world's last-cast block), the first object by volume and the sphere
// collection; COLbv the object-level volume queries, collections bounded by
// the caller's capacity, and the wind-zone test of type-27 modifiers
// (engine/modifiers/MDFwindzone.h). COLtrianglecontact is the contact step of a
// zone's sphere on a cob (ground, wall or ceiling, depth and push; a push
// nearly along the face gives no correction rather than an unbounded one).
//
// COLreport keeps each full world's table of 1000 reports (rows are never
// moved during a pass: duplicates are marked; a transferred contact appends a
// mirrored row) and COLreportquery the queries, whose references (negative
// filters) are checked against the count; COLcontext.h the collision context
// the passes share; COLspherecob the test of a zone's sphere against one cob
// (a body with active dynamics but no gravity takes its own speed in the cob's
// frame, never a previous test's). COLpass is the world frame's collision pass
// (sweep, sort, first iteration, up to six more, fall-back to the zone set's
// matrix copy, which then takes the new matrix and is the previous position a
// portal crossing reads), COLprobe the ground probe and COLresponse the
// responses (slide, bounce, two-body impulse; sorted and applied only from the
// first report they are given, so a script's collision of one object never
// reorders the frame's earlier rows). B's geometry is met through the inverse
// of B's matrix without its scale, since the geometry carries the scale
// already. COLbroadphase keeps each full world's sweep and prune (at most 512
// objects; entries read the object's current volume at each refresh) and the
// overlap lists.
//
// DYN* hold the dynamics record (DYNstruct.h), its world pass (fathers first,
// the frame time rescaled per object and always restored), rotation,
// constraints and speed setters. The frame step and the game-time factor the
// passes read live in engine/frame_time.h; the application's frame clock sets
// them. Benchmarks: bench_broadphase runs the broad phase beside Bullet's
// btAxisSweep3; bench_raycast casts rays through a partitioned 20,000-triangle
// cob beside Bullet's btBvhTriangleMeshShape (a cast finds the partition boxes
// near its ray through a grid the partition makes on first use, and skips
// boxes entered no nearer than its best hit); bench_collision times the
// collision pass of 500 sphere-zone bodies landing in layers on a
// 20,000-triangle floor beside Bullet's discrete collision detection (resting
// bodies are pinned without a geometry test).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"

constexpr uint8_t COL_C_CobBox = 1;
constexpr uint8_t COL_C_CobSphere = 2;
constexpr uint8_t COL_C_CobCylinder = 3;
constexpr uint8_t COL_C_CobTriangles = 5;
constexpr uint8_t COL_C_CobFlag_Materials = 0x01;
constexpr uint8_t COL_C_CobFlag_Partition = 0x08;
constexpr int COL_C_MaxCobs = 8;
constexpr int COL_C_MaxZones = 16;

struct COL_tdst_Material {
    uint32_t ul_Flags; // low 16 bits meet a caster's zone flag word
    float f_Value1;
    float f_Value2;
    uint8_t uc_Type;
    uint8_t uc_Byte;
    uint16_t uw_Id;
};

struct COL_tdst_MaterialList {
    uint32_t ul_Count;
    uint32_t *pul_Ids; // ascending from 11 ids on
    COL_tdst_Material *dst_Materials;
    uint32_t ul_UseCount; // cobs holding the list
};

// Shape data in the owner's space.
struct COL_tdst_BoxShape {
    MATH_tdst_Vector st_Max, st_Min;
};
struct COL_tdst_SphereShape {
    MATH_tdst_Vector st_Center;
    float f_Radius;
};
struct COL_tdst_CylinderShape { // vertical axis
    MATH_tdst_Vector st_Center;
    float f_Radius, f_HalfHeight;
};

struct COL_tdst_Shape {
    void *p_Data; // COL_tdst_BoxShape, SphereShape or CylinderShape by the cob's type
    uint32_t ul_MaterialId;
};

struct COL_tdst_Triangle {
    uint16_t auw_Index[3];
    uint16_t auw_Neighbour[3]; // across edges 0-1, 0-2, 1-2; counted over all elements; 0xffff none
};

struct COL_tdst_Element {
    uint16_t uw_NbTriangles;
    uint16_t uw_Word;
    uint32_t ul_MaterialId;
    COL_tdst_Triangle *dst_Triangle; // null when there are none
};

struct COL_tdst_PartitionEntry {
    uint16_t uw_Element;
    uint16_t uw_NbTriangles;
    uint16_t *puw_Triangles; // indexes within the element; null when none
};

struct COL_tdst_PartitionBox {
    MATH_tdst_Vector st_Min, st_Max;
    int32_t l_NbEntries;
    COL_tdst_PartitionEntry *dst_Entries;
};

struct COL_tdst_PartitionGrid;
struct COL_tdst_CastTree;

struct COL_tdst_Partition {
    int32_t l_NbBoxes;
    COL_tdst_PartitionBox *dst_Boxes;
    int32_t l_Capacity;              // boxes the array has room for
    COL_tdst_PartitionGrid *pst_Grid; // made by the first cast, to find boxes near a ray
    COL_tdst_CastTree *pst_CastTree = nullptr; // made by the first cast: its tree over the listed triangles
};

struct COL_tdst_IndexedTriangles {
    uint32_t ul_NbVertices;
    uint32_t ul_NbTriangles; // face normals, over all elements
    uint32_t ul_NbElements;
    MATH_tdst_Vector *dst_Point;
    MATH_tdst_Vector *dst_FaceNormal;
    COL_tdst_Element *dst_Element;
    COL_tdst_Partition *pst_Partition;
    MATH_tdst_Vector *dst_PointCopy; // while present the casts ignore the partition
};

constexpr uint32_t COL_C_EventLine = 1;
constexpr uint32_t COL_C_MovableEventLine = 2;

struct LOA_tdst_Cursor;

// A segment marking an edge, beam or place to act, in its owner's space. A
// movable line keeps the ends and up as read, to be placed again from them.
// The operations act by the line's class.
struct COL_tdst_EventLine {
    uint32_t ul_Class; // COL_C_EventLine or COL_C_MovableEventLine
    uint32_t ul_Flags;
    MATH_tdst_Vector st_A, st_B, st_Up;
    float f_Length;
    int32_t l_Value;
    MATH_tdst_Vector st_SavedA, st_SavedB, st_SavedUp; // movable lines only

    // An end of each line within 2 of the other on every axis.
    int IsConnected(const COL_tdst_EventLine *other) const;
    float DistanceToPointWorld(const MATH_tdst_Vector *point, const MATH_tdst_Matrix *matrix) const;
    float DistanceToPoint(const MATH_tdst_Vector *point) const;
    int IntersectsParallelogram(const float *parallelogram) const;
    int IntersectsOBB(const float *obb) const;
    void GetCenter(MATH_tdst_Vector *out) const;
    int GetType() const { return 1; }
    int GetClass() const { return int(ul_Class); }
    uint32_t GetFlags() const { return ul_Flags; }
    // Same type and both ends within 0.1 on every axis.
    int IsSame(const COL_tdst_EventLine *other) const;
    void Restore();
    // The stored record after the kind word: the bytes consumed (44, or 48 with a value).
    uint32_t Read(LOA_tdst_Cursor *cursor);
    void Translate(const MATH_tdst_Vector *offsetA, const MATH_tdst_Vector *offsetB);
};

// A movable line is the same record with its saved copy in use (class 2).
using COL_tdst_MovableEventLine = COL_tdst_EventLine;

struct COL_tdst_EventLineList {
    uint32_t ul_Count;
    COL_tdst_EventLine **dpst_Lines;
};

constexpr uint16_t COL_C_NoNeighbour = 0xffff;

struct COL_tdst_Cob {
    uint8_t uc_Type;
    uint8_t uc_Flags;
    uint16_t uw_UseCount; // collision map slots holding the cob
    uint8_t uc_Attached;  // neighbours and partition made by a first attach
    COL_tdst_MaterialList *pst_MaterialList;
    void *p_Geometry; // COL_tdst_Shape (types 1-3) or COL_tdst_IndexedTriangles (type 5)
    COL_tdst_EventLineList *pst_EventLines;
};

struct COL_tdst_ColMap {
    uint8_t uc_NbCobs;
    uint8_t uc_Active; // bit i: cob i takes part in the tests
    uint8_t uc_Byte2, uc_Byte3;
    uint16_t uw_UseCount; // objects holding the map
    COL_tdst_Cob **dpst_Cob;
};

struct COL_tdst_Zone {
    uint8_t uc_Flags; // bit 0: collides with cobs; bit 3: ignores the owner's scale
    uint8_t uc_Type;  // 1 box, 2 sphere, 3 cylinder
    uint8_t uc_Byte;
    uint8_t uc_Tag;
    void *p_Shape; // null for another type
};

struct COL_tdst_ZoneList {
    uint8_t uc_NbZones;
    uint8_t uc_Byte;
    uint16_t uw_UseCount; // zone sets holding the list
    COL_tdst_Zone *dst_Zones;
    uint8_t *puc_IndexMap; // 16 bytes: slot of zone number j, 0xff none
    uint32_t ul_Word;
};

struct COL_tdst_ZoneSet {
    COL_tdst_ZoneList *pst_List;
    uint8_t uc_NbSlots, uc_NbShared, uc_NbOwn, uc_Byte;
    uint16_t uw_UseCount; // objects holding the set
    uint32_t *pul_SlotIndex;    // stored zone index of each slot
    COL_tdst_Zone **dpst_Slot;  // bound zone of each slot, made at attach
    COL_tdst_Zone *dst_Own;
    uint16_t uw_ActiveMask;  // bit j: zone number j is active
    uint16_t uw_OwnMask;     // bit i: slot i uses an own zone
    uint16_t uw_ZoneFlags;   // met by material flag words in the casts
    uint16_t uw_PassFlags;
    uint8_t uc_Byte1, uc_Byte2;
    int32_t l_State;
    MATH_tdst_Matrix *pst_MatrixCopy;
};

struct OBJ_tdst_GameObject;
struct OBJ_tdst_Collision;
struct OBJ_tdst_DetectionList;

// An object's collision record (overlap list, zone set, collision map) and its
// overlap list are the game object's own records.
using COL_tdst_ObjectCollision = OBJ_tdst_Collision;
using COL_tdst_OverlapList = OBJ_tdst_DetectionList;

constexpr int COL_C_MaxCrossed = 16;

// A world's record of its last ray cast: a cast without a hit changes only the
// crossed count. Elements and triangles are -1 for box, sphere and cylinder cobs.
struct COL_tdst_LastCast {
    OBJ_tdst_GameObject *apst_Crossed[COL_C_MaxCrossed]; // volumes crossed, when gathered
    int32_t l_NbCrossed;
    OBJ_tdst_GameObject *pst_HitObject;
    MATH_tdst_Vector st_HitPoint;  // world space
    MATH_tdst_Vector st_HitNormal; // world space
    int32_t l_Element;
    int32_t l_Triangle;       // within its element
    int32_t l_TriangleNumber; // over all elements: the face-normal index
    COL_tdst_Material *pst_Material;
};

constexpr int COL_C_EventLineQueries = 2;
constexpr int COL_C_EventLineHits = 10;
constexpr uint32_t COL_C_QueryOBB = 1, COL_C_QuerySphere = 2, COL_C_QueryParallelogram = 6;
constexpr uint32_t COL_C_HitReversed = 0x1; // the line is taken from B to A

struct COL_tdst_EventLineHit {
    uint32_t ul_Flags;
    OBJ_tdst_GameObject *pst_Owner; // null: the line is in world space
    COL_tdst_EventLine *pst_Line;   // null once its cob is freed
};

// One of a world's two event-line queries: the shape in world space (sphere:
// centre and radius; box: centre, three axes, three half extents;
// parallelogram: origin, normal, two edges) and the lines it met.
struct COL_tdst_EventLineQuery {
    OBJ_tdst_GameObject *pst_Object;
    uint32_t ul_Kind;
    float af_Shape[15];
    uint32_t ul_NbHits;
    COL_tdst_EventLineHit ast_Hits[COL_C_EventLineHits];
};
