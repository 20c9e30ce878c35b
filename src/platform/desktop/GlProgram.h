#pragma once

#include "platform/log/Log.h"

namespace platform {

// Compiles and links a vertex and a fragment shader on the current OpenGL context; 0 (with the
// compiler's complaint logged) when either fails.
unsigned BuildGlProgram(const char* vertexSource, const char* fragmentSource, Log& log);

}  // namespace platform
