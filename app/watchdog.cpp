/*
 * Wraps a heartbeat event and a pause event, and publishes the instance built last as the global
 * one; the destructor clears that pointer only if it still names this instance.
 */
#include "app/watchdog.h"

#include <cstdio>

namespace {
Watchdog *g_global = nullptr;
}

Watchdog::Watchdog(const char *name) {
    char pauseName[64];
    std::snprintf(pauseName, sizeof pauseName, "%s_PAUSE", name);
    m_heartbeat.Create(name, true);
    m_pause.Create(pauseName, false);
    g_global = this;
}

Watchdog::~Watchdog() {
    if (g_global == this) g_global = nullptr;
}

Watchdog *Watchdog::Global() { return g_global; }

void Watchdog::Beat() { m_heartbeat.Set(); }
void Watchdog::PauseOn() { m_pause.Set(); }
void Watchdog::PauseOff() { m_pause.Reset(); }
bool Watchdog::IsPaused() { return m_pause.Wait(5); }
