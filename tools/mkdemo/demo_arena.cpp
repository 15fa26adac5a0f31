// The demo's arena; see demo_arena.h.
#include "tools/mkdemo/demo_arena.h"

#include <string>

#include "NetworkUserLayout.h"
#include "SpawnerLayout.h"
#include "VellManLayout.h"
#include "logic/combat/Spawner.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/network_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_camera.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_soldiers.h"

namespace mkdemo {

namespace {

static_assert(DEMO_C_ArenaSpawnerKey == kDemoSpawnerKey, "the scripts watch the demo's spawner");
static_assert(DEMO_C_ArenaWatchedChildren == kDemoSoldiers, "its children fill its first slots, as many as live");

// The global object slot of main actor 0, the hero.
constexpr int32_t kHeroSlot = 0;

// Byte offsets in the blocks the scripts read: the spawner's children, a soldier's event number.
constexpr int32_t ChildOffset(int32_t i) { return int32_t(4 * (SpawnerLayout::ao_Children + uint32_t(i))); }
constexpr int32_t kEventNumberOffset = int32_t(4 * VellManLayout::mi_EventNumber);

// The watcher's variables: the children seen, then the child and its number being looked at.
constexpr int32_t SeenOffset(int32_t i) { return 4 * i; }
constexpr int32_t kChild = 4 * DEMO_C_ArenaWatchedChildren, kNumber = kChild + 4;
// The trigger's: released, the child being released, the hero.
constexpr int32_t kReleased = 0, kReleasing = 4, kHero = 8;

// child := spawner.children[i]
void TakeChild(datakit::NodeListBuilder &list, int32_t child, int32_t i) {
    list.Var(kObject, child)
        .Constant(kObject, int32_t(DEMO_C_ArenaSpawnerKey))
        .Keyword(kSelectTarget)
        .Var(kObject, ChildOffset(i))
        .Keyword(kAssign);
}

// child.(send the level event: code, the child's event number)
void SendEvent(datakit::NodeListBuilder &list, int32_t child, int32_t code) {
    list.Int(DEMO_C_LevelEventId).Int(code);
    list.Var(kObject, child).Keyword(kSelectTarget).Var(kInt, kEventNumberOffset);
    list.Var(kObject, child).Keyword(kSelectTarget).Call(kSendInts);
}

// for each watched child i:
//   child = spawner.children[i]
//   if (child != seen[i])
//     if (child != 0)
//       number = child.event number
//       if (number != 0)
//         seen[i] = child
//         if (trigger.released == 0) child.(send hold, number)
//     else seen[i] = child
datakit::FunctionFile WatcherTrack0() {
    datakit::NodeListBuilder list;
    for (int32_t i = 0; i < DEMO_C_ArenaWatchedChildren; ++i) {
        TakeChild(list, kChild, i);
        list.Var(kObject, kChild).Var(kObject, SeenOffset(i)).Keyword(kNotEqual);
        const size_t same = list.Jump(kJumpIfZero);
        list.Var(kObject, kChild).Int(0).Keyword(kNotEqual);
        const size_t gone = list.Jump(kJumpIfZero);
        list.Var(kInt, kNumber).Var(kObject, kChild).Keyword(kSelectTarget).Var(kInt, kEventNumberOffset);
        list.Keyword(kAssign);
        list.Var(kInt, kNumber).Int(0).Keyword(kNotEqual);
        const size_t unnumbered = list.Jump(kJumpIfZero);
        list.Var(kObject, SeenOffset(i)).Var(kObject, kChild).Keyword(kAssign);
        list.Constant(kObject, int32_t(DEMO_C_ArenaTriggerKey)).Keyword(kSelectTarget).Var(kInt, kReleased);
        list.Int(0).Keyword(kEqual);
        const size_t released = list.Jump(kJumpIfZero);
        SendEvent(list, kChild, DEMO_C_SoldierHold);
        list.Land(released);
        list.Land(unnumbered);
        const size_t done = list.Jump(kJump);
        list.Land(gone);
        list.Var(kObject, SeenOffset(i)).Var(kObject, kChild).Keyword(kAssign);
        list.Land(done);
        list.Land(same);
    }
    return {1, list.End(), {}, {}};
}

// hero = main actor 0
// if (released == 0 && hero != 0 && distance(hero's position, centre) <= reach)
//   released = 1
//   for each watched child i: releasing = spawner.children[i]; if (releasing != 0) releasing.(send release)
datakit::FunctionFile TriggerTrack0() {
    datakit::NodeListBuilder list;
    list.Var(kInt, kReleased).Int(0).Keyword(kEqual);
    const size_t waiting = list.Jump(kJumpIfZero);
    list.Var(kObject, kHero).Int(kHeroSlot).Call(kGlobalGet).Keyword(kAssign);
    list.Var(kObject, kHero).Int(0).Keyword(kNotEqual);
    const size_t absent = list.Jump(kJumpIfZero);
    list.Var(kObject, kHero).Keyword(kSelectTarget).Call(kPosGet);
    list.Float(DEMO_C_ArenaCenter.x).Float(DEMO_C_ArenaCenter.y).Float(DEMO_C_ArenaCenter.z).Call(kVecSet);
    list.Call(kVecDistance).Float(DEMO_C_ArenaReach).Keyword(kAtMost);
    const size_t far = list.Jump(kJumpIfZero);
    list.Var(kInt, kReleased).Int(1).Keyword(kAssign);
    for (int32_t i = 0; i < DEMO_C_ArenaWatchedChildren; ++i) {
        TakeChild(list, kReleasing, i);
        list.Var(kObject, kReleasing).Int(0).Keyword(kNotEqual);
        const size_t none = list.Jump(kJumpIfZero);
        SendEvent(list, kReleasing, DEMO_C_SoldierRelease);
        list.Land(none);
    }
    list.Land(far);
    list.Land(absent);
    list.Land(waiting);
    return {1, list.End(), {}, {}};
}

datakit::VarsFile WatcherVars() {
    datakit::VarsFile vars;
    for (int32_t i = 0; i < DEMO_C_ArenaWatchedChildren; ++i)
        vars.variables.push_back({"seen" + std::to_string(i), uint32_t(SeenOffset(i)), 1, uint16_t(kObject), 0, {0}});
    vars.variables.push_back({"child", uint32_t(kChild), 1, uint16_t(kObject), 0, {0}});
    vars.variables.push_back({"number", uint32_t(kNumber), 1, uint16_t(kInt), 0, {0}});
    vars.blockSize = uint32_t(kNumber + 4);
    return vars;
}

datakit::VarsFile TriggerVars() {
    datakit::VarsFile vars;
    vars.variables = {{"released", uint32_t(kReleased), 1, uint16_t(kInt), 0, {0}},
                      {"releasing", uint32_t(kReleasing), 1, uint16_t(kObject), 0, {0}},
                      {"hero", uint32_t(kHero), 1, uint16_t(kObject), 0, {0}}};
    vars.blockSize = uint32_t(kHero + 4);
    return vars;
}

// A passage: the walkers' next node past it is the root. (A link with flag 1 would hand its walker a hit
// reaction of 1 as it takes the link: the word that keeps the link's flag 1 is the hit reaction's.)
constexpr uint16_t kPassage = 4;
constexpr uint32_t kRootLinksKey = 0x3E002070;

// The root at the centre, in the network, leading nowhere: a walker asking there stays.
uint32_t AddRoot(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, kDemoArenaRootInstanceKey, {NetworkUser_C_StartTrackKey},
                    DefaultVars<NetworkUserLayout, SlotsNetworkUser>(kNetworkUserLayoutRows),
                    {{0, NetworkUser_C_StartTrackKey}}, layout);
    datakit::GaoObject gao;
    gao.name = "Demo arena network root";
    gao.identity = kBaseRecord | kExtended | kScript | kLinks;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.matrix.T = kDemoArenaCenter;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.linksKey = kRootLinksKey;
    gao.instanceKey = kDemoArenaRootInstanceKey;
    archive.AddFile(kDemoArenaRootKey, datakit::WriteGao(gao));
    archive.AddFile(kRootLinksKey, datakit::WriteNetworkLinks({{kDemoArenaNetworkKey, {}}}));
    return kDemoArenaRootKey;
}

// The network, its list, its root and the spots' passages to it; answers the root's key.
uint32_t AddNetwork(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    archive.AddFile(kDemoArenaNetworkKey, datakit::WriteNetwork(kDemoArenaRootKey, 0));
    archive.AddFile(kDemoArenaNetworkListKey, datakit::WriteNetworkList({kDemoArenaNetworkKey}));
    for (int32_t i = 0; i < kDemoSpawnSpots; ++i)
        archive.AddFile(kDemoArenaSpotLinksKeys[i],
                        datakit::WriteNetworkLinks({{kDemoArenaNetworkKey, {{kPassage, kDemoArenaRootKey, 0, 0}}}}));
    return AddRoot(archive, layout);
}

} // namespace

std::vector<uint32_t> AddDemoArena(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddLevelSquare(archive, kDemoArenaFloorKey, "Demo arena floor", kDemoArenaMin, kDemoArenaMax);
    AddDemoCameraZone(archive, kDemoArenaZoneKey, kDemoArenaZoneMin, kDemoArenaMax, layout);
    AddScriptFiles(archive, DEMO_C_ArenaWatcherInstanceKey, WatcherTrack0(), WatcherVars(), layout);
    AddScriptObject(archive, kDemoArenaWatcherKey, "Demo arena watcher", DEMO_C_ArenaWatcherInstanceKey);
    AddScriptFiles(archive, DEMO_C_ArenaTriggerInstanceKey, TriggerTrack0(), TriggerVars(), layout);
    AddScriptObject(archive, kDemoArenaTriggerKey, "Demo arena trigger", DEMO_C_ArenaTriggerInstanceKey);
    std::vector<uint32_t> keys = {kDemoArenaFloorKey, kDemoArenaZoneKey, kDemoArenaWatcherKey, kDemoArenaTriggerKey};
    keys.push_back(AddNetwork(archive, layout));
    return keys;
}

} // namespace mkdemo
