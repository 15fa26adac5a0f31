/*
 * Reads no shape: the result is null at every position.
 */
#include "engine/animation/ANIshape.h"

void *ANI_ReadShape(uint32_t) { return nullptr; }
