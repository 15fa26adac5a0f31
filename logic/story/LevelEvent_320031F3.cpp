/*
 * Carries out numbered commands sent by message to a relay object, and gathers feedback requests
 * and timed entries into one capped level per update. The main track empties the message queue
 * first, and each known command runs through a handler table with its sender, second object and
 * vector already resolved. The feedback update then sums what has accumulated, clears the
 * accumulators and ages the entries. That state lives in the relay's script slots, so set-up has
 * to reset them before the main track relies on them.
 */
#include "logic/story/LevelEvent_320031F3.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJaccess.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEventModel.h"
#include "logic/story/TimedEvents.h"

namespace feedback_relay {

using S = SlotsLevelEvent_320031F3;

enum { kRelay, kGlobalState, kCopySource, kGenerator, kSecondGenerator, kThirdGenerator, kCamera, kHero, kKeys };
enum { kRelayPresent, kCameraZoneEntry, kForeign };
constexpr uint32_t kCameraZoneEntryWord = 124;
// Rows are read by the enums above, so the first table must keep the order kRelay to kHero and the
// second the order kRelayPresent, kCameraZoneEntry. Each row of the second table names the object
// row that owns the word, then the word's index.
RefCache<kKeys, kForeign> g_relayRefs({{{'(', AIModel_C_Key_FeedbackRelay},
                                        {'(', AIModel_C_Key_GlobalState},
                                        {'(', LevelEvent_320031F3_C_CopySourceKey},
                                        {'(', LevelEvent_320031F3_C_GeneratorKey},
                                        {'(', LevelEvent_320031F3_C_SecondGeneratorKey},
                                        {'(', LevelEvent_320031F3_C_ThirdGeneratorKey},
                                        {'(', AIModel_C_Key_Camera},
                                        {'(', AIModel_C_Key_Hero}}},
                                      {{{kGlobalState, GlobalStateLayout::mi_RelayPresent},
                                        {kCamera, kCameraZoneEntryWord}}});

constexpr int32_t kParticleHold = 0x40000, kDynamicsHold = 0x40000, kAllModifiers = -1;
constexpr int32_t kClearId = 7, kReinitMode = 13, kPushKind = 2, kNoWorld = -1, kSoundGroup = 2;
constexpr int32_t kCarryFlashColour = 0x00ffffff; // white, alpha 0
constexpr uint32_t kViewTarget = 0x20;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// Refreshes the references itself because the shut-down track calls it without doing so. When the
// word can't be resolved the write is dropped.
void SetRelayPresent(int32_t present) {
    g_relayRefs.Refresh();
    if (int32_t *word = g_relayRefs.Var(kRelayPresent)) *word = present;
}

// What a command works on: E the sender or its numbered entry, M the
// message's second object, V its first vector.
struct Command {
    // Refers to the main track's local copy, so a handler must not keep a Command beyond its call.
    const AI_tdst_Message &message;
    // Null when the sender no longer resolves, so handlers test it before use.
    OBJ_tdst_GameObject *e;
    OBJ_tdst_GameObject *m;
    MATH_tdst_Vector v;
};

// V is added along the world axes, not turned with M: M at (10, 0, 2) with V (0, 0, 1.5) gives
// (10, 0, 3.5). M is not tested here, so callers must do it first.
MATH_tdst_Vector AtM(const Command &c) {
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(c.m, &at);
    return {at.x + c.v.x, at.y + c.v.y, at.z + c.v.z};
}

void ParticleHoldOff(const Command &c) {
    if (c.e) AI_EvalFunc_GFXParticleFlagsSetMask_C(c.e, 0, kParticleHold);
}
void ParticleHoldOn(const Command &c) {
    if (c.e) AI_EvalFunc_GFXParticleFlagsSetMask_C(c.e, kParticleHold, 0);
}
void EnableModifiers(const Command &c) {
    if (c.e) AI_EvalFunc_MDFEnable_C(c.e, kAllModifiers, kAllModifiers, 1);
}

struct ViewShake {
    int32_t i_Command;
    float af_Values[3];
};
// A command listed here also needs a ViewMessage row in kCommands, or it never gets this far.
constexpr ViewShake kViewShakes[] = {{10, {0.3f, 1.05f, 1.05f}}, {11, {0.5f, 1.1f, 1.2f}},  {12, {0.7f, 1.1f, 1.3f}},
                                     {13, {0.9f, 1.2f, 1.4f}},   {14, {1.5f, 1.3f, 1.45f}}, {15, {2.0f, 1.35f, 0.8f}}};

// Command numbers are unique in the table, so at most one message goes out; command 12 sends 0.7,
// 1.1, 1.3 and three zeros.
void ViewMessage(const Command &c) {
    for (const ViewShake &shake : kViewShakes)
        if (shake.i_Command == c.message.i_Int1)
            LevelEvent_320031F3_fn_SendViewMessage(AI_EvalFunc_VIEWObjectGet_C(0), shake.af_Values[0],
                                                   shake.af_Values[1], shake.af_Values[2], 0, 0, 0);
}

// Gives null when the source or M is missing, so callers must test the result.
OBJ_tdst_GameObject *CopyAtM(const Command &c) {
    OBJ_tdst_GameObject *source = g_relayRefs.Object(kCopySource);
    if (!source || !c.m) return nullptr;
    const MATH_tdst_Vector at = AtM(c);
    return AI_EvalFunc_OBJDuplicate_C(source, &at, c.m);
}

// One copy only: later messages move it.
void PlaceCopy(const Command &c) {
    // The slot holds a reference, not a pointer: once the placed object stops resolving, the next
    // message falls through and makes a new copy.
    if (OBJ_tdst_GameObject *placed = AIModel_ResolveRef(S::mo_Placed(Self()))) {
        if (!c.m) return;
        const MATH_tdst_Vector at = AtM(c);
        AI_EvalFunc_OBJPosSet_C(placed, &at);
        AI_EvalFunc_OBJReinit_C(placed, kReinitMode);
        return;
    }
    // The slot is written only on success, so a failed copy leaves the next message free to try
    // again.
    if (OBJ_tdst_GameObject *copy = CopyAtM(c)) S::mo_Placed(Self()) = AIModel_Ref(copy);
}

void TraceCommand21(const Command &) { AIModel_Trace("LevelEvent_320031F3 got command 21"); }

// Unlike PlaceCopy it keeps no reference, so each message adds another copy.
void SpawnScaledCopy(const Command &c) {
    OBJ_tdst_GameObject *copy = CopyAtM(c);
    if (!copy) return;
    AI_EvalFunc_OBJWorldReset_C(copy);
    LevelScript_fn_ScaleVectorArray(copy, c.message.f_Float1);
}

void Emit(int row, const Command &c) {
    OBJ_tdst_GameObject *generator = g_relayRefs.Object(row);
    if (!generator || !c.m) return;
    MATH_tdst_Vector at{}, sight{};
    AI_EvalFunc_OBJPosGet_C(c.m, &at);
    OBJ_GetSight(c.m, &sight);
    const MATH_tdst_Matrix &matrix = c.m->pst_Matrices[0];
    const MATH_tdst_Vector side{matrix.Ix, matrix.Iy, matrix.Iz}, up{matrix.Kx, matrix.Ky, matrix.Kz};
    AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &sight, &side, &up, nullptr);
}
void EmitOne(const Command &c) { Emit(kGenerator, c); }
void EmitTwo(const Command &c) {
    Emit(kSecondGenerator, c);
    Emit(kThirdGenerator, c);
}

