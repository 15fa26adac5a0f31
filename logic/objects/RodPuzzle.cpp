// The rod puzzle's rules: its message track, the moves (carrier lifts and
// turns, rod hand-overs), the lever limits and the saved state. A move runs
// on track 2 one frame at a time; word 30 counts its distance and word 0
// its angle, both cleared when it ends.
#include "logic/objects/RodPuzzle.h"

#include <array>
#include <cmath>

#include "RodPuzzleShared.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "engine/collision/COLbv.h"
#include "logic/camera/CameraRequests.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/VCRManager.h"
#include "logic/objects/RotatingLever.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace rod_puzzle {

// The order matters: Object and Function look entries up by Key value, so a new key has to stand
// at the position of its enumerator.
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Hero},
                                                             {'(', AIModel_C_Key_Camera},
                                                             {'(', AIModel_C_Key_FeedbackRelay},
                                                             {'(', AIModel_C_Key_RewindManager},
                                                             {'(', 0x32002e5d},
                                                             {'\'', RodPuzzle_C_MovesKey},
                                                             {'\'', RodPuzzle_C_IntroductionKey},
                                                             {'\'', RodPuzzle_C_SolutionKey},
                                                             {'\'', RodPuzzle_C_SuccessKey},
                                                             {'\'', RodPuzzle_C_GesturesKey},
                                                             {'\'', RodPuzzle_C_SkipKey},
                                                             {'\'', RodPuzzle_C_HintKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
OBJ_tdst_GameObject *Obj(uint32_t ref) { return AIModel_ResolveRef(ref); }
float Now() { return AI_EvalFunc_TIMEGet_C(); }

// Without a speaker the line is dropped silently; the callers do not learn of it.
void Say(int32_t line, int32_t mode, float delay) {
    if (OBJ_tdst_GameObject *speaker = Obj(S::mo_Speaker(Self())))
        AI_EvalFunc_SNDPlayVoice_C(speaker, RodPuzzle_C_HintBank, line, mode, delay);
}

// A sound of 0 means that none is set for this occasion.
void Sound(int32_t sound) {
    if (sound)
        AI_EvalFunc_SNDCall_C(Me(), kSoundGroup, uint32_t(sound));
}

bool VoiceIdle() { return AI_EvalFunc_SNDVoiceIdle_C() != 0; }

// The puzzle names itself as sender. A target that does not resolve is skipped, so callers pass
// level references without testing them.
void Send(uint32_t target, int32_t id) {
    OBJ_tdst_GameObject *object = Obj(target);
    if (!object)
        return;
    AI_tdst_Message message{};
    message.i_Id = id;
    message.st_Sender.ul_Word = AIModel_Ref(Me());
    AI_EvalFunc_MSGSend_C(object, &message);
}

// The code travels in i_Int1, the same field InPlay reads from incoming events.
void SendEvent(uint32_t target, int32_t code) {
    OBJ_tdst_GameObject *object = Obj(target);
    if (!object)
        return;
    AI_tdst_Message message{};
    message.i_Id = kEvent;
    message.i_Int1 = code;
    message.st_Sender.ul_Word = AIModel_Ref(Me());
    AI_EvalFunc_MSGSend_C(object, &message);
}

void Layer(uint32_t object, int32_t layer, int32_t value) {
    if (OBJ_tdst_GameObject *o = Obj(object))
        AI_EvalFunc_MATLayerBitsSet_C(o, 0, layer, value);
}

// Only socket 0 has a full look: LightSocket(2, true) writes the same value as LightSocket(2,
// false), while LightSocket(0, true) writes kFullLayer.
void LightSocket(int32_t i, bool full) {
    AI_tdst_Instance *self = Self();
    Layer(S::mo_Sockets(self, i), kSocketLayers[i], full && i == 0 ? kFullLayer : S::mi_SocketValue(self));
}

// Each rod owns two neighbouring emitter entries: rod 3 uses 6 and 7. An entry that does not
// resolve is skipped.
void EmitRod(int32_t i) {
    static const MATH_tdst_Vector kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};
    for (int32_t e = 0; e < 2; ++e)
        if (OBJ_tdst_GameObject *emitter = Obj(S::mo_Emitters(Self(), 2 * i + e))) {
            const MATH_tdst_Vector at = VectorOps::PositionOf(emitter);
            AI_EvalFunc_GFXParticleAddInstance_C(emitter, &at, &kX, &kY, &kZ, nullptr);
        }
}

void Attach(uint32_t object, uint32_t father) {
    OBJ_tdst_GameObject *o = Obj(object), *f = Obj(father);
    if (o && f)
        AI_EvalFunc_OBJHierarchyAttach_C(o, f);
}

void Detach(uint32_t object) {
    if (OBJ_tdst_GameObject *o = Obj(object))
        AI_EvalFunc_OBJHierarchyDetach_C(o);
}

// An object that does not resolve gives the zero vector, which callers cannot tell from an object
// at the origin.
MATH_tdst_Vector PositionOf(uint32_t object) {
    OBJ_tdst_GameObject *o = Obj(object);
    return o ? VectorOps::PositionOf(o) : MATH_tdst_Vector{};
}

