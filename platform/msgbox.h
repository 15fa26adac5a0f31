// Modal message boxes. Every box is printed to standard error and passed to the
// text sink (the game log registers one). The answer comes, in order, from the
// scripted answers in VANTOR_MSGBOX_ANSWERS (comma-separated button names such
// as "yes,no,ok"), then from a desktop dialog when one can be shown, else the
// default button. Safe to call from any thread.
#pragma once

namespace plat {

// Type bits: one button set, one icon, flags.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_BUTTONS_MASK = 0xF,
};

enum : unsigned {
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICON_MASK = 0xF0,
};

enum : unsigned {
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_SYSTEMMODAL = 0x1000,
    MB_TOPMOST = 0x40000,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

int MessageBox(const char *text, const char *caption, unsigned type);

// Receives "caption: text" and then "answer: NAME" for every box shown.
using MessageBoxSink = void (*)(const char *line);
void SetMessageBoxSink(MessageBoxSink sink);

// Shows a desktop dialog and returns its answer, or 0 when none can be shown.
// Set by the window layer once a desktop video driver is up.
using MessageBoxDialog = int (*)(const char *text, const char *caption, unsigned type);
void SetMessageBoxDialog(MessageBoxDialog dialog);

} // namespace plat
