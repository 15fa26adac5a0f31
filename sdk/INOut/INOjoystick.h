// The engine's view of input: one console-style pad (pad 0) whose 16 buttons
// form a mask rebuilt once a frame from the input manager's action values, with
// the previous frame's mask kept to tell presses from releases, and two sticks
// (0 move, 1 look). Questions about any other pad answer nothing pressed
// (tests may script the sticks and pad 1, INO_gpst_ScriptedPads). The
// masks are written only by INO_UpdateButtons and INO_ResetButtons; everything
// runs on the main thread.
//
// Input flows one way: the platform's devices feed the application's input
// manager, the manager feeds this mask, the mask feeds the script built-ins.
// The manager lives in the application shell above this library, so the mask
// reads it through INO_gst_InputLinks, which the shell's input layer fills when
// the program starts.
#pragma once

#include <cstdint>

struct MATH_tdst_Vector;
namespace plat { struct Window; }

// What the mask needs of the input manager and of the shell around it.
struct INO_tdst_InputLinks {
    bool (*pfnb_Init)(plat::Window *window);
    void (*pfnv_Close)();
    void (*pfnv_SetDefaultBindings)();
    void (*pfnv_Poll)();
    void (*pfnv_Reset)();
    float (*pfnf_ActionValue)(int action);
    float (*pfnf_MouseX)();
    float (*pfnf_MouseY)();
    float (*pfnf_WalkScale)();
    float (*pfnf_ClockSeconds)();
    bool (*pfnb_IsInMenu)();
    void (*pfnv_SetErrorCode)(int code);
};
extern INO_tdst_InputLinks INO_gst_InputLinks;

struct INO_tdst_ButtonMask {
    uint32_t current;
    uint32_t previous;
};
extern INO_tdst_ButtonMask INO_ButtonMask;

// Pad 0's enable word: bits 0..15 let the mask bits through, bit 24 enables
// stick 0 and bit 25 stick 1. Script built-ins store into it.
extern int32_t INO_gl_EnableMask;

// Scripted pads for tests (null in the game): while set, the sticks of pads
// 0 and 1 read these values in place of the devices (pad 0's stick enable
// bits still apply) and pad 1's buttons read its masks; pad 0's buttons stay
// INO_ButtonMask. Flushing clears pad 1's masks as it does pad 0's.
struct INO_tdst_ScriptedPads {
    float af_Stick[2][2][3]; // [pad][stick][x, y, z]
    INO_tdst_ButtonMask st_Pad1;
};
extern INO_tdst_ScriptedPads *INO_gpst_ScriptedPads;

void INO_Init(plat::Window *window);
void INO_Close();
void INO_UpdateButtons();
// Name map: INO_Flush = INO_ResetButtons.
void INO_ResetButtons(int pad);
void INO_ResetMasks();

int INO_IsButtonDown(int pad, int button);
bool INO_IsButtonJustPressed(int pad, int button);
bool INO_IsButtonJustReleased(int pad, int button);
void INO_ReadStick(int pad, MATH_tdst_Vector *out, int stick);
// Name map: INO_RequestResumePress = INO_RequestPause.
void INO_RequestPause();
// Name map: INO_CurrentCodeIs = INO_IsCurrentCode.
// 1 when the low byte of code is the current input code byte, which is always 0.
int INO_IsCurrentCode(int code);

// Name map: INO_GetScriptValue = INO_GetSettingA, INO_SetScriptValue = INO_SetSettingA,
//           INO_SetAuxValue = INO_SetSettingB, INO_SetAuxFlag = INO_SetSettingC.
int INO_GetSettingA();
int INO_GetSettingB();
void INO_SetSettingA(int value);
void INO_SetSettingB(int value);
void INO_SetSettingC(int value);