void Drain(float time) {
    if (OBJ_tdst_GameObject *manager = g_refs.Object(kRewindManager))
        VCR_Manager_fn_DrainRewindBudget(manager, time);
}

void Put(int32_t track, Key row) { AI_EvalFunc_AITrackChange_C(track, g_refs.Function(row)); }

// Start time and duration are single fields shared by the rows, so a second timer replaces the
// first. UpdateLevers, InSuccess and LoadState also stamp mf_StepTime directly.
void StartTimer(float duration) {
    S::mf_StepTime(Self()) = Now();
    S::mf_StepDuration(Self()) = duration;
}

// The comparison is strict: a 2 s timer started at 10 s is not done at exactly 12 s, but on the
// first check after it.
bool TimerDone() { return S::mf_StepTime(Self()) + S::mf_StepDuration(Self()) < Now(); }

namespace {

constexpr int32_t kLine25 = 25, kVoiceMode = 2;
constexpr int32_t kLowestLevel = 0, kTopLevel = 5, kDoubleStepLevel = 3, kLeverTurnForward = 239,
                  kLeverTurnBack = 240, kReleasedAtSocket = 250, kSave = 7, kRemark = 29;
// Values of mi_Step while in play, dispatched by the moves track. The two rises are separate steps
// so that the end of the move still knows which way the rod went.
constexpr int32_t kRaise = 0, kLower = 1, kTurnPositive = 2, kTurnNegative = 3, kPutIn = 4, kTakeOut = 5,
                  kPutInRise = 20, kTakeOutRise = 21;
// Kinds for RodPuzzle_fn_MoveRod, a separate numbering from the steps above even though 4 and 5
// occur in both.
constexpr int32_t kDip = 6, kRise = 7, kIntoSocket = 4, kOntoArm = 5;
constexpr float kStep = 5.0f, kDoubleStep = 10.0f, kDoubleSpeed = 2.0f, kDelay = 1.0f;
// The rates make the carrier moves last equally long: a quarter turn at 0.5 per second takes 2 *
// kQuarterTurn seconds, a lift of 5 at 2.5 / kQuarterTurn takes the same, and so does the lift of
// 10 at double speed.
constexpr float kLiftRate = 2.5f / kQuarterTurn, kTurnRate = 0.5f, kRodTravel = 1.64f;
constexpr float kDustPeriod = 0.05f, kDustReach = 4.8f, kDustHeight = 22.25f;
// Passed to a lever in place of an angle to bar that direction.
constexpr float kLocked = -1.0f;
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};
// Zone-2 tags of rod i's tag objects: put into its socket (kind 4), taken onto its arm (kind 5).
constexpr int32_t kSocketTags[kRods][3] = {{12, 0, 0}, {14, 0, 0}, {0, 11, 7}, {2, 0, 0}};
constexpr int32_t kArmTags[kRods][3] = {{13, 0, 0}, {15, 0, 0}, {2, 15, 15}, {10, 0, 0}};
// How many entries of each tag triple are used. Rod 2 uses all three, so its leading 0 in the
// socket table is a real tag, while the zeros that pad the other rows are not read.
constexpr int32_t kTagObjects[kRods] = {1, 1, 3, 1};
// A rod's own hint line and the number on the carrier it fits; rod 3's line needs none there.
constexpr int32_t kHintLines[kRods] = {7, 9, 8, 6}, kHintCounts[kRods] = {1, 3, 2, 0};

const char *const kSaveKeyNotSet = "RodPuzzle : the owner key is not set, the puzzle state cannot be saved";
const char *const kLoadKeyNotSet = "RodPuzzle : the owner key is not set, the puzzle state cannot be loaded";

// A lever move has two ends that may come in either order: CarrierMoveEnds clears the first flag,
// RodPuzzle_fn_OnLeverChanged the second. New events are accepted once both are clear.
bool MoveRuns() { return S::mb_CarrierMoving(Self()) || S::mb_LeverTurned(Self()); }

void LockLevers(int32_t locked) { RodPuzzle_fn_SetLeversLocked(Me(), locked); }

void SetLimits(uint32_t lever, float forward, float backward) {
    if (OBJ_tdst_GameObject *o = Obj(lever))
        IO_RotatingLever_fn_SetRotationLimits(o, forward, backward);
}

int32_t Aligned(uint32_t first, uint32_t second) {
    int32_t out = 0;
    RodPuzzle_fn_IsRodAligned(Me(), &out, Obj(first), Obj(second));
    return out;
}

// The socket the sender is, or -1.
int32_t SocketOf(uint32_t sender) {
    // A zero sender is refused, so it cannot match a socket slot that is empty.
    for (int32_t i = 0; i < kRods; ++i)
        if (sender && S::mo_Sockets(Self(), i) == sender)
            return i;
    return -1;
}

