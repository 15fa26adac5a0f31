// The sound modifier (type 8) and the parameter block (type 16): payload
// lengths by layout and version, the damaged sound version skipped with a
// logged line, the whole flags word they set, reinit and copies.
#include <bit>
#include <vector>

#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFgeneral.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/sdk/big_test_support.h"
#include "tests/support/log_capture.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/general_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::ParamBlockPayload;
using datakit::ParamBlockSettings;
using datakit::SoundModifierPayload;

// Copies the block's leading words out as raw integers, so that one comparison covers all of them.
// The data pointer is used unchecked, so the modifier must still own its block when this is
// called.
std::vector<uint32_t> Words(const MDF_tdst_Modifier *m) {
    const auto *d = static_cast<const MDF_tdst_ParamBlockData *>(m->p_Data);
    return {d->aul_Words, d->aul_Words + MDF_C_ParamBlock_Words};
}

// What a block holds before any payload word reaches it. Word 0 is the version. The float entries
// are written as bit patterns because the comparison is made on raw words, not on values.
const std::vector<uint32_t> kDefaults = {256, 0, 1, std::bit_cast<uint32_t>(10.0f), std::bit_cast<uint32_t>(0.5f),
                                         0,   300, 50, std::bit_cast<uint32_t>(0.5f), 0};

struct General : mdftest::ModifierTest {
    // The byte order switch is global. Resetting it in the destructor keeps a big-endian case from
    // leaking into the next test, even when an assertion ends this one early.
    ~General() override { BIG_gb_SwapBytes = false; }
};

// The load must use up the whole payload whether or not the version is accepted, since a list
// reader finds the next modifier right behind it. The last case is 266 (0x0000010A) with its bytes
// reversed, which gives 0x0A010000: it is rejected like any other wrong version, because only the
// exact value 266 passes without a logged line.
TEST_F(General, soundPayloadsConsumeTheirLengthWhateverTheyHoldAndABadVersionIsSkipped) {
    struct Case {
        uint32_t version;
        uint8_t fill;
        ByteOrder order;
        bool logged;
    } cases[] = {{266, 0x00, ByteOrder::Little, false},
                 {266, 0xFF, ByteOrder::Big, false},
                 {7, 0x0A, ByteOrder::Little, true},
                 {0x0A010000, 0xFF, ByteOrder::Big, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        LogCapture log;
        // Set before the load, since the reader consults the switch while it takes the words and
        // the payload is written in the matching order.
        BIG_gb_SwapBytes = c.order == ByteOrder::Big;
        OBJ_tdst_GameObject *o = Owner();
        uint32_t consumed = 0;
        MDF_tdst_Modifier *m = Load(o, MDF_C_TypeSound, SoundModifierPayload(c.version, c.fill, c.order),
                                    MDF_C_Flag_Disabled, &consumed);
        EXPECT_EQ(consumed, MDF_C_Sound_PayloadBytes);
        EXPECT_EQ(m->p_Data, nullptr);
        // Compared as a whole word and not by mask: the load was handed the disabled bit, and the
        // type replaces the flags instead of adding to them.
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_FramePass) << "the stored disabled bit is gone";
        EXPECT_EQ(log.Text().find("Sound modifier inconsistency detected in your BigFile") != std::string::npos,
                  c.logged);
        // Set again by hand so that reinit has something to clear; after the load the word already
        // has its final value.
        m->ul_Flags |= MDF_C_Flag_Disabled;
        MDF_ReinitAll(o);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_FramePass);
        OBJ_GameObject_Remove(o);
    }
}

