/*
 * Reports fatal errors and warnings: the text goes to the channel's sink, then a message box asks
 * what to do, and the answer decides between ending the process, breaking into the debugger and
 * carrying on. Fatal and Warning format the message and pass it to ReportFatal and ReportWarning,
 * which hold the manager's lock for the whole report, box included. Channels share one default
 * sink until they are given their own, and references keep each sink alive.
 */
#include "base/errormanager.h"

#include "base/log.h"
#include "base/singleton.h"
#include "base/text.h"
#include "platform/debug_output.h"
#include "platform/msgbox.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The results stand in button order, so the default button's index finds its result; 0 marks a
// button the box does not have.
struct ButtonSet {
    uint32_t code;
    unsigned platformType;
    int results[3];
};

// Our button sets, their platform box and their buttons in order.
constexpr ButtonSet kButtonSets[] = {
    {MBX_OK, plat::MB_OK, {MBX_RESULT_OK, 0, 0}},
    {MBX_OKCANCEL, plat::MB_OKCANCEL, {MBX_RESULT_OK, MBX_RESULT_CANCEL, 0}},
    {MBX_RETRYCANCEL, plat::MB_RETRYCANCEL, {MBX_RESULT_RETRY, MBX_RESULT_CANCEL, 0}},
    {MBX_ABORTRETRYIGNORE, plat::MB_ABORTRETRYIGNORE, {MBX_RESULT_ABORT, MBX_RESULT_RETRY, MBX_RESULT_IGNORE}},
    {MBX_YESNO, plat::MB_YESNO, {MBX_RESULT_YES, MBX_RESULT_NO, 0}},
    {MBX_YESNOCANCEL, plat::MB_YESNOCANCEL, {MBX_RESULT_YES, MBX_RESULT_NO, MBX_RESULT_CANCEL}},
};

// Result code of each platform answer, indexed by the platform's IDOK..IDNO.
constexpr int kResultOfAnswer[] = {0,
                                   MBX_RESULT_OK,
                                   MBX_RESULT_CANCEL,
                                   MBX_RESULT_ABORT,
                                   MBX_RESULT_RETRY,
                                   MBX_RESULT_IGNORE,
                                   MBX_RESULT_YES,
                                   MBX_RESULT_NO};

unsigned PlatformIcon(uint32_t type) {
    switch (type & 0xF00) {
    case MBX_ICONEXCLAMATION: return plat::MB_ICONWARNING;
    case MBX_ICONINFORMATION: return plat::MB_ICONINFORMATION;
    case MBX_ICONQUESTION: return plat::MB_ICONQUESTION;
    case MBX_ICONSTOP: return plat::MB_ICONERROR;
    default: return 0;
    }
}

// Writes to the debugger output, then gives the debugger a millisecond.
class DebuggerSink final : public zyl::LogSink {
public:
    void Write(const char *text) override {
        plat::DebugOutput(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

// The low byte of the type picks the button set. An unknown set breaks into the debugger if there
// is one, then becomes a plain OK box that keeps only the icon bits.
int ShowMessageBox(uint32_t type, const char *title, const char *text) {
    const ButtonSet *set = nullptr;
    for (const ButtonSet &s : kButtonSets)
        if (s.code == (type & 0xFF)) set = &s;
    if (!set) {
        Debug_Break();
        set = &kButtonSets[0];
        type = MBX_OK | (type & 0xF00);
    }
    // The third button is tested first, so it wins if both bits are set.
    int defaultIndex = (type & MBX_DEFBUTTON3) ? 2 : (type & MBX_DEFBUTTON2) ? 1 : 0;
    unsigned platformType = set->platformType | PlatformIcon(type) | plat::MB_TOPMOST |
                            (defaultIndex == 2 ? plat::MB_DEFBUTTON3 : defaultIndex == 1 ? plat::MB_DEFBUTTON2 : 0);
    int answer = plat::MessageBox(text, title, platformType);
    int result = (answer > 0 && answer <= plat::IDNO) ? kResultOfAnswer[answer] : 0;
    // Without a usable answer the default button decides: a yes/no box with MBX_DEFBUTTON2 gives
    // MBX_RESULT_NO. If the set has no button at that index, as with an OK box and index 2, its
    // first result is taken.
    if (!result) result = set->results[defaultIndex] ? set->results[defaultIndex] : set->results[0];
    return result;
}

// Raises the trap only when the kernel names a tracing process, because SIGTRAP would otherwise
// end the program by default. If the status file cannot be opened, it does nothing.
void Debug_Break() {
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status) return;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "TracerPid: %ld", &tracer) == 1) break;
    std::fclose(status);
    if (tracer) std::raise(SIGTRAP);
}

