// Particle sources and voice lists: payloads, the generator driven from the
// owner's drawn vertices, and the voice lists' registration with the voice
// manager.
#include <gtest/gtest.h>

#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFhandover.h"
#include "engine/world_change.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/effects/particle_state.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/handover_writer.h"

namespace mdf_handover_test {

using namespace mdftest;
using datakit::ByteOrder;

constexpr uint32_t kDrawn = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                            OBJ_C_IdentityFlag_Visu;
// The two flags the modifier sets on a generator it takes over; finding neither set shows that the
// generator was left alone.
constexpr uint32_t kDriven = ParticleGen_Flag_NoEmission | ParticleGen_Flag_NoSimulation;

// Sets up two drawn objects: the emitter, whose visual holds a particle generator, and the owner,
// whose visual holds a mesh of one point. A type 30 modifier on the owner links them, and the
// tests read the outcome from the generator's flags and from the particle state on the emitter's
// visual.
struct ParticleSources : ModifierTest {
    ParticleSources() {
        ParticleGen_Register();
        GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
        // With a single point there is only one vertex to emit from, so the place of a new
        // particle can be predicted exactly.
        geometry.l_NbPoints = 1;
        geometry.dst_Point = &stored;
        // Zeroed memory, so the fields not set below start at 0. The fixture owns the block and
        // frees it in its destructor.
        generator = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
        GraphicObject_Init(&generator->st_Header, GRO_C_TypeParticleGenerator);
        generator->l_ParticlesPerInstance = 8;
        generator->l_InstanceCapacity = 1;
        generator->ul_Flags = ParticleGen_Flag_On;
        generator->uc_Shape = 6; // from a vertex of the emitter object's mesh
        generator->f_Rate = 60.0f;
        // Equal limits make the lifetime fixed, and 10 against a frame of 1/30 means that no
        // particle expires during a test.
        generator->af_Params[ParticleGen_LifeMin] = generator->af_Params[ParticleGen_LifeMax] = 10.0f;
        generator->uc_AtlasColumns = generator->uc_AtlasRows = 1;
        generator->l_ImpactSound = -1;
        Matrix_SetIdentity(&generator->st_ReferenceMatrix);
        emitter = Make(kDrawn, {0, 0, 0});
        OBJ_pst_GetVisual(emitter)->pst_GraphicObject = &generator->st_Header;
        owner = Make(kDrawn, {0, 0, 0});
        OBJ_pst_GetVisual(owner)->pst_GraphicObject = &geometry.st_Header;
        // At a rate of 60 this frame length gives 60 / 30 = 2 particles per draw, well inside the
        // capacity of 8.
        TIM_gf_FrameDelta = 1.0f / 30.0f;
        // The engine keeps the address of the member, so a test stops or starts the loop just by
        // changing it. The destructor has to clear the link before the member is gone.
        ENG_gst_AppLinks.pi_LoopRunning = &running;
    }
    ~ParticleSources() override {
        // The visuals let go of their graphic objects first: the generator is freed on the next
        // line and the geometry is a member of this fixture, so neither may stay referenced.
        for (OBJ_tdst_GameObject *o : {emitter, owner}) OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
        Mem_Free(generator);
        TIM_gf_FrameDelta = 0.0f;
        ENG_gst_AppLinks.pi_LoopRunning = nullptr;
    }
    // Loads the modifier with no emitter key and then stores the emitter by hand. Only the flags
    // vary between tests.
    MDF_tdst_Modifier *Source(uint32_t flags) {
        MDF_tdst_Modifier *m = Load(owner, 30, datakit::ParticleSourcePayload({0, flags}));
        static_cast<MDF_tdst_ParticleSourceData *>(m->p_Data)->pst_Emitter = emitter; // as the key loader stores it
        return m;
    }
    // The owner is drawn with its vertex where the deforming modifiers put it.
    void Draw(MDF_tdst_Modifier *m) {
        display->pst_Vertices = &deformed;
        m->pst_Type->pfn_Unapply(m, &geometry);
        // Cleared again because the vertex pointer is valid for the duration of one draw only.
        display->pst_Vertices = nullptr;
    }
    // Reads the emitter's state afresh on each call, since a draw may build it and DropState
    // removes it. The result can be null.
    ParticleState *State() const {
        return static_cast<ParticleState *>(OBJ_pst_GetVisual(emitter)->pst_ParticleData);
    }
    // Destroys the state and clears the pointer, so that a state found after a draw must have been
    // built by that draw.
    void DropState() {
        ParticleState_Destroy(OBJ_pst_GetVisual(emitter)->pst_ParticleData);
        OBJ_pst_GetVisual(emitter)->pst_ParticleData = nullptr;
    }