// With version 256 the full layout is 296 bytes: 4 for the version, 36 for nine words and 256
// behind them. With any other version, 255 here, reading stops after the 4 version bytes, so the
// rest of the payload must not show up in the block.
TEST_F(General, parameterBlockReadsNineWordsAtVersion256AndOnlyTheVersionOtherwise) {
    ParamBlockSettings stored;
    stored.words = {5, 6, 7, 8, 9, 10, 11, 12, 13};
    stored.tailFill = 0xEE;
    ParamBlockSettings other = stored;
    other.version = 255;
    std::vector<uint32_t> otherWords = kDefaults;
    // The rejected version is still stored in word 0, while the nine words after it keep their
    // defaults.
    otherWords[0] = 255;
    struct Case {
        const ParamBlockSettings &settings;
        ByteOrder order;
        uint32_t consumed;
        std::vector<uint32_t> words;
    } cases[] = {{stored, ByteOrder::Little, 296, {256, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                 {stored, ByteOrder::Big, 296, {256, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                 {other, ByteOrder::Big, 4, otherWords}};
    for (const Case &c : cases) {
        BIG_gb_SwapBytes = c.order == ByteOrder::Big;
        OBJ_tdst_GameObject *o = Owner();
        uint32_t consumed = 0;
        MDF_tdst_Modifier *m =
            Load(o, MDF_C_TypeParamBlock, ParamBlockPayload(c.settings, c.order), MDF_C_Flag_Disabled, &consumed);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(Words(m), c.words);
        // Unlike the sound modifier, this type keeps the disabled bit it was loaded with; only the
        // reinit below removes it.
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_FramePass | MDF_C_Flag_Disabled) << "its load leaves the flags";
        MDF_ReinitAll(o);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_FramePass);
        // Reinit also zeroes word 1, which held 5 after the version-256 loads.
        EXPECT_EQ(Words(m)[1], 0u);
        OBJ_GameObject_Remove(o);
    }
}

// Word 1 starts at 0 in the copy: the source's 5 is dropped, and 6 to 13 follow unchanged. In the
// version 3 case the source took nothing but its version, so the copy shows 3 followed by the
// defaults, whose word 1 is 0 anyway.
TEST_F(General, copiedParameterBlocksTakeTheSourcesWordsButWordOne) {
    struct Case {
        uint32_t version;
        std::vector<uint32_t> want;
    } cases[] = {{256, {256, 0, 6, 7, 8, 9, 10, 11, 12, 13}}, {3, {3, 0, 1, kDefaults[3], kDefaults[4], 0, 300, 50,
                                                                      kDefaults[8], 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        ParamBlockSettings s;
        s.version = c.version;
        s.words = {5, 6, 7, 8, 9, 10, 11, 12, 13};
        // A non-zero fill, so that the all-zero tail expected of the copy cannot be mistaken for
        // stored bytes.
        s.tailFill = 0x77;
        OBJ_tdst_GameObject *source = Owner(), *target = Owner();
        Load(source, MDF_C_TypeParamBlock, ParamBlockPayload(s));
        MDF_Duplicate(target, MDF_GetChain(source));
        const MDF_tdst_Modifier *copy = MDF_GetChain(target);
        EXPECT_EQ(Words(copy), c.want);
        EXPECT_EQ(copy->ul_Flags, MDF_C_Flag_FramePass);
        const auto *d = static_cast<const MDF_tdst_ParamBlockData *>(copy->p_Data);
        EXPECT_EQ(std::vector<uint8_t>(d->auc_Tail, d->auc_Tail + MDF_C_ParamBlock_TailBytes),
                  std::vector<uint8_t>(MDF_C_ParamBlock_TailBytes, 0));
        for (OBJ_tdst_GameObject *o : {source, target}) OBJ_GameObject_Remove(o);
    }
}

TEST_F(General, destroyingAParameterBlockLeavesItDisabledWithoutData) {
    MDF_tdst_Modifier *m = MDF_Create(Owner(), MDF_C_TypeParamBlock, nullptr);
    EXPECT_EQ(Words(m), kDefaults);
    // Read while the modifier still exists, because the owner is removed after MDF_Destroy and the
    // modifier must not be touched by then.
    OBJ_tdst_GameObject *owner = m->pst_GO;
    MDF_ParamBlock_Destroy(m);
    EXPECT_EQ(m->p_Data, nullptr);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_Disabled);
    // Runs on a modifier whose data the type's own destroy has already released, so the general
    // path has to accept a null data pointer.
    MDF_Destroy(m);
    OBJ_GameObject_Remove(owner);
}

// A list cut inside its last payload: the type's reader finds its layout
// longer than what is left.
TEST_F(General, payloadsShortOfTheirLayoutAreRefusedNamingTheType) {
    ParamBlockSettings block;
    struct Case {
        uint32_t type;
        datakit::PayloadWriter payload;
        const char *named;
    } cases[] = {{MDF_C_TypeSound, SoundModifierPayload(), "8 (MDF_Sound)"},
                 {MDF_C_TypeParamBlock, ParamBlockPayload(block), "16 (MDF_ParamBlock)"},
                 {MDF_C_TypeParamBlock, datakit::PayloadWriter().Half(256), "16 (MDF_ParamBlock)"}};
    // Cutting five bytes leaves each payload one byte short. The third case is only a two-byte
    // half word, so a single byte remains and not even the version can be read.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        LogCapture log;
        std::vector<uint8_t> bytes = datakit::ModifierListBuilder().Add(c.type, 0, c.payload).Bytes();
        bytes.resize(bytes.size() - 5); // the end word and the payload's last byte
        OBJ_tdst_GameObject *o = Owner();
        LOA_tdst_Cursor cursor = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        // The list is loaded directly here because its bytes must be cut after the builder has
        // finished them. The result is judged by the cursor's failure mark and by the type named
        // in the log.
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &cursor, 1, o);
        EXPECT_TRUE(cursor.b_Failed);
        EXPECT_NE(log.Text().find(c.named), std::string::npos) << log.Text();
        OBJ_GameObject_Remove(o);
    }
}

// Streamed game objects carry the compact layouts: 108 sound bytes, 40 for a version-256 block.
class GeneralStream : public bigtest::KeyLoaderArchiveTest {
protected:
    // This fixture does not derive from the modifier fixture, so it registers the modifier types
    // itself, before a test opens a stream that needs them.
    void SetUp() override {
        bigtest::KeyLoaderArchiveTest::SetUp();
        MDF_InitTypes();
    }
};

// The block stands between two sounds on purpose: if either of the first two readers took the
// wrong number of bytes, the third entry would not be found as a sound. That last one has the
// wrong version 9 and must still be linked into the chain.
TEST_F(GeneralStream, streamedLayoutsReadTheCompactPayloads) {
    constexpr ByteOrder order = ByteOrder::Little;
    ParamBlockSettings block;
    block.words = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    datakit::ModifierListBuilder list(order);
    list.Add(MDF_C_TypeSound, 0, SoundModifierPayload(266, 0xFF, order, true))
        .Add(MDF_C_TypeParamBlock, 0, ParamBlockPayload(block, order, true))
        .Add(MDF_C_TypeSound, 0, SoundModifierPayload(9, 0x00, order, true));
    // Each entry has 8 bytes in front of its payload, so the sum is 24 + 108 + 40 + 108 = 280. The
    // compact block is the version and nine words, 4 + 36, with nothing behind them.
    EXPECT_EQ(list.EntriesLength(), 3 * 8u + 108u + 40u + 108u);
    datakit::GaoObject gao;
    gao.identity = mdftest::kOwnerIdentity;
    gao.modifiers = list.Bytes();
    OpenStream({{0x100, datakit::WriteGao(gao, true)}}, order);
    OBJ_tdst_GameObject *o = nullptr;
    // The object pointer is filled in by LOA_Resolve, not by this call, so the local variable must
    // stay in place until then.
    LOA_AddPendingRef(0x100, &o, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(o, nullptr);
    const MDF_tdst_Modifier *m = MDF_GetChain(o);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->pst_Next, nullptr);
    EXPECT_EQ(Words(m->pst_Next), (std::vector<uint32_t>{256, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_NE(m->pst_Next->pst_Next, nullptr);
    EXPECT_EQ(m->pst_Next->pst_Next->pst_Type->ul_Id, MDF_C_TypeSound);
    OBJ_GameObject_Remove(o);
}

} // namespace
