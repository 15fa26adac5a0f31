// The demo's soldiers; see demo_soldiers.h.
#include "tools/mkdemo/demo_soldiers.h"

#include <algorithm>
#include <string>
#include <utility>

#include "SpawnerLayout.h"
#include "VellManLayout.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManEngage.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPursue.h"
#include "logic/combat/VellManShortTracks.h"
#include "logic/combat/VellManTracks.h"
#include "logic/shared/CombatOrders.h"
#include "tools/datakit/gao_writer.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_soldier_actions.h"
#include "tools/mkdemo/demo_soldier_body.h"

namespace mkdemo {

namespace {

constexpr uint32_t kSoldierModel = kDemoSoldierModelKey;
// The first template's instance and variables lie round the model's key;
// the second's have keys of their own.
constexpr uint32_t kSoldierInstances[2] = {kSoldierModel - 1, 0x3E001130};
constexpr uint32_t kSoldierVars[2] = {kSoldierModel + 1, 0x3E001131};
constexpr uint32_t kSpawnerInstance = 0x3E001104;
constexpr float kTemplatesBelow = 20.0f; // the templates and the sword lie this far under the spawner
constexpr int32_t kSpawnKind = 0; // the spawn order's float: a kind-1 order, to the spot's next node
// The height band round the spot a soldier may fight in: he stands on the spot's floor, which a band of zero
// width misses by a rounding.
constexpr int32_t kBandBelow = -1, kBandAbove = 4;
// How far a soldier reaches for a target: across the arena, from its spot to the hero past the trigger's reach.
constexpr float kEngageRadius = 20.0f;
// His turns toward where he wants to face: the top rate (a share of the way each second) and how fast he
// reaches it, walking, engaged, boosted and in his combos, which he may start while still turning to the hero:
// their wind-up turns him onto him; without them he never turns, and his strikes go where he happened to face.
constexpr float kTurnRate = 5.0f, kTurnGain = 20.0f;
constexpr float kBlockHold = 0.5f, kBlockLead = 0.2f, kBlowDamage = 1.0f;
// His combos' reach: he throws one from up to this less the start-up's margin of 0.5 (his attack reach, which
// takes in his place in the layout, 2.7-2.8 m from the hero), and its lunge carries his blade onto the hero.
constexpr float kComboReach = 3.8f;
// Both combos qualify for the guard-stance choice (flag 2) and the masked one (flag 1).
constexpr uint32_t kComboFlags = 0x1 | 0x2;
// His turns: he may start a combo only when the turn is his and kComboPause s have passed since his last one,
// and then takes one at a draw below kComboChance percent (above 100, so the evasion's swap to a combo, which
// draws at 100, is taken too); only within kHeightBelow to kHeightAbove m of his target's height.
constexpr float kComboPause = 3.0f, kComboChance = 101.0f, kHeightBelow = -1.0f, kHeightAbove = 1.0f;
// His guard: after a block he takes kHitsBeforeBlock blows before he may block again, and after kBlocksInRow
// blocks he is open; with neither (the defaults) every blow that finds him standing is blocked.
constexpr int32_t kHitsBeforeBlock = 2, kBlocksInRow = 2;

// Every soldier function the model names: its tracks, the action tracks its behaviour switch puts on track 3
// and the tracks its combat orders put on track 4, each once.
std::vector<uint32_t> SoldierFunctions() {
    std::vector<uint32_t> keys = {
        VellMan_C_FrameUpdateKey,      VellMan_C_StartUpKey,          VellMan_C_MeleeDecisionKey,
        VellMan_C_RegistrationTrackKey, VellMan_C_MessageTrackKey,    VellMan_C_RemovalCallbackKey,
        VellMan_C_DeadSwitchTrackKey,  VellMan_C_LyingDownKey,        VellMan_C_WaitTrackKey,
        VellMan_C_RecoveryTrackKey,    VellMan_C_FallingTrackKey,     VellMan_C_Row612Key,
        VellMan_C_DefendingTrackKey,   VellMan_C_GuardingTrackKey,    VellMan_C_ApproachDecisionKey,
        VellMan_C_Action88TrackKey,    VellMan_C_StopTrackKey,        VellMan_C_ScriptedActionTrackKey,
        VellMan_C_WaitClearTrackKey,   VellMan_C_ReplaceableTrackKey, VellMan_C_ReplaceableTrackKey2,
        VellMan_C_ReturnToFightKey,    VellMan_C_ReturnToApproachKey, VellMan_C_SwayTrackKey,
        VellMan_C_EngageTrackKey,      VellMan_C_DeadTrackKey,        VellMan_C_PursueTrackKey,
        CombatActor::C_OrderTrackKind1,
        CombatActor::C_OrderTrackKind2, CombatActor::C_OrderTrackKind3};
    for (uint32_t key : Enemy_C_ActionTrackKeys) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// His fight: two ready stances (his attacks) and two combos of kComboReach, spaced by his turns; his sword on his
// hand's shape channel; blows of kBlowDamage from every side; blocks he holds for kBlockHold, within his guard's limits; a
// life of kDemoSoldierLife that blows take (without the keep-life word a blow restores it), the blow that empties it
// fatal (without the window check only a blow of the fatal damage is, and he goes on without life); targets sought
// within kEngageRadius; his turns.
datakit::VarsFile SoldierVars() {
    datakit::VarsFile vars = DefaultVars<VellManLayout, SlotsVellMan>(kVellManLayoutRows);
    SetVar(vars, "mi_LifeMax", {uint32_t(kDemoSoldierLife)});
    SetVar(vars, "mi_KeepLife", {1});
    SetVar(vars, "mi_WindowCheck", {1});
    SetVar(vars, "mi_BlockAgainHits", {uint32_t(kHitsBeforeBlock)});
    SetVar(vars, "mi_BlockMax", {uint32_t(kBlocksInRow)});
    SetVar(vars, "mi_ApproachKind1", {1});
    SetVar(vars, "mi_ApproachKind2", {1});
    SetVar(vars, "mi_ApproachKind3", {1});
    SetVar(vars, "mi_ActorType", {1});
    SetVar(vars, "mi_PelvisEntry", {kDemoSoldierPelvisEntry});
    SetVar(vars, "ai_AllowedActions", {uint32_t(kDemoSoldierAttacks[0]), uint32_t(kDemoSoldierAttacks[1]), uint32_t(-1)});
    SetVar(vars, "ai_ListedActions", {uint32_t(kDemoSoldierCombos[0]), uint32_t(kDemoSoldierCombos[1])});
    SetVar(vars, "af_ComboDistance", {FloatBits(kComboReach), FloatBits(kComboReach)});
    SetVar(vars, "ai_ListedActionValue", {kComboFlags, kComboFlags});
    SetVar(vars, "mf_PermissionBase", {FloatBits(kComboPause)});
    SetVar(vars, "mf_LevelValue", {FloatBits(kComboChance)});
    SetVar(vars, "mf_ValueLow", {FloatBits(kHeightBelow)});
    SetVar(vars, "mf_ValueHigh", {FloatBits(kHeightAbove)});
    SetVar(vars, "ai_WeaponChannels", {kDemoSoldierSwordHandEntry, uint32_t(-1), uint32_t(-1)});
    SetVarObjects(vars, "mo_WeaponTemplates", {kDemoSoldierSwordKey});
    // The damage a blow carries is taken from the side he strikes from whenever that side changes.
    for (const char *side : {"mf_FrontGauge", "mf_SideGauge", "mf_BackGauge"})
        SetVar(vars, side, {FloatBits(kBlowDamage)});
    SetVar(vars, "mf_DamageFactor", {FloatBits(1.0f)});
    SetVar(vars, "mf_GaugeBase", {FloatBits(1.0f)});
    SetVar(vars, "mf_BlockHold", {FloatBits(kBlockHold)});
    SetVar(vars, "mf_BlockLead", {FloatBits(kBlockLead)});
    SetVar(vars, "mf_EngageRadius", {FloatBits(kEngageRadius)});
    for (const char *rate : {"mf_SpeedPlain", "mf_SpeedEngaged", "mf_SpeedBoosted", "mf_SpeedCombo"})
        SetVar(vars, rate, {FloatBits(kTurnRate)});
    for (const char *gain : {"mf_SpeedPlain2", "mf_SpeedEngaged2", "mf_SpeedBoosted2", "mf_SpeedCombo2"})
        SetVar(vars, gain, {FloatBits(kTurnGain)});
    // Where he starts: on the arena's network (its root), with no behaviour under way, and the arena's centre
    // for home, where he goes while he has no target.
    SetVarObjects(vars, "mo_ZoneReference", {kDemoArenaRootKey});
    SetVar(vars, "mi_BehaviourDone", {1});
    SetVar(vars, "mv_HomePosition", {FloatBits(kDemoArenaCenter.x), FloatBits(kDemoArenaCenter.y), FloatBits(kDemoArenaCenter.z)});
    vars.tracks[0] = VellMan_C_FrameUpdateKey;
    vars.tracks[1] = VellMan_C_StartUpKey;
    vars.tracks[2] = VellMan_C_MeleeDecisionKey;
    vars.tracks[4] = VellMan_C_RegistrationTrackKey;
    return vars;
}

void AddSoldierModel(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    const std::vector<uint32_t> functions = SoldierFunctions();
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    const auto order = datakit::ByteOrder::Little;
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (uint32_t function : functions) entries.push_back({function, ".ofc"});
    entries.push_back({kSoldierVars[0], ".ova"});
    archive.AddFile(kSoldierModel, datakit::ModelFile(entries, order));
    for (int i = 0; i < 2; ++i) {
        archive.AddFile(kSoldierVars[i], datakit::VarsFileBytes(SoldierVars(), order, layout));
        archive.AddFile(kSoldierInstances[i], datakit::InstanceFile(kSoldierModel, kSoldierVars[i], order));
    }
}

// A template below the spawner's floor, running no script; its copies take messages from the start (the
// spawn order comes before their first run).
uint32_t AddTemplate(datakit::ArchiveWriter &archive, int i, const DemoSoldierBody &body) {
    datakit::GaoObject gao;
    gao.name = "Demo soldier template";
    // A turning evasion weighs channels 1 and 2 of the soldier's player.
    gao.identity =
        kBaseRecord | kExtended | kScript | kAnimated | kDynamics | kMessages | kColMap | kZonesA | kZonesB | kEightChannels;
    gao.controlFlags = kInitDisabled | kForceInactive;
    gao.kindBits = kDemoSoldierKindBits;
    gao.animKeys = {datakit::kNoKey, body.shape, body.group};
    gao.zoneSetKey = body.zoneSet;
    gao.colMapKey = body.colMap;
    gao.box = {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 1.8f};
    gao.matrix.T = {kDemoSpawnerAt.x, kDemoSpawnerAt.y, kDemoSpawnerAt.z - kTemplatesBelow};
    gao.matrix.lType = MATH_Ci_Translation;
    gao.kitKey = kDemoSoldierKitKey;
    gao.instanceKey = kSoldierInstances[i];
    archive.AddFile(kDemoSoldierTemplateKeys[i], datakit::WriteGao(gao));
    return kDemoSoldierTemplateKeys[i];
}

// A spot is a node of the arena's network; its links lead on to the arena's centre.
uint32_t AddSpot(datakit::ArchiveWriter &archive, int i) {
    datakit::GaoObject gao;
    gao.name = "Demo spawn spot";
    gao.identity = kBaseRecord | kExtended | kLinks;
    gao.linksKey = kDemoArenaSpotLinksKeys[i];
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.matrix.T = {kDemoSpawnerAt.x + 3.0f * float(i), kDemoSpawnerAt.y + 3.0f, kDemoSpawnerAt.z};
    gao.matrix.lType = MATH_Ci_Translation;
    archive.AddFile(kDemoSpawnSpotKeys[i], datakit::WriteGao(gao));
    return kDemoSpawnSpotKeys[i];
}

uint32_t AddSpawner(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<SpawnerLayout, SlotsSpawner>(kSpawnerLayoutRows);
    SetVar(vars, "mi_OwnerKey", {kDemoSpawnerKey});
    SetVar(vars, "mi_StartsItself", {1});
    SetVar(vars, "mi_MaxAlive", {uint32_t(kDemoSoldiers)});
    SetVar(vars, "mi_HandedValue", {uint32_t(kSpawnKind)});
    SetVar(vars, "mi_ChildValueA", {uint32_t(kBandBelow)});
    SetVar(vars, "mi_ChildValueB", {uint32_t(kBandAbove)});
    SetVarObjects(vars, "ao_Templates", {kDemoSoldierTemplateKeys[0], kDemoSoldierTemplateKeys[1]});
    SetVarObjects(vars, "ao_Spots", {kDemoSpawnSpotKeys[0], kDemoSpawnSpotKeys[1], kDemoSpawnSpotKeys[2]});
    AddTrackedModel(archive, kSpawnerInstance,
                    {Spawner_C_InitTrackKey, Spawner_C_StartTrackKey, Spawner_C_MessageTrackKey,
                     Spawner_C_SpawnTrackKey, Spawner_C_DeactivateTrackKey, Spawner_C_CountTrackKey},
                    std::move(vars), {{0, Spawner_C_InitTrackKey}}, layout);
    AddScriptObject(archive, kDemoSpawnerKey, "Demo spawner", kSpawnerInstance, 0, kExtLevelObject);
    return kDemoSpawnerKey;
}

} // namespace

std::vector<uint32_t> AddDemoSoldiers(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddDemoSoldierKit(archive);
    const DemoSoldierBody body = AddDemoSoldierBody(
        archive, {kDemoSpawnerAt.x, kDemoSpawnerAt.y, kDemoSpawnerAt.z - kTemplatesBelow});
    AddSoldierModel(archive, layout);
    std::vector<uint32_t> keys;
    for (int i = 0; i < kDemoSpawnSpots; ++i) keys.push_back(AddSpot(archive, i));
    for (int i = 0; i < 2; ++i) keys.push_back(AddTemplate(archive, i, body));
    keys.push_back(kDemoSoldierSwordKey);
    keys.push_back(AddSpawner(archive, layout));
    return keys;
}

} // namespace mkdemo
