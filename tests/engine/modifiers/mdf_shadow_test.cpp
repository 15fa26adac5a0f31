// The shadow modifier (type 6): its stored payload, defaults, copies and their
// texture uses, the global list, the frame's marking of the shadow manager's
// states and the used-texture marks.
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFshadow.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/gao_writer.h"

#include <algorithm>
#include <vector>

namespace {

using datakit::ShadowPayload;
using datakit::ShadowPayloadFields;

// Bits of an object's control flags: a shadow is marked only while the first is set and the second
// is clear.
constexpr uint32_t kRegistered = 0x1, kNotDrawn = 0x4;

// The use word holds more than the count, so the count has to be masked out before it is compared.
uint32_t Uses(int32_t texture) { return TEX_List_GetTexture(int16_t(texture))->ul_Use & TEX_UseCountMask; }

// Tests modifiers both inside an object's chain and outside any chain. Teardown order matters: the
// loose modifiers go first because removing an object does not reach them, then the objects with
// their chains, and the texture list closes last because modifiers hold uses of its textures.
struct Shadow : mdftest::ModifierTest {
    Shadow() { TEX_List_Init(); }
    ~Shadow() override {
        for (MDF_tdst_Modifier *m : loose) MDF_Destroy(m);
        for (OBJ_tdst_GameObject *o : made) OBJ_GameObject_Remove(o);
        made.clear();
        TEX_List_Close();
        BIG_gb_SwapBytes = false;
    }
    OBJ_tdst_GameObject *Caster() {
        OBJ_tdst_GameObject *o = Make(mdftest::kOwnerIdentity, {0, 0, 0});
        // Without this bit the frame step would not mark the object's shadow, whatever the
        // modifier's own flags say.
        o->ul_ControlFlags |= kRegistered;
        return o;
    }
    // A modifier made outside any chain (a fresh one, or a copy of source), destroyed with the fixture.
    MDF_tdst_Modifier *Add(OBJ_tdst_GameObject *owner, void *source = nullptr) {
        // The owner's chain is left untouched, so this list is what keeps the modifier from
        // leaking.
        loose.push_back(MDF_Create(owner, 6, source));
        return loose.back();
    }
    void Destroy(MDF_tdst_Modifier *m) {
        // Taken off the list first, so the fixture's destructor does not destroy it a second time.
        std::erase(loose, m);
        MDF_Destroy(m);
    }
    std::vector<MDF_tdst_Modifier *> loose;
    MDF_tdst_ShadowData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_ShadowData *>(m->p_Data); }
    // Marks, then whether the owner's state is to be drawn this frame (clear flag), reset for the next.
    bool Marked(OBJ_tdst_GameObject *owner) {
        // An owner without a state counts as not marked, which covers both a destroyed shadow and
        // one that never got a state.
        ShadowState *state = g_ShadowMgr.Find(owner);
        if (!state) return false;
        // Zeroed before the step so that a mark left from earlier cannot be mistaken for a new
        // one.
        state->clear = 0;
        MDF_Shadow_StepAll();
        const bool marked = state->clear != 0;
        state->clear = 0;
        return marked;
    }
};

TEST_F(Shadow, payloadReadsEveryFieldInBothByteOrders) {
    ShadowPayloadFields fields;
    // Bit 0x40 is not part of 0x00045184, so adding it here lets the test see the loader remove
    // it.
    fields.flags = 0x00045184 | 0x40;
    fields.textureKey = 0x0B000123;
    fields.param1 = 3.5f, fields.param2 = -1.0f, fields.param3 = 7.0f;
    fields.colour = 0x80402010;
    fields.param4 = 99, fields.vector = {1, 2, 3}, fields.param5 = 0.25f, fields.param6 = 12, fields.param7 = 0xAB;
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        SCOPED_TRACE(int(order));
        const datakit::PayloadWriter payload = ShadowPayload(fields, order);
        // The ordinary layout takes 68 bytes and the speed layout 53. Only the first is loaded
        // here; the streamed test below loads the second.
        EXPECT_EQ(payload.Data().size(), 68u);
        EXPECT_EQ(ShadowPayload(fields, order, true).Data().size(), 53u) << "the speed layout";
        uint32_t consumed = 0;
        OBJ_tdst_GameObject *owner = Caster();
        MDF_tdst_ShadowData *d = Data(Load(owner, 6, payload, 0, &consumed));
        EXPECT_EQ(consumed, 68u);
        EXPECT_EQ(d->ul_Flags, 0x00045184u) << "0x40 cleared";
        EXPECT_EQ(d->ul_TextureKey, 0x0B000123u);
        EXPECT_EQ(d->f_Param1, 3.5f);
        EXPECT_EQ(d->f_Param2, -1.0f);
        EXPECT_EQ(d->f_Param3, 7.0f);
        EXPECT_EQ(d->ul_Colour, 0x80402010u);
        EXPECT_EQ(d->ul_Param4, 99u);
        EXPECT_EQ(d->st_Param.z, 3.0f);
        EXPECT_EQ(d->f_Param5, 0.25f);
        EXPECT_EQ(d->ul_Param6, 12u);
        EXPECT_EQ(d->uc_Param7, 0xAB);
        // The loader turns the key into an index in the texture list, where -1 means no texture,
        // and the entry at that index must carry the same key.
        ASSERT_NE(d->l_Texture, -1);
        EXPECT_EQ(TEX_List_GetTexture(int16_t(d->l_Texture))->ul_Key, 0x0B000123u);
        EXPECT_EQ(d->pst_Owner, owner);
    }
}

