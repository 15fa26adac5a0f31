// The hero's detection zones: ZDE modes on zone 2, the body zones' defaults
// and timed blends, the foot zone carrier.
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Moves the hero's detection zones through the hero's functions and reads centres and sizes back
// from the zones themselves. Zone 2 takes its box from slot tables indexed by mode. Zones 0, 1 and
// 4 blend from default centres to those centres plus an offset: the offset and duration are stored
// first, frames pass, and an update turns the elapsed time into a factor and moves the zones. The
// foot carrier is checked by the object it hangs on.
class HeroZones : public HeroTestWorld {
protected:
    void ExpectZone(int zone, const MATH_tdst_Vector &want, const std::string &what) {
        AI_Test_ExpectVec(ZoneCentre(zone), want, what + ", zone " + std::to_string(zone));
    }
};

TEST_F(HeroZones, aModeSetsZoneTwosCentreThenSizeAndOutsideModesChangeNothing) {
    // Mode 4 comes twice to cover setting the mode already in use. Mode 1 comes last because the
    // checks after the loop rely on its box and its number.
    for (int32_t mode : {0, 4, 4, 1}) {
        Vantor_SetupZde(hero, mode);
        EXPECT_EQ(HV::i_ZdeMode(Vars()), mode);
        ExpectZone(2, HV::av_ZdeCentres(Vars(), mode), "mode " + std::to_string(mode));
        AI_Test_ExpectVec(ZoneSize(2), HV::av_ZdeSizes(Vars(), mode), "size of mode " + std::to_string(mode));
    }
    // The box keeps the centre set first: (0, -0.5, 0.85) of mode 1, extents 0.6, 0.6, 1.7.
    ExpectZone(2, {0.0f, -0.5f, 0.85f}, "centre set before size");
    for (int32_t mode : {6, -1, 100}) {
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_SetupZde(hero, mode);
        EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << mode;
        EXPECT_STREQ(AIModel_LastTrace(), "Vantor->SetupZde : invalid mode index.");
        EXPECT_EQ(HV::i_ZdeMode(Vars()), 1) << "mode " << mode << " refused";
        ExpectZone(2, {0.0f, -0.5f, 0.85f}, "refused mode " + std::to_string(mode));
    }
}

TEST_F(HeroZones, aTimedBlendIsHalfwayAtHalfTimeAndStaysAtItsTarget) {
    const MATH_tdst_Vector drop{0.0f, 0.2f, -1.0f};
    Frame();
    // Ten frames later the factor is 0.5 of these 2 s, so a frame here lasts 0.1 s.
    Vantor_fn_StoreReferenceVectors(hero, &drop, 2.0f);
    const MATH_tdst_Vector defaults[3] = {{0, 0, 0.5f}, {0, -0.1f, 1.6f}, {0, -0.1f, 1.2f}};
    // The start slots are numbered 0 to 2 while the zones are 0, 1 and 4; this array maps one to
    // the other, so slot 2 belongs to zone 4.
    const int zones[3] = {0, 1, 4};
    for (int i = 0; i < 3; ++i) AI_Test_ExpectVec(HV::av_ZoneStartCentres(Vars(), i), defaults[i], "start slot");
    for (int i = 0; i < 10; ++i) Frame();
    // A single update after ten frames reaches the halfway point, so the factor follows the time
    // passed and not the number of updates.
    Vantor_fn_UpdateZoneBlend(hero);
    EXPECT_FLOAT_EQ(HV::f_ZoneBlend(Vars()), 0.5f);
    for (int i = 0; i < 3; ++i) {
        // Half the offset is (0, 0.1, -0.5), which takes zone 0 from (0, 0, 0.5) to (0, 0.1, 0).
        const MATH_tdst_Vector &d = defaults[i];
        ExpectZone(zones[i], {d.x, d.y + 0.1f, d.z - 0.5f}, "halfway");
    }
    for (int i = 0; i < 10; ++i) Frame();
    Vantor_fn_UpdateZoneBlend(hero);
    // Compared exactly: the end of a blend is 1 itself, not a value near it.
    EXPECT_EQ(HV::f_ZoneBlend(Vars()), 1.0f);
    for (int i = 0; i < 3; ++i) {
        const MATH_tdst_Vector &d = defaults[i];
        ExpectZone(zones[i], {d.x, d.y + 0.2f, d.z - 1.0f}, "at the target");
    }
    // Moved by someone else: further updates leave it, the apply puts the targets back.
    const MATH_tdst_Vector elsewhere{5.0f, 5.0f, 5.0f};
    AI_EvalFunc_COLZoneCenterSet_C(hero, 0, &elsewhere);
    for (int i = 0; i < 5; ++i) Frame();
    Vantor_fn_UpdateZoneBlend(hero);
    ExpectZone(0, elsewhere, "an ended blend updates nothing");
    Vantor_fn_ApplyZoneBlend(hero);
    ExpectZone(0, {0.0f, 0.2f, -0.5f}, "applied at factor 1");

    // The reset puts the defaults back without touching the factor.
    Vantor_fn_ResetStandingZde(hero);
    for (int i = 0; i < 3; ++i) ExpectZone(zones[i], defaults[i], "reset");
    EXPECT_EQ(HV::f_ZoneBlend(Vars()), 1.0f);
}

TEST_F(HeroZones, aBlendOfNoDurationEndsAtItsTargetAtOnce) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 0.3f};
    // No frame runs before the update, so the elapsed time and the duration are both 0. The factor
    // must still come out as 1, and zone 4 goes from 1.2 to 1.5.
    Vantor_fn_StoreReferenceVectors(hero, &up, 0.0f);
    Vantor_fn_UpdateZoneBlend(hero);
    EXPECT_EQ(HV::f_ZoneBlend(Vars()), 1.0f);
    ExpectZone(4, {0.0f, -0.1f, 1.5f}, "target of a zero-length blend");
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    // Zone 4 stands at 1.5 from the blend before. Ending at 1.2 shows that offsets count from the
    // default centres, not from where a zone is now.
    Vantor_fn_StoreReferenceVectors(hero, &none, 0.2f);
    for (int i = 0; i < 2; ++i) Frame();
    Vantor_fn_UpdateZoneBlend(hero);
    ExpectZone(4, {0.0f, -0.1f, 1.2f}, "a zero offset ends at the defaults");
}

TEST_F(HeroZones, theFootCarrierSnapsToEitherFootAndOtherIndexesTakeFootTwo) {
    struct Case {
        int32_t foot;
        OBJ_tdst_GameObject *father;
        bool traced;
    } cases[] = {{1, foot1, false}, {2, foot2, false}, {3, foot2, true}, {0, foot2, true}};
    // The carrier already hangs on foot2 when indexes 3 and 0 are tried, so the trace is what
    // tells the fallback from a valid index.
    for (const Case &c : cases) {
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_fn_SnapFootZDE(hero, c.foot);
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(footCarrier), c.father) << "foot " << c.foot;
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traced ? 1u : 0u) << "foot " << c.foot;
    }
}

} // namespace
