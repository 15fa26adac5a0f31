// The world record.
//
// A world owns the table of its game objects (pairs: object address word,
// value word 0) and, when it is a full world, the run-time lists the per-frame
// passes walk: the active list of every registered object, and a list per
// identity flag that a pass walks (animation, script, collision map, the two
// zone sets, event tracks, hierarchy), the objects hanging under a bone and
// the two modifier lists. Every list is a pair table: the object's address
// word (Mem_PtrToWord) and a value word holding its identity flags when it
// was listed or last refreshed. The script list is kept sorted by the
// objects' AI priority byte; adding to it asks the next world frame to sort
// it again. Each of the script, dynamics and hierarchy passes keeps a frame
// counter whose parity is compared with the objects' status marks. The record
// belongs to the engine thread.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/containers/list.h"
#include "sdk/containers/ptrtable.h"

struct DisplayData;
struct WOR_tdst_View;
struct WOR_tdst_KeyList;
struct COL_tdst_BroadPhase;
struct COL_tdst_Report;
struct COL_tdst_ReportIndex;
struct WOR_tdst_Portal;
struct NET_tdst_Networks;
struct GRI_tdst_GridList;
struct SpecialEffect;
struct PortalMgr_WorldList;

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
    int32_t i_AISortRequest; // 1: sort st_AIList at the next world frame
    int32_t i_BroadPhaseRebuild;
    PtrTable st_AllWorldObjects;  // pairs
    PtrTable st_ActivObjects;      // capacity 1000: registered objects (control bit 0x1)
    PtrTable st_AnimationList;     // capacity 500: identity 0x2
    PtrTable st_AIList;            // capacity 500: identity 0x20, sorted by AI priority
    PtrTable st_ColMapList;        // capacity 500: identity 0x100
    PtrTable st_ZoneSetAList;      // capacity 500: identity 0x200
    PtrTable st_ZoneSetBList;      // capacity 500: identity 0x400
    PtrTable st_EventList;         // capacity 500: identity 0x2000000
    PtrTable st_HierarchyObjects;  // capacity 500: identity 0x400000
    PtrTable st_AttachedToBone;    // capacity 32: hierarchy objects under a bone
    PtrTable st_FrameModifierList; // capacity 150: modifiers applied for the frame only
    PtrTable st_ModifierList;      // capacity 32: modifiers applied after the passes
    uint32_t ul_FileSettingA;
    char sz_Name[60];
    MATH_tdst_Matrix st_WorldMatrix;
    int32_t i_LODThreshold; // 0..255
    uint32_t ul_AICounter;
    uint32_t ul_DynCounter;
    uint32_t ul_HierarchyCounter;
    WOR_tdst_KeyList *pst_MuteList; // the world file's sorted key list, owned
    NET_tdst_Networks *pst_Networks; // owned; the SuperWorld's lists its merged worlds' networks
    GRI_tdst_GridList *pst_AllGrids; // owned; its grids are in the engine-wide table once merged
    uint32_t ul_NbPortals;
    WOR_tdst_Portal **dpst_Portals; // ul_NbPortals records, owned
    uint32_t ul_WorldKey;
    uint32_t ul_TextKey;
    bool b_Full;
    // The objects the portal culling hides and shows; built at the first cull
    // that needs them, freed when the world is removed.
    PortalMgr_WorldList *pst_PortalObjects;

    // Drawing (full worlds only): the objects with something to draw, kept in
    // display order; the displayed lights; the displayed objects of identity
    // 0x40000000; and the view being drawn.
    List_tdst_List st_DisplayList;
    PtrTable st_LightTable;         // capacity 100
    PtrTable st_SecondDisplayTable; // capacity 100
    WOR_tdst_View *pst_CurrentView;
    // Collision and dynamics (full worlds only).
    PtrTable st_DynamicsList;            // capacity 500: identity 0x4
    COL_tdst_BroadPhase *pst_BroadPhase; // made and freed with the world
    int32_t l_NbReports;                 // rows of dst_Reports written this frame
    COL_tdst_Report *dst_Reports;        // COL_C_MaxReports rows, made and freed with the world
    COL_tdst_ReportIndex *pst_ReportIndex; // rows by object during the script pass; made on first use
    COL_tdst_LastCast st_LastCast;
    COL_tdst_EventLineQuery ast_EventLineQueries[COL_C_EventLineQueries];
    // Special effects (graphics/effects/effect.h): the auto, keyed and high lists.
    SpecialEffect *apst_Effects[3];
};
