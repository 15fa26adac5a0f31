/*
 * Runs an orb that holds an amount to draw on and, in its dressed kind, glows and fades once when
 * used. Init zeroes the state, set-up fixes the amount by kind and copies the effect objects, and
 * start restores a saved use, lists an unused orb and gives track 0 to the message row. Track 2
 * carries a dressed orb through glow, fade and removal wait, one at a time. Init has to run before
 * set-up and start, or it would wipe the effects and the use time they store.
 */
#include "logic/objects/HealthSource.h"
#include "logic/objects/UsableObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "IO_PowerOrbLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/WellKnown.h"

namespace {

using PO = SlotsIO_PowerOrb;

// These index g_powerOrbRefs, so both lists must keep the same order. The five templates have to
// stay consecutive, because OrbDress reaches them as kOrbTemplate0 + n.
enum {
    kOrbRegistry,
    kOrbCameraManager,
    kOrbMessageRow,
    kOrbGlowRow,
    kOrbFadeRow,
    kOrbWaitRow,
    kOrbCleanUpRow,
    kOrbTemplate0,
    kOrbKeys = kOrbTemplate0 + 5
};
RefCache<kOrbKeys> g_powerOrbRefs({{{'(', AIModel_C_Key_IOListManager},
                                    {'(', AIModel_C_Key_CameraManager},
                                    {'\'', IO_PowerOrb_C_MessageKey},
                                    {'\'', IO_PowerOrb_C_GlowKey},
                                    {'\'', IO_PowerOrb_C_FadeKey},
                                    {'\'', IO_PowerOrb_C_RemovalWaitKey},
                                    {'\'', IO_PowerOrb_C_CleanUpKey},
                                    {'(', 0x2e00520b},
                                    {'(', 0x2e0069af},
                                    {'(', 0x2e0069ae},
                                    {'(', 0x2e004bf6},
                                    {'(', 0x24017b06}}});

constexpr const char *kOrbKeyNotSet = "The owner key is not set for this object [IO_PowerOrb]";
constexpr int32_t kOrbList = 12, kOrbEffects = 5, kOrbGlowTrack = 2, kOrbRemovalCallback = 6;
constexpr int32_t kOrbLimited = 0, kOrbUnlimited = 1, kOrbDressed = 2, kOrbSingle = 3;
constexpr int32_t kOrbStop = 111, kOrbEvent = 2, kOrbSave = 7, kOrbUse = 215, kOrbOn = 206, kOrbOff = 207,
                  kOrbFaded = 223;
constexpr int32_t kOrbNoSave = 0x20000, kOrbFadeable = 8192, kOrbDone = 0x4000, kOrbEmitterOff = 0x40000,
                  kOrbBurstFlag = 64, kOrbFadeModifier = 15;
constexpr float kOrbGlowSeconds = 3.0f, kOrbLayerPeriod = 0.5f, kOrbFadeRate = 0.4f, kOrbRemovalDelay = 2.0f;
constexpr float kOrbGlowScale = 5.232796f;

OBJ_tdst_GameObject *OrbMe() { return AI_gpst_CurrentGameObject; }
float OrbNow() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject *OrbEffect(int32_t n) { return AIModel_ResolveRef(PO::mo_Effect(Self(), n)); }
// The use time doubles as the used flag: zero is unused, so code that marks a use stores at least
// FLT_MIN.
bool OrbUsed() { return PO::mf_UsedTime(Self()) != 0.0f; }

// Alpha is clamped to 0 to 255 and then cut to a whole number, so 100.7 packs as 100 and -3 as 0.
int32_t OrbColour(int32_t green, float alpha) {
    return AI_EvalFunc_RGBAPack_C(176, green, 146, int32_t(std::clamp(alpha, 0.0f, 255.0f)));
}

// The first effect object's two colours.
void OrbColours(int32_t first, int32_t second) {
    OBJ_tdst_GameObject *glow = OrbEffect(0);
    if (!glow) return;
    AI_EvalFunc_MATColorSet_C(glow, first, 0);
    AI_EvalFunc_MATColorSet_C(glow, second, 1);
}

void OrbJoin() {
    if (!IO_ListsEnabled()) return;
    OBJ_tdst_GameObject *registry = g_powerOrbRefs.Object(kOrbRegistry);
    IOListManager::fn_RegisterObject(registry, kOrbList, AIModel_Ref(OrbMe()));
}

// Only a listed orb leaves, so a second leave (used, then faded) stays quiet.
void OrbLeave() {
    if (!IO_ListsEnabled()) return;
    OBJ_tdst_GameObject *registry = g_powerOrbRefs.Object(kOrbRegistry);
    // Starts at zero, which counts as not listed, so the orb is unregistered only if the lookup
    // reports a kind.
    int32_t kind = 0;
    IOList_fn_iGetObjectKind(registry, &kind, OrbMe());
    if (kind) IOListManager::fn_UnregisterObject(registry, kOrbList, AIModel_Ref(OrbMe()));
}

// Duplicates the five templates at home, dressed as the glow needs them.
void OrbDress() {
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector home = PO::mv_Home(self);
    for (int32_t n = 0; n < kOrbEffects; ++n) {
        OBJ_tdst_GameObject *source = g_powerOrbRefs.Object(kOrbTemplate0 + n);
        OBJ_tdst_GameObject *copy = source ? AI_EvalFunc_OBJDuplicate_C(source, &home, OrbMe()) : nullptr;
        // A missing template costs only its own effect: the slot is not written, and later code
        // tests what OrbEffect returns before using it.
        if (!copy) {
            AIModel_Trace("IO_PowerOrb : an effect template is missing");
            continue;
        }
        AI_EvalFunc_OBJWorldReset_C(copy);
        PO::mo_Effect(self, n) = AIModel_Ref(copy);
    }
    // Parameters 0 to 12 start at zero apart from 10, which lets the glow track raise 0, 3 and 4
    // from nothing.
    if (OBJ_tdst_GameObject *glow = OrbEffect(0))
        for (int32_t p = 0; p <= 12; ++p) AI_EvalFunc_MDFType23ParamSet_C(glow, 0, p, p == 10 ? 1.0f : 0.0f);
    // Done before any particle flag or parameter is changed, so that the changes here and in the
    // fade stay with this orb's copies.
    for (int32_t n = 1; n < kOrbEffects; ++n)
        if (OBJ_tdst_GameObject *effect = OrbEffect(n)) AI_EvalFunc_GFXParticleMakeUnique_C(effect);
    // The mask call takes the bits to set, then the bits to clear. Emitter-off is cleared here for
    // effects 1 to 3, and the first fade step sets it again.
    for (int32_t n = 1; n <= 3; ++n)
        if (OBJ_tdst_GameObject *effect = OrbEffect(n)) AI_EvalFunc_GFXParticleFlagsSetMask_C(effect, 0, kOrbEmitterOff);
    if (OBJ_tdst_GameObject *burst = OrbEffect(4)) {
        AI_EvalFunc_GFXParticleFlagsSetMask_C(burst, 0, kOrbBurstFlag);
        AI_EvalFunc_GFXParticleRefObjectSet_C(burst, burst);
        AI_EvalFunc_GFXParticleParamSet_C(burst, 23, home.z - 0.16f);
    }
}

// A result other than done ends the loop and goes back to the caller. The slot is zeroed even
// then, so a repeated call goes on with the remaining effects and does not destroy one twice.
int OrbDestroyEffects() {
    int result = AIModel_C_TrackDone;
    for (int32_t n = 0; n < kOrbEffects && result == AIModel_C_TrackDone; ++n) {
        if (OBJ_tdst_GameObject *effect = OrbEffect(n)) result = OBJ_Destroy_C(effect);
        PO::mo_Effect(Self(), n) = 0;
    }
    return result;
}

// f grows by 0.4 per second from the use, so the fade lasts 2.5 seconds. Until 0.75 seconds (f
// 0.3) the particle effects are switched over; until 1.5 seconds (f 0.6) two glow parameters are
// held high; after that the glow shrinks away by 2 seconds (f 0.8) while the burst runs on to the
// end. Bits 1 and 2 of the fade steps keep the one-time work from repeating on each run.
void OrbFadeStep() {
    const float f = (OrbNow() - PO::mf_UsedTime(Self())) * kOrbFadeRate;
    AI_tdst_Instance *self = Self();
    int32_t &steps = PO::mi_FadeSteps(self);
    if (f < 0.3f) {
        if (steps & 1) return;
        steps |= 1;
        for (int32_t n = 1; n <= 3; ++n)
            if (OBJ_tdst_GameObject *effect = OrbEffect(n)) AI_EvalFunc_GFXParticleFlagsSetMask_C(effect, kOrbEmitterOff, 0);
        if (OBJ_tdst_GameObject *burst = OrbEffect(4)) AI_EvalFunc_GFXParticleFlagsSetMask_C(burst, kOrbBurstFlag, 0);
        return;
    }
    OBJ_tdst_GameObject *glow = OrbEffect(0);
    if (!glow) return;
    if (f < 0.6f) {
        AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 2, 20.0f);
        AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 1, 12.0f);
        return;
    }
    // g falls from 1 at f 0.6 to 0 at f 0.8. At f 0.7 it is 0.5, giving alphas of 64 and 100 and
    // half the glow scale. Beyond f 0.8 it is negative, and both colours are simply set to 0.
    const float g = 1.0f - (f - 0.6f) * 5.0f;
    if (g > 0.0f) {
        OrbColours(OrbColour(168, g * 128.0f), OrbColour(168, g * 200.0f));
        AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 0, g * kOrbGlowScale);
        AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 1, g * 12.0f);
    } else {
        OrbColours(0, 0);
    }
    OBJ_tdst_GameObject *burst = OrbEffect(4);
    if (!burst) return;
    if (!(steps & 2)) {
        steps |= 2;
        AI_EvalFunc_GFXParticleFlagsSetMask_C(burst, kOrbEmitterOff, 0);
        // The position is read from the orb at this moment because the float track keeps moving it
        // around its home.
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(OrbMe(), &at);
        const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_GFXParticleRefMatrixSet_C(burst, &at, &x, &y, &z);
        AI_EvalFunc_GFXParticleParamSet_C(burst, 32, 1.0f);
        AI_EvalFunc_GFXParticleParamSet_C(burst, 33, 0.0f);
        AI_EvalFunc_GFXParticleParamSet_C(burst, 34, 0.2f);
        AI_EvalFunc_GFXParticleTrigger_C(burst, 1);
    }
    // Rises on each run from 0 at f 0.6 towards 1.2 at f 1, starting from the 0 written when the
    // burst was triggered.
    AI_EvalFunc_GFXParticleParamSet_C(burst, 33, (f - 0.6f) * 3.0f);
}

} // namespace

