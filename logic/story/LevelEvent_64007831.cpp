/*
 * Plays one sound when a spawner's group is down to its last member and another when it is empty,
 * judged on each run of the track from the count the group reports. mi_LastPlayed carries the
 * state between runs: it stops the first sound from repeating and arms the second.
 */
#include "logic/story/LevelEvent_64007831.h"

#include <array>

#include "LevelEvent_64007831Layout.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/Spawner.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S64007831 = SlotsLevelEvent_64007831;

constexpr int32_t k7831SoundKind = 3;
enum { kLastSound, kNoneSound, kHero, k64007831Keys };
RefCache<k64007831Keys> g_64007831Refs(std::array<AIModel_tdst_Key, k64007831Keys>{
    {{'/', LevelEvent_64007831_C_LastSound}, {'/', LevelEvent_64007831_C_NoneSound}, {'(', AIModel_C_Key_Hero}}});

} // namespace

int LevelEvent_64007831_Track() {
    AI_tdst_Instance *self = Self();
    if (!S64007831::Fits(self)) return AIModel_C_TrackDone;
    g_64007831Refs.Refresh();
    const int32_t key = S64007831::mi_GroupKey(self);
    // A key of -1 names no group, so there is nothing to count.
    if (key == -1) return AIModel_C_TrackDone;
    // The loaded object of the archive key; none when nothing loaded has it.
    OBJ_tdst_GameObject *group = AIModel_ResolveRef(AIModel_ResolveKey('(', uint32_t(key)));
    if (!group) return AIModel_C_TrackDone;
    int32_t remaining = 0;
    fni_GetRemainingCount(group, &remaining);
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (remaining == 1) {
        if (S64007831::mi_LastPlayed(self) == 0) {
            AI_EvalFunc_SNDCall_C(me, k7831SoundKind, g_64007831Refs.Value(kLastSound));
            S64007831::mi_LastPlayed(self) = 1;
        }
    } else if (remaining == 0) {
        // The empty sound needs the first one to have been played: counts of 3, 1, 0 give both
        // sounds, while 3, 0 with mi_LastPlayed still 0 gives none.
        if (S64007831::mi_LastPlayed(self) == 1) {
            AI_EvalFunc_SNDCall_C(me, k7831SoundKind, g_64007831Refs.Value(kNoneSound));
            S64007831::mi_LastPlayed(self) = 0;
        }
    } else if (OBJ_tdst_GameObject *hero = g_64007831Refs.Object(kHero)) {
        int32_t counter = 0;
        Vantor_fn_iGetCounter(hero, &counter);
        if (counter == 0) AI_EvalFunc_AITrackCurClear_C();
    }
    return AIModel_C_TrackDone;
}
