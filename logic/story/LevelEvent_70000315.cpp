/*
 * Leads the hero along a chain of stations. MessageTrack checks who sent a trigger and switches
 * track 0 to AdvanceTrack, which waits until the hero is ready and then starts the chain, goes to
 * the next station or ends it. mi_Position links the parts: it picks the trigger that is expected,
 * the station to go to and the speaker who answers next. Track 1 carries the voices, passing from
 * ambient or dialogue to breathing. InitTrack and HeroTrack have to run before the chain can move.
 */
#include "logic/story/LevelEvent_70000315.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "LevelEvent_70000315Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcloth.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIsound.h"
#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sound/sound_interface.h"

namespace station_sequence {

using S = SlotsLevelEvent_70000315;
using namespace VectorOps;

// The order here has to match the array below, since the enumerators index it.
enum { kAdvance, kAmbient, kDialogue, kBreathing, kFocusReceiver, kKeys };
RefCache<kKeys> g_stationRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_70000315_C_AdvanceKey},
                                                                   {'\'', LevelEvent_70000315_C_AmbientKey},
                                                                   {'\'', LevelEvent_70000315_C_DialogueKey},
                                                                   {'\'', LevelEvent_70000315_C_BreathingKey},
                                                                   {'(', LevelEvent_70000315_C_FocusReceiverKey}}});

enum Row { kTrigger, kTarget, kPlacement, kSpeaker, kLink };
constexpr int32_t kStations = LevelEvent_70000315_C_Stations, kTableEntries = 8;
constexpr int32_t kStartId = 110, kStopId = 111, kEventId = 2, kTriggerEvent = 206, kInterruptEvent = 207;
constexpr int32_t kFocusEvent = 241, kArrived = 4, kLeaving = 2;
constexpr int32_t kAdvanceTrack = 0, kVoiceTrack = 1, kSecondTrack = 2, kLoopGroup = 2;
constexpr int32_t kAmbientBank = LevelEvent_70000315_C_AmbientBank, kBreathBank = LevelEvent_70000315_C_BreathBank;
// Ambient starts are counted from 0 to 14 and then from 0 again: 0 to 6 speak the line of that
// number and 7 to 14 are silent, so 7 starts out of 15 have a line.
constexpr int32_t kHeroBreath = 0, kSpeakerBreath = 1, kAmbientLines = 7, kAmbientWrap = 14;
constexpr float kAmbientDelay = 0.5f, kNearSquared = 25.0f, kNearVolume = 0.0f, kFarVolume = -96.0f;
constexpr float kNear = 10.0f, kFar = 15.0f;

// Dialogue group g of bank 760100: lines of the hero or the speaker.
struct Line {
    int32_t i_Entry;
    bool b_Hero;
    int32_t i_Mode;
    float f_Delay;
};
struct Group {
    const Line *pst_Lines;
    int32_t i_Count;
};
constexpr Line kGroup0[] = {{7, true, 3, 2.0f},   {8, false, 0, 1.0f},  {9, true, 0, 0.5f},  {10, false, 0, 10.0f},
                            {11, false, 0, 2.0f}, {12, true, 0, 0.5f}, {13, false, 0, 5.0f}};
constexpr Line kGroup1[] = {{14, true, 3, 2.0f}, {10, false, 0, 5.0f}, {11, false, 0, 15.0f}, {15, true, 0, 0.5f}};
constexpr Line kGroup2[] = {
    {14, true, 3, 2.0f}, {16, false, 0, 5.0f}, {17, true, 0, 0.5f}, {7, true, 0, 0.5f}, {18, false, 0, 5.0f}};
constexpr Line kGroup3[] = {{19, true, 3, 2.0f}, {20, false, 0, 0.5f}, {21, true, 0, 0.5f}};
constexpr Line kGroup4[] = {{30, true, 3, 2.0f}, {22, true, 0, 2.0f},  {23, false, 0, 0.5f},
                            {24, true, 0, 0.5f}, {25, false, 0, 5.0f}, {26, true, 0, 0.5f}};
