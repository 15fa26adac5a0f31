// The object effect modifier (type 28): its stored forms at every version and
// kind, the dissolve's states and emitter slots over a small skeleton, the
// timers, the burst, copies and the look-up the script built-ins use.
#include <cmath>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/WORld/WORdestroy.h"
#include "engine/WORld/WORworld.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFeffect.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/script_links.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/light.h"
#include "graphics/color.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/support/particle_holder.h"
#include "tools/datakit/effect_writer.h"

namespace {

using datakit::EffectNodeSettings;
using datakit::ObjectEffectSettings;

// The script clock as the tests see it. It sits at namespace scope because the clock hook is a
// plain function pointer, so the lambda put there can capture nothing. The burst's delay is
// measured on it, while the dissolve, glow and fade timers step by TIM_gf_FrameDelta.
float g_scriptTime = 0.0f;

// Fixture for the type-28 tests: an owner with a small skeleton, three objects that carry particle
// generators, and a hand-driven clock. The constructor changes two engine globals, the frame delta
// and the script clock, and the destructor must put both back for later tests.
struct Effects : mdftest::ModifierTest {
    OBJ_tdst_GameObject *owner = nullptr;
    OBJ_tdst_GameObject *carriers[3] = {};
    // Taken by the member initialiser, which runs before the constructor body replaces the hook.
    // Reading it any later would save the test's own lambda.
    float (*savedClock)() = ENG_gst_ScriptLinks.pfnf_ScriptTime;

    Effects() {
        // One unit of time per frame, so a duration of 2 is reached two steps after the frame that
        // counts as 0.
        TIM_gf_FrameDelta = 1.0f;
        owner = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_AdditionalMatrix, {0, 0, 0});
        // Four bones: 0 at the origin, 1 and 2 along x, 3 beside 2.
        const MATH_tdst_Vector at[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
        OBJ_SetAddMatrixCount(owner, 4, 0);
        auto *bones = static_cast<MATH_tdst_Matrix *>(owner->pst_Base->pst_AddMatrices->p_Entries);
        // The comma makes both assignments the loop body. The identity has to come first, since it
        // writes the whole matrix and would wipe out a translation set before it.
        for (int i = 0; i < 4; ++i) bones[i] = MATH_IdentityMatrix, bones[i].T = at[i];
        for (OBJ_tdst_GameObject *&c : carriers) {
            c = Make(mdftest::kOwnerIdentity, {0, 0, 0});
            GiveParticleGenerator(c);
        }
        ENG_gst_ScriptLinks.pfnf_ScriptTime = [] { return g_scriptTime; };
        g_scriptTime = 0.0f;
    }
    ~Effects() override {
        TIM_gf_FrameDelta = 0.0f;
        ENG_gst_ScriptLinks.pfnf_ScriptTime = savedClock;
    }

    // Casts the modifier's untyped data, so it is valid only for a type-28 modifier. Which member
    // of the result means anything (st_Dissolve, st_Burst, st_Marker or st_Lit) depends on
    // ul_Kind.
    static MDF_tdst_ObjectEffectData *Data(MDF_tdst_Modifier *m) {
        return static_cast<MDF_tdst_ObjectEffectData *>(m->p_Data);
    }
    // A dissolve on the owner with the three carriers.
    MDF_tdst_ObjectEffectData *Dissolve(const ObjectEffectSettings &s) {
        MDF_tdst_ObjectEffectData *d = Data(Load(owner, MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s)));
        // The carriers are set by hand after the load, so the effect drives the fixture's objects
        // and Gen(c) can look at what it did to them.
        for (int c = 0; c < 3; ++c) d->st_Dissolve.apst_Carrier[c] = carriers[c];
        return d;
    }
    // Runs one frame of the effects on an object, the owner if none is given. Other types on the
    // chain are skipped, so in the shadow test a changed shadow colour can only come from the
    // effect. Nothing here advances a clock; the timers step inside pfn_Apply.
    void Frame(OBJ_tdst_GameObject *on = nullptr) {
        MDF_tdst_Modifier *m = MDF_GetChain(on ? on : owner);
        for (; m; m = m->pst_Next)
            if (m->pst_Type->ul_Id == MDF_C_TypeObjectEffect) m->pst_Type->pfn_Apply(m, nullptr);
    }
    ParticleGenerator *Gen(int c) { return Particle_GetGenerator(carriers[c]); }
    // Bit 0 of uc_Flags marks a slot in use, so summing the masked bit counts the active slots.
    static int ActiveSlots(const MDF_tdst_ObjectEffectData *d) {
        int n = 0;
        for (const MDF_tdst_EffectSlot &s : d->st_Dissolve.ast_Slots) n += s.uc_Flags & 1;
        return n;
    }
};

// Node 0 leads to node 1 (level 10); node 1 goes on to node 2 (mask 0x02) and
// branches to node 3 (mask 0x01); both end at level 20.
std::vector<EffectNodeSettings> Chain() {
    // Node 0 keeps its default start level, which the slot test takes as 0. The levels then run 0,
    // 10, 20 along either path, and a slot's fraction between two nodes is (level - start) / (next
    // start - start).
    std::vector<EffectNodeSettings> nodes(4);
    nodes[0].next[0] = 1;
    nodes[1].startLevel = 10.0f;
    nodes[1].next[0] = 2;
    nodes[1].next[1] = 3;
    nodes[1].mask = 0x01;
    nodes[2].startLevel = nodes[3].startLevel = 20.0f;
    nodes[2].mask = 0x02;
    nodes[3].mask = 0x01;
    nodes[2].endLevel = nodes[3].endLevel = 30.0f;
    // A first value that runs from 1 to 2 makes it 1 + fraction along the first segment, so
    // halfway reads 1.5.
    for (EffectNodeSettings &n : nodes) n.start[0] = 1.0f, n.end[0] = 2.0f;
    return nodes;
}

