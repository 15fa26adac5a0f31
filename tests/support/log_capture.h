// The main log pointed at a fresh temporary folder for the life of the object,
// read back as text, and pointed back at the working directory afterwards.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "base/log.h"
#include "support/temp_folder.h"

class LogCapture {
public:
    LogCapture() {
        LOG_SetFolder(m_folder.Path().c_str());
        LOG_Restart();
    }
    ~LogCapture() {
        LOG_Close();
        LOG_SetFolder("");
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const TempFolder &Folder() const { return m_folder; }
    // "QOR.LOG" so far, line ends as "\n".
    std::string Text() const {
        std::ifstream in(m_folder / "QOR.LOG", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string out;
        for (char c : text.str())
            if (c != '\r') out += c;
        return out;
    }

private:
    TempFolder m_folder;
};
