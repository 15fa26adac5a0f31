/*
 * Turns small tables of colours and tones into movie files: each public function makes the Video
 * folder, then has WriteMovie encode one movie at a time in memory and write it out. The first
 * failure ends the run with false, leaving earlier movies on disk.
 */
#include "tools/mkdemo/demo_movies.h"

#include "tools/datakit/file_bytes.h"
#include "tools/datakit/video_writer.h"

#include "logic/interface/StartupSequence.h"

#include <filesystem>
#include <iterator>
#include <vector>

namespace mkdemo {

namespace {

// A movie of frames solid-colour frames, rate a second, under folder + "/Video/" + name.
bool WriteMovie(const std::string &folder, const char *name, int frames, int rate, uint32_t colour,
                const double (&tones)[5]) {
    // frames must not be negative, as the cast would make it a huge count.
    const std::vector<uint32_t> pictures(size_t(frames), colour);
    const std::vector<double> tracks(std::begin(tones), std::end(tones));
    std::vector<uint8_t> bytes =
        datakit::WriteToneMovie(kDemoMovieWidth, kDemoMovieHeight, rate, pictures, tracks);
    return !bytes.empty() && datakit::WriteFileBytes(folder + "/Video/" + name, bytes);
}

} // namespace

bool WriteDemoMovies(const std::string &folder) {
    std::error_code ignored;
    // An error here is dropped because a missing folder makes the first write fail anyway.
    std::filesystem::create_directories(folder + "/Video", ignored);
    for (const DemoMovie &movie : kDemoMovies)
        if (!WriteMovie(folder, movie.name, kDemoMovieFrames, kDemoMovieFrames, movie.colour, movie.tones))
            return false;
    return true;
}

bool WriteDemoIntroMovies(const std::string &folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/Video", ignored);
    // The colour table sets the count, so the start-up sequence's name table needs at least as
    // many entries, five here.
    for (size_t i = 0; i < std::size(kDemoIntroColours); ++i)
        if (!WriteMovie(folder, StartupSequence_gasz_Movies[i], kDemoIntroFrames, kDemoIntroFramesPerSecond,
                        kDemoIntroColours[i], kDemoMovies[0].tones))
            return false;
    return true;
}

} // namespace mkdemo
