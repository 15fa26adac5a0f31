// A test inside a fresh game folder whose profiles start empty, with the input
// manager started on its fake neighbours (it owns chunk 1 of the profiles).
#pragma once

#include "base/crc32.h"
#include "app/input/input_manager_pc.h"
#include "app/profiles.h"
#include "settings_fixture.h"
#include "support/input_fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

inline std::vector<uint8_t> Word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

class ProfilesTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        inputtest::FakeNeighbours::Install();
        ASSERT_TRUE(g_pInputManager->Init(nullptr));
        g_pInputManager->SetDefaultBindings();
        APP_ClearSafeMode();
        // The base folder is the working directory of the first call, kept for
        // the whole process: every test starts with it holding no profiles.
        fs::remove_all(PCHD_GetProfilesFolder());
        fs::create_directories(APP_GetWorkingDirectory());
        PCHD_ScanProfiles();
    }
    void TearDown() override {
        PCHD_SelectProfile(nullptr);
        PCHD_ScanProfiles();
        if (m_dir.Path() != APP_GetWorkingDirectory()) fs::remove_all(APP_GetWorkingDirectory());
        else fs::remove_all(PCHD_GetProfilesFolder());
        g_pInputManager->Close();
        inputtest::FakeNeighbours::Uninstall();
        GameFolderTest::TearDown();
    }
    static std::string Profiles(const std::string &rest) { return std::string(PCHD_GetProfilesFolder()) + "/" + rest; }
    static uint8_t BoundCode(int action) {
        uint8_t device = 0, code = 0;
        g_pInputManager->GetBinding(action, 0, device, code);
        return code;
    }
    std::vector<uint8_t> Bytes(const std::string &name) const {
        std::string text = ReadFile(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // A profile file of the header and the given chunks, each {id, payload, CRC}.
    static std::vector<uint8_t> File(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &chunks) {
        std::vector<uint8_t> file = {'Q', 'O', 'R', '4'};
        file.resize(26, 0);
        for (const auto &[id, payload] : chunks) {
            for (uint32_t w : {id, uint32_t(payload.size()), CRC32_Compute(CRC32_Table(), payload.data(), payload.size())})
                for (uint8_t b : Word(w)) file.push_back(b);
            file.insert(file.end(), payload.begin(), payload.end());
        }
        return file;
    }
};