constexpr Line kGroup5[] = {{27, false, 3, 5.0f}, {22, true, 0, 5.0f}, {28, true, 0, 1.0f}, {29, false, 0, 0.5f}};
constexpr Line kGroup6[] = {{14, true, 3, 2.0f}, {14, true, 0, 10.0f}};
template <size_t N> constexpr Group Lines(const Line (&lines)[N]) { return {lines, int32_t(N)}; }
constexpr Group kGroups[] = {Lines(kGroup0), Lines(kGroup1), Lines(kGroup2), Lines(kGroup3),
                             Lines(kGroup4), Lines(kGroup5), Lines(kGroup6)};

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
OBJ_tdst_GameObject *Hero() { return AIModel_ResolveRef(S::mo_Hero(Self())); }
OBJ_tdst_GameObject *Object(uint32_t ref) { return AIModel_ResolveRef(ref); }

// A station column of the order or map table: anything outside 0-16 is
// refused (logged) and gives -1, as does an entry past the table's end.
int32_t Column(const char *table, int32_t entry, int32_t value) {
    if (value >= 0 && value < kStations) return value;
    LOG_Printf("AI: LevelEvent_70000315 refused station %d of its %s entry %d\n", value, table, entry);
    return -1;
}
int32_t OrderStation(int32_t k) {
    // An index outside the table can occur in normal play, such as -1 while a restart is pending,
    // so it gives -1 without a log. Station then turns column -1 into reference 0.
    if (k < 0 || k >= kTableEntries) return -1;
    return Column("trigger-order", k, S::ai_TriggerOrder(Self(), k));
}
// A negative entry ends the chain without a log.
int32_t MappedStation(int32_t k) {
    if (k < 0 || k >= kTableEntries || S::ai_PositionStation(Self(), k) < 0) return -1;
    return Column("position", k, S::ai_PositionStation(Self(), k));
}
uint32_t Station(int32_t row, int32_t column) { return column < 0 ? 0 : S::ao_Station(Self(), row, column); }
// The speaker of the station expected next; none once the chain is past the order table.
OBJ_tdst_GameObject *NextSpeaker() { return Object(Station(kSpeaker, OrderStation(S::mi_Position(Self())))); }

void Voice(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t entry, int32_t mode, float delay) {
    AI_EvalFunc_SNDPlayVoice_C(speaker, bank, entry, mode, delay);
}
// Three breaths of the hero, each answered by the speaker.
void Breaths(OBJ_tdst_GameObject *speaker, const float (&heroDelays)[3]) {
    for (float delay : heroDelays) {
        Voice(Hero(), kBreathBank, kHeroBreath, 0, delay);
        Voice(speaker, kBreathBank, kSpeakerBreath, 0, 1.0f);
    }
}

void SilenceLoop() {
    // A reference, so the slot itself becomes -1, which stands for no loop. SpeakerSoundTrack then
    // starts a new loop when it next plays one, instead of keeping the muted handle.
    int32_t &handle = S::mi_LoopHandle(Self());
    if (handle != -1) SNDITF_SetEventLevel(handle, 0.0f);
    handle = -1;
}

void Place(OBJ_tdst_GameObject *at, const MATH_tdst_Vector &sight) {
    const MATH_tdst_Vector position = PositionOf(at);
    Vantor_fn_ApplyPlacement(Hero(), &position, &sight);
}
void PlaceFacing(uint32_t at, uint32_t facing) {
    OBJ_tdst_GameObject *from = Object(at);
    Place(from, Unit(Sub(PositionOf(Object(facing)), PositionOf(from))));
}

