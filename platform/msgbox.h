// Modal message boxes. Every box is printed to standard error and passed to the
// text sink (the game log registers one). The answer comes, in order, from the
// scripted answers in VANTOR_MSGBOX_ANSWERS (comma-separated button names such
// as "yes,no,ok"), then from a desktop dialog when one can be shown, else the
// default button. Safe to call from any thread.
#pragma once

namespace plat {

// Type bits: one button set, one icon, flags; and the answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_BUTTONS_MASK = 0xF;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICON_MASK = 0xF0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBox(const char *text, const char *caption, unsigned type);

// Receives "caption: text" and then "answer: NAME" for every box shown.
using MessageBoxSink = void (*)(const char *line);
void SetMessageBoxSink(MessageBoxSink sink);

// Shows a desktop dialog and returns its answer, or 0 when none can be shown.
// Set by the window layer once a desktop video driver is up.
using MessageBoxDialog = int (*)(const char *text, const char *caption, unsigned type);
void SetMessageBoxDialog(MessageBoxDialog dialog);

} // namespace plat
