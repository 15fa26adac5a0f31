// The antagonist's twelve visual effects in one track: each has an enable
// word and a phase word; its starter sets them to 1 and 0, the track
// advances each enabled effect one phase step a frame in the order A to L,
// and phase 100 clears the enable word the next frame. The ramps are linear
// in the frame time; a type-23 value goes to keys 0 and 1. B, F and L work
// on the summoned double (its entry 3 carries the modifiers; the first
// layer is (0,0) of entry 3, (1,0) of entry 10 and (0,0) of the weapon
// copy's entry 30, the second layer the same with layer 1). A ramp keeps its
// value, its rate and the distance it covers in the words of the layout.
// B's second layer starts from 255, the level materialising sets.
#include <algorithm>
#include <array>

#include "MorrakLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/VectorOps.h"

namespace {

using M = SlotsMorrak;

// No switch here has a case for kDone, so a finished effect falls to the default branch on its
// next frame, and that branch clears the enable word. The enable word therefore stays 1 for one
// frame after the last visible step. kFull is the top of a layer's level.
constexpr int32_t kDone = 100, kStoppedFlag = 0x40000, kEngage = 110, kSoundGroup = 2;
constexpr float kFull = 255.0f;

// The order is the contract with g_effectRefs below: each name is the index of its key, and
// kEffectKeys, being last, gives the count of 16. A new name needs its key at the same position.
enum {
    kA1, kA2, kA3, kC1, kC2, kD1, kD2, kE, kG, kH1, kH2, kI, kJ, kK1, kK2, kObject85, kEffectKeys
};
// The rows follow the enum above, so kA1 is row 0 and kG, the ninth name, is the row with
// 0x2e005831. A missing row would still compile, as std::array fills the rest with zeros, and the
// names after it would take their neighbours' keys.
RefCache<kEffectKeys> g_effectRefs(std::array<AIModel_tdst_Key, kEffectKeys>{{{'(', 0x8700510d},
                                                                             {'(', 0x87005115},
                                                                             {'(', 0x87005119},
                                                                             {'(', 0x87004e61},
                                                                             {'(', 0x87004e64},
                                                                             {'(', 0x87004e39},
                                                                             {'(', 0x87004e36},
                                                                             {'(', 0x87004e69},
                                                                             {'(', 0x2e005831},
                                                                             {'(', 0x87004e52},
                                                                             {'(', 0x87004e43},
                                                                             {'(', 0x87007e1c},
                                                                             {'(', 0x87007e1e},
                                                                             {'(', 0x87004e1d},
                                                                             {'(', 0x87004e13},
                                                                             {'(', 0x87004e67}}});

// The words hold references, not pointers, so they are resolved again at each use, and the helpers
// below test the result for null before they touch the object.
OBJ_tdst_GameObject *Obj(uint32_t ref) { return AIModel_ResolveRef(ref); }

// One particle instance of the emitter at the point (zero axes, no attachment); nothing without an emitter.
void Burst(uint32_t emitter, const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *object = Obj(emitter);
    if (!object) return;
    const MATH_tdst_Vector zero{};
    AI_EvalFunc_GFXParticleAddInstance_C(object, &at, &zero, &zero, &zero, nullptr);
}

// A sound word of 0 means the effect has no sound, and nothing is called.
void Sound(OBJ_tdst_GameObject *me, int32_t sound) {
    if (sound) AI_EvalFunc_SNDCall_C(me, kSoundGroup, uint32_t(sound));
}

// The flag goes in the second argument to stop the emitter and in the third to let it run, with 0
// in the other. ActI and ActJ use it as the two halves of one switch.
void Stopped(uint32_t emitter, bool stopped) {
    if (OBJ_tdst_GameObject *object = Obj(emitter))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(object, stopped ? kStoppedFlag : 0, stopped ? 0 : kStoppedFlag);
}

// Both keys get the same value, so the ramps never leave keys 0 and 1 apart. Without a carrier the
// ramp words still advance and the phases still end.
void Param(uint32_t carrier, int32_t number, float value) {
    OBJ_tdst_GameObject *object = Obj(carrier);
    if (!object) return;
    AI_EvalFunc_MDFType23ParamSet_C(object, 0, number, value);
    AI_EvalFunc_MDFType23ParamSet_C(object, 1, number, value);
}

// Switching on names the two keys that Param writes; switching off uses the every-key selector
// instead. The effects write their parameters before they switch on, so the keys start from fresh
// values and not from those of the last run.
void Keys(uint32_t carrier, int32_t on) {
    OBJ_tdst_GameObject *object = Obj(carrier);
    if (!object) return;
    if (on) {
        AI_EvalFunc_MDFType23KeyEnable_C(object, 0, 1);
        AI_EvalFunc_MDFType23KeyEnable_C(object, 1, 1);
    } else {
        AI_EvalFunc_MDFType23KeyEnable_C(object, AI_C_Type23EveryKey, 0);
    }
}

// The level is kept as a float for the ramp and cut to a whole number only here, so 251.7 is set
// as 251 while the fraction still counts in the next frame.
void LayerOn(uint32_t ref, int32_t material, int32_t layer, float value) {
    if (OBJ_tdst_GameObject *object = Obj(ref)) AI_EvalFunc_MATLayerValueSet_C(object, material, layer, int32_t(value));
}

// Layer 0 (first) or 1 (second) of the double's three objects.
void Layer(AI_tdst_Instance *self, int32_t layer, float value) {
    // The sword's level is on its material 1, while the body and weapon use material 0.
    // StartEffectF repeats the same three choices, so a change here belongs there too.
    LayerOn(M::mo_EffectBody(self), 0, layer, value);
    LayerOn(M::mo_EffectSword(self), 1, layer, value);
    LayerOn(M::mo_EffectWeapon(self), 0, layer, value);
}

// The three parameters 0, 3 and 10 of a double's ramp (effects B and L) on word 48's modifiers.
struct Ramp3 {
    // The members are references to words of the script instance, so a ramp built anew each frame
    // carries on from the last one. RampB and RampL fill them by position: the three values, the
    // three rates, then the three distances.
    float &p0, &p3, &p10, &r0, &r3, &r10, &d0, &d3, &d10;
    void Write(uint32_t carrier) const {
        Param(carrier, 0, p0);
        Param(carrier, 3, p3);
        Param(carrier, 10, p10);
    }
    void Set(float a, float b, float c) {
        p0 = a;
        p3 = b;
        p10 = c;
    }
    // One frame of the rise: the first parameter stops at its top, where the
    // caller's phase moves on; the other two keep their rates.
    void Rise(float dt, float top, int32_t &phase) {
        p0 += dt * r0;
        if (p0 >= top) {
            p0 = top;
            // The first parameter is the clock for all three. The other two still take this
            // frame's step and may pass their end slightly; phase 2 of the caller sets exact
            // values on the next frame.
            phase = 2;
        }
        p3 += dt * r3;
        p10 += dt * r10;
    }
    // Takes the distances and the time to cover them, which must not be zero. For B's rise, 1.0 in
    // 1.5 s gives about 0.67 a second. The rates are stored as positive sizes, and the phase that
    // uses them adds or subtracts.
    void Rates(float a, float b, float c, float time) {
        r0 = a / time;
        r3 = b / time;
        r10 = c / time;
        d0 = a;
        d3 = b;
        d10 = c;
    }
};

// These words are not B's alone: EffectF also writes the first parameter's word, and it shares the
// first layer's level and rate with B.
Ramp3 RampB(AI_tdst_Instance *self) {
    return {M::mf_BParam0(self),    M::mf_BParam3(self),    M::mf_BParam10(self),
            M::mf_BRate0(self),     M::mf_BRate3(self),     M::mf_BRate10(self),
            M::mf_BDistance0(self), M::mf_BDistance3(self), M::mf_BDistance10(self)};
}

Ramp3 RampL(AI_tdst_Instance *self) {
    return {M::mf_LParam0(self),    M::mf_LParam3(self),    M::mf_LParam10(self),
            M::mf_LRate0(self),     M::mf_LRate3(self),     M::mf_LRate10(self),
            M::mf_LDistance0(self), M::mf_LDistance3(self), M::mf_LDistance10(self)};
}

void WriteA(AI_tdst_Instance *self) {
    const uint32_t carrier = M::mo_EffectCarrier(self);
    Param(carrier, 0, M::mf_AParam0(self));
    Param(carrier, 3, M::mf_AParam3(self));
    Param(carrier, 10, M::mf_AParam10(self));
    Param(carrier, 4, M::mf_AParam4(self));
}

// Turns distances into rates for both directions of effect A. The progress always covers the whole
// entry distance in the given time, so it ends together with the parameters. Parameter 4 has rate
// 0 and stays at 0.6.
void RatesA(AI_tdst_Instance *self, float p0, float p3, float p10, float time) {
    M::mf_AProgressRate(self) = M::mf_EntryDistance(self) / time;
    M::mf_ARate0(self) = p0 / time;
    M::mf_ARate3(self) = p3 / time;
    M::mf_ARate10(self) = p10 / time;
    M::mf_ARate4(self) = 0.0f;
    M::mf_ADistance0(self) = p0;
    M::mf_ADistance3(self) = p3;
    M::mf_ADistance10(self) = p10;
    M::mf_ADistance4(self) = 0.0f;
}

void EffectA(AI_tdst_Instance *self, float dt) {
    int32_t &phase = M::mi_EffectAPhase(self);
    float &progress = M::mf_AProgress(self);
    switch (phase) {
    case 0:
        M::mf_AParam0(self) = 0.25f;
        M::mf_AParam3(self) = 1.5f;
        M::mf_AParam10(self) = 0.4f;
        M::mf_AParam4(self) = 0.6f;
        WriteA(self);
        Keys(M::mo_EffectCarrier(self), 1);
        // The distances lead from the start values to those phase 2 sets: 0.25 + 4.75 = 5.0, 1.5 +
        // 0.25 = 1.75 and, falling, 0.4 - 0.25 = 0.15, all in 1.25 s. A change to one set needs
        // the others changed too.
        RatesA(self, 4.75f, 0.25f, 0.25f, 1.25f);
        phase = 1;
        break;
    case 1:
        // The progress decides when the rise ends. With an entry distance of 10 the rate is 8 a
        // second, so a frame of 0.05 s adds 0.4 and the rise takes 25 frames. A distance of 0 ends
        // it on the first frame.
        progress += dt * M::mf_AProgressRate(self);
        if (progress >= M::mf_EntryDistance(self)) {
            progress = M::mf_EntryDistance(self);
            phase = 2;
        }
        M::mf_AParam0(self) += dt * M::mf_ARate0(self);
        M::mf_AParam3(self) += dt * M::mf_ARate3(self);
        // Parameter 10 runs against the others: it falls while they rise here, and climbs again in
        // phase 4.
        M::mf_AParam10(self) -= dt * M::mf_ARate10(self);
        M::mf_AParam4(self) -= dt * M::mf_ARate4(self);
        WriteA(self);
        break;
    case 2: {
        // Sets the exact end values, since the last frame of the rise may have passed them, then
        // fires the three bursts once at the carrier's position.
        M::mf_AParam0(self) = 5.0f;
        M::mf_AParam3(self) = 1.75f;
        M::mf_AParam10(self) = 0.15f;
        M::mf_AParam4(self) = 0.6f;
        WriteA(self);
        const MATH_tdst_Vector at = VectorOps::PositionOf(Obj(M::mo_EffectCarrier(self)));
        Burst(M::mo_EmitterA1(self), at);
        Burst(M::mo_EmitterA2(self), at);
        Burst(M::mo_EmitterA3(self), at);
        M::mf_EffectAStamp(self) = AI_EvalFunc_TIMEGet_C();
        phase = 3;
        break;
    }
    case 3:
        // Holds the peak for 0.4 s from the stamp. The rates for the way back are set only after
        // the hold, as they replace those of the rise.
        if (!AI_EvalFunc_TIMEElapsed_C(M::mf_EffectAStamp(self), 0.4f)) break;
        RatesA(self, 5.0f, 1.75f, 0.15f, 0.9f);
        phase = 4;
        break;
    case 4:
        // The way back uses the progress as its clock, from the entry distance down to 0 in 0.9 s.
        // Parameters 0 and 3 go to about 0, and parameter 10 climbs from 0.15 to about 0.3. They
        // are not clamped; phase 5 switches the keys off on the next frame.
        progress -= dt * M::mf_AProgressRate(self);
        if (progress <= 0.0f) {
            progress = 0.0f;
            phase = 5;
        }
        M::mf_AParam0(self) -= dt * M::mf_ARate0(self);
        M::mf_AParam3(self) -= dt * M::mf_ARate3(self);
        M::mf_AParam10(self) += dt * M::mf_ARate10(self);
        WriteA(self);
        break;
    case 5:
        Keys(M::mo_EffectCarrier(self), 0);
        phase = kDone;
        break;
    default: M::mi_EffectA(self) = 0; break;
    }
}

void EffectB(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float dt) {
    int32_t &phase = M::mi_EffectBPhase(self);
    Ramp3 ramp = RampB(self);
    const uint32_t body = M::mo_EffectBody(self);
    float &layer1 = M::mf_BLayer1(self), &layer2 = M::mf_BLayer2(self);
    switch (phase) {
    case 0:
        ramp.Set(1.0f, 0.0f, 0.0f);
        ramp.Write(body);
        Keys(body, 1);
        // From 1, 0 and 0 the rise leads to 2, 1.5 and 0.25 in 1.5 s, while the second layer falls
        // from 255 by 155 to 100. Phase 2 sets these same end values exactly.
        ramp.Rates(1.0f, 1.5f, 0.25f, 1.5f);
        layer2 = kFull;
        M::mf_BLayer2Rate(self) = 155.0f / 1.5f;
        M::mf_BDistanceLayer2(self) = 155.0f;
        phase = 1;
        break;
    case 1:
        ramp.Rise(dt, 2.0f, phase);
        layer2 -= dt * M::mf_BLayer2Rate(self);
        ramp.Write(body);
        // Only the second layer is written during the rise. The first stays at the 255 that
        // Morrak_fn_MaterialiseDouble gave it until phase 4 fades it.
        Layer(self, 1, layer2);
        break;
    case 2:
        ramp.Set(2.0f, 1.5f, 0.25f);
        layer1 = kFull;
        layer2 = 100.0f;
        ramp.Write(body);
        Layer(self, 0, layer1);
        Layer(self, 1, layer2);
        // Effect L keeps its own stamp in this same word, so the two effects share one hold timer.
        M::mf_FlashStamp(self) = AI_EvalFunc_TIMEGet_C();
        phase = 3;
        break;
    case 3:
        if (!AI_EvalFunc_TIMEElapsed_C(M::mf_FlashStamp(self), 0.0f)) break;
        // The first distance is now 2.0, not 1.0, because the fall goes from the peak of 2 down to
        // 0, in the same 1.5 s as the rise.
        ramp.Rates(2.0f, 1.5f, 0.25f, 1.5f);
        M::mf_BLayer2Rate(self) = 155.0f / 1.5f;
        M::mf_BLayer1Rate(self) = kFull / 1.5f;
        M::mf_BDistanceLayer2(self) = 155.0f;
        M::mf_BDistanceLayer1(self) = kFull;
        // The double gets its order once, on the frame that leaves this phase, so it is told to
        // engage as the fade begins and not when it ends.
        VellEnemy_fn_SendOrder(me, Obj(M::mo_Double(self)), kEngage, 0);
        phase = 4;
        break;
    case 4:
        ramp.p0 -= dt * ramp.r0;
        if (ramp.p0 <= 0.0f) {
            ramp.p0 = 0.0f;
            phase = 5;
        }
        ramp.p3 -= dt * ramp.r3;
        ramp.p10 -= dt * ramp.r10;
        // The layers cross: the second climbs from 100 back to 255 and the first falls from 255 to
        // 0. Both are clamped, because the phase ends on the first parameter and a long frame
        // could carry a level out of its range.
        layer2 = std::min(kFull, layer2 + dt * M::mf_BLayer2Rate(self));
        layer1 = std::max(0.0f, layer1 - dt * M::mf_BLayer1Rate(self));
        ramp.Write(body);
        Layer(self, 0, layer1);
        Layer(self, 1, layer2);
        break;
    case 5:
        // Leaves the double in its normal look, with the keys off, the first layer at 0 and the
        // second at 255. EffectF later raises the first layer from the 0 left in its word here.
        Keys(body, 0);
        layer1 = 0.0f;
        layer2 = kFull;
        Layer(self, 0, layer1);
        Layer(self, 1, layer2);
        phase = kDone;
        break;
    default: M::mi_EffectB(self) = 0; break;
    }
}

void EffectC(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    int32_t &phase = M::mi_EffectCPhase(self);
    switch (phase) {
    // Phase 0 does nothing but pass a frame, so the particles appear on the second frame after the
    // start.
    case 0: phase = 1; break;
    case 1: {
        // Unlike Burst, this passes entry 70 as the attachment, with a zero position and unit
        // axes, so the instances are placed relative to that entry and not at a point in the
        // world.
        OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(me, 70);
        static constexpr MATH_tdst_Vector kOrigin{}, kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};
        for (uint32_t emitter : {M::mo_EmitterC1(self), M::mo_EmitterC2(self)})
            if (OBJ_tdst_GameObject *object = Obj(emitter))
                AI_EvalFunc_GFXParticleAddInstance_C(object, &kOrigin, &kX, &kY, &kZ, entry);
        phase = 2;
        break;
    }
    case 2: phase = kDone; break;
    default: M::mi_EffectC(self) = 0; break;
    }
}

