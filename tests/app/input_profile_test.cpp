#include "app/profile_bytes.h"
#include "input_test_base.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Messages go to the debugger output, which writes standard error when asked.
const bool kDebugOutputOn = setenv("VANTOR_DEBUG_OUTPUT", "1", 1) == 0;

std::vector<uint8_t> Save() {
    ByteBuffer buffer;
    g_pInputManager->SaveData(buffer);
    return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

// Loads a payload and gives what the manager wrote to the debugger output.
std::string Load(const std::vector<uint8_t> &bytes) {
    testing::internal::CaptureStderr();
    ByteReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    g_pInputManager->LoadData(reader);
    return testing::internal::GetCapturedStderr();
}

bool Bound(int action, int slot, uint8_t device, uint8_t code) {
    uint8_t d, c;
    return g_pInputManager->GetBinding(action, slot, d, c) && d == device && c == code;
}

class ProfileChunkTest : public InputManagerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDebugOutputOn);
        m_pad = std::make_unique<inputtest::VirtualPad>(0x1234, 0x5678);
        InputManagerTest::SetUp();
    }
    void TearDown() override {
        InputManagerTest::TearDown();
        m_pad.reset();
    }
    // Restarts the manager with the devices attached now.
    void Restart() {
        g_pInputManager->Close();
        ASSERT_TRUE(g_pInputManager->Init(nullptr));
        g_pInputManager->SetDefaultBindings();
    }
    std::unique_ptr<inputtest::VirtualPad> m_pad;
};

TEST_F(ProfileChunkTest, BindingsSurviveAWriteAndARead) {
    g_pInputManager->SetBinding(1, 10, kInputKeyboard, 57);
    g_pInputManager->SetBinding(2, 12, kInputFirstJoystick, 5);
    g_pInputManager->SetSensitivity(0.7f);
    std::vector<uint8_t> bytes = Save();

    // Version, count of bound pairs, records, sensitivity.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01);
    uint32_t count = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24;
    ASSERT_EQ(bytes.size(), 6 + 8 * count + 4);
    const uint8_t firstRecord[8] = {0, 1, 0, 0, 0, 0, 0, 157}; // action 0 slot 1: right Ctrl
    EXPECT_EQ(std::memcmp(&bytes[6], firstRecord, 8), 0);
    const uint8_t padRecord[8] = {12, 2, 2, 0x34, 0x12, 0x78, 0x56, 5};
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) found = found || std::memcmp(&bytes[6 + 8 * i], padRecord, 8) == 0;
    EXPECT_TRUE(found);
    float sensitivity;
    std::memcpy(&sensitivity, &bytes[bytes.size() - 4], 4);
    EXPECT_EQ(sensitivity, 0.7f);

    Restart();
    ASSERT_FALSE(Bound(10, 1, kInputKeyboard, 57));
    EXPECT_EQ(Load(bytes), "");
    EXPECT_TRUE(Bound(10, 1, kInputKeyboard, 57));
    EXPECT_FALSE(Bound(0, 0, kInputKeyboard, 57));
    EXPECT_TRUE(Bound(12, 2, kInputFirstJoystick, 5));
    EXPECT_TRUE(Bound(0, 1, kInputKeyboard, 157));
    EXPECT_EQ(g_pInputManager->GetSensitivity(), 0.7f);
    EXPECT_EQ(Save(), bytes);
}

// A pad that is not connected: its bindings are skipped without a word, and a
// later save no longer holds them.
TEST_F(ProfileChunkTest, AnAbsentPadIsSkipped) {
    g_pInputManager->SetBinding(2, 12, kInputFirstJoystick, 5);
    std::vector<uint8_t> bytes = Save();
    m_pad.reset();
    Restart();
    ASSERT_EQ(g_pInputManager->GetJoystickCount(), 0u);
    EXPECT_EQ(Load(bytes), "");
    EXPECT_TRUE(Bound(0, 0, kInputKeyboard, 57));
    uint8_t device, code;
    EXPECT_FALSE(g_pInputManager->GetBinding(12, 2, device, code));
    EXPECT_EQ(Save().size(), bytes.size() - 8);
}

