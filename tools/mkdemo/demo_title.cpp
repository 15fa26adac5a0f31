#include "tools/mkdemo/demo_title.h"

#include <string>
#include <utility>
#include <vector>

#include "GameInterfaceManagerLayout.h"
#include "MainMenuPageLayout.h"
#include "SavePointLayout.h"
#include "SectorLayout.h"
#include "Sector_ManagerLayout.h"
#include "StartupSequenceLayout.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/MainMenuPage.h"
#include "logic/interface/Menus.h"
#include "logic/interface/StartupSequence.h"
#include "logic/managers/SavePoint.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/WellKnown.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hud.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_text_banks.h"

namespace mkdemo {

namespace {

// Script instances: model +1, variables +2.
constexpr uint32_t kStartUpInstance = 0x3E002840;
constexpr uint32_t kTitlePageInstance = 0x3E002860;
constexpr uint32_t kHudInstance = 0x3E002880;
constexpr uint32_t kSectorManagerInstance = 0x3E002890;
constexpr uint32_t kSectorInstance = 0x3E0028A0; // its model is the sector model's own key
constexpr uint32_t kSavePointInstance = 0x3E0028C0;
// The title camera's viewpoint: above the start world's floor, looking along -y.
constexpr MATH_tdst_Vector kViewpointAt{0.0f, 8.0f, 2.0f};
// The checkpoint's save message (id 7, first integer 1), as the save point's trigger word.
constexpr int32_t kCheckpointSaveTrigger = 7 | (1 << 16);
constexpr int32_t kCheckpointAction = 5;
constexpr int32_t kCheckpointOwnerKey = 0x2440;

// A plain object (no script) at a place, a cube of the half size given.
datakit::GaoObject PlacedObject(const char *name, const MATH_tdst_Vector &at, float half) {
    datakit::GaoObject gao;
    gao.name = name;
    gao.box = {-half, -half, -half, half, half, half};
    gao.matrix.T = at;
    gao.matrix.lType = MATH_Ci_Translation;
    return gao;
}

// A scripted object at a place, its messages kept (identity 0x8000).
void AddPlacedScriptObject(datakit::ArchiveWriter &archive, uint32_t key, const char *name, uint32_t instanceKey,
                           const MATH_tdst_Vector &at, float half) {
    datakit::GaoObject gao = PlacedObject(name, at, half);
    gao.identity = kBaseRecord | kExtended | kScript | kMessages;
    gao.instanceKey = instanceKey;
    archive.AddFile(key, datakit::WriteGao(gao));
}

// The start-up world: the sequence waits for the front end's start result,
// builds the message layouts and lowers its curtain on tracks 0-2.
void AddStartUpWorld(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, kStartUpInstance,
                    {StartupSequence_C_LayoutsKey, StartupSequence_C_CurtainKey, StartupSequence_C_WaitResultKey,
                     StartupSequence_C_ResultBranchKey, StartupSequence_C_ProfilesKey, StartupSequence_C_MoviesKey,
                     StartupSequence_C_IdleKey},
                    DefaultVars<StartupSequenceLayout, SlotsStartupSequence>(kStartupSequenceLayoutRows),
                    {{0, StartupSequence_C_WaitResultKey},
                     {1, StartupSequence_C_LayoutsKey},
                     {2, StartupSequence_C_CurtainKey}},
                    layout);
    AddScriptObject(archive, kDemoStartUpKey, "StartupSequence", kStartUpInstance, kMessages);
    archive.AddFile(Menus_C_OverlayObjectKey, datakit::WriteGao(PlacedObject("Menu overlay", {}, 0.5f)));
    AddDemoWorld(archive, kDemoStartUpWorldKey, "Demo start-up world", {Menus_C_OverlayObjectKey, kDemoStartUpKey},
                 kDemoTitleTextListKey);
}

// The HUD manager: its init track (2), which hands over to its main track, and its camera watcher (0).
void AddHud(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, kHudInstance,
                    {GameInterfaceManager_C_CameraWatcherKey, GameInterfaceManager_C_InitTrackKey,
                     GameInterfaceManager_C_MainTrackKey, GameInterfaceManager_C_OpacityTrackKey,
                     GameInterfaceManager_C_ResumeTrackKey},
                    DefaultVars<GameInterfaceManagerLayout, SlotsGameInterfaceManager>(kGameInterfaceManagerLayoutRows),
                    {{2, GameInterfaceManager_C_InitTrackKey}},
                    layout);
    AddDemoHudObject(archive, kHudInstance);
}