// The point a fraction of the way from `from` to `to`, raised by 1.2.
MATH_tdst_Vector Between(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float fraction) {
    // With `from` at the origin, `to` at (10, 0, 0) and a fraction of 0.4, the point is (4, 0,
    // 1.2). The lift is added after the blend and does not depend on the fraction.
    return VectorOps::Add(VectorOps::AddScaled(from, VectorOps::Sub(to, from), fraction), {0.0f, 0.0f, 1.2f});
}

void ActD(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    const MATH_tdst_Vector at = VectorOps::PositionOf(AI_EvalFunc_FindEntry_C(me, 60));
    Burst(M::mo_EmitterD1(self), at);
    Burst(M::mo_EmitterD2(self), at);
}
void ActE(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    Burst(M::mo_EmitterE(self), VectorOps::PositionOf(AI_EvalFunc_FindEntry_C(me, 60)));
}
void ActG(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    Sound(me, M::mi_SoundG(self));
    const MATH_tdst_Vector hero = VectorOps::PositionOf(Obj(M::mo_Hero(self)));
    // The point is nearer the hero, at 0.4 of the way to the double. ActK instead measures from
    // the antagonist, and its 0.7 is nearer the hero as well.
    Burst(M::mo_EmitterG(self), Between(hero, VectorOps::PositionOf(Obj(M::mo_Double(self))), 0.4f));
}
void ActH(OBJ_tdst_GameObject *, AI_tdst_Instance *self) {
    // The target is the object given to Morrak_fn_StartEffectH, and its position is read when the
    // effect acts, not when it is started.
    const MATH_tdst_Vector at = VectorOps::PositionOf(Obj(M::mo_EffectHTarget(self)));
    Burst(M::mo_EmitterH1(self), at);
    Burst(M::mo_EmitterH2(self), at);
}
void ActI(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    Sound(me, M::mi_SoundI(self));
    Stopped(M::mo_EmitterI(self), false);
    Stopped(M::mo_EmitterJ(self), false);
}
void ActJ(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    Sound(me, M::mi_SoundJ(self));
    Stopped(M::mo_EmitterI(self), true);
    Stopped(M::mo_EmitterJ(self), true);
}
void ActK(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    const MATH_tdst_Vector at = Between(VectorOps::PositionOf(me), VectorOps::PositionOf(Obj(M::mo_Hero(self))), 0.7f);
    Burst(M::mo_EmitterK1(self), at);
    Burst(M::mo_EmitterK2(self), at);
}

