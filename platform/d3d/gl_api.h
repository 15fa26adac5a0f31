// OpenGL entry points for the device layer's own .cpp files (never included
// by a public header). The layer needs OpenGL 4.5's direct state access, clip
// control and sampler objects, which Mesa's compatibility profile gives.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/d3d/d3d_types.h"

namespace d3d {

struct GlFormat {
    GLenum internal; // sized internal format
    GLenum format;   // client format of the CPU copy (0 for compressed)
    GLenum type;
};

// Render states carry floats as their bit patterns.
float AsFloat(uint32_t bits);
uint32_t Bits(float value);
// A D3DCOLOR as red, green, blue, alpha in [0, 1].
void ColorToFloats(Color color, float out[4]);

// The OpenGL form of a colour format, or false when OpenGL cannot hold it.
bool GlFormatOf(Format format, GlFormat *out);

} // namespace d3d
