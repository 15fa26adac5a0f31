// Fuzz target: the input is a movie file, raw or laid over a valid movie of
// three audio tracks the data kit writes (the first byte chooses; the second
// picks the audio track). It is written to a file of its own, opened,
// decoded frame by frame at a pitch wider than the picture with the audio
// taken as it comes, rewound once and decoded again.
#include "platform/video/movie_decoder.h"
#include "tools/datakit/video_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes &ValidMovie() {
    static const Bytes movie = datakit::WriteToneMovie(32, 16, 25, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0},
                                                       {300.0, 500.0, 700.0}, 8000);
    return movie;
}

// The file the inputs are written to, one per process, removed at exit.
struct MovieFile {
    std::string path;
    MovieFile() {
        char pattern[] = "/tmp/fuzz-movie-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
    }
    ~MovieFile() { std::remove(path.c_str()); }
};

const std::string &MoviePath() {
    static const MovieFile file;
    return file.path;
}

void DecodeAll(plat::video::Movie *movie) {
    const plat::video::MovieInfo &info = plat::video::GetMovieInfo(movie);
    // At most 4096 x 4096 (the movie player's limit): larger pictures are not decoded.
    if (info.width > 4096 || info.height > 4096)
        return;
    const int pitch = info.width * 4 + 16;
    std::vector<uint8_t> pixels(size_t(pitch) * size_t(info.height));
    int16_t audio[2 * 2048];
    for (int frame = 0; frame < 60; frame++) {
        if (plat::video::DecodeMovieFrame(movie, pixels.data(), pitch) == plat::video::FrameResult::End)
            break;
        while (plat::video::TakeMovieAudio(movie, audio, 2048) > 0) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    Bytes file(data + 2, data + size);
    if (data[0] & 1) {
        Bytes laid = ValidMovie();
        const size_t offset = file.empty() ? 0 : size_t(file[0]) * 13 % laid.size();
        for (size_t i = 1; i < file.size() && offset + i - 1 < laid.size(); i++)
            laid[offset + i - 1] = file[i];
        file.swap(laid);
    }
    FILE *out = std::fopen(MoviePath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    plat::video::Movie *movie = plat::video::OpenMovie(MoviePath().c_str(), nullptr);
    if (!movie)
        return 0;
    plat::video::SelectAudioTrack(movie, data[1] % 4, 22050, 0.5f);
    DecodeAll(movie);
    if (plat::video::RewindMovie(movie))
        DecodeAll(movie);
    plat::video::CloseMovie(movie);
    return 0;
}