// Writes and reads back 2 byte orders x 17 versions x 4 kinds, 136 payloads in all. Fields that a
// version does not store must come back as their defaults, and the reader must still end exactly
// on the last byte.
TEST_F(Effects, EveryVersionAndKindReadsWhatWasWritten) {
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        // The reader's swap switch has to match the order the payload is written in. It is global,
        // so it goes back to false after the loops; otherwise later tests would read their
        // little-endian payloads swapped.
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        for (uint32_t version = 1; version <= 17; ++version)
            for (uint32_t kind = 0; kind <= 3; ++kind) {
                ObjectEffectSettings s;
                s.version = version, s.kind = kind, s.id = 77, s.duration = 2.5f, s.delay = 0.75f;
                s.subMaterial1 = 2, s.baseColour = 0x80402010u, s.value = 3.0f;
                s.nodes = Chain();
                s.levelOffset = 255;
                // A fresh owner for each payload, removed at the end of the pass, so no chain
                // collects modifiers from earlier versions.
                OBJ_tdst_GameObject *o = Owner();
                uint32_t consumed = 0;
                const datakit::PayloadWriter p = datakit::ObjectEffectPayload(s, order);
                MDF_tdst_ObjectEffectData *d = Data(Load(o, MDF_C_TypeObjectEffect, p, 0, &consumed));
                const std::string at = "version " + std::to_string(version) + " kind " + std::to_string(kind);
                // A field read at the wrong version may still leave plausible values, but it
                // shifts the byte count. This check catches that even for fields the test does not
                // compare.
                EXPECT_EQ(consumed, p.Data().size()) << at;
                EXPECT_EQ(d->ul_Id, 77u) << at;
                EXPECT_EQ(d->ul_Kind, kind) << at;
                if (kind == 0) {
                    EXPECT_EQ(d->st_Dissolve.f_Duration, 2.5f) << at;
                    // The node list and the sub-material numbers are stored from version 10 and
                    // the level offset from version 12. Version 11, for example, gives 4 nodes and
                    // sub-material 2 but an offset of 0.
                    EXPECT_EQ(d->st_Dissolve.ul_NbNodes, version >= 10 ? 4u : 0u) << at;
                    EXPECT_EQ(d->st_Dissolve.f_LevelOffset, version >= 12 ? 255.0f : 0.0f) << at;
                    EXPECT_EQ(d->st_Dissolve.l_SubMaterial1, version >= 10 ? 2 : 0) << at;
                    EXPECT_EQ(d->st_Dissolve.l_SubMaterial2, -1) << at;
                }
                if (kind == 1) {
                    EXPECT_EQ(d->st_Burst.f_Delay, 0.75f) << at;
                }
                if (kind == 2) {
                    EXPECT_EQ(d->st_Marker.f_Value, 3.0f) << at;
                }
                if (kind == 3) {
                    EXPECT_EQ(d->st_Lit.ul_BaseColour, 0x80402010u) << at;
                }
                OBJ_GameObject_Remove(o);
            }
    }
    BIG_gb_SwapBytes = false;
}

// Looks at node 3 at the versions where its layout grows: 13 adds the mask, 14 the branches past
// the first ones, and 15 the end level. A branch that the version does not store reads 0xFF, no
// node, rather than 0, which would point at node 0.
TEST_F(Effects, NodesCarrySevenBranchesFromVersion14AndLeafDataFrom15) {
    struct Case {
        uint32_t version;
        uint8_t fifthNext;
        uint8_t mask;
        float endLevel;
    } cases[] = {{12, 0xFF, 0, 0.0f}, {13, 0xFF, 0x01, 0.0f}, {14, 3, 0x01, 0.0f}, {15, 3, 0x01, 30.0f}};
    for (const Case &c : cases) {
        ObjectEffectSettings s;
        s.version = c.version;
        s.nodes = Chain();
        // Index 4 is the fifth branch, the first that only the longer form holds. Node 3 pointing
        // at itself does not matter, because this effect is loaded and never started.
        s.nodes[3].next[4] = 3;
        OBJ_tdst_GameObject *o = Owner();
        // A reference into the modifier's own node array, so every check has to come before the
        // owner is removed.
        const MDF_tdst_EffectNode &n = Data(Load(o, MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s)))
                                           ->st_Dissolve.dst_Nodes[3];
        EXPECT_EQ(n.auc_Next[4], c.fifthNext) << c.version;
        EXPECT_EQ(n.uc_Mask, c.mask) << c.version;
        EXPECT_EQ(n.f_EndLevel, c.endLevel) << c.version;
        EXPECT_EQ(n.f_StartLevel, 20.0f) << c.version;
        OBJ_GameObject_Remove(o);
    }
}

// Compares two written payloads and loads neither. At version 6 the speed form must be shorter by
// exactly one 4-byte float.
TEST_F(Effects, SpeedModeLeavesOutTheIgnoredFloat) {
    ObjectEffectSettings s;
    s.version = 6;
    s.duration = 4.0f;
    const datakit::PayloadWriter full = datakit::ObjectEffectPayload(s);
    const datakit::PayloadWriter speed = datakit::ObjectEffectPayload(s, datakit::ByteOrder::Little, true);
    EXPECT_EQ(full.Data().size(), speed.Data().size() + 4);
}

TEST_F(Effects, DamagedPayloadsAreRefused) {
    ObjectEffectSettings s;
    s.nodes = Chain();
    // The last argument replaces the node count in the payload, while the nodes written remain the
    // four of Chain.
    EXPECT_TRUE(Refused(MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s, datakit::ByteOrder::Little, false,
                                                                              1000000)))
        << "a node count past the data";
    // The largest positive 32-bit count. Multiplied by a node's size in 32 bits it wraps round (x
    // 4 gives 0xFFFFFFFC), so the check against the remaining data has to hold without relying on
    // that product.
    EXPECT_TRUE(Refused(MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s, datakit::ByteOrder::Little, false,
                                                                              0x7FFFFFFF)));
    std::vector<uint8_t> cut = datakit::ObjectEffectPayload(s).Data();
    // Here the node count is as written, but the data stops six bytes early, so the reader has to
    // notice the end itself and not only a bad count.
    cut.resize(cut.size() - 6);
    datakit::PayloadWriter truncated;
    truncated.Bytes(cut);
    EXPECT_TRUE(Refused(MDF_C_TypeObjectEffect, truncated));
    ObjectEffectSettings burst;
    burst.kind = 1;
    std::vector<uint8_t> shortBurst = datakit::ObjectEffectPayload(burst).Data();
    // The same check for kind 1, which goes through a different part of the reader than the
    // dissolve: only the first 20 bytes are kept.
    shortBurst.resize(20);
    datakit::PayloadWriter b;
    b.Bytes(shortBurst);
    EXPECT_TRUE(Refused(MDF_C_TypeObjectEffect, b));
}

