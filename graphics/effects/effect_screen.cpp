/*
 * Plays a scripted post-processing effect as a small state machine that moves on once per render.
 * A render first consumes the pending command, which may switch the stage and restart its clock.
 * The step function of the current variant then works out parameter values from the stage time and
 * sends them through the ScreenEffect_gst_PostFX table, and last the frame time is added to that
 * clock. A step returns 0 once its fall or burst has run out, and the render passes this on.
 * Progress lives in the record, except for the glow's spread, which is read back from the
 * renderer.
 */
#include "graphics/effects/effect_screen.h"

#include <cmath>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/pc/postfx_mgr.h"

namespace {

constexpr float kRamp = 0.4f; // seconds of a rise or a fall
constexpr float kBurst = 0.3f; // seconds of a burst
// kPulseEnd has to stay twice kPulseRise: the falling half in Pulse uses 2 - p / kPulseRise, which
// reaches 0 exactly there.
constexpr float kPulseRise = 0.15f, kPulseEnd = 0.3f, kPulseTop = 0.6f;
// Slot 24's parameter 3 while variant 0 runs.
constexpr float kSwirlBase = 351.85919f;
constexpr uint32_t kSlotA = 5, kSlotB = 24; // slots that take and ignore every parameter

void Set(uint32_t number, uint32_t parameter, float value) {
    ScreenEffect_gst_PostFX.pfn_SetParam(number, parameter, value);
}
void Enable(uint32_t number, bool on) { ScreenEffect_gst_PostFX.pfn_SetEnabled(number, on ? 1 : 0); }
// The code writes the spread through parameter 8 and reads it back through parameter 7; the start
// of the rise and the end of the fall both wait on this value.
int GlowSpreadSteps() { return int(ScreenEffect_gst_PostFX.pfn_GetValue(PostFX_Glow, 7)); }

// A stage begun by a command has its first step at time 0. One begun inside a step first sees one
// frame's delta, because the render adds the delta after the step.
void NewStage(ScreenEffect *s, int32_t stage) {
    s->l_Stage = stage;
    s->f_StageTime = 0.0f;
}

// The burst's bell over kBurst seconds, at least 0.
float Bell(float t) { return std::fmax((1.0f - std::cos(Effect_TwoPi * t / kBurst)) * 0.5f, 0.0f); }

void Command(ScreenEffect *s) {
    const int32_t command = s->l_Command;
    // Cleared before it is acted on, so a command takes effect once, and one that the current
    // variant has no use for is dropped rather than kept waiting.
    s->l_Command = 0;
    switch (command) {
    case 1:
        if (s->l_Variant == 0) {
            ScreenEffect_SetupA();
            ScreenEffect_ClearSwirl();
        } else if (s->l_Variant == 1) {
            Enable(PostFX_Trail, true);
        } else if (s->l_Variant == 2) {
            Enable(kSlotA, true);
        } else {
            return;
        }
        return NewStage(s, ScreenEffect_Rising);
    case 2:
        if (s->l_Variant >= 0 && s->l_Variant <= 2) NewStage(s, ScreenEffect_Falling);
        return;
    case 3:
        // A pulse that is still running is left alone: its clock restarts only after Pulse has
        // cleared the flag.
        if (s->l_Variant == 2 && !(s->ul_PulseFlags & ScreenEffect_C_Pulse)) {
            s->ul_PulseFlags |= ScreenEffect_C_Pulse;
            s->f_PulseTime = 0.0f;
        }
        return;
    case 4:
        if (s->l_Variant == 2 && !(s->ul_PulseFlags & ScreenEffect_C_Flash)) {
            s->ul_PulseFlags |= ScreenEffect_C_Flash;
            s->f_FlashTime = 0.0f;
        }
        return;
    case 5:
        if (s->l_Variant == 0 || s->l_Variant == 1) {
            ScreenEffect_SetupA();
            // A burst on variant 1 turns the record into variant 0 for good, so StepDistortion
            // plays it and Destroy resets what variant 0 uses.
            s->l_Variant = 0;
        } else if (s->l_Variant == 2) {
            Enable(kSlotA, true);
        } else {
            return;
        }
        return NewStage(s, ScreenEffect_Burst);
    default: return;
    }
}

int StepTrail(ScreenEffect *s) {
    const float t = s->f_StageTime;
    if (s->l_Stage == ScreenEffect_Rising) {
        const float k = t / kRamp;
        if (k < 1.0f) {
            Set(PostFX_Trail, 0, k * 0.7f);
        } else {
            // The exact top is sent on the way into Holding, because k can step past 1 between
            // frames and Holding sends nothing in this variant.
            Set(PostFX_Trail, 0, 0.7f);
            NewStage(s, ScreenEffect_Holding);
        }
    } else if (s->l_Stage == ScreenEffect_Falling) {
        // k falls from 1 to 0 over kRamp seconds: at t = 0.1 it is 0.75 and the level sent is
        // 0.525.
        const float k = 1.0f - t / kRamp;
        if (k <= 0.0f) {
            Enable(PostFX_Trail, false);
            return 0;
        }
        Set(PostFX_Trail, 0, k * 0.7f);
    }
    return 1;
}

// The pulse's share of slot 5's parameter, then its clock advanced.
float Pulse(ScreenEffect *s) {
    if (!(s->ul_PulseFlags & ScreenEffect_C_Pulse)) return 0.0f;
    const float p = s->f_PulseTime;
    float c;
    if (p < kPulseRise) {
        // Halfway up, at p = 0.075, this gives 0.6 * 0.075 / 0.15 = 0.3; the falling branch gives
        // the same 0.3 at p = 0.225.
        c = kPulseTop * p / kPulseRise;
    } else if (p > kPulseEnd) {
        s->ul_PulseFlags &= ~ScreenEffect_C_Pulse;
        c = 0.0f;
    } else {
        c = kPulseTop * (2.0f - p / kPulseRise);
    }
    s->f_PulseTime += Effect_FrameDelta();
    return c;
}

int StepPulses(ScreenEffect *s) {
    // Taken once per render, in whatever stage, because the call also advances the pulse's clock.
    // A burst ignores the result.
    const float c = Pulse(s);
    if (s->ul_PulseFlags & ScreenEffect_C_Flash) {
        Set(PostFX_Glow, 0, 0.0f);
        Set(PostFX_Glow, 7, 2.0f);
        // The flag lasts for one render; the next one takes the other branch and sends the usual 1
        // and 4 again.
        s->ul_PulseFlags &= ~ScreenEffect_C_Flash;
    } else {
        Set(PostFX_Glow, 0, 1.0f);
        Set(PostFX_Glow, 7, 4.0f);
    }
    const float t = s->f_StageTime;
    switch (s->l_Stage) {
    case ScreenEffect_Burst:
        if (t > kBurst) {
            Enable(kSlotA, false);
            return 0;
        }
        // Bell is 0 at both ends of the burst and 1 at its middle, t = 0.15, so the parameter
        // peaks at 0.1.
        Set(kSlotA, 0, Bell(t) * 0.1f);
        return 1;
    case ScreenEffect_Rising: {
        const float k = t / kRamp;
        if (k < 1.0f) {
            Set(kSlotA, 0, k * 0.1f + c);
        } else {
            Set(kSlotA, 0, c + 0.1f);
            NewStage(s, ScreenEffect_Holding);
        }
        return 1;
    }
    case ScreenEffect_Holding: Set(kSlotA, 0, c + 0.1f); return 1;
    case ScreenEffect_Falling: {
        const float k = 1.0f - t / kRamp;
        if (k <= 0.0f) {
            Enable(kSlotA, false);
            return 0;
        }
        Set(kSlotA, 0, k * 0.1f + c);
        return 1;
    }
    default: return 1;
    }
}

// The distortion's and the glow's levels sent and kept.
void SendLevels(ScreenEffect *s, float a, float b) {
    s->f_LevelA = a;
    s->f_LevelB = b;
    Set(PostFX_Distortion, 5, a);
    Set(PostFX_Glow, 5, b);
}

int StepDistortion(ScreenEffect *s) {
    // An intensity of 0.5 shifts nothing; 1.0 makes i 0.5, which adds 0.015 to the distortion's
    // level and 7.5 to the glow's.
    const float t = s->f_StageTime, i = s->f_Intensity - 0.5f;
    switch (s->l_Stage) {
    case ScreenEffect_Burst:
        if (t > kBurst) {
            Enable(PostFX_Distortion, false);
            return 0;
        }
        Set(PostFX_Distortion, 5, Bell(t) * 0.3f);
        Set(PostFX_Distortion, 9, Bell(t) * 200.0f);
        return 1;
    case ScreenEffect_Rising: {
        // The glow's spread is stepped down to 0 before the rise starts.
        if (const int n = GlowSpreadSteps()) {
            Set(PostFX_Glow, 8, float(n - 1));
            if (n == 1) {
                Set(PostFX_Glow, 5, 0.0f);
                // The clock ran on while the spread was stepped down one per render, so it is set
                // back for the ramp to start from its low end.
                s->f_StageTime = 0.0f;
            }
        } else if (t >= kRamp) {
            NewStage(s, ScreenEffect_Holding);
            Set(kSlotB, 3, kSwirlBase);
            Set(kSlotB, 5, 180.0f);
        } else {
            // Has to come before SendLevels, since it sets the distortion's parameter 5 to 0. The
            // holding stage needs the same order.
            ScreenEffect_SetupA();
            Set(PostFX_Glow, 0, 0.0f);
            // At t = 0.4 the ramps reach 0.3 and 45, the middle values that Holding swings around,
            // and slot 24's parameter 5 reaches 180, so the change of stage shows no jump.
            SendLevels(s, i * 0.03f + t * 0.75f, i * 15.0f + t * 112.5f);
            Set(kSlotB, 3, kSwirlBase);
            Set(kSlotB, 5, t * 450.0f);
        }
        return 1;
    }
    case ScreenEffect_Holding:
        ScreenEffect_SetupA();
        s->f_Swirl = std::sin(0.25f * t) * 6.2832f;
        SendLevels(s, i * 0.03f + std::sin(5.0f * t) * 0.15f + 0.3f, i * 15.0f + std::sin(3.0f * t) * 10.0f + 45.0f);
        Set(kSlotB, 7, s->f_Swirl);
        return 1;
    case ScreenEffect_Falling: {
        ScreenEffect_SetupA();
        const float k = 1.0f - 2.5f * t;
        // Scales the levels last sent, so the fall starts from wherever the holding swing was.
        // With no glow level above 0 to fade, the ramp is skipped.
        if (k * s->f_LevelB > 0.0f && t <= kRamp) {
            Set(PostFX_Distortion, 5, k * s->f_LevelA);
            Set(PostFX_Glow, 5, k * s->f_LevelB);
            Set(kSlotB, 5, k * 180.0f);
            return 1;
        }
        // Then the glow's spread is stepped back up to 4 before the end.
        Set(PostFX_Glow, 0, 1.0f);
        Set(PostFX_Glow, 5, 128.0f);
        // Repeated on every render of this last phase, because ScreenEffect_SetupA above has just
        // switched the distortion on again.
        Enable(PostFX_Distortion, false);
        Enable(kSlotB, false);
        const int n = GlowSpreadSteps();
        if (n == 4) return 0;
        Set(PostFX_Glow, 8, float(n + 1));
        return 1;
    }
    default: return 1;
    }
}

} // namespace

