// The creature double's time-factor procedures and its message, playing and ending tracks.
#include "logic/combat/CreatureDouble.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "CreatureDoubleLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"

namespace {
using W = Slots<struct CreatureWords>; // the sending creature's own words

constexpr uint32_t kSoldierModel = 0x320007af, kFlyerModel = 0x33000908;
// Where each model keeps its own time factor in its block. The two layouts differ, so the sender's
// model has to be known before either word is read.
constexpr uint32_t kSoldierFactorWord = 112, kFlyerFactorWord = 37;
constexpr int32_t kCreatureDoubleEvent = 2, kMessenger = 551, kStart = 554, kFrameExact = 3;
constexpr float kEndingWait = 15.0f;
constexpr int32_t kRamps = 4; // the ramp arrays' room
constexpr int32_t kCreatureDoubleAiByte = 128, kBodyEntry = 3, kBodyAction = 0, kBodyParam = 0;

enum { kKeySoldier, kKeyFlyer, kKeyMessage, kKeyPlaying, kKeyEnding };
// In the order of the enum above: the '*' rows are models, read with Value, and the '\'' rows are
// functions, read with Function.
RefCache<5> g_creatureDoubleRefs({{{'*', kSoldierModel},
                     {'*', kFlyerModel},
                     {'\'', CreatureDouble_C_MessageKey},
                     {'\'', CreatureDouble_C_PlayingKey},
                     {'\'', CreatureDouble_C_EndingKey}}});

// False for a null object or a model that did not resolve, so Start then treats the sender as
// unknown.
bool CreatureDoubleIsModel(OBJ_tdst_GameObject *object, int row) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_creatureDoubleRefs.Value(row));
    return model && object && AI_EvalFunc_AIModelIs_C(object, model);
}

// Writes the stored factor and the object's factor together. The ramps blend from the stored one,
// so changing the object's alone would make the next step start from a stale value.
void ApplyFactor(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float factor) {
    SlotsCreatureDouble::mf_TimeFactor(self) = factor;
    AI_EvalFunc_OBJTimeFactorSet_C(me, factor);
}

// Takes the start data from the message: the first vector holds the action, the start time and the
// start depth, in that order. The sender is read as well, for its current time factor.
void Start(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, const AI_tdst_Message &message) {
    SlotsCreatureDouble::mf_StartFloat(self) = message.f_Float1;
    SlotsCreatureDouble::mf_TimeFactor(self) = message.f_Float2;
    // The trace does not stop the start: a sender of a known model replaces this value below, and
    // with any other sender it stays in use.
    if (message.f_Float2 <= 0.0f) AIModel_Trace("CreatureDouble : the start message's time factor is not above 0");
    // A zero time counts as not given and becomes the current time; a zero depth below likewise
    // leaves the stored depth unchanged.
    SlotsCreatureDouble::mf_StartTime(self) = message.af_Vector1[1] != 0.0f ? message.af_Vector1[1] : AI_EvalFunc_TIMEGet_C();
    if (message.af_Vector1[2] != 0.0f) SlotsCreatureDouble::mf_StartDepth(self) = message.af_Vector1[2];
    OBJ_tdst_GameObject *sender = message.st_Sender.As<OBJ_tdst_GameObject>();
    if (CreatureDoubleIsModel(sender, kKeySoldier))
        SlotsCreatureDouble::mf_TimeFactor(self) = W::f32(AI_InstanceOf(sender), kSoldierFactorWord);
    else if (CreatureDoubleIsModel(sender, kKeyFlyer))
        SlotsCreatureDouble::mf_TimeFactor(self) = W::f32(AI_InstanceOf(sender), kFlyerFactorWord);
    else
        AIModel_Trace("CreatureDouble : the start message comes from an unknown creature");
    ApplyFactor(me, self, SlotsCreatureDouble::mf_TimeFactor(self));
    // Read before the action changes and set again after it, so the new action goes on from the
    // same frame. The slot holds a whole frame: 12.6 is stored and restored as 13.
    SlotsCreatureDouble::mi_StartFrame(self) = int32_t(std::lround(AI_EvalFunc_ANIPlayerFrameGet_C(me, 0)));
    AI_EvalFunc_ACTActionSet_C(me, int32_t(message.af_Vector1[0]));
    AI_EvalFunc_ANIPlayerFrameSet_C(me, 0, float(SlotsCreatureDouble::mi_StartFrame(self)), kFrameExact);
    // A double that stays visible after its action gets the effect on its body; the others are
    // hidden by PlayingTrack. The body is looked up again here, and without one the double still
    // plays.
    if (SlotsCreatureDouble::mi_KeepShown(self)) {
        OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(me, kBodyEntry);
        SlotsCreatureDouble::mo_Body(self) = AIModel_Ref(body);
        if (body) {
            AI_EvalFunc_MDFType28Start_C(body, 0, kBodyAction);
            AI_EvalFunc_MDFType28ParamSet_C(body, 0, kBodyParam, 1.0f);
        }
    }
    AI_EvalFunc_AITrackChange_C(2, g_creatureDoubleRefs.Function(kKeyPlaying));
}

} // namespace