// The title world: the page runs its two start-ups and its start track on
// tracks 0-2 (the start puts the message track on 0 and the fade-in, then
// the idle track, on 2); the new-game object's script is compiled only.
void AddTitleWorld(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile page = DefaultVars<MainMenuPageLayout, SlotsMainMenuPage>(kMainMenuPageLayoutRows);
    SetVarObject(page, "mo_Viewpoint", kDemoViewpointKey);
    SetVarObject(page, "mo_NewGameTargetA", kDemoNewGameKey);
    AddTrackedModel(archive, kTitlePageInstance,
                    {MainMenuPage_C_StartUp1Key, MainMenuPage_C_StartUp2Key, MainMenuPage_C_StartKey,
                     MainMenuPage_C_FadeInKey, MainMenuPage_C_MessageTrackKey, MainMenuPage_C_IdleKey,
                     MainMenuPage_C_LoadListKey, MainMenuPage_C_StorageWatchKey, MainMenuPage_C_LoadWaitKey,
                     MainMenuPage_C_ShutdownKey},
                    std::move(page),
                    {{0, MainMenuPage_C_StartUp1Key}, {1, MainMenuPage_C_StartUp2Key}, {2, MainMenuPage_C_StartKey}},
                    layout);
    AddScriptObject(archive, kDemoTitlePageKey, "MainMenuPage", kTitlePageInstance, kMessages);
    archive.AddFile(kDemoViewpointKey, datakit::WriteGao(PlacedObject("Title viewpoint", kViewpointAt, 0.5f)));
    AddCompiledFunction(archive, DEMO_C_NewGameTrackKey, layout);
    AddModelFiles(archive, DEMO_C_NewGameInstanceKey, {DEMO_C_NewGameTrackKey}, OneInt("unused"), layout);
    AddScriptObject(archive, kDemoNewGameKey, "Demo new game", DEMO_C_NewGameInstanceKey, kMessages);
    AddHud(archive, layout);
    AddDemoWorld(archive, kDemoTitleWorldKey, "Demo title world",
                 {kDemoTitlePageKey, kDemoViewpointKey, kDemoNewGameKey, GameInterfaceManager_C_ObjectKey},
                 kDemoTitleTextListKey);
}