// Two pads of the same ids: the profile's bindings go to the first one enumerated.
TEST_F(ProfileChunkTest, TwinPadsBindTheFirst) {
    inputtest::VirtualPad twin(0x1234, 0x5678);
    Restart();
    ASSERT_EQ(g_pInputManager->GetJoystickCount(), 2u);
    g_pInputManager->SetBinding(2, 12, kInputFirstJoystick + 1, 5);
    std::vector<uint8_t> bytes = Save();
    Load(bytes);
    EXPECT_TRUE(Bound(12, 2, kInputFirstJoystick, 5));
    g_pInputManager->Close();
}

TEST_F(ProfileChunkTest, UnknownVersionFallsBackToDefaults) {
    g_pInputManager->SetBinding(1, 10, kInputKeyboard, 57);
    g_pInputManager->SetSensitivity(0.9f);
    std::vector<uint8_t> bytes = Save();
    bytes[0] = 0xFF; // version 255
    bytes[1] = 0x00;
    g_pInputManager->SetSensitivity(0.1f);
    EXPECT_EQ(Load(bytes), "[Warning] InputManagerPC::LoadData() - Unknown data version 255\n");
    EXPECT_TRUE(Bound(0, 0, kInputKeyboard, 57));
    EXPECT_FALSE(Bound(10, 1, kInputKeyboard, 57));
    EXPECT_FLOAT_EQ(g_pInputManager->GetSensitivity(), 0.44f);
    EXPECT_FALSE(g_pInputManager->HasChanged());
}

// A payload cut anywhere, or a sensitivity that is not a number, is an error and
// gives the defaults, whatever was read before.
TEST_F(ProfileChunkTest, DamagedPayloadsFallBackToDefaults) {
    g_pInputManager->SetBinding(1, 10, kInputKeyboard, 57);
    std::vector<uint8_t> full = Save();
    std::vector<uint8_t> nan = full;
    const float notANumber = std::nanf("");
    std::memcpy(&nan[nan.size() - 4], &notANumber, 4);
    std::vector<std::vector<uint8_t>> payloads = {nan};
    for (size_t cut : {size_t(0), size_t(1), size_t(5), size_t(6 + 8 * 3 + 2), full.size() - 1})
        payloads.emplace_back(full.begin(), full.begin() + cut);
    for (const auto &payload : payloads) {
        g_pInputManager->SetBinding(1, 10, kInputKeyboard, 57);
        EXPECT_EQ(Load(payload), "[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n")
            << payload.size();
        EXPECT_TRUE(Bound(0, 0, kInputKeyboard, 57)) << payload.size();
        EXPECT_FALSE(Bound(10, 1, kInputKeyboard, 57)) << payload.size();
    }
}

// Records naming actions, slots or kinds that do not exist are not stored.
TEST_F(ProfileChunkTest, RecordsOutsideTheTableAreDropped) {
    ByteBuffer buffer;
    buffer.WriteU16(kInputChunkVersion);
    buffer.WriteU32(4);
    const uint8_t records[4][8] = {
        {46, 0, 0, 0, 0, 0, 0, 30}, {3, 3, 0, 0, 0, 0, 0, 31}, {4, 0, 7, 0, 0, 0, 0, 32}, {5, 0, 0, 0, 0, 0, 0, 33},
    };
    for (const auto &record : records) buffer.WriteBytes(record, 8);
    buffer.WriteF32(0.5f);
    EXPECT_EQ(Load({buffer.GetData(), buffer.GetData() + buffer.GetSize()}), "");
    int action, slot;
    EXPECT_FALSE(g_pInputManager->FindBinding(kInputKeyboard, 30, action, slot));
    EXPECT_FALSE(g_pInputManager->FindBinding(kInputKeyboard, 31, action, slot));
    EXPECT_FALSE(g_pInputManager->FindBinding(kInputKeyboard, 32, action, slot));
    EXPECT_TRUE(Bound(5, 0, kInputKeyboard, 33));
    EXPECT_EQ(g_pInputManager->GetSensitivity(), 0.5f);
}

} // namespace
