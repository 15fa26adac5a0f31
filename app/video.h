// Movies as start-up, the frame and the window see them (video_seam.cpp).
#pragma once

extern bool VIDEO_gb_Playing; // a movie is active

void VIDEO_Step();
void VIDEO_Suspend();
void VIDEO_Resume();
// After a device reset: the movie quad is rebuilt (now, or when the next movie starts).
void VIDEO_RestoreQuad();

class PCVideoIntro {
public:
    static void OpenLogoMovies();
    static void Delete();
    static bool IsThreadActive(); // the movie thread steps the movie itself
};
