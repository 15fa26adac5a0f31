/*
 * Runs a puzzle of beams that bounce between elements until they reach receivers. The init track
 * resets the slots, the start track restores the saved flags, and the puzzle track runs from then
 * on if the state or the start switch says so, otherwise after message 110. Each puzzle step turns
 * every element's direction, casts its beam if it is lit, and lights or darkens what the beam
 * meets; the receivers then send messages and fade. The lit flags, targets and beam keys in the
 * instance slots link one step to the next, and one packed integer carries the flags across a
 * save.
 */
#include "logic/story/LevelEvent_32002B82.h"

#include <algorithm>
#include <array>

#include "LevelEvent_32002B82Layout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIrecorder.h"
#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLreportquery.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEventModel.h"
#include "logic/story/LevelEvent_32002A6C.h"

namespace beam_puzzle {

using S = SlotsLevelEvent_32002B82;
using namespace VectorOps;

// Positions in the key table below, in the same order. The AI track numbers are separate:
// kPuzzleTrack is 0 here but is installed on track 2.
enum { kPuzzleTrack, kMessageTrack, kRegistry, kKeys };
RefCache<kKeys> g_beamPuzzleRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_32002B82_C_PuzzleKey},
                                                                      {'\'', LevelEvent_32002B82_C_MessageKey},
                                                                      {'(', AIModel_C_Key_IOListManager}}});

constexpr int32_t kElements = 14, kReceivers = 4, kMessages = 8, kFadedSubMaterials = 2;
constexpr int32_t kMessageTrackIndex = 0, kPuzzleTrackIndex = 2;
constexpr int32_t kStartId = 110, kSecondId = 111;
constexpr int32_t kReflecting = 0x100000;
constexpr int32_t kVisual = 0x4000, kModifiers = 0x2000;
constexpr uint32_t kStartFlag = 0x1000; // the extended record's flag the start expects
constexpr int32_t kSoundZones = 15, kEveryModifier = -1;
// The beam's reach and how far past the hit point it ends.
constexpr float kReach = 100.0f, kPastHit = 0.25f;
constexpr int32_t kHero = 0, kBeamPassesHero = 32;
constexpr float kDarkAfter = 0.25f, kFadeTime = 0.25f, kShown = 115.0f;
constexpr int32_t kTextureLayer = 0;

// The saved integer: bit 31 running, bit 30 the second message, bits 0-3
// the receivers lit (3 - e), bits 4-7 the receivers ever hit (7 - e), bits
// 8-21 the elements lit (21 - i). Any other bit comes from a damaged save.
constexpr int32_t kRunningBit = 31, kSecondBit = 30;
// The numbering runs backwards: receivers 0 to 3 use bits 3 to 0 and 7 to 4, elements 0 to 13 use
// bits 21 to 8. Changing a count would make the groups overlap or leave kSavedBits.
int32_t ReceiverLitBit(int32_t e) { return 3 - e; }
int32_t EverHitBit(int32_t e) { return 7 - e; }
int32_t ElementLitBit(int32_t i) { return 21 - i; }
// Bits 31 and 30 and bits 0 to 21; LoadState refuses an integer with any of bits 22 to 29 set.
constexpr uint32_t kSavedBits = 0xC03FFFFFu;

constexpr const char *kKeyNotSet = "LevelEvent_32002B82: the Owner's Key is not set, the puzzle starts as it was made";

// A receiver's fade; a fade out's done state (6) gives way to idle at once.
enum FadeState { kIdle, kFadeIn, kFadingIn, kShownState, kFadeOut, kFadingOut };

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
OBJ_tdst_GameObject *Element(int32_t i) { return AIModel_ResolveRef(S::ao_Element(Self(), i)); }
OBJ_tdst_GameObject *Receiver(int32_t e) { return AIModel_ResolveRef(S::ao_Receiver(Self(), e)); }
// Compares resolved objects, and two nulls would compare equal, so InitTrack asks only about
// elements that resolve.
bool IsSource(int32_t i) { return Element(i) == AIModel_ResolveRef(S::mo_Source(Self())); }