// The one-shot effects: they act once, then the next frame clears their enable word.
struct OneShot {
    // The accessors return references into the instance passed to them, so one row can both read
    // and write its effect's words, and the table itself holds no state.
    int32_t &(*enable)(const AI_tdst_Instance *);
    int32_t &(*state)(const AI_tdst_Instance *);
    void (*act)(OBJ_tdst_GameObject *, AI_tdst_Instance *);
};

void RunOneShot(const OneShot &effect, OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    if (!effect.enable(self)) return;
    // The starter leaves the state at 0, so the first frame acts and sets it to 100, and the
    // second only clears the enable word. Starting the effect again between the two makes it act
    // once more.
    if (effect.state(self) != 0) {
        effect.enable(self) = 0;
        return;
    }
    effect.act(me, self);
    effect.state(self) = kDone;
}

const OneShot kShotD{M::mi_EffectD, M::mi_EffectDPhase, ActD}, kShotE{M::mi_EffectE, M::mi_EffectEPhase, ActE},
    kShotG{M::mi_EffectG, M::mi_EffectGPhase, ActG}, kShotH{M::mi_EffectH, M::mi_EffectHPhase, ActH},
    kShotI{M::mi_EffectI, M::mi_EffectIPhase, ActI}, kShotJ{M::mi_EffectJ, M::mi_EffectJPhase, ActJ},
    kShotK{M::mi_EffectK, M::mi_EffectKPhase, ActK};

