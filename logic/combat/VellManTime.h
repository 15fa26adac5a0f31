// The soldier's time factor and its timers. A stack of at most six entries
// (start, duration, factor) drives the soldier's object time factor: the top
// entry runs first, the entries below it wait (their start follows the
// clock) and take over when it runs out; an entry of 1e8 seconds lasts while
// the combat manager holds its freeze. Beside it: the attack timer that
// brings the soldier back in when it waited too long, the push that slides
// it, and the timed level test. Each takes the soldier first and runs under
// its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// The duration that marks an entry without end.
constexpr float VellMan_C_EndlessSlow = 100000000.0f;
constexpr int32_t VellMan_C_SlowEntries = 6;

// A new top entry starting now; a seventh is ignored.
void Enemy_fn_PushTimeFactor(OBJ_tdst_GameObject *soldier, float duration, float factor);
// The entry at the index starts now with the duration and factor; the count stays. An index outside 0..5 is traced
// and refused.
void Enemy_fn_SetTimeFactorEntry(OBJ_tdst_GameObject *soldier, int32_t index, float duration, float factor);
// The top entry first keeps only what is left of it, then any entry below the count loses the seconds (not below 0);
// endless entries stay as they are.
void Enemy_fn_ShortenTimeFactorEntry(OBJ_tdst_GameObject *soldier, int32_t index, float seconds);
// Every entry's duration less the time the top entry has run; a negative answer is traced and given as it is.
void Enemy_fn_GetSlowRemaining(OBJ_tdst_GameObject *soldier, float *out);
void Enemy_fn_ClearTimeFactor(OBJ_tdst_GameObject *soldier);
// Every frame: ends the entries that ran out, blends the factor towards the top entry's, and puts the soldier (and
// its slice duplicate) back to its own pace once the stack is empty.
void Enemy_fn_UpdateTimeFactor(OBJ_tdst_GameObject *soldier);

// Starts the attack timer (when enabled, not paused, present and not running).
void Enemy_fn_StartAttackTimer(OBJ_tdst_GameObject *soldier);
// After 0.25 s with a target, 10 s without: restamps while the game is paused, else plays 94 and stops.
void Enemy_fn_RunAttackTimer(OBJ_tdst_GameObject *soldier);

// A push along the horizontal part of the direction for the time at the speed, unless one runs or the soldier is in a
// special state.
void Enemy_fn_StartPush(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *direction, float time, float speed);
// Every frame while pushing: the ramp grows by 10 a second and the push gives the dynamics its speed.
void Enemy_fn_UpdatePush(OBJ_tdst_GameObject *soldier);

// Yes (and restamped) once the test's delay has passed and its level lies above the value.
void Enemy_fn_TimedLevelTest(OBJ_tdst_GameObject *soldier, int32_t *out, float value);

// The same procedures under the names the behaviour switch, the frame update, the action choice and the actor
// manager's repulsion (its two passed-on values are the push's time and speed) use.
inline constexpr auto &Enemy_fn_AppendBlend = Enemy_fn_PushTimeFactor;
inline constexpr auto &Enemy_fn_SetBlendEntry = Enemy_fn_SetTimeFactorEntry;
inline constexpr auto &Enemy_fn_ShortenBlend = Enemy_fn_ShortenTimeFactorEntry;
inline constexpr auto &Enemy_fn_UpdateGuardTime = Enemy_fn_UpdateTimeFactor;
inline constexpr auto &Enemy_fn_CheckIdleOrder = Enemy_fn_RunAttackTimer;
inline constexpr auto &Enemy_fn_RequestShove = Enemy_fn_StartPush;
inline constexpr auto &VellEnemy_fn_Repulse = Enemy_fn_StartPush;
inline constexpr auto &Enemy_fn_LimitSpeed = Enemy_fn_UpdatePush;
inline constexpr auto &Enemy_fn_bTimedReaction = Enemy_fn_TimedLevelTest;
