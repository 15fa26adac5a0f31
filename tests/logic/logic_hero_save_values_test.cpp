// The hero's saved values: the pack and unpack round trip field by field,
// reading without a written save, the raised maximum saved during the
// health upgrade, counters held to their fields, and the restore that
// re-applies line and hang actions, glow and (recorder state 5 only)
// the weapons.
#include <vector>

#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIparticles.h"
#include "base/memory/address32.h"
#include "engine/time_recorder.h"
#include "logic/hero/VantorSaveValues.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"
#include "support/particle_holder.h"

namespace hero_save_values_test {

using HV = SlotsVantor;

// The key under which the hero's record is stored. SetUp gives it to the hero and Slot looks the
// record up with it.
constexpr int32_t kKey = 0x4c4c;

// Fills the hero's counters, has them written to the record under kKey and reads them back. The
// raw record is checked through Slot and the hero's own values through Get, so an error in packing
// is told apart from one in unpacking.
class HeroSaveValues : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        HV::mi_SaveKey(Vars()) = kKey;
    }
    void TearDown() override {
        // The restore test points this global at a recorder on its own stack, which is gone by
        // now, so the pointer is cleared before the world is torn down.
        g_pTimeRecorder = nullptr;
        HeroTestWorld::TearDown();
    }
    // The hero's record's slot, or -1 without a record.
    static int64_t Slot(int32_t slot) {
        AI_tdst_FactoryData *data = nullptr;
        if (!AI_Factory_Find(kKey, &data) || !data) return -1;
        return int64_t(data->aul_Slots[slot]);
    }
    // Set, Get and List follow this order, and the tests fill it by position, so a new field has
    // to go to the same place in all of them.
    struct Values {
        int32_t health, max, tankProgress, tanks, maxTanks, vell, maxVell, slotProgress, sword, idle;
    };
    void Set(const Values &v) const {
        AI_tdst_Instance *h = Vars();
        HV::mi_Health(h) = v.health;
        HV::mi_MaxHealth(h) = v.max;
        HV::mi_TankProgress(h) = v.tankProgress;
        HV::mi_RewindTanks(h) = v.tanks;
        HV::mi_MaxRewindTanks(h) = v.maxTanks;
        HV::mi_Vell(h) = v.vell;
        HV::mi_MaxVell(h) = v.maxVell;
        HV::mi_VellSlotProgress(h) = v.slotProgress;
        HV::mi_SwordKind(h) = v.sword;
        HV::mi_IdleSet(h) = v.idle;
    }
    std::vector<int32_t> Get() const {
        AI_tdst_Instance *h = Vars();
        return {HV::mi_Health(h),  HV::mi_MaxHealth(h), HV::mi_TankProgress(h),      HV::mi_RewindTanks(h),
                HV::mi_MaxRewindTanks(h), HV::mi_Vell(h), HV::mi_MaxVell(h), HV::mi_VellSlotProgress(h),
                HV::mi_SwordKind(h), HV::mi_IdleSet(h)};
    }
    static std::vector<int32_t> List(const Values &v) {
        return {v.health, v.max, v.tankProgress, v.tanks, v.maxTanks, v.vell, v.maxVell, v.slotProgress, v.sword, v.idle};
    }
};

