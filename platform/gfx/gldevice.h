// The graphics device on OpenGL 3.3 core.
//
// The device owns one GL context on the program's window and translates the accepted calls of
// the device base into GL: states into GL state, the fixed-function pipeline into generated
// programs (glshadergen.h), resources into buffers, textures and framebuffers. The engine's
// conventions are kept: Direct3D matrices are uploaded unchanged, clip depth runs 0..1, y grows
// downward for viewports, pre-transformed vertices, read-back and image writes, textures have
// v = 0 at the top of the picture, and render targets are drawn upside down in GL so that they
// read back the same way (the cull mode swaps for them).
#pragma once

#include "platform/gfx/gfxdevice.h"

struct SDL_Window;

namespace gfx {

// Creates the device on an SDL window made for OpenGL (platform::Window::Create does that).
// A back-buffer size of 0 takes the window's size. The caller owns the device (delete).
Result CreateGLDevice(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, Device** out);

// The capabilities a GL device reports, read from the current GL context, or defaults when
// none is current.
D3DCAPS9 QueryGLCaps();

} // namespace gfx