// Changes the stored factor but not the object's own; the next ramp step that blends starts from
// this value.
void CreatureDouble_fn_SetTimeFactor(OBJ_tdst_GameObject *creatureDouble, float value) {
    SlotsCreatureDouble::Procedure scope(creatureDouble);
    SlotsCreatureDouble::mf_TimeFactor(Self()) = value;
}

// The last ramp is the top of the stack and the one that runs. Ended ramps are popped from the
// top, and more than one can go in a single step; the first one still running is then blended.
void CreatureDouble_fn_UpdateTimeFactor(OBJ_tdst_GameObject *creatureDouble) {
    SlotsCreatureDouble::Procedure scope(creatureDouble);
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    int32_t &count = SlotsCreatureDouble::mi_RampCount(self);
    // The count is a reference into the slots, so the clamp is stored too and keeps the indices
    // inside the arrays of four.
    count = std::clamp(count, 0, kRamps);
    while (count > 0) {
        const int32_t top = count - 1;
        if (now - SlotsCreatureDouble::af_RampStart(self, top) < SlotsCreatureDouble::af_RampDuration(self, top)) {
            // Holds back the ramp below while this one runs. With a top ramp from 10 to 12 s, a
            // step at 11 s moves the lower start to 11, so its duration begins to count only about
            // when the top one ends.
            if (top > 0) SlotsCreatureDouble::af_RampStart(self, top - 1) = now;
            break;
        }
        count -= 1;
        ApplyFactor(creatureDouble, self, SlotsCreatureDouble::af_RampTarget(self, top));
    }
    // With no ramp left the factor stays at the last target applied.
    if (count == 0) return;
    const int32_t top = count - 1;
    const float target = SlotsCreatureDouble::af_RampTarget(self, top);
    if (target == SlotsCreatureDouble::mf_TimeFactor(self)) return;
    // A ramp of no duration has ended at its start.
    const float duration = SlotsCreatureDouble::af_RampDuration(self, top);
    const float t = duration > 0.0f ? std::min((now - SlotsCreatureDouble::af_RampStart(self, top)) / duration, 1.0f) : 1.0f;
    // The blend starts from the factor of the previous step, not from that of the ramp's start, so
    // it closes in faster than a straight line. From 1.0 towards 0.0, t = 0.5 gives 0.5, and t =
    // 0.6 on the next step gives 0.2.
    ApplyFactor(creatureDouble, self, SlotsCreatureDouble::mf_TimeFactor(self) + (target - SlotsCreatureDouble::mf_TimeFactor(self)) * t);
}

