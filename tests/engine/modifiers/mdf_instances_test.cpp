// The instances modifier (type 31): its stored form, the placement list's
// resizing, the placement operations, the share of enabled placements the
// sound reads, copies and the models' script callbacks around their draws.
#include <vector>

#include "engine/modifiers/MDFinstances.h"
#include "base/memory/address32.h"
#include "engine/script_links.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/time_recorder.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/deformer_writer.h"

namespace {

using datakit::InstancesSettings;

// Each call to the stubbed script callback, in order, as object and kind. It sits at file scope
// because the stub is a captureless lambda stored in a plain function pointer, so it cannot reach
// the fixture.
std::vector<std::pair<OBJ_tdst_GameObject *, int>> g_callbacks;

// Swaps the global script callback for one that records its calls and returns 0. The old pointer
// is saved by the member initialiser, which runs before the constructor's body overwrites it, and
// the destructor puts it back for later tests.
struct Instances : mdftest::ModifierTest {
    OBJ_tdst_GameObject *owner = nullptr;
    int (*saved)(OBJ_tdst_GameObject *, int) = ENG_gst_ScriptLinks.pfni_RunCallback;

    Instances() {
        owner = Make(mdftest::kOwnerIdentity, {0, 0, 0});
        g_callbacks.clear();
        ENG_gst_ScriptLinks.pfni_RunCallback = [](OBJ_tdst_GameObject *o, int kind) {
            g_callbacks.emplace_back(o, kind);
            return 0;
        };
    }
    ~Instances() override { ENG_gst_ScriptLinks.pfni_RunCallback = saved; }
    // Loads the settings as a type 31 modifier on the owner and checks that the loader consumed
    // exactly the payload's length, so a field read too many or too few fails in whichever test
    // uses it.
    MDF_tdst_Modifier *Read(const InstancesSettings &s, uint32_t flags = 0) {
        uint32_t consumed = 0;
        MDF_tdst_Modifier *m = Load(owner, MDF_C_TypeInstances, datakit::InstancesPayload(s), flags, &consumed);
        EXPECT_EQ(consumed, datakit::InstancesPayload(s).Data().size());
        return m;
    }
    static MDF_tdst_InstancesData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_InstancesData *>(m->p_Data); }
};

// A placement moved along x only. The type word is set together with the translation, so that the
// matrix says which parts it carries.
MATH_tdst_Matrix At(float x) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    m.T = {x, 0, 0};
    m.lType = MATH_Ci_Translation;
    return m;
}

TEST_F(Instances, StoredPlacementsAndSizes) {
    EXPECT_EQ(datakit::InstancesPayload({}).Data().size(), 24u);
    InstancesSettings s;
    s.placements = {{At(1), 1, 1}, {At(2), 3, 0}};
    // An empty list takes 24 bytes and each placement 76 more: 24 + 2 * 76 = 176.
    EXPECT_EQ(datakit::InstancesPayload(s).Data().size(), 176u);
    MDF_tdst_Modifier *m = Read(s, MDF_C_Flag_Disabled);
    // The whole word is compared, so no other stray flag may survive the load either.
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw) << "the stored disabled bit is gone";
    const MDF_tdst_InstancesData *d = Data(m);
    ASSERT_EQ(d->l_NbInstances, 2);
    EXPECT_EQ(d->l_NbInitialised, 2);
    EXPECT_EQ(d->dst_Instances[1].ul_Model, 3u);
    EXPECT_EQ(d->dst_Instances[1].st_Matrix.T.x, 2.0f);
    EXPECT_EQ(d->dst_Instances[0].l_Enabled, 1);
    EXPECT_EQ(MDF_Instances_Find(owner), m);
}

TEST_F(Instances, AnEmptyListHasNoArrayAndDamagedCountsAreRefused) {
    MDF_tdst_Modifier *m = Read({});
    EXPECT_EQ(Data(m)->dst_Instances, nullptr);
    std::vector<uint8_t> bytes = datakit::InstancesPayload({}).Data();
    // The count is the last word of the 24-byte form, low byte first. Sixteen placements would
    // need 16 * 76 = 1216 bytes where none follow.
    bytes[20] = 0x10; // sixteen placements that are not there
    datakit::PayloadWriter w;
    w.Bytes(bytes);
    EXPECT_TRUE(Refused(MDF_C_TypeInstances, w));
}

