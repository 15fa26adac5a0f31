#include "tools/mkdemo/demo_movies.h"

#include "tools/datakit/file_bytes.h"
#include "tools/datakit/video_writer.h"

#include <filesystem>
#include <vector>

namespace mkdemo {

bool WriteDemoMovies(const std::string &folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/Video", ignored);
    for (const DemoMovie &movie : kDemoMovies) {
        const std::vector<uint32_t> frames(kDemoMovieFrames, movie.colour);
        const std::vector<double> tones(std::begin(movie.tones), std::end(movie.tones));
        // One second: as many frames a second as the movie has.
        std::vector<uint8_t> bytes =
            datakit::WriteToneMovie(kDemoMovieWidth, kDemoMovieHeight, kDemoMovieFrames, frames, tones);
        if (bytes.empty() || !datakit::WriteFileBytes(folder + "/Video/" + movie.name, bytes)) return false;
    }
    return true;
}

} // namespace mkdemo
