// The enemy table's small models: the network mover's set-up, copies,
// clean-up and the hero's glow by distance; the removal from an owner's
// list; the looping sound; the track that ends itself.
#include <gtest/gtest.h>

#include <cmath>

#include "LoopSoundLayout.h"
#include "NetworkMoverLayout.h"
#include "NodeListOwnerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "graphics/effects/particle_generator.h"
#include "logic/combat/NetworkMover.h"
#include "logic/combat/SmallModels.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"
#include "support/combat_arena.h"
#include "support/particle_holder.h"
#include "support/sound_script_rig.h"

namespace small_models_test {

using NM = SlotsNetworkMover;
using HV = SlotsVantor;

// Runs the track on the object, as its track would.
int RunOn(OBJ_tdst_GameObject *object, int (*track)()) {
    // A track takes no argument and finds its object through the running context, so the scope
    // must stay open until the track has returned.
    ContextScope scope(object);
    return track();
}

// The mover stands at (2, 3, 0) facing +x, and the positions and sights expected below are derived
// from that. It is created with an empty track list, so a test drives it by calling its functions
// directly or through RunOn.
class SmallModels : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        mover = ModelObject<SlotsNetworkMover>(0, {}, OBJ_C_IdentityFlag_BaseObject);
        Place(mover, {2.0f, 3.0f, 0.0f});
        const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(mover, &sight);
    }
    AI_tdst_Instance *M() const { return Vars(mover); }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject *object) {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(object, &at);
        return at;
    }
    OBJ_tdst_GameObject *mover = nullptr;
};

TEST_F(SmallModels, TheMoverSetsUpWithItsNetworksRootAndTracesWithoutOne) {
    MakeNetwork();
    // A stale reference goes into word 1 first, so that the zeros expected below show that the
    // set-up clears the copies instead of finding them empty already.
    NM::ao_Copies(M(), 1) = AIModel_Ref(hero);
    // The network word holds the network's own reference, while the root read back below is
    // nodes[0]. The set-up therefore has to look the root up and cannot just copy the word.
    NM::mi_Network(M()) = int32_t(Ref32::Of(network).ul_Word);
    ResetTraces();
    RunOn(mover, NetworkMover_SetUpTrack);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(NM::ao_Copies(M(), i), 0u) << i;
    EXPECT_EQ(AIModel_ResolveRef(NM::mo_NetworkRoot(M())), nodes[0]);
    EXPECT_EQ(Traces("NetworkMover : no network"), 0);

    // The second run covers a null network: the root word stays 0 and the trace is written once.
    // The count of 1 depends on the first run having traced nothing.
    NM::mi_Network(M()) = 0;
    NM::mo_NetworkRoot(M()) = 0;
    RunOn(mover, NetworkMover_SetUpTrack);
    EXPECT_EQ(NM::mo_NetworkRoot(M()), 0u);
    EXPECT_EQ(Traces("NetworkMover : no network"), 1);
}

// A live copy is never replaced; a free word gets a copy at the mover, facing
// its sight upright; the clean-up destroys the live copies and frees their words.
TEST_F(SmallModels, CopiesFillOnlyFreeWordsAndTheCleanUpDestroysThem) {
    // Templates go into words 0 and 2 and word 1 gets none, so one call meets three situations: a
    // word already taken, a word without a template, and a free word with one.
    OBJ_tdst_GameObject *first = Template(), *third = Template();
    NM::ao_Templates(M(), 0) = AIModel_Ref(first);
    NM::ao_Templates(M(), 2) = AIModel_Ref(third);
    // The live object stands at (9, 9), away from the mover, and is not made from a template. If
    // word 0 were refilled, the reference would resolve to another object.
    OBJ_tdst_GameObject *live = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {9.0f, 9.0f, 0.0f});
    NM::ao_Copies(M(), 0) = AIModel_Ref(live);
    NetworkMover_fn_SpawnCopies(mover);
    EXPECT_EQ(AIModel_ResolveRef(NM::ao_Copies(M(), 0)), live) << "the live copy stays";
    EXPECT_EQ(NM::ao_Copies(M(), 1), 0u) << "no template";
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(NM::ao_Copies(M(), 2));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, third);
    // The copy's x and y are the mover's 2 and 3, and its sight is the mover's +x, as placed in
    // SetUp.
    EXPECT_NEAR(Pos(copy).x, 2.0f, 1e-5f);
    EXPECT_NEAR(Pos(copy).y, 3.0f, 1e-5f);
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(copy, &sight);
    EXPECT_NEAR(sight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(sight.z, 0.0f, 1e-5f);
    EXPECT_NE(AI_EvalFunc_OBJInWorldTable_C(copy), 0);

    NetworkMover_fn_SpawnCopies(mover);
    EXPECT_EQ(AIModel_ResolveRef(NM::ao_Copies(M(), 2)), copy) << "a second call keeps the copy";

    // The clean-up treats the hand-placed object in word 0 like the spawned copy in word 2:
    // whatever a copy word refers to is destroyed. An object stored there must therefore not be
    // needed elsewhere.
    EXPECT_EQ(RunOn(mover, NetworkMover_CleanUpTrack), AIModel_C_TrackDone);
    EXPECT_TRUE(AI_WasDestroyed(copy));
    EXPECT_TRUE(AI_WasDestroyed(live));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(NM::ao_Copies(M(), i), 0u) << i;
}