// The last argument is half of the second float: 0.4 in the message passes 0.4 and 0.2.
void PushEntry(const Command &c) {
    LevelEvent_fn_PushTimedEvent(Me(), kPushKind, c.message.f_Float1, c.message.f_Float2, c.message.f_Float2 * 0.5f);
}
void ClearEntries(const Command &) { LevelEvent_320031F3_fn_ClearCount(Me()); }

// The hero carried to M, into the world of the second integer (unless -1),
// under a white flash, handed to his scripted track.
void CarryHero(const Command &c) {
    // Flash, sound and the camera word come before the hero test, so they happen even when no hero
    // resolves.
    AI_EvalFunc_GFXEffect25Restart_C(kCarryFlashColour, 0.0f, 0.0f, 1.0f);
    AI_EvalFunc_SNDCall_C(Me(), kSoundGroup, LevelEvent_320031F3_C_CarrySound);
    if (int32_t *zoneEntry = g_relayRefs.Var(kCameraZoneEntry)) *zoneEntry = 1;
    OBJ_tdst_GameObject *hero = g_relayRefs.Object(kHero);
    if (!hero) return;
    // Without M the hero keeps his place, but the world change and the hand-over below still go
    // ahead.
    if (c.m) {
        MATH_tdst_Vector at{}, sight{};
        AI_EvalFunc_OBJPosGet_C(c.m, &at);
        OBJ_GetSight(c.m, &sight);
        Vantor_fn_ApplyPlacement(hero, &at, &sight);
    }
    AI_EvalFunc_OBJWorldListsReturn_C(hero);
    if (c.message.i_Int2 != kNoWorld) AI_EvalFunc_OBJWorldChange_C(hero, c.message.i_Int2);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kDynamicsHold);
    Vantor_fn_StartStateTrack(hero);
}