TEST_F(Shadow, shortPayloadIsRefusedAndNoModifierIsMade) {
    datakit::PayloadWriter shortPayload;
    const std::vector<uint8_t> full = ShadowPayload({}).Data(); // a copy: the payload is a temporary
    // One byte short leaves 67 of the 68 bytes, the smallest shortage that must be refused.
    shortPayload.Bytes(std::vector<uint8_t>(full.begin(), full.end() - 1));
    EXPECT_TRUE(Refused(6, shortPayload));
    // A refused load must not leave a partly built entry on the global list, since the frame step
    // walks that list.
    EXPECT_EQ(MDF_gpst_ShadowList, nullptr);
}

TEST_F(Shadow, freshModifierHasDefaultsAndIsCastOnceRegisteredAndDrawn) {
    OBJ_tdst_GameObject *owner = Caster();
    MDF_tdst_Modifier *m = Add(owner);
    ASSERT_NE(m, nullptr);
    MDF_tdst_ShadowData *d = Data(m);
    EXPECT_EQ(d->ul_Flags, 0x00045184u);
    EXPECT_EQ(d->l_Texture, -1);
    EXPECT_EQ(d->ul_TextureKey, 0xFFFFFFFFu);
    EXPECT_EQ(MDF_gpst_ShadowList, d);
    // The default flags already include casting, so a registered owner is enough for a new shadow
    // to be marked.
    EXPECT_TRUE(Marked(owner));

    struct Case {
        uint32_t control, flags;
        bool marked;
    };
    // Each of the first three cases breaks one condition: not registered, registered but not
    // drawn, and casting turned off. The last meets all three and is marked, which also shows that
    // a stopped shadow can start again.
    for (const Case &c : {Case{0, MDF_C_Shadow_Cast, false}, Case{kRegistered | kNotDrawn, MDF_C_Shadow_Cast, false},
                          Case{kRegistered, 0, false}, Case{kRegistered, MDF_C_Shadow_Cast, true}}) {
        // Only the tested bits are replaced here and in the modifier's flags, so the other bits
        // stay the same in every case.
        owner->ul_ControlFlags = (owner->ul_ControlFlags & ~(kRegistered | kNotDrawn)) | c.control;
        d->ul_Flags = (d->ul_Flags & ~MDF_C_Shadow_Cast) | c.flags;
        EXPECT_EQ(Marked(owner), c.marked) << c.control << " " << c.flags;
        EXPECT_NE(g_ShadowMgr.Find(owner), nullptr) << "stopping a shadow does not destroy it";
    }
    Destroy(m);
    // Unlike turning casting off, destroying the modifier gives up the owner's state and takes the
    // data off the global list.
    EXPECT_EQ(g_ShadowMgr.Find(owner), nullptr);
    EXPECT_EQ(MDF_gpst_ShadowList, nullptr);
}

TEST_F(Shadow, copyHasItsOwnStateAndOneMoreTextureUse) {
    ShadowPayloadFields fields;
    fields.textureKey = 0x0B000777;
    OBJ_tdst_GameObject *owner = Caster(), *other = Caster();
    MDF_tdst_Modifier *m = Load(owner, 6, ShadowPayload(fields));
    const int32_t texture = Data(m)->l_Texture;
    ASSERT_NE(texture, -1);
    EXPECT_EQ(Uses(texture), 1u);
    // A copy is made from the source's data, not from its modifier. It shares the texture index,
    // so it must add a use of its own: the count goes from 1 to 2.
    MDF_tdst_Modifier *copy = Add(other, Data(m));
    EXPECT_EQ(Data(copy)->l_Texture, texture);
    EXPECT_EQ(Uses(texture), 2u);
    ASSERT_NE(g_ShadowMgr.Find(other), nullptr);
    // States are found by owner, so two shadows with the same texture can still be marked
    // separately.
    EXPECT_NE(g_ShadowMgr.Find(other), g_ShadowMgr.Find(owner));
    EXPECT_EQ(MDF_gpst_ShadowList, Data(copy)) << "newest first";
    // One byte per texture slot, all zero at first; marking writes 1 at the index of a texture in
    // use.
    std::vector<uint8_t> used(size_t(TEX_List_GetMaxTextures()), 0);
    MDF_Shadow_MarkUsedTexturesAll(used.data());
    EXPECT_EQ(used[size_t(texture)], 1);
    Destroy(copy);
    EXPECT_EQ(Uses(texture), 1u) << "exactly one use given back";
    // The copy was at the head of the list, so removing it must make the older shadow the head
    // again.
    EXPECT_EQ(MDF_gpst_ShadowList, Data(m));
}

