// A test that runs inside a fresh game folder: the current directory, the log
// "QOR.LOG" and "QORError.DAT" all live in a temporary folder, and the error
// code starts at 0.
#pragma once

#include "app/app_state.h"
#include "base/log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        m_previous = here;
        ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
        LOG_SetFolder(m_dir.Path().c_str());
        LOG_Restart();
        APP_SetErrorCode(0);
    }
    void TearDown() override {
        LOG_Close();
        LOG_SetFolder("");
        APP_SetErrorCode(0);
        ASSERT_EQ(chdir(m_previous.c_str()), 0);
    }

    // NAME in the folder; an absolute NAME stays as it is.
    std::string Path(const std::string &name) const { return name[0] == '/' ? name : m_dir / name; }
    std::string ReadFile(const std::string &name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) const {
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
    // The log with its CR LF line ends read as LF.
    std::string Log() const {
        std::string log = ReadFile("QOR.LOG");
        std::erase(log, '\r');
        return log;
    }

    TempFolder m_dir;
    std::string m_previous;
};