// Rod i's hint when it is taken from its socket.
void HintFor(int32_t i) {
    AI_tdst_Instance *self = Self();
    // The count does not yet include the rod being taken, as RodMoveEnds adds it later. Rod 1 thus
    // gets its own line when three others already hang on the carrier.
    const int32_t onCarrier = S::mi_RodsOnCarrier(self);
    if (i == 3) {
        if (onCarrier == 0 && !S::mb_HintSaid(self, i)) {
            Say(kHintLines[i], 0, kDelay);
            S::mb_HintSaid(self, i) = 1;
        }
    } else if (onCarrier == kHintCounts[i]) {
        if (!S::mb_HintSaid(self, i)) {
            Say(kHintLines[i], kVoiceMode, kDelay);
            S::mb_HintSaid(self, i) = 1;
        }
    } else if (onCarrier == 0) {
        if (!S::mb_Line22Said(self)) {
            Say(22, kVoiceMode, kDelay);
            S::mb_Line22Said(self) = 1;
        }
    } else {
        // The one line here without a said flag: it is repeated each time a rod is taken at a
        // wrong count other than 0.
        Say(26, kVoiceMode, kDelay);
    }
    // Comes in addition to the line chosen above, after the first rod taken, whichever rod it is.
    if (!S::mb_Line28Said(self)) {
        Say(28, 0, kDelay);
        S::mb_Line28Said(self) = 1;
    }
}

// A socket's activation; false when reading stops for this frame.
bool Activated(int32_t i) {
    AI_tdst_Instance *self = Self();
    if (!Aligned(S::mo_Arms(self, i), S::mo_SocketPieces(self, i))) {
        if (!S::mb_InSocket(self, i) && VoiceIdle())
            Say(kLine25, kVoiceMode, kDelay);
        // No hand-over will run, so the release is owed at once. InPlay sends it when the socket's
        // event 250 arrives.
        S::mb_ReleaseOwed(self) = 1;
        return false;
    }
    Sound(S::mi_SoundHandOver(self));
    EmitRod(i);
    S::mi_CurrentRod(self) = i;
    // The arm leaves the carrier so that the dip and the rise can move it along its own sight;
    // RodMoveEnds attaches it again.
    Detach(S::mo_Arms(self, i));
    // The flag still tells where the rod is now. It changes only in RodMoveEnds, when the
    // hand-over is complete.
    if (S::mb_InSocket(self, i)) {
        S::mi_Step(self) = kTakeOut;
        HintFor(i);
    } else {
        S::mi_Step(self) = kPutIn;
    }
    Send(S::mo_Notified(self, i), kStart);
    LockLevers(1);
    Put(kMoveTrack, kMovesRow);
    return true;
}

void LeverTurned(uint32_t sender, bool forward) {
    AI_tdst_Instance *self = Self();
    if (!S::mb_FirstTurnSaid(self) && VoiceIdle()) {
        Say(5, kVoiceMode, kDelay);
        S::mb_FirstTurnSaid(self) = 1;
    }
    // The carrier is about to leave its place, so the sockets lose their full light and are
    // stopped. Update lights and starts the aligned one again after the move.
    for (int32_t i = 0; i < kRods; ++i) {
        LightSocket(i);
        Send(S::mo_Sockets(self, i), kStop);
    }
    // A sender other than lever A counts as the turning lever. Note the signs: a forward turn
    // gives kTurnNegative, a backward one kTurnPositive.
    const bool lift = sender && sender == S::mo_LeverA(self);
    S::mi_Step(self) = lift ? (forward ? kRaise : kLower) : (forward ? kTurnNegative : kTurnPositive);
    RodPuzzle_fn_PlayFeedback(Me(), 1, lift && forward, lift && !forward);
    // Both flags go up together, because the carrier's travel and the lever's own turn end
    // separately.
    S::mb_CarrierMoving(self) = S::mb_LeverTurned(self) = 1;
    Put(kMoveTrack, kMovesRow);
}

// A message in play; false when reading stops for this frame.
bool InPlay(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    if (message.i_Id != kEvent)
        return true;
    const uint32_t sender = message.st_Sender.ul_Word;
    const bool fromLever = sender && (sender == S::mo_LeverA(self) || sender == S::mo_LeverB(self));
    if (message.i_Int1 == kReleased && fromLever)
        return false;
    // The message has already been taken from the queue, so an event that comes during a lever
    // move is dropped, not kept for later.
    if (MoveRuns())
        return false;
    switch (message.i_Int1) {
    case kActivated: {
        const int32_t socket = SocketOf(sender);
        return socket >= 0 && Activated(socket);
    }
    case kLeverTurnForward: LeverTurned(sender, true); return true;
    case kLeverTurnBack: LeverTurned(sender, false); return true;
    case kReleasedAtSocket:
        // A release needs two things in either order: the socket's event 250 and the puzzle being
        // done with the rod. If 250 comes first, only the arrival is noted here and RodMoveEnds
        // sends the release.
        S::mb_ReleaseArrived(self) = 1;
        if (S::mb_ReleaseOwed(self)) {
            Send(sender, kReleased);
            S::mb_ReleaseOwed(self) = S::mb_ReleaseArrived(self) = 0;
        }
        return true;
    default: return false;
    }
}

