// The boss start's arena; see demo_boss.h.
#include "tools/mkdemo/demo_boss.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "ActionCyclerLayout.h"
#include "MorrakLayout.h"
#include "Morrak_BossLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai_objects.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_skeleton.h"
#include "tools/mkdemo/demo_soldier_body.h"

namespace mkdemo {

// Its own namespace: the unity batches put it beside the other demo files' helpers.
namespace boss {

constexpr uint32_t kAntagonistInstance = kDemoBossAntagonistKey + 1, kTemplateInstance = kDemoBossTemplateKey + 1;
constexpr uint32_t kPartnerInstance = 0x3E00B051;
constexpr uint32_t kAntagonistBody = 0x3E00B100, kDoubleBody = 0x3E00B200; // the body's keys, as the soldier's
constexpr uint32_t kKit = 0x3E00B300, kActions = 0x3E00B400, kLists = 0x3E00B600;
constexpr int32_t kPartnerWords = int32_t(SlotsActionCycler::Info().ul_Words);
constexpr MATH_tdst_Vector kTemplateAt{0.0f, 40.0f, -20.0f}; // below the strip, out of every ray's way
constexpr MATH_tdst_Vector kPropsAt{4.0f, 26.0f, 0.0f};     // the scene's other objects, aside on the floor
constexpr float kHalfWidth = 0.3f, kHeight = 1.8f;
constexpr uint8_t kEnemyTag = 2, kEnemyKind = kDemoSoldierKindBits;

// The keys of a body under its base, as the soldier's body lays them out.
struct BodyKeys {
    uint32_t base;
    uint32_t Geometry() const { return base; }
    uint32_t Shape() const { return base + 1; }
    uint32_t Group() const { return base + 2; }
    uint32_t ZoneSet() const { return base + 3; }
    uint32_t ZoneList() const { return base + 4; }
    uint32_t BoneList() const { return base + 6; }
    uint32_t Cob() const { return base + 7; }
    uint32_t ColMap() const { return base + 8; }
    uint32_t Materials() const { return base + 9; }
    uint32_t FirstBone() const { return base + 0x10; }
};

constexpr DemoBone kAntagonistBones[] = {{3, {0.0f, 0.0f, kHeight / 2}}, {10, {-0.3f, -0.3f, 1.0f}},
                                         {30, {0.3f, -0.3f, 1.0f}},      {40, {0.0f, 0.0f, 1.7f}},
                                         {50, {0.0f, 0.0f, 0.2f}},       {60, {0.0f, -0.3f, 1.3f}}};
constexpr DemoBone kDoubleBones[] = {{3, {0.0f, 0.0f, kHeight / 2}}, {10, {-0.3f, -0.3f, 1.0f}},
                                     {30, {0.3f, -0.3f, 1.0f}}};

// A body: skeleton (entry 3 carries the drawn box), the soldier's zones and, when seen, a body box the sight rays
// meet; an actor without one is never the hero's target, though his blade meets its hit zone.
struct Body {
    const char *name;
    BodyKeys keys;
    std::span<const DemoBone> bones;
    bool seen;
};

void AddBody(datakit::ArchiveWriter &archive, const Body &body) {
    const BodyKeys &keys = body.keys;
    AddDemoSkeleton(archive, {body.name, keys.Geometry(), keys.Shape(), keys.Group(), keys.BoneList(), keys.FirstBone(), 0,
                              kHalfWidth, kHeight, kDemoSoldierLook},
                    body.bones);
    AddDemoZoneSet(archive, keys.ZoneList(), keys.ZoneSet(),
                   {{kCollides | kTested, kZoneSphere, 0, 0, "body", {0.0f, 0.0f, 0.5f, 0.5f}},
                    {kTested, kZoneSphere, 0, 0, "chest", {0.0f, -0.1f, 1.2f, 0.3f}},
                    {kTested, kZoneBox, 0, kEnemyTag, "hit", {kHalfWidth, kHalfWidth, kHeight, -kHalfWidth, -kHalfWidth, 0.0f}}});
    if (body.seen)
        AddDemoBodyBox(archive, {keys.Materials(), keys.Cob(), keys.ColMap(), kDemoActorSurface, kHalfWidth, kHeight});
}

// The antagonist is unseen: taken for a target in his vulnerable phase, he would draw the hero's finishing
// interaction (his word 7 = 8 allows it), which the demo hero's kit plays as a placeholder, instead of a blow.
const Body kAntagonist{"Demo antagonist", {kAntagonistBody}, kAntagonistBones, false};
const Body kDouble{"Demo double", {kDoubleBody}, kDoubleBones, true};

constexpr int kStaggers[] = {41, 42};

void AddKit(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> slots;
    for (int number = 0; number < kDemoBossActions; ++number) {
        const bool stagger = std::find(std::begin(kStaggers), std::end(kStaggers), number) != std::end(kStaggers);
        const MATH_tdst_Vector back{0.0f, stagger ? kDemoBossStagger : 0.0f, 0.0f};
        slots.push_back(AddAction(archive, kActions, kLists, number, RootPath({{kDemoBossActionFrames, back}}), 60.0f,
                                  kOnce, 0));
    }
    archive.AddFile(kKit, datakit::WriteActionKit(slots));
}

// An actor of the body and the kit at the place, running the instance; the template is disabled from the start.
void AddActor(datakit::ArchiveWriter &archive, uint32_t key, const char *name, const Body &body, uint32_t instance,
              const MATH_tdst_Vector &at, bool disabled) {
    AddBody(archive, body);
    datakit::GaoObject gao;
    gao.name = name;
    // The doubles' strafes weigh four channels of their player.
    gao.identity = kBaseRecord | kExtended | kScript | kAnimated | kDynamics | kMessages | kZonesA | kZonesB |
                   kEightChannels | (body.seen ? kColMap : 0u);
    gao.controlFlags = disabled ? kInitDisabled | kForceInactive : 0;
    gao.kindBits = kEnemyKind;
    gao.animKeys = {datakit::kNoKey, body.keys.Shape(), body.keys.Group()};
    gao.zoneSetKey = body.keys.ZoneSet();
    if (body.seen) gao.colMapKey = body.keys.ColMap();
    gao.box = {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, kHeight};
    gao.matrix.T = at;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.kitKey = kKit;
    gao.instanceKey = instance;
    archive.AddFile(key, datakit::WriteGao(gao));
}

// A plain object at the place (a point, a prop), disabled when asked.
uint32_t AddPlain(datakit::ArchiveWriter &archive, uint32_t key, const char *name, const MATH_tdst_Vector &at,
                  bool disabled = false) {
    datakit::GaoObject gao;
    gao.name = name;
    gao.identity = kBaseRecord | kExtended;
    gao.controlFlags = disabled ? kInitDisabled | kForceInactive : 0;
    gao.box = {-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f};
    gao.matrix.T = at;
    gao.matrix.lType = MATH_Ci_Translation;
    archive.AddFile(key, datakit::WriteGao(gao));
    return key;
}

std::vector<uint32_t> Functions(const AI_tdst_CompiledList &list) {
    std::vector<uint32_t> keys;
    for (int32_t i = 0; i < list.i_Count; ++i) keys.push_back(list.pst_Rows[i].ul_Key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

uint32_t AddAntagonist(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<MorrakLayout, SlotsMorrak>(kMorrakLayoutRows);
    SetVarObjects(vars, "ao_TeleportPoints", {kDemoBossTeleportPointKeys[0], kDemoBossTeleportPointKeys[1]});
    SetVarObject(vars, "mo_SummoningPoint", kDemoBossSummoningPointKey);
    SetVarObject(vars, "mo_Template", kDemoBossTemplateKey);
    SetVarObject(vars, "mo_DefeatReceiver", kDemoBossListenerKey);
    vars.tracks[0] = Morrak_C_SetupKey;
    vars.tracks[4] = Morrak_C_EffectsKey;
    const std::vector<uint32_t> functions = Functions(Morrak_CompiledList());
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    AddModelFiles(archive, kAntagonistInstance, functions, std::move(vars), layout, Morrak_C_ModelKey);
    AddActor(archive, kDemoBossAntagonistKey, "Demo antagonist", kAntagonist, kAntagonistInstance,
             kDemoBossTeleportPoint, false);
    return kDemoBossAntagonistKey;
}

uint32_t AddDoubleTemplate(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<Morrak_BossLayout, SlotsMorrak_Boss>(kMorrak_BossLayoutRows);
    SetVar(vars, "mi_InitialHitPoints", {uint32_t(kDemoBossDoubleHitPoints)});
    vars.tracks[0] = Morrak_Boss_C_InitKey;
    vars.tracks[4] = Morrak_Boss_C_InitTrackKey;
    // Destroyed 5 s after its death, a double leaves the lists it joined through its removal track.
    SetCallback(vars, AI_C_Callback_Remove, Morrak_Boss_C_RemoveKey);
    const std::vector<uint32_t> functions = Functions(Morrak_Boss_CompiledList());
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    AddModelFiles(archive, kTemplateInstance, functions, std::move(vars), layout, Morrak_Boss_C_ModelKey);
    AddActor(archive, kDemoBossTemplateKey, "Demo double template", kDouble, kTemplateInstance, kTemplateAt, true);
    return kDemoBossTemplateKey;
}

// The partner: a sentinel's block (its word 9 names the double it watches; the antagonist alerts it), no track.
uint32_t AddPartner(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars;
    for (int32_t i = 0; i < kPartnerWords; ++i)
        vars.variables.push_back({"word" + std::to_string(i), uint32_t(4 * i), 1, uint16_t(kInt), 0, {0}});
    vars.blockSize = uint32_t(4 * kPartnerWords);
    AddModelFiles(archive, kPartnerInstance, {}, std::move(vars), layout);
    datakit::GaoObject gao;
    gao.name = "Demo partner";
    gao.identity = kBaseRecord | kExtended | kScript;
    gao.box = {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, kHeight};
    gao.matrix.T = {kPropsAt.x, kPropsAt.y - 2.0f, kPropsAt.z};
    gao.matrix.lType = MATH_Ci_Translation;
    gao.instanceKey = kPartnerInstance;
    archive.AddFile(Morrak_C_PartnerKey, datakit::WriteGao(gao));
    return Morrak_C_PartnerKey;
}

} // namespace boss

std::vector<uint32_t> AddDemoBoss(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    boss::AddKit(archive);
    std::vector<uint32_t> keys = {boss::AddAntagonist(archive, layout), boss::AddDoubleTemplate(archive, layout),
                                  boss::AddPartner(archive, layout)};
    keys.push_back(boss::AddPlain(archive, kDemoBossSummoningPointKey, "Demo summoning point", kDemoBossSummoningPoint));
    for (uint32_t point : kDemoBossTeleportPointKeys)
        keys.push_back(boss::AddPlain(archive, point, "Demo teleport point", kDemoBossTeleportPoint));
    keys.push_back(boss::AddPlain(archive, Morrak_C_SceneObjectKey, "Demo scene object", boss::kPropsAt));
    keys.push_back(boss::AddPlain(archive, Morrak_C_WeaponKey, "Demo antagonist weapon", boss::kPropsAt));
    keys.push_back(boss::AddPlain(archive, Morrak_C_SwordKey, "Demo antagonist sword", boss::kTemplateAt, true));
    keys.push_back(boss::AddPlain(archive, Morrak_C_PartnerObjectKey, "Demo partner object", boss::kPropsAt));
    AddCompiledFunction(archive, DEMO_C_BossTriggerTrackKey, layout);
    datakit::VarsFile trigger;
    trigger.variables = {{"runs", DEMO_C_BossRuns, 1, uint16_t(kInt), 0, {0}},
                         {"materialise", DEMO_C_BossMaterialiseDue, 1, uint16_t(kInt), 0, {0}},
                         {"second_start", DEMO_C_BossSecondStartSent, 1, uint16_t(kInt), 0, {0}},
                         {"brought_forward", DEMO_C_BossBroughtForward, 1, uint16_t(kInt), 0, {0}}};
    trigger.blockSize = DEMO_C_BossBroughtForward + 4;
    AddModelFiles(archive, DEMO_C_BossTriggerInstanceKey, {DEMO_C_BossTriggerTrackKey}, std::move(trigger), layout);
    AddScriptObject(archive, kDemoBossTriggerKey, "Demo boss trigger", DEMO_C_BossTriggerInstanceKey);
    keys.push_back(kDemoBossTriggerKey);
    AddCompiledFunction(archive, DEMO_C_BossListenerTrackKey, layout);
    AddModelFiles(archive, DEMO_C_BossListenerInstanceKey, {DEMO_C_BossListenerTrackKey}, OneInt("unused"), layout);
    AddScriptObject(archive, kDemoBossListenerKey, "Demo defeat listener", DEMO_C_BossListenerInstanceKey, kMessages);
    keys.push_back(kDemoBossListenerKey);
    return keys;
}

} // namespace mkdemo
