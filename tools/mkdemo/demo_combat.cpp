// The demo's fight set-up; see demo_combat.h.
#include "tools/mkdemo/demo_combat.h"

#include <utility>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/demo/demo_scripts.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/grid_writer.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

// Instances (model +1, variables +2) and the grid.
constexpr uint32_t kActorManagerInstance = 0x3E001000, kCombatManagerInstance = 0x3E001010;
// The files form a chain: the list names the grid, and the grid names its cell data.
constexpr uint32_t kGridKey = kDemoGridListKey + 1, kGridDataKey = kDemoGridListKey + 2;

// No variable departs from its default here. Set-up and initialisation start on tracks of their
// own; the other functions are listed so that a track can be handed to them.
uint32_t AddActorManager(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, kActorManagerInstance,
                    {Actor_Manager_C_SetUpKey, Actor_Manager_C_InitKey, Actor_Manager_C_MessageKey,
                     Actor_Manager_C_WaitStartKey, Actor_Manager_C_WaitTestKey, Actor_Manager_C_RemovalKey},
                    DefaultVars<Actor_ManagerLayout, SlotsActor_Manager>(kActor_ManagerLayoutRows),
                    {{0, Actor_Manager_C_SetUpKey}, {1, Actor_Manager_C_InitKey}}, layout);
    AddScriptObject(archive, kDemoActorManagerKey, "Actor manager", kActorManagerInstance);
    return kDemoActorManagerKey;
}

uint32_t AddCombatManager(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<CombatMgrLayout, SlotsCombatMgr>(kCombatMgrLayoutRows);
    // The manager refers to the marker template by object key, so the template has to be in the
    // world too; AddDemoCombat answers its key along with the others.
    SetVarObject(vars, "mo_Template", kDemoMarkerTemplateKey);
    SetVar(vars, "mi_StartAtOnce", {1});
    // Rings of four slots, from 2 m out over a layout 4 m long.
    SetVar(vars, "mt_RingCapacity", {4, 4});
    // A distance is given as float bits, whereas the ring capacities above are plain integers.
    SetVar(vars, "mt_BaseDistance", {FloatBits(2.0f)});
    SetVar(vars, "mt_LayoutLength", {FloatBits(4.0f)});
    // One combo at a time against each target: a combo holds one of the target's attack tokens.
    SetVar(vars, "mi_AttackLimitInit", {uint32_t(kDemoAttackTokens)});
    // Four tracks are occupied from the start, 0 to 3. The main, clean-up and reset functions are
    // in the model but on no track yet.
    AddTrackedModel(archive, kCombatManagerInstance,
                    {CombatMgr_C_MessageTrackKey, CombatMgr_C_StartTrackKey, CombatManager_C_StartKey,
                     CombatMgr_C_MainTrackKey, CombatMgr_C_RegisterCleanUpKey, CombatMgr_C_CleanUpKey,
                     CombatMgr_C_ResetTrackKey},
                    std::move(vars),
                    {{0, CombatMgr_C_MessageTrackKey},
                     {1, CombatMgr_C_StartTrackKey},
                     {2, CombatManager_C_StartKey},
                     {3, CombatMgr_C_RegisterCleanUpKey}},
                    layout);
    AddScriptObject(archive, kDemoCombatManagerKey, "Combat manager", kCombatManagerInstance);
    return kDemoCombatManagerKey;
}

// A plain object the rings' markers are copied from, under the floor.
uint32_t AddMarkerTemplate(datakit::ArchiveWriter &archive) {
    // The base record alone: no script, visual, zones or collision map, so the template takes no
    // part in the fight itself. At z -10 it lies well below the arena floor.
    datakit::GaoObject gao;
    gao.name = "Combat ring marker";
    gao.identity = kBaseRecord;
    gao.box = {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f};
    gao.matrix.T = {0.0f, 0.0f, -10.0f};
    gao.matrix.lType = MATH_Ci_Translation;
    archive.AddFile(kDemoMarkerTemplateKey, datakit::WriteGao(gao));
    return kDemoMarkerTemplateKey;
}

// Its function is compiled only (its file holds no nodes); its one variable keeps the seconds it has run.
uint32_t AddFightWatcher(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // Model, variables and object all hang on the instance key, which the object record below must
    // repeat.
    AddTrackedModel(archive, DEMO_C_FightWatcherInstanceKey, {DEMO_C_FightWatcherTrackKey}, OneInt("elapsed"),
                    {{0, DEMO_C_FightWatcherTrackKey}}, layout);
    AddScriptObject(archive, kDemoFightWatcherKey, "Demo fight watcher", DEMO_C_FightWatcherInstanceKey);
    return kDemoFightWatcherKey;
}

} // namespace

uint32_t AddDemoGrid(datakit::ArchiveWriter &archive) {
    datakit::GridFile grid;
    grid.originX = grid.originY = kDemoGridOrigin;
    // The grid is square and its window is as large as the whole of it, so a change to
    // kDemoGridBlocks alters all four numbers together.
    grid.blocksX = grid.blocksY = grid.windowWidth = grid.windowHeight = kDemoGridBlocks;
    // Blocks row by row, each its cells row by row; only the arena's blocked row is marked.
    const int cellsPerBlock = grid.blockSize * grid.blockSize;
    // A block left empty here has no marked cell; only the blocks the row crosses are given cells
    // below.
    std::vector<std::vector<uint8_t>> blocks(size_t(kDemoGridBlocks * kDemoGridBlocks));
    for (int32_t x = kDemoArenaRowFrom; x < kDemoArenaRowFrom + kDemoArenaRowCells; ++x) {
        // Taking off the origin makes the cell numbers count from 0: with an origin of -32, x 5
        // becomes 37. The row must lie inside the grid, since nothing below checks the index.
        const int cx = int(x - int32_t(kDemoGridOrigin)), cy = int(kDemoArenaRowY - int32_t(kDemoGridOrigin));
        // The division comes first and drops the remainder, so the order of the factors matters.
        // If blocks were 8 cells wide and 4 to a row, cell (10, 17) would fall in block 17 / 8 * 4
        // + 10 / 8 = 9.
        std::vector<uint8_t> &block = blocks[size_t(cy / grid.blockSize * kDemoGridBlocks + cx / grid.blockSize)];
        // The first visit fills the block with zeros; later visits find it at full size already,
        // so the marks made before are kept.
        block.resize(size_t(cellsPerBlock));
        // The same cell (10, 17), with 8 cells to a side, is number 17 % 8 * 8 + 10 % 8 = 10
        // within its block.
        block[size_t(cy % grid.blockSize * grid.blockSize + cx % grid.blockSize)] = kDemoArenaBlocked;
    }
    grid.dataKey = kGridDataKey;
    // This call fills grid.offsets, so it must come before WriteGrid, which would otherwise write
    // the grid without the places of its blocks.
    archive.AddFile(kGridDataKey, datakit::WriteGridBlockData(blocks, &grid.offsets));
    archive.AddFile(kGridKey, datakit::WriteGrid(grid));
    archive.AddFile(kDemoGridListKey, datakit::WriteGridList({{kGridKey, ".gri"}}));
    return kDemoGridListKey;
}

std::vector<uint32_t> AddDemoCombat(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // A braced list is evaluated from left to right, so the files are added in the same order as
    // the keys are answered. The grid is not among them: AddDemoGrid answers its list key
    // separately.
    return {AddActorManager(archive, layout), AddCombatManager(archive, layout), AddMarkerTemplate(archive),
            AddFightWatcher(archive, layout)};
}

} // namespace mkdemo