struct CommandRow {
    int32_t i_Command;
    void (*pfn_Run)(const Command &);
};
// Handlers may serve several numbers; ViewMessage reads the number again to pick its values. A
// number without a row is ignored.
constexpr CommandRow kCommands[] = {
    {1, ParticleHoldOff}, {2, ParticleHoldOn},  {3, EnableModifiers},  {10, ViewMessage},  {11, ViewMessage},
    {12, ViewMessage},    {13, ViewMessage},    {14, ViewMessage},     {15, ViewMessage},  {20, PlaceCopy},
    {21, TraceCommand21}, {22, SpawnScaledCopy}, {30, EmitOne},        {31, EmitOne},      {32, EmitOne},
    {40, EmitTwo},        {50, PushEntry},      {51, ClearEntries},    {110, CarryHero}};

void RunCommand(const AI_tdst_Message &message) {
    const auto row = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandRow &r) { return r.i_Command == message.i_Int1; });
    if (row == std::end(kCommands)) return;
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message.st_Sender.ul_Word);
    // An integer of 1 or more picks that entry of the sender, 0 or less the sender itself. Command
    // 110 uses the same integer as a world number, which is harmless because CarryHero does not
    // read e.
    OBJ_tdst_GameObject *e = sender && message.i_Int2 >= 1 ? AI_EvalFunc_FindEntry_C(sender, message.i_Int2) : sender;
    const Command command{message, e, AIModel_ResolveRef(message.st_Second.ul_Word),
                          {message.af_Vector1[0], message.af_Vector1[1], message.af_Vector1[2]}};
    row->pfn_Run(command);
}

} // namespace feedback_relay

using namespace feedback_relay;

// Clears the accumulators, the whole queue and the hold time. The reference to the placed copy is
// left alone, so a later command 20 still moves the same object.
void LevelEvent_320031F3_fn_Reset(OBJ_tdst_GameObject *relay) {
    S::Procedure scope(relay);
    AI_tdst_Instance *self = Self();
    S::mi_AccumKind(self) = 0;
    S::mi_AccumKind2(self) = 0;
    S::mi_Level(self) = 0;
    S::mi_Pending(self) = 0;
    for (int32_t i = 0; i < LevelEvent_C_MaxTimedEvents; ++i) {
        S::af_QueueFirst(self, i) = 0.0f;
        S::af_QueueSecond(self, i) = 0.0f;
        S::af_QueueTime(self, i) = 0.0f;
    }
    S::mi_QueueCount(self) = 0;
    S::mf_HoldTime(self) = 0.0f;
    S::mi_CountCleared(self) = 0;
}

// Only the counts drop to 0; old values stay in the arrays, where SumEntries no longer reaches
// them. The hold time keeps running.
void LevelEvent_320031F3_fn_ClearCount(OBJ_tdst_GameObject *relay) {
    S::Procedure scope(relay);
    S::mi_QueueCount(Self()) = 0;
    S::mi_CountCleared(Self()) = 0;
}

void LevelEvent_320031F3_fn_TickEntries(OBJ_tdst_GameObject *relay) { LevelEvent_fn_AgeTimedEvents(relay); }

bool LevelEvent_320031F3_fni_IsPulseActive(OBJ_tdst_GameObject *relay) {
    S::Procedure scope(relay);
    return S::mf_HoldTime(Self()) > 0.0f;
}

int32_t LevelEvent_320031F3_fni_SumEntries(OBJ_tdst_GameObject *relay, bool firstOffset) {
    S::Procedure scope(relay);
    AI_tdst_Instance *self = Self();
    // The clamp keeps a bad slot value from indexing past the queue arrays.
    const int32_t count = std::clamp(S::mi_QueueCount(self), 0, LevelEvent_C_MaxTimedEvents);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The first entry keeps its full value unless firstOffset is set; later ones always lose
        // their second value. Two entries of 3 and 1 convert 3 and 2 without it, 2 and 2 with it.
        // Each difference is converted before it is added.
        const float offset = i == 0 && !firstOffset ? 0.0f : S::af_QueueSecond(self, i);
        sum += AIModel_FloatSwitch(S::af_QueueFirst(self, i) - offset);
    }
    return sum;
}

