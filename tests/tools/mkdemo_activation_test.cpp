// The demo started as the game starts it, its recorder taking the world
// down frame by frame as the main loop has it do: the hero's zone modes on
// his own zones, his state restore after a rewind the rewind button asks of
// the rewind manager, the companion's activation and deactivation
// callbacks, and the removal callbacks of a floor switch and its door.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "EventObjectLayout.h"
#include "FloorSwitchLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "base/memory/address32.h"
#include "engine/collision/COLstruct.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/time_recorder.h"
#include "logic/companion/Talise.h"
#include "logic/demo/demo_scripts.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_companion.h"
#include "tools/mkdemo/demo_crowd.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_level_objects.h"

namespace {

using HV = SlotsVantor;
constexpr int kSword = 0;
constexpr int32_t kBladeFlag = 8;
constexpr uint32_t kRewindBit = 1u << DEMO_C_RewindButton;
constexpr int32_t kZdeZone = 2;
constexpr int32_t kHisZones[] = {0, 1, kZdeZone, 4}; // body, head, ZDE box, chest

OBJ_tdst_GameObject *ObjectOfKey(uint32_t key) {
    const uint32_t word = AI_ResolveReference('(', key);
    return word == key || word == AI_C_RefNotLoaded ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}

class DemoGame : public testing::Test {
protected:
    void SetUp() override {
        archive = std::filesystem::temp_directory_path() / ("mkdemo_activation_" + std::to_string(getpid()) + ".bf");
        ASSERT_TRUE(mkdemo::DemoArchive(datakit::ScriptLayout::Speed).Write(archive.string()));
        mkdemo::DemoGameStart(archive);
        started = true;
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        if (started) mkdemo::DemoCrowdClose();
        std::filesystem::remove(archive);
    }
    // One frame of the game, the recorder's step after the engine's.
    static void Frame() {
        mkdemo::DemoCrowdFrame();
        if (g_pTimeRecorder && g_pTimeRecorder->IsRecording()) g_pTimeRecorder->RecordStep();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    std::filesystem::path archive;
    bool started = false;
};

int32_t BladeFlag(OBJ_tdst_GameObject *hero) {
    OBJ_tdst_GameObject *cob = AIModel_ResolveRef(HV::mt_WeaponCob(AI_InstanceOf(hero), kSword));
    return cob ? AI_EvalFunc_COLFirstCobFlagsGet_C(cob) & kBladeFlag : -1;
}

// The shape of zone n in the object's frame, as stored: a box's two corners,
// a sphere's centre and radius; empty without such a zone.
std::vector<float> Shape(const COL_tdst_Zone *zone) {
    const size_t floats = zone->uc_Type == 1 ? 6 : zone->uc_Type == 2 ? 4 : 0;
    std::vector<float> shape(floats);
    if (floats) std::memcpy(shape.data(), zone->p_Shape, floats * sizeof(float));
    return shape;
}
std::vector<float> ZoneShape(OBJ_tdst_GameObject *object, int32_t n) {
    const COL_tdst_ZoneSet *set = object->pst_Extended->pst_Collision->pst_ZoneSet;
    if (!set || !set->pst_List || set->pst_List->puc_IndexMap[n] >= set->uc_NbSlots) return {};
    return Shape(set->dpst_Slot[set->pst_List->puc_IndexMap[n]]);
}

// The zones his procedures change (body, head, ZDE box, chest) are his own
// copies of the list's, the unused one stays the list's. Each of his six
// zone modes, set by his own procedure on the hero the demo loads, gives his
// ZDE box the centre and full extents of that mode in his tables, his other
// zones untouched.
TEST_F(DemoGame, eachOfTheHerosZoneModesSizesAndPlacesHisZdeBox) {
    Frames(10);
    OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
    ASSERT_NE(hero, nullptr);
    const COL_tdst_ZoneSet *set = hero->pst_Extended->pst_Collision->pst_ZoneSet;
    ASSERT_TRUE(set && set->pst_List);
    ASSERT_EQ(set->uc_NbSlots, 5);
    for (int32_t n = 0; n < 5; ++n) {
        const COL_tdst_Zone *listed = &set->pst_List->dst_Zones[n];
        const bool own = std::find(std::begin(kHisZones), std::end(kHisZones), n) != std::end(kHisZones);
        EXPECT_EQ(set->dpst_Slot[n] != listed, own) << "zone " << n;
        EXPECT_EQ(Shape(set->dpst_Slot[n]), Shape(listed)) << "standing, zone " << n << " is as listed";
    }

    AI_tdst_Instance *vars = AI_InstanceOf(hero);
    ASSERT_TRUE(vars && HV::Fits(vars));
    const std::vector<float> body = ZoneShape(hero, 0), standing = ZoneShape(hero, kZdeZone);
    ASSERT_EQ(standing.size(), 6u) << "the ZDE zone is a box";
    for (int32_t mode : {4, 1, 5, 2, 3, 0}) {
        SCOPED_TRACE(mode);
        Vantor_SetupZde(hero, mode);
        EXPECT_EQ(HV::mi_ZdeMode(vars), mode);
        const MATH_tdst_Vector c = HV::av_ZdeCentres(vars, mode), d = HV::av_ZdeSizes(vars, mode);
        MATH_tdst_Vector max, min;
        AI_EvalFunc_COLZoneBoxMaxGet_C(hero, kZdeZone, &max);
        AI_EvalFunc_COLZoneBoxMinGet_C(hero, kZdeZone, &min);
        // The built-in finds the centre again from the moved corners: a rounding off.
        constexpr float kRounding = 1e-6f;
        EXPECT_NEAR(max.x, c.x + d.x / 2, kRounding);
        EXPECT_NEAR(max.y, c.y + d.y / 2, kRounding);
        EXPECT_NEAR(max.z, c.z + d.z / 2, kRounding);
        EXPECT_NEAR(min.x, c.x - d.x / 2, kRounding);
        EXPECT_NEAR(min.y, c.y - d.y / 2, kRounding);
        EXPECT_NEAR(min.z, c.z - d.z / 2, kRounding);
        EXPECT_EQ(ZoneShape(hero, 0), body) << "a mode changes the ZDE box alone";
    }
    EXPECT_EQ(ZoneShape(hero, kZdeZone), standing) << "mode 0 is the standing box he starts with";
}

// The hero stands with his sword off and his zones in mode 0. The moment
// before the rewind button goes down his sword is switched on (its blade flag
// and his word for it), his zones put in the lying mode and his body, head
// and chest spheres moved aside; the rewind button is held for a second of
// playback. When the playback ends his words are back at the rewound time,
// and the state restore, his model's rewind-playback callback, has put his
// sword and his zones back in line with them: the sword off, the zones as
// they stood.
TEST_F(DemoGame, afterARewindTheHerosSwordAndZonesAreInLineWithHisWordsAgain) {
    Frames(120);
    OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
    ASSERT_NE(hero, nullptr);
    AI_tdst_Instance *vars = AI_InstanceOf(hero);
    ASSERT_TRUE(vars && HV::Fits(vars));
    ASSERT_NE(g_pTimeRecorder, nullptr);
    ASSERT_TRUE(g_pTimeRecorder->IsRecording()) << "the demo records from its start";
    ASSERT_EQ(BladeFlag(hero), 0) << "standing, the sword is off";
    ASSERT_EQ(HV::mt_WeaponActive(vars, kSword), 0);

    ASSERT_EQ(HV::mi_ZdeMode(vars), 0) << "standing, his zones are in mode 0";
    std::vector<std::vector<float>> zones;
    for (int32_t n : kHisZones) zones.push_back(ZoneShape(hero, n));

    Vantor_fn_SetWeaponActivation(hero, kSword, 1);
    ASSERT_EQ(BladeFlag(hero), kBladeFlag);
    constexpr int32_t kLying = 4;
    Vantor_SetupZde(hero, kLying);
    const MATH_tdst_Vector aside = {1.0f, 1.0f, 1.0f};
    for (int32_t n : {0, 1, 4}) AI_EvalFunc_COLZoneCenterSet_C(hero, n, &aside);
    for (size_t i = 0; i < zones.size(); ++i)
        ASSERT_NE(ZoneShape(hero, kHisZones[i]), zones[i]) << "zone " << kHisZones[i] << " moved";

    INO_ButtonMask = {kRewindBit, 0};
    Frame();
    bool played = false;
    for (int frame = 0; frame < 60; ++frame) {
        INO_ButtonMask = {kRewindBit, kRewindBit};
        Frame();
        played = played || g_pTimeRecorder->IsPlayingBack();
    }
    ASSERT_TRUE(played) << "the rewind manager started a playback";
    INO_ButtonMask = {0, kRewindBit};
    for (int frame = 0; frame < 600 && g_pTimeRecorder->IsPlayingBack(); ++frame) {
        Frame();
        INO_ButtonMask = {0, 0};
    }
    ASSERT_FALSE(g_pTimeRecorder->IsPlayingBack()) << "the release ended it";

    EXPECT_EQ(HV::mt_WeaponActive(vars, kSword), 0) << "his words are back at the rewound time";
    EXPECT_EQ(BladeFlag(hero), 0) << "his sword is off again";
    EXPECT_EQ(HV::mi_ZdeMode(vars), 0);
    for (size_t i = 0; i < zones.size(); ++i)
        EXPECT_EQ(ZoneShape(hero, kHisZones[i]), zones[i]) << "zone " << kHisZones[i] << " is back in mode 0";
}

// Whether the actor manager lists the actor, active or not.
bool Listed(OBJ_tdst_GameObject *actor) {
    OBJ_tdst_GameObject *manager = ObjectOfKey(AIModel_C_Key_ActorManager);
    AI_tdst_Instance *vars = manager ? AI_InstanceOf(manager) : nullptr;
    if (!vars || !SlotsActor_Manager::Fits(vars)) return false;
    constexpr int32_t kList = 0;
    const uint32_t ref = AIModel_Ref(actor);
    for (int32_t slot = 0; slot < SlotsActor_Manager::mi_ActiveCount(vars, kList); ++slot)
        if (SlotsActor_Manager::mo_ActiveActors(vars, slot, kList) == ref) return true;
    for (int32_t slot = 0; slot < SlotsActor_Manager::mi_InactiveCount(vars, kList); ++slot)
        if (SlotsActor_Manager::mo_InactiveActors(vars, slot, kList) == ref) return true;
    return false;
}

// Her object activated with the start world, her activation callback
// registers her with the actor manager; when the world's objects are
// deactivated (as an unload does), her deactivation callback takes her out
// of it and she is no longer the companion.
TEST_F(DemoGame, theCompanionsActivationAndDeactivationRunWithHerObject) {
    Frames(10);
    OBJ_tdst_GameObject *her = ObjectOfKey(mkdemo::kDemoCompanionKey);
    ASSERT_NE(her, nullptr);
    EXPECT_TRUE(her->uc_MiscFlags & OBJ_C_MiscFlag_Activated);
    EXPECT_TRUE(Listed(her)) << "her activation registered her";
    EXPECT_EQ(AI_EvalFunc_AIGlobalGet_C(1), her) << "she is the companion";

    WOR_DeactivateObjects(her->pst_World);
    EXPECT_FALSE(Listed(her)) << "her deactivation withdrew her";
    EXPECT_EQ(AI_EvalFunc_AIGlobalGet_C(1), nullptr) << "she is no longer the companion";
}

// The saved integer under the owner key (-1: no record or no integer). The
// record is looked up for the called instance: the keeper's.
int32_t SavedInteger(OBJ_tdst_GameObject *keeper, int32_t owner) {
    SlotsEventObject::Procedure scope(keeper);
    const IO_tdst_SavedState saved = IO_RestoreState(owner, "");
    return saved.b_Found && saved.b_Integer ? saved.i_Integer : -1;
}

// The removal callbacks the engine runs on an object leaving its world: the
// floor switch's and its door's models run their deactivation there, which
// saves the state they are in under their owner keys. The plate holds three
// answers and is disabled (3 + 512); the door is open (state 6 in the low bits).
TEST_F(DemoGame, theRemovalCallbacksOfAFloorSwitchAndItsDoorSaveTheirState) {
    Frames(10);
    OBJ_tdst_GameObject *plate = ObjectOfKey(mkdemo::kDemoPlateKey), *door = ObjectOfKey(mkdemo::kDemoPlateDoorKey);
    OBJ_tdst_GameObject *keeper = ObjectOfKey(mkdemo::kDemoLinkedDoorKey);
    ASSERT_TRUE(plate && door && keeper);
    AI_tdst_Instance *plateVars = AI_InstanceOf(plate), *doorVars = AI_InstanceOf(door);
    ASSERT_TRUE(SlotsFloorSwitch::Fits(plateVars) && SlotsEventObject::Fits(doorVars));
    const int32_t plateOwner = SlotsFloorSwitch::mi_OwnerKey(plateVars);
    const int32_t doorOwner = SlotsEventObject::mi_OwnerKey(doorVars);
    constexpr int32_t kPlateWord = 3 + 512, kOpen = 6, kModeBits = 15;
    ASSERT_NE(SavedInteger(keeper, plateOwner), kPlateWord);
    ASSERT_NE(SavedInteger(keeper, doorOwner) & kModeBits, kOpen);

    SlotsFloorSwitch::mi_AnswerCount(plateVars) = 3;
    SlotsFloorSwitch::mi_Occupants(plateVars) = 0;
    SlotsFloorSwitch::mi_ResetRequested(plateVars) = 0;
    SlotsFloorSwitch::mi_Disabled(plateVars) = 1;
    SlotsEventObject::mi_OpenedByModel(doorVars) = 0;
    SlotsEventObject::mi_MoverState(doorVars) = kOpen;
    EXPECT_EQ(AI_RunCallback(plate, AI_C_Callback_Remove), 1);
    EXPECT_EQ(AI_RunCallback(door, AI_C_Callback_Remove), 1);

    EXPECT_EQ(SavedInteger(keeper, plateOwner), kPlateWord) << "the plate saved";
    EXPECT_EQ(SavedInteger(keeper, doorOwner) & kModeBits, kOpen) << "the door saved";
}

} // namespace