ErrorManager *ErrorManager::GetInstance() { return zyl::Singleton<ErrorManager>::GetInstance(); }

ErrorManager::ErrorManager() : m_pDefaultSink(new DebuggerSink()) {
    m_szText[0] = 0;
    // Channel numbers follow the order of creation, so these calls must stay in step with
    // constants such as kRootChannel.
    CreateChannel(-1, "Root");
    CreateChannel(kRootChannel, "Default");
    CreateChannel(kRootChannel, "Base");
}

// Gives back one reference for each channel that has a sink, then the manager's own reference to
// the default sink.
ErrorManager::~ErrorManager() {
    for (int i = 0; i < m_iChannelCount; ++i)
        if (m_aChannels[i].sink) m_aChannels[i].sink->Release();
    m_pDefaultSink->Release();
}

// Returns the new channel's number, or -1 when the table is full. The name is kept as a pointer,
// so its text must outlive the channel.
int ErrorManager::CreateChannel(int parent, const char *name) {
    zyl::CriticalSectionLock hold(m_lock);
    if (m_iChannelCount >= kMaxChannels) return -1;
    Channel &c = m_aChannels[m_iChannelCount];
    c = Channel{};
    c.flags2 = 9;
    c.parent = parent;
    c.name = name;
    c.sink = m_pDefaultSink;
    m_pDefaultSink->AddRef();
    return m_iChannelCount++;
}

void ErrorManager::AddChannelOption(int channel, const char *option) {
    zyl::CriticalSectionLock hold(m_lock);
    if (channel < 0 || channel >= m_iChannelCount) return;
    Channel &c = m_aChannels[channel];
    // Options beyond kMaxOptions are dropped without notice.
    if (c.optionCount < kMaxOptions) c.options[c.optionCount++] = option;
}

void ErrorManager::SetChannelSink(int channel, zyl::LogSink *sink) {
    zyl::CriticalSectionLock hold(m_lock);
    if (channel < 0 || channel >= m_iChannelCount) return;
    // The new sink gains its reference before the old one loses its own, so setting the same sink
    // again cannot free it in between. A null sink silences the channel, as Write skips it.
    if (sink) sink->AddRef();
    if (m_aChannels[channel].sink) m_aChannels[channel].sink->Release();
    m_aChannels[channel].sink = sink;
}

const char *ErrorManager::GetChannelName(int channel) const {
    return (channel >= 0 && channel < m_iChannelCount) ? m_aChannels[channel].name : nullptr;
}

int ErrorManager::GetChannelParent(int channel) const {
    return (channel >= 0 && channel < m_iChannelCount) ? m_aChannels[channel].parent : -1;
}

// The text lives in the shared m_szText, so it must be used or copied before the next call. A null
// format gives an empty text.
const char *ErrorManager::FormatText(const char *format, ...) {
    m_szText[0] = 0;
    if (!format) return m_szText;
    va_list args;
    va_start(args, format);
    Str_VPrintf(m_szText, sizeof m_szText, format, args);
    va_end(args);
    return m_szText;
}

int ErrorManager::BeginReport(int channel) {
    // The lock is recursive, so a report raised on the same thread while another is running, for
    // instance from a sink, gets this far; the flag catches it and ends the process. Other threads
    // wait at the lock.
    if (m_bReporting) ERR_EndProcess(-1);
    m_bReporting = true;
    return (channel < 0 || channel >= m_iChannelCount) ? kDefaultChannel : channel;
}

