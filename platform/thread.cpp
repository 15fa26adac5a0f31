#include "platform/thread.h"

#include <chrono>

namespace plat {

Thread::~Thread() { Join(); }

bool Thread::Start(Function function, void *argument) {
    if (m_thread.joinable()) return false;
    m_result = 0;
    m_thread = std::thread([this, function, argument] { m_result = function(argument); });
    return true;
}

unsigned Thread::Join() {
    if (m_thread.joinable()) m_thread.join();
    return m_result;
}

void Sleep(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace plat