void SwitchLayer(int32_t i, int32_t on) {
    LevelEvent_32002B82_fn_SetLayerActive(Me(), Element(i), S::ai_ElementSubMaterial(Self(), i), on);
}

// The layer and the lit flag go off together. The element's own beam is withdrawn at its next
// step, which finds the flag clear and in turn darkens the element it was lighting.
void Darken(int32_t i) {
    SwitchLayer(i, 0);
    S::ai_ElementLit(Self(), i) = 0;
}

// A beam that stops lighting element t darkens it, unless it is the source.
void DarkenUnlessSource(int32_t t) {
    if (t != -1 && !IsSource(t)) Darken(t);
}

int32_t ReceiverIndex(OBJ_tdst_GameObject *object) {
    for (int32_t e = 0; e < kReceivers; ++e)
        if (Receiver(e) && Receiver(e) == object) return e;
    return -1;
}

// The receiver's messages go out on its lighting only; a kind other than 0
// or 1 sends the id of the message built before it in this frame.
void LightReceiver(int32_t e, AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    // The messages, event and fade belong to the change from dark to lit. While the beam stays on
    // the receiver only the two lines after this block run.
    if (!S::ai_ReceiverLit(self, e)) {
        for (int32_t j = 0; j < kMessages; ++j) {
            OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::ao_MessageTarget(self, j, e));
            if (!target) continue;
            const int32_t kind = S::ai_MessageKind(self, j, e);
            if (kind == 0) message.i_Id = kStartId;
            if (kind == 1) message.i_Id = kSecondId;
            // Tested after the id is chosen, so a receiver that sends nothing still changes the id
            // that a later message of another kind inherits.
            if (!S::ai_SendsMessages(self, e)) continue;
            const float delay = S::af_MessageDelay(self, j, e);
            if (delay > 0.0f)
                AI_EvalFunc_MSGSendDelayed_C(target, &message, delay);
            else
                AI_EvalFunc_MSGSend_C(target, &message);
        }
        LevelEvent_32002B82_fn_NotifyElementEvent(Me(), e);
        LevelEvent_32002B82_fn_SetFadeState(Me(), e, 1);
        S::ai_ReceiverLit(self, e) = 1;
    }
    // Refreshed on every hit, which keeps the darkening timer in StepReceiver from running out
    // while the beam rests here.
    S::af_LastHit(self, e) = AI_EvalFunc_TIMEGet_C();
    S::ai_EverHit(self, e) = 1;
}

// Element i's step of the puzzle: its beam, and what the beam lights.
void StepElement(int32_t i, AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    // The element this one lit at an earlier step, or -1. It is read once, so the tests below see
    // the old target even after the slot is rewritten.
    const int32_t t = S::ai_LitTarget(self, i);
    uint32_t hitWord = 0;
    // Must come before the beam is drawn, because UpdateBeam derives the beam from this direction.
    LevelEvent_32002B82_fn_ComputeElementDirection(Me(), i);
    if (!S::ai_ElementLit(self, i)) {
        if (t != -1) Darken(t);
        // With cast 0 the beam shrinks to nothing and no ray is sent. The target is then
        // forgotten, so a dark element has no one left to darken.
        LevelEvent_32002B82_fn_UpdateBeam(Me(), &hitWord, i, 0);
        S::ai_LitTarget(self, i) = -1;
        return;
    }
    LevelEvent_32002B82_fn_UpdateBeam(Me(), &hitWord, i, 1);
    // Asks about the last cast, so it has to follow UpdateBeam directly; another cast in between
    // would give the flags of a different surface. The value is used only when something was hit.
    const int32_t surface = AI_EvalFunc_COLReportSurfaceFlagsGet_C(Me(), COL_C_LastCastMaterial);
    OBJ_tdst_GameObject *hit = AIModel_ResolveRef(hitWord);
    if (!hit) {
        // The target slot keeps its value here. When the beam finds the same element again, the
        // lit test further down sees it dark and lights it anew.
        DarkenUnlessSource(t);
        return;
    }
    if (hit == Element(i)) {
        AIModel_Trace("LevelEvent_32002B82: an element's beam meets the element itself");
        return;
    }
    if (const int32_t e = ReceiverIndex(hit); e >= 0) LightReceiver(e, message);
    int32_t k = -1;
    LevelEvent_32002B82_fni_FindElement(Me(), &k, hitWord);
    // Being an element is not enough: the surface that was hit must carry the reflecting flag, so
    // a beam on another part of the same element does not pass on.
    if (k == -1 || !(surface & kReflecting)) {
        DarkenUnlessSource(t);
        if (k != -1) SwitchLayer(k, 0);
        return;
    }
    int32_t faces = 0;
    LevelEvent_32002B82_fni_FacesBeam(Me(), &faces, i, k);
    if (!faces) return;
    // This also happens when the target is unchanged. With t = k = 5, element 5 is darkened, the
    // test below finds its flag clear, and it is lit again at once. Its incoming direction is
    // thereby rewritten at each step and follows a turning element i.
    if (t != -1) Darken(t);
    if (t != k || !S::ai_ElementLit(self, k)) {
        SwitchLayer(k, 1);
        S::ai_LitTarget(self, i) = k;
        S::ai_ElementLit(self, k) = 1;
        // What leaves element i is what arrives at element k; k's own step reflects it further. If
        // k is above i that happens in this same pass, otherwise in the next one.
        LevelEvent_32002B82_fnv_ReflectDirection(Me(), &S::av_Incoming(self, k), i);
    }
}

