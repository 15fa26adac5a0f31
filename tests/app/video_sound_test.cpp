// A movie's sound streamed to a loopback device: the output heard, 10 ms at a
// time, with the stream serviced between pieces as its thread does.
#include "app/video_sound.h"
#include "platform/video/movie_decoder.h"
#include "platform/video/video_writer.h"
#include "support/audio_measure.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kPiece = kRate / 100;
constexpr double kTones[] = {440.0, 523.0, 587.0, 659.0, 698.0};
constexpr int kFrames = 25; // a second at 25 frames a second

std::string WriteTestMovie(const TempFolder &folder, size_t tracks) {
    plat::video::MovieSpec spec;
    spec.frames.assign(kFrames, 0xFF808080u);
    for (size_t t = 0; t < tracks; ++t) spec.tracks.push_back(audio_test::Sine(kTones[t], 22050, 22050, 0.5));
    std::string reason;
    const std::vector<uint8_t> bytes = plat::video::WriteMovie(spec, &reason);
    EXPECT_FALSE(bytes.empty()) << reason;
    const std::string path = folder / "tones.int";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    return path;
}

struct Player {
    std::unique_ptr<plat::audio::Device> device;
    plat::video::Movie *movie = nullptr;
    VIDEO_SoundStream stream;
    std::vector<int16_t> heard;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 48 * 4);

    explicit Player(const std::string &path) {
        EXPECT_EQ(plat::audio::Device::Open(&device, true, kRate), plat::audio::DS_OK);
        movie = plat::video::OpenMovie(path.c_str(), nullptr);
        EXPECT_NE(movie, nullptr);
    }
    ~Player() {
        VIDEO_SoundClose(stream);
        plat::video::CloseMovie(movie);
    }
    // Renders pieces of 10 ms, servicing the stream before each.
    void Hear(int pieces) {
        for (int i = 0; i < pieces; ++i) {
            VIDEO_SoundService(stream);
            std::vector<int16_t> out(size_t(kPiece) * 2);
            ASSERT_EQ(device->Render(out.data(), kPiece), plat::audio::DS_OK);
            heard.insert(heard.end(), out.begin(), out.end());
        }
    }
    // Plays the movie a frame (40 ms) at a time; false at its end.
    bool PlayFrame() {
        if (plat::video::DecodeMovieFrame(movie, pixels.data(), 64 * 4) != plat::video::FrameResult::Frame)
            return false;
        VIDEO_SoundTake(stream, movie);
        Hear(4);
        return true;
    }
    double Level(size_t firstFrame, size_t frames, double tone) const {
        return audio_test::ToneLevel(heard, 0, firstFrame, frames, tone, kRate);
    }
    double Rms(size_t firstFrame, size_t frames) const {
        double worst = 0;
        for (int channel : {0, 1}) worst = std::max(worst, audio_test::Rms(heard, channel, firstFrame, frames));
        return worst;
    }
};

// The chosen track is heard, scaled by the volume: the music volume's 0.5 is
// 6 dB under full volume, on both channels.
TEST(MovieSound, playsTheChosenTrackAtTheVolumeOnTheDevice) {
    TempFolder folder;
    const std::string path = WriteTestMovie(folder, 5);
    const struct {
        int track;
        float volume;
        double tone;
    } cases[] = {{0, 1.0f, kTones[0]}, {0, 0.5f, kTones[0]}, {4, 1.0f, kTones[4]}, {2, 0.5f, kTones[2]}};
    double fullLevel[5] = {};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << ", volume " << c.volume);
        Player player(path);
        ASSERT_TRUE(VIDEO_SoundOpen(player.stream, player.device.get(), player.movie, c.track, c.volume));
        while (player.PlayFrame()) {
        }
        // The middle half second, well inside the movie's second.
        const size_t first = kRate / 4, count = kRate / 2;
        ASSERT_GE(player.heard.size() / 2, first + count);
        const double level = player.Level(first, count, c.tone);
        for (double other : kTones) {
            if (other == c.tone) continue;
            EXPECT_GT(audio_test::Decibels(level), audio_test::Decibels(player.Level(first, count, other)) + 30.0)
                << other << " Hz is not heard";
        }
        EXPECT_NEAR(audio_test::ToneLevel(player.heard, 1, first, count, c.tone, kRate), level, level * 0.05)
            << "the right channel as the left";
        if (c.volume == 1.0f) {
            EXPECT_GT(level, 0.3);
            fullLevel[c.track] = level;
        } else if (fullLevel[c.track] > 0) {
            EXPECT_NEAR(audio_test::Decibels(level / fullLevel[c.track]), -6.02, 0.2);
        }
    }
    EXPECT_GT(fullLevel[0], 0.0) << "the full-volume case ran before the half-volume one";
}