// A message in the success show; false when reading stops for this frame.
bool InSuccess(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    const uint32_t sender = message.st_Sender.ul_Word;
    if (sender && (sender == S::mo_LeverA(self) || sender == S::mo_LeverB(self)))
        return false;
    // The hero and the speaker share one exchange, spaced by the delays 0, 0.5 and 8 s, while the
    // gestures row starts at step 6 on the side track.
    if (message.i_Id == kStart && sender && sender == S::mo_SuccessTrigger(self)) {
        if (OBJ_tdst_GameObject *hero = g_refs.Object(kHero))
            AI_EvalFunc_SNDPlayVoice_C(hero, RodPuzzle_C_HintBank, 14, kVoiceMode, 0.0f);
        Say(15, kVoiceMode, 0.5f);
        Say(16, kVoiceMode, 8.0f);
        S::mf_GestureTime(self) = Now();
        S::mf_GestureDuration(self) = 5.0f;
        S::mi_GestureStep(self) = 6;
        Put(kSideTrack, kGesturesRow);
        return true;
    }
    // Any event counts here unless it comes from a socket; the levers were already turned away
    // above.
    if (message.i_Id == kEvent && SocketOf(sender) < 0) {
        Sound(S::mi_SoundSuccess(self));
        // Stops the gestures and hints still running, so they do not mix with the success show
        // started below.
        AI_EvalFunc_AITrackClear_C(kSideTrack);
        AI_EvalFunc_AITrackClear_C(kHintTrack);
        Say(17, kVoiceMode, 0.1f);
        Say(18, kVoiceMode, 3.0f);
        Say(19, kVoiceMode, 5.0f);
        S::mf_GestureTime(self) = Now();
        S::mf_GestureDuration(self) = 0.1f;
        S::mi_GestureStep(self) = 8;
        S::mf_StepTime(self) = Now();
        Send(S::mo_SuccessObject(self), kStart);
        Put(kMoveTrack, kSuccessRow);
    }
    return true;
}

// One message; false when reading stops for this frame.
bool Handle(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    const uint32_t sender = message.st_Sender.ul_Word;
    // Tested before the message id and the state, so whatever this object sends, in any state that
    // reaches Handle, only brings the remark.
    if (sender && sender == S::mo_RemarkObject(self)) {
        Say(kRemark, kVoiceMode, 0.0f);
        return true;
    }
    // Saving works in each state that reaches Handle. A save message with another value than 1 is
    // taken and ignored.
    if (message.i_Id == kSave) {
        if (message.i_Int1 == 1)
            RodPuzzle_fn_SaveState(Me());
        return true;
    }
    switch (S::mi_State(self)) {
    // Only message 110 leaves the waiting state. The hint row starts together with the
    // introduction, on a track of its own.
    case kWaiting:
        if (message.i_Id == kStart) {
            S::mi_State(self) = kIntroduction;
            S::mi_Step(self) = 0;
            Put(kHintTrack, kHintRow);
            Put(kMoveTrack, kIntroductionRow);
        }
        return true;
    case kPlay: return InPlay(message);
    case kSuccess: return InSuccess(message);
    default: return true;
    }
}

// The end of a lift or turn.
void CarrierMoveEnds() {
    AI_tdst_Instance *self = Self();
    // Kept before Update, which can set mi_Step to 30 when the puzzle is solved; the end sound
    // below must still match the move that was made.
    const int32_t step = S::mi_Step(self);
    S::mb_CarrierMoving(self) = 0;
    // Must come before Update: that call may put the solution row on the move track, and clearing
    // afterwards would wipe it out.
    AI_EvalFunc_AITrackCurClear_C();
    // With the lever still turning, the update is left to RodPuzzle_fn_OnLeverChanged. If the
    // lever finished first, it locked both levers, and they are released here.
    if (!S::mb_LeverTurned(self)) {
        RodPuzzle_fn_Update(Me());
        LockLevers(0);
    }
    RodPuzzle_fn_PlayFeedback(Me(), 0, step == kRaise, step == kLower);
}

// The end of a hand-over's rise.
void RodMoveEnds(bool intoSocket) {
    AI_tdst_Instance *self = Self();
    const int32_t i = S::mi_CurrentRod(self);
    S::mi_RodsOnCarrier(self) += intoSocket ? -1 : 1;
    // The arm goes back to the carrier in both directions; only the rod itself changes its father.
    Attach(S::mo_Arms(self, i), S::mo_Carrier(self));
    Send(S::mo_Notified(self, i), kStop);
    // Set before UpdateLevers, which skips the rods in sockets and tests that none is left there.
    S::mb_InSocket(self, i) = intoSocket ? 1 : 0;
    // Cleared before UpdateLevers for the same reason as in CarrierMoveEnds: a solution found
    // there puts its row on this track.
    AI_EvalFunc_AITrackCurClear_C();
    RodPuzzle_fn_UpdateLevers(Me());
    LockLevers(0);
    Sound(S::mi_SoundRodMove(self));
    S::mb_ReleaseOwed(self) = 1;
    // Event 250 already came during the hand-over, so the release goes out now. Otherwise it stays
    // owed and InPlay sends it.
    if (S::mb_ReleaseArrived(self)) {
        Send(S::mo_Sockets(self, i), kReleased);
        S::mb_ReleaseOwed(self) = S::mb_ReleaseArrived(self) = 0;
    }
}