// A receiver that darkens after its last hit tells its targets and fades out.
void StepReceiver(int32_t e) {
    AI_tdst_Instance *self = Self();
    // The wait of a quarter second lets a beam slip off briefly without the receiver going dark. A
    // receiver without the darkening switch stays lit for good once hit.
    if (S::ai_DarkensAfterHit(self, e) && AI_EvalFunc_TIMEElapsed_C(S::af_LastHit(self, e), kDarkAfter) &&
        S::ai_ReceiverLit(self, e) == 1) {
        for (int32_t j = 0; j < kMessages; ++j) {
            // A fresh message for each target, so the id left behind by LightReceiver plays no
            // part: every target that resolves gets 111 at once, whatever its kind or delay.
            AI_tdst_Message message{};
            message.i_Id = kSecondId;
            if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::ao_MessageTarget(self, j, e)))
                AI_EvalFunc_MSGSend_C(target, &message);
        }
        LevelEvent_32002B82_fn_SetFadeState(Me(), e, 0);
        S::ai_ReceiverLit(self, e) = 0;
    }
    // Runs for lit and dark receivers alike, since a fade must go on after the change that began
    // it.
    LevelEvent_32002B82_fn_UpdateFade(Me(), e);
}

void StartPuzzle() {
    S::mi_Running(Self()) = 1;
    AI_EvalFunc_AITrackChange_C(kPuzzleTrackIndex, g_beamPuzzleRefs.Function(kPuzzleTrack));
}

// The shift is done unsigned because bit 31, the running bit, does not fit a positive signed
// integer.
int32_t Bit(bool on, int32_t bit) { return on ? int32_t(1u << bit) : 0; }

// A saved bit of 1 sets its flag; a 0 leaves the flag as it is.
void SetWhenSaved(int32_t saved, int32_t bit, int32_t &flag) {
    // Leaving the flag on a 0 matters for the source: InitTrack lights it, and a save cannot put
    // it out.
    if (AI_BitFieldGet(saved, bit, 1)) flag = 1;
}

// The layers of the receiver's faded sub-materials.
void SetReceiverLayers(int32_t e, int32_t level) {
    for (int32_t s = 0; s < kFadedSubMaterials; ++s)
        if (const int32_t sub = S::ai_ReceiverSubMaterial(Self(), s, e))
            AI_EvalFunc_MATLayerBitsSet_C(Receiver(e), sub, kTextureLayer, level);
}