    // The two positions differ on purpose: a particle at x = 5 came from the drawn vertices, one
    // at x = 0 from the stored mesh.
    MATH_tdst_Vector stored{0, 0, 0}, deformed{5, 0, 0};
    Geometry geometry{};
    ParticleGenerator *generator = nullptr;
    OBJ_tdst_GameObject *emitter = nullptr, *owner = nullptr;
    int32_t running = 1;
};

TEST_F(ParticleSources, payloadsReadSixteenBytesAndNoEmitterDoesNothing) {
    // Both 0 and 0xFFFFFFFF stand for no emitter, in either byte order.
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (uint32_t key : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << (order == ByteOrder::Big ? "big " : "little ") << std::hex << key);
            BIG_gb_SwapBytes = order == ByteOrder::Big;
            uint32_t consumed = 0;
            MDF_tdst_Modifier *m = Load(Make(kOwnerIdentity, {0, 0, 0}), 30,
                                        datakit::ParticleSourcePayload({0x1234, 0x1, key}, order), 0, &consumed);
            EXPECT_EQ(consumed, 16u);
            const auto *d = static_cast<MDF_tdst_ParticleSourceData *>(m->p_Data);
            EXPECT_EQ(d->ul_Value, 0x1234u);
            EXPECT_EQ(d->ul_Flags, 0x1u);
            EXPECT_EQ(d->pst_Emitter, nullptr);
            EXPECT_EQ(m->ul_Flags & MDF_C_Flags_NotInGeometryPass, 0u) << "run right after the owner's draw";
            // Called with a null geometry: without an emitter the function has to return before it
            // looks at the mesh. The generator's untouched emitter object is checked after the
            // loop.
            m->pst_Type->pfn_Unapply(m, nullptr);
        }
    BIG_gb_SwapBytes = false;
    EXPECT_EQ(generator->pst_EmitterObject, nullptr);
    // Three words are 12 bytes, four short of the layout, so the load must be refused.
    EXPECT_TRUE(Refused(30, datakit::PayloadWriter().Word(0).Word(0).Word(0)));
}

TEST_F(ParticleSources, aStoppedLoopPreparesTheGeneratorButEmitsNothing) {
    running = 0;
    // The old state goes first, and the triangle flag is set beforehand, so that both the building
    // of a state and the clearing of that flag are the work of the draw below.
    DropState();
    generator->ul_Flags |= ParticleGen_Flag_OnTriangles;
    Draw(Source(0));
    EXPECT_EQ(generator->pst_EmitterObject, owner);
    EXPECT_EQ(generator->ul_Flags & (kDriven | ParticleGen_Flag_OnTriangles), kDriven) << "not on the surface";
    ASSERT_NE(State(), nullptr) << "built for the generator";
    // The stamps must agree, which ties the new state to the generator's present settings.
    EXPECT_EQ(State()->l_Stamp, generator->l_ChangeStamp);
    ASSERT_NE(State()->pst_Instances, nullptr);
    EXPECT_EQ(State()->pst_Instances[0].uw_NumParticles, 0);
}