void Lifted(bool up) {
    AI_tdst_Instance *self = Self();
    int32_t &level = S::mi_Level(self);
    // Level 4 is passed over in both directions: up from 3 ends on 5 and down from 5 ends on 3,
    // each covering 10 units at double speed. Other moves cover 5 units and change the level by
    // one.
    const bool doubleStep = up ? level == kDoubleStepLevel : level == kTopLevel;
    int32_t done = 0;
    RodPuzzle_fn_RunLift(Me(), &done, up, doubleStep ? kDoubleStep : kStep, doubleStep ? kDoubleSpeed : 1.0f);
    if (!done)
        return;
    level = doubleStep ? (up ? kTopLevel : kDoubleStepLevel) : level + (up ? 1 : -1);
    if (up && level == kTopLevel) {
        const int32_t onCarrier = S::mi_RodsOnCarrier(self);
        if (onCarrier == kRods && !S::mb_Line10Said(self)) {
            Say(10, kVoiceMode, 0.0f);
            S::mb_Line10Said(self) = 1;
        } else if (onCarrier > 0 && onCarrier < kRods && !S::mb_Line21Said(self)) {
            Say(21, kVoiceMode, 0.0f);
            S::mb_Line21Said(self) = 1;
        }
    }
    // The level must be stored by now, because the lever limits worked out from here depend on it.
    CarrierMoveEnds();
}

// Steps 4 and 5: the dip, then the hand-over, then the rise (20 or 21).
void HandOver(int32_t kind, int32_t rise) {
    AI_tdst_Instance *self = Self();
    int32_t done = 0;
    // The dip takes many frames. On the frame it ends, the rod changes its father at once, and the
    // rise begins with the next run of the track.
    RodPuzzle_fn_MoveRod(Me(), &done, S::mi_CurrentRod(self), kDip);
    if (!done)
        return;
    RodPuzzle_fn_MoveRod(Me(), &done, S::mi_CurrentRod(self), kind);
    S::mi_Step(self) = rise;
}

// The zone-2 tag of the zone the rod hangs in; -1 with a trace when none holds it.
int32_t TagOf(int32_t i) {
    OBJ_tdst_GameObject *rod = Obj(S::mo_Rods(Self(), i));
    uint32_t holder = 0;
    // The buffer has room for a single holder, so one zone is asked for and its tag alone decides.
    const int32_t found =
        rod ? AI_EvalFunc_COLBVOverlapList_C(rod, &holder, 1, 2, COL_C_CollectPositionInOtherZone, -1, 0, 0) : 0;
    if (found <= 0) {
        static const char *const kMissing[kRods] = {
            "RodPuzzle : no collision zone holds rod 0, load the rod's collision zone",
            "RodPuzzle : no collision zone holds rod 1, load the rod's collision zone",
            "RodPuzzle : no collision zone holds rod 2, load the rod's collision zone",
            "RodPuzzle : no collision zone holds rod 3, load the rod's collision zone"};
        AIModel_Trace(kMissing[i]);
        return -1;
    }
    return AI_EvalFunc_COLZoneTagGet_C(Obj(holder), 2);
}

} // namespace

} // namespace rod_puzzle

using namespace rod_puzzle;

int RodPuzzle_MessageTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    if (S::mi_State(self) == kFinished) {
        // A finished puzzle still takes one message per run, without acting on it, so its queue
        // does not just grow.
        if (AI_EvalFunc_MSGCount_C(me) > 0)
            AI_EvalFunc_MSGGetLast_C(me);
        return AIModel_C_TrackDone;
    }
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        // Copied, since the handlers send messages of their own while they still read this one.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        if (!Handle(message))
            break;
    }
    return AIModel_C_TrackDone;
}

