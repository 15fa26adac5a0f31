/*
 * Keeps one object above another while messages have it switched on. The init track prepares the
 * target list and its numbers once. The message track turns start and stop messages into setting
 * or clearing track 4, and that track copies the leader's position, raised, each time it runs. The
 * tracks share the instance's slots and do nothing when these don't fit the layout.
 */
#include "logic/objects/Follower.h"

#include <algorithm>
#include <iterator>

#include "IO_FollowerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/LevelEvents.h"
#include "logic/shared/AIModel.h"

namespace {

using FL = SlotsIO_Follower;

enum { kFollowerFollow, kFollowerKeys };
RefCache<kFollowerKeys> g_followerRefs(std::array<AIModel_tdst_Key, kFollowerKeys>{{{'\'', Follower_C_FollowKey}}});

constexpr int32_t kTargets = 5, kFollowTrack = 4;
constexpr float kAbove = 5.0f, kMostPercent = 100.0f;

} // namespace

int Follower_InitTrack() {
    OBJ_tdst_GameObject *follower = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!FL::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(follower);
    // Counts the leading targets that resolve and stops at the first gap: with entries 0, 1 and 3
    // set, the count is 2 and entry 3 is left out.
    int32_t count = 0;
    while (count < kTargets && AIModel_ResolveRef(FL::ao_Targets(self, count))) ++count;
    if (count == 0) {
        FL::ao_Targets(self, 0) = AIModel_Ref(follower);
        count = 1;
    }
    FL::mi_TargetCount(self) = count;
    // Covers all five entries, counted or not: 130 percent becomes 100, -5 percent becomes 0 and a
    // value of -2 becomes 0.
    for (int32_t i = 0; i < kTargets; ++i) {
        FL::af_Percents(self, i) = std::clamp(FL::af_Percents(self, i), 0.0f, kMostPercent);
        FL::af_Values(self, i) = std::max(FL::af_Values(self, i), 0.0f);
    }
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int Follower_MessageTrack() {
    OBJ_tdst_GameObject *follower = AI_gpst_CurrentGameObject;
    if (!FL::Fits(Self())) return AIModel_C_TrackDone;
    g_followerRefs.Refresh();
    // Messages are handled one after the other, so a stop taken after a start in the same pass
    // leaves track 4 clear.
    while (AI_EvalFunc_MSGCount_C(follower) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(follower);
        if (IO_IsStartMessage(message))
            AI_EvalFunc_AITrackChange_C(kFollowTrack, g_followerRefs.Function(kFollowerFollow));
        else if (IO_IsStopMessage(message))
            AI_EvalFunc_AITrackClear_C(kFollowTrack);
    }
    return AIModel_C_TrackDone;
}

int Follower_FollowTrack() {
    OBJ_tdst_GameObject *follower = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!FL::Fits(self)) return AIModel_C_TrackDone;
    // Resolved anew on each run; with no leader the follower stays where it is and the track stays
    // set.
    OBJ_tdst_GameObject *leader = AIModel_ResolveRef(FL::mo_Leader(self));
    if (!leader) return AIModel_C_TrackDone;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(leader, &at);
    at.z += kAbove;
    AI_EvalFunc_OBJPosSet_C(follower, &at);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kFollowerRows[] = {
    {Follower_C_MessageKey, Follower_MessageTrack},
    {Follower_C_InitKey, Follower_InitTrack},
    {Follower_C_FollowKey, Follower_FollowTrack},
};
AI_tdst_CompiledList g_followerList{kFollowerRows, int32_t(std::size(kFollowerRows)), nullptr, FL::Info().ul_Words};

} // namespace

void Follower_RegisterTracks() { AI_RegisterCompiledList(&g_followerList); }