// Fades the first layer in over the double and then removes it. It works on effect B's layer word,
// which B leaves at 0, so the climb to 255 at 255 a second takes one second.
void EffectF(AI_tdst_Instance *self, float dt) {
    int32_t &phase = M::mi_EffectFPhase(self);
    float &layer1 = M::mf_BLayer1(self);
    switch (phase) {
    case 0:
        M::mf_BParam0(self) = 0.0f;
        M::mf_BLayer1Rate(self) = kFull;
        phase = 1;
        break;
    case 1:
        layer1 += dt * kFull;
        if (layer1 >= kFull) {
            layer1 = kFull;
            phase = 2;
        }
        Layer(self, 0, layer1);
        break;
    case 2:
        M::mf_BParam0(self) = kFull;
        Layer(self, 0, layer1);
        phase = kDone;
        break;
    default:
        // Reached on the frame after phase 2, so the full layer is set before the double is
        // hidden. Clearing the reference then releases the double: ActG and effect B's order read
        // this same word.
        if (OBJ_tdst_GameObject *boss = Obj(M::mo_Double(self))) AI_EvalFunc_OBJHiddenSet_C(boss, 1);
        M::mo_Double(self) = 0;
        M::mi_EffectF(self) = 0;
        break;
    }
}

void EffectL(AI_tdst_Instance *self, float dt) {
    int32_t &phase = M::mi_EffectLPhase(self);
    Ramp3 ramp = RampL(self);
    const uint32_t body = M::mo_EffectBody(self);
    float &layer2 = M::mf_LLayer2(self);
    switch (phase) {
    case 0:
        ramp.Set(0.0f, 0.0f, 0.0f);
        layer2 = kFull;
        ramp.Write(body);
        Layer(self, 1, layer2);
        Keys(body, 1);
        // The rise goes from 0 to 1, 0.5 and 0.2 in 0.2 s, much faster than B's 1.5 s, and phase 2
        // sets the same three end values.
        ramp.Rates(1.0f, 0.5f, 0.2f, 0.2f);
        M::mf_LLayer2Rate(self) = 155.0f / kFull;
        M::mf_LDistanceLayer2(self) = 155.0f;
        phase = 1;
        break;
    case 1:
        ramp.Rise(dt, 1.0f, phase);
        layer2 -= dt * M::mf_LLayer2Rate(self);
        ramp.Write(body);
        Layer(self, 1, layer2);
        break;
    case 2:
        ramp.Set(1.0f, 0.5f, 0.2f);
        layer2 = 100.0f;
        ramp.Write(body);
        Layer(self, 1, layer2);
        M::mf_FlashStamp(self) = AI_EvalFunc_TIMEGet_C();
        phase = 3;
        break;
    case 3:
        if (!AI_EvalFunc_TIMEElapsed_C(M::mf_FlashStamp(self), 0.1f)) break;
        // After a hold of 0.1 s the same distances are covered in 0.1 s, so the first parameter
        // falls at 10 a second, twice the speed of its rise.
        ramp.Rates(1.0f, 0.5f, 0.2f, 0.1f);
        M::mf_LLayer2Rate(self) = 155.0f / 100.0f;
        phase = 4;
        break;
    case 4:
        ramp.p0 -= dt * ramp.r0;
        if (ramp.p0 <= 0.0f) {
            ramp.p0 = 0.0f;
            phase = 5;
        }
        ramp.p3 -= dt * ramp.r3;
        ramp.p10 -= dt * ramp.r10;
        layer2 += dt * M::mf_LLayer2Rate(self);
        ramp.Write(body);
        Layer(self, 1, layer2);
        break;
    case 5:
        // Puts the second layer back at exactly 255, the level effect L started from, before the
        // keys go off.
        layer2 = kFull;
        Layer(self, 1, layer2);
        Keys(body, 0);
        phase = kDone;
        break;
    default: M::mi_EffectL(self) = 0; break;
    }
}