int RodPuzzle_MovesTrack() {
    AI_tdst_Instance *self = Self();
    // The steps below have their meaning only in play; the other states use mi_Step for their own
    // rows, such as 30 for the solution.
    if (!S::Fits(self) || S::mi_State(self) != kPlay)
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    int32_t done = 0;
    switch (S::mi_Step(self)) {
    case kRaise: Lifted(true); break;
    case kLower: Lifted(false); break;
    case kTurnPositive:
    case kTurnNegative:
        RodPuzzle_fn_Turn(Me(), &done, S::mi_Step(self) == kTurnPositive, kQuarterTurn);
        if (done)
            CarrierMoveEnds();
        break;
    case kPutIn: HandOver(kIntoSocket, kPutInRise); break;
    case kTakeOut: HandOver(kOntoArm, kTakeOutRise); break;
    case kPutInRise:
    case kTakeOutRise:
        RodPuzzle_fn_MoveRod(Me(), &done, S::mi_CurrentRod(self), kRise);
        // The step has not changed during the rise, so it still tells whether the rod went into
        // the socket (20) or onto the arm (21).
        if (done)
            RodMoveEnds(S::mi_Step(self) == kPutInRise);
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

void RodPuzzle_fn_SaveState(OBJ_tdst_GameObject *puzzle) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    // Only the state number is saved. Rod places, level and said hints are not, which is why
    // loading has to place the parts itself.
    IO_SaveState(S::mi_OwnerKey(self), kSaveKeyNotSet, S::mi_State(self));
}

void RodPuzzle_fn_LoadState(OBJ_tdst_GameObject *puzzle) {
    S::Procedure scope(puzzle);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::mi_OwnerKey(self), kLoadKeyNotSet);
    // With no saved value, or one that is not an integer, the puzzle keeps the state it has.
    if (!saved.b_Found || !saved.b_Integer)
        return;
    // The range test relies on kWaiting being the lowest state and kFinished the highest; a new
    // state has to go between them.
    if (saved.i_Integer < kWaiting || saved.i_Integer > kFinished) {
        AIModel_Trace("RodPuzzle : the saved state is not a rod puzzle's, the puzzle starts from its beginning");
        return;
    }
    S::mi_State(self) = saved.i_Integer;
    // The success show is entered at step 40 with a fresh start time, after the parts have been
    // placed.
    if (saved.i_Integer == kSuccess) {
        RodPuzzle_fn_PlaceParts(puzzle);
        S::mi_Step(self) = 40;
        S::mf_StepTime(self) = Now();
        Put(kMoveTrack, kSuccessRow);
        Drain(1.0f);
        Layer(S::mo_Marker(self), 1, S::mi_MarkerSolved(self));
    } else if (saved.i_Integer == kFinished) {
        RodPuzzle_fn_PlaceParts(puzzle);
        RodPuzzle_fn_BuildFinishedScene(puzzle);
    }
}

void RodPuzzle_fn_SetLeversLocked(OBJ_tdst_GameObject *puzzle, int32_t locked) {
    S::Procedure scope(puzzle);
    for (uint32_t lever : {S::mo_LeverA(Self()), S::mo_LeverB(Self())})
        if (OBJ_tdst_GameObject *o = Obj(lever))
            IO_RotatingLever_fn_SetLocked(o, locked);
}

void RodPuzzle_fn_IsRodAligned(OBJ_tdst_GameObject *puzzle, int32_t *out, OBJ_tdst_GameObject *first,
                               OBJ_tdst_GameObject *second) {
    S::Procedure scope(puzzle);
    *out = 0;
    if (!first || !second)
        return;
    // Two things must agree: the heights, to less than 1 unit, and the sights, to 0.1. The
    // horizontal distance is not tested. Heights of 22.0 and 22.9 pass, 22.0 and 23.0 do not.
    const MATH_tdst_Vector a = VectorOps::PositionOf(first), b = VectorOps::PositionOf(second);
    MATH_tdst_Vector sa{}, sb{};
    AI_EvalFunc_OBJSightGet_C(first, &sa);
    AI_EvalFunc_OBJSightGet_C(second, &sb);
    *out = std::fabs(a.z - b.z) < 1.0f && AI_EvalFunc_MATHVecNear_C(&sa, &sb, 0.1f) ? 1 : 0;
}

void RodPuzzle_fn_SetDialLayers(OBJ_tdst_GameObject *puzzle, int32_t value) {
    S::Procedure scope(puzzle);
    for (int32_t layer = 0; layer < 8; ++layer)
        Layer(S::mo_Dial(Self()), layer, value);
}

void RodPuzzle_fn_Update(OBJ_tdst_GameObject *puzzle) {
    S::Procedure scope(puzzle);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // While a lever move is under way the limits are left as they are.
    if (!MoveRuns())
        RodPuzzle_fn_UpdateLevers(puzzle);
    // Only the first aligned rod is served, in index order, because the loop returns after it.
    for (int32_t i = 0; i < kRods; ++i) {
        if (!Aligned(S::mo_Arms(self, i), S::mo_SocketPieces(self, i)))
            continue;
        LightSocket(i, true);
        Send(S::mo_Sockets(self, i), kStart);
        // A rod standing in its socket is ready to be taken, so the hero's controls are switched
        // and its extra object is told. An empty socket gets only the light and the start.
        if (S::mb_InSocket(self, i)) {
            if (OBJ_tdst_GameObject *hero = g_refs.Object(kHero))
                Vantor_fn_EnableControls(hero, 0);
            Send(S::mo_AlignNotified(self, i), kStart);
        }
        return;
    }
}

