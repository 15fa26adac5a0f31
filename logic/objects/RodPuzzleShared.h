// What the rod puzzle's rules and its scripted sequences share: the keys
// they reach, the voice lines, messages and material layers they write.
// The puzzle's own file only; every helper acts on the called instance.
#pragma once

#include <cstdint>

#include "RodPuzzleLayout.h"
#include "logic/shared/AIModel.h"

struct MATH_tdst_Vector;

namespace rod_puzzle {

using S = SlotsRodPuzzle;

enum Key {
    kHero,
    kCamera,
    kFeedbackRelay,
    kRewindManager,
    kBeamMaterial,
    kMovesRow,
    kIntroductionRow,
    kSolutionRow,
    kSuccessRow,
    kGesturesRow,
    kSkipRow,
    kHintRow,
    kKeys
};
extern RefCache<kKeys> g_refs;

constexpr int32_t kStart = 110, kStop = 111, kEvent = 2, kActivated = 206, kReleased = 207;
constexpr int32_t kRods = 4, kSoundGroup = 2;
constexpr int32_t kWaiting = 0, kIntroduction = 1, kPlay = 2, kSolution = 3, kSuccess = 4, kFinished = 5;
constexpr int32_t kMoveTrack = 2, kSideTrack = 3, kHintTrack = 4;
constexpr float kQuarterTurn = 1.5707964f;
// Socket i's material layer, and the full value socket 0 takes when lined up.
constexpr int32_t kSocketLayers[kRods] = {60, 52, 59, 58};
constexpr int32_t kFullLayer = 255;

OBJ_tdst_GameObject *Me();
OBJ_tdst_GameObject *Obj(uint32_t ref);
float Now();
// The speaker says the line when given; a voice already playing keeps it
// silent when the line waits for quiet.
void Say(int32_t line, int32_t mode, float delay);
bool VoiceIdle();
// The puzzle plays the sound of group 2 when one is set.
void Sound(int32_t sound);
// Id 110 or 111 from the puzzle.
void Send(uint32_t target, int32_t id);
// Id 2 from the puzzle with the code in +40.
void SendEvent(uint32_t target, int32_t code);
void Layer(uint32_t object, int32_t layer, int32_t value);
// Socket i's layer takes the socket value (socket 0 the full value when full is set).
void LightSocket(int32_t i, bool full = false);
// Particles from rod i's two emitters.
void EmitRod(int32_t i);
void Attach(uint32_t object, uint32_t father);
void Detach(uint32_t object);
MATH_tdst_Vector PositionOf(uint32_t object);
// The rewind budget loses the time.
void Drain(float time);
// Runs the row's function on the track.
void Put(int32_t track, Key row);
// The step timer.
void StartTimer(float duration);
bool TimerDone();

} // namespace rod_puzzle

// The sequences' rows, registered with the side tracks'.
void RodPuzzle_RegisterScenes();
