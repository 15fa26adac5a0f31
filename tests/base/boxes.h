// Scripted message boxes for tests: answers come from a queue (the default
// button when it is empty) and every box shown is recorded.
#pragma once

#include "platform/msgbox.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct ShownBox {
    std::string caption;
    std::string text;
    unsigned type;
};

// Queue and record are static because the dialog hook is a plain function with no object passed to
// it. Instances therefore share them, and only one should exist at a time: a new one clears the
// record, and destroying either removes the hook.
class ScriptedBoxes {
public:
    explicit ScriptedBoxes(std::deque<int> answers = {}) {
        std::lock_guard<std::mutex> hold(Lock());
        State().answers = std::move(answers);
        State().shown.clear();
        plat::SetMessageBoxDialog(&Answer);
    }
    ~ScriptedBoxes() { plat::SetMessageBoxDialog(nullptr); }

    // Returns a copy made under the lock, so the caller can inspect it while another thread shows
    // a box.
    std::vector<ShownBox> Shown() {
        std::lock_guard<std::mutex> hold(Lock());
        return State().shown;
    }

private:
    struct Script {
        std::deque<int> answers;
        std::vector<ShownBox> shown;
    };
    static Script &State() {
        static Script script;
        return script;
    }
    static std::mutex &Lock() {
        static std::mutex lock;
        return lock;
    }
    static int Answer(const char *text, const char *caption, unsigned type) {
        std::lock_guard<std::mutex> hold(Lock());
        State().shown.push_back({caption, text, type});
        // 0 names no button, which selects the default one.
        if (State().answers.empty()) return 0;
        int answer = State().answers.front();
        State().answers.pop_front();
        return answer;
    }
};
