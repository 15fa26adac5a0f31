// The watchdog pair of named events shared with the launcher: the heartbeat
// (manual reset, created set), which the game only ever sets, and the pause
// event named after it with "_PAUSE", set while the game starts or stops and a
// missing heartbeat is expected. The process builds one instance before main;
// it registers itself as the global watchdog.
#pragma once

#include "platform/named_object.h"

class Watchdog {
public:
    explicit Watchdog(const char *name);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    static Watchdog *Global();

    void Beat();
    void PauseOn();
    void PauseOff();
    // Waits at most 5 ms on the pause event; true when it is set.
    bool IsPaused();

private:
    plat::NamedEvent m_heartbeat;
    plat::NamedEvent m_pause;
};