void SetLink(int32_t column, float scale) {
    if (column < 0) return;
    OBJ_tdst_GameObject *link = Object(Station(kLink, column));
    if (!link) return;
    // The direction runs from the speaker to the target. If it is (1, 0, 0), scale 1 gives the
    // winds (10, 0, 0) and (15, 0, 0), and scale -1 gives (-10, 0, 0) and (-15, 0, 0).
    const MATH_tdst_Vector along =
        Unit(Sub(PositionOf(Object(Station(kTarget, column))), PositionOf(Object(Station(kSpeaker, column)))));
    const MATH_tdst_Vector near = Scale(along, kNear * scale), far = Scale(along, kFar * scale);
    AI_EvalFunc_MDFClothWindSet_C(link, &near, &far);
}

// Each kind of message has two forms: the trigger is id 110 or id 2 with 206 in i_Int1, the
// interrupt is id 111 or id 2 with 207.
bool IsTrigger(const AI_tdst_Message &m, int32_t event) {
    return m.i_Id == (event == kTriggerEvent ? kStartId : kStopId) || (m.i_Id == kEventId && m.i_Int1 == event);
}

// A trigger from a station: the expected one goes on along the chain, any
// other restarts it from that station; one from no station is traced only.
void StationTrigger(OBJ_tdst_GameObject *sender, uint32_t senderRef) {
    AI_tdst_Instance *self = Self();
    const int32_t expected = OrderStation(S::mi_Position(self));
    // With an order table that starts 4, 2, 7 and position 1, the trigger of station 2 goes on,
    // while that of 4 or 7 falls through to the loop and restarts the chain.
    if (sender && expected >= 0 && Object(Station(kTrigger, expected)) == sender) {
        LevelEvent_70000315_fn_SendFocus(Me(), Station(kTarget, expected), 0);
        AI_EvalFunc_AITrackChange_C(kAdvanceTrack, g_stationRefs.Function(kAdvance));
        return;
    }
    for (int32_t column = 0; column < kStations; ++column)
        if (sender && Object(Station(kTrigger, column)) == sender) {
            LevelEvent_70000315_fn_SendFocus(Me(), Station(kTarget, column), 0);
            // AdvanceTrack takes -1 as the request for StartChain, which puts the hero at the
            // forward or return start and sets the real position.
            S::mi_Position(self) = -1;
            AI_EvalFunc_AITrackChange_C(kAdvanceTrack, g_stationRefs.Function(kAdvance));
            return;
        }
    char text[96];
    std::snprintf(text, sizeof text, "LevelEvent_70000315_MessageTrack: sender %08X is no station's trigger",
                  senderRef);
    AIModel_Trace(text);
}

// The chain (re)starts forward from the start placement, or back from the return one once completed.
void StartChain() {
    AI_tdst_Instance *self = Self();
    // Traced for 3 positions: stations are reached at positions 0, 1 and 2, after which
    // mi_Position is 3 and ReachStation has cleared mi_Forward. A restart from then on uses the
    // return placement and sets the position to 3, where the order table gives the trigger
    // expected next.
    if (S::mi_Forward(self)) {
        PlaceFacing(S::mo_ForwardStart(self), S::mo_ForwardTarget(self));
        LevelEvent_70000315_fn_SendFocus(Me(), S::mo_ForwardTarget(self), 1);
        S::mi_Position(self) = 0;
    } else {
        PlaceFacing(S::mo_ReturnStart(self), S::mo_ReturnTarget(self));
        LevelEvent_70000315_fn_SendFocus(Me(), S::mo_ReturnTarget(self), 1);
        S::mi_Position(self) = S::mi_Positions(self);
    }
    SilenceLoop();
    S::mf_ChainStart(self) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_AITrackClear_C(kVoiceTrack);
    AI_EvalFunc_AITrackChange_C(kVoiceTrack, g_stationRefs.Function(kAmbient));
    AI_EvalFunc_GFXEffect25Restart_C(-1, 0.1f, 0.1f, 0.2f);
    if (S::mi_StartSound(self)) AI_EvalFunc_SNDCall_C(Hero(), kLoopGroup, uint32_t(S::mi_StartSound(self)));
    LevelEvent_70000315_fn_ClearLinks(Me(), 0);
}

