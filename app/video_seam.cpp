// Not built: movies (logo, loading and in-game movies, the movie quad). No movie plays, requests are dropped and the movie thread never runs.
#include "app/video.h"

bool VIDEO_gb_Playing = false;

void VIDEO_Step() {}
void VIDEO_SetOpenedMovie(VIDEO_Movie *) {}
void VIDEO_PlayByName(const char *, bool, bool, int) {}
void VIDEO_PlayNumbered(int, int, bool, bool, int) {}
void VIDEO_Suspend() {}
void VIDEO_Resume() {}
void VIDEO_RestoreQuad() {}

void PCVideoIntro::OpenLogoMovies() {}
void PCVideoIntro::StartThread() {}
void PCVideoIntro::Stop() {}
VIDEO_Movie *PCVideoIntro::TakeNamedMovie() { return nullptr; }
void PCVideoIntro::SetNextMovie(int, int) {}
void PCVideoIntro::Delete() {}
bool PCVideoIntro::IsThreadActive() { return false; }