// Follows one whole run with both durations at 2. Start gives state 1, and the first frame state 2
// at elapsed 0. Two frames later p = 2/2 and the state is 4. The fade-out then counts q = 0.5, 1
// and 1.5, and only the last is past the end and returns the state to 0.
TEST_F(Effects, DissolveRunsItsStatesWithTheGeneratorsFlags) {
    ObjectEffectSettings s;
    s.duration = 2.0f, s.fadeOutDuration = 2.0f, s.nodes = Chain();
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    // The three bits are set beforehand so that the check after the first frame proves the effect
    // clears them, rather than finding them clear already.
    for (int c = 0; c < 3; ++c) Gen(c)->ul_Flags |= 0x10000 | 0x400000 | 0x800000;
    MDF_ObjectEffect_Start(d, 0);
    EXPECT_EQ(d->st_Dissolve.ul_State, 1u);
    Frame();
    EXPECT_EQ(d->st_Dissolve.ul_State, 2u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Gen(c)->ul_Flags & (0x10000 | 0x400000 | 0x800000), 0u) << c;
    EXPECT_EQ(ActiveSlots(d), 1) << "one slot per branch of the start node";
    EXPECT_TRUE(Gen(0)->ul_Flags & 0x40000) << "the slots emit";
    Frame(); // elapsed 1 of 2
    // Parameter 12 is the progress p, elapsed over duration: 1 / 2. It stays at 1 once the
    // fade-out has begun.
    EXPECT_FLOAT_EQ(MDF_ObjectEffect_ParamGet(d, 12), 0.5f);
    Frame(); // p reaches 1: finishing, then fading out in the same run
    EXPECT_EQ(d->st_Dissolve.ul_State, 4u);
    EXPECT_FLOAT_EQ(MDF_ObjectEffect_ParamGet(d, 12), 1.0f);
    // Finishing sets 0x10000 again, the bit the first frame cleared, next to 0x40000, on all three
    // generators.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Gen(c)->ul_Flags & 0x50000, 0x50000u) << c;
    EXPECT_TRUE(d->st_Dissolve.ul_Flags & MDF_C_Effect_FlickerOff);
    Frame();
    Frame();
    EXPECT_EQ(d->st_Dissolve.ul_State, 4u) << "q = 1 is not past the end";
    Frame();
    EXPECT_EQ(d->st_Dissolve.ul_State, 0u);
    EXPECT_EQ(Gen(2)->ul_Flags & ParticleGen_Flag_Scripted, 0u);
}

TEST_F(Effects, StartingAgainRestartsFromTheStartNode) {
    ObjectEffectSettings s;
    // The level is 255 x p, so with a duration of 255 it equals the elapsed time and the frame
    // delta can be read directly as a level step.
    s.duration = 255.0f, s.nodes = Chain();
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    TIM_gf_FrameDelta = 15.0f;
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    Frame(); // level 15: past node 1, the slot moved on
    // Level 15 lies between node 1 at 10 and its followers at 20, so the slot now starts from node
    // 1.
    EXPECT_EQ(d->st_Dissolve.ast_Slots[0].uc_Node, 1);
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    EXPECT_EQ(d->st_Dissolve.ul_State, 2u);
    EXPECT_EQ(ActiveSlots(d), 1);
    EXPECT_EQ(d->st_Dissolve.ast_Slots[0].uc_Node, 0) << "cleared slots, started at the start node";
    // The frame that takes state 1 to state 2 adds no time. With a delta of 15, an elapsed time
    // carried on or stepped here would not be 0.
    EXPECT_EQ(d->st_Dissolve.f_Elapsed, 0.0f);
}

// Index 0 lets both branches of node 1 grow, 3 admits only node 3 (mask 0x01) and 4 only node 2
// (mask 0x02). With index 0 the first active slot follows the first branch, hence next 2 with two
// slots in use.
TEST_F(Effects, TheMaskIndexChoosesWhichBranchesGrow) {
    struct Case {
        int32_t index;
        int slots;
        uint8_t next; // of the first active slot
    } cases[] = {{0, 2, 2}, {3, 1, 3}, {4, 1, 2}};
    for (const Case &c : cases) {
        ObjectEffectSettings s;
        s.duration = 255.0f, s.nodes = Chain();
        MDF_tdst_ObjectEffectData *d = Dissolve(s);
        MDF_ObjectEffect_MaskSet(d, c.index);
        // The first frame counts as level 0 and the second as 11, just past node 1's level of 10,
        // so the branching has happened but neither branch has reached its end at 20.
        TIM_gf_FrameDelta = 11.0f;
        MDF_ObjectEffect_Start(d, 0);
        Frame();
        Frame(); // level 11: node 1 reached
        EXPECT_EQ(ActiveSlots(d), c.slots) << "mask index " << c.index;
        for (const MDF_tdst_EffectSlot &slot : d->st_Dissolve.ast_Slots)
            if (slot.uc_Flags & 1) {
                EXPECT_EQ(slot.uc_Next, c.next) << "mask index " << c.index;
                break;
            }
        // The cases share one owner, so each has to take its effect off again, or Frame would run
        // the old and the new one on the same carriers. Unlinking comes first so that the chain
        // does not keep a pointer to freed data.
        MDF_tdst_Modifier *m = MDF_GetChain(owner);
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
    }
}

TEST_F(Effects, SlotsMoveAlongTheBonesAndReadTheirValues) {
    ObjectEffectSettings s;
    s.duration = 255.0f, s.nodes = Chain();
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    TIM_gf_FrameDelta = 5.0f;
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    Frame(); // level 5 of node 0 (0) to node 1 (10): halfway from bone 0 to bone 1
    const MDF_tdst_EffectSlot &slot = d->st_Dissolve.ast_Slots[0];
    mdftest::ExpectNear(slot.st_Pos, {0.5f, 0, 0});
    EXPECT_FLOAT_EQ(slot.f_Value, 1.5f);
    EXPECT_FLOAT_EQ(Gen(0)->af_Params[ParticleGen_ShapeSize1], 1.5f) << "parameter 1 is the slot's value";
    mdftest::ExpectNear(carriers[0]->pst_Matrices->T, {0.5f, 0, 0});
}

