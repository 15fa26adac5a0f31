/*
 * Plugs the shell's movie, save point, option and clock functions into the script engine's table.
 */
#include "app/script_frontend.h"

#include "app/frame_clock.h"
#include "app/game_settings.h"
#include "app/saves.h"
#include "app/video.h"
#include "engine/world_change.h"

namespace {

// A map load ends the loading run; the movie it announced plays next.
void EndMovieThread() {
    PCVideoIntro::Stop();
    // Ownership passes on here: the next VIDEO_Load plays this movie instead of opening one by
    // name.
    if (VIDEO_Movie *movie = PCVideoIntro::TakeNamedMovie()) VIDEO_SetOpenedMovie(movie);
}

// The settings exist only between start-up and shutdown; outside that the word is 0.
int32_t OptionWord() { return g_pGameSettings ? g_pGameSettings->GetOptionWord() : 0; }

} // namespace

void APP_LinkScriptFrontEnd() {
    ENG_tdst_AppLinks &links = ENG_gst_AppLinks;
    links.pfni_RequestMovieFile = VIDEO_RequestFile;
    links.pfni_RequestMovieNumbered = VIDEO_RequestNumbered;
    links.pfnv_StartMovieThread = PCVideoIntro::StartThread;
    links.pfnv_EndMovieThread = EndMovieThread;
    links.pfnv_SetNextMovie = PCVideoIntro::SetNextMovie;
    links.pfnv_SetSavePointIndex = PCHD_SetSavePointIndex;
    links.pfni_GetOptionWord = OptionWord;
    links.pfnf_GetRealTimeSeconds = TIM_GetTimeSeconds;
}