void RodPuzzle_fn_UpdateLevers(OBJ_tdst_GameObject *puzzle) {
    S::Procedure scope(puzzle);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const uint32_t leverA = S::mo_LeverA(self), leverB = S::mo_LeverB(self);
    if (S::mi_Level(self) == kTopLevel) {
        bool anyInSocket = false;
        for (int32_t i = 0; i < kRods; ++i)
            anyInSocket = anyInSocket || S::mb_InSocket(self, i);
        // Solved means top level, no rod left in a socket and arm 0 aligned with target 0. The
        // state changes here, so the moves track does nothing more from then on.
        if (!anyInSocket && Aligned(S::mo_Arms(self, 0), S::mo_Targets(self, 0))) {
            LockLevers(1);
            S::mi_State(self) = kSolution;
            S::mi_Step(self) = 30;
            S::mf_StepTime(self) = Now();
            Send(S::mo_SolutionObject(self), kStart);
            Say(11, kVoiceMode, kDelay);
            Put(kMoveTrack, kSolutionRow);
            SetLimits(leverA, kLocked, kLocked);
            SetLimits(leverB, kLocked, kLocked);
            S::mf_GestureTime(self) = Now();
            S::mf_GestureDuration(self) = 0.7f;
            S::mi_GestureStep(self) = 5;
        } else {
            // At the top without a solution, the only way on is down: turning is barred and lever
            // A may only go back.
            SetLimits(leverB, kLocked, kLocked);
            SetLimits(leverA, kLocked, kQuarterTurn);
        }
        return;
    }
    int32_t mask = -1;
    bool read = false;
    for (int32_t i = 0; i < kRods; ++i) {
        // A rod in its socket does not travel with the carrier and so cannot restrict it.
        if (S::mb_InSocket(self, i))
            continue;
        // A rod no zone holds adds nothing to the mask.
        const int32_t tag = TagOf(i);
        if (tag < 0)
            continue;
        // A direction stays open only if the tag of each hanging rod allows it. Tags 13 and 10
        // leave 13 & 10 = 8, so only lever B may turn, and only back.
        mask = read ? mask & tag : tag;
        read = true;
    }
    // No hanging rod gave a tag, so nothing restricts the carrier except the bottom: at the lowest
    // level lever A may not go back.
    if (!read) {
        SetLimits(leverA, kQuarterTurn, S::mi_Level(self) == kLowestLevel ? kLocked : kQuarterTurn);
        SetLimits(leverB, kQuarterTurn, kQuarterTurn);
        return;
    }
    const auto limit = [](bool allowed) { return allowed ? kQuarterTurn : kLocked; };
    // Bit 1 lets lever A go back, bit 2 forward; bit 4 lets lever B go forward, bit 8 back.
    SetLimits(leverA, limit(mask & 2), limit(mask & 1));
    SetLimits(leverB, limit(mask & 4), limit(mask & 8));
}

void RodPuzzle_fn_PlayFeedback(OBJ_tdst_GameObject *puzzle, int32_t starting, int32_t raising, int32_t lowering) {
    S::Procedure scope(puzzle);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (OBJ_tdst_GameObject *camera = g_refs.Object(kCamera))
        Camera_fn_StartShake(camera, 0.5f, 0.3f, 0.5f, 1, 0.0f, 0.0f);
    if (OBJ_tdst_GameObject *relay = g_refs.Object(kFeedbackRelay))
        LevelEvent_fn_PushTimedEvent(relay, 1, 0.5f, 140.0f, 140.0f);
    // The sounds lie in pairs of start and end for raising, lowering and turning: the end of a
    // lowering plays entry 2 * 1 + 1 = 3.
    const int32_t pair = raising ? 0 : lowering ? 1 : 2;
    if (starting) {
        // Only the start sound's handle is kept in the instance; the end sound is played without
        // one.
        S::mi_FeedbackHandle(self) =
            AI_EvalFunc_SNDPlayRemember_C(puzzle, kSoundGroup, uint32_t(S::mi_FeedbackSounds(self, 2 * pair)));
    } else {
        AI_EvalFunc_SNDCall_C(puzzle, kSoundGroup, uint32_t(S::mi_FeedbackSounds(self, 2 * pair + 1)));
    }
}

void RodPuzzle_fn_Lift(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t up, float distance, float speed) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    float &moved = S::mf_Distance(self);
    float step = AI_EvalFunc_TIMEGetDt_C() * kLiftRate * speed;
    *done = moved + step >= distance ? 1 : 0;
    // The last step is cut to land exactly on the distance: with 4.9 of 5 covered and a step of
    // 0.2, only 0.1 is moved. Without this, errors would add up over many lifts.
    if (*done)
        step = distance - moved;
    moved += step;
    const MATH_tdst_Vector by = VectorOps::Scale(kUp, up ? step : -step);
    // Both get the same step, so the rider keeps its place relative to the carrier.
    for (uint32_t ref : {S::mo_Carrier(self), S::mo_CarrierRider(self)})
        if (OBJ_tdst_GameObject *o = Obj(ref)) {
            const MATH_tdst_Vector at = VectorOps::Add(VectorOps::PositionOf(o), by);
            AI_EvalFunc_OBJPosSet_C(o, &at);
        }
}

