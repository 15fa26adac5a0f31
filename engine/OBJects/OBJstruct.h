// Game objects: the engine's central record and its sub-records.
//
// A game object is a small header (OBJ_tdst_GameObject) plus optional
// sub-records; the identity word says which exist, so a prop carries only a
// matrix block and a bounding volume while an actor carries the base and
// extended records and what hangs from them. The header and every sub-record
// made here come from allocator 2 and go back through the owner allocator of
// their address. Sub-records of later subsystems (animation, dynamics, script
// instances, lights, groups, event tracks, sound) are only pointers here.
// Everything runs on the engine thread. The visual record (graphics/visual.h)
// belongs to the renderer, which reads it without the game object around it.
//
// Where things are: creation and removal, bounding volumes, the hierarchy and
// the ".gao" reader live beside this record. The hierarchy pass
// (OBJhierarchyPass.cpp) replays its last walk, fathers first in memory order,
// while everything the walk read is unchanged. Every object entering a world,
// loaded or copied, goes through OBJ_PrepareForWorld
// (engine/WORld/WORload.cpp), which takes one use of each shared record
// (graphic object, material, light, group) that its removal gives back; a copy
// made without a world takes them too. Objects entering a loaded world get
// their borrowed bone matrices linked, their skeleton set up and their
// collision records attached; bones belong to their skeleton, so a closing
// world leaves them alone and the skeleton's last release removes them.
// tools/datakit's gao_writer writes ".gao" files.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJmessages.h"
#include "graphics/visual.h"
#include "sdk/MATHs/MATHmatrix.h"

struct WOR_tdst_World;
struct AI_tdst_Instance;
struct AI_tdst_Decoded;
class OBJ_PositionSource;
struct DYN_tdst_Dynamics;
struct COL_tdst_ZoneSet;
struct COL_tdst_ColMap;

// Identity flags.
constexpr uint32_t OBJ_C_IdentityFlag_Bone = 0x1;
constexpr uint32_t OBJ_C_IdentityFlag_Anims = 0x2;
constexpr uint32_t OBJ_C_IdentityFlag_Dyna = 0x4;
constexpr uint32_t OBJ_C_IdentityFlag_BorrowedMatrices = 0x8;
constexpr uint32_t OBJ_C_IdentityFlag_Lights = 0x10;
constexpr uint32_t OBJ_C_IdentityFlag_AI = 0x20;
constexpr uint32_t OBJ_C_IdentityFlag_DesignStruct = 0x40;
constexpr uint32_t OBJ_C_IdentityFlag_UnitVolume = 0x80;
constexpr uint32_t OBJ_C_IdentityFlag_ColMap = 0x100;
constexpr uint32_t OBJ_C_IdentityFlag_ZoneSetA = 0x200;
constexpr uint32_t OBJ_C_IdentityFlag_ZoneSetB = 0x400;
constexpr uint32_t OBJ_C_IdentityFlag_ZoneSets = OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_ZoneSetB;
constexpr uint32_t OBJ_C_IdentityFlag_SecondPlayer = 0x800;
constexpr uint32_t OBJ_C_IdentityFlag_BaseObject = 0x1000;
constexpr uint32_t OBJ_C_IdentityFlag_ExtendedObject = 0x2000;
constexpr uint32_t OBJ_C_IdentityFlag_Visu = 0x4000;
constexpr uint32_t OBJ_C_IdentityFlag_Msg = 0x8000;
constexpr uint32_t OBJ_C_IdentityFlag_HasInitialPos = 0x10000;
constexpr uint32_t OBJ_C_IdentityFlag_Generated = 0x20000;
constexpr uint32_t OBJ_C_IdentityFlag_Links = 0x40000;
constexpr uint32_t OBJ_C_IdentityFlag_LargeBV = 0x80000;
constexpr uint32_t OBJ_C_IdentityFlag_AddMatArePointer = 0x1000000;
constexpr uint32_t OBJ_C_IdentityFlag_AdditionalMatrix = 0x200000;
constexpr uint32_t OBJ_C_IdentityFlag_Hierarchy = 0x400000;
constexpr uint32_t OBJ_C_IdentityFlag_Group = 0x800000;
constexpr uint32_t OBJ_C_IdentityFlag_Events = 0x2000000;
constexpr uint32_t OBJ_C_IdentityFlag_ExtraMatrix = 0x4000000;
constexpr uint32_t OBJ_C_IdentityFlag_FileOnly = 0x8000000;
constexpr uint32_t OBJ_C_IdentityFlag_EightChannels = 0x10000000;
constexpr uint32_t OBJ_C_IdentityFlag_Sound = 0x20000000;
constexpr uint32_t OBJ_C_IdentityFlag_SecondDisplay = 0x40000000;

