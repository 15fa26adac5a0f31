#include "tools/mkdemo/demo_companion.h"

#include <array>
#include <iterator>
#include <vector>

#include "TaliseLayout.h"
#include "ai/AIcompiled.h"
#include "logic/companion/Talise.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_skeleton.h"

namespace mkdemo {

namespace {

constexpr uint32_t kShape = kDemoCompanionKey + 1, kGroup = kDemoCompanionKey + 2, kBoneList = kDemoCompanionKey + 3,
                   kZoneSet = kDemoCompanionKey + 4, kBody = kDemoCompanionKey + 5, kFirstBone = kDemoCompanionKey + 0x10,
                   kKit = kDemoCompanionKey + 0x40, kActions = kDemoCompanionKey + 0x100,
                   kLists = kDemoCompanionKey + 0x200;

// Identity flags.
constexpr uint32_t kAnimated = 0x2, kDynamics = 0x4, kScript = 0x20, kZonesA = 0x200, kZonesB = 0x400,
                   kBaseRecord = 0x1000, kExtended = 0x2000, kEightChannels = 0x10000000;

constexpr float kHalfWidth = 0.25f, kHeight = 1.6f;
constexpr int kSupervisionTrack = 0, kInitTrack = 2;

constexpr DemoBone kBones[] = {
    {1, {0.0f, 0.0f, kHeight / 2}}, {3, {0.0f, 0.0f, 1.5f}}, {4, {-0.1f, 0.0f, 0.05f}}, {5, {0.1f, 0.0f, 0.05f}}};
static_assert(std::size(kBones) == kDemoCompanionBones);
constexpr uint32_t kBodyBone = 0;

// Her kit: one item each, the moves along her sight (-y) at their speed.
constexpr uint8_t kLoop = 0, kOnce = 255;
constexpr float kStillRate = 60.0f, kWalkRate = 60.0f;
constexpr uint16_t kStandFrames = 60, kWalkFrames = 60, kRunFrames = 14, kOnceFrames = 20;
struct Move {
    int number;
    float speed, rate;
    uint16_t frames;
};
constexpr Move kMoves[] = {{1, 0.0f, kStillRate, kStandFrames},
                           {2, 0.0f, kStillRate, kStandFrames},
                           {3, kDemoCompanionWalkSpeed, kWalkRate, kWalkFrames},
                           {4, kDemoCompanionWalkSpeed, kWalkRate, kWalkFrames},
                           {5, kDemoCompanionRunSpeed, kDemoCompanionRunRate, kRunFrames}};
constexpr int kSlots = 131; // actions 0 to 130: every number her procedures play

std::vector<uint32_t> Functions() {
    std::vector<uint32_t> keys;
    for (int32_t i = 0; i < Talise_gi_RowCount; ++i) keys.push_back(Talise_gast_Rows[i].ul_Key);
    return keys;
}

void AddModel(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, kDemoCompanionInstanceKey, Functions(),
                    DefaultVars<TaliseLayout, SlotsTalise>(kTaliseLayoutRows),
                    {{kSupervisionTrack, Talise_C_SupervisionKey}, {kInitTrack, Talise_C_InitKey}}, layout);
}

void AddKit(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> slots(kSlots, 0);
    for (const Move &m : kMoves)
        slots[size_t(m.number)] = AddAction(archive, kActions, kLists, m.number,
                                            RootLine(m.frames, -m.speed * float(m.frames) / m.rate), m.rate,
                                            m.speed > 0.0f || m.number <= 2 ? kLoop : kOnce, 0);
    // The rest (turns, idle variants, dodge, climbs, jumps, fights, the defeat) in place, played once.
    for (int number = 0; number < kSlots; ++number)
        if (!slots[size_t(number)])
            slots[size_t(number)] =
                AddAction(archive, kActions, kLists, number, RootLine(kOnceFrames, 0.0f), kStillRate, kOnce, 0);
    archive.AddFile(kKit, datakit::WriteActionKit(slots));
}

void AddSkeleton(datakit::ArchiveWriter &archive) {
    AddDemoSkeleton(archive, {"Demo companion", kBody, kShape, kGroup, kBoneList, kFirstBone, kBodyBone, kHalfWidth, kHeight},
                    kBones);
}

// Her zone set: the hero's five zones, each on its own slot.
void AddZones(datakit::ArchiveWriter &archive) {
    constexpr uint8_t kZones = 5;
    datakit::ZoneSetFile set;
    set.zoneListKey = kDemoHeroZoneListKey;
    for (uint8_t j = 0; j < kZones; ++j) set.slots.push_back(j);
    set.sharedCount = kZones;
    archive.AddFile(kZoneSet, datakit::WriteZoneSet(set));
}

void AddObject(datakit::ArchiveWriter &archive) {
    datakit::GaoObject gao;
    gao.name = "Demo companion";
    // Her turns in place, jumps and aim weigh channels 1 and 2 of her player.
    gao.identity = kBaseRecord | kExtended | kScript | kAnimated | kDynamics | kZonesA | kZonesB | kEightChannels;
    gao.box = {-kHalfWidth, -kHalfWidth, 0.0f, kHalfWidth, kHalfWidth, kHeight};
    gao.matrix.T = kDemoCompanionStart;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.animKeys = {datakit::kNoKey, kShape, kGroup};
    gao.kitKey = kKit;
    gao.instanceKey = kDemoCompanionInstanceKey;
    gao.zoneSetKey = kZoneSet;
    archive.AddFile(kDemoCompanionKey, datakit::WriteGao(gao));
}

} // namespace

uint32_t AddDemoCompanion(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddModel(archive, layout);
    AddKit(archive);
    AddSkeleton(archive);
    AddZones(archive);
    AddObject(archive);
    return kDemoCompanionKey;
}

} // namespace mkdemo
