// The DirectSound-shaped audio layer rendered through a loopback device at
// 44.1 kHz: volumes, 3D distances, frequency changes, deferred 3D settings,
// locks of the ring and the play cursor.
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_format.h"

#include "support/audio_measure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace plat::audio;
using audio_test::Decibels;
using audio_test::Rms;

namespace {

constexpr uint32_t kRate = 44100;

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Device::Open(&m_Device, true, kRate), DS_OK); }
    // A looping mono buffer holding one second of a tone.
    std::unique_ptr<Buffer> Tone(double frequency, bool is3D) {
        std::vector<int16_t> tone = audio_test::Sine(frequency, kRate, kRate, 0.5);
        std::unique_ptr<Buffer> buffer;
        EXPECT_EQ(m_Device->CreateBuffer({1, kRate, 16}, uint32_t(tone.size() * 2), is3D, &buffer), DS_OK);
        void *first, *second;
        uint32_t firstBytes, secondBytes;
        EXPECT_EQ(buffer->Lock(0, buffer->Size(), &first, &firstBytes, &second, &secondBytes), DS_OK);
        std::memcpy(first, tone.data(), firstBytes);
        EXPECT_EQ(buffer->Unlock(), DS_OK);
        return buffer;
    }
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_EQ(m_Device->Render(out.data(), frames), DS_OK);
        return out;
    }
    // Level of the left channel over a quarter second after a short settling.
    double Level() {
        Render(4410);
        return Rms(Render(11025), 0, 0, 11025);
    }
    std::unique_ptr<Device> m_Device;
};

TEST_F(AudioDeviceTest, VolumesAttenuateInHundredthsOfADecibel) {
    std::unique_ptr<Buffer> buffer = Tone(1000, false);
    ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    double full = Level();
    ASSERT_GT(full, 0.05);
    ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
    EXPECT_NEAR(Decibels(Level() / full), -6.0, 0.2);
    ASSERT_EQ(buffer->SetVolume(-10000), DS_OK);
    EXPECT_LT(Level(), 1e-4);
    EXPECT_EQ(buffer->SetVolume(100), DSERR_INVALIDPARAM);
    buffer->Stop();
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(AudioDeviceTest, DoublingTheFrequencyDoublesTheTone) {
    std::unique_ptr<Buffer> buffer = Tone(1000, false);
    buffer->Play(DSBPLAY_LOOPING);
    Render(2048);
    EXPECT_NEAR(audio_test::ToneFrequency(Render(22050), 0, 0, 22050, kRate), 1000.0, 5.0);
    ASSERT_EQ(buffer->SetFrequency(2 * kRate), DS_OK);
    Render(2048);
    EXPECT_NEAR(audio_test::ToneFrequency(Render(22050), 0, 0, 22050, kRate), 2000.0, 10.0);
    ASSERT_EQ(buffer->SetFrequency(0), DS_OK); // back to the buffer's own rate
    Render(2048);
    EXPECT_NEAR(audio_test::ToneFrequency(Render(22050), 0, 0, 22050, kRate), 1000.0, 5.0);
}

TEST_F(AudioDeviceTest, ThreeDimensionalDistancesFollowTheInverseLawAndTheCommit) {
    std::unique_ptr<Buffer> buffer = Tone(1000, true);
    buffer->SetMinDistance(2.0f);
    buffer->SetMaxDistance(8.0f);
    buffer->SetPosition({0, 0, 2.0f}); // straight ahead: (x, y, -z) in OpenAL
    m_Device->SetListener({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    ASSERT_EQ(m_Device->CommitDeferredSettings(), DS_OK);
    buffer->Play(DSBPLAY_LOOPING);
    double atMinimum = Level();
    ASSERT_GT(atMinimum, 0.01);
    // Deferred: nothing changes until the commit.
    buffer->SetPosition({0, 0, 4.0f});
    EXPECT_NEAR(Decibels(Level() / atMinimum), 0.0, 0.2);
    m_Device->CommitDeferredSettings();
    EXPECT_NEAR(Decibels(Level() / atMinimum), -6.02, 0.3);
    // Past the maximum distance no quieter than at it.
    buffer->SetPosition({0, 0, 8.0f});
    m_Device->CommitDeferredSettings();
    double atMaximum = Level();
    buffer->SetPosition({0, 0, 40.0f});
    m_Device->CommitDeferredSettings();
    EXPECT_NEAR(Decibels(Level() / atMaximum), 0.0, 0.2);
    EXPECT_NEAR(Decibels(atMaximum / atMinimum), -12.04, 0.3);
    EXPECT_EQ(buffer->SetPan(0), DSERR_CONTROLUNAVAIL);
}

TEST_F(AudioDeviceTest, LocksWrapAndThePlayCursorAdvances) {
    std::unique_ptr<Buffer> buffer;
    ASSERT_EQ(m_Device->CreateBuffer({2, kRate, 16}, kRate * 4, false, &buffer), DS_OK);
    void *first, *second;
    uint32_t firstBytes, secondBytes;
    ASSERT_EQ(buffer->Lock(kRate * 4 - 100, 300, &first, &firstBytes, &second, &secondBytes), DS_OK);
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 200u);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(buffer->Lock(kRate * 4, 4, &first, &firstBytes, &second, &secondBytes), DSERR_INVALIDPARAM);
    buffer->Unlock();
    buffer->Play(DSBPLAY_LOOPING);
    Render(kRate / 2); // half a second
    uint32_t play = 0, write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_NEAR(double(play), 88200.0, 882.0); // 176,400 bytes a second
    EXPECT_EQ((write - play + kRate * 4) % (kRate * 4), kRate / 100 * 4);
    ASSERT_EQ(buffer->SetCurrentPosition(1000), DS_OK);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 1000u);
}

TEST(AudioDevice, BadBuffersAreRefused) {
    std::unique_ptr<Device> device;
    ASSERT_EQ(Device::Open(&device, true, kRate), DS_OK);
    std::unique_ptr<Buffer> buffer;
    EXPECT_EQ(device->CreateBuffer({2, kRate, 16}, 4000, true, &buffer), DSERR_INVALIDPARAM); // 3D is mono
    EXPECT_EQ(device->CreateBuffer({1, kRate, 24}, 4000, false, &buffer), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateBuffer({1, kRate, 16}, 3, false, &buffer), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(PlaysFormat(22050, 2, 8));
    EXPECT_FALSE(PlaysFormat(22050, 6, 16));
    EXPECT_TRUE(DeviceTakesRate(48000));
    EXPECT_FALSE(DeviceTakesRate(4000));
}

} // namespace
