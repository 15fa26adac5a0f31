// bench_anim: 200 animated objects, each a skeleton of 50 bones (a chain)
// playing two blended channels (weights 0.5): every channel a list of a root
// track and one track per bone of 20 interpolation keys (a point and a
// quaternion). One frame is the world's animation pass and pose pass. The
// plain loop keeps, per object and channel, a time, and per bone does the
// two slerps and lerps of the channels' keys, blends them and composes the
// bone's matrix with its father's: the least work the frame needs. The two
// run in alternating rounds (bench::MeasurePairedRounds) in several processes.
#include "support/keys.h"
#include "support/ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVEdata.h"
#include "engine/frame_time.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr int kObjects = 200;
constexpr int kBones = 50;
using bench::kFrame;
using bench::Key;
constexpr int kKeys = bench::kTrackKeys;
constexpr uint16_t kDuration = bench::kKeyDuration;

std::mt19937 g_random(11);

Key RandomKey() {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const MATH_tdst_Vector point{u(g_random), u(g_random), 1 + u(g_random)};
    return {point, bench::UnitQuaternion(u(g_random), u(g_random), u(g_random), 2.0f)};
}

// A list of 1 + kBones looping tracks of kKeys keys each: track 0 the root, track b + 1 gizmo b.
EVE_tdst_ListTracks *MakeList(std::vector<Key> &keys) {
    EVE_tdst_ListTracks *list = EVE_NewList(1 + kBones);
    for (int t = 0; t < 1 + kBones; ++t) {
        EVE_tdst_Track *track = &list->pst_AllTracks[t];
        auto *block = static_cast<uint8_t *>(Mem_AllocateArray(1, size_t(kKeys) * bench::kKeyRecordSize));
        track->pc_KeyBuffer = block;
        track->pst_AllEvents = static_cast<EVE_tdst_Event *>(Mem_AllocateArray(kKeys, sizeof(EVE_tdst_Event)));
        track->uw_NumEvents = kKeys;
        track->uw_Flags = EVE_C_TrackFlag_AutoStart | EVE_C_TrackFlag_Loop;
        track->uw_Gizmo = t == 0 ? EVE_C_Gizmo_Object : uint16_t(t - 1);
        const size_t first = keys.size();
        for (int k = 0; k < kKeys; ++k) keys.push_back(t == 0 ? Key{{0, 0, 0}, {0, 0, 0, 1}} : RandomKey());
        bench::WriteKeys(block, track->pst_AllEvents, &keys[first]);
    }
    list->l_NbUsers = 1;
    return list;
}

struct Plain {
    std::vector<Key> keys[2]; // per channel: per object (1 + kBones) x kKeys
    std::vector<MATH_tdst_Matrix> global; // per object, kBones
    float time[2] = {0, 0};
};

WOR_tdst_World *g_world;
std::vector<OBJ_tdst_GameObject *> g_objects;
Plain g_plain;

void Generate() {
    g_world = WOR_World_Create("bench", kObjects * (kBones + 1), true);
    WOR_gpst_CurrentWorld = g_world;
    for (int o = 0; o < kObjects; ++o) {
        OBJ_tdst_GameObject *object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject |
                                                            OBJ_C_IdentityFlag_EightChannels);
        ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
        anim->pst_Skeleton = GRP_Create();
        anim->pst_Skeleton->l_NbUsers = 1;
        OBJ_tdst_GameObject *father = object;
        for (int b = 0; b < kBones; ++b) {
            OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject |
                                                              OBJ_C_IdentityFlag_Hierarchy);
            bone->pst_Base->pst_Hierarchy->pst_Father = bone->pst_Base->pst_Hierarchy->pst_InitialFather = father;
            GRP_AddObject(anim->pst_Skeleton, bone);
            father = bone;
        }
        OBJ_SetAddMatrixCount(object, kBones, 0);
        ACT_tdst_ActionPlayer *player = anim->apst_Players[0] = ACT_CreatePlayer(object);
        EVE_tdst_ListTracks *lists[8] = {MakeList(g_plain.keys[0]), MakeList(g_plain.keys[1])};
        ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
        ANI_PlayerSetRate(&player->st_Player, 60.0f);
        ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.5f);
        anim->uc_Activity = ANI_C_Active_Action;
        anim->uc_StartBits = ANI_C_Start_FirstFrame;
        WOR_World_AddObject(g_world, object);
        WOR_AddObjectToLists(g_world, object);
        object->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame | OBJ_C_ControlFlag_InDisplayList;
        g_objects.push_back(object);
    }
    g_plain.global.assign(size_t(kObjects) * kBones, MATH_IdentityMatrix);
}