void EndChain() {
    AI_tdst_Instance *self = Self();
    if (S::mi_EndSound(self)) AI_EvalFunc_SNDCall_C(Hero(), kLoopGroup, uint32_t(S::mi_EndSound(self)));
    AI_EvalFunc_AITrackClear_C(kVoiceTrack);
    AI_EvalFunc_AITrackClear_C(kSecondTrack);
    AI_EvalFunc_AITrackCurClear_C();
    AI_EvalFunc_SNDVoiceStop_C();
    // From here on MessageTrack drops what does not come from mo_Reset, the object that SendDone
    // notifies next.
    S::mi_Finished(self) = 1;
    LevelEvent_70000315_fn_SendDone(Me());
}

void ReachStation(int32_t station) {
    AI_tdst_Instance *self = Self();
    PlaceFacing(Station(kPlacement, station), Station(kSpeaker, station));
    LevelEvent_70000315_fn_SendFocus(Me(), Station(kSpeaker, station), 1);
    // The links belong to the position just reached, so they are set before it is raised.
    // NextSpeaker and the dialogue test below need the raised value, as they look to the station
    // expected next.
    LevelEvent_70000315_fn_SetLinks(Me(), S::mi_Position(self));
    ++S::mi_Position(self);
    SilenceLoop();
    AI_EvalFunc_AITrackClear_C(kVoiceTrack);
    // Stations reached before the stored dialogue position get breathing only: after a forward
    // restart with mi_DialoguePosition 3, dialogue comes again at the third station, when the
    // position rises from 2 to 3.
    if (S::mi_Position(self) == S::mi_DialoguePosition(self)) {
        AI_EvalFunc_AITrackChange_C(kVoiceTrack, g_stationRefs.Function(kDialogue));
    } else {
        if (OBJ_tdst_GameObject *speaker = NextSpeaker()) {
            Voice(Hero(), kBreathBank, kHeroBreath, 3, 2.0f);
            Voice(speaker, kBreathBank, kSpeakerBreath, 0, 1.0f);
            Breaths(speaker, {20.0f, 20.0f, 20.0f});
        }
        AI_EvalFunc_AITrackChange_C(kVoiceTrack, g_stationRefs.Function(kBreathing));
    }
    if (S::mi_Position(self) >= S::mi_Positions(self)) S::mi_Forward(self) = 0;
}

} // namespace station_sequence

using namespace station_sequence;

void LevelEvent_70000315_fn_ClearLinks(OBJ_tdst_GameObject *object, int32_t firstColumn) {
    S::Procedure scope(object);
    const MATH_tdst_Vector zero{};
    for (int32_t column = std::max(firstColumn, 0); column < kStations; ++column)
        if (OBJ_tdst_GameObject *link = Object(Station(kLink, column))) {
            AI_EvalFunc_MDFClothWindSet_C(link, &zero, &zero);
            AI_EvalFunc_MDFClothReset_C(link);
        }
}

// Sets the link of the station expected at this position towards its target, and that of the
// station reached there in the opposite direction. If both tables name the same station, the
// reversed setting stays, as it comes second.
void LevelEvent_70000315_fn_SetLinks(OBJ_tdst_GameObject *object, int32_t position) {
    S::Procedure scope(object);
    SetLink(OrderStation(position), 1.0f);
    SetLink(MappedStation(position), -1.0f);
}

// Sends the target's reference and sight vector to the focus receiver. A nonzero arrived gives
// code 4, used once the hero has been placed, and 0 gives code 2, used when a trigger has just
// been taken. It refreshes the key cache itself, so it does not depend on the caller having done
// so.
void LevelEvent_70000315_fn_SendFocus(OBJ_tdst_GameObject *object, uint32_t target, int32_t arrived) {
    S::Procedure scope(object);
    g_stationRefs.Refresh();
    AI_tdst_Message message{};
    message.st_Sender = Ref32{AIModel_Ref(object)};
    message.st_Second = Ref32{target};
    const MATH_tdst_Vector sight = SightOf(Object(target));
    message.af_Vector2[0] = sight.x;
    message.af_Vector2[1] = sight.y;
    message.af_Vector2[2] = sight.z;
    message.i_Id = kEventId;
    message.i_Int1 = kFocusEvent;
    message.i_Int2 = arrived ? kArrived : kLeaving;
    if (OBJ_tdst_GameObject *receiver = g_stationRefs.Object(kFocusReceiver)) AI_EvalFunc_MSGSend_C(receiver, &message);
}

