// The base library's error manager, its log channels and message boxes.
//
// Internal failures of the base library go to the one ErrorManager: a fatal
// report (box "Error": debug or quit) or a warning (box "Warning": abort, retry
// to debug, ignore, optionally never again for that call site). Each report is
// first written to its channel's output sink. Channels form a small named tree
// (Root, Default, Base, then Memory and the allocators' channels), at most 64.
// One critical section serialises reports across threads; it comes after the
// allocator and page manager locks in the lock order.
#pragma once

#include "base/criticalsection.h"

#include <atomic>
#include <cstdint>

// Message-box type code: the button set as the OR of its result codes, an icon
// in bits 8-11 and the default button in bits 28-31.
constexpr uint32_t MBX_OK = 0x10;
constexpr uint32_t MBX_OKCANCEL = 0x12;
constexpr uint32_t MBX_RETRYCANCEL = 0x0A;
constexpr uint32_t MBX_ABORTRETRYIGNORE = 0x0D;
constexpr uint32_t MBX_YESNO = 0x60;
constexpr uint32_t MBX_YESNOCANCEL = 0x62;
constexpr uint32_t MBX_ICONEXCLAMATION = 0x100;
constexpr uint32_t MBX_ICONINFORMATION = 0x200;
constexpr uint32_t MBX_ICONQUESTION = 0x400;
constexpr uint32_t MBX_ICONSTOP = 0x800;
constexpr uint32_t MBX_DEFBUTTON1 = 0x10000000;
constexpr uint32_t MBX_DEFBUTTON2 = 0x20000000;
constexpr uint32_t MBX_DEFBUTTON3 = 0x40000000;

// Result codes.
constexpr int MBX_RESULT_ABORT = 1;
constexpr int MBX_RESULT_CANCEL = 2;
constexpr int MBX_RESULT_IGNORE = 4;
constexpr int MBX_RESULT_RETRY = 8;
constexpr int MBX_RESULT_OK = 16;
constexpr int MBX_RESULT_YES = 32;
constexpr int MBX_RESULT_NO = 64;

// A modal box; returns the result code of the chosen button (the default
// button's when none was chosen). An unknown button set shows an OK box.
int ShowMessageBox(uint32_t type, const char *title, const char *text);

// Stops in the debugger when one is attached; does nothing otherwise.
void Debug_Break();

namespace zyl {

// Output of a log channel; reference counted, destroyed by its last Release.
class LogSink {
public:
    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    virtual void Write(const char *text) = 0;

protected:
    virtual ~LogSink() = default;

private:
    std::atomic<int> m_refs{1};
};

} // namespace zyl

class ErrorManager {
public:
    static constexpr const char *kClassName = "ErrorManager";
    static constexpr bool kOnHeap = false;
    static constexpr int kMaxChannels = 64;
    static constexpr int kMaxOptions = 32;
    static constexpr int kTextSize = 2048;
    static constexpr int kRootChannel = 0;
    static constexpr int kDefaultChannel = 1;
    static constexpr int kBaseChannel = 2;

    static ErrorManager *GetInstance();

    ErrorManager();
    ~ErrorManager();

    // New channel under parent; -1 when all 64 are taken. Names must outlive
    // the manager (they are the program's literals).
    int CreateChannel(int parent, const char *name);
    void AddChannelOption(int channel, const char *option);
    void SetChannelSink(int channel, zyl::LogSink *sink);
    int GetChannelCount() const { return m_iChannelCount; }
    const char *GetChannelName(int channel) const;
    int GetChannelParent(int channel) const;

    // Formats into the manager's report text buffer (cut to fit) and returns it.
    const char *FormatText(const char *format, ...) __attribute__((format(printf, 2, 3)));

    // Yes (32) means the caller breaks into the debugger; every caller then
    // calls Terminate. No ends the process here.
    int ReportFatal(int channel, const char *message, const char *file, uint32_t line);
    // With *dontShowAgain set, only the sink sees the text and the result is
    // Ignore; otherwise Abort ends the process, Retry (8) means break into the
    // debugger, Ignore asks whether to show this warning again.
    int ReportWarning(int channel, bool *dontShowAgain, const char *message, const char *file, uint32_t line);
    [[noreturn]] static void Terminate();

    // Formatted report, debugger break on Yes, then Terminate.
    [[noreturn]] void Fatal(int channel, const char *file, uint32_t line, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    // Formatted warning; breaks into the debugger on Retry; returns the result.
    int Warning(int channel, bool *dontShowAgain, const char *file, uint32_t line, const char *format, ...)
        __attribute__((format(printf, 6, 7)));

private:
    struct Channel {
        uint32_t flags;
        uint32_t flags2;
        int parent;
        zyl::LogSink *sink;
        int optionCount;
        const char *name;
        const char *options[kMaxOptions];
    };

    // Sets the report-in-progress flag (a nested report stops the program) and
    // maps an unknown channel to Default.
    int BeginReport(int channel);
    void Write(int channel, const char *text);

    char m_szText[kTextSize];
    Channel m_aChannels[kMaxChannels];
    int m_iChannelCount = 0;
    zyl::CriticalSection m_lock;
    bool m_bReporting = false;
    zyl::LogSink *m_pDefaultSink;
};