int CreatureDouble_InitTrack() {
    g_creatureDoubleRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_AIByteSet_C(me, kCreatureDoubleAiByte);
    AI_EvalFunc_MSGEnable_C(me);
    ApplyFactor(me, self, 1.0f);
    OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(me, kBodyEntry);
    SlotsCreatureDouble::mo_Body(self) = AIModel_Ref(body);
    if (body)
        AI_EvalFunc_MATMakeUnique_C(body); // its fade must not reach the creature it copies
    else
        AIModel_Trace("CreatureDouble : no body entry");
    AI_EvalFunc_ACTActionSet_C(me, 0);
    AI_EvalFunc_AITrackChange_C(0, g_creatureDoubleRefs.Function(kKeyMessage));
    return AIModel_C_TrackDone;
}

// Leaves the time factor, the ramps, the messenger and the stored times as they are, unlike a
// start message.
int CreatureDouble_RestartTrack() {
    g_creatureDoubleRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_EvalFunc_AITrackChange_C(0, g_creatureDoubleRefs.Function(kKeyMessage));
    AI_EvalFunc_ACTActionSet_C(me, 0);
    AI_EvalFunc_AITrackChange_C(2, g_creatureDoubleRefs.Function(kKeyPlaying));
    return AIModel_C_TrackDone;
}

int CreatureDouble_MessageTrack() {
    g_creatureDoubleRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        // The message has already been taken from the queue, so skipping it here cannot stall the
        // loop.
        if (message.i_Id != kCreatureDoubleEvent) continue;
        if (message.i_Int1 == kMessenger) SlotsCreatureDouble::mo_Messenger(self) = message.st_Second.ul_Word;
        if (message.i_Int1 == kStart) Start(me, self, message);
    }
    return AIModel_C_TrackDone;
}

// The ramps are stepped before the test for the end, so the factor is also updated on the step in
// which the action finishes.
int CreatureDouble_PlayingTrack() {
    g_creatureDoubleRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    CreatureDouble_fn_UpdateTimeFactor(me);
    if (!AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    // EndingTrack counts its wait from this time, so it is stored before the tracks are changed.
    SlotsCreatureDouble::mf_EndTime(self) = AI_EvalFunc_TIMEGet_C();
    if (!SlotsCreatureDouble::mi_KeepShown(self)) AI_EvalFunc_OBJHiddenSet_C(me, 1);
    AI_EvalFunc_AITrackChange_C(2, g_creatureDoubleRefs.Function(kKeyEnding));
    return AIModel_C_TrackDone;
}

int CreatureDouble_EndingTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    while (AI_EvalFunc_MSGCount_C(me) > 0) AI_EvalFunc_MSGGetLast_C(me);
    if (!AI_EvalFunc_TIMEElapsed_C(SlotsCreatureDouble::mf_EndTime(Self()), kEndingWait)) return AIModel_C_TrackDone;
    // The object is gone or going after this call, so its result is returned directly and nothing
    // of the double is touched afterwards.
    return OBJ_Destroy_C(me);
}

namespace {

// Ties each key to its function; the keys g_creatureDoubleRefs looks up for the track changes are
// among these rows.
const AI_tdst_CompiledRow kCreatureDoubleRows[] = {{CreatureDouble_C_MessageKey, CreatureDouble_MessageTrack},
                                     {CreatureDouble_C_InitKey, CreatureDouble_InitTrack},
                                     {CreatureDouble_C_RestartKey, CreatureDouble_RestartTrack},
                                     {CreatureDouble_C_PlayingKey, CreatureDouble_PlayingTrack},
                                     {CreatureDouble_C_EndingKey, CreatureDouble_EndingTrack}};
AI_tdst_CompiledList g_creatureDoubleList{kCreatureDoubleRows, int32_t(std::size(kCreatureDoubleRows)), nullptr, SlotsCreatureDouble::Info().ul_Words};

} // namespace

void CreatureDouble_RegisterTracks() { AI_RegisterCompiledList(&g_creatureDoubleList); }