// The fade's progress: 0 at its start, 1 from kFadeTime on.
float FadeProgress(int32_t e) {
    // With the fade begun at 10.0 and the time now 10.125 this gives 0.5; from 10.25 on the
    // minimum holds it at 1.
    return std::min((AI_EvalFunc_TIMEGet_C() - S::af_FadeStart(Self(), e)) / kFadeTime, 1.0f);
}

} // namespace beam_puzzle

using namespace beam_puzzle;

int LevelEvent_32002B82_InitTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_MSGEnable_C(Me());
    for (int32_t i = 0; i < kElements; ++i) {
        OBJ_tdst_GameObject *element = Element(i);
        if (!element) continue;
        S::ai_LitTarget(self, i) = -1;
        S::ai_BeamKey(self, i) = -1;
        S::ai_ElementLit(self, i) = IsSource(i) ? 1 : 0;
        MATH_tdst_Vector &offset = S::av_Offset(self, i);
        // The offset slot is both source and result, so the local value is copied first.
        // Afterwards the slot holds the turned offset that UpdateBeam adds to the position;
        // running this twice on the same slots would turn it twice.
        const MATH_tdst_Vector local = offset;
        AI_EvalFunc_MATHVecTransform_C(element, &local, &offset);
        if (AI_EvalFunc_OBJIdentityFlagsTest_C(element, kVisual)) {
            AI_EvalFunc_MATMakeUnique_C(element);
            SwitchLayer(i, 0);
        }
        if (AI_EvalFunc_OBJIdentityFlagsTest_C(element, kModifiers))
            AI_EvalFunc_MDFEnable_C(element, kSoundZones, kEveryModifier, 1);
    }
    for (int32_t e = 0; e < kReceivers; ++e) {
        // Cleared even for a receiver that does not resolve, because SaveState packs the flags of
        // all four.
        S::ai_ReceiverLit(self, e) = 0;
        S::ai_EverHit(self, e) = 0;
        if (!Receiver(e)) continue;
        SetReceiverLayers(e, 0);
        S::af_FadeStart(self, e) = 0.0f;
        S::ai_FadeState(self, e) = kIdle;
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_32002B82_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_beamPuzzleRefs.Refresh();
    if (!AI_EvalFunc_OBJExtFlagsTest_C(Me(), kStartFlag))
        AIModel_Trace("LevelEvent_32002B82: the object lacks its extended flag 0x1000");
    // The restore comes first: it may write 0 to the running slot, and StartPuzzle must have the
    // last word when the puzzle starts at once. The message track is installed last, so its
    // running tests see the restored value.
    LevelEvent_32002B82_fn_LoadState(Me());
    if (S::mi_StartAtOnce(Self())) StartPuzzle();
    AI_EvalFunc_AITrackChange_C(kMessageTrackIndex, g_beamPuzzleRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int LevelEvent_32002B82_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_beamPuzzleRefs.Refresh();
    AI_tdst_Instance *self = Self();
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        // Message 110 counts only before the start and 111 only after it. A 111 that is read while
        // the puzzle is not running is dropped, not remembered.
        if (message.i_Id == kStartId && !S::mi_Running(self))
            StartPuzzle();
        else if (message.i_Id == kSecondId && S::mi_Running(self))
            S::mi_SecondMessage(self) = 1;
        else if (message.i_Id == LevelEvent_C_SaveId && message.i_Int1 == 1)
            LevelEvent_32002B82_fn_SaveState(Me());
    }
    return AIModel_C_TrackDone;
}

// The beams go with the object; their keys are free again.
int LevelEvent_32002B82_StopTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    LevelEvent_32002B82_fn_SaveState(Me());
    for (int32_t i = 0; i < kElements; ++i) {
        if (!Element(i) || S::ai_BeamKey(self, i) == -1) continue;
        AI_EvalFunc_GFXEffectDestroy_C(Me(), S::ai_BeamKey(self, i));
        // The value -1 tells UpdateBeam to create a new beam; a destroyed key left here would be
        // used again.
        S::ai_BeamKey(self, i) = -1;
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_32002B82_PuzzleTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_beamPuzzleRefs.Refresh();
    // One message is shared by all the elements of a step, which is how an id passes from one
    // receiver to the next.
    AI_tdst_Message message{};
    for (int32_t i = 0; i < kElements; ++i)
        if (Element(i)) StepElement(i, message);
    // Receivers come after all the elements, so a hit in this step has already renewed the
    // last-hit time when the darkening test reads it.
    for (int32_t e = 0; e < kReceivers; ++e)
        if (Receiver(e)) StepReceiver(e);
    return AIModel_C_TrackDone;
}

