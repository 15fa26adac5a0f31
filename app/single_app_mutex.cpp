/*
 * Creates the named mutex; a failure is logged and reads as not existing.
 */
#include "app/single_app_mutex.h"

#include "base/log.h"

SingleAppMutex::SingleAppMutex(const char *name) {
    if (m_mutex.Create(name)) m_existed = m_mutex.Existed();
    else LOG_Printf("SingleApp Mutex Creation Failed : 0x%08X", unsigned(m_mutex.LastError()));
}
