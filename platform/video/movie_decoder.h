// Full-screen movies: a movie file decoded frame by frame into A8R8G8B8
// pixels, with one chosen audio track converted to 16-bit stereo at the
// output device's rate. Only local files and the containers and codecs the
// movies come in are opened (never a URL). One thread uses a movie at a time.
#pragma once

#include <cstdint>
#include <string>

namespace plat::video {

struct Movie;

struct MovieInfo {
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;
    int audioTracks = 0;
};

// Opens the movie, or answers null with the reason.
Movie *OpenMovie(const char *path, std::string *reason);
void CloseMovie(Movie *movie);
const MovieInfo &GetMovieInfo(const Movie *movie);

// Plays audio track `track` (track 0 when the movie has no such track) at the
// rate, scaled by the volume (0..1). False when the movie has no audio.
bool SelectAudioTrack(Movie *movie, int track, int rate, float volume);

enum class FrameResult { Frame, End, Failed };
// Decodes the next frame into pixels (rows of `pitch` bytes); the audio
// decoded on the way is queued.
FrameResult DecodeMovieFrame(Movie *movie, uint8_t *pixels, int pitch);
// Moves up to maxFrames queued stereo frames to out; the count moved.
int TakeMovieAudio(Movie *movie, int16_t *out, int maxFrames);
// Back to the first frame (a looping movie); false when that fails.
bool RewindMovie(Movie *movie);

} // namespace plat::video
