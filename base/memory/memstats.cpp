/*
 * Writes the statistics table as tab-separated text: a dump calls MemStats_BeginDump to settle the
 * stream, then the header, then a line per statistics block. Header and line formats must keep the
 * same column order and widths.
 */
#include "base/memory/memstats.h"

#include "base/blockstream.h"
#include "base/debuggerstream.h"

#include <cstdio>

namespace {

struct Label {
    // Names are padded to 15 characters and cut at 31; a null name gives 15 blanks.
    char text[32];
    explicit Label(const char *name) { std::snprintf(text, sizeof text, "%-15s", name ? name : ""); }
};

} // namespace

zyl::BlockStream *MemStats_BeginDump(zyl::BlockStream *stream, const char *title) {
    if (!stream) stream = zyl::DebuggerStream::GetInstance();
    if (stream && title) zyl::Stream_Printf(stream, "%s", title);
    return stream;
}

void MemStats_WriteHeader(zyl::BlockStream *stream, const char *label) {
    zyl::Stream_Printf(stream, "%s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\r\n",
                       label ? Label(label).text : "", "Curr. nbr alloc", "Curr. req size", "Curr. used size",
                       "Curr. nbr pages", "Curr page size", "Curr. nbr pages full", "Peak nbr alloc", "Peak req size",
                       "Peak used size", "Peak nbr pages", "Peak page size", "Peak nbr pages full");
}

void MemStats_WriteLine(zyl::BlockStream *stream, const char *label, const MemStats &s) {
    // The temporary Label lives until the call returns, so its text stays valid while it is
    // printed. Page counts become bytes here.
    zyl::Stream_Printf(stream, "%s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n",
                       Label(label).text, s.allocs, s.requested, s.used, s.pages, s.pages * 4096, s.pagesFull,
                       s.peakAllocs, s.peakRequested, s.peakUsed, s.peakPages, s.peakPages * 4096, s.peakPagesFull);
}
