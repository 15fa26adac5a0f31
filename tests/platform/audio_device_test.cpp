// The DirectSound-shaped audio layer rendered through a loopback device at
// 44.1 kHz: volumes, 3D distances, frequency changes, deferred 3D settings,
// locks of the ring and the play cursor.
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_format.h"

#include "support/audio_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace plat::audio;
using audio_test::Decibels;
using audio_test::Rms;

namespace {

constexpr uint32_t kRate = 44100;

// A mono 16-bit buffer holding the samples.
std::unique_ptr<Buffer> Filled(Device &device, const std::vector<int16_t> &samples, bool is3D) {
    std::unique_ptr<Buffer> buffer;
    EXPECT_EQ(device.CreateBuffer({1, kRate, 16}, uint32_t(samples.size() * 2), is3D, &buffer), DS_OK);
    if (!buffer) return buffer;
    void *first, *second;
    uint32_t firstBytes, secondBytes;
    EXPECT_EQ(buffer->Lock(0, buffer->Size(), &first, &firstBytes, &second, &secondBytes), DS_OK);
    std::memcpy(first, samples.data(), firstBytes);
    EXPECT_EQ(buffer->Unlock(), DS_OK);
    return buffer;
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Device::Open(&m_Device, true, kRate), DS_OK); }
    // A mono buffer holding one second of a tone.
    std::unique_ptr<Buffer> Tone(double frequency, bool is3D) {
        return Filled(*m_Device, audio_test::Sine(frequency, kRate, kRate, 0.5), is3D);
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

// The level of each channel over a quarter second after a short settling.
TEST_F(AudioDeviceTest, PanAttenuatesOneChannelAndLeavesTheOtherFull) {
    for (uint16_t channels : {1, 2}) {
        std::vector<int16_t> tone = audio_test::Sine(1000, kRate, kRate, 0.5), samples;
        for (int16_t value : tone) samples.insert(samples.end(), channels, value);
        std::unique_ptr<Buffer> buffer;
        ASSERT_EQ(m_Device->CreateBuffer({channels, kRate, 16}, uint32_t(samples.size() * 2), false, &buffer), DS_OK);
        void *first, *second;
        uint32_t firstBytes, secondBytes;
        buffer->Lock(0, buffer->Size(), &first, &firstBytes, &second, &secondBytes);
        std::memcpy(first, samples.data(), firstBytes);
        buffer->Unlock();
        buffer->Play(DSBPLAY_LOOPING);
        auto levels = [&] {
            Render(4410);
            std::vector<int16_t> heard = Render(11025);
            return std::pair<double, double>{Rms(heard, 0, 0, 11025), Rms(heard, 1, 0, 11025)};
        };
        auto centre = levels();
        EXPECT_NEAR(Decibels(centre.first / centre.second), 0.0, 0.1);
        struct Case {
            int32_t pan;
            double left, right; // dB against the centre
        } cases[] = {{-602, 0.0, -6.02}, {2408, -24.08, 0.0}, {-10000, 0.0, -80.0}};
        for (const Case &c : cases) {
            ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
            auto heard = levels();
            EXPECT_NEAR(Decibels(heard.first / centre.first + 1e-9), c.left, 0.5) << c.pan << " channels " << channels;
            double right = Decibels(heard.second / centre.second + 1e-9);
            if (c.pan == -10000) EXPECT_LT(right, c.right); // silent, down to the samples' own floor
            else EXPECT_NEAR(right, c.right, 0.5) << c.pan;
        }
    }
}

TEST_F(AudioDeviceTest, DoublingTheFrequencyDoublesTheTone) {
    std::unique_ptr<Buffer> buffer = Tone(1000, false);
    buffer->Play(DSBPLAY_LOOPING);
    Render(2048);
    EXPECT_NEAR(audio_test::ToneFrequency(Render(22050), 0, 0, 22050, kRate), 1000.0, 5.0);
    ASSERT_EQ(buffer->SetFrequency(2 * kRate), DS_OK);
    Render(2048);
    EXPECT_NEAR(audio_test::ToneFrequency(Render(22050), 0, 0, 22050, kRate), 2000.0, 10.0);
    EXPECT_EQ(buffer->SetFrequency(3 * kRate), DS_OK); // out of DirectSound's range, passed on all the same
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
    // On a device with reverb a 3D buffer says it lies where its reverb send works.
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_LOCHARDWARE);
    // Disabled 3D processing plays it at the listener: as loud as at the minimum distance.
    ASSERT_EQ(buffer->Set3DMode(false), DS_OK);
    EXPECT_NEAR(Decibels(Level() / atMaximum), 0.0, 0.2); // deferred
    m_Device->CommitDeferredSettings();
    EXPECT_NEAR(Decibels(Level() / atMinimum), 0.0, 0.3);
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

TEST_F(AudioDeviceTest, AReverbBlockGivesATailThatRoomMinusTenThousandRemoves) {
    ASSERT_TRUE(m_Device->ReverbSupported());
    ReverbProperties hall{0,     7.5f,  1.0f,  -1000, -100, 0,     1.5f,  1.0f,  1.0f,  -2602, 0.007f, {0, 0, 0}, 200,
                     0.011f, {0, 0, 0}, 0.25f, 0.0f, 0.25f, 0.0f, 0.0f, 5000.0f, 250.0f, 0.0f, 0x3F};
    ASSERT_EQ(m_Device->SetReverbProperties(hall), DS_OK);
    // A 50 ms burst of a tone, then silence.
    std::unique_ptr<Buffer> buffer = Filled(*m_Device, audio_test::Sine(1000, kRate, kRate / 20, 0.8), false);
    ASSERT_NE(buffer, nullptr);
    for (int32_t room : {0, -10000}) {
        ASSERT_EQ(buffer->SetReverbRoom(room), DS_OK);
        buffer->SetCurrentPosition(0);
        buffer->Play(0);
        std::vector<int16_t> heard = Render(kRate * 3);
        std::vector<int16_t> tail(heard.begin() + kRate / 10 * 2, heard.end()); // from 100 ms: the burst is over
        if (room == 0) {
            EXPECT_NEAR(audio_test::Rt60(tail, 0, kRate), 1.5, 0.3);
        } else {
            EXPECT_LT(Rms(tail, 0, 0, kRate), 1e-4);
        }
        Render(kRate * 3); // let the reverb die out
    }
}

TEST_F(AudioDeviceTest, AStreamingRingPlaysWhatIsWrittenAheadOfItsWriteCursor) {
    constexpr uint32_t kRing = kRate * 4; // one second of 16-bit stereo
    std::unique_ptr<Buffer> ring;
    ASSERT_EQ(m_Device->CreateStreamBuffer({2, kRate, 16}, kRing, &ring), DS_OK);
    ASSERT_EQ(ring->Play(DSBPLAY_LOOPING), DS_OK);
    // Ten seconds in steps of 10 ms; a 1 kHz tone is written ahead of the write cursor as it goes.
    std::vector<int16_t> tone = audio_test::Sine(1000, kRate, kRate, 0.5);
    uint32_t written = 0, lastPlay = 0;
    uint64_t advanced = 0;
    uint32_t play = 0, write = 0;
    std::vector<int16_t> heard;
    for (int step = 0; step < 1000; ++step) {
        ASSERT_EQ(ring->GetCurrentPosition(&play, &write), DS_OK);
        advanced += (play - lastPlay + kRing) % kRing;
        lastPlay = play;
        uint32_t ahead = (play + kRing / 4) % kRing; // keep a quarter second written
        while (written != ahead) {
            void *first, *second;
            uint32_t firstBytes, secondBytes;
            ring->Lock(written, 4, &first, &firstBytes, &second, &secondBytes);
            int16_t frame[2] = {tone[(written / 4) % kRate], tone[(written / 4) % kRate]};
            std::memcpy(first, frame, 4);
            written = (written + 4) % kRing;
        }
        ring->Unlock();
        std::vector<int16_t> piece = Render(kRate / 100);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    EXPECT_NEAR(double(advanced) / 10.0, 176400.0, 1764.0); // bytes a second
    EXPECT_NE(play, write);
    size_t last = heard.size() / 2 - kRate;
    EXPECT_NEAR(audio_test::ToneFrequency(heard, 0, last, kRate / 2, kRate), 1000.0, 5.0);
    EXPECT_GT(Rms(heard, 0, last, kRate / 2), 0.1);
    uint32_t status;
    ring->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    ring->Stop();
    ring->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_LT(Rms(Render(4410), 0, 441, 3969), 1e-4);
}

TEST(AudioDevice, ThePrimaryFormatSetsTheMixingRate) {
    std::unique_ptr<Device> device;
    ASSERT_EQ(Device::Open(&device, true, kRate), DS_OK);
    EXPECT_EQ(device->SetPrimaryFormat({2, 4000, 16}), DSERR_INVALIDPARAM);
    ASSERT_EQ(device->SetPrimaryFormat({2, 22050, 16}), DS_OK);
    EXPECT_EQ(device->Rate(), 22050u);
    std::unique_ptr<Buffer> buffer = Filled(*device, audio_test::Sine(1000, kRate, kRate, 0.5), false);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(DSBPLAY_LOOPING);
    std::vector<int16_t> heard(22050 * 2);
    ASSERT_EQ(device->Render(heard.data(), 22050), DS_OK);
    // A second of output holds a second of the tone at the new rate.
    EXPECT_NEAR(audio_test::ToneFrequency(heard, 0, 2048, 22050 - 2048, 22050), 1000.0, 5.0);
    EXPECT_EQ(device->SetHrtf(true), DSERR_CONTROLUNAVAIL); // loopback output stays plain stereo
    EXPECT_EQ(device->SetHrtf(false), DS_OK);
}

// Headless runs have OpenAL Soft's null driver (ALSOFT_DRIVERS=null).
TEST(AudioDevice, TheOutputDeviceOpensAndTakesItsSettings) {
    std::unique_ptr<Device> device;
    ASSERT_EQ(Device::Open(&device, false, 0), DS_OK);
    EXPECT_TRUE(device->ReverbSupported());
    EXPECT_TRUE(DeviceTakesRate(device->Rate())) << device->Rate();
    EXPECT_EQ(device->SetPrimaryFormat({2, 48000, 16}), DS_OK);
    EXPECT_EQ(device->Rate(), 48000u);
    EXPECT_EQ(device->SetHrtf(false), DS_OK);
    int16_t out[4];
    EXPECT_EQ(device->Render(out, 2), DSERR_INVALIDPARAM); // only loopback devices render to memory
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