// The channel must be a valid index; the reports pass the one BeginReport returned, which replaces
// unknown numbers with kDefaultChannel.
void ErrorManager::Write(int channel, const char *text) {
    if (m_aChannels[channel].sink) m_aChannels[channel].sink->Write(text);
}

int ErrorManager::ReportFatal(int channel, const char *message, const char *file, uint32_t line) {
    zyl::CriticalSectionLock hold(m_lock);
    channel = BeginReport(channel);
    char text[kTextSize];
    Str_Printf(text, sizeof text, "\nFatal Error\n\nMessage: %s\n\nFilename: %s\nLineNo: %u\n\nDo you want to debug ?\n",
               message ? message : "None", file ? file : "", line);
    Write(channel, text);
    int result = ShowMessageBox(MBX_YESNO | MBX_ICONSTOP | MBX_DEFBUTTON2, "Error", text);
    // Any answer but yes ends the process, and so does a box that gives no answer, since no is the
    // default button.
    if (result != MBX_RESULT_YES) Terminate();
    m_bReporting = false;
    return result;
}

int ErrorManager::ReportWarning(int channel, bool *dontShowAgain, const char *message, const char *file,
                                uint32_t line) {
    zyl::CriticalSectionLock hold(m_lock);
    channel = BeginReport(channel);
    char text[kTextSize];
    char number[16];
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(line));
    const char *pieces[] = {message ? message : "", "\n\nFilename: ", file ? file : "", "\nLineNo: ", number,
                            "\n\nPress 'Retry' to debug\n"};
    size_t used = 0;
    for (const char *piece : pieces) {
        // One byte is held back for the terminator. Once the buffer is full, n is 0 and the later
        // pieces add nothing.
        size_t n = std::min(std::strlen(piece), sizeof text - 1 - used);
        std::memcpy(text + used, piece, n);
        used += n;
    }
    text[used] = 0;
    Write(channel, text);
    // A warning switched off by its flag shows no box and returns this value, though its text has
    // already gone to the sink.
    int result = MBX_RESULT_IGNORE;
    if (!dontShowAgain || !*dontShowAgain) {
        result = ShowMessageBox(MBX_ABORTRETRYIGNORE | MBX_ICONEXCLAMATION | MBX_DEFBUTTON3, "Warning", text);
        if (result == MBX_RESULT_ABORT) Terminate();
        if (result == MBX_RESULT_IGNORE) {
            // The second answer replaces MBX_RESULT_IGNORE, so the caller gets yes or no. Without
            // a flag to set, a no changes nothing and the warning is shown again next time.
            result = ShowMessageBox(MBX_YESNO | MBX_DEFBUTTON1, "Warning",
                                    "Do you want to see again any new occurence of this warning ?");
            if (result == MBX_RESULT_NO && dontShowAgain) *dontShowAgain = true;
        }
    }
    m_bReporting = false;
    return result;
}

void ErrorManager::Terminate() { ERR_EndProcess(-1); }

void ErrorManager::Fatal(int channel, const char *file, uint32_t line, const char *format, ...) {
    char message[kTextSize];
    va_list args;
    va_start(args, format);
    Str_VPrintf(message, sizeof message, format, args);
    va_end(args);
    // Debug_Break returns when no debugger is attached or once the debugger continues, so the
    // process ends after a yes as well.
    if (ReportFatal(channel, message, file, line) == MBX_RESULT_YES) Debug_Break();
    Terminate();
}

int ErrorManager::Warning(int channel, bool *dontShowAgain, const char *file, uint32_t line, const char *format, ...) {
    char message[kTextSize];
    va_list args;
    va_start(args, format);
    Str_VPrintf(message, sizeof message, format, args);
    va_end(args);
    int result = ReportWarning(channel, dontShowAgain, message, file, line);
    // Only retry breaks into the debugger; the program then carries on after the warning.
    if (result == MBX_RESULT_RETRY) Debug_Break();
    return result;
}