TEST_F(Effects, ALevelOffsetOf255PlacesCarrierCInTheFirstDissolvingFrame) {
    ObjectEffectSettings s;
    // Although the dissolve lasts 10, the offset alone lifts level 0 to 255, the top of the range,
    // so carrier C's turn comes in the very first frame.
    s.duration = 10.0f, s.nodes = Chain(), s.levelOffset = 255;
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    OBJ_tdst_GameObject *target = Make(mdftest::kOwnerIdentity, {3, 4, 5});
    // The target is given before the start, because the placement happens in the first frame after
    // it.
    MDF_ObjectEffect_ObjectSet(d, target);
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    ParticleGenerator *c = Gen(2);
    EXPECT_TRUE(c->ul_Flags & ParticleGen_Flag_Scripted);
    EXPECT_EQ(c->pst_ReferenceObject, target);
    EXPECT_EQ(c->uc_MotionMode, 1);
    // The target's matrix: the placement's type word is 0.
    mdftest::ExpectNear(c->st_ReferenceMatrix.T, {3, 4, 5});
    EXPECT_EQ(c->ul_Flags & 0x100000, 0u);
    MATH_tdst_Matrix placement = MATH_IdentityMatrix;
    placement.T = {7, 0, 0};
    // The type word decides which matrix is used. At 0 the target's own matrix was taken; marked
    // as a translation, the given placement wins, so x has to be 7 and not the target's 3.
    placement.lType = MATH_Ci_Translation;
    MDF_ObjectEffect_MatrixSet(d, &placement);
    // The first run left this flag set. Clearing it puts the generator back to its state before
    // placement, so the second run has to place it again.
    c->ul_Flags &= ~ParticleGen_Flag_Scripted;
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    mdftest::ExpectNear(c->st_ReferenceMatrix.T, {7, 0, 0});
}

// The effect finds the shadow modifier on the same object and scales its colour by 1 - p. With a
// duration of 4 the frames give p = 0, 1/4 and so on: 200 at first, then 150 (0x96), and 0 once p
// reaches 1.
TEST_F(Effects, TheShadowDimsToNothing) {
    datakit::ShadowPayloadFields shadowFields;
    // One byte in the payload. The loaded colour repeats it in all four channels, which is why the
    // checks compare whole words of equal bytes.
    shadowFields.colour = 0xC8;
    ObjectEffectSettings s;
    s.duration = 4.0f;
    const std::vector<uint8_t> list = datakit::ModifierListBuilder()
                                          .Add(MDF_C_TypeShadow, 0, datakit::ShadowPayload(shadowFields))
                                          .Add(MDF_C_TypeObjectEffect, 0, datakit::ObjectEffectPayload(s))
                                          .Bytes();
    LOA_tdst_Cursor cursor = LOA_Cursor(list.data(), uint32_t(list.size()));
    // Both modifiers are loaded as one list straight into the owner's chain. The check after it is
    // an ASSERT because the lines that follow use the found shadow without a null test.
    MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers), &cursor, 1, owner);
    ASSERT_FALSE(cursor.b_Failed);
    auto *shadow = static_cast<MDF_tdst_ShadowData *>(MDF_FindModifier(owner, MDF_C_TypeShadow, 1, 0)->p_Data);
    // There is a single effect on the chain, so the look-up finds it whatever identifier it holds,
    // by way of the fallback to the last one.
    MDF_tdst_ObjectEffectData *d = MDF_ObjectEffect_Find(owner, 0);
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    EXPECT_EQ(shadow->ul_Colour, 0xC8C8C8C8u);
    Frame();
    EXPECT_EQ(shadow->ul_Colour, 0x96969696u) << "200 x 3/4";
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(shadow->ul_Colour, 0u);
}

TEST_F(Effects, ParametersFlagsAndTheirNumbers) {
    ObjectEffectSettings s;
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    // Pairs each script number with the field it must reach, by member pointer. The numbers are a
    // fixed interface for scripts, so reordering fields must not change them. Number 5 is not in
    // the table, and 12 is tested apart because it is computed and not stored.
    const struct {
        int32_t number;
        float MDF_tdst_EffectDissolve::*field;
    } params[] = {{0, &MDF_tdst_EffectDissolve::f_Duration},     {1, &MDF_tdst_EffectDissolve::f_FadeOutDuration},
                  {2, &MDF_tdst_EffectDissolve::f_GlowRise},     {3, &MDF_tdst_EffectDissolve::f_GlowHold},
                  {4, &MDF_tdst_EffectDissolve::f_StoredValue},  {6, &MDF_tdst_EffectDissolve::f_FadeTime},
                  {7, &MDF_tdst_EffectDissolve::f_FlickerSpeed}, {8, &MDF_tdst_EffectDissolve::f_FlickerAmplitude},
                  {9, &MDF_tdst_EffectDissolve::f_FlickerOffset}, {10, &MDF_tdst_EffectDissolve::f_FadeInTime},
                  {11, &MDF_tdst_EffectDissolve::f_GlowScale}};
    for (const auto &p : params) {
        // Every number gets a different value, 40 + number, so two numbers that share or swap a
        // field show up.
        MDF_ObjectEffect_ParamSet(d, p.number, 40.0f + float(p.number));
        EXPECT_EQ(d->st_Dissolve.*p.field, 40.0f + float(p.number)) << p.number;
        EXPECT_EQ(MDF_ObjectEffect_ParamGet(d, p.number), 40.0f + float(p.number)) << p.number;
    }
    MDF_ObjectEffect_ParamSet(d, 12, 0.5f);
    EXPECT_EQ(MDF_ObjectEffect_ParamGet(d, 12), 0.0f) << "12 is read only";
    // Listed in the order of the script's flag numbers: entry 0 is flag 0, and so on.
    const uint32_t bits[3] = {MDF_C_Effect_AlphaThreshold, MDF_C_Effect_NoFloor, MDF_C_Effect_NoPlacement};
    for (int32_t flag = 0; flag < 3; ++flag) {
        MDF_ObjectEffect_FlagSet(d, flag, 1);
        EXPECT_TRUE(d->st_Dissolve.ul_Flags & bits[flag]) << flag;
        MDF_ObjectEffect_FlagSet(d, flag, 0);
        EXPECT_FALSE(d->st_Dissolve.ul_Flags & bits[flag]) << flag;
    }
    // Actions 1 and 4 share the glow state and 2 and 3 the fade state, so a later action overrides
    // an earlier one even when no frame has run in between.
    const struct {
        int32_t action;
        uint32_t MDF_tdst_EffectDissolve::*state;
        uint32_t value;
    } starts[] = {{0, &MDF_tdst_EffectDissolve::ul_State, 1},
                  {1, &MDF_tdst_EffectDissolve::ul_GlowState, 1},
                  {2, &MDF_tdst_EffectDissolve::ul_FadeState, 1},
                  {3, &MDF_tdst_EffectDissolve::ul_FadeState, 3},
                  {4, &MDF_tdst_EffectDissolve::ul_GlowState, 4}};
    for (const auto &st : starts) {
        MDF_ObjectEffect_Start(d, st.action);
        EXPECT_EQ(d->st_Dissolve.*st.state, st.value) << st.action;
    }
}