TEST_F(ParticleSources, particlesLeaveTheOwnerWhereItIsDrawn) {
    MDF_tdst_Modifier *m = Source(MDF_C_ParticleSource_Surface);
    // The first draw runs with the loop stopped, so it shows the surface flag reaching the
    // generator without adding particles. That keeps the count after the second draw down to one
    // frame's worth.
    running = 0;
    Draw(m);
    EXPECT_TRUE(generator->ul_Flags & ParticleGen_Flag_OnTriangles);
    running = 1;
    static_cast<MDF_tdst_ParticleSourceData *>(m->p_Data)->ul_Flags = 0;
    Draw(m);
    const ParticleInstance &instance = State()->pst_Instances[0];
    // Must hold before the next line, which reads the first particle.
    ASSERT_EQ(instance.uw_NumParticles, 2) << "60 a second for a thirtieth, once per draw";
    ExpectNear(instance.pst_Particles[0].st_Pos, deformed);
}

TEST_F(ParticleSources, anEmitterWithoutAGeneratorIsLeftAlone) {
    OBJ_pst_GetVisual(emitter)->pst_GraphicObject = &geometry.st_Header;
    // Without this an old state would hide whether the draw built one for a visual that now holds
    // a plain mesh.
    DropState();
    Draw(Source(0));
    EXPECT_EQ(State(), nullptr);
    EXPECT_EQ(generator->ul_Flags & kDriven, 0u);
}

// Voice list modifiers, type 35, register with a single voice manager when they are loaded and
// leave it when they are destroyed. Sound is off unless a test calls SoundOn, and then no manager
// exists.
struct VoiceLists : ModifierTest {
    ~VoiceLists() override {
        CVoiceManager::Destroy();
        SNDITF_SoundOn = 0;
        SNDITF_EditorIdsInUse = 0;
    }
    // Must come before List, because registration happens during the load and the id switch is
    // read there too.
    void SoundOn(bool editorIds) {
        SNDITF_SoundOn = 1;
        SNDITF_SoundDisabled = 0;
        SNDITF_EditorIdsInUse = editorIds;
        voices = CVoiceManager::Create();
    }
    // The payload is 12 fixed bytes and 4 for each id, so two ids take 20 and an empty list takes
    // 12.
    MDF_tdst_Modifier *List(uint32_t id, const std::vector<uint32_t> &ids, ByteOrder order = ByteOrder::Little) {
        uint32_t consumed = 0;
        MDF_tdst_Modifier *m = Load(Make(kOwnerIdentity, {0, 0, 0}), 35, datakit::VoiceListPayload(id, ids, order), 0,
                                    &consumed);
        EXPECT_EQ(consumed, 12 + 4 * ids.size());
        return m;
    }
    static MDF_tdst_VoiceListData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_VoiceListData *>(m->p_Data); }
    static std::vector<uint32_t> Entries(MDF_tdst_Modifier *m) {
        return {Data(m)->pul_Sounds, Data(m)->pul_Sounds + Data(m)->ul_Count};
    }
    // Unlinks before destroying, so that the owner's chain never holds a freed modifier.
    static void Drop(MDF_tdst_Modifier *m) {
        MDF_Unlink(m->pst_GO, m);
        MDF_Destroy(m);
    }
    CVoiceManager *voices = nullptr;
};

TEST_F(VoiceLists, soundOffKeepsTheStoredIdsAndRegistersNothing) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        MDF_tdst_Modifier *m = List(7, {0x11, 0xFFFFFFFF}, order);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw);
        EXPECT_EQ(Data(m)->ul_ListId, 7u);
        EXPECT_EQ(Entries(m), (std::vector<uint32_t>{0x11, 0xFFFFFFFF}));
        EXPECT_EQ(Data(m)->ul_Registered, 0u);
        Drop(m);
    }
    BIG_gb_SwapBytes = false;
    // The payload claims two ids but carries one.
    EXPECT_TRUE(Refused(35, datakit::VoiceListPayload(7, {0x11}, ByteOrder::Little, 2))) << "a count past the data";
}