// Health, maximum and idle set have slots 0, 1 and 3 to themselves. Slot 2 packs the rest from the
// lowest bit up: 3 bits of tank progress, 4 of tanks, 4 of maximum tanks, then 5 each of vell,
// maximum vell and slot progress, with the sword kind at bit 29. Most cases fill one field with
// ones, so a wrong shift or width would show in its neighbours.
TEST_F(HeroSaveValues, eachFieldRoundTripsAtItsWidth) {
    const struct {
        Values v;
        uint32_t packed;
    } cases[] = {
        {{100, 100, 0, 0, 4, 0, 0, 0, 0, 1}, 4u << 7},
        {{1, 2, 7, 0, 0, 0, 0, 0, 0, 0}, 7u},
        {{1, 2, 0, 15, 0, 0, 0, 0, 0, 0}, 15u << 3},
        {{1, 2, 0, 0, 15, 0, 0, 0, 0, 0}, 15u << 7},
        {{1, 2, 0, 0, 0, 31, 0, 0, 0, 0}, 31u << 11},
        {{1, 2, 0, 0, 0, 0, 31, 0, 0, 0}, 31u << 16},
        {{1, 2, 0, 0, 0, 0, 0, 31, 0, 0}, 31u << 21},
        {{1, 2, 0, 0, 0, 0, 0, 0, 3, 0}, 3u << 29},
        {{250, 250, 5, 10, 10, 20, 20, 17, 2, 10}, 5u | 10u << 3 | 10u << 7 | 20u << 11 | 20u << 16 | 17u << 21 | 2u << 29},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packed);
        Set(c.v);
        Vantor_fn_WriteSaveValues(hero);
        EXPECT_EQ(Slot(0), c.v.health);
        EXPECT_EQ(Slot(1), c.v.max);
        EXPECT_EQ(Slot(2), int64_t(c.packed));
        EXPECT_EQ(Slot(3), c.v.idle);
        // Cleared so that the values compared below can come only from the record.
        Set({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        Vantor_fn_ReadSaveValues(hero);
        EXPECT_EQ(Get(), List(c.v));
    }
}

TEST_F(HeroSaveValues, readingWithoutAWrittenSaveChangesNothing) {
    const Values v{33, 120, 1, 2, 3, 4, 5, 6, 1, 7};
    Set(v);
    Vantor_fn_ReadSaveValues(hero);
    EXPECT_EQ(Get(), List(v)) << "no record under the key";
    EXPECT_EQ(Slot(0), -1) << "reading makes no record";
    // -1 stands for no key. Neither call may make a record or change the hero.
    HV::mi_SaveKey(Vars()) = -1;
    Vantor_fn_WriteSaveValues(hero);
    Vantor_fn_ReadSaveValues(hero);
    EXPECT_EQ(Get(), List(v));
    EXPECT_EQ(Slot(0), -1) << "no key: nothing written";
}

TEST_F(HeroSaveValues, aSaveDuringTheUpgradeStoresTheRaisedMaximumTwice) {
    // The upgrade adds 15 and stops at 250: 100 becomes 115, while 240 would become 255 and is
    // held.
    for (auto [max, raised] : {std::pair{100, 115}, std::pair{240, 250}}) {
        Set({20, max, 0, 0, 4, 0, 0, 0, 0, 1});
        // Class 24 is the upgrade, the state in which the writer stores the raised maximum in
        // place of both health and maximum; the current health of 20 is ignored.
        HV::mi_BhvClass(Vars()) = 24;
        Vantor_fn_WriteSaveValues(hero);
        EXPECT_EQ(Slot(0), raised);
        EXPECT_EQ(Slot(1), raised);
        HV::mi_BhvClass(Vars()) = 3;
        Vantor_fn_ReadSaveValues(hero);
        EXPECT_EQ(HV::mi_Health(Vars()), raised) << "a reload starts with full raised health";
    }
}

TEST_F(HeroSaveValues, aCounterOutsideItsFieldIsHeldToItAndSparesItsNeighbours) {
    // Values are held to the field's ends, not cut to its bits: 9 becomes 7, where the low three
    // bits alone would give 1, and 20 becomes 15 instead of 4. The -3 becomes 0; its sign bits
    // would otherwise spill over the fields above.
    Set({50, 100, 9, 20, 4, -3, 40, 1, 5, 1});
    Vantor_fn_WriteSaveValues(hero);
    Set({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Vantor_fn_ReadSaveValues(hero);
    EXPECT_EQ(Get(), (std::vector<int32_t>{50, 100, 7, 15, 4, 0, 31, 1, 3, 1}));
}

TEST_F(HeroSaveValues, theRestoreReappliesTheKeptStateAndTheWeaponsOnlyInRecorderStateFive) {
    OBJ_tdst_GameObject *emitter = NativeObject({});
    GiveParticleGenerator(emitter);
    AIModel_BindKey(0x2e005825, AIModel_Ref(emitter));
    // Both bits are set beforehand, so the check for 0x1 alone shows that the restore clears
    // 0x40000 and leaves the low bit.
    AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, 0x40001, 0);
    HV::mi_LineKind(Vars()) = 0x40;
    HV::mi_HangType(Vars()) = 0x1;
    HV::i_HighlightState(Vars()) = 2;
    for (int n = 0; n < 3; ++n) HV::mt_WeaponActive(Vars(), n) = 1;
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    // Nothing in the loop clears the blades' bit between the passes, so the state expected to
    // leave it unset runs first.
    for (int32_t state : {0, REC_C_LastFrame}) {
        SCOPED_TRACE(state);
        recorder.i_State = state;
        // Set to 0 in each pass, so that the actions found afterwards were written by this restore
        // and not by the one before.
        HV::i_ClimbAction1(Vars()) = HV::i_HangAction1(Vars()) = 0;
        {
            ContextScope scope(hero); // a track runs on the hero's instance
            EXPECT_EQ(Vantor_bhv_RestoreState(), AIModel_C_TrackDone);
        }
        EXPECT_EQ(HV::i_ClimbAction1(Vars()), 253) << "the rope's line actions";
        EXPECT_EQ(HV::i_HangAction1(Vars()), 123) << "the low hang's actions";
        EXPECT_EQ(HV::i_HighlightState(Vars()), 0) << "glow off";
        EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(emitter) & 0x40001, 0x1) << "the drink particles on";
        for (int n = 0; n < 3; ++n) EXPECT_EQ((BladeFlags(n) & 8) != 0, state == REC_C_LastFrame) << "weapon " << n;
    }
}

} // namespace hero_save_values_test
