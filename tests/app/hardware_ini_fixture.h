// A test in a fresh game folder that controls "Hardware.INI". The game settings
// read the file from the process's base folder, which the first call of
// APP_GetWorkingDirectory fixes for the whole run: each test starts with that
// folder present and without the file, and leaves neither behind.
#pragma once

#include "settings_fixture.h"

#include <filesystem>
#include <fstream>

class HardwareIniFolderTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        std::filesystem::create_directories(APP_GetWorkingDirectory());
        std::filesystem::remove(IniPath());
    }
    void TearDown() override {
        if (m_dir.Path() != APP_GetWorkingDirectory()) std::filesystem::remove_all(APP_GetWorkingDirectory());
        else std::filesystem::remove(IniPath());
        GameFolderTest::TearDown();
    }
    static std::string IniPath() { return std::string(APP_GetWorkingDirectory()) + "/Hardware.INI"; }
    static void WriteIni(const std::string &text) { std::ofstream(IniPath(), std::ios::binary) << text; }
};
