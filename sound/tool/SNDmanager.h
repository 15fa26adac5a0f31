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
