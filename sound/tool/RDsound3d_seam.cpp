// Not built: the renderer's device start, thread, tick and streaming (the later renderer issue). Create makes no renderer (-1); Stop has no thread to end and only destroys the renderer.
#include "sound/tool/RDrenderer.h"

int32_t RDSound3D::Create(RDSound3D **, const SND_tdstOutputFormat *, const void *) { return -1; }

void RDSound3D::Stop(RDSound3D **renderer) {
    delete *renderer;
    *renderer = nullptr;
}
