// Movies as start-up, the frame and the window see them (video_seam.cpp).
#pragma once

extern bool VIDEO_gb_Playing; // a movie is active

struct VIDEO_Movie; // a movie opened in advance

void VIDEO_Step();
// The next movie played is this one, opened by the movie thread.
void VIDEO_SetOpenedMovie(VIDEO_Movie *movie);
// Movie requests by name (relative to the movie folder) or by kind and number,
// with the audio track to play.
void VIDEO_PlayByName(const char *name, bool skippable, bool loop, int track);
void VIDEO_PlayNumbered(int kind, int number, bool skippable, bool loop, int track);
void VIDEO_Suspend();
void VIDEO_Resume();
// After a device reset: the movie quad is rebuilt (now, or when the next movie starts).
void VIDEO_RestoreQuad();

class PCVideoIntro {
public:
    static void OpenLogoMovies();
    static void StartThread();
    static void Stop();
    // The movie opened while the loading movie played (null when none); the player forgets it.
    static VIDEO_Movie *TakeNamedMovie();
    // Names the movie opened while the loading movie plays.
    static void SetNextMovie(int kind, int number);
    static void Delete();
    static bool IsThreadActive(); // the movie thread steps the movie itself
};