// An unlimited source grants the whole request and its amount stays untouched. Others grant what
// is left at most: with 50 left, a request for 30 gives 30 and leaves 20, and a second one gives
// 20 and leaves 0. A negative request counts as 0, so drawing can't refill the orb.
void HealthSource_fn_fDraw(OBJ_tdst_GameObject *source, float *out, float amount) {
    PO::Procedure scope(source);
    AI_tdst_Instance *self = Self();
    const float wanted = std::max(0.0f, amount);
    if (PO::mi_Kind(self) == kOrbUnlimited) {
        *out = wanted;
        return;
    }
    float &left = PO::mf_Amount(self);
    *out = std::min(wanted, std::max(0.0f, left));
    left = std::max(0.0f, left - wanted);
}

// For an unlimited orb this is the -1 stored by set-up, not a quantity, because drawing never
// changes it.
void HealthSource_fn_fGetReserve(OBJ_tdst_GameObject *source, float *out) {
    PO::Procedure scope(source);
    *out = PO::mf_Amount(Self());
}

// Writes the kind number itself: 1 is unlimited, but the dressed and single kinds give 2 and 3,
// which are non-zero too.
void HealthSource_fn_iIsUnlimited(OBJ_tdst_GameObject *source, int32_t *out) {
    PO::Procedure scope(source);
    *out = PO::mi_Kind(Self());
}