void Start(OBJ_tdst_GameObject *morrak, int32_t &(*enable)(const AI_tdst_Instance *),
           int32_t &(*phase)(const AI_tdst_Instance *)) {
    // The scope has to come before Self(), which takes no argument and depends on the current
    // object. Resetting the phase means that starting a running effect plays it again from its
    // first step.
    M::Procedure scope(morrak);
    enable(Self()) = 1;
    phase(Self()) = 0;
}

} // namespace

int Morrak_EffectsTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Read once, so all ramps in this frame advance by the same time.
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    if (M::mi_EffectA(self)) EffectA(self, dt);
    if (M::mi_EffectB(self)) EffectB(me, self, dt);
    if (M::mi_EffectC(self)) EffectC(me, self);
    RunOneShot(kShotD, me, self);
    RunOneShot(kShotE, me, self);
    // F comes before G, and its last step zeroes the reference to the double that ActG reads for
    // its position.
    if (M::mi_EffectF(self)) EffectF(self, dt);
    RunOneShot(kShotG, me, self);
    RunOneShot(kShotH, me, self);
    RunOneShot(kShotI, me, self);
    RunOneShot(kShotJ, me, self);
    RunOneShot(kShotK, me, self);
    if (M::mi_EffectL(self)) EffectL(self, dt);
    return AIModel_C_TrackDone;
}

