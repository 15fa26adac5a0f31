/*
 * Copies position and facing from leader objects to follower objects, using pairs of references
 * held in the instance's slots. The track keeps nothing between runs and does not clear itself.
 * Pairs are handled in slot order, so a follower that leads in a later pair passes on its new
 * position within the same run.
 */
#include "logic/objects/PositionFollower.h"

#include <iterator>

#include "IO_PositionFollowerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace position_follower {

using S = SlotsIO_PositionFollower;

constexpr int32_t kPairs = 10, kMorePairs = 24;

void Follow(uint32_t leaderRef, uint32_t followerRef) {
    OBJ_tdst_GameObject *leader = AIModel_ResolveRef(leaderRef), *follower = AIModel_ResolveRef(followerRef);
    // An unresolved reference on either side skips just that pair, so the arrays may have gaps.
    if (!leader || !follower) return;
    const MATH_tdst_Vector at = VectorOps::PositionOf(leader), sight = VectorOps::SightOf(leader);
    // The up vector is fixed, so a leader's roll is not passed on.
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(follower, &at);
    AI_EvalFunc_OBJSightBankingSet_C(follower, &sight, &up);
}

int Run() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    for (int32_t n = 0; n < kPairs; ++n) Follow(S::ao_Leader(self, n), S::ao_Follower(self, n));
    for (int32_t n = 0; n < kMorePairs; ++n) Follow(S::ao_MoreLeader(self, n), S::ao_MoreFollower(self, n));
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {{IO_PositionFollower_C_FollowKey, ::IO_PositionFollower_FollowTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace position_follower

int IO_PositionFollower_FollowTrack() { return position_follower::Run(); }
void IO_PositionFollower_RegisterTracks() { AI_RegisterCompiledList(&position_follower::g_list); }
