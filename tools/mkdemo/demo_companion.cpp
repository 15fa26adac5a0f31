/*
 * Builds one animated, scripted character and adds its files to the demo's archive: the script
 * model, the action kit, the skeleton, the zone set and the game object that names them. The
 * builders hand each other no data; they meet through key constants counted from kDemoCompanionKey
 * and through kDemoCompanionInstanceKey, so a key has to be the same where a file is added and
 * where the object refers to it. AddDemoCompanion runs them all and answers the object's key,
 * which the caller lists in the start world.
 */
#include "tools/mkdemo/demo_companion.h"

#include <array>
#include <iterator>
#include <vector>

#include "TaliseLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai_objects.h"
#include "logic/companion/Talise.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_skeleton.h"

namespace mkdemo {

namespace {

// Offsets from her object's key. The four bones have room from +0x10 up to the kit at +0x40, and
// the action and list bases lie 0x100 apart, more than the 131 action numbers.
constexpr uint32_t kCompanionShape = kDemoCompanionKey + 1, kCompanionGroup = kDemoCompanionKey + 2,
                   kCompanionBoneList = kDemoCompanionKey + 3, kCompanionZoneSet = kDemoCompanionKey + 4,
                   kCompanionBody = kDemoCompanionKey + 5, kCompanionFirstBone = kDemoCompanionKey + 0x10,
                   kCompanionKit = kDemoCompanionKey + 0x40, kCompanionActions = kDemoCompanionKey + 0x100,
                   kCompanionLists = kDemoCompanionKey + 0x200;

constexpr float kHalfWidth = 0.25f, kHeight = 1.6f;
constexpr int kSupervisionTrack = 0, kInitTrack = 2;

constexpr DemoBone kCompanionBones[] = {
    {1, {0.0f, 0.0f, kHeight / 2}}, {3, {0.0f, 0.0f, 1.5f}}, {4, {-0.1f, 0.0f, 0.05f}}, {5, {0.1f, 0.0f, 0.05f}}};
// Other code sizes itself by the header's count, so a bone added to the table must be counted
// there too.
static_assert(std::size(kCompanionBones) == kDemoCompanionBones);
// A position in kCompanionBones, not a bone's number: the body is the first row, and its number is
// 1.
constexpr uint32_t kCompanionBodyBone = 0;

// Her kit: one item each, the moves along her sight (-y) at their speed.
constexpr float kCompanionStillRate = 60.0f, kCompanionWalkRate = 60.0f;
constexpr uint16_t kCompanionStandFrames = 60, kCompanionWalkFrames = 60, kCompanionRunFrames = 14,
                   kOnceFrames = 20;
struct CompanionMove {
    int number;
    float speed, rate;
    uint16_t frames;
};
// Each number is also the index of the kit slot the move fills, so it must stay below
// kCompanionSlots.
constexpr CompanionMove kCompanionMoves[] = {{1, 0.0f, kCompanionStillRate, kCompanionStandFrames},
                                             {2, 0.0f, kCompanionStillRate, kCompanionStandFrames},
                                             {3, kDemoCompanionWalkSpeed, kCompanionWalkRate, kCompanionWalkFrames},
                                             {4, kDemoCompanionWalkSpeed, kCompanionWalkRate, kCompanionWalkFrames},
                                             {5, kDemoCompanionRunSpeed, kDemoCompanionRunRate, kCompanionRunFrames}};
constexpr int kCompanionSlots = 131; // actions 0 to 130: every number her procedures play

std::vector<uint32_t> Functions() {
    std::vector<uint32_t> keys;
    for (int32_t i = 0; i < Talise_gi_RowCount; ++i) keys.push_back(Talise_gast_Rows[i].ul_Key);
    return keys;
}

// Her activation (she joins the managers, restores her saved state) runs
// when her object is activated, her deactivation (she leaves them, saves)
// when the world that holds her is unloaded while she is active.
void AddCompanionModel(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // Both callbacks have to be set before the call that adds the model, since that call takes the
    // variables by move.
    datakit::VarsFile vars = DefaultVars<TaliseLayout, SlotsTalise>(kTaliseLayoutRows);
    SetCallback(vars, AI_C_Callback_Activate, Talise_C_ActivationKey);
    SetCallback(vars, AI_C_Callback_Unload, Talise_C_DeactivationKey);
    AddTrackedModel(archive, kDemoCompanionInstanceKey, Functions(), std::move(vars),
                    {{kSupervisionTrack, Talise_C_SupervisionKey}, {kInitTrack, Talise_C_InitKey}}, layout);
}

// Fills the kit in two passes: first the moves of the table, then an action in place for each slot
// still at 0, slot 0 included. The kit itself is written last, once the slots hold their actions'
// keys.
void AddKit(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> slots(kCompanionSlots, 0);
    // The root line's length is speed x frames / rate, negative because her sight is -y. Running:
    // 14 frames at 17.5 a second last 0.8 s, so 6 m/s gives -4.8 m; walking gives -1.5 m in one
    // second. Changing frames or rate alone therefore keeps her speed. The five rows all loop: the
    // first two by their number, the others by their speed.
    for (const CompanionMove &m : kCompanionMoves)
        slots[size_t(m.number)] = AddAction(archive, kCompanionActions, kCompanionLists, m.number,
                                            RootLine(m.frames, -m.speed * float(m.frames) / m.rate), m.rate,
                                            m.speed > 0.0f || m.number <= 2 ? kLoop : kOnce, 0);
    // The rest (turns, idle variants, dodge, climbs, jumps, fights, the defeat) in place, played once.
    for (int number = 0; number < kCompanionSlots; ++number)
        if (!slots[size_t(number)])
            slots[size_t(number)] =
                AddAction(archive, kCompanionActions, kCompanionLists, number, RootLine(kOnceFrames, 0.0f),
                          kCompanionStillRate, kOnce, 0);
    archive.AddFile(kCompanionKit, datakit::WriteActionKit(slots));
}

void AddCompanionSkeleton(datakit::ArchiveWriter &archive) {
    // The shape and group keys given here are the ones AddCompanionObject puts in animKeys; the
    // two places must agree.
    AddDemoSkeleton(archive,
                    {"Demo companion", kCompanionBody, kCompanionShape, kCompanionGroup, kCompanionBoneList,
                     kCompanionFirstBone, kCompanionBodyBone, kHalfWidth, kHeight, kDemoCompanionLook},
                    kCompanionBones);
}

// Her zone set: the hero's five zones, each on its own slot.
void AddCompanionZones(datakit::ArchiveWriter &archive) {
    constexpr uint8_t kZones = 5;
    datakit::ZoneSetFile set;
    // The set names the hero's list by key instead of copying it, so a change to his zones reaches
    // her as well.
    set.zoneListKey = kDemoHeroZoneListKey;
    for (uint8_t j = 0; j < kZones; ++j) set.slots.push_back(j);
    set.sharedCount = kZones;
    archive.AddFile(kCompanionZoneSet, datakit::WriteZoneSet(set));
}

void AddCompanionObject(datakit::ArchiveWriter &archive) {
    datakit::GaoObject gao;
    gao.name = "Demo companion";
    // Her turns in place, jumps and aim weigh channels 1 and 2 of her player.
    gao.identity = kBaseRecord | kExtended | kScript | kAnimated | kDynamics | kZonesA | kZonesB | kEightChannels;
    // Her origin is at her feet: the box runs from z 0 up to her height, and 0.25 m to each side.
    gao.box = {-kHalfWidth, -kHalfWidth, 0.0f, kHalfWidth, kHalfWidth, kHeight};
    gao.matrix.T = kDemoCompanionStart;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.animKeys = {datakit::kNoKey, kCompanionShape, kCompanionGroup};
    gao.kitKey = kCompanionKit;
    // Ties the object to the model and variables that AddCompanionModel adds under the same
    // instance key.
    gao.instanceKey = kDemoCompanionInstanceKey;
    gao.zoneSetKey = kCompanionZoneSet;
    archive.AddFile(kDemoCompanionKey, datakit::WriteGao(gao));
}

} // namespace

uint32_t AddDemoCompanion(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddCompanionModel(archive, layout);
    AddKit(archive);
    AddCompanionSkeleton(archive);
    AddCompanionZones(archive);
    AddCompanionObject(archive);
    return kDemoCompanionKey;
}

} // namespace mkdemo