// With the switch off, the ids are looked up and both become 0, as there is no sound project to
// find them in, and the list reports that it has no bank. With the switch on, the stored ids stay
// as they are and the bank counts as not loaded yet.
TEST_F(VoiceLists, idsAreResolvedUnlessTheEditorIdSwitchIsSet) {
    struct Case {
        bool editorIds;
        std::vector<uint32_t> entries;
        int bankState;
    } cases[] = {
        {false, {0, 0}, CVoiceManager::NoBank}, // no sound project: an id it does not hold is 0 too
        {true, {0x11, 0xFFFFFFFF}, CVoiceManager::NotLoaded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editorIds ? "editor ids" : "events");
        SoundOn(c.editorIds);
        MDF_tdst_Modifier *m = List(7, {0x11, 0xFFFFFFFF});
        EXPECT_EQ(Entries(m), c.entries);
        EXPECT_EQ(Data(m)->ul_Registered, 1u);
        const VoiceList *list = voices->FindList(7);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->pst_Owner, m->pst_GO);
        EXPECT_EQ(list->i_Count, 2);
        EXPECT_EQ(list->i_BankState, c.bankState);
        Drop(m);
        EXPECT_EQ(voices->FindList(7), nullptr);
        // Each case needs a manager of its own, created with the other switch setting.
        CVoiceManager::Destroy();
    }
}

// A copy holds the same entries in a separate array, so either side can be destroyed without
// freeing the other's. It is not registered, so destroying it must leave the source's list 7 with
// the manager.
TEST_F(VoiceLists, copiesHaveArraysOfTheirOwnAndRegisterNothing) {
    SoundOn(false);
    MDF_tdst_Modifier *source = List(7, {0x11, 0x12});
    MDF_tdst_Modifier *copy = MDF_Create(source->pst_GO, 35, source->p_Data);
    EXPECT_EQ(Entries(copy), Entries(source));
    EXPECT_NE(Data(copy)->pul_Sounds, Data(source)->pul_Sounds);
    MDF_Destroy(copy);
    EXPECT_NE(voices->FindList(7), nullptr) << "the copy never registered";

    // An empty list has no array at all: the copy must keep a null pointer with its count of 0.
    MDF_tdst_Modifier *empty = List(8, {});
    MDF_tdst_Modifier *emptyCopy = MDF_Create(empty->pst_GO, 35, empty->p_Data);
    EXPECT_EQ(Data(emptyCopy)->ul_Count, 0u);
    EXPECT_EQ(Data(emptyCopy)->pul_Sounds, nullptr);
    MDF_Destroy(emptyCopy);
}

// The refused list reuses id 5, which an earlier list holds. Removal by id alone would take out
// that other list, so the modifier's registered mark has to decide whether there is anything to
// remove.
TEST_F(VoiceLists, aListTheFullManagerRefusedRemovesNoOtherAtDestroy) {
    SoundOn(false);
    std::vector<MDF_tdst_Modifier *> lists;
    for (uint32_t id = 1; id <= uint32_t(CVoiceManager::C_MaxLists); ++id) lists.push_back(List(id, {0xFFFFFFFF}));
    MDF_tdst_Modifier *refused = List(5, {0xFFFFFFFF});
    EXPECT_EQ(Data(refused)->ul_Registered, 0u);
    Drop(refused);
    EXPECT_EQ(voices->ListCount(), CVoiceManager::C_MaxLists);
    EXPECT_NE(voices->FindList(5), nullptr) << "another's list with that id stays";
    // Ids start at 1, so index 4 is the list that registered id 5.
    Drop(lists[4]);
    EXPECT_EQ(voices->FindList(5), nullptr);
}

} // namespace mdf_handover_test