// A copy takes the template's skeleton: its own bones under the template's
// shape, its generator (skeleton entry 0) referring to the network's root. The
// template keeps its bones when the clean-up destroys the copy, and both go
// with the world.
TEST_F(SmallModels, ACopysGeneratorRefersToTheNetworksRootAndTheTemplateKeepsItsSkeleton) {
    MakeNetwork();
    NM::mi_Network(M()) = int32_t(Ref32::Of(network).ul_Word);
    // The set-up has to run before the copies are spawned. It stores the network's root, which the
    // spawned copy's generator is then made to refer to, and it also zeroes the copy words.
    RunOn(mover, NetworkMover_SetUpTrack);
    OBJ_tdst_GameObject *source = Template();
    GiveSkeleton(source, {0});
    OBJ_tdst_GameObject *sourceEntry = AI_EvalFunc_FindEntry_C(source, 0);
    ASSERT_NE(sourceEntry, nullptr);
    ParticleGenerator *generator = GiveParticleGenerator(sourceEntry);
    NM::ao_Templates(M(), 0) = AIModel_Ref(source);

    NetworkMover_fn_SpawnCopies(mover);
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(NM::ao_Copies(M(), 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ANI_ObjectAnim(copy)->pst_CurrentShape, ANI_ObjectAnim(source)->pst_CurrentShape) << "the shape kept";
    OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(copy, 0);
    ASSERT_NE(entry, nullptr) << "the copy's skeleton entry 0";
    EXPECT_NE(entry, sourceEntry) << "a bone of its own";
    // The bone belongs to the copy but the generator is the same pointer as the template's.
    // Setting the reference object for a copy therefore changes it for the template and for other
    // copies sharing that generator.
    EXPECT_EQ(Particle_GetGenerator(entry), generator) << "the template's generator, shared";
    EXPECT_EQ(generator->pst_ReferenceObject, nodes[0]) << "the network's root, not the network word";

    EXPECT_EQ(RunOn(mover, NetworkMover_CleanUpTrack), AIModel_C_TrackDone);
    EXPECT_TRUE(AI_WasDestroyed(copy));
    EXPECT_EQ(AI_EvalFunc_FindEntry_C(source, 0), sourceEntry) << "the template's bones stay";
    // The clean-up has freed word 0, so the same template fills it again. This second copy would
    // lack entry 0 if destroying the first one had taken the template's bones along.
    NetworkMover_fn_SpawnCopies(mover);
    OBJ_tdst_GameObject *second = AIModel_ResolveRef(NM::ao_Copies(M(), 0));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(AI_EvalFunc_FindEntry_C(second, 0), nullptr) << "a later copy has its skeleton too";
}

// The glow is linear in the squared distance: (100 - d²) / (100 - 9), held between 0 and 1. At d²
// = 54.5 this gives 45.5 / 91 = 0.5, where a ramp over the plain distance would give about 0.37.
// At 2 units 96 / 91 is cut to 1, and at 14 the negative result becomes 0. A stronger glow already
// present, such as 0.8, is kept, and a hero whose glow is not enabled stays at 0.
TEST_F(SmallModels, TheHerosGlowRisesFromTenUnitsToFullAtThree) {
    struct Case {
        float distance;
        int32_t allowed;
        float before, want;
    } cases[] = {
        {2.0f, 1, 0.0f, 1.0f},          {3.0f, 1, 0.0f, 1.0f}, {std::sqrt(54.5f), 1, 0.0f, 0.5f},
        {std::sqrt(54.5f), 1, 0.8f, 0.8f}, {10.0f, 1, 0.0f, 0.0f}, {14.0f, 1, 0.0f, 0.0f},
        {2.0f, 0, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        // The hero shares the mover's y of 3 and is shifted along x from its 2, so the distance
        // between them is exactly the case's value.
        Place(hero, {2.0f + c.distance, 3.0f, 0.0f});
        HV::b_GlowEnabled(Vars(hero)) = c.allowed;
        HV::f_GlowTimer(Vars(hero)) = c.before;
        NetworkMover_fn_FeedHeroProximity(mover);
        EXPECT_NEAR(HV::f_GlowTimer(Vars(hero)), c.want, 1e-5f);
    }
}

TEST_F(SmallModels, TheOwnersListLosesEveryEntryOfTheObject) {
    OBJ_tdst_GameObject *owner = ModelObject<SlotsNodeListOwner>(0);
    OBJ_tdst_GameObject *a = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {}),
                        *b = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {});
    AI_tdst_Instance *list = Vars(owner);
    // The object's reference stands first, in the middle and last, so a removal that stopped at
    // the first match or missed an end would show. Empty words, the code 1 and the hero's
    // reference lie between.
    const uint32_t entries[10] = {AIModel_Ref(a), AIModel_Ref(b), AIModel_Ref(a), 0, 1, AIModel_Ref(hero), 0, 0, 0,
                                  AIModel_Ref(a)};
    for (int i = 0; i < 10; ++i) SlotsNodeListOwner::ao_Listed(list, i) = entries[i];
    NodeListOwner_fn_RemoveListed(owner, AIModel_Ref(a));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SlotsNodeListOwner::ao_Listed(list, i), entries[i] == AIModel_Ref(a) ? 0u : entries[i]) << i;
    // Entry 4 holds the plain code 1 and entry 5 the hero's reference, and both go. The comparison
    // is thus made on the object a word stands for, not on the raw word.
    NodeListOwner_fn_RemoveListed(owner, 1); // the hero's code matches his word too
    EXPECT_EQ(SlotsNodeListOwner::ao_Listed(list, 4), 0u);
    EXPECT_EQ(SlotsNodeListOwner::ao_Listed(list, 5), 0u);
    EXPECT_EQ(AIModel_ResolveRef(SlotsNodeListOwner::ao_Listed(list, 1)), b);
    NodeListOwner_fn_RemoveListed(owner, 0);
    EXPECT_EQ(AIModel_ResolveRef(SlotsNodeListOwner::ao_Listed(list, 1)), b) << "removing nothing keeps the rest";
}