void IO_HealSource_fn_fGetState(OBJ_tdst_GameObject *source, float *out) {
    PO::Procedure scope(source);
    *out = float(PO::mi_Kind(Self()));
}

void IO_HealSource_fn_iGetFlag(OBJ_tdst_GameObject *source, int32_t *out) {
    PO::Procedure scope(source);
    *out = PO::mi_HeroWord(Self());
}

void IO_HealSource_fn_SetFlag(OBJ_tdst_GameObject *source, int32_t value) {
    PO::Procedure scope(source);
    PO::mi_HeroWord(Self()) = value;
}

// The in-use mark and the heal source's flag share one word, so setting either overwrites the
// other.
void UsableObject_fn_SetInUse(OBJ_tdst_GameObject *object, int32_t value) { IO_HealSource_fn_SetFlag(object, value); }

void IO_PowerOrb_fn_SaveState(OBJ_tdst_GameObject *orb) {
    PO::Procedure scope(orb);
    AI_tdst_Instance *self = Self();
    // Only the dressed kind can be used up, so the other kinds have nothing to record. An object
    // carrying the no-save flag is left out as well.
    if (AI_EvalFunc_OBJIdentityFlagsTest_C(OrbMe(), kOrbNoSave) || PO::mi_Kind(self) != kOrbDressed) return;
    IO_SaveState(PO::OwnerKey(self), kOrbKeyNotSet, OrbUsed() ? 1 : 0);
}

