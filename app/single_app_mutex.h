// A named mutex held only while start-up checks for another instance or for
// the launcher: existed tells whether the name was already held.
#pragma once

#include "platform/named_object.h"

class SingleAppMutex {
public:
    explicit SingleAppMutex(const char *name);
    bool Existed() const { return m_existed; }
    void Close() { m_mutex.Close(); }

private:
    plat::NamedMutex m_mutex;
    bool m_existed = false;
};