ScreenEffect_tdst_PostFX ScreenEffect_gst_PostFX = {PostFX_SetEffectEnabled, PostFX_SetEffectParam,
                                                    PostFX_GetEffectValue};

void *ScreenEffect_Create() { return Effect_NewRecord<ScreenEffect>(); }

int ScreenEffect_Render(SpecialEffect *effect) {
    auto *s = static_cast<ScreenEffect *>(effect->p_Data);
    Command(s);
    // A variant outside 0 to 2 sends nothing and keeps returning 1.
    int goesOn = 1;
    switch (s->l_Variant) {
    case 0: goesOn = StepDistortion(s); break;
    case 1: goesOn = StepTrail(s); break;
    case 2: goesOn = StepPulses(s); break;
    default: break;
    }
    s->f_StageTime += Effect_FrameDelta();
    return goesOn;
}

void ScreenEffect_Destroy(void *data) {
    switch (static_cast<ScreenEffect *>(data)->l_Variant) {
    case 0: return ScreenEffect_ResetA();
    case 1: return Enable(PostFX_Trail, false);
    case 2: return Enable(kSlotA, false);
    default: return;
    }
}

void ScreenEffect_SetupA() {
    Enable(PostFX_Distortion, true);
    Set(PostFX_Distortion, 0, 10.0f);
    for (uint32_t p = 1; p <= 5; ++p) Set(PostFX_Distortion, p, 0.0f);
    Set(PostFX_Distortion, 6, 0.5f);
    Set(PostFX_Distortion, 7, 1.0f);
    Set(PostFX_Distortion, 9, 255.0f);
}

void ScreenEffect_ClearSwirl() { Set(kSlotB, 5, 0.0f); }

// Ends at the same glow values as a completed fall, but sets the spread to 4 at once instead of
// one step per render, since no further render will follow to finish it.
void ScreenEffect_ResetA() {
    Enable(kSlotB, false);
    Enable(PostFX_Distortion, false);
    Set(PostFX_Glow, 0, 1.0f);
    Set(PostFX_Glow, 5, 128.0f);
    Set(PostFX_Glow, 8, 4.0f);
}