void IO_PowerOrb_fn_LoadState(OBJ_tdst_GameObject *orb) {
    PO::Procedure scope(orb);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(PO::OwnerKey(self), kOrbKeyNotSet);
    // With no integer on record the orb keeps the unused state it got from init.
    if (!saved.b_Integer) return;
    if (saved.i_Integer != 0 && saved.i_Integer != 1) {
        AIModel_Trace("IO_PowerOrb : the saved state is not an orb's, the orb starts afresh");
        return;
    }
    // A use restored at time 0 must still read as used.
    if (PO::mi_Kind(self) == kOrbDressed && saved.i_Integer == 1) PO::mf_UsedTime(self) = std::max(OrbNow(), FLT_MIN);
}

int IO_PowerOrb_InitTrack() {
    AI_tdst_Instance *self = Self();
    // Slots are not touched until the instance is known to fit the layout; the other tracks begin
    // with the same test.
    if (!PO::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(OrbMe());
    PO::mf_UsedTime(self) = 0.0f;
    for (int32_t n = 0; n < kOrbEffects; ++n) PO::mo_Effect(self, n) = 0;
    if (PO::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kOrbKeyNotSet);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_SetUpTrack() {
    OBJ_tdst_GameObject *orb = OrbMe();
    AI_tdst_Instance *self = Self();
    if (!PO::Fits(self)) return AIModel_C_TrackDone;
    g_powerOrbRefs.Refresh();
    AI_EvalFunc_OBJPosGet_C(orb, &PO::mv_Home(self));
    // The float track moves the scale from B to A and then swaps them. Phase 1 makes its first run
    // land on A at once: it shows 1.2, swaps, and then shrinks from 1.2 towards 0.8.
    PO::mf_ScaleA(self) = 1.2f;
    PO::mf_ScaleB(self) = 0.8f;
    PO::mf_ScalePhase(self) = 1.0f;
    if (PO::mf_FloatDivisor(self) == 0.0f) AIModel_Trace("IO_PowerOrb : no float divisor, the orb stays at home");
    switch (PO::mi_Kind(self)) {
    case kOrbLimited:
        AIModel_Trace("IO_PowerOrb : a limited orb of 50");
        PO::mf_Amount(self) = 50.0f;
        break;
    case kOrbUnlimited: PO::mf_Amount(self) = -1.0f; break;
    // This kind returns early because it needs track 2 for its glow. The others, an invalid kind
    // included, go on to the code below that clears that track.
    case kOrbDressed:
        OrbDress();
        PO::mf_Amount(self) = 1.0f;
        PO::mf_GlowTime(self) = OrbNow();
        AI_EvalFunc_AITrackChange_C(kOrbGlowTrack, g_powerOrbRefs.Function(kOrbGlowRow));
        return AIModel_C_TrackDone;
    case kOrbSingle: PO::mf_Amount(self) = 1.0f; break;
    default: AIModel_Trace("IO_PowerOrb : invalid orb kind"); break;
    }
    AI_EvalFunc_OBJFlagsSetMask_C(orb, kOrbDone, 0);
    AI_EvalFunc_AITrackClear_C(kOrbGlowTrack);
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_StartTrack() {
    OBJ_tdst_GameObject *orb = OrbMe();
    if (!PO::Fits(Self())) return AIModel_C_TrackDone;
    g_powerOrbRefs.Refresh();
    // Loaded before the orb is shown or listed, so one used in an earlier session is hidden at
    // once, stays out of the list and loses the glow that set-up started.
    IO_PowerOrb_fn_LoadState(OrbMe());
    if (!OrbUsed()) {
        AI_EvalFunc_OBJHiddenSet_C(orb, 0);
        OrbJoin();
    } else {
        AI_EvalFunc_OBJHiddenSet_C(orb, 1);
        AI_EvalFunc_AITrackClear_C(kOrbGlowTrack);
    }
    AI_EvalFunc_AITrackChange_C(0, g_powerOrbRefs.Function(kOrbMessageRow));
    // The effects are separate objects, so the clean-up row is attached to the orb's removal to
    // take them away with it.
    AI_EvalFunc_AIKeyedEntryAdd_C(orb, orb, kOrbRemovalCallback, g_powerOrbRefs.Function(kOrbCleanUpRow));
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_MessageTrack() {
    OBJ_tdst_GameObject *orb = OrbMe();
    AI_tdst_Instance *self = Self();
    if (!PO::Fits(self)) return AIModel_C_TrackDone;
    g_powerOrbRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(orb) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(orb);
        if (message.i_Id == kOrbStop) {
            // The orb leaves the list while it still exists. If the destroy call returns anything
            // but done, the track ends at once and messages still waiting are not read.
            OrbLeave();
            const int result = OBJ_Destroy_C(orb);
            if (result != AIModel_C_TrackDone) return result;
        } else if (message.i_Id == kOrbEvent && message.i_Int1 == kOrbUse) {
            // A second use is ignored, so it can't restart a fade that is already running.
            if (OrbUsed() || PO::mi_Kind(self) != kOrbDressed) continue;
            // Leaving at once, not at the end of the fade, keeps the orb from being found in the
            // list while it disappears.
            OrbLeave();
            for (int32_t n = 0; n < kOrbEffects; ++n) {
                OBJ_tdst_GameObject *effect = OrbEffect(n);
                if (effect && AI_EvalFunc_OBJIdentityFlagsTest_C(effect, kOrbFadeable))
                    AI_EvalFunc_MDFEnable_C(effect, kOrbFadeModifier, -1, 0);
            }
            // Starts the clock that the fade reads. Putting the fade row on the glow's track also
            // stops the glow, which would otherwise write the same colours and parameters.
            PO::mf_UsedTime(self) = std::max(OrbNow(), FLT_MIN);
            AI_EvalFunc_AITrackChange_C(kOrbGlowTrack, g_powerOrbRefs.Function(kOrbFadeRow));
        } else if (message.i_Id == kOrbEvent && (message.i_Int1 == kOrbOn || message.i_Int1 == kOrbOff)) {
            OBJ_tdst_GameObject *zone = AIModel_ResolveRef(PO::mo_CameraZone(self));
            if (!zone) continue;
            // The code is passed on unchanged, so the zone can tell 206 from 207. An orb without a
            // zone ignores both.
            IO_SendEvent(zone, orb, message.i_Int1, 0.0f);
            if (OBJ_tdst_GameObject *manager = g_powerOrbRefs.Object(kOrbCameraManager))
                CAM_Manager_fn_ActivateZone(manager, PO::mo_CameraZone(self), 0);
        } else if (message.i_Id == kOrbSave && message.i_Int1 == 1) {
            IO_PowerOrb_fn_SaveState(OrbMe());
        }
    }
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_GlowTrack() {
    OBJ_tdst_GameObject *orb = OrbMe();
    AI_tdst_Instance *self = Self();
    if (!PO::Fits(self)) return AIModel_C_TrackDone;
    if (PO::mi_Kind(self) == kOrbDressed) {
        // t goes from 0 to 1 over three seconds and is held at 1. After 1.5 seconds it is 0.5,
        // which gives half the glow scale and alphas of 64 and 50.
        const float t = std::min(1.0f, (OrbNow() - PO::mf_GlowTime(self)) / kOrbGlowSeconds);
        if (OBJ_tdst_GameObject *glow = OrbEffect(0)) {
            AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 0, t * kOrbGlowScale);
            AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 3, t * 0.2f);
            AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 4, t * 0.1f);
            OrbColours(OrbColour(168, t * 128.0f), OrbColour(169, t * 100.0f));
        }
        // Cleared only after the values for t = 1 have been written, so the glow stays at full
        // strength.
        if (t >= 1.0f) AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    if (!AI_EvalFunc_TIMEElapsed_C(PO::mf_GlowTime(self), kOrbLayerPeriod)) return AIModel_C_TrackDone;
    int32_t &layer = PO::mi_GlowLayer(self);
    AI_EvalFunc_MATLayerActiveSet_C(orb, 0, layer, 0);
    // Steps through layers 0, 1, 2, 3 and back to 0. A stored value outside that range also
    // restarts at 0.
    layer = layer >= 3 || layer < 0 ? 0 : layer + 1;
    AI_EvalFunc_MATLayerActiveSet_C(orb, 0, layer, 1);
    PO::mf_GlowTime(self) = OrbNow();
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_FloatTrack() {
    OBJ_tdst_GameObject *orb = OrbMe();
    AI_tdst_Instance *self = Self();
    if (!PO::Fits(self)) return AIModel_C_TrackDone;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    float &t = PO::mf_FloatTime(self);
    t += dt;
    const float divisor = PO::mf_FloatDivisor(self);
    // The offset is added to home, not to the last position, so errors can't build up. A larger
    // divisor means a smaller movement: with 4, each axis stays within 0.25 of home. Zero would
    // divide by zero, so it gives no offset at all.
    const MATH_tdst_Vector offset = divisor != 0.0f ? MATH_tdst_Vector{std::sin(0.3f * t) / divisor,
                                                                       std::cos(0.3f * t) / divisor,
                                                                       std::sin(0.5f * t) / divisor}
                                                    : MATH_tdst_Vector{};
    const MATH_tdst_Vector &home = PO::mv_Home(self);
    const MATH_tdst_Vector at{home.x + offset.x, home.y + offset.y, home.z + offset.z};
    float &phase = PO::mf_ScalePhase(self);
    const float speed = PO::mf_ScaleSpeed(self);
    // One sweep between the two scales takes as many seconds as the speed value. Without a
    // positive speed the phase is 1 on every run, so the scale jumps between the two values each
    // time.
    phase = speed > 0.0f ? std::min(1.0f, phase + dt / speed) : 1.0f;
    const float scale = PO::mf_ScaleB(self) + (PO::mf_ScaleA(self) - PO::mf_ScaleB(self)) * phase;
    AI_EvalFunc_OBJPosSet_C(orb, &at);
    AI_EvalFunc_OBJScaleUniformSet_C(orb, scale);
    // The effects do not move with the orb by themselves; they are given the same position and
    // scale on each run.
    for (int32_t n = 0; n < kOrbEffects; ++n)
        if (OBJ_tdst_GameObject *effect = OrbEffect(n)) {
            AI_EvalFunc_OBJPosSet_C(effect, &at);
            AI_EvalFunc_OBJScaleUniformSet_C(effect, scale);
        }
    if (phase >= 1.0f) {
        std::swap(PO::mf_ScaleA(self), PO::mf_ScaleB(self));
        phase = 0.0f;
    }
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_FadeTrack() {
    OBJ_tdst_GameObject *orb = OrbMe();
    AI_tdst_Instance *self = Self();
    if (!PO::Fits(self)) return AIModel_C_TrackDone;
    g_powerOrbRefs.Refresh();
    if ((OrbNow() - PO::mf_UsedTime(self)) * kOrbFadeRate < 1.0f) {
        OrbFadeStep();
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_OBJHiddenSet_C(orb, 1);
    OrbLeave();
    IO_SendEvent(AIModel_ResolveRef(PO::mo_Notify(self)), orb, kOrbFaded, 0.0f);
    // Stamped again so that the two-second removal delay counts from the end of the fade and not
    // from the use. It stays non-zero, so the orb still reads as used.
    PO::mf_UsedTime(self) = std::max(OrbNow(), FLT_MIN);
    AI_EvalFunc_AITrackChange_C(kOrbGlowTrack, g_powerOrbRefs.Function(kOrbWaitRow));
    return AIModel_C_TrackDone;
}

int IO_PowerOrb_RemovalWaitTrack() {
    if (!PO::Fits(Self())) return AIModel_C_TrackDone;
    g_powerOrbRefs.Refresh();
    if (!AI_EvalFunc_TIMEElapsed_C(PO::mf_UsedTime(Self()), kOrbRemovalDelay)) return AIModel_C_TrackDone;
    const int result = AI_EvalFunc_AIExecute_C(g_powerOrbRefs.Function(kOrbCleanUpRow));
    // Cleared whatever the clean-up returned, so it is not run again from this track; the result
    // is still passed on.
    AI_EvalFunc_AITrackCurClear_C();
    return result;
}

// Reached from the removal wait and from the orb's removal, so it may run twice. The second time
// the orb is no longer listed, destroyed effects have empty slots, and the same used state is
// saved again.
int IO_PowerOrb_CleanUpTrack() {
    if (!PO::Fits(Self())) return AIModel_C_TrackDone;
    g_powerOrbRefs.Refresh();
    IO_PowerOrb_fn_SaveState(OrbMe());
    OrbLeave();
    return OrbDestroyEffects();
}

// Saves when this row is run; message 7 with argument 1 reaches the same function.
int IO_PowerOrb_SaveTrack() {
    if (!PO::Fits(Self())) return AIModel_C_TrackDone;
    IO_PowerOrb_fn_SaveState(OrbMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kPowerOrbRows[] = {
    {IO_PowerOrb_C_StartKey, IO_PowerOrb_StartTrack},
    {IO_PowerOrb_C_InitKey, IO_PowerOrb_InitTrack},
    {IO_PowerOrb_C_SetUpKey, IO_PowerOrb_SetUpTrack},
    {IO_PowerOrb_C_MessageKey, IO_PowerOrb_MessageTrack},
    {IO_PowerOrb_C_FloatKey, IO_PowerOrb_FloatTrack},
    {IO_PowerOrb_C_RemovalWaitKey, IO_PowerOrb_RemovalWaitTrack},
    {IO_PowerOrb_C_CleanUpKey, IO_PowerOrb_CleanUpTrack},
    {IO_PowerOrb_C_GlowKey, IO_PowerOrb_GlowTrack},
    {IO_PowerOrb_C_FadeKey, IO_PowerOrb_FadeTrack},
    {IO_PowerOrb_C_SaveKey, IO_PowerOrb_SaveTrack},
};
AI_tdst_CompiledList g_powerOrbList{kPowerOrbRows, int32_t(std::size(kPowerOrbRows)), nullptr,
                                    PO::Info().ul_Words};

} // namespace

void IO_PowerOrb_RegisterTracks() { AI_RegisterCompiledList(&g_powerOrbList); }