void Frame() {
    TIM_gf_FrameDelta = kFrame;
    ANI_WorldAnimationPass(g_world);
    ANI_WorldPosePass(g_world);
}

// The pose of one channel's bone at time t: its key pair's lerp and slerp.
void Sample(const Key *keys, float t, MATH_tdst_Vector *point, MATH_tdst_Quaternion *rotation) {
    const float d = float(kDuration) / 60.0f;
    int k = int(t / d) % kKeys;
    float u = (t - float(int(t / d)) * d) / d;
    const Key &a = keys[k], &b = keys[(k + 1) % kKeys];
    *point = {a.point.x + u * (b.point.x - a.point.x), a.point.y + u * (b.point.y - a.point.y),
              a.point.z + u * (b.point.z - a.point.z)};
    MATH_tdst_Quaternion q1 = b.rotation;
    Quat_Slerp(rotation, &a.rotation, &q1, u, true);
}

void PlainFrame() {
    for (float &t : g_plain.time) t = std::fmod(t + kFrame, float(kKeys * kDuration) / 60.0f);
    for (int o = 0; o < kObjects; ++o) {
        const MATH_tdst_Matrix *father = &g_objects[o]->pst_Matrices[0];
        for (int b = 0; b < kBones; ++b) {
            size_t at = (size_t(o) * (1 + kBones) + 1 + b) * kKeys;
            MATH_tdst_Vector p0, p1;
            MATH_tdst_Quaternion q0, q1, q;
            Sample(&g_plain.keys[0][at], g_plain.time[0], &p0, &q0);
            Sample(&g_plain.keys[1][at], g_plain.time[1], &p1, &q1);
            Quat_Slerp(&q, &q0, &q1, 0.5f, true);
            MATH_tdst_Matrix local = MATH_IdentityMatrix;
            Matrix_FromQuat(&local, &q);
            local.T = {0.5f * (p0.x + p1.x), 0.5f * (p0.y + p1.y), 0.5f * (p0.z + p1.z)};
            local.lType |= MATH_Ci_Translation;
            MATH_tdst_Matrix &global = g_plain.global[size_t(o) * kBones + b];
            Matrix_Mul(&global, &local, father);
            father = &global;
        }
    }
}


// One process's figure: its own world and loops, warmed, then paired rounds.
double MeasureInThisProcess() {
    MATH_InitModule();
    Generate();
    // The first frames fill the caches and start the players.
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        PlainFrame();
    }
    // A frame of either side lasts a few milliseconds: rounds of three
    // frames, paired, keep a loaded machine's swings out of the figure.
    const double ratio = bench::MeasurePairedRounds({"pose pass", Frame}, {"plain", PlainFrame}, 151, 3);
    WOR_World_Destroy(g_world);
    return ratio;
}

} // namespace

// Where the kernel places the two sides' data differs from process to process
// and moves either side's time by up to a third: the figure is the median of
// several processes' figures, each process measuring its own world.
int main() {
    constexpr int kProcesses = 7;
    std::vector<double> ratios;
    for (int p = 0; p < kProcesses; ++p) {
        int channel[2];
        if (pipe(channel) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            const double ratio = MeasureInThisProcess();
            const bool sent = write(channel[1], &ratio, sizeof ratio) == ssize_t(sizeof ratio);
            _exit(sent ? 0 : 1);
        }
        close(channel[1]);
        double ratio = 0.0;
        const bool received = child > 0 && read(channel[0], &ratio, sizeof ratio) == ssize_t(sizeof ratio);
        close(channel[0]);
        if (child > 0) waitpid(child, nullptr, 0);
        if (received && ratio > 0.0) ratios.push_back(ratio);
    }
    if (ratios.empty()) return 1;
    std::sort(ratios.begin(), ratios.end());
    std::printf("per process:");
    for (double r : ratios) std::printf(" %.2f", r);
    std::printf("\nratio pose pass vs plain: %.2f\n", ratios[ratios.size() / 2]);
    return 0;
}