// The new-game world. The sector manager tests its zones every frame (track
// 0); the sector starts on its init (track 0), which arms it and, on a
// reload at its entry, puts the hero on it; the save point starts its
// trigger track (0) and its message list (1).
void AddNewGameWorld(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, kSectorManagerInstance,
                    {Sector_Manager_C_InitKey, Sector_Manager_C_StartKey, Sector_Manager_C_MessageTrackKey,
                     Sector_Manager_C_SwitchKey, Sector_Manager_C_MainCheckKey, Sector_Manager_C_EndKey},
                    DefaultVars<Sector_ManagerLayout, SlotsSector_Manager>(kSector_ManagerLayoutRows),
                    {{0, Sector_Manager_C_MainCheckKey}}, layout);
    AddScriptObject(archive, Sector_Manager_C_ObjectKey, "Sector_Manager", kSectorManagerInstance, kMessages);

    datakit::VarsFile sector = DefaultVars<SectorLayout, SlotsSector>(kSectorLayoutRows);
    SetVar(sector, "mi_ActionKind", {uint32_t(kCheckpointAction)});
    SetVar(sector, "mi_Active", {1});
    SetVar(sector, "mi_Pending", {1});
    SetVar(sector, "mi_CheckpointValue", {uint32_t(kDemoCheckpointEntry)});
    SetVar(sector, "mi_CheckpointMap", {DEMO_C_NewGameMap});
    SetVar(sector, "mi_WorldKey", {datakit::kStartWorldKey});
    SetVar(sector, "mi_OwnerKey", {uint32_t(kCheckpointOwnerKey)});
    const std::vector<uint32_t> sectorFunctions = {Sector_C_InitKey,         Sector_C_ReinitKey,
                                                   Sector_C_MessageTrackKey, Sector_C_EnterActionsKey,
                                                   Sector_C_LeaveActionsKey, Sector_C_RegistrationKey,
                                                   Sector_C_EndKey,          Sector_C_SaveKey};
    for (uint32_t function : sectorFunctions) AddCompiledFunction(archive, function, layout);
    sector.tracks[0] = Sector_C_InitKey;
    AddModelFiles(archive, kSectorInstance, sectorFunctions, std::move(sector), layout, Sector_C_ModelKey);
    AddPlacedScriptObject(archive, kDemoSectorKey, "Demo checkpoint", kSectorInstance, kDemoCheckpointAt,
                          kDemoCheckpointHalfSize);

    datakit::VarsFile point = DefaultVars<SavePointLayout, SlotsSavePoint>(kSavePointLayoutRows);
    SetVar(point, "mi_Trigger", {uint32_t(kCheckpointSaveTrigger)});
    SetVar(point, "mi_IdTens", {uint32_t(kDemoSavePointTens)});
    SetVar(point, "mi_IdUnits", {uint32_t(kDemoSavePointUnits)});
    SetVarObject(point, "mo_Sector", kDemoSectorKey);
    AddTrackedModel(archive, kSavePointInstance,
                    {SavePoint_C_StartKey, SavePoint_C_SetUpKey, SavePoint_C_TriggerTrackKey, SavePoint_C_SequenceKey},
                    std::move(point), {{0, SavePoint_C_StartKey}, {1, SavePoint_C_SetUpKey}}, layout);
    AddScriptObject(archive, kDemoSavePointKey, "SavePoint", kSavePointInstance, kMessages);

    AddCompiledFunction(archive, DEMO_C_LevelScriptTrackKey, layout);
    AddModelFiles(archive, DEMO_C_LevelScriptInstanceKey, {DEMO_C_LevelScriptTrackKey}, OneInt("runs"), layout);
    AddScriptObject(archive, kDemoLevelScriptKey, "Demo level script", DEMO_C_LevelScriptInstanceKey);

    AddHud(archive, layout);
    AddDemoWorld(archive, kDemoNewGameWorldKey, "Demo new-game world",
                 {GameInterfaceManager_C_ObjectKey, Sector_Manager_C_ObjectKey, kDemoSectorKey, kDemoSavePointKey,
                  kDemoLevelScriptKey},
                 kDemoTitleTextListKey);
}

} // namespace

void AddDemoTitleMaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddDemoTitleTextBanks(archive);
    AddDemoPersistentWorld(archive, layout);
    AddStartUpWorld(archive, layout);
    AddTitleWorld(archive, layout);
    AddNewGameWorld(archive, layout);
    // Each map's own world last: the list's main world.
    archive.AddFile(kDemoStartMapKey,
                    datakit::WriteWorldList({{kDemoPersistentWorldKey, ".wow"}, {kDemoStartUpWorldKey, ".wow"}}));
    archive.AddFile(StartupSequence_C_TitleMap,
                    datakit::WriteWorldList({{kDemoPersistentWorldKey, ".wow"}, {kDemoTitleWorldKey, ".wow"}}));
    archive.AddFile(DEMO_C_NewGameMap, datakit::WriteWorldList({{kDemoPersistentWorldKey, ".wow"},
                                                                {datakit::kStartWorldKey, ".wow"},
                                                                {kDemoNewGameWorldKey, ".wow"}}));
    archive.SetStartKey(kDemoPersistentWorldKey);
}

} // namespace mkdemo
