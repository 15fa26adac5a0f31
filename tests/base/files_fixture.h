// Shared helpers of the file-layer tests: a temporary folder removed at the
// end, files written into it, and a gate that holds a reader thread inside a
// request's callback until the test opens it.
#pragma once

#include "base/file/request.h"
#include "support/temp_folder.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace files_test {

class TempDir : public TempFolder {
public:
    // Virtual path of a file in the folder, through drive z.
    std::string Virtual(const std::string &relative) const { return "/z" + Path() + "/" + relative; }

    std::string Write(const std::string &relative, const std::vector<uint8_t> &bytes) const {
        std::filesystem::path path = std::filesystem::path(Path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path.string();
    }
};

// Deterministic bytes whose value depends on the position, so that a shifted
// or repeated block shows.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = uint8_t(x >> 16);
    }
    return bytes;
}

class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Changed.notify_all();
    }
    void WaitOpen() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_bEntered = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_bOpen; });
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_bEntered; });
    }
    // A request callback that holds the reader thread until the gate opens.
    static void Hold(zyl::Request *, void *gate) { static_cast<Gate *>(gate)->WaitOpen(); }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bOpen = false;
    bool m_bEntered = false;
};

} // namespace files_test
