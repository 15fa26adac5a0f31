/*
 * Builds small worlds as in-memory archives, loads them through WOR_LoadWorld and checks what an
 * animated object ends up with: its bones, shape, action player, use counts and position in the
 * world. The fixture's Build writes the files of the shared scene, and its switches choose the
 * layout, a kit or a second actor, while the last test writes its own smaller world. Expected
 * values in the tests follow from the numbers put into those files. Memory tests load and destroy
 * once before taking their starting counts, and tests that run both layouts close everything by
 * hand at the end of each pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJload.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVEstruct.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/allocator_counts.h"
#include "tests/sdk/big_test_support.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/animation/ACTstruct.h"
#include "graphics/textures.h"
#include "graphics/textures/lightmap.h"
#include "graphics/textures/texture_list.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/track_writer.h"
#include "tools/datakit/wow_writer.h"

namespace {

// The three bones use consecutive keys from kBone0, 0x3E000010 to 0x3E000012, so a new key must
// stay out of that range. No file is written under kPage: it serves only as the colour block key
// of the listed visual.
constexpr uint32_t kKit = 0x3E000007, kAction = 0x3E000008, kWorld = 0x3E000000, kList = 0x3E000001, kActor = 0x3E000002, kTracks = 0x3E000003,
                   kShape = 0x3E000004, kGroup = 0x3E000005, kBones = 0x3E000006, kBone0 = 0x3E000010, kPage = 0x3E000030,
                   kTwin = 0x3E000040;

// A world with one animated object: a three-bone chain, a shape and a track
// list, written in the order they load.
class SkeletonLoadTest : public bigtest::KeyLoaderArchiveTest {
protected:
    // The listed bone visual names a lightmap page, whose texture the list registers.
    void SetUp() override {
        // The base fixture is set up before the texture list, and TearDown undoes the two in the
        // opposite order, so the list exists for the whole time an archive can be in use.
        KeyLoaderArchiveTest::SetUp();
        TEX_List_Init();
    }
    void TearDown() override {
        TEX_List_Close();
        KeyLoaderArchiveTest::TearDown();
    }
    // withKit: the actor plays action 0 of a kit (one item: the same track list) instead of a default list.
    // twins: a second actor set up from the same skeleton, shape and tracks.
    void Build(bool compact, bool withKit = false, bool twins = false) {
        datakit::WowWorld world;
        world.name = "Skeletons";
        // Must agree with the number of keys written to the kList file below: one for kActor
        // alone, two when kTwin is added.
        world.objectCount = twins ? 2 : 1;
        world.objectListKey = kList;
        datakit::GaoObject actor;
        actor.identity = 0x1000 | 0x2;
        // The three keys stand for track list, shape and group, in that order. With a kit the
        // first is left empty, so the tracks can reach the actor only through the kit's action.
        actor.animKeys = {withKit ? datakit::kNoKey : kTracks, kShape, kGroup};
        if (withKit) actor.kitKey = kKit;
        datakit::GaoVisual listed;
        listed.flags = 0x1234;
        listed.colourBlockKey = kPage;
        // The position in this list is the bone's index: bone 0 has an entry without a visual,
        // bone 1 gets the one flagged 0x1234, and bone 2 has no entry at all.
        actor.boneVisuals = {{false, {}}, {true, listed}};
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> files = {
            {kWorld, datakit::WriteWow(world, compact)},
            {kList, datakit::WriteObjectList(twins ? std::vector<uint32_t>{kActor, kTwin} : std::vector<uint32_t>{kActor}, compact)},
            {kActor, datakit::WriteGao(actor, compact)},
            {kShape, datakit::WriteShape({{0, 7, 0xFF}, {1, 8, 0xFD}, {2, 9, 0xFE}})},
            {kGroup, datakit::WriteGroup(kBones, 0x55)},
            {kTracks, Tracks(compact)},
            {kBones, datakit::WriteObjectList({kBone0, kBone0 + 1, kBone0 + 2}, compact)},
        };
        // The twin goes in straight after the first actor and is written from the same GaoObject,
        // so both name the same shape, group and track list keys.
        if (twins) files.insert(files.begin() + 3, {kTwin, datakit::WriteGao(actor, compact)});
        if (withKit) {
            datakit::ActionFile action;
            datakit::ActionItemFile item;
            item.lists[0] = kTracks;
            action.items = {item};
            // The kit loads with the actor, its action and list before the skeleton.
            files.insert(files.begin() + 3, {{kKit, datakit::WriteActionKit({kAction}, datakit::ByteOrder::Little, compact)},
                                             {kAction, datakit::WriteAction(action, datakit::ByteOrder::Little, compact)},
                                             {kTracks, Tracks(compact)}});
            // The track list must appear once, at its earlier place. After the insertion the kit,
            // action and tracks sit at 3 to 5, the shape and group at 6 and 7, and the old tracks
            // at 8; searching from 6 skips the new entry and removes the old one.
            files.erase(std::find_if(files.begin() + 6, files.end(), [](auto &f) { return f.first == kTracks; }));
        }
        for (uint32_t i = 0; i < 3; ++i) {
            datakit::GaoObject bone;
            bone.identity = 0x1000 | 0x400000 | 0x4000;
            // Makes the chain: bone 1 names bone 0 as its father and bone 2 names bone 1. Bone 0
            // names none in its file, and the first test expects the actor to have become its
            // father after loading.
            bone.fatherKey = i ? kBone0 + i - 1 : datakit::kNoKey;
            bone.localMatrix.T = {0, 0, 1};
            bone.localMatrix.lType = MATH_Ci_Translation;
            files.push_back({kBone0 + i, datakit::WriteGao(bone, compact)});
        }
        // The compact layout passes the files on as a list in the order built above, whereas the
        // other layout goes through an ArchiveWriter that is given each file with its key.
        if (compact) return OpenStream(files);
        datakit::ArchiveWriter writer;
        for (auto &[key, data] : files) writer.AddFile(key, data);
        Open(writer);
    }
    static std::vector<uint8_t> Tracks(bool compact) {
        datakit::TrackList file;
        datakit::TrackRecord track;
        track.flags = 0x8000 | 0x0001 | 0x0002;
        track.keySize = 32;
        // Two keys of 6 frames each, at x 0 and x 6, which together give the channel duration of
        // 12 that the first test expects.
        for (float x : {0.0f, 6.0f})
            track.events.push_back({6, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({x, 0, 0}))});
        file.tracks = {track};
        return datakit::WriteTrackList(file, datakit::ByteOrder::Little, compact);
    }
    OBJ_tdst_GameObject *Actor(WOR_tdst_World *world) {
        // The table's keys are object addresses stored as words. This reads the first pair without
        // looking at what kind of object it holds, so it relies on the actor being there and not
        // one of its bones.
        return Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&world->st_AllWorldObjects)[0].ul_Key);
    }
};

TEST_F(SkeletonLoadTest, anAnimatedObjectGetsItsSkeletonShapeAndTracksOnceInBothLayouts) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        WOR_tdst_World *world = nullptr;
        try {
            Build(compact);
            world = WOR_LoadWorld(kWorld, 1);
        } catch (const bigtest::Fatal &f) {
            // FAIL leaves the test function at once, so a fatal load error in the first layout
            // means the second is not tried.
            FAIL() << f.message << " " << f.detail;
        }
        ASSERT_NE(world, nullptr);
        OBJ_tdst_GameObject *actor = Actor(world);
        ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->ul_NbBoneVisuals, 0u) << "the listed visuals are consumed";
        EXPECT_EQ(LIGHT_gpst_Pages, nullptr) << "the listed visual's lightmap page is given back";
        EXPECT_EQ(OBJ_pst_GetVisual(ANI_Bone(anim, 1))->ul_VisualFlags, 0x1234u) << "bone 1 took its listed visual";
        EXPECT_NE(OBJ_pst_GetVisual(ANI_Bone(anim, 0))->ul_VisualFlags, 0x1234u);
        ASSERT_NE(anim->pst_Skeleton, nullptr);
        ASSERT_NE(anim->pst_SkeletonModel, nullptr);
        EXPECT_EQ(anim->pst_SkeletonModel->ul_Word, 0x55u);
        EXPECT_EQ(anim->pst_Skeleton->l_NbUsers, 1);
        EXPECT_EQ(anim->pst_SkeletonModel->l_NbUsers, 1);
        // An assertion rather than an expectation, because the loop below asks for bones 0 to 2 by
        // index.
        ASSERT_EQ(GRP_SlotCount(anim->pst_Skeleton), 3u);
        OBJ_tdst_GameObject *bones[3];
        for (uint32_t i = 0; i < 3; ++i) {
            bones[i] = ANI_Bone(anim, i);
            ASSERT_NE(bones[i], nullptr);
            EXPECT_TRUE(bones[i]->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);
            EXPECT_TRUE(PairTable_FindEntry(&world->st_AllWorldObjects, Mem_PtrToWord(bones[i])));
        }
        EXPECT_EQ(bones[0]->pst_Base->pst_Hierarchy->pst_Father, actor);
        EXPECT_EQ(bones[2]->pst_Base->pst_Hierarchy->pst_Father, bones[1]);
        ASSERT_NE(anim->pst_DefaultShape, nullptr);
        EXPECT_EQ(anim->pst_CurrentShape, anim->pst_DefaultShape);
        EXPECT_EQ(anim->pst_DefaultShape->uw_NbUsers, 1);
        // 9 is the middle value of the third entry Build writes to the shape, {2, 9, 0xFE}.
        EXPECT_EQ(anim->pst_DefaultShape->auc_TableA[2], 9);
        // The shape's entry for bone 1 ends in 0xFD, which is -3 when read as a signed byte.
        EXPECT_TRUE(bones[1]->ul_ControlFlags & OBJ_C_ControlFlag_InitHidden) << "B value -3 hides bone 1";
        EXPECT_EQ(actor->pst_Base->pst_AddMatrices->l_Count, 3);
        ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(anim);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(anim->uc_Activity, ANI_C_Active_Action);
        EXPECT_NE(player->st_Player.pst_Channels[0].st_Data.pst_ListTracks, nullptr);
        EXPECT_EQ(player->st_Player.pst_Channels[0].uw_Duration, 12);

        // A second entry sets nothing up again.
        GRP_tdst_Group *skeleton = anim->pst_Skeleton;
        OBJ_SetupSkeletonOnce(actor);
        EXPECT_EQ(anim->pst_Skeleton, skeleton);
        EXPECT_EQ(world->st_AllWorldObjects.ul_NbUsed, 4u) << "the actor and its bones";
        // The next pass calls Build again within the same fixture, so the world, the stream state,
        // the speed mode flag and the open archive all have to be cleared here first. The world
        // goes before the archive it was loaded from is closed.
        WOR_World_Destroy(world);
        LOA_ResetStream();
        LOA_gb_SpeedMode = false;
        BIG_Close();
    }
}

TEST_F(SkeletonLoadTest, loadingAndDestroyingAnAnimatedWorldGivesBackItsMemory) {
    Build(false);
    // The key loader's tables keep the room their first use gives them.
    WOR_World_Destroy(WOR_LoadWorld(kWorld, 1));
    // Temporary buffers are released before each of the two counts, so that they don't show up as
    // a difference. The archive stays open across both and therefore weighs equally in each.
    BIG_FreeTempBuffers();
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_World_Destroy(WOR_LoadWorld(kWorld, 1));
    BIG_FreeTempBuffers();
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

// Two actors set up from one skeleton pose the template's bones together: the
// first to go leaves them to the other, and the last takes them away.
TEST_F(SkeletonLoadTest, bonesSharedByTwoActorsStayUntilTheLastOfThemGoes) {
    Build(false, false, true);
    WOR_World_Destroy(WOR_LoadWorld(kWorld, 1));
    BIG_FreeTempBuffers();
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(world, nullptr);
    std::vector<OBJ_tdst_GameObject *> actors;
    // The table holds bones as well as actors and may have free slots in between, so free keys are
    // skipped before being turned into pointers, and the Anims flag then picks out the two actors.
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(&world->st_AllWorldObjects); p < PtrTable_EndPair(&world->st_AllWorldObjects); ++p)
        if (!PtrTable_IsFree(p->ul_Key))
            if (auto *o = Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key); o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) actors.push_back(o);
    ASSERT_EQ(actors.size(), 2u);
    ANI_tdst_Anim *second = ANI_ObjectAnim(actors[1]);
    ASSERT_EQ(ANI_ObjectAnim(actors[0])->pst_SkeletonModel, second->pst_SkeletonModel);
    ASSERT_EQ(ANI_Bone(ANI_ObjectAnim(actors[0]), 0), ANI_Bone(second, 0)) << "the template's own bones";
    EXPECT_EQ(second->pst_SkeletonModel->l_NbUsers, 2);

    // The actor is taken out of the world before it is removed, while its pointer is still good.
    // The table goes from five objects, two actors and three bones, to the four expected below.
    WOR_DetachObject(world, actors[0]);
    OBJ_GameObject_Remove(actors[0], 0);
    EXPECT_EQ(second->pst_SkeletonModel->l_NbUsers, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        OBJ_tdst_GameObject *bone = ANI_Bone(second, i);
        ASSERT_NE(bone, nullptr);
        EXPECT_TRUE(PairTable_FindEntry(&world->st_AllWorldObjects, Mem_PtrToWord(bone))) << "bone " << i << " stays";
    }
    EXPECT_EQ(world->st_AllWorldObjects.ul_NbUsed, 4u) << "the second actor and its bones";
    WOR_World_Destroy(world);
    BIG_FreeTempBuffers();
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST_F(SkeletonLoadTest, anObjectWithAKitStartsActionZeroAndGivesEveryUseBack) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        WOR_tdst_World *world = nullptr;
        try {
            Build(compact, true);
            world = WOR_LoadWorld(kWorld, 1);
        } catch (const bigtest::Fatal &f) {
            FAIL() << f.message << " " << f.detail;
        }
        ASSERT_NE(world, nullptr);
        OBJ_tdst_GameObject *actor = Actor(world);
        ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
        ASSERT_NE(anim->pst_ActionKit, nullptr);
        const ACT_tdst_ActionKit *kit = anim->pst_ActionKit;
        ACT_tdst_Action *action = kit->dpst_Actions[0];
        EXPECT_EQ(kit->uw_NbUsers, 1);
        EXPECT_EQ(action->uw_NbUsers, 1);
        EXPECT_EQ(anim->uw_CurrentAction, 0);
        EXPECT_EQ(anim->uc_CurrentItem, 0);
        ASSERT_NE(ANI_ActionPlayer(anim), nullptr);
        EVE_tdst_ListTracks *list = action->dst_Items[0].apst_Lists[0];
        // Compares pointers, not contents: the channel must play the very list held by the kit's
        // action.
        EXPECT_EQ(ANI_ActionPlayer(anim)->st_Player.pst_Channels[0].st_Data.pst_ListTracks, list);
        // These two counts are noted rather than fixed, since the test only needs them to return
        // to their earlier values once the copy has gone.
        const int32_t listUses = list->l_NbUsers;
        const int32_t modelUses = anim->pst_SkeletonModel->l_NbUsers;

        OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, actor, 1, 0, nullptr);
        ANI_tdst_Anim *copied = ANI_ObjectAnim(copy);
        EXPECT_EQ(copied->pst_ActionKit, kit);
        EXPECT_EQ(kit->uw_NbUsers, 2);
        EXPECT_EQ(action->uw_NbUsers, 2);
        EXPECT_EQ(copied->uw_CurrentAction, 0) << "the copy starts action 0 when prepared";
        EXPECT_EQ(anim->pst_SkeletonModel->l_NbUsers, modelUses + 1);
        // Unlike two actors loaded from the file, which share the template's bones, a duplicate
        // has a skeleton of its own, while the kit, the action and the skeleton model are shared
        // and counted once more.
        EXPECT_NE(copied->pst_Skeleton, anim->pst_Skeleton);
        WOR_DetachObject(world, copy);
        OBJ_GameObject_Remove(copy);
        EXPECT_EQ(kit->uw_NbUsers, 1);
        EXPECT_EQ(action->uw_NbUsers, 1);
        EXPECT_EQ(list->l_NbUsers, listUses);
        EXPECT_EQ(anim->pst_SkeletonModel->l_NbUsers, modelUses);
        WOR_World_Destroy(world);
        LOA_ResetStream();
        LOA_gb_SpeedMode = false;
        BIG_Close();
    }
}

TEST_F(SkeletonLoadTest, loadingAndDestroyingAWorldWithAKitGivesBackItsMemory) {
    Build(false, true);
    WOR_World_Destroy(WOR_LoadWorld(kWorld, 1));
    BIG_FreeTempBuffers();
    // Taken after one full load and destroy, so memory kept from first use is already included and
    // only what the second round fails to return would change the counts.
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_World_Destroy(WOR_LoadWorld(kWorld, 1));
    BIG_FreeTempBuffers();
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

// An object that plays its track list without a kit stands where its file
// puts it, away from the list's first root key: entering the world takes its
// reference from there, so its first frames move it on from where it stands.
TEST_F(SkeletonLoadTest, aListPlayerWithoutAKitMovesOnFromWhereItStands) {
    datakit::WowWorld world;
    world.objectCount = 1;
    world.objectListKey = kList;
    datakit::GaoObject actor;
    actor.identity = 0x1000 | 0x2 | OBJ_C_IdentityFlag_ExtraMatrix;
    actor.matrix.T = {10, 0, 5};
    actor.matrix.lType = MATH_Ci_Translation;
    // With no shape or group key, the object has only its track list, so the checks below concern
    // the root movement alone.
    actor.animKeys = {kTracks, datakit::kNoKey, datakit::kNoKey};
    // Root keys relative to the reference: from x 4 to x 10 in 6 frames.
    datakit::TrackRecord track;
    track.flags = 0x8000 | 0x0001 | 0x0002;
    track.keySize = 32;
    for (float x : {4.0f, 10.0f})
        track.events.push_back({6, uint16_t(EVE_C_Event_InterpolationKey | EVE_C_EventFlag_ExtraMatrix),
                                datakit::KeyFields(16, 1, datakit::FloatFields({x, 0, 0}))});
    datakit::TrackList tracks;
    tracks.tracks = {track};
    datakit::ArchiveWriter writer;
    writer.AddFile(kWorld, datakit::WriteWow(world));
    writer.AddFile(kList, datakit::WriteObjectList({kActor}));
    writer.AddFile(kActor, datakit::WriteGao(actor));
    writer.AddFile(kTracks, datakit::WriteTrackList(tracks));
    Open(writer);

    WOR_tdst_World *loaded = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(loaded, nullptr);
    OBJ_tdst_GameObject *object = Actor(loaded);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->pst_ActionKit, nullptr);
    ASSERT_EQ(anim->uc_Activity, ANI_C_Active_Action);
    const MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object);
    ASSERT_NE(extra, nullptr);
    // The reference is where the object stands less the first root key: 10 - 4 = 6 in x, and 5 - 0
    // = 5 in z.
    EXPECT_NEAR(extra->T.x, 6.0f, 1e-4f);
    EXPECT_NEAR(extra->T.z, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(extra->Ix, 1.0f) << "an identity rotation";

    float left = 0;
    // Half of the 6-frame key is 3 frames, so 0.05 seconds corresponds to 60 frames a second. The
    // key is then at x 7, halfway from 4 to 10, and adding the reference of 6 gives 13.
    ANI_PlayerPlay(object, anim, ANI_ActionPlayer(anim), 0.05f, &left, 0);
    EXPECT_NEAR(object->pst_Matrices->T.x, 13.0f, 1e-4f) << "half the key's way on from x 10";
    EXPECT_NEAR(object->pst_Matrices->T.z, 5.0f, 1e-4f);
    WOR_World_Destroy(loaded);
}

} // namespace
