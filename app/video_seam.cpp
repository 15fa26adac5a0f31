// Not built: movies (logo, loading and in-game movies, the movie quad). No movie plays and the movie thread never runs.
#include "app/video.h"

bool VIDEO_gb_Playing = false;

void VIDEO_Step() {}
void VIDEO_Suspend() {}
void VIDEO_Resume() {}
void VIDEO_RestoreQuad() {}

void PCVideoIntro::OpenLogoMovies() {}
void PCVideoIntro::Delete() {}
bool PCVideoIntro::IsThreadActive() { return false; }
