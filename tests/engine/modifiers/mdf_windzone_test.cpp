// Wind zones: payloads, defaults, the force over game time, the owner's
// placement, copies, the shared list and the sources that read the force.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/OBJects/OBJpositionsource.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFwindzone.h"
#include "engine/world_change.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/windzone_writer.h"

namespace {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::WindZoneSettings;

// Loads wind zones from small payloads, sets the game time by hand and reads the force they
// produce. A zone goes through a fixed order: the load fills its settings, the reset enters it in
// the shared list with its owner and rectangle, and an Apply computes the force for the current
// time. Position sources and the list's own test then read that force. The fixture supplies the
// two globals this needs, the list and the pointer to the game time.
struct WindZones : ModifierTest {
    WindZones() {
        MDF_Type27List_Create();
        ENG_gst_AppLinks.pf_GameTime = &time;
    }
    ~WindZones() override {
        // The link points at a member of this fixture, so it is cleared before that member goes.
        ENG_gst_AppLinks.pf_GameTime = nullptr;
        MDF_Type27List_Free();
    }
    // The modifier's data only refers to the zone, which is a counted record of its own and can
    // therefore outlive the modifier.
    MDF_tdst_WindZone *Zone(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_WindZoneData *>(m->p_Data)->pst_Zone; }
    // The zone's force at a game time, the owner drawn once.
    MATH_tdst_Vector ForceAt(MDF_tdst_Modifier *m, float t) {
        time = t;
        // Calls the type's Apply directly and without geometry, so the force depends on the
        // settings, the owner's matrix and the time just set.
        m->pst_Type->pfn_Apply(m, nullptr);
        return Zone(m)->st_Force;
    }
    float time = 0.0f;
};

TEST_F(WindZones, payloadsOfBothMarkersAndByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        uint32_t consumed = 0;
        OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
        MDF_tdst_WindZone *z = Zone(Load(o, 27, datakit::WindZoneDefaultsPayload(order), 0, &consumed));
        EXPECT_EQ(consumed, 4u);
        EXPECT_EQ(z->f_HalfWidth, 10.0f);
        EXPECT_EQ(z->f_HalfDepth, 10.0f);
        EXPECT_EQ(z->f_MaxStrength, 1.0f);
        EXPECT_EQ(z->l_RefCount, 1);

        // The ten values all differ, so two fields read in the wrong order would show. They make
        // 40 bytes, and with the two words in front 48.
        WindZoneSettings s{0.5f, 2.0f, 0.1f, 0.2f, 0.3f, 4.0f, 6.0f, 7.0f, 0.8f, 9.0f};
        OBJ_tdst_GameObject *p = Make(kOwnerIdentity, {0, 0, 0});
        MDF_tdst_Modifier *m = Load(p, 27, datakit::WindZonePayload(s, order), 0, &consumed);
        EXPECT_EQ(consumed, 48u);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw);
        z = Zone(m);
        const float read[] = {z->f_MinStrength, z->f_MaxStrength,      z->f_LevelRandom, z->f_Curve,
                              z->f_Jitter,      z->f_StrengthFrequency, z->f_HalfWidth,   z->f_HalfDepth,
                              z->f_DirAmplitude, z->f_DirFrequency};
        const float want[] = {0.5f, 2.0f, 0.1f, 0.2f, 0.3f, 4.0f, 6.0f, 7.0f, 0.8f, 9.0f};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(read[i], want[i]) << "setting " << i;
    }
    // The flag is global and the short payload below is little-endian, so it must be off before
    // that is loaded.
    BIG_gb_SwapBytes = false;
    datakit::PayloadWriter cut;
    // The two leading words of the long form are there, but just one of its ten settings follows.
    cut.Word(0).Word(0).Float(1.0f);
    EXPECT_TRUE(Refused(27, cut)) << "settings cut short";
}

