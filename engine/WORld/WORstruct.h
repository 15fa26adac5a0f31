// The world record.
//
// A world owns the table of its game objects (pairs: object address word,
// value word 0) and, when it is a full world, the run-time lists the per-frame
// passes walk: objects registered in the world lists, and among them those
// with a hierarchy. Each of the script, dynamics and hierarchy passes keeps a
// frame counter whose parity is compared with the objects' status marks. The
// lists hold 32-bit words made with Mem_PtrToWord. The record belongs to the
// engine thread.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/containers/ptrtable.h"

struct DisplayData;
struct WOR_tdst_View;
struct WOR_tdst_KeyList;
struct COL_tdst_BroadPhase;

// uc_StatusFlags: the object is held by the SuperWorld.
constexpr uint8_t WOR_C_StatusFlag_InSuperWorld = 0x10;
// uc_MiscFlags: the object's sub-record keys were resolved after a merge.
constexpr uint8_t WOR_C_MiscFlag_KeysResolved = 0x02;
// uc_MiscFlags: the object was prepared for a world.
constexpr uint8_t WOR_C_MiscFlag_Prepared = 0x04;

struct WOR_tdst_World {
    uint32_t ul_NbTotalGameObjects; // initial capacity of the object table
    uint32_t ul_NbViews;
    WOR_tdst_View *pst_View; // ul_NbViews records
    int32_t i_AISortRequest;
    int32_t i_BroadPhaseRebuild;
    PtrTable st_AllWorldObjects;  // pairs
    PtrTable st_ActivObjects;     // words, capacity 1000
    PtrTable st_HierarchyObjects; // words, capacity 500
    PtrTable st_AttachedToBone;   // words, capacity 32: hierarchy objects under a bone
    uint32_t ul_FileSettingA;
    char sz_Name[60];
    MATH_tdst_Matrix st_WorldMatrix;
    int32_t i_LODThreshold; // 0..255
    uint32_t ul_AICounter;
    uint32_t ul_DynCounter;
    uint32_t ul_HierarchyCounter;
    WOR_tdst_KeyList *pst_MuteList; // the world file's sorted key list, owned
    uint32_t ul_WorldKey;
    uint32_t ul_TextKey;
    bool b_Full;

    // Collision and dynamics (full worlds only).
    PtrTable st_DynamicsObjects;         // words, capacity 500: listed objects with identity 0x4
    COL_tdst_BroadPhase *pst_BroadPhase; // made and freed with the world
};