// A pause, a late decode and the movie's end are silent: the ring never
// plays its old audio again. Once the pause ends the tone goes on.
TEST(MovieSound, pausesAndRunsDryAsSilenceNeverAsTheRingsOldAudio) {
    TempFolder folder;
    Player player(WriteTestMovie(folder, 1));
    ASSERT_TRUE(VIDEO_SoundOpen(player.stream, player.device.get(), player.movie, 0, 1.0f));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(player.PlayFrame());
    const size_t pauseFrom = player.heard.size() / 2;
    VIDEO_SoundPause(player.stream, true);
    player.Hear(150); // a second and a half: longer than the ring
    const size_t pauseTo = player.heard.size() / 2;
    VIDEO_SoundPause(player.stream, false);
    // What was written ahead before the pause (up to a fifth of a second) plays out first.
    EXPECT_LT(player.Rms(pauseFrom + kRate / 4, pauseTo - pauseFrom - kRate / 4), 1e-4) << "silence while paused";
    while (player.PlayFrame()) {
    }
    const size_t resumed = pauseTo + kRate / 20;
    EXPECT_GT(player.Level(resumed, kRate / 5, kTones[0]), 0.3) << "the tone goes on after the pause";
    const size_t end = player.heard.size() / 2;
    player.Hear(150);
    EXPECT_LT(player.Rms(end + kRate / 4, kRate), 1e-4) << "silence after the movie's sound ends";
}

// The stream plays while audio it took waits to go to the device: taken,
// written ahead, and until the device has taken it all.
TEST(MovieSound, playsUntilTheDeviceHasTakenAllItsAudio) {
    TempFolder folder;
    Player player(WriteTestMovie(folder, 1));
    ASSERT_TRUE(VIDEO_SoundOpen(player.stream, player.device.get(), player.movie, 0, 1.0f));
    EXPECT_FALSE(VIDEO_SoundPlaying(player.stream)) << "nothing taken yet";
    // Five frames decoded at once, as a late thread catches up: 200 ms of audio.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(plat::video::DecodeMovieFrame(player.movie, player.pixels.data(), 64 * 4),
                  plat::video::FrameResult::Frame);
        VIDEO_SoundTake(player.stream, player.movie);
    }
    EXPECT_TRUE(VIDEO_SoundPlaying(player.stream)) << "taken, not yet written";
    player.Hear(1);
    EXPECT_TRUE(VIDEO_SoundPlaying(player.stream)) << "written ahead of the device";
    player.Hear(100);
    EXPECT_FALSE(VIDEO_SoundPlaying(player.stream)) << "all heard";
    EXPECT_GT(player.Level(0, kRate / 10, kTones[0]), 0.3) << "the frames' audio was heard";
}

TEST(MovieSound, aMovieWithoutSoundOpensNoStream) {
    TempFolder folder;
    Player player(WriteTestMovie(folder, 0));
    EXPECT_FALSE(VIDEO_SoundOpen(player.stream, player.device.get(), player.movie, 0, 1.0f));
    EXPECT_EQ(player.stream.ring, nullptr);
    player.Hear(5);
    EXPECT_LT(player.Rms(0, 5 * kPiece), 1e-4);
}

} // namespace