int LevelEvent_32002B82_RefreshTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    // Redraws each beam from the lit flags and directions already in the slots. The hit is
    // discarded, so nothing is lit, darkened or told.
    for (int32_t i = 0; i < kElements; ++i) {
        uint32_t hit = 0;
        if (Element(i)) LevelEvent_32002B82_fn_UpdateBeam(Me(), &hit, i, S::ai_ElementLit(Self(), i));
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_32002B82_SaveTrack() {
    if (S::Fits(Self())) LevelEvent_32002B82_fn_SaveState(Me());
    return AIModel_C_TrackDone;
}

void LevelEvent_32002B82_fn_UpdateBeam(OBJ_tdst_GameObject *object, uint32_t *hit, int32_t i, int32_t cast) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *element = Element(i);
    const MATH_tdst_Vector start = Add(PositionOf(element), S::av_Offset(self, i));
    MATH_tdst_Vector d;
    LevelEvent_32002B82_fnv_ReflectDirection(object, &d, i);
    if (IsZero(start)) AIModel_Trace("Math Error");
    // The beam is made on first use with both ends at the start, so it has no length until an end
    // is set below. Later calls move the same beam.
    if (S::ai_BeamKey(self, i) == -1)
        LevelEvent_32002A6C_fn_CreateBeam(object, &S::ai_BeamKey(self, i), &start, &start, S::mf_BeamWidth(self));
    const int32_t key = S::ai_BeamKey(self, i);
    AI_EvalFunc_GFXEffectVectorSet_C(object, key, 1200, &start);
    const bool sounds = AI_EvalFunc_OBJIdentityFlagsTest_C(element, kModifiers);
    *hit = 0;
    if (!cast) {
        if (sounds) AI_EvalFunc_MDFEnable_C(element, kSoundZones, kEveryModifier, 1);
        // A dark element keeps its beam and key; putting the end on the start leaves nothing to
        // see.
        AI_EvalFunc_GFXEffectVectorSet_C(object, key, 1201, &start);
        return;
    }
    OBJ_tdst_GameObject *met = nullptr;
    if (OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(kHero)) {
        // The cast is made through the hero with one of its zone flags cleared for the duration.
        // All the flags are put back right after, so the change never outlasts this block. Without
        // a hero no ray is cast and the beam is drawn at full length.
        const int32_t zoneFlags = AI_EvalFunc_COLZoneFlagsGet_C(hero);
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kBeamPassesHero, 0);
        met = AI_EvalFunc_COLRayCastDir_C(hero, &start, &d, kReach, -1, 0, 0, 1);
        AI_EvalFunc_COLZoneFlagsSet_C(hero, zoneFlags);
    }
    // With the start at the origin and d = (1, 0, 0), a miss ends the beam at x = 100. A hit at x
    // = 12 ends it at 12.25, slightly inside the surface.
    MATH_tdst_Vector end = AddScaled(start, d, kReach);
    if (met) {
        MATH_tdst_Vector point;
        AI_EvalFunc_COLRayHitPointGet_C(object, &point);
        end = AddScaled(point, d, kPastHit);
    }
    AI_EvalFunc_GFXEffectVectorSet_C(object, key, 1201, &end);
    if (sounds) AI_EvalFunc_MDFEnable_C(element, kSoundZones, kEveryModifier, 0);
    *hit = met ? AIModel_Ref(met) : 0;
}

void LevelEvent_32002B82_fni_FacesBeam(OBJ_tdst_GameObject *object, int32_t *out, int32_t i, int32_t k) {
    S::Procedure scope(object);
    MATH_tdst_Vector beam;
    LevelEvent_32002B82_fnv_ReflectDirection(object, &beam, i);
    *out = Dot(Negated(beam), S::av_Direction(Self(), k)) > 0.0f ? 1 : 0;
}

