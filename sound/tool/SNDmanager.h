// The sound manager's layer state: the renderer mode the software sources
// follow (1 stereo pan, 3 surround angle) and the parameter conversion type
// it gives them. Runs under the tool lock.
#pragma once

#include <cstdint>

// Records the renderer's effective mode: 1 gives conversion type 0, 3 gives
// type 2; any other records mode 1, type 0 and answers 0.
int32_t SND_fn_bRecordRendererModeSnd(int32_t effective);
int32_t SND_fn_lGetEffectiveRendererModeSnd();
int32_t SND_fn_lGetRequestedRendererModeSnd();
void SND_fn_vSetRequestedRendererModeSnd(int32_t mode);
// Both modes 1, conversion type 0 (the manager's construction).
void SND_fn_vResetRendererModeSnd();

class RDSound3D;
// The manager's renderer: set when a renderer is made for it, cleared when it ends.
RDSound3D *SND_fn_pGetManagerRendererSnd();
void SND_fn_vSetManagerRendererSnd(RDSound3D *renderer);

struct SND_tdstSoundManager;
struct SND_tdstOutputFormat;
// Made over the manager's renderer (one is created when there is none): 0,
// or -1 with nothing left. The start record is required.
int32_t SND_fn_lCreateSoundManagerSnd(SND_tdstSoundManager **manager, const SND_tdstOutputFormat *format,
                                      const void *start);
// Stops every voice, disconnects and destroys the mixing top and the renderer.
void SND_fn_vDestroySoundManagerSnd(SND_tdstSoundManager **manager);
// The manager the tool interface created (null without one).
SND_tdstSoundManager *SND_fn_pstGetSoundManagerSnd();

struct SND_tdstSoundManagerOps;
// The sound manager's operations: the tool interface's manager.
extern const SND_tdstSoundManagerOps SND_gst_SoundManagerOps;
