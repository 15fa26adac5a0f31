#include "graphics/graphic_object.h"

void GRO_AddRef(void *) {}
void GRO_Release(void *) {}
void GEO_VertexDataAddRef(void *) {}
void GEO_VertexDataRelease(void *) {}