void LevelEvent_70000315_fn_SendDone(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Message message{};
    message.st_Sender = Ref32{AIModel_Ref(object)};
    message.i_Id = kStartId;
    if (OBJ_tdst_GameObject *reset = Object(S::mo_Reset(Self()))) AI_EvalFunc_MSGSend_C(reset, &message);
}

// Replays the link settings that ReachStation made step by step: at position 2 it sets those of 0
// and 1. At 0 or -1 the loop does not run and the links are just cleared.
void LevelEvent_70000315_fn_RebuildLinks(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    LevelEvent_70000315_fn_ClearLinks(object, 0);
    for (int32_t k = 0; k < S::mi_Position(Self()); ++k) LevelEvent_70000315_fn_SetLinks(object, k);
}

int LevelEvent_70000315_InitTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Position 0, not -1, so the first trigger of the order table goes straight on to a station
    // without StartChain.
    S::mi_Position(self) = 0;
    LevelEvent_70000315_fn_ClearLinks(Me(), 0);
    S::mi_Forward(self) = 1;
    S::mi_Settle(self) = S::mi_Finished(self) = S::mi_AmbientVoice(self) = S::mi_DialoguePosition(self) = 0;
    AI_EvalFunc_MSGEnable_C(Me());
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_HeroTrack() {
    // Hero() reads this slot; while it is empty AdvanceTrack finds no ready hero and waits.
    if (S::Fits(Self())) S::mo_Hero(Self()) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_RelinkTrack() {
    if (S::Fits(Self())) LevelEvent_70000315_fn_RebuildLinks(Me());
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_MessageTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_stationRefs.Refresh();
    OBJ_tdst_GameObject *reset = Object(S::mo_Reset(self));
    while (const int32_t count = AI_EvalFunc_MSGCount_C(Me())) {
        // The newest message is only looked at here and is taken off at the end of the loop. That
        // lets the settle test below return and leave a trigger in the queue until the controls
        // are back.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGet_C(Me(), count - 1);
        OBJ_tdst_GameObject *sender = Object(message.st_Sender.ul_Word);
        const bool fromReset = sender && sender == reset;
        if (S::mi_Finished(self) && !fromReset) {
            AI_EvalFunc_MSGGetLast_C(Me());
            return AIModel_C_TrackDone;
        }
        if (IsTrigger(message, kTriggerEvent)) {
            if (fromReset) {
                // A trigger from the reset object only moves the hero; position, direction and the
                // finished flag stay as they are.
                OBJ_tdst_GameObject *at = Object(S::mo_ResetPlacement(self));
                Place(at, Unit(SightOf(at)));
            } else if (!sender || sender != Object(S::mo_Finish(self))) {
                // The hero has not had his controls back: the trigger waits.
                if (S::mi_Settle(self)) return AIModel_C_TrackDone;
                StationTrigger(sender, message.st_Sender.ul_Word);
            } else if (S::mi_Position(self) == S::mi_DialoguePosition(self)) {
                SilenceLoop();
                AI_EvalFunc_AITrackChange_C(kVoiceTrack, g_stationRefs.Function(kDialogue));
            }
        } else if (IsTrigger(message, kInterruptEvent)) {
            AI_EvalFunc_AITrackClear_C(kVoiceTrack);
            AI_EvalFunc_SNDVoiceStop_C();
            // After an interrupt at position 2 both values are 2, so the finish trigger plays
            // group 2 and the value becomes 3; the next station reached then plays group 3.
            S::mi_DialoguePosition(self) = S::mi_Position(self);
            S::mi_LoopHandle(self) = 0;
        }
        AI_EvalFunc_MSGGetLast_C(Me());
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_AdvanceTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_stationRefs.Refresh();
    int32_t ready = 0;
    if (OBJ_tdst_GameObject *hero = Hero()) Vantor_fn_GetReadyFlag(hero, &ready);
    if (!ready) return AIModel_C_TrackDone;
    // A start or a station takes two passes. The first places the hero and sets mi_Settle; the
    // second, once he is ready again, enables his controls and ends this track. In between
    // MessageTrack holds station triggers back.
    if (S::mi_Settle(self)) {
        Vantor_fn_EnableControls(Hero(), 1);
        S::mi_Settle(self) = 0;
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    const int32_t position = S::mi_Position(self);
    // The negative position has to be tested first: MappedStation also gives -1 for it, which
    // would end the chain instead of restarting it.
    if (position < 0) {
        StartChain();
    } else if (const int32_t station = MappedStation(position); station < 0) {
        EndChain();
    } else {
        ReachStation(station);
    }
    S::mi_Settle(self) = 1;
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_AmbientTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_stationRefs.Refresh();
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_ChainStart(self), kAmbientDelay)) return AIModel_C_TrackDone;
    int32_t &voice = S::mi_AmbientVoice(self);
    if (voice < kAmbientLines) {
        Voice(Hero(), kAmbientBank, voice, 3, 0.0f);
        if (OBJ_tdst_GameObject *speaker = NextSpeaker()) Breaths(speaker, {10.0f, 20.0f, 20.0f});
    }
    voice = voice >= kAmbientWrap ? 0 : voice + 1;
    AI_EvalFunc_AITrackCurChange_C(g_stationRefs.Function(kBreathing));
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_BreathingTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    // Track 1 stays on this function, so the breaths are asked for again each time the voices fall
    // silent; without the idle test new ones would be requested on every run.
    if (!AI_EvalFunc_SNDVoiceIdle_C()) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *speaker = NextSpeaker()) Breaths(speaker, {20.0f, 20.0f, 20.0f});
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_DialogueTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_stationRefs.Refresh();
    // One value serves both as the position that has a dialogue due and as the group number.
    // Raised below, it makes the next station play the next group. Outside 0 to 6 nothing is said
    // and it stays as it is.
    int32_t &group = S::mi_DialoguePosition(self);
    if (group >= 0 && group < int32_t(std::size(kGroups))) {
        OBJ_tdst_GameObject *speaker = NextSpeaker();
        const Group &lines = kGroups[group];
        for (int32_t i = 0; i < lines.i_Count; ++i) {
            const Line &line = lines.pst_Lines[i];
            Voice(line.b_Hero ? Hero() : speaker, kAmbientBank, line.i_Entry, line.i_Mode, line.f_Delay);
        }
        ++group;
    }
    AI_EvalFunc_AITrackCurChange_C(g_stationRefs.Function(kBreathing));
    return AIModel_C_TrackDone;
}

int LevelEvent_70000315_SpeakerSoundTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    if (S::mi_Position(self) < 0 || !S::mi_LoopSound(self) || !S::mi_LoopSoundOn(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *speaker = NextSpeaker();
    if (!speaker) return AIModel_C_TrackDone;
    int32_t &handle = S::mi_LoopHandle(self);
    if (handle < 0 || !SNDITF_IsEventPlaying(handle))
        handle = AI_EvalFunc_SNDPlayRemember_C(speaker, kLoopGroup, uint32_t(S::mi_LoopSound(self)));
    const MATH_tdst_Vector apart = Sub(PositionOf(Hero()), PositionOf(speaker));
    // Squared distances are compared: an offset of (3, 4, 0) gives 25, which is not below 25 and
    // so counts as far. The volume is set again on each run because the hero moves.
    SNDITF_SetObjectVolume(speaker, kLoopGroup, Dot(apart, apart) < kNearSquared ? kNearVolume : kFarVolume);
    return AIModel_C_TrackDone;
}
