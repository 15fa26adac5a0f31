// Movies the encoder writes, decoded frame by frame with a chosen audio track.
#include "platform/video/movie_decoder.h"
#include "platform/video/video_writer.h"
#include "support/audio_measure.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using plat::video::FrameResult;

const uint32_t kRate = 22050;
// One tone per track, 220 Hz apart, so a measured frequency tells which track was played. This
// also limits a test movie to three tracks.
const double kTones[] = {440.0, 660.0, 880.0};

std::string WriteFile(const TempFolder &folder, const std::string &name, const std::vector<uint8_t> &bytes) {
    const std::string path = folder / name;
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    return path;
}

// Ten 64x48 frames at 25 per second (red, then green, then blue...), a tone per track.
std::vector<uint8_t> TestMovie(size_t tracks) {
    // Each frame is one flat colour, which survives lossy encoding well enough to tell the frames
    // apart. The tones last as long as the pictures: 22050 * 10 / 25 = 8820 samples, or 0.4 s.
    // Zero tracks gives a movie without sound.
    plat::video::MovieSpec spec;
    for (int i = 0; i < 10; i++)
        spec.frames.push_back(i % 3 == 0 ? 0xFFD02020 : i % 3 == 1 ? 0xFF20D020 : 0xFF2020D0);
    spec.sampleRate = int(kRate);
    for (size_t t = 0; t < tracks; t++)
        spec.tracks.push_back(audio_test::Sine(kTones[t], kRate, kRate * 10 / 25, 0.5));
    std::string reason;
    auto bytes = plat::video::WriteMovie(spec, &reason);
    // A check that does not stop the test: the caller still gets the empty vector, and the
    // encoder's reason is in the output.
    EXPECT_FALSE(bytes.empty()) << reason;
    return bytes;
}

// Closes the movie when the test leaves its scope, also when an ASSERT returns early. The pointer
// is null if the file did not open, so tests check it before use. One object owns one movie; a
// copy would close it a second time.
struct OpenedMovie {
    plat::video::Movie *movie;
    explicit OpenedMovie(const std::string &path) : movie(plat::video::OpenMovie(path.c_str(), nullptr)) {}
    ~OpenedMovie() { plat::video::CloseMovie(movie); }
};

// The dominant channel of a BGRA pixel: 0 blue, 1 green, 2 red.
int Dominant(const uint8_t *bgra) { return bgra[0] > bgra[1] && bgra[0] > bgra[2] ? 0 : bgra[1] > bgra[2] ? 1 : 2; }

TEST(MovieDecoder, decodesEveryFrameAtThePitchThenEnds) {
    TempFolder folder;
    OpenedMovie m(WriteFile(folder, "colours.int", TestMovie(1)));
    ASSERT_NE(m.movie, nullptr);
    const auto &info = plat::video::GetMovieInfo(m.movie);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_DOUBLE_EQ(info.framesPerSecond, 25.0);
    EXPECT_EQ(info.audioTracks, 1);
    // 256 bytes of pixels and 32 of padding per row, so a decoder that took rows to be packed
    // would put them in the wrong place.
    const int pitch = 64 * 4 + 32;
    // A known fill value makes any write into the padding visible.
    std::vector<uint8_t> pixels(size_t(pitch) * 48, 0x5A);
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(plat::video::DecodeMovieFrame(m.movie, pixels.data(), pitch), FrameResult::Frame) << i;
        // The frames cycle red, green, blue, which Dominant numbers 2, 1, 0.
        const int expected = i % 3 == 0 ? 2 : i % 3 == 1 ? 1 : 0;
        EXPECT_EQ(Dominant(&pixels[0]), expected) << i;
        // The last pixel of the last row, at 47 * 288 + 63 * 4 = 13788; the next check reads the
        // first padding byte after it, at 13792.
        EXPECT_EQ(Dominant(&pixels[size_t(47 * pitch + 63 * 4)]), expected) << i;
        EXPECT_EQ(pixels[size_t(47 * pitch + 64 * 4)], 0x5A) << "the pitch's padding is left alone";
    }
    EXPECT_EQ(plat::video::DecodeMovieFrame(m.movie, pixels.data(), pitch), FrameResult::End);
    // After the end the same movie can be played again, and the first frame is red once more.
    ASSERT_TRUE(plat::video::RewindMovie(m.movie));
    ASSERT_EQ(plat::video::DecodeMovieFrame(m.movie, pixels.data(), pitch), FrameResult::Frame);
    EXPECT_EQ(Dominant(&pixels[0]), 2);
}

// The audio queued while decoding the whole movie.
std::vector<int16_t> AllAudio(plat::video::Movie *movie) {
    std::vector<uint8_t> pixels(64 * 48 * 4);
    std::vector<int16_t> audio;
    // The limit of 20 is twice the frames in a test movie, so a decoder that never reports the end
    // fails the test instead of hanging it.
    for (int i = 0; i < 20 && plat::video::DecodeMovieFrame(movie, pixels.data(), 64 * 4) != FrameResult::End; i++) {
        int16_t chunk[2 * 4096];
        // Each frame's audio is drained before the next is decoded. The count returned is in
        // stereo pairs, at most 4096, so 2 * got samples are appended.
        for (int got; (got = plat::video::TakeMovieAudio(movie, chunk, 4096)) > 0;)
            audio.insert(audio.end(), chunk, chunk + 2 * got);
    }
    return audio;
}