TEST_F(Effects, GlowAndFadeTimersRunTheirStates) {
    ObjectEffectSettings s;
    s.glowRise = 2.0f, s.glowHold = 1.0f, s.glowScale = 4.0f, s.fadeTime = 2.0f, s.fadeInTime = 2.0f;
    // Without amplitude the flicker adds nothing, so the intensity can be compared with exact
    // figures.
    s.flickerAmplitude = 0.0f;
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    MDF_tdst_EffectDissolve &e = d->st_Dissolve;
    MDF_ObjectEffect_Start(d, 1);
    Frame();
    EXPECT_EQ(e.ul_GlowState, 2u);
    // The glow counts its first frame as elapsed 1, unlike the dissolve and the fades, whose first
    // frame counts as 0. The level is 1/2 and the intensity 1 - (2 / 4) x 0.5 = 0.75.
    EXPECT_FLOAT_EQ(e.f_GlowLevel, 0.5f);
    EXPECT_FLOAT_EQ(e.f_Intensity, 0.75f) << "F = 1 - (rise / scale) x level, no flicker amplitude";
    Frame();
    EXPECT_EQ(e.ul_GlowState, 3u);
    Frame();
    EXPECT_EQ(e.ul_GlowState, 3u) << "hold elapsed 0 after the rise";
    EXPECT_EQ(e.f_Intensity, 0.0f);
    Frame();
    EXPECT_EQ(e.ul_GlowState, 4u);
    Frame();
    EXPECT_FLOAT_EQ(e.f_GlowLevel, 0.5f);
    Frame();
    Frame();
    EXPECT_EQ(e.ul_GlowState, 0u);
    EXPECT_EQ(e.f_GlowLevel, 0.0f);
    MDF_ObjectEffect_Start(d, 2);
    Frame();
    EXPECT_FLOAT_EQ(e.f_Intensity, 1.0f) << "fade out starts at full";
    Frame();
    EXPECT_FLOAT_EQ(e.f_Intensity, 0.5f);
    // Fading in while the fade-out stands at 0.5 does not carry on from there: it begins at 0 and
    // then climbs to 0.5 and 1.
    MDF_ObjectEffect_Start(d, 3);
    Frame();
    EXPECT_FLOAT_EQ(e.f_Intensity, 0.0f);
    Frame();
    Frame();
    EXPECT_EQ(e.ul_FadeState, 0u);
    EXPECT_FLOAT_EQ(e.f_Intensity, 1.0f);
    MDF_ObjectEffect_FlagSet(d, 0, 0);
    // Set directly in the word, since the three script flags tested above do not include it. It
    // overrides everything else: the fade has ended at full intensity, yet the result is 0.
    e.ul_Flags |= MDF_C_Effect_FlickerOff;
    Frame();
    EXPECT_EQ(e.f_Intensity, 0.0f) << "flicker off";
}

// Drives the burst through Apply and the script clock rather than the frame delta. A trigger makes
// each filled generator slot add one instance at the host's position plus that slot's offset, and
// the trigger is then used up.
TEST_F(Effects, BurstAddsAnInstancePerGeneratorAndClearsTheVisualBitAfterItsDelay) {
    OBJ_tdst_GameObject *host = carriers[2];
    host->pst_Matrices->T = {10, 0, 0};
    ObjectEffectSettings s;
    s.kind = 1, s.delay = 0.5f;
    MDF_tdst_ObjectEffectData *d = Data(Load(host, MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s)));
    d->st_Burst.apst_Generator[0] = carriers[0];
    // Slots 1 and 2 stay empty on purpose: the burst has to skip them and still reach slot 3,
    // using offset 3 and not the offset of the second generator found.
    d->st_Burst.apst_Generator[3] = carriers[1];
    d->st_Burst.ast_Offset[3] = {0, 0, 2};
    MDF_ReinitAll(host);
    EXPECT_TRUE(OBJ_pst_GetVisual(host)->ul_VisualFlags & 0x08) << "the reset sets the bit";
    MDF_tdst_Modifier *m = MDF_GetChain(host);
    MDF_ObjectEffect_Start(d, 0);
    // Not 0, because f_BurstTime goes back to 0 when the delay is over; a burst at time 0 could
    // not be told from none.
    g_scriptTime = 3.0f;
    m->pst_Type->pfn_Apply(m, nullptr);
    ASSERT_EQ(AddedInstances(carriers[0]).size(), 1u);
    mdftest::ExpectNear(AddedInstances(carriers[0])[0], {10, 0, 0});
    ASSERT_EQ(AddedInstances(carriers[1]).size(), 1u);
    mdftest::ExpectNear(AddedInstances(carriers[1])[0], {10, 0, 2});
    EXPECT_EQ(d->st_Burst.ul_Trigger, 0u);
    m->pst_Type->pfn_Apply(m, nullptr);
    EXPECT_TRUE(OBJ_pst_GetVisual(host)->ul_VisualFlags & 0x08) << "the delay has not passed";
    // 3.6 - 3.0 = 0.6, past the delay of 0.5. The visual bit is cleared and the burst time returns
    // to 0.
    g_scriptTime = 3.6f;
    m->pst_Type->pfn_Apply(m, nullptr);
    EXPECT_FALSE(OBJ_pst_GetVisual(host)->ul_VisualFlags & 0x08);
    EXPECT_EQ(d->st_Burst.f_BurstTime, 0.0f);
    EXPECT_EQ(AddedInstances(carriers[0]).size(), 1u) << "no trigger, no burst";
    MDF_ObjectEffect_Start(d, 7);
    EXPECT_EQ(d->st_Burst.ul_Trigger, 1u) << "any action triggers a burst";
}