TEST_F(Instances, ResizingKeepsWhatWasThereAndClearsTheRest) {
    MDF_tdst_Modifier *m = Read({});
    MDF_Type31SetParam(m, 3);
    for (int32_t i = 0; i < 3; ++i) MDF_Instances_SetModel(m, i, i + 1);
    MDF_Type31SetParam(m, 5);
    // Models 1, 2 and 3 survive the growth from 3 to 5, and the two new slots read 0.
    const uint32_t grown[5] = {1, 2, 3, 0, 0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(MDF_Instances_GetModel(m, i), grown[i]) << i;
    for (int32_t i = 0; i < 5; ++i) MDF_Instances_SetModel(m, i, 4);
    // Shrinking to 2 and growing back to 4 must not bring the old values back: slots 2 and 3 held
    // model 4 before and have to read 0 now.
    MDF_Type31SetParam(m, 2);
    MDF_Type31SetParam(m, 4);
    const uint32_t again[4] = {4, 4, 0, 0};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(MDF_Instances_GetModel(m, i), again[i]) << i;
    // A size of 0 drops the array altogether, and a read at index 0 then gives 0 instead of
    // following the null pointer.
    MDF_Type31SetParam(m, 0);
    EXPECT_EQ(Data(m)->dst_Instances, nullptr);
    EXPECT_EQ(MDF_Instances_GetModel(m, 0), 0u);
}

TEST_F(Instances, PlacementOperationsKeepToTheirIndices) {
    MDF_tdst_Modifier *m = Read({});
    MDF_Type31SetParam(m, 3);
    // The axes are a quarter turn about z, each of length 2. The length has to stay in the axes:
    // Iy reads 2 while Sx and Sz stay 1, and the type word gets no scale bit.
    const MATH_tdst_Vector p{1, 2, 3}, x{0, 2, 0}, y{-2, 0, 0}, z{0, 0, 2};
    MDF_Instances_SetPlacement(m, 1, &p, &x, &y, &z);
    const MATH_tdst_Matrix &placed = Data(m)->dst_Instances[1].st_Matrix;
    EXPECT_EQ(placed.lType, MATH_Ci_Translation | MATH_Ci_Rotation);
    EXPECT_EQ(placed.Sx, 1.0f);
    EXPECT_EQ(placed.Sz, 1.0f);
    EXPECT_EQ(placed.w, 1.0f);
    EXPECT_EQ(placed.T.z, 3.0f);
    EXPECT_EQ(placed.Iy, 2.0f);
    MDF_Instances_SetPlacement(m, 3, &p, &x, &y, &z); // past the list: nothing
    MDF_Instances_SetModel(m, 0, -2);
    EXPECT_EQ(MDF_Instances_GetModel(m, 0), 0u) << "a negative model is ignored";
    // The enabled value is kept as given, not reduced to 1.
    MDF_Instances_SetEnabled(m, 2, 7);
    EXPECT_EQ(MDF_Instances_GetEnabled(m, 2), 7);
    EXPECT_EQ(MDF_Instances_GetEnabled(m, -1), 0);
    Data(m)->apst_Models[4] = owner;
    EXPECT_EQ(MDF_Instances_GetModelObject(m, 4), owner);
    EXPECT_EQ(MDF_Instances_GetModelObject(m, 5), nullptr);
    EXPECT_EQ(MDF_Instances_GetModelObject(m, -1), nullptr);
}

TEST_F(Instances, TheSoundReadsTheShareOfEnabledPlacements) {
    // Both start at 9, a value no later check expects, so a result that was never written would
    // show.
    uint32_t count = 9, maximum = 9;
    EXPECT_FALSE(MDF_Type31Counts(owner, &count, &maximum)) << "no modifier";
    InstancesSettings s;
    // Enabled values of 1, 0 and 5: a non-zero value counts as one placement, which gives 2 of 3
    // and not a sum of 6.
    s.placements = {{At(1), 0, 1}, {At(2), 0, 0}, {At(3), 0, 5}};
    Read(s);
    ASSERT_TRUE(MDF_Type31Counts(owner, &count, &maximum));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(maximum, 3u);
    // The share is a whole percentage, cut and not rounded: 2 * 100 / 3 = 66. The object goes in
    // as a 32-bit word, hence the conversion.
    EXPECT_EQ(SNDITF_MultiLayerParameter(int32_t(Mem_PtrToWord(owner)), 3, 0), 66) << "the sound's parameter 3";
    // With an empty list the maximum is 0, which must yield a share of 0 and not a division by
    // zero.
    MDF_Type31SetParam(MDF_Instances_Find(owner), 0);
    EXPECT_EQ(SNDITF_MultiLayerParameter(int32_t(Mem_PtrToWord(owner)), 3, 0), 0) << "no placements";
}

TEST_F(Instances, ModelsRunTheirCallbacksAroundTheirDrawsAndKeepTheirMatrices) {
    OBJ_tdst_GameObject *one = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Anims, {5, 0, 0});
    OBJ_tdst_GameObject *three = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Anims, {6, 0, 0});
    OBJ_tdst_GameObject *still = Make(mdftest::kOwnerIdentity, {7, 0, 0});
    InstancesSettings s;
    // Model 1 is placed twice, model 2 is the object without animation, and model 7 has no object
    // set for it.
    s.placements = {{At(1), 1, 1}, {At(2), 3, 1}, {At(3), 1, 1}, {At(4), 2, 1}, {At(5), 7, 1}};
    MDF_tdst_Modifier *m = Read(s);
    MDF_tdst_InstancesData *d = Data(m);
    d->apst_Models[1] = one;
    d->apst_Models[2] = still; // not animated: skipped
    d->apst_Models[3] = three;
    ASSERT_NE(one->pst_Base->pst_Visual, nullptr) << "an animated object has its animation record";
    m->pst_Type->pfn_Apply(m, nullptr);
    // Each model gets kind 0 and then kind 1, one model after the other. Model 1 appears once
    // although two placements use it.
    const std::vector<std::pair<OBJ_tdst_GameObject *, int>> want = {{one, 0}, {one, 1}, {three, 0}, {three, 1}};
    EXPECT_EQ(g_callbacks, want);
    // The objects' own positions are back after the draws; a leftover placement would show 1, 2 or
    // 3 here.
    EXPECT_EQ(one->pst_Matrices->T.x, 5.0f);
    EXPECT_EQ(three->pst_Matrices->T.x, 6.0f);
    g_callbacks.clear();
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    recorder.i_State = REC_C_PlayingBack;
    m->pst_Type->pfn_Apply(m, nullptr);
    // The recorder lives on this test's stack, so the global pointer is cleared before it goes out
    // of scope. It also leaves the owner-disabled flag as the sole reason for the silence checked
    // below.
    g_pTimeRecorder = nullptr;
    EXPECT_TRUE(g_callbacks.empty()) << "no callbacks while the recorder plays back";
    EXPECT_EQ(one->pst_Matrices->T.x, 5.0f);
    m->ul_Flags |= MDF_C_Flag_OwnerDisabled;
    m->pst_Type->pfn_Apply(m, nullptr);
    EXPECT_TRUE(g_callbacks.empty());
}

TEST_F(Instances, ACopyStartsWithClearedPlacements) {
    InstancesSettings s;
    s.placements = {{At(1), 1, 1}, {At(2), 3, 1}};
    MDF_tdst_Modifier *m = Read(s);
    Data(m)->apst_Models[0] = owner;
    // Passing existing data to MDF_Create makes a copy. The model table and the count carry over,
    // but the placements get a new array whose entries are cleared, so neither the enabled state
    // nor the model numbers follow.
    MDF_tdst_Modifier *copy = MDF_Create(owner, MDF_C_TypeInstances, m->p_Data);
    const MDF_tdst_InstancesData *c = Data(copy);
    EXPECT_EQ(copy->ul_Flags, MDF_C_Flag_ApplyAtDraw);
    EXPECT_EQ(c->apst_Models[0], owner);
    ASSERT_EQ(c->l_NbInstances, 2);
    EXPECT_NE(c->dst_Instances, Data(m)->dst_Instances);
    EXPECT_EQ(c->dst_Instances[0].l_Enabled, 0);
    EXPECT_EQ(c->dst_Instances[1].ul_Model, 0u);
    // The copy was created directly by this test, which therefore frees it itself.
    MDF_Destroy(copy);
}

} // namespace