void RodPuzzle_fn_RunLift(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t up, float distance, float speed) {
    RodPuzzle_fn_Lift(puzzle, done, up, distance, speed);
    // Lift leaves its counter at the full distance. It has to return to 0 here, since the next
    // lift and the rod moves count in the same field.
    if (*done) {
        S::Procedure scope(puzzle);
        S::mf_Distance(Self()) = 0.0f;
    }
}

void RodPuzzle_fn_Turn(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t direction, float angle) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *carrier = Obj(S::mo_Carrier(self));
    OBJ_tdst_GameObject *dust = Obj(S::mo_DustEmitter(self));
    // At most one puff per 0.05 s, however high the frame rate.
    if (dust && carrier && Now() - S::mf_LastDust(self) >= kDustPeriod) {
        S::mf_LastDust(self) = Now();
        MATH_tdst_Vector offset{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f),
                                0.0f};
        // A zero offset has no direction to scale. Otherwise the puff lands on a circle of radius
        // 4.8 around the carrier's axis, 22.25 above its position.
        if (!VectorOps::IsZero(offset)) {
            offset = VectorOps::Scale(VectorOps::Unit(offset), kDustReach);
            offset.z = kDustHeight;
            static const MATH_tdst_Vector kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};
            const MATH_tdst_Vector at = VectorOps::Add(VectorOps::PositionOf(carrier), offset);
            AI_EvalFunc_GFXParticleAddInstance_C(dust, &at, &kX, &kY, &kZ, nullptr);
        }
    }
    float &turned = S::mf_Angle(self);
    float step = AI_EvalFunc_TIMEGetDt_C() * kTurnRate;
    *done = turned + step >= angle ? 1 : 0;
    if (*done)
        step = angle - turned;
    // Unlike Lift, the turn clears its own counter when it ends, so no wrapper is needed.
    turned = *done ? 0.0f : turned + step;
    // The angle is counted even when the carrier does not resolve, so the move still comes to an
    // end.
    if (carrier)
        AI_EvalFunc_OBJRotateAroundZ_C(carrier, direction == 1 ? step : -step);
}

void RodPuzzle_fn_MoveRod(OBJ_tdst_GameObject *puzzle, int32_t *done, int32_t rod, int32_t kind) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    *done = 0;
    // A rod index out of range reports not done and touches nothing.
    if (rod < 0 || rod >= kRods)
        return;
    if (kind == kIntoSocket || kind == kOntoArm) {
        const int32_t(&tags)[3] = kind == kIntoSocket ? kSocketTags[rod] : kArmTags[rod];
        // Each rod owns three entries of mo_TagObjects: rod 2 uses 6 to 8. Put onto its arm, they
        // get the tags 2, 15 and 15, which UpdateLevers later reads through the zone that holds a
        // rod.
        for (int32_t t = 0; t < kTagObjects[rod]; ++t)
            if (OBJ_tdst_GameObject *tagObject = Obj(S::mo_TagObjects(self, 3 * rod + t)))
                AI_EvalFunc_COLZoneTagSet_C(tagObject, 2, tags[t]);
        // The rod leaves its old father before it gets the new one. This kind needs no time, so it
        // reports done in the same call.
        Detach(S::mo_Rods(self, rod));
        Attach(S::mo_Rods(self, rod), kind == kIntoSocket ? S::mo_SocketPieces(self, rod) : S::mo_Arms(self, rod));
        *done = 1;
        return;
    }
    if (kind != kDip && kind != kRise)
        return;
    float &moved = S::mf_Distance(self);
    float step = AI_EvalFunc_TIMEGetDt_C();
    *done = moved + step >= kRodTravel ? 1 : 0;
    if (*done)
        step = kRodTravel - moved;
    // Back to 0 at the end, so the rise after a dip, or the next lift, starts its count afresh.
    moved = *done ? 0.0f : moved + step;
    // Arm and socket piece move together, each along its own sight: the dip goes back 1.64 and the
    // rise forward by the same, which brings both to where they began.
    for (uint32_t ref : {S::mo_Arms(self, rod), S::mo_SocketPieces(self, rod)})
        if (OBJ_tdst_GameObject *o = Obj(ref)) {
            MATH_tdst_Vector sight{};
            AI_EvalFunc_OBJSightGet_C(o, &sight);
            const MATH_tdst_Vector at =
                VectorOps::AddScaled(VectorOps::PositionOf(o), sight, kind == kDip ? -step : step);
            AI_EvalFunc_OBJPosSet_C(o, &at);
        }
}

void RodPuzzle_fn_OnLeverChanged(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    S::mb_LeverTurned(self) = 0;
    // The carrier is still on its way, so the levers are locked until CarrierMoveEnds updates the
    // puzzle and frees them. If it has already arrived, the update falls to this call.
    if (S::mb_CarrierMoving(self))
        RodPuzzle_fn_SetLeversLocked(puzzle, 1);
    else
        RodPuzzle_fn_Update(puzzle);
}