void Morrak_fn_Distance(OBJ_tdst_GameObject *, float *out, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    *out = VectorOps::Distance(*a, *b);
}

void Morrak_fn_SetupEffects(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    // The references are refreshed before the Value calls below copy them into the instance's
    // words; the effects then read only those words.
    g_effectRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *carrier = AI_EvalFunc_FindEntry_C(morrak, 3);
    M::mo_EffectCarrier(self) = AIModel_Ref(carrier);
    OBJ_tdst_GameObject *entry40 = AI_EvalFunc_FindEntry_C(morrak, 40), *entry50 = AI_EvalFunc_FindEntry_C(morrak, 50);
    M::mo_Entry40(self) = AIModel_Ref(entry40);
    M::mv_Entry40Position(self) = VectorOps::PositionOf(entry40);
    M::mo_Entry50(self) = AIModel_Ref(entry50);
    M::mv_Entry50Position(self) = VectorOps::PositionOf(entry50);
    const MATH_tdst_Vector a = M::mv_Entry40Position(self), b = M::mv_Entry50Position(self);
    // Measured once, at setup. Effect A uses this length for its progress and rate, so later
    // movement of the two entries does not change it.
    Morrak_fn_Distance(morrak, &M::mf_EntryDistance(self), &a, &b);
    M::mo_EmitterA1(self) = g_effectRefs.Value(kA1);
    M::mo_EmitterA2(self) = g_effectRefs.Value(kA2);
    M::mo_EmitterA3(self) = g_effectRefs.Value(kA3);
    M::mo_EmitterC1(self) = g_effectRefs.Value(kC1);
    M::mo_EmitterC2(self) = g_effectRefs.Value(kC2);
    M::mo_EmitterD1(self) = g_effectRefs.Value(kD1);
    M::mo_EmitterD2(self) = g_effectRefs.Value(kD2);
    M::mo_EmitterE(self) = g_effectRefs.Value(kE);
    M::mo_EmitterG(self) = g_effectRefs.Value(kG);
    M::mo_EmitterH1(self) = g_effectRefs.Value(kH1);
    M::mo_EmitterH2(self) = g_effectRefs.Value(kH2);
    M::mo_EmitterI(self) = g_effectRefs.Value(kI);
    M::mo_EmitterJ(self) = g_effectRefs.Value(kJ);
    M::mo_EmitterK1(self) = g_effectRefs.Value(kK1);
    M::mo_EmitterK2(self) = g_effectRefs.Value(kK2);
    M::mo_Object85(self) = g_effectRefs.Value(kObject85);
    Keys(M::mo_EffectCarrier(self), 0);
    Stopped(M::mo_EmitterI(self), true);
    Stopped(M::mo_EmitterJ(self), true);
}