TEST_F(Effects, ACopyOfADissolveOwnsPrivateCarriersRemovedWithIt) {
    ObjectEffectSettings s;
    s.nodes = Chain();
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    OBJ_tdst_GameObject *other = Owner();
    // Passing existing data as the source makes a run-time copy. It shares the source's node
    // array, so the source must outlive it, but it gets carriers and generators of its own;
    // otherwise two effects would move the same emitters.
    MDF_tdst_Modifier *copy = MDF_Create(other, MDF_C_TypeObjectEffect, d);
    MDF_tdst_ObjectEffectData *c = Data(copy);
    EXPECT_EQ(c->ul_CopyFlags & 1, 1u);
    EXPECT_EQ(c->st_Dissolve.dst_Nodes, d->st_Dissolve.dst_Nodes) << "the nodes stay the source's";
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(c->st_Dissolve.apst_Carrier[i], nullptr);
        EXPECT_NE(c->st_Dissolve.apst_Carrier[i], carriers[i]);
        // Control flag 0x10000000 is set on each carrier made for the copy.
        EXPECT_TRUE(c->st_Dissolve.apst_Carrier[i]->ul_ControlFlags & 0x10000000);
        EXPECT_NE(Particle_GetGenerator(c->st_Dissolve.apst_Carrier[i]), Gen(i)) << "a private generator";
    }
    // The copy goes before its owner and while the source still holds the shared nodes. It has to
    // take its private carriers with it.
    MDF_Destroy(copy);
    OBJ_GameObject_Remove(other);
    WOR_FlushDeferredDestroys(1); // the run-time copies' visuals wait for the frames in flight
    // The fixture's block count shows the carriers and their generators gone.
}

TEST_F(Effects, LookUpByIdentifierFallsBackToTheLastOne) {
    datakit::ModifierListBuilder list;
    // The identifiers are in list order, so 9 is the last in the chain and the one an unknown
    // identifier falls back to.
    for (uint32_t id : {5u, 6u, 9u}) {
        ObjectEffectSettings s;
        s.id = id, s.kind = 2;
        list.Add(MDF_C_TypeObjectEffect, 0, datakit::ObjectEffectPayload(s));
    }
    const std::vector<uint8_t> bytes = list.Bytes();
    LOA_tdst_Cursor cursor = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
    MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers), &cursor, 1, owner);
    EXPECT_EQ(MDF_ObjectEffect_Find(owner, 6)->ul_Id, 6u);
    EXPECT_EQ(MDF_ObjectEffect_Find(owner, 1)->ul_Id, 9u) << "no match: the last type-28 modifier";
    EXPECT_EQ(MDF_ObjectEffect_Find(carriers[0], 6), nullptr);
    EXPECT_EQ(MDF_ObjectEffect_Find(nullptr, 6), nullptr);
    // Null data is accepted by the setter, and the getter answers 0. A script can therefore pass
    // on the result of a failed look-up without testing it.
    MDF_ObjectEffect_ParamSet(nullptr, 0, 1.0f);
    EXPECT_EQ(MDF_ObjectEffect_ParamGet(nullptr, 12), 0.0f);
}

} // namespace

namespace {

// The owner's multi-material: four single materials, each with one layer.
struct EffectMaterials : Effects {
    // The materials, layers and pointer list are plain members, not allocated. The engine only
    // borrows them, so they must never be freed through the owner.
    Material subs[4]{};
    MaterialLayer layers[4]{};
    GraphicObject *list[4]{};
    MultiMaterial multi{};

    EffectMaterials() {
        for (int i = 0; i < 4; ++i) {
            GraphicObject_Init(&subs[i].st_Header, GRO_C_TypeMaterial);
            layers[i].w_Texture = -1;
            subs[i].pst_FirstLayer = &layers[i];
            list[i] = &subs[i].st_Header;
        }
        GraphicObject_Init(&multi.st_Header, GRO_C_TypeMultiMaterial);
        multi.l_NumberOfSubMaterials = 4;
        multi.dpst_SubMaterials = list;
        // The owner is made without a visual. Adding the identity flag gives it one, so this has
        // to come before the visual is fetched.
        OBJ_ChangeIdentityFlags(owner, owner->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, owner->ul_IdentityFlags);
        OBJ_pst_GetVisual(owner)->pst_Material = &multi.st_Header;
    }
    // Detaches the material first. This body runs before the members go and before the base
    // fixture takes the owner apart, so the visual is never left pointing at dead members.
    ~EffectMaterials() override { OBJ_pst_GetVisual(owner)->pst_Material = nullptr; }
    // The alpha reference is the top byte of ul_Anim; the lower 24 bits hold something else and
    // have to survive the effect.
    uint32_t AlphaRef(int i) const { return layers[i].ul_Anim >> 24; }
};

TEST_F(EffectMaterials, TheDissolveRaisesTheLayersAlphaReferenceAndSwitchesThemOffAtTheEnd) {
    ObjectEffectSettings s;
    s.duration = 2.0f, s.subMaterial1 = 0;
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    // Gives one layer non-zero lower bits, to show that only the top byte is rewritten.
    layers[2].ul_Anim = 0x00001234u;
    MDF_ObjectEffect_Start(d, 0);
    Frame();
    Frame(); // p = 0.5
    for (int i = 0; i < 4; ++i) {
        // 255 x 0.5 = 127.5, cut to 127. All four layers have to follow, although the settings
        // name sub-material 0.
        EXPECT_EQ(AlphaRef(i), 127u) << i;
        EXPECT_TRUE(layers[i].ul_Flags & 0x10) << i;
        EXPECT_FALSE(layers[i].ul_Flags & MAT_C_Layer_Inactive) << i;
    }
    EXPECT_EQ(layers[2].ul_Anim & 0xFFFFFFu, 0x1234u) << "the rest of the word stays";
    Frame(); // p = 1: finishing
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AlphaRef(i), 255u) << i;
        EXPECT_TRUE(layers[i].ul_Flags & MAT_C_Layer_Inactive) << i;
    }
}

