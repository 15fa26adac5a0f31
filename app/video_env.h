// What the movie module reads and calls outside itself (video_env.cpp). The
// movie tests compile the module against recording stand-ins of these.
#pragma once

#include <cstdint>

namespace plat::video {
struct Movie;
}
struct VIDEO_Vertex;

// Reads.
int VIDEOENV_Language();           // PCLocalSettings::GetLanguage's index
int VIDEOENV_TextLanguage();       // TEXT_GetLanguage's
float VIDEOENV_MusicVolume();      // 0..1
bool VIDEOENV_AnySizeTextures();   // the hardware takes textures of any size
bool VIDEOENV_SkipButtonDown();    // action button 0 or 9
bool VIDEOENV_GamePaused();
float VIDEOENV_GameTime();         // seconds
// The frame clock in seconds, true, when every frame steps a fixed time (VANTOR_FRAME_TIME_US).
bool VIDEOENV_FixedFrameClock(double &seconds);
void VIDEOENV_ScreenSize(int &width, int &height);
const char *VIDEOENV_MovieFolder();
bool VIDEOENV_LoaderPresent();     // speed mode with a world loader
// Engine calls (main thread).
void VIDEOENV_PauseSounds();
void VIDEOENV_ResumeSounds();
void VIDEOENV_PlayLoopEndSound();  // editor id 0xE0005 in group 2
void VIDEOENV_PauseScriptTime();
void VIDEOENV_ResumeScriptTime();
void VIDEOENV_RestartScreenEffect();
void VIDEOENV_EnableLoader(bool enabled);
void VIDEOENV_FinishLoader();
// The movie's sound: on the sound renderer's device, or a device of its own
// when sound is off.
void VIDEOENV_StartSound(plat::video::Movie *movie, int track, float volume);
// The stepping thread, as the movie steps: the audio decoded so far goes to
// the device unless the movie stands still (paused), which is heard as silence.
void VIDEOENV_FeedSound(plat::video::Movie *movie, bool paused);
// The audio fed so far has not all gone to the device yet.
bool VIDEOENV_SoundPlaying();
void VIDEOENV_StopSound();
// Drawing (main thread): the frame uploaded to a texture of the given size
// and drawn on the quad, then presented. False when the texture cannot be made.
bool VIDEOENV_Draw(const uint32_t *pixels, int width, int height, int textureWidth, int textureHeight,
                   const VIDEO_Vertex quad[4], bool clearFirst);
void VIDEOENV_ReleaseDraw();
void VIDEOENV_DebugOutput(const char *text);