// Bits that force the base record, the extended record and the additional matrices.
constexpr uint32_t OBJ_C_ForcesBase = 0x1000000 | 0x400000 | 0x200000 | 0x4000 | 0x2 | 0x4;
constexpr uint32_t OBJ_C_ForcesExtended =
    0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x8000 | 0x40000 | 0x800000 | 0x2000000 | 0x8000000 | 0x20000000;

// Control flags.
constexpr uint32_t OBJ_C_ControlFlag_InActiveList = 0x1;
constexpr uint32_t OBJ_C_ControlFlag_InDisplayList = 0x2;
constexpr uint32_t OBJ_C_ControlFlag_HasDetection = 0x20;
constexpr uint32_t OBJ_C_ControlFlag_MayBeFather = 0x40;
constexpr uint32_t OBJ_C_ControlFlag_HasCobMap = 0x80;
constexpr uint32_t OBJ_C_ControlFlag_ActiveThisFrame = 0x40000;
constexpr uint32_t OBJ_C_ControlFlag_ForceDetectionList = 0x100000;
constexpr uint32_t OBJ_C_ControlFlag_ForceInvisible = 0x200000;
constexpr uint32_t OBJ_C_ControlFlag_ForceInactive = 0x400000;
constexpr uint32_t OBJ_C_ControlFlag_FixedBV = 0x2000000;
constexpr uint32_t OBJ_C_ControlFlag_RemovedFromLists = 0x4000000;
constexpr uint32_t OBJ_C_ControlFlag_KeepInLists = 0x8000000;
constexpr uint32_t OBJ_C_ControlFlag_NoSectorUpdate = 0x10000;
constexpr uint32_t OBJ_C_ControlFlag_NeverInSector = 0x10000000;
constexpr uint32_t OBJ_C_ControlFlag_InitHidden = 0x20000000;
constexpr uint32_t OBJ_C_ControlFlag_InitDisabled = 0x40000000;
constexpr uint32_t OBJ_C_ControlFlag_ShownByReset = 0x20000; // also: culled behind the portals of a sector or a room
constexpr uint32_t OBJ_C_ControlFlag_KeepBoneMatrix = 0x80000000;

// Status flags: frame-parity marks of the script, dynamics and hierarchy passes.
constexpr uint8_t OBJ_C_StatusFlag_AIDone = 0x20;
constexpr uint8_t OBJ_C_StatusFlag_DynDone = 0x40;
constexpr uint8_t OBJ_C_StatusFlag_HierarchyDone = 0x80;

// uc_MiscFlags: the activation callbacks (kinds 4 and 5) ran; the deactivation callback is due.
constexpr uint8_t OBJ_C_MiscFlag_Activated = 0x01;
// uc_MiscFlags: the object's particle generator has nothing to draw.
constexpr uint8_t OBJ_C_MiscFlag_NothingToDraw = 0x08;

constexpr uint32_t OBJ_C_VisualFlagsDefault = 0x0D2255FF;

struct OBJ_tdst_GameObject;

struct OBJ_tdst_Hierarchy {
    OBJ_tdst_GameObject *pst_InitialFather;
    OBJ_tdst_GameObject *pst_Father;
    MATH_tdst_Matrix st_LocalMatrix;
};

// With identity 0x1000000 each entry is three 32-bit words: a matrix of
// another object, the object owning it, and its index there (addresses go
// through Mem_PtrToWord); else the entries are l_Count matrices.
struct OBJ_tdst_AddMatrixRef {
    uint32_t ul_Matrix;
    uint32_t ul_Owner;
    uint32_t ul_Index;
};

struct OBJ_tdst_AddMatrices {
    int32_t l_Count;
    void *p_Entries;
};

struct OBJ_tdst_Base {
    void *pst_Visual; // OBJ_tdst_Visual (0x4000) or the animation record (0x2)
    DYN_tdst_Dynamics *pst_Dynamics;
    OBJ_tdst_Hierarchy *pst_Hierarchy;
    OBJ_tdst_AddMatrices *pst_AddMatrices;
    uint32_t ul_ResetWord;
    void *pst_OverlayMaterial; // material drawn over the visual; null until scripts set one
};

constexpr int OBJ_C_DetectionEntries = 100;

struct OBJ_tdst_DetectionList {
    uint32_t *pul_Entries; // OBJ_C_DetectionEntries words
    uint32_t ul_Count;
};

struct OBJ_tdst_Collision {
    OBJ_tdst_DetectionList *pst_Detection;
    COL_tdst_ZoneSet *pst_ZoneSet;
    COL_tdst_ColMap *pst_CobMap;
};