TEST_F(SmallModels, TheTrackThatEndsItselfLeavesItsTrack) {
    // The same track sits in both slots, so each run has to clear the slot it was started from.
    // Clearing a fixed slot would leave one of the two set.
    OBJ_tdst_GameObject *object = NativeObject({SelfRemoving_Track, SelfRemoving_Track});
    ASSERT_NE(Vars(object)->apst_TrackFunction[1], nullptr);
    Frame();
    EXPECT_EQ(Vars(object)->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(Vars(object)->apst_TrackFunction[1], nullptr);
}

class LoopSoundTrack : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        rig.Start();
        // The track plays by its event key, so the key has to lead to a sound the rig can play
        // before an object with the track runs.
        if (!AIModel_BindKey(LoopSound_C_EventKey, SoundScriptRig::Word(rig.Play(kId))))
            ADD_FAILURE() << "the key table is full";
    }
    void TearDown() override {
        // The switch is a global that the test sets to 0. It is put back here because it would
        // otherwise stay off for the tests that follow.
        SNDITF_GameSoundsOn = 1;
        rig.Stop();
        CombatArena::TearDown();
    }
    // The rig's list grows over the whole test, so this is a running total and not the plays of
    // the last frame.
    int Plays() const {
        int n = 0;
        for (int32_t id : rig.m_Tool.Played()) n += id == kId ? 1 : 0;
        return n;
    }
    // The sound's id is the low 24 bits of the event key; the top byte is masked off.
    static constexpr int32_t kId = int32_t(LoopSound_C_EventKey & 0xffffffu);
    SoundScriptRig rig;
};

TEST_F(LoopSoundTrack, PlaysEveryFrameWithGameSoundsOffUntilSilenced) {
    OBJ_tdst_GameObject *object = ModelObject<SlotsLoopSound>(0, {LoopSound_Track});
    SNDITF_GameSoundsOn = 0;
    // Three frames give three plays: the track starts the sound anew on each pass, and the
    // game-sounds switch being 0 does not hold it back. Once the silenced word is set, the total
    // stays at 3.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Plays(), 3);
    SlotsLoopSound::mi_Silenced(Vars(object)) = 1;
    Frame();
    EXPECT_EQ(Plays(), 3);
}

} // namespace small_models_test