// Kind 0 can only raise the pending mark, kind 1 feeds the level, other kinds do nothing. Mode 1
// takes precedence: after modes 2, 1, 2 in one update the first two have added to the level, while
// the third is just noted in the second slot and may raise pending.
void LevelEvent_320031F3_fn_AddFeedback(OBJ_tdst_GameObject *relay, int32_t kind, int32_t mode, float value,
                                        float offset) {
    S::Procedure scope(relay);
    AI_tdst_Instance *self = Self();
    int32_t &pending = S::mi_Pending(self);
    const auto raisePending = [&] {
        if (pending == 0 && value != 0.0f) pending = 1;
    };
    if (kind == 0) {
        raisePending();
        return;
    }
    if (kind != 1) return;
    int32_t &level = S::mi_Level(self);
    // The offset counts only once the level is above 0: value 5 with offset 1 converts 5 the first
    // time and 4 the next.
    const auto addLevel = [&] { level += AIModel_FloatSwitch(level > 0 ? value - offset : value); };
    int32_t &accumKind = S::mi_AccumKind(self);
    if (accumKind == 0 || accumKind == 2) {
        accumKind = mode;
        addLevel();
    } else if (accumKind == 1) {
        if (mode == 1) {
            addLevel();
        } else {
            if (S::mi_AccumKind2(self) == 0) S::mi_AccumKind2(self) = mode;
            raisePending();
        }
    }
}

int32_t LevelEvent_320031F3_fn_UpdateFeedback(OBJ_tdst_GameObject *relay) {
    int32_t level = 0;
    {
        S::Procedure scope(relay);
        AI_tdst_Instance *self = Self();
        const int32_t accumulated = S::mi_Level(self);
        // Entries follow whatever has accumulated, so the first one loses its offset only if the
        // level is already above 0. The cap is an upper bound only.
        level = std::min(accumulated + LevelEvent_320031F3_fni_SumEntries(relay, accumulated > 0),
                         LevelEvent_320031F3_C_MaxLevel);
        const bool pending = S::mi_Pending(self) != 0 || LevelEvent_320031F3_fni_IsPulseActive(relay);
        if (level != 0 || pending) {
            char text[96];
            std::snprintf(text, sizeof text, "LevelEvent_320031F3 feedback level %d, pending %d", int(level),
                          int(pending));
            AIModel_Trace(text);
        }
        // Cleared after the sum has read them, so a request counts for a single update. The queue
        // is left to age instead.
        S::mi_Pending(self) = 0;
        S::mi_Level(self) = 0;
        S::mi_AccumKind(self) = 0;
        S::mi_AccumKind2(self) = 0;
    }
    // Ageing comes after the sum, so an entry pushed by this run's messages is counted before it
    // first ages.
    LevelEvent_320031F3_fn_TickEntries(relay);
    return level;
}

// Does nothing for a null target or one without the identity flag. The integers travel as floats
// in the second vector.
void LevelEvent_320031F3_fn_SendViewMessage(OBJ_tdst_GameObject *target, float a, float b, float c, int32_t i,
                                            int32_t j, int32_t k) {
    if (!target || !AI_EvalFunc_OBJIdentityFlagsTest_C(target, int32_t(kViewTarget))) return;
    AI_tdst_Message message{};
    message.i_Id = LevelEvent_320031F3_C_ViewMessageId;
    message.af_Vector1[0] = a;
    message.af_Vector1[1] = b;
    message.af_Vector1[2] = c;
    message.af_Vector2[0] = float(i);
    message.af_Vector2[1] = float(j);
    message.af_Vector2[2] = float(k);
    AI_EvalFunc_MSGSend_C(target, &message);
}

int LevelEvent_320031F3_SetUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_relayRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(Me());
    // A different object is only traced; set-up carries on with it.
    if (Me() != g_relayRefs.Object(kRelay)) AIModel_Trace("LevelEvent_320031F3 set up on an object other than the relay");
    SetRelayPresent(1);
    LevelEvent_320031F3_fn_Reset(Me());
    return AIModel_C_TrackDone;
}

// Needs no slot check, since it touches the global word and not the relay's slots.
int LevelEvent_320031F3_ShutDownTrack() {
    SetRelayPresent(0);
    return AIModel_C_TrackDone;
}

int LevelEvent_320031F3_RewindTrack() {
    if (S::Fits(Self()) && AI_EvalFunc_RECStateIs5_C()) LevelEvent_320031F3_fn_Reset(Me());
    return AIModel_C_TrackDone;
}

int LevelEvent_320031F3_MainTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_relayRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        // Copied by value, so the handler's reference does not depend on the queue's storage while
        // it runs.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        // Id 7 with 2 or 3 has the same effect as command 51; with other values it is dropped.
        if (message.i_Id == kClearId && (message.i_Int1 == 2 || message.i_Int1 == 3))
            LevelEvent_320031F3_fn_ClearCount(Me());
        else if (message.i_Id == LevelEvent_320031F3_C_CommandId)
            RunCommand(message);
    }
    // Runs once per pass, after the queue is empty, so all of this pass's commands are in before
    // the sum.
    LevelEvent_320031F3_fn_UpdateFeedback(Me());
    return AIModel_C_TrackDone;
}