constexpr int OBJ_C_DesignWords = 22;

// Name map: OBJ_tdst_DesignData = OBJ_tdst_DesignStruct.
struct OBJ_tdst_DesignStruct {
    uint32_t aul_Words[OBJ_C_DesignWords]; // 11-14: keys, then loaded addresses (32-bit words)
};

// The sound record (identity 0x20000000), the sound engine's SoundParam
// (engine/sound/SNDITFstart.h): flags, the four roll-off distances, the value
// scripts set.
struct OBJ_tdst_SoundRecord {
    int32_t l_First;   // flags, -1
    float f_Second;    // saturation distance
    float f_Third;
    float f_Fourth;    // transition distance, -1.0
    float f_Fifth;     // inaudible distance, -1.0
    uint32_t ul_Sixth; // 0 in a copy
};

struct NET_tdst_Entry;
// The object's entries in the networks it belongs to (engine/WORld/WORnetwork.h).
struct OBJ_tdst_Links {
    NET_tdst_Entry *dst_Entries;
    uint32_t ul_Count;
};

struct OBJ_tdst_Extended {
    OBJ_tdst_Collision *pst_Collision;
    AI_tdst_Instance *pst_AI; // the script instance (ai/AIstruct.h)
    OBJ_tdst_DesignStruct *pst_Design;
    void *pst_Group;
    void *pst_Light;
    OBJ_tdst_MessageList *pst_Messages;
    OBJ_tdst_Links *pst_Links;
    void *pst_Modifiers;
    void *pst_Events;
    OBJ_tdst_SoundRecord *pst_Sound;
    uint16_t uw_CustomBits;
    uint16_t uw_InitialCustomBits;
    uint8_t uc_AIPriority;
    uint8_t uc_ExtFileByte;
    uint16_t uw_Flags;
    uint32_t ul_FileWord;
    uint32_t ul_Reserved;
    int16_t w_Id1, w_Id2;
    float f_TimeFactor;
    float f_RadiusSquared; // set by scripts
    OBJ_PositionSource *pst_PositionSource; // chosen by uc_MiscFlags 0x10 / 0x20
    float f_DisplayDistance; // drawn only nearer than this; -1: no limit
};

struct OBJ_tdst_GameObject {
    uint32_t ul_IdentityFlags;
    uint32_t ul_ControlFlags;
    uint8_t uc_MiscFlags;
    uint8_t uc_Param;
    uint16_t uw_BroadPhaseIndex;
    MATH_tdst_Matrix *pst_Matrices; // global, [initial], [extra]
    float *pst_BV;                  // 12 floats, 18 with 0x80000
    OBJ_tdst_Base *pst_Base;
    OBJ_tdst_Extended *pst_Extended;
    uint8_t uc_DisplaySize;
    uint8_t uc_FileByte;
    uint8_t uc_KindBits;
    uint8_t uc_StatusFlags;
    uint32_t ul_WorldCount;
    WOR_tdst_World *pst_World;
    uint32_t ul_Serial; // given at creation, unique while the world module is open: spreads per-object work over frames
    uint8_t uc_DistanceByte; // compressed distance: 0-127 = value x 8, 128-255 = (value - 112) x 64
};

// Father fields of bones may hold object reference codes 1 and 2 (the main
// actors) instead of an address: never followed.
inline bool OBJ_IsObjectAddress(const OBJ_tdst_GameObject *o) { return reinterpret_cast<uintptr_t>(o) > 2; }
inline MATH_tdst_Matrix *OBJ_pst_GetAbsoluteMatrix(OBJ_tdst_GameObject *o) { return o->pst_Matrices; }
// The visual record (identity 0x4000), or null.
inline OBJ_tdst_Visual *OBJ_pst_GetVisual(const OBJ_tdst_GameObject *o) {
    return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) && o->pst_Base
               ? static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual)
               : nullptr;
}
inline bool OBJ_HasAIInstance(const OBJ_tdst_GameObject *o) {
    return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) && o->pst_Extended && o->pst_Extended->pst_AI;
}
inline OBJ_tdst_Hierarchy *OBJ_pst_GetHierarchy(const OBJ_tdst_GameObject *o) {
    return o->pst_Base ? o->pst_Base->pst_Hierarchy : nullptr;
}
// Number of matrices in the block for these identity flags.
inline int OBJ_MatrixCount(uint32_t identity) {
    return 1 + ((identity & OBJ_C_IdentityFlag_HasInitialPos) != 0) + ((identity & OBJ_C_IdentityFlag_ExtraMatrix) != 0);
}
inline int OBJ_BVFloats(uint32_t identity) { return (identity & OBJ_C_IdentityFlag_LargeBV) ? 18 : 12; }
