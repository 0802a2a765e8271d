#pragma once

// The one place the desktop backend takes OpenGL from: the 3.3 core entry
// points are linked directly (GL_GLEXT_PROTOTYPES), so the same binary runs on
// a desktop's GLX and on the offscreen driver's EGL.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL_opengl.h>