TEST_F(EffectMaterials, TheIntensityLightsTheMarkedLayersFromTheSecondSubMaterialOn) {
    ObjectEffectSettings s;
    s.fadeInTime = 2.0f;
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    for (MaterialLayer &l : layers) l.ul_Flags = MAT_C_Layer_RenderFlag100, l.uw_Params = 0x0123;
    // The first frame counts as 0, so three frames give an intensity of 0, 0.5 and 1.
    MDF_ObjectEffect_Start(d, 3); // fade in: F rises from 0 to 1 over two seconds
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(d->st_Dissolve.f_Intensity, 1.0f);
    EXPECT_FALSE(layers[0].ul_Flags & MAT_C_Layer_OwnAlpha) << "the first sub-material is left alone";
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(layers[i].ul_Flags & MAT_C_Layer_OwnAlpha) << i;
        // The intensity fills the top five bits, 31 (0xF800) at full, and the lower 11 bits keep
        // 0x0123. With the flicker off those five bits fall to 0 and the plain 0x0123 is left.
        EXPECT_EQ(layers[i].uw_Params, 0xF800 | 0x0123) << i;
    }
    layers[3].ul_Flags = 0;
    layers[3].uw_Params = 0;
    d->st_Dissolve.ul_Flags |= MDF_C_Effect_FlickerOff;
    Frame();
    EXPECT_EQ(layers[1].uw_Params, 0x0123) << "no intensity";
    EXPECT_EQ(layers[3].uw_Params, 0) << "an unmarked layer is left alone";
}

} // namespace

namespace {

// The lit colour: the ground colour under the owner (its reference light's)
// times the base colour, channel by channel, into the owner's material.
TEST_F(Effects, TheLitColourIsTheGroundsColourTimesTheBase) {
    // Registers the light type only if no earlier test has, so the tests can run in any order or
    // alone.
    if (!GFX_gast_TypeTable[GRO_C_TypeLight].pfn_Load) Light_Register();
    Light *light = Light_Create();
    light->ul_Color = 0x00204080u;
    OBJ_tdst_Extended lightExtended{};
    lightExtended.pst_Light = light;
    MATH_tdst_Matrix lightMatrix = MATH_IdentityMatrix;
    OBJ_tdst_GameObject ground{};
    ground.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_ExtendedObject;
    ground.pst_Extended = &lightExtended;
    ground.pst_Matrices = &lightMatrix;

    Material material{};
    GraphicObject_Init(&material.st_Header, GRO_C_TypeMaterial);
    material.ul_Diffuse = 0xFFFFFFFFu;
    OBJ_ChangeIdentityFlags(owner, owner->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, owner->ul_IdentityFlags);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    visual->pst_Material = &material.st_Header;
    // With a reference light set on the owner's visual, its colour is used directly and no ground
    // has to be found in a world.
    visual->pst_RefObject = &ground;
    ObjectEffectSettings s;
    s.kind = 3, s.baseColour = 0x80FFFF80u;
    Load(owner, MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s));
    Frame();
    // From the top byte down: 0 stays 0; 0x20 x 0xFF / 256 = 31 (0x1F); 0x40 x 0xFF / 256 = 63
    // (0x3F); 0x80 x 0x80 / 256 = 64 (0x40). Fractions are cut off.
    EXPECT_EQ(material.ul_Diffuse, 0x001F3F40u) << "0x00204080 x 0x80FFFF80 / 256 per channel";
    // The material and the ground object are locals of this test, while the owner lives on in the
    // fixture, so both pointers have to be cleared before returning.
    visual->pst_Material = nullptr;
    visual->pst_RefObject = nullptr;
    Mem_Free(light);
}

// The lights at the owner take the light mask of the ground object's visual
// when the ground search finds one (the owner's own mask plays no part), and
// keep the mask the record holds when the owner has a reference light of its
// own. A lamp of group 2 stands beside the owner; the ground's light is
// 0x00204080 and the lamp adds 0x00100000.
TEST_F(Effects, TheLitColourTakesTheGroundVisualsLightMaskElseKeepsItsOwn) {
    if (!GFX_gast_TypeTable[GRO_C_TypeLight].pfn_Load) Light_Register();
    // A light together with the object that carries it. The object points at the struct's own
    // members, so an instance must stay where it was built and not be copied.
    struct LightObject {
        Light *light = Light_Create();
        MATH_tdst_Matrix matrix = MATH_IdentityMatrix;
        OBJ_tdst_Extended extended{};
        OBJ_tdst_GameObject object{};
        LightObject(uint32_t flags, uint32_t colour) {
            light->ul_Flags = flags;
            light->ul_Color = colour;
            // The lamp stands one unit from the lit object, inside the near distance of 2, and so
            // adds its full 0x10.
            light->f_Near = 2.0f;
            light->f_Far = 10.0f;
            extended.pst_Light = light;
            object.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_ExtendedObject;
            object.pst_Extended = &extended;
            object.pst_Matrices = &matrix;
        }
        ~LightObject() { Mem_Free(light); }
    } groundLight(0x1, 0x00204080u), lamp(0x02000000, 0x00100000u);
    lamp.matrix.T = {0, 0, 1};
    LightList_Init(&display->st_Lights, 4);
    LightList_Add(&display->st_Lights, &lamp.object);
    WOR_tdst_World *world = WOR_World_Create("lit", 8, true);
    display->pst_World = world;

    constexpr uint32_t Visu = OBJ_C_IdentityFlag_Visu;
    OBJ_tdst_GameObject *ground = Make(mdftest::kOwnerIdentity | Visu, {0, 0, -1});
    // The ground carries the reference light itself, so when the lit object has none, the ground
    // search supplies both the colour and the mask.
    OBJ_pst_GetVisual(ground)->pst_RefObject = &groundLight.object;
    OBJ_tdst_GameObject *lit = Make(mdftest::kOwnerIdentity | Visu | mdftest::H, {0, 0, 0}, ground);
    lit->uc_StatusFlags |= 0x1; // a state of its own: its father is its ground
    Material material{};
    GraphicObject_Init(&material.st_Header, GRO_C_TypeMaterial);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(lit);
    visual->pst_Material = &material.st_Header;
    ObjectEffectSettings s;
    s.kind = 3, s.baseColour = 0x00FFFFFFu;
    MDF_tdst_EffectLit &data = Data(Load(lit, MDF_C_TypeObjectEffect, datakit::ObjectEffectPayload(s)))->st_Lit;

    // 0x20, 0x40 and 0x80 times 255 / 256 cut down to 0x1F, 0x3F and 0x7F. The lamp raises the
    // first to 0x30, which becomes 0x2F.
    constexpr uint32_t kGroundOnly = 0x001F3F7Fu, kWithLamp = 0x002F3F7Fu; // x 255 / 256 per channel
    struct Case {
        const char *name;
        bool ownReference;
        // Exclusion masks with one bit per light group: the lamp's group 2 is 0x04, and 0x08 shuts
        // out group 3 only. The second case sets the lamp's bit in the object's own mask and in
        // the record, and the lamp must still count, because the ground's mask replaces the
        // record's.
        uint8_t groundMask, ownMask, recordMask;
        uint32_t diffuse;
        uint8_t maskAfter;
    } cases[] = {
        {"the ground's mask shuts the lamp's group out", false, 0x04, 0x00, 0x00, kGroundOnly, 0x04},
        {"the ground's mask shuts another group out", false, 0x08, 0x04, 0x04, kWithLamp, 0x08},
        {"a reference light of its own: the record's mask stays", true, 0x00, 0x00, 0x04, kGroundOnly, 0x04},
        {"a reference light of its own, an open record mask", true, 0x04, 0x04, 0x00, kWithLamp, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_pst_GetVisual(ground)->uc_LightExclusionMask = c.groundMask;
        visual->uc_LightExclusionMask = c.ownMask;
        // This switches between the two paths: a null reference sends the effect to the ground
        // search, while a set one skips it and leaves the record's mask as it was.
        visual->pst_RefObject = c.ownReference ? &groundLight.object : nullptr;
        // Drops the colour state left by the case before, which would otherwise mix into this one.
        visual->st_RefBlock = {};
        visual->st_RefBlock.ul_Flags = OBJ_C_RefFlag_Recompute; // the colour taken at once, not blended in
        data.uc_LightMask = c.recordMask;
        material.ul_Diffuse = 0;
        Frame(lit);
        EXPECT_EQ(material.ul_Diffuse, c.diffuse);
        EXPECT_EQ(data.uc_LightMask, c.maskAfter);
    }
    visual->pst_Material = nullptr;
    visual->pst_RefObject = nullptr;
    OBJ_pst_GetVisual(ground)->pst_RefObject = nullptr;
    // The display lets go of the world before it is destroyed. The light list is freed while the
    // two lights still exist, as they go only at the end of the scope.
    display->pst_World = nullptr;
    WOR_World_Destroy(world);
    LightList_Free(&display->st_Lights);
}

} // namespace

