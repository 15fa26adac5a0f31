/*
 * Settles each box to one button code and logs both the question and the reply. MessageBox tries
 * the script, the dialog callback and the default button in turn, and ButtonsOf decides which
 * codes count as valid. One lock covers the whole box and both setters, so the sink and dialog
 * cannot change midway. The lock is not recursive, so neither callback may call back into these
 * functions.
 */
#include "platform/msgbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace plat {
namespace {

std::mutex g_boxLock;
MessageBoxSink g_sink = nullptr;
MessageBoxDialog g_dialog = nullptr;
// Persists from one box to the next and changes only while g_boxLock is held.
size_t g_scriptPos = 0; // next unread character of VANTOR_MSGBOX_ANSWERS

struct ButtonSet {
    int codes[3];
    int count;
};

ButtonSet ButtonsOf(unsigned type) {
    switch (type & MB_BUTTONS_MASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO: return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, 2};
    default: return {{IDOK, 0, 0}, 1};
    }
}

const char *NameOf(int code) {
    static const char *const names[] = {"none", "ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
    return (code >= 0 && code <= IDNO) ? names[code] : "none";
}

int CodeOf(const std::string &name) {
    for (int code = IDOK; code <= IDNO; ++code)
        if (strcasecmp(name.c_str(), NameOf(code)) == 0) return code;
    return 0;
}

// A default beyond the set falls back to the first button: MB_YESNO with MB_DEFBUTTON3 gives index
// 2 against a count of 2, hence IDYES.
int DefaultButton(unsigned type) {
    ButtonSet set = ButtonsOf(type);
    int index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    return index < set.count ? set.codes[index] : set.codes[0];
}

// Takes the next scripted answer; 0 when the script is absent or used up.
int NextScriptedAnswer() {
    const char *script = std::getenv("VANTOR_MSGBOX_ANSWERS");
    if (!script) return 0;
    size_t len = std::strlen(script);
    while (g_scriptPos < len) {
        size_t end = g_scriptPos;
        while (end < len && script[end] != ',') ++end;
        std::string word(script + g_scriptPos, end - g_scriptPos);
        // Steps past the comma. After the last word this is len + 1, which ends this loop and
        // later calls too.
        g_scriptPos = end + 1;
        // Empty words are skipped: in "yes,,no" the second call goes from 4 to 5 and takes "no".
        // An unknown word is used up and yields 0.
        if (!word.empty()) return CodeOf(word);
    }
    return 0;
}

bool Offers(unsigned type, int code) {
    ButtonSet set = ButtonsOf(type);
    for (int i = 0; i < set.count; ++i)
        if (set.codes[i] == code) return true;
    return false;
}

} // namespace

int MessageBox(const char *text, const char *caption, unsigned type) {
    std::lock_guard<std::mutex> hold(g_boxLock);
    if (!text) text = "";
    if (!caption) caption = "";
    std::string line = std::string(caption) + ": " + text;
    std::fprintf(stderr, "[MessageBox] %s\n", line.c_str());
    if (g_sink) g_sink(line.c_str());

    int answer = NextScriptedAnswer();
    // A scripted answer this box does not offer is spent, and the dialog is asked instead.
    if (answer && !Offers(type, answer)) answer = 0;
    if (!answer && g_dialog) answer = g_dialog(text, caption, type);
    if (!answer || !Offers(type, answer)) answer = DefaultButton(type);

    std::string reply = std::string("answer: ") + NameOf(answer);
    std::fprintf(stderr, "[MessageBox] %s\n", reply.c_str());
    if (g_sink) g_sink(reply.c_str());
    return answer;
}

void SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> hold(g_boxLock);
    g_sink = sink;
}

void SetMessageBoxDialog(MessageBoxDialog dialog) {
    std::lock_guard<std::mutex> hold(g_boxLock);
    g_dialog = dialog;
}

} // namespace plat
