#include "sdk/INOut/INOjoystick.h"

#include "base/log.h"
#include "sdk/MATHs/MATHvector.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// Until the shell's input layer fills the links (with its statics), the mask
// reads no device: no input, no menu, clock at 0, and a start that fails.
INO_tdst_InputLinks INO_gst_InputLinks = {
    .pfnb_Init = [](plat::Window *) { return false; },
    .pfnv_Close = [] {},
    .pfnv_SetDefaultBindings = [] {},
    .pfnv_Poll = [] {},
    .pfnv_Reset = [] {},
    .pfnf_ActionValue = [](int) { return 0.0f; },
    .pfnf_MouseX = [] { return 0.0f; },
    .pfnf_MouseY = [] { return 0.0f; },
    .pfnf_WalkScale = [] { return 1.0f; },
    .pfnf_ClockSeconds = [] { return 0.0f; },
    .pfnb_IsInMenu = [] { return false; },
    .pfnv_SetErrorCode = [](int) {},
};
INO_tdst_ButtonMask INO_ButtonMask = {0, 0};
int32_t INO_gl_EnableMask = -1;
INO_tdst_ScriptedPads *INO_gpst_ScriptedPads = nullptr;

namespace {
// The line number the fatal report of a failed start names, as the error box has always shown it.
constexpr int kReportLine_InputInitFailed = 2637;

constexpr float kLatchSeconds = 0.5f;
constexpr uint32_t kPauseBit = 0x0200;
constexpr uint32_t kPauseLockFrames = 10;
constexpr int kStickEnableBit = 24;

// Bits 0..15 and the action each reads; bit 2 is the latched action 2.
constexpr int kBitAction[16] = {0, 1, 2, 3, 6, 7, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kLatchedBit = 2;

struct LayerState {
    // No latch running at start: a start of 0 would read as a press during the
    // clock's first half second.
    float latchStart = -std::numeric_limits<float>::infinity();
    bool latchReleased = false;
    uint32_t lockFrames = 0;
    bool pauseRequest = false;
    int32_t inputLock = 0;
    int settingA = 1;
    int settingB = 1;
    int settingC = 0;
    uint32_t frame = 0;
};
LayerState g_ino;

float Action(int action) { return INO_gst_InputLinks.pfnf_ActionValue(action); }

// Bit 2 holds for half a second from a press; a release during that time gives
// one clear frame after it, while a hold restarts the latch without a gap.
bool LatchedBit(float now) {
    bool pressed = Action(kBitAction[kLatchedBit]) > 0.0f;
    if (now - g_ino.latchStart <= kLatchSeconds) {
        if (!pressed) g_ino.latchReleased = true;
        return true;
    }
    if (g_ino.latchReleased) {
        g_ino.latchReleased = false;
        return false;
    }
    if (!pressed) return false;
    g_ino.latchStart = now;
    return true;
}

// Scripts see one fresh press of the pause button, then ten quiet frames.
void InjectPause() {
    INO_ButtonMask.previous &= ~kPauseBit;
    INO_ButtonMask.current = kPauseBit;
    g_ino.pauseRequest = false;
    g_ino.lockFrames = kPauseLockFrames;
}

// Test hook: VANTOR_INPUT_LOG writes the mask of every frame to the log.
bool MaskLogRequested() {
    static const bool requested = std::getenv("VANTOR_INPUT_LOG") != nullptr;
    return requested;
}

uint32_t Bit(int button) { return 1u << (static_cast<unsigned>(button) & 31); }

// The masks of a pad: pad 0's, pad 1's while scripted, else none.
const INO_tdst_ButtonMask *MaskOf(int pad) {
    if (pad == 0) return &INO_ButtonMask;
    return pad == 1 && INO_gpst_ScriptedPads ? &INO_gpst_ScriptedPads->st_Pad1 : nullptr;
}

} // namespace

void INO_Init(plat::Window *window) {
    if (INO_gst_InputLinks.pfnb_Init(window)) {
        INO_gst_InputLinks.pfnv_SetDefaultBindings();
        INO_gl_EnableMask = -1;
        return;
    }
    INO_gst_InputLinks.pfnv_Close();
    INO_gst_InputLinks.pfnv_SetErrorCode(1000);
    ERR_AssertFailed(0, "INOjoystick", kReportLine_InputInitFailed, nullptr, "Unable to initialize the input manager", nullptr, 1);
}

void INO_Close() { INO_gst_InputLinks.pfnv_Close(); }

void INO_UpdateButtons() {
    INO_gst_InputLinks.pfnv_Poll();
    INO_ButtonMask.previous = INO_ButtonMask.current;
    uint32_t current = 0;
    for (int bit = 0; bit < 16; ++bit) {
        bool on = bit == kLatchedBit ? LatchedBit(INO_gst_InputLinks.pfnf_ClockSeconds()) : Action(kBitAction[bit]) > 0.0f;
        if (on) current |= Bit(bit);
    }
    current &= static_cast<uint32_t>(INO_gl_EnableMask);
    INO_ButtonMask.current = current;
    if (g_ino.lockFrames > 0) {
        INO_ButtonMask.current = INO_ButtonMask.previous = 0;
        --g_ino.lockFrames;
    }
    if (g_ino.pauseRequest)
        InjectPause();
    else if (INO_gst_InputLinks.pfnb_IsInMenu())
        INO_ButtonMask.current = 0;
    if (MaskLogRequested()) LOG_Printf("[INO] frame %u mask %04X\n", g_ino.frame, INO_ButtonMask.current);
    ++g_ino.frame;
}

void INO_ResetButtons(int) {
    INO_gst_InputLinks.pfnv_Reset();
    INO_ButtonMask.current = INO_ButtonMask.previous = 0;
    if (INO_gpst_ScriptedPads) INO_gpst_ScriptedPads->st_Pad1 = {0, 0};
}

void INO_ResetMasks() {
    INO_gl_EnableMask = -1;
    g_ino.inputLock = 0;
}

int INO_IsButtonDown(int pad, int button) {
    const INO_tdst_ButtonMask *mask = MaskOf(pad);
    return mask ? static_cast<int>(mask->current & Bit(button)) : 0;
}

bool INO_IsButtonJustPressed(int pad, int button) {
    const INO_tdst_ButtonMask *mask = MaskOf(pad);
    return mask && (mask->current & Bit(button)) && !(mask->previous & Bit(button));
}

bool INO_IsButtonJustReleased(int pad, int button) {
    const INO_tdst_ButtonMask *mask = MaskOf(pad);
    return mask && !(mask->current & Bit(button)) && (mask->previous & Bit(button));
}

void INO_ReadStick(int pad, MATH_tdst_Vector *out, int stick) {
    *out = {0.0f, 0.0f, 0.0f};
    if (stick != 0 && stick != 1) return;
    if (INO_gpst_ScriptedPads && (pad == 0 || pad == 1)) {
        if (pad == 1 || (INO_gl_EnableMask & (1 << (kStickEnableBit + stick)))) {
            const float *v = INO_gpst_ScriptedPads->af_Stick[pad][stick];
            *out = {v[0], v[1], v[2]};
        }
        return;
    }
    if (pad != 0 || !(INO_gl_EnableMask & (1 << (kStickEnableBit + stick)))) return;
    if (stick == 1) {
        out->x = -INO_gst_InputLinks.pfnf_MouseX() + Action(41) - Action(42);
        out->y = -INO_gst_InputLinks.pfnf_MouseY() + Action(43) - Action(44);
        return;
    }
    float scale = INO_gst_InputLinks.pfnf_WalkScale();
    out->x = std::clamp((Action(38) - Action(37)) * scale, -1.0f, 1.0f);
    out->y = std::clamp((Action(39) - Action(40)) * scale, -1.0f, 1.0f);
}

void INO_RequestPause() { g_ino.pauseRequest = true; }

int INO_IsCurrentCode(int code) {
    const uint8_t currentCode = 0; // nothing ever changes the current input code
    return (static_cast<uint32_t>(code) & 0xFF) == currentCode ? 1 : 0;
}

int INO_GetSettingA() { return g_ino.settingA; }
void INO_SetSettingA(int value) { g_ino.settingA = value; }
int INO_GetSettingB() { return g_ino.settingB; }
void INO_SetSettingB(int value) { g_ino.settingB = value; }
void INO_SetSettingC(int value) { g_ino.settingC = value; }