void LevelEvent_32002B82_fn_SetLayerActive(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *target, int32_t sub,
                                           int32_t value) {
    // Targets without the visual flag are passed over, so callers may switch the layer of any
    // element without asking first.
    if (AI_EvalFunc_OBJIdentityFlagsTest_C(target, kVisual))
        AI_EvalFunc_MATLayerActiveSet_C(target, sub, kTextureLayer, value ? 1 : 0);
}

int32_t LevelEvent_32002B82_fni_FindElement(OBJ_tdst_GameObject *object, int32_t *out, uint32_t element) {
    // The search compares stored reference words, not resolved objects, and reads the element
    // slots as one array of 14. The word passed in must therefore have the form that UpdateBeam
    // returns.
    S::Procedure scope(object);
    *out = AI_FindIntInArray(&S::ao_Element(Self(), 0), kElements, element);
    return *out;
}

void LevelEvent_32002B82_fn_NotifyElementEvent(OBJ_tdst_GameObject *object, int32_t i) {
    S::Procedure scope(object);
    const int32_t number = S::ai_EventNumber(Self(), i);
    // An event number of -1 means that this receiver announces nothing. LightReceiver passes its
    // receiver number as i.
    if (number == -1) return;
    g_beamPuzzleRefs.Refresh();
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(object);
    message.i_Id = LevelEvent_C_EventId;
    message.i_Int1 = LevelEvent_C_TriggerMessage;
    message.i_Int2 = number;
    if (OBJ_tdst_GameObject *registry = g_beamPuzzleRefs.Object(kRegistry))
        IOListManager::fn_NotifyListeners(registry, &message);
}

void LevelEvent_32002B82_fn_SetFadeState(OBJ_tdst_GameObject *object, int32_t i, int32_t on) {
    S::Procedure scope(object);
    // Only asks for the fade; UpdateFade stamps the start time when it next runs.
    S::ai_FadeState(Self(), i) = on ? kFadeIn : kFadeOut;
}

void LevelEvent_32002B82_fn_UpdateFade(OBJ_tdst_GameObject *object, int32_t i) {
    S::Procedure scope(object);
    int32_t &state = S::ai_FadeState(Self(), i);
    // A requested fade gets its start time here and goes on in the same call, so its first level
    // is that of progress 0.
    if (state == kFadeIn || state == kFadeOut) {
        S::af_FadeStart(Self(), i) = AI_EvalFunc_TIMEGet_C();
        state = state == kFadeIn ? kFadingIn : kFadingOut;
    }
    if (state != kFadingIn && state != kFadingOut) return;
    const float t = FadeProgress(i);
    const bool in = state == kFadingIn;
    // The level is cut to a whole number: at progress 0.5 both directions give 57 from 57.5. It is
    // set before the end test, so the last call still writes exactly 115 or 0.
    SetReceiverLayers(i, int32_t(in ? kShown * t : kShown - kShown * t));
    if (t < 1.0f) return;
    state = in ? kShownState : kIdle;
}

void LevelEvent_32002B82_fn_ComputeElementDirection(OBJ_tdst_GameObject *object, int32_t i) {
    S::Procedure scope(object);
    OBJ_tdst_GameObject *element = Element(i);
    const MATH_tdst_Vector sight = SightOf(element);
    // The slot chooses the element's first or third local axis as the base of its direction. It is
    // worked out afresh from the element's present pose, so moving the element or changing its
    // angle steers the beam at its next step.
    const MATH_tdst_Vector local = S::ai_FirstAxis(Self(), i) ? MATH_tdst_Vector{1.0f, 0.0f, 0.0f}
                                                              : MATH_tdst_Vector{0.0f, 0.0f, 1.0f};
    MATH_tdst_Vector axis = local, turned;
    AI_EvalFunc_MATHVecTransform_C(element, &local, &axis);
    AI_EvalFunc_MATHVecRotate_C(&sight, &axis, S::af_Angle(Self(), i), &turned);
    S::av_Direction(Self(), i) = Unit(turned);
}