TEST_F(WindZones, defaultsSwingFromZeroToOneAndBackInTwoSecondsAlongY) {
    OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {3, 4, 5});
    MDF_tdst_Modifier *m = Load(o, 27, datakit::WindZoneDefaultsPayload());
    MDF_ReinitAll(o);
    // The strength repeats after two seconds, so t = 3 equals t = 1. These points fix the ends and
    // the middle of the swing, not the shape of the curve between them.
    const struct {
        float t, strength;
    } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f}, {2, 0}, {3, 1}};
    for (const auto &c : cases) ExpectNear(ForceAt(m, c.t), {0, c.strength, 0});
}

TEST_F(WindZones, aTurnedOwnerTurnsTheForceWhileTheRectangleStays) {
    OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
    WindZoneSettings s;
    // With equal ends there is no span to move in, so curve, jitter and level noise must have no
    // effect even though they are set.
    s.minStrength = s.maxStrength = 2.0f; // constant, whatever the wave
    s.curve = 0.5f;
    s.jitter = 0.7f;
    s.levelRandom = 1.0f;
    MDF_tdst_Modifier *m = Load(o, 27, datakit::WindZonePayload(s));
    MDF_ReinitAll(o);
    for (float t : {0.0f, 0.3f, 1.7f, 12.25f}) ExpectNear(ForceAt(m, t), {0, 2, 0});
    // Taken after the reset, and compared byte for byte once the owner has been turned and moved.
    const MATH_tdst_Matrix rest = Zone(m)->st_InvMatrix;

    // A quarter turn about X carries Y onto Z.
    MATH_tdst_Matrix &w = o->pst_Matrices[0];
    const MATH_tdst_Vector j{0, 0, 1}, k{0, -1, 0};
    Matrix_SetRow(&w, 1, &j);
    Matrix_SetRow(&w, 2, &k);
    w.lType |= MATH_Ci_Rotation;
    // The move has no bearing on a direction, but would change the rectangle if an Apply worked it
    // out again.
    w.T = {1, 1, 1};
    ExpectNear(ForceAt(m, 0.8f), {0, 0, 2});
    EXPECT_EQ(std::memcmp(&Zone(m)->st_InvMatrix, &rest, sizeof rest), 0) << "the rectangle stays until the next reset";
}

TEST_F(WindZones, sidewaysNoiseOnlyWithADirectionAmplitude) {
    OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
    WindZoneSettings s;
    s.minStrength = s.maxStrength = 1.0f;
    MDF_tdst_Modifier *calm = Load(o, 27, datakit::WindZonePayload(s));
    MDF_ReinitAll(o);
    for (float t : {0.1f, 0.77f, 5.3f}) ExpectNear(ForceAt(calm, t), {0, 1, 0});

    OBJ_tdst_GameObject *p = Make(kOwnerIdentity, {0, 0, 0});
    // The sole change from the calm zone, so any sideways part below comes from this amplitude.
    s.dirAmplitude = 1.0f;
    MDF_tdst_Modifier *gusty = Load(p, 27, datakit::WindZonePayload(s));
    MDF_ReinitAll(p);
    bool sideways = false;
    for (float t : {0.1f, 0.77f, 5.3f}) {
        const MATH_tdst_Vector f = ForceAt(gusty, t);
        EXPECT_NEAR(Vec3_Length(&f), 1.0f, 1e-5f) << "the strength alone sets the length";
        // The local direction keeps y = 1 and gains its noise in x and z, so it is longer than 1
        // as a rule. It has to be brought to unit length before the strength is applied.
        EXPECT_EQ(Zone(gusty)->st_LocalDir.y, 1.0f);
        // One time with a clear sideways part is enough, since the noise may pass near zero at
        // another.
        sideways = sideways || std::fabs(f.x) > 0.01f || std::fabs(f.z) > 0.01f;
    }
    EXPECT_TRUE(sideways);
}

