// Object sound slots over the sound library with a loaded bank: which plays
// take a slot, where the library hears the sound as its object moves and
// turns afterwards, and the particle impact link that plays through them.
#include <gtest/gtest.h>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "graphics/engine_links.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDmaths.h"
#include "sound/sound_interface.h"
#include "support/sound_bank_rig.h"

namespace {

constexpr uint32_t kImpact = 0x611, kUnknown = 0x6FF;

struct SoundSlots : testing::Test {
    SoundSlots() { sound.Start({kImpact}); }
    ~SoundSlots() override {
        for (OBJ_tdst_GameObject *o : objects) OBJ_GameObject_Remove(o);
        sound.Stop();
    }
    OBJ_tdst_GameObject *At(float x, float y, float z) {
        OBJ_tdst_GameObject *o = objects.emplace_back(OBJ_GameObject_Create(0));
        o->pst_Matrices->T = {x, y, z};
        o->pst_Matrices->lType |= MATH_Ci_Translation;
        return o;
    }
    static CObjectSlotTable &Table() { return *CObjectSlotTable::GetInstance(); }
    // Where the library places the object's slot sound now.
    static MATH_tdst_Vector Heard(OBJ_tdst_GameObject *o) {
        SoundPlayParams params;
        SND_fn_vCompute3DParamsSnd(&params, SNDITF_ObjectKey(o), 2, SNDITF_LibraryGroup(SNDITF_C_Effects));
        return {float(params.ar_Position[0]) / SND_C_One, float(params.ar_Position[1]) / SND_C_One,
                float(params.ar_Position[2]) / SND_C_One};
    }
    static void ExpectNear(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }

    SoundBankRig sound;
    std::vector<OBJ_tdst_GameObject *> objects;
    const MATH_tdst_Vector hit{12.0f, 3.0f, 1.0f};
};

TEST_F(SoundSlots, anObjectHoldsOneSlotAndFourSlotsAreAll) {
    OBJ_tdst_GameObject *a = At(0, 0, 0), *b = At(1, 0, 0), *c = At(2, 0, 0), *d = At(3, 0, 0), *e = At(4, 0, 0);
    EXPECT_EQ(Table().Add(kImpact, a, &hit), 1);
    EXPECT_EQ(Table().m_Slots[3].pst_Object, a) << "the last free slot is taken";
    EXPECT_NE(Table().m_Slots[3].i_Handle, -1);
    EXPECT_EQ(Table().Add(kImpact, a, &hit), 0) << "a second slot for the same object";
    EXPECT_EQ(sound.Played(kImpact), 1) << "and nothing more starts";
    for (OBJ_tdst_GameObject *o : {b, c, d}) EXPECT_EQ(Table().Add(kImpact, o, &hit), 1);
    EXPECT_EQ(Table().Add(kImpact, e, &hit), 0) << "a fifth object";
    EXPECT_EQ(sound.Played(kImpact), 4);
    EXPECT_EQ(Table().Add(kUnknown, e, &hit), 0) << "a sound the bank does not hold";

    // Once the sounds end, their slots are free for the next play.
    sound.m_Tool.End(kImpact);
    SND_fn_vSynchroSound();
    EXPECT_EQ(Table().Add(kImpact, e, &hit), 1);
    EXPECT_EQ(Table().m_Slots[3].pst_Object, e);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Table().m_Slots[i].i_Handle, -1) << i;
    EXPECT_EQ(Table().Add(kImpact, a, &hit), 1) << "the object's ended sound no longer holds a slot";

    Table().Reset();
    for (const CObjectSlot &slot : Table().m_Slots) {
        EXPECT_EQ(slot.pst_Object, nullptr);
        EXPECT_EQ(slot.i_Handle, -1);
    }
}

TEST_F(SoundSlots, theSoundStartsAtThePointAndFollowsTheObject) {
    OBJ_tdst_GameObject *o = At(10, 0, 0);
    ASSERT_EQ(Table().Add(kImpact, o, &hit), 1);
    float local[3];
    Table().GetPosition(o, local);
    EXPECT_EQ(local[0], 2.0f);
    EXPECT_EQ(local[1], 3.0f);
    EXPECT_EQ(local[2], 1.0f);
    const SND_tdstReal *started = sound.m_Tool.m_Voices.back().st_Params.ar_Position;
    ExpectNear({float(started[0]) / SND_C_One, float(started[1]) / SND_C_One, float(started[2]) / SND_C_One}, hit);
    EXPECT_EQ(o->pst_Matrices->T.x, 10.0f) << "the object does not move for the play";

    o->pst_Matrices->T.x = 15.0f;
    ExpectNear(Heard(o), {17.0f, 3.0f, 1.0f});
    // A quarter turn about z: the point (2, 3, 1) of the object's frame.
    Matrix_SetRotationZ(o->pst_Matrices, 1.5707964f, false);
    ExpectNear(Heard(o), {12.0f, 2.0f, 1.0f});

    // A scaled object: the library places the sound with the axes alone.
    OBJ_tdst_GameObject *big = At(10, 0, 0);
    Matrix_SetUniformScale(big->pst_Matrices, 2.0f);
    ASSERT_EQ(Table().Add(kImpact, big, &hit), 1);
    ExpectNear(Heard(big), hit);

    float none[3] = {9.0f, 9.0f, 9.0f};
    Table().GetPosition(At(0, 0, 0), none);
    EXPECT_EQ(none[0], 0.0f) << "an object without a slot";
    EXPECT_EQ(none[2], 0.0f);
}

TEST_F(SoundSlots, particleImpactsPlayThroughTheSlots) {
    OBJ_tdst_GameObject *generator = At(5, 5, 0);
    GFX_gst_EngineLinks.pfnv_PlaySoundAt(generator, int32_t(kImpact), &hit);
    EXPECT_EQ(Table().m_Slots[3].pst_Object, generator);
    EXPECT_EQ(sound.Played(kImpact), 1);
    EXPECT_EQ(generator->pst_Matrices->T.x, 5.0f);
    ExpectNear(Heard(generator), hit);
    // The generator's next impact while the first still sounds is dropped.
    GFX_gst_EngineLinks.pfnv_PlaySoundAt(generator, int32_t(kImpact), &hit);
    EXPECT_EQ(sound.Played(kImpact), 1);
}

} // namespace