void LevelEvent_32002B82_fnv_ReflectDirection(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, int32_t i) {
    S::Procedure scope(object);
    MATH_tdst_Vector &d = S::av_Direction(Self(), i);
    MATH_tdst_Vector &n = S::av_Incoming(Self(), i);
    // No incoming beam means that the element shines along its own direction, as a source does.
    if (IsZero(n)) {
        *out = d;
        return;
    }
    // Both slots are normalised in place, since the mirror formula holds only for a unit d. For n
    // = (1, 0, 0) and d = (-0.707, 0.707, 0) the dot product is -0.707, the factor 1.414, and the
    // result (0, 1, 0): a quarter turn.
    d = Unit(d);
    n = Unit(n);
    *out = AddScaled(n, d, -2.0f * Dot(n, d));
}

void LevelEvent_32002B82_fn_SaveState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    const int32_t key = S::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    // A running puzzle with element 0 and receiver 0 lit, the latter also marked as ever hit,
    // packs to 0x80200088: bits 31, 21, 7 and 3.
    int32_t saved = Bit(S::mi_Running(self) != 0, kRunningBit) | Bit(S::mi_SecondMessage(self) != 0, kSecondBit);
    for (int32_t e = 0; e < kReceivers; ++e)
        saved |= Bit(S::ai_ReceiverLit(self, e) != 0, ReceiverLitBit(e)) | Bit(S::ai_EverHit(self, e) != 0, EverHitBit(e));
    for (int32_t i = 0; i < kElements; ++i) saved |= Bit(S::ai_ElementLit(self, i) != 0, ElementLitBit(i));
    // The write below names no key, so the record has to be selected first.
    IO_SelectRecord(key);
    AI_EvalFunc_FACTIntegerSet_C(saved);
}

void LevelEvent_32002B82_fn_LoadState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    g_beamPuzzleRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState state = IO_RestoreState(S::mi_OwnerKey(self), kKeyNotSet);
    // Without a saved integer the slots stay as the init track left them.
    if (!state.b_Integer) return;
    const int32_t saved = state.i_Integer;
    // Checked before any slot is written, so a refused integer such as 0x00400000 leaves no
    // half-restored state.
    if (uint32_t(saved) & ~kSavedBits) {
        LOG_Printf("AI: LevelEvent_32002B82 refused the saved flags %08X of key %08X\n", uint32_t(saved),
                   uint32_t(S::mi_OwnerKey(self)));
        return;
    }
    if (AI_BitFieldGet(saved, kRunningBit, 1)) {
        S::mi_Running(self) = 1;
        // When the puzzle starts at once, StartTrack installs the track itself after this returns.
        if (!S::mi_StartAtOnce(self))
            AI_EvalFunc_AITrackChange_C(kPuzzleTrackIndex, g_beamPuzzleRefs.Function(kPuzzleTrack));
    } else {
        S::mi_Running(self) = 0;
    }
    S::mi_SecondMessage(self) = AI_BitFieldGet(saved, kSecondBit, 1);
    for (int32_t e = 0; e < kReceivers; ++e) {
        SetWhenSaved(saved, ReceiverLitBit(e), S::ai_ReceiverLit(self, e));
        SetWhenSaved(saved, EverHitBit(e), S::ai_EverHit(self, e));
    }
    for (int32_t i = 0; i < kElements; ++i) SetWhenSaved(saved, ElementLitBit(i), S::ai_ElementLit(self, i));
    // A receiver lit at the save fades in again.
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t e = 0; e < kReceivers; ++e) {
        if (!Receiver(e) || S::ai_ReceiverLit(self, e) != 1) continue;
        // Without a new time the darkening test would measure from an old hit and could put the
        // receiver out on the first step. Its lit flag is already 1, so the next hit does not send
        // the lighting messages again.
        S::af_LastHit(self, e) = now;
        S::af_FadeStart(self, e) = now - kFadeTime;
        S::ai_FadeState(self, e) = kFadeIn;
    }
}