void Morrak_fn_StartEffectA(OBJ_tdst_GameObject *morrak) {
    Start(morrak, M::mi_EffectA, M::mi_EffectAPhase);
    M::Procedure scope(morrak);
    // Phase 0 of effect A does not reset the progress and phase 1 adds to it. Without this, a
    // restart in the middle of a run would begin with part of the rise already counted.
    M::mf_AProgress(Self()) = 0.0f;
}
void Morrak_fn_StartEffectC(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectC, M::mi_EffectCPhase); }
void Morrak_fn_StartEffectD(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectD, M::mi_EffectDPhase); }
void Morrak_fn_StartEffectE(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectE, M::mi_EffectEPhase); }
void Morrak_fn_StartEffectG(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectG, M::mi_EffectGPhase); }
void Morrak_fn_StartEffectI(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectI, M::mi_EffectIPhase); }
void Morrak_fn_StartEffectJ(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectJ, M::mi_EffectJPhase); }
void Morrak_fn_StartEffectK(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectK, M::mi_EffectKPhase); }
void Morrak_fn_StartEffectL(OBJ_tdst_GameObject *morrak) { Start(morrak, M::mi_EffectL, M::mi_EffectLPhase); }

void Morrak_fn_StartEffectH(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *at) {
    Start(morrak, M::mi_EffectH, M::mi_EffectHPhase);
    M::Procedure scope(morrak);
    // Stored apart from Start, which handles only the enable and phase words that the effects have
    // in common.
    M::mo_EffectHTarget(Self()) = AIModel_Ref(at);
}