TEST_F(WindZones, aZoneTakesPartOnlyFromItsResetAndACopyStartsAlone) {
    OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
    MDF_tdst_Modifier *m = Load(o, 27, datakit::WindZoneDefaultsPayload());
    MDF_tdst_WindZone *z = Zone(m);
    // At t = 1 the default zone would blow at full strength, so a zero force shows that the
    // missing reset holds it back.
    ExpectNear(ForceAt(m, 1.0f), {0, 0, 0});
    EXPECT_EQ(MDF_Type27List_Get()->ul_NbUsed, 0u) << "never reset: in no list";
    MDF_ReinitAll(o);
    // The second reset is deliberate: it must find the zone already listed and not add it again.
    MDF_ReinitAll(o);
    EXPECT_EQ(MDF_Type27List_Get()->ul_NbUsed, 1u) << "entered once";
    EXPECT_EQ(z->pst_Owner, o);

    // Sources hold the zone; a copy of the modifier has its own record.
    OBJ_SingleObjectSource *single = OBJ_PositionSource_CreateSingle();
    single->m_pLinked = o;
    // Refresh takes up the zone of the linked owner and holds it, which makes two holders: the
    // modifier and the source.
    single->Refresh();
    EXPECT_EQ(MDF_GetFirstShape(o), z);
    EXPECT_EQ(z->l_RefCount, 2);
    OBJ_tdst_GameObject *copy = Make(kOwnerIdentity, {0, 0, 0});
    MDF_DuplicateChain(copy, o);
    MDF_tdst_WindZone *copied = MDF_GetFirstShape(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, z);
    // The settings are copied but the holders are not, so the new record starts with its own
    // modifier as the single one.
    EXPECT_EQ(copied->l_RefCount, 1);
    EXPECT_EQ(copied->f_HalfWidth, 10.0f);

    ForceAt(m, 1.0f);
    MATH_tdst_Vector wind;
    ASSERT_EQ(single->GetPosition(&wind), 1);
    ExpectNear(wind, {0, 1, 0});

    // The modifier goes: out of the list, but the source keeps the last force.
    MDF_DestroyChain(o);
    // The copy has not been reset and so is not listed, which is why the count falls to zero here.
    EXPECT_EQ(MDF_Type27List_Get()->ul_NbUsed, 0u);
    EXPECT_EQ(z->l_RefCount, 1);
    ASSERT_EQ(single->GetPosition(&wind), 1);
    ExpectNear(wind, {0, 1, 0});
    OBJ_PositionSource_Destroy(single);
}

TEST_F(WindZones, aTwoZoneSourceInsideReadsTheWindOfTheList) {
    OBJ_tdst_GameObject *fan = Make(kOwnerIdentity, {0, 0, 0});
    MDF_tdst_Modifier *m = Load(fan, 27, datakit::WindZoneDefaultsPayload());
    MDF_ReinitAll(fan);
    // Within 10 units of the fan on each axis, so inside the default rectangle.
    OBJ_tdst_GameObject *leaf = Make(kOwnerIdentity, {1, 3, 1});
    OBJ_TwoShapeSource *source = OBJ_PositionSource_CreateTwoShapes();
    leaf->pst_Extended->pst_PositionSource = source;
    // At x = 20 this owner lies beyond the default half size of 10.
    OBJ_tdst_GameObject *far = Make(kOwnerIdentity, {20, 3, 0});
    OBJ_TwoShapeSource *farSource = OBJ_PositionSource_CreateTwoShapes();
    far->pst_Extended->pst_PositionSource = farSource;
    ForceAt(m, 1.0f);
    MATH_tdst_Vector wind{}, none{};
    EXPECT_EQ(MDF_Type27List_Test(leaf, source, &wind), 1);
    ExpectNear(wind, {0, 1, 0});
    EXPECT_EQ(MDF_Type27List_Test(far, farSource, &none), 0) << "outside the rectangle";
}

} // namespace