TEST_F(Shadow, keyZeroGivesNoTextureAndMarksNothing) {
    ShadowPayloadFields fields;
    fields.textureKey = 0;
    MDF_tdst_Modifier *m = Load(Caster(), 6, ShadowPayload(fields));
    EXPECT_EQ(Data(m)->l_Texture, -1);
    std::vector<uint8_t> used(size_t(TEX_List_GetMaxTextures()), 0);
    MDF_Shadow_MarkUsedTexturesAll(used.data());
    // The index is -1 here, so marking has to skip this modifier instead of using the index as a
    // position in the array.
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), 0);
}

TEST_F(Shadow, a33rdModifierLivesWithoutAState) {
    std::vector<OBJ_tdst_GameObject *> owners;
    // Makes one more modifier than there are states. The fixed indexes 31 and 32 below depend on
    // that limit being 32: the first is the last owner with a state, the second the first without.
    for (int i = 0; i < ShadowMgr::MaxShadowStates + 1; ++i) {
        owners.push_back(Caster());
        // Running out of states must not make creation fail; the modifier exists but has nothing
        // to draw with.
        ASSERT_NE(Add(owners.back()), nullptr);
    }
    EXPECT_NE(g_ShadowMgr.Find(owners[31]), nullptr);
    EXPECT_EQ(g_ShadowMgr.Find(owners[32]), nullptr);
    EXPECT_FALSE(Marked(owners[32]));
}

} // namespace

namespace {

// Reads a shadow through the key loader rather than from a payload handed straight to the
// modifier. The modifier types and the texture list are set up on top of the archive fixture, and
// the list is closed before the archive is torn down.
class ShadowStream : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        bigtest::KeyLoaderArchiveTest::SetUp();
        MDF_InitTypes();
        TEX_List_Init();
    }
    void TearDown() override {
        TEX_List_Close();
        bigtest::KeyLoaderArchiveTest::TearDown();
    }
    // A game object in a streamed group whose one modifier is a shadow in the 53-byte layout.
    void ExpectStreamedRead(datakit::ByteOrder order) {
        ShadowPayloadFields fields;
        fields.textureKey = 0x0B000555;
        fields.colour = 0x11223344;
        fields.param7 = 0x5A;
        datakit::GaoObject gao;
        gao.identity = mdftest::kOwnerIdentity;
        datakit::ModifierListBuilder list(order);
        list.Add(6, 0, ShadowPayload(fields, order, true));
        gao.modifiers = list.Bytes();
        // The entry has 8 bytes in front of the 53-byte payload, 61 in all.
        EXPECT_EQ(list.EntriesLength(), 8u + 53u);
        OpenStream({{0x100, datakit::WriteGao(gao, true)}}, order);
        OBJ_tdst_GameObject *o = nullptr;
        // This only registers the request. The pointer is filled in during the resolve call, so
        // the variable must stay in scope until then.
        LOA_AddPendingRef(0x100, &o, OBJ_ul_GameObjectCallback, LOA_C_Required);
        LOA_Resolve();
        ASSERT_NE(o, nullptr);
        const MDF_tdst_Modifier *m = MDF_GetChain(o);
        ASSERT_NE(m, nullptr);
        const auto *d = static_cast<const MDF_tdst_ShadowData *>(m->p_Data);
        EXPECT_EQ(d->ul_Colour, 0x11223344u);
        EXPECT_EQ(d->uc_Param7, 0x5A);
        EXPECT_EQ(d->ul_TextureKey, 0x0B000555u);
        EXPECT_NE(d->l_Texture, -1);
        // Removing the object destroys its modifier too, which empties the global list. It has to
        // happen here, while the texture list is still open.
        OBJ_GameObject_Remove(o);
        EXPECT_EQ(MDF_gpst_ShadowList, nullptr);
    }
};

// The game-object writer writes little-endian files only; both orders of the payload are read above.
TEST_F(ShadowStream, streamedLayoutReadsThe53BytePayload) { ExpectStreamedRead(datakit::ByteOrder::Little); }

} // namespace