void Morrak_fn_StartEffectF(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    // The first layer is set to 0 on all three objects before the effect is enabled, as EffectF's
    // phase 0 writes no level itself.
    LayerOn(M::mo_EffectBody(self), 0, 0, 0.0f);
    LayerOn(M::mo_EffectWeapon(self), 0, 0, 0.0f);
    LayerOn(M::mo_EffectSword(self), 1, 0, 0.0f);
    Start(morrak, M::mi_EffectF, M::mi_EffectFPhase);
}

void Morrak_fn_MaterialiseDouble(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    // Without a double the preparation is skipped, but effect B is still started below and runs
    // through its phases.
    if (OBJ_tdst_GameObject *boss = Obj(M::mo_Double(self))) {
        OBJ_tdst_GameObject *copy = nullptr;
        Morrak_Boss_fn_GetWeaponCopy(boss, &copy);
        OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(boss, 3), *sword = AI_EvalFunc_FindEntry_C(boss, 10);
        OBJ_tdst_GameObject *weapon = copy ? AI_EvalFunc_FindEntry_C(copy, 30) : nullptr;
        // These three words are what Layer and the ramps of B, F and L work on, so this must run
        // before those effects can show on the double. Without a weapon copy the weapon is null
        // and gets no unique material.
        M::mo_EffectBody(self) = AIModel_Ref(body);
        M::mo_EffectSword(self) = AIModel_Ref(sword);
        M::mo_EffectWeapon(self) = AIModel_Ref(weapon);
        for (OBJ_tdst_GameObject *object : {body, sword, weapon})
            if (object) AI_EvalFunc_MATMakeUnique_C(object);
        // Both layers start at 255, after the materials are made unique, so the levels go to the
        // double's own materials.
        for (int32_t layer = 0; layer < 2; ++layer) Layer(self, layer, kFull);
        if (OBJ_tdst_GameObject *point = Obj(M::mo_SummoningPoint(self))) {
            const MATH_tdst_Vector at = VectorOps::PositionOf(point);
            AI_EvalFunc_OBJPosSet_C(boss, &at);
        }
        // The partner receives the double's reference, cast to a signed word, as its state word.
        if (OBJ_tdst_GameObject *partner = Obj(M::mo_Partner(self)))
            Enemy_fn_SetStateWord(partner, int32_t(AIModel_Ref(boss)));
    }
    Start(morrak, M::mi_EffectB, M::mi_EffectBPhase);
}
