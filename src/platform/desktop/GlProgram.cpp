/*
 * Turns two GLSL sources into one linked OpenGL program. Each stage is compiled on its own, then
 * both are attached and linked. Zero means failure at every step, and the shaders and program made
 * before a failure are deleted.
 */
#include "platform/desktop/GlProgram.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace platform {

namespace {

unsigned Compile(unsigned kind, const char* source, Log& log) {
    unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof(text) - 1, nullptr, text);
        log.Error(std::string("A shader did not compile: ") + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned BuildGlProgram(const char* vertexSource, const char* fragmentSource, Log& log) {
    const unsigned vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
    const unsigned fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    // Both stages are compiled before either is tested, so one start logs the complaints of both.
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    unsigned program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; OpenGL keeps it until the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log.Error("A shader program did not link.");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace platform
