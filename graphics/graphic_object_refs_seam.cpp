/*
 * Vertex-data reference calls with empty bodies: they ignore their argument, null included.
 */
#include "graphics/graphic_object.h"

void GEO_VertexDataAddRef(void *) {}
void GEO_VertexDataRelease(void *) {}
