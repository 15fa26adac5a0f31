/*
 * Tests build small skeletons by hand, run one engine operation on them, then compare fathers, use
 * counts and flags with the expected values. Animated makes an owner, Skeleton hangs a chain of
 * bones from it, and TurnList with TurnOf feed known angles in and read the resulting pose back as
 * degrees. Tests take the allocator counts before creating anything and compare them after the
 * last removal, so a block left over or given back twice shows up as a difference. What a test
 * removes by hand is therefore part of what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/GRPgroup.h"
#include "engine/animation/ANIplay.h"
#include "engine/events/EVEload.h"
#include "sdk/MATHs/MATHquat.h"
#include "support/log_capture.h"
#include "tools/datakit/track_writer.h"
#include "tests/engine/allocator_counts.h"

namespace {

// The hierarchy flag gives a bone the record that H reads, and the base object flag gives the
// record that holds it.
constexpr uint32_t kBone = OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;

OBJ_tdst_GameObject *Animated(uint32_t more = 0) {
    return OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject | more);
}

// Nothing is checked on the way, so the object must have both a base record and a hierarchy
// record, as objects created with kBone do.
OBJ_tdst_Hierarchy *H(OBJ_tdst_GameObject *o) { return o->pst_Base->pst_Hierarchy; }

// An object's skeleton of n bones, each hanging from the one before (the
// first from the owner), with its template as the record keeps it.
GRP_tdst_Group *Skeleton(OBJ_tdst_GameObject *owner, int n) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
    GRP_tdst_Group *group = GRP_Create();
    for (int i = 0; i < n; ++i) GRP_AddObject(group, OBJ_GameObject_Create(kBone));
    anim->pst_SkeletonModel = group;
    anim->pst_Skeleton = group;
    // The animation record now points at the group twice, as template and as skeleton in use, and
    // each pointer counts as one user. Later tests build on this 2: a copy that shares the
    // template brings it to 3.
    group->l_NbUsers = 2;
    ANI_AttachSkeleton(group, owner);
    // The loop starts at 1 so that bone 0 keeps the owner as its father. With three bones, 1 hangs
    // from 0 and 2 from 1.
    for (int i = 1; i < n; ++i) H(GRP_GetObject(group, i))->pst_Father = GRP_GetObject(group, i - 1);
    return group;
}

// Four members are added as bone, bone, plain, bone. When first leaves as the only user, the walk
// removes second, stops at plain and never reaches after, although that is a bone too.
TEST(Groups, theLastMemberToLeaveRemovesTheOtherBonesUpToTheFirstNonBone) {
    AllocatorCounts start = DefaultAllocatorCounts();
    GRP_tdst_Group *group = GRP_Create();
    OBJ_tdst_GameObject *first = OBJ_GameObject_Create(kBone), *second = OBJ_GameObject_Create(kBone),
                        *plain = OBJ_GameObject_Create(0), *after = OBJ_GameObject_Create(kBone);
    for (OBJ_tdst_GameObject *o : {first, second, plain, after}) GRP_AddObject(group, o);
    EXPECT_EQ(GRP_ObjAttachGroup(first, group), group);
    EXPECT_TRUE(first->ul_IdentityFlags & OBJ_C_IdentityFlag_Group);
    EXPECT_EQ(group->l_NbUsers, 1);
    // This takes the user count from 1 to 0, which is what sets off the removal of the other
    // bones. The leaving object itself survives and only loses its flag and its group pointer.
    GRP_ObjDetachGroup(first, 0);
    EXPECT_FALSE(first->ul_IdentityFlags & OBJ_C_IdentityFlag_Group);
    EXPECT_EQ(first->pst_Extended->pst_Group, nullptr);
    // second went with the group; the others are still ours to remove.
    for (OBJ_tdst_GameObject *o : {first, plain, after}) OBJ_GameObject_Remove(o);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST(Groups, releasingAGroupThatStartsWithANonBoneRemovesNothing) {
    AllocatorCounts start = DefaultAllocatorCounts();
    GRP_tdst_Group *group = GRP_Create();
    OBJ_tdst_GameObject *plain = OBJ_GameObject_Create(0), *bone = OBJ_GameObject_Create(kBone);
    GRP_AddObject(group, plain);
    GRP_AddObject(group, bone);
    // Two users make the two releases below differ: the first only lowers the count to 1, the
    // second ends the group.
    group->l_NbUsers = 2;
    GRP_Release(group, 0);
    EXPECT_EQ(group->l_NbUsers, 1);
    GRP_Release(group, 0);
    // Both members are still alive because slot 0 holds a non-bone, which stops the walk before it
    // reaches the bone in slot 1. Had the release removed that bone, removing it here would be a
    // second removal.
    OBJ_GameObject_Remove(plain);
    OBJ_GameObject_Remove(bone);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
    EXPECT_EQ(GRP_GetObject(nullptr, 0), nullptr);
}

TEST(Skeletons, aDuplicatedSkeletonKeepsReferenceCodesAndItsOwnFathers) {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("bones", 16, true);
    OBJ_tdst_GameObject *owner = Animated(), *outsider = OBJ_GameObject_Create(0);
    GRP_tdst_Group *model = Skeleton(owner, 5);
    // Small integers stored in the father field act as codes rather than addresses. Bones 2 and 3
    // get codes 1 and 2, and bone 4 gets a real object that is not a member, so one copy meets
    // each kind of father.
    H(GRP_GetObject(model, 2))->pst_Father = reinterpret_cast<OBJ_tdst_GameObject *>(uintptr_t(1));
    H(GRP_GetObject(model, 3))->pst_Father = reinterpret_cast<OBJ_tdst_GameObject *>(uintptr_t(2));
    H(GRP_GetObject(model, 4))->pst_Father = outsider;
    GRP_tdst_Group *copy = GRP_Create();
    model->ul_Word = 0x1234;
    ANI_DuplicateSkeleton(world, model, copy);
    EXPECT_EQ(copy->ul_Word, 0x1234u);
    ASSERT_EQ(GRP_SlotCount(copy), 5u);
    EXPECT_EQ(H(GRP_GetObject(copy, 0))->pst_Father, nullptr) << "the owner is outside the skeleton";
    // Fathers inside the skeleton are matched by slot: the copy's bone 1 hangs from the copy's
    // bone 0, not from the model's. A real father outside the skeleton, such as the owner or
    // outsider, becomes null.
    EXPECT_EQ(H(GRP_GetObject(copy, 1))->pst_Father, GRP_GetObject(copy, 0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(H(GRP_GetObject(copy, 2))->pst_Father), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(H(GRP_GetObject(copy, 3))->pst_Father), 2u);
    EXPECT_EQ(H(GRP_GetObject(copy, 4))->pst_Father, nullptr);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(GRP_GetObject(copy, i)->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated);
    // A code is never followed: placing a bone back and updating its chain
    // treat it as no father, and the code stays.
    for (uint32_t i : {2u, 3u}) {
        OBJ_tdst_GameObject *bone = GRP_GetObject(copy, i);
        EXPECT_EQ(OBJ_GetInitialFather(bone), nullptr);
        bone->pst_Matrices->T = {4, 5, 6};
        OBJ_RestoreInitMatrix(bone);
        OBJ_HierarchyUpdateChain(bone);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(H(bone)->pst_InitialFather), uintptr_t(i - 1));
    }
    // The copy's bones leave with it; the record lets go of the template.
    copy->l_NbUsers = 1;
    // The copy was never attached to an animation record, so its count was set to 1 by hand and
    // this single release brings it to 0.
    GRP_Release(copy, 0);
    OBJ_GameObject_Remove(owner);
    OBJ_GameObject_Remove(outsider);
    WOR_World_Destroy(world);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

// A looping list of a still root track and a track per bone turning gizmo g
// by degrees[g] about z, in quaternion keys; a bone whose turn is NAN gets
// point keys instead.
EVE_tdst_ListTracks *TurnList(const std::vector<float> &degrees) {
    datakit::TrackList file;
    // The pass with g at -1 writes the root track, under gizmo 0xFFFF. The size is cast to int
    // because a comparison of -1 with an unsigned size would be false at once and no track would
    // be written.
    for (int g = -1; g < int(degrees.size()); ++g) {
        datakit::TrackRecord track;
        track.flags = 0x8000 | 0x0001 | 0x0002;
        track.gizmo = g < 0 ? uint16_t(0xFFFF) : uint16_t(g);
        const bool turns = g >= 0 && !std::isnan(degrees[size_t(g)]);
        // A quaternion holds half the angle, hence 360 rather than 180 in the conversion to
        // radians. For 90 degrees half is about 0.785, and both sine and cosine come to about
        // 0.707.
        const float half = turns ? degrees[size_t(g)] * 3.14159265f / 360.0f : 0.0f;
        // Both keys carry the same value, so the turn stays constant wherever between them the
        // track is sampled.
        for (uint16_t duration : {uint16_t(6), uint16_t(0)})
            track.events.push_back(
                {duration, 0x0080,
                 turns ? datakit::KeyFields(20, 0x0010, datakit::FloatFields({0, 0, std::sin(half), std::cos(half)}))
                       : datakit::KeyFields(16, 0x0001, datakit::FloatFields({0, 0, g < 0 ? 0.0f : 1.0f}))});
        // The sizes 20 and 16 must match those given to KeyFields above. With two keys a turning
        // track has 40 bytes and a point track 32.
        track.keySize = uint32_t((turns ? 20 : 16) * track.events.size());
        file.tracks.push_back(track);
    }
    std::vector<uint8_t> bytes = datakit::WriteTrackList(file);
    return EVE_ReadListTracks(bytes.data(), uint32_t(bytes.size()));
}

// The turn about z of a bone's pose, in degrees.
float TurnOf(OBJ_tdst_GameObject *bone) {
    MATH_tdst_Quaternion q;
    Quat_FromMatrix(&q, ANI_PoseMatrix(bone));
    // A quaternion and its negative are the same rotation, so the signs are dropped. The result
    // lies between 0 and 180 and does not tell the direction of the turn, which is enough for the
    // positive angles used here.
    return 2.0f * std::atan2(std::fabs(q.z), std::fabs(q.w)) * 180.0f / 3.14159265f;
}

TEST(Skeletons, blendedChannelsTurnEachBoneByTheirWeights) {
    struct Case {
        const char *what;
        std::vector<float> weights;             // of channels 1 on (channel 0 takes what they leave of 1)
        std::vector<std::vector<float>> turns;  // per channel, per bone
        std::vector<float> expected;            // per bone
    };
    const float kNone = NAN;
    // In "a quarter", channel 0 keeps 0.75: bone 0 gets 0.25 * 90 = 22.5, bone 1 gets 0.75 * 90 =
    // 67.5 and bone 2 gets 0.25 * 45 = 11.25. In the last case bones 0 and 2 have no turn in
    // channel 1 and stay at 40 and 20 in full, while bone 1 has a real turn of 0 and is halved
    // from 80 to 40.
    const std::vector<Case> cases = {
        {"halves", {0.5f}, {{0, 0, 0}, {90, 60, 30}}, {45, 30, 15}},
        {"a quarter", {0.25f}, {{0, 90, 0}, {90, 0, 45}}, {22.5f, 67.5f, 11.25f}},
        {"thirds over three channels", {1 / 3.0f, 1 / 3.0f}, {{0, 0, 0}, {90, 90, 90}, {0, 0, 0}}, {30, 30, 30}},
        {"a channel without turns keeps the one before", {0.5f}, {{40, 80, 20}, {kNone, 0, kNone}}, {40, 40, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AllocatorCounts start = DefaultAllocatorCounts();
        OBJ_tdst_GameObject *owner = Animated(OBJ_C_IdentityFlag_EightChannels);
        owner->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame | OBJ_C_ControlFlag_InDisplayList;
        GRP_tdst_Group *skeleton = Skeleton(owner, 3);
        // One added matrix for each of the three bones.
        OBJ_SetAddMatrixCount(owner, 3, 0);
        ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
        ACT_tdst_ActionPlayer *player = anim->apst_Players[0] = ACT_CreatePlayer(owner);
        // Entries past the case's own lists stay null, so channels without a list are passed as
        // such.
        EVE_tdst_ListTracks *lists[8] = {};
        for (size_t i = 0; i < c.turns.size(); ++i) ASSERT_NE(lists[i] = TurnList(c.turns[i]), nullptr);
        ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
        ANI_PlayerSetRate(&player->st_Player, 60.0f);
        // Weight i belongs to channel i + 1. Channel 0 is never set here; with weights of a third
        // on channels 1 and 2 it is left with the remaining third.
        for (size_t i = 0; i < c.weights.size(); ++i)
            ANI_PlayerSetChannelWeight(&player->st_Player, int(i + 1), c.weights[i]);
        float left = 0.0f;
        // Two sixtieths of a second fall inside the first key, which lasts six, so the pose is
        // taken between keys and not at the end of the list.
        ANI_PlayerPlay(owner, anim, player, 2.0f / 60.0f, &left, 0);
        for (int b = 0; b < 3; ++b) EXPECT_NEAR(TurnOf(GRP_GetObject(skeleton, b)), c.expected[size_t(b)], 0.05f) << "bone " << b;
        OBJ_GameObject_Remove(owner);
        EXPECT_EQ(DefaultAllocatorCounts(), start);
    }
}

// The limit applies to posing, not to membership: the group keeps all 70 slots while the pose
// count stops at 64. The capture is opened before the skeleton is built, so the message is caught
// whichever step writes it.
TEST(Skeletons, aSkeletonPastSixtyFourBonesIsPosedUpToItsSixtyFourthAndSaysSo) {
    LogCapture capture;
    AllocatorCounts start = DefaultAllocatorCounts();
    OBJ_tdst_GameObject *owner = Animated();
    GRP_tdst_Group *skeleton = Skeleton(owner, 70);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
    ASSERT_EQ(GRP_SlotCount(skeleton), 70u);
    EXPECT_EQ(ANI_PoseBoneCount(anim), 64u) << "the players' pose buffers hold 64 bones";
    OBJ_GameObject_Remove(owner);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
    const std::string log = capture.Text();
    EXPECT_NE(log.find("ANI: skeleton of 70 bones: only the first 64 are posed"), std::string::npos) << log;
}

TEST(Skeletons, borrowingTwiceKeepsTheFirstSavedSkeletonAndReturningGivesTheBonesBack) {
    AllocatorCounts start = DefaultAllocatorCounts();
    OBJ_tdst_GameObject *a = Animated(), *b = Animated(), *c = Animated();
    GRP_tdst_Group *own = Skeleton(a, 2), *second = Skeleton(b, 2), *third = Skeleton(c, 2);
    // Borrowing points a's record at b's group and hangs that group's first bone from a. The
    // second bone still hangs from the first, so the rest of the chain follows without being
    // changed.
    ANI_BorrowSkeleton(a, b);
    EXPECT_EQ(ANI_ObjectAnim(a)->pst_Skeleton, second);
    EXPECT_EQ(H(GRP_GetObject(second, 0))->pst_Father, a);
    EXPECT_EQ(H(GRP_GetObject(second, 1))->pst_Father, GRP_GetObject(second, 0));
    // The second borrow comes without a return in between. The saved skeleton must remain a's own;
    // if it were replaced by b's, the return below could not restore the right one.
    ANI_BorrowSkeleton(a, c);
    EXPECT_EQ(ANI_ObjectAnim(a)->pst_SavedSkeleton, own);
    ANI_ReturnSkeleton(a, c);
    EXPECT_EQ(ANI_ObjectAnim(a)->pst_Skeleton, own);
    EXPECT_EQ(ANI_ObjectAnim(a)->pst_SavedSkeleton, nullptr);
    EXPECT_EQ(H(GRP_GetObject(third, 0))->pst_Father, c);
    // b's bones were left hanging from a: b takes them back only through its own return.
    H(GRP_GetObject(second, 0))->pst_Father = b;
    // The search climbs from bone 1 through bone 0 to b. An object that is no bone, like a, is its
    // own root.
    EXPECT_EQ(ANI_GetBoneRoot(GRP_GetObject(second, 1)), b);
    EXPECT_EQ(ANI_GetBoneRoot(a), a);
    for (OBJ_tdst_GameObject *o : {a, b, c}) OBJ_GameObject_Remove(o);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST(Skeletons, copyingAPoseWithoutAnActionTakesSkeletonAndShapeOnly) {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("pose", 16, true);
    OBJ_tdst_GameObject *source = Animated(), *statue = OBJ_GameObject_Create(0);
    GRP_tdst_Group *model = Skeleton(source, 3);
    auto *shape = static_cast<ANI_tdst_Shape *>(OBJ_AllocZeroed(sizeof(ANI_tdst_Shape)));
    // One use covers both of source's pointers to the shape, default and current. The statue's
    // record adds one more, which gives the 2 checked below.
    shape->uw_NbUsers = 1;
    ANI_ObjectAnim(source)->pst_DefaultShape = ANI_ObjectAnim(source)->pst_CurrentShape = shape;
    // The statue was created without any flags, so the copy also has to give it an animation
    // record. With -1 as the action it gets no player and its activity stays 0.
    ANI_CopyPose(world, statue, source, -1);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(statue);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->pst_SkeletonModel, model);
    // Two uses come from source's record and the third from the statue, which shares the template
    // but has its own skeleton in use.
    EXPECT_EQ(model->l_NbUsers, 3);
    ASSERT_NE(anim->pst_Skeleton, nullptr);
    EXPECT_NE(anim->pst_Skeleton, model);
    EXPECT_EQ(GRP_SlotCount(anim->pst_Skeleton), 3u);
    EXPECT_EQ(H(GRP_GetObject(anim->pst_Skeleton, 0))->pst_Father, statue);
    EXPECT_EQ(statue->pst_Base->pst_AddMatrices->l_Count, 3);
    EXPECT_EQ(anim->pst_DefaultShape, shape);
    EXPECT_EQ(shape->uw_NbUsers, 2);
    EXPECT_EQ(ANI_ActionPlayer(anim), nullptr);
    EXPECT_EQ(anim->uc_Activity, 0);
    OBJ_GameObject_Remove(statue);
    OBJ_GameObject_Remove(source);
    WOR_World_Destroy(world);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST(Skeletons, aDuplicatedAnimatedObjectHasItsOwnBonesAndPlayersAndGivesEverythingBack) {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("copies", 16, true);
    OBJ_tdst_GameObject *source = Animated(OBJ_C_IdentityFlag_SecondPlayer);
    GRP_tdst_Group *model = Skeleton(source, 3);
    ANI_tdst_Anim *from = ANI_ObjectAnim(source);
    from->apst_Players[0] = ACT_CreatePlayer(source);
    from->apst_Players[1] = ACT_CreatePlayer(source);
    // Both activities are set so that the copy can be seen to keep only one: it has a fresh action
    // player, no transition player, and 0xFFFF instead of action 3.
    from->uc_Activity = ANI_C_Active_Action | ANI_C_Active_Transition;
    from->uw_CurrentAction = 3;
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, source, 0, 0, nullptr);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(copy);
    ASSERT_NE(anim, from);
    EXPECT_EQ(anim->uw_CurrentAction, 0xFFFF);
    EXPECT_EQ(anim->uc_Activity, ANI_C_Active_Action);
    ASSERT_NE(ANI_ActionPlayer(anim), nullptr);
    EXPECT_NE(ANI_ActionPlayer(anim), ANI_ActionPlayer(from));
    EXPECT_EQ(ANI_TransitionPlayer(anim), nullptr);
    EXPECT_NE(anim->pst_Partial, nullptr);
    EXPECT_NE(anim->pst_Partial, from->pst_Partial);
    EXPECT_EQ(anim->pst_SkeletonModel, model);
    EXPECT_NE(anim->pst_Skeleton, from->pst_Skeleton);
    EXPECT_EQ(model->l_NbUsers, 3);
    EXPECT_EQ(H(GRP_GetObject(anim->pst_Skeleton, 1))->pst_Father, GRP_GetObject(anim->pst_Skeleton, 0));
    OBJ_GameObject_Remove(copy);
    // Removing the copy gives back just its use of the template, so source still has the two it
    // started with.
    EXPECT_EQ(model->l_NbUsers, 2);
    OBJ_GameObject_Remove(source);
    WOR_World_Destroy(world);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST(AnimationIdentity, partialPlayerAndChannelCountFollowTheFlags) {
    AllocatorCounts start = DefaultAllocatorCounts();
    OBJ_tdst_GameObject *o = Animated();
    ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
    anim->apst_Players[0] = ACT_CreatePlayer(o);
    EXPECT_EQ(ANI_ChannelCount(&anim->apst_Players[0]->st_Player), 1);
    EXPECT_EQ(anim->pst_Partial, nullptr);
    // The second argument is the complete new set of flags, not a change to it, so it is built
    // from the current ones. The player already exists at this point and its channels must grow
    // from 1 to 8 in place, with channel 0 at full weight.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_SecondPlayer | OBJ_C_IdentityFlag_EightChannels,
                            0xFFFFFFFFu);
    ASSERT_NE(anim->pst_Partial, nullptr);
    EXPECT_EQ(anim->pst_Partial->uw_Action, 0xFFFF);
    EXPECT_EQ(anim->pst_Partial->uc_Item, 255);
    EXPECT_EQ(ANI_ChannelCount(&anim->apst_Players[0]->st_Player), 8);
    EXPECT_FLOAT_EQ(anim->apst_Players[0]->st_Player.pst_Channels[0].f_Weight, 1.0f);
    // The bit is set by hand so that the next call has something to clear: when the partial record
    // goes, the activity that refers to it must go too.
    anim->uc_Activity |= ANI_C_Active_Partial;
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~(OBJ_C_IdentityFlag_SecondPlayer | OBJ_C_IdentityFlag_EightChannels),
                            0xFFFFFFFFu);
    EXPECT_EQ(anim->pst_Partial, nullptr);
    EXPECT_FALSE(anim->uc_Activity & ANI_C_Active_Partial);
    EXPECT_EQ(ANI_ChannelCount(&anim->apst_Players[0]->st_Player), 1);
    // Dropping the animation flag takes the visual record away, so anim is not read after this
    // call.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Anims, 0xFFFFFFFFu);
    EXPECT_EQ(o->pst_Base->pst_Visual, nullptr);
    OBJ_GameObject_Remove(o);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