TEST(MovieDecoder, playsTheChosenTrackAsStereoAtTheDeviceRate) {
    TempFolder folder;
    const std::string path = WriteFile(folder, "tracks.int", TestMovie(3));
    const struct {
        int track;
        float volume;
        double tone, level;
    } cases[] = {
        {0, 1.0f, 440.0, 0.5}, {2, 1.0f, 880.0, 0.5}, {1, 0.5f, 660.0, 0.25}, {7, 1.0f, 440.0, 0.5},
    };
    // A track number the movie lacks, such as 7 here, falls back to the first track, 440 Hz. A
    // volume of 0.5 halves the level from 0.5 to 0.25.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.track);
        OpenedMovie m(path);
        ASSERT_NE(m.movie, nullptr);
        EXPECT_EQ(plat::video::GetMovieInfo(m.movie).audioTracks, 3);
        // The track, output rate and volume are set before the first frame is decoded, so the
        // whole sound is converted.
        ASSERT_TRUE(plat::video::SelectAudioTrack(m.movie, c.track, 44100, c.volume));
        const auto audio = AllAudio(m.movie);
        // 0.4 s at 44.1 kHz, give or take the resampler's tail.
        ASSERT_NEAR(double(audio.size() / 2), 17640.0, 200.0);
        // Both channels have to carry the tone at the same level.
        for (int channel : {0, 1}) {
            EXPECT_NEAR(audio_test::ToneFrequency(audio, channel, 1000, 15000, 44100), c.tone, 2.0);
            EXPECT_NEAR(audio_test::ToneLevel(audio, channel, 1000, 15000, c.tone, 44100), c.level, 0.02);
        }
    }
}

TEST(MovieDecoder, movieWithoutAudioHasNoTrackToPlay) {
    TempFolder folder;
    OpenedMovie m(WriteFile(folder, "silent.int", TestMovie(0)));
    ASSERT_NE(m.movie, nullptr);
    // Selecting a track reports failure, and the movie still decodes to its end with no audio
    // queued.
    EXPECT_FALSE(plat::video::SelectAudioTrack(m.movie, 0, 44100, 1.0f));
    EXPECT_EQ(AllAudio(m.movie).size(), 0u);
}

// A damaged header can claim any audio rate: a track at a rate no audio
// format uses is not played (its resampler took minutes and a gigabyte to set
// up at 193 MHz), and the pictures still decode.
TEST(MovieDecoder, playsNoTrackWhoseHeaderClaimsARateNoAudioUses) {
    // The track's sampling frequency in the container: element B5, eight bytes, a big-endian double.
    const auto frequency = [](double rate) {
        // The double's bits are taken out high byte first, whatever the machine's byte order. For
        // 22050 the eight bytes are 40 D5 88 80 and four zeros.
        const auto bits = std::bit_cast<uint64_t>(rate);
        std::vector<uint8_t> element = {0xB5, 0x88};
        for (int shift = 56; shift >= 0; shift -= 8)
            element.push_back(uint8_t(bits >> shift));
        return element;
    };
    const std::vector<uint8_t> good = TestMovie(1), stored = frequency(kRate);
    // The element is found by the bytes it must have for the rate the movie was written with, so
    // the test needs no container parser.
    const auto at = std::search(good.begin(), good.end(), stored.begin(), stored.end());
    ASSERT_NE(at, good.end()) << "the track's sampling frequency";
    // 384000 is the highest rate accepted; one more hertz is refused.
    const struct {
        double rate;
        bool played;
    } cases[] = {{44100.0, true}, {384000.0, true}, {384001.0, false}, {193271328.5, false}};
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<uint8_t> bytes = good;
        const auto claimed = frequency(c.rate);
        // The replacement is as long as the original, ten bytes, so the sizes and offsets stored
        // elsewhere in the container still hold.
        std::copy(claimed.begin(), claimed.end(), bytes.begin() + (at - good.begin()));
        OpenedMovie m(WriteFile(folder, "claimed.int", bytes));
        ASSERT_NE(m.movie, nullptr);
        EXPECT_EQ(plat::video::SelectAudioTrack(m.movie, 0, 44100, 1.0f), c.played);
        EXPECT_EQ(AllAudio(m.movie).empty(), !c.played);
        // Collecting the audio ran the movie to its end, so it is rewound before the frames are
        // counted.
        ASSERT_TRUE(plat::video::RewindMovie(m.movie));
        int frames = 0;
        std::vector<uint8_t> pixels(64 * 48 * 4);
        while (frames < 20 && plat::video::DecodeMovieFrame(m.movie, pixels.data(), 64 * 4) == FrameResult::Frame)
            frames++;
        // All ten pictures come out whether or not the track was accepted.
        EXPECT_EQ(frames, 10);
    }
}

TEST(MovieDecoder, refusesFilesThatAreNoMovie) {
    TempFolder folder;
    const auto good = TestMovie(1);
    std::vector<uint8_t> flipped = good;
    // Damages every third byte from the first on, so the file's signature is broken as well as its
    // contents.
    for (size_t i = 0; i < flipped.size(); i += 3)
        flipped[i] ^= 0xA5;
    // A playable movie for the two playlists to name: if the opener followed them it would
    // succeed, so a refusal shows that playlists are not accepted.
    const std::string inner = WriteFile(folder, "inner.int", good);
    const std::string playlist = "ffconcat version 1.0\nfile '" + inner + "'\n";
    const std::string text = "#EXTM3U\n" + inner + "\n";
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"flipped", flipped},
        {"playlist", std::vector<uint8_t>(playlist.begin(), playlist.end())},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"empty", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        plat::video::Movie *movie = plat::video::OpenMovie(WriteFile(folder, c.name, c.bytes).c_str(), &reason);
        EXPECT_EQ(movie, nullptr);
        // A refusal has to say why; the text is checked only for being there.
        EXPECT_FALSE(reason.empty());
        // The pointer is null when the checks above hold, so closing must accept null.
        plat::video::CloseMovie(movie);
    }
    std::string reason;
    EXPECT_EQ(plat::video::OpenMovie((folder / "missing.int").c_str(), &reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

} // namespace