namespace {

// Device requests as pairs of number and argument. Global because the driver's hook is a plain
// function pointer, like the script clock.
std::vector<std::pair<uint32_t, intptr_t>> g_requests;

// The glow fades the saved palette of sub-material 1's texture towards the
// tint by its level and asks the device to refresh it; at level 0 the saved
// colours are back.
TEST_F(EffectMaterials, TheGlowFadesThePaletteTowardsTheTintAndBack) {
    TEX_List_Init();
    const int16_t texture = TEX_List_AddTexture(100, false);
    TEX_List_GetTexture(texture)->uw_Flags |= TEX_C_Paletted;
    const int16_t palette = TEX_List_AddPalette(1100, false);
    TEX_tdst_Palette *p = TEX_List_GetPalette(palette);
    p->uc_Flags = TEX_C_Palette16 | TEX_C_PaletteFromFile | TEX_C_PaletteOwnsColors;
    // 16 colours of 4 bytes each, the same 64 bytes the saved copy has to report.
    p->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(64));
    for (int i = 0; i < 16; ++i) p->p_Colors[i] = 0x80FFFFFFu; // white, half alpha
    p->p_Colors[1] = 0x40000000u;                              // black
    TEX_List_SetPalette(texture, palette);
    // Layer 1 belongs to sub-material 1, the one the settings name, and this is how the effect
    // gets to the texture and its palette.
    layers[1].w_Texture = texture;
    display->st_Driver.Request = [](uint32_t id, intptr_t argument) -> intptr_t {
        g_requests.emplace_back(id, argument);
        return 0;
    };
    g_requests.clear();

    ObjectEffectSettings s;
    s.subMaterial1 = 1, s.glowRise = 2.0f, s.glowHold = 1.0f, s.glowWidth = 0.0f, s.tint = 0x00FF0000u;
    MDF_tdst_ObjectEffectData *d = Dissolve(s);
    MDF_ObjectEffect_Start(d, 1);
    Frame(); // level 0.5: D = 0.5
    ASSERT_NE(d->st_Dissolve.apul_Palette[0], nullptr) << "the palette was saved";
    EXPECT_EQ(d->st_Dissolve.aul_PaletteBytes[0], 64u);
    // The fade changes the three colour channels only; the alpha byte is put back from the saved
    // colour, 0x80 here and 0x40 for the black entry.
    EXPECT_EQ(p->p_Colors[0], (Color_Lerp(0x80FFFFFFu, 0x00FF0000u, 0.5f) & 0xFFFFFFu) | 0x80000000u)
        << "white, brightness 1: halfway to the tint, its own alpha kept";
    // The target is the tint scaled by the saved colour's own brightness. For black that is 0, so
    // a dark entry stays dark and does not turn red.
    EXPECT_EQ(p->p_Colors[1], (Color_Lerp(0x40000000u, 0u, 0.5f) & 0xFFFFFFu) | 0x40000000u)
        << "black, brightness 0: halfway to black";
    ASSERT_FALSE(g_requests.empty());
    EXPECT_EQ(g_requests.back().first, 22u);
    EXPECT_EQ(g_requests.back().second, palette);
    MDF_ObjectEffect_Start(d, 4); // the glow falls
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(d->st_Dissolve.ul_GlowState, 0u);
    // The colours are worked out from the saved palette and not from the last faded one, so no
    // rounding builds up and level 0 gives back the exact values.
    EXPECT_EQ(p->p_Colors[0], 0x80FFFFFFu) << "level 0: the saved colours";
    EXPECT_EQ(p->p_Colors[1], 0x40000000u);
    layers[1].w_Texture = -1;
    display->st_Driver.Request = nullptr;
    // The effect is destroyed here and not with the owner, because it works on a palette of the
    // texture list, which is closed right after.
    MDF_tdst_Modifier *m = MDF_GetChain(owner);
    MDF_Unlink(owner, m);
    MDF_Destroy(m); // the palette copies go with the modifier
    TEX_List_Close();
}

} // namespace
