// GLES opened when a window opens instead of at start-up.
//
// libGLESv2 and the GL dispatch library it brings were mapped and set up by every start,
// 2-3 % of a headless level run, and a run without a window never draws. The renderer links
// this file instead of the library: each function below has GLES's own signature and forwards
// to the library opened at the first call (`gl::OpenLibrary`, which a window calls once its
// context is made). A GL function the renderer starts to use is added to the list (the link
// fails until it is).
#include <GLES3/gl3.h>

#include "Gl.hpp"
#include "engine_platform/LazyLibrary.h"

namespace {

// One LazyLibrary object serves both OpenLibrary and the symbol lookups, so the check a window
// makes and the calls that follow it refer to the same library. As a function static it is built
// the first time something asks for it, not during static initialisation, and the language
// guarantees that two threads arriving together build it once.
engine::LazyLibrary& Gles() {
    // The versioned file name is the one a run-time install of the library provides on Linux. The
    // plain .so name usually comes with development packages, so shortening it would fail on many
    // machines.
    static engine::LazyLibrary lib("libGLESv2.so.2");
    return lib;
}

// Each forwarder passes its own name here, turned into a string by the macro, and casts the
// address it gets back to its own function type. The compiler can't check that cast against the
// library, so the signature in the list has to be the real one. The result lands in a static
// inside the forwarder, so the lookup costs one call per function, not one per draw.
void* Symbol(const char* name) { return Gles().Symbol(name); }

}  // namespace

// This has to succeed before the first GL call. A forwarder keeps the address found at its first
// call, a null one included, so a function called while its symbol can't be found stays a no-op
// for the rest of the run, even if a later open succeeds.
bool engine::gl::OpenLibrary(std::string* why) {
    if (Gles().Open()) return true;
    // The reason is written only on failure and only when the caller passed a string. After a
    // success the string keeps whatever it held, so test the return value, not the text.
    if (why) *why = Gles().Error();
    // GL calls made regardless get zero results: glCheckFramebufferStatus answers 0, which is not
    // GL_FRAMEBUFFER_COMPLETE, so that check in ShadowMap::Init fails. Functions that answer
    // through a pointer, such as glGenTextures, write nothing, so the variable must be zeroed
    // beforehand, as MakeDetailTexture does with its texture name.
    return false;
}

// Without the library a call does nothing and answers zero (a program or buffer that can't be
// made, no string); a window never gets this far then, as it can't open.
#define LS_GL(R, name, params, args)                                                          \
    GL_APICALL R GL_APIENTRY name params {                                                    \
        using Result = R;                                                                     \
        static const auto fn = reinterpret_cast<decltype(&::name)>(Symbol(#name));            \
        if (!fn) return Result();                                                             \
        return fn args;                                                                       \
    }

extern "C" {
// The macro takes the return type, the name, the parameter list and the bare argument names. Both
// lists keep their own parentheses, which stops their commas from splitting them into more macro
// arguments; a function without parameters is written with (void) and (). C linkage gives the
// definitions the plain names the renderer's calls link to, and a signature that disagrees with
// the GLES header is a conflicting declaration. The Result alias lets one fallback line cover
// void, the integers and the pointer type of glGetString.
LS_GL(void, glActiveTexture, (GLenum texture), (texture))
LS_GL(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))
LS_GL(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
LS_GL(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
LS_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
LS_GL(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
LS_GL(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage))
LS_GL(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
LS_GL(void, glClear, (GLbitfield mask), (mask))
LS_GL(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))
LS_GL(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha))
LS_GL(void, glCompileShader, (GLuint shader), (shader))
LS_GL(GLuint, glCreateProgram, (void), ())
LS_GL(GLuint, glCreateShader, (GLenum type), (type))
LS_GL(void, glCullFace, (GLenum mode), (mode))
LS_GL(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers))
LS_GL(void, glDeleteFramebuffers, (GLsizei n, const GLuint *framebuffers), (n, framebuffers))
LS_GL(void, glDeleteProgram, (GLuint program), (program))
LS_GL(void, glDeleteShader, (GLuint shader), (shader))
LS_GL(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))
LS_GL(void, glDepthFunc, (GLenum func), (func))
LS_GL(void, glDepthMask, (GLboolean flag), (flag))
LS_GL(void, glDisable, (GLenum cap), (cap))
LS_GL(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
LS_GL(void, glEnable, (GLenum cap), (cap))
LS_GL(void, glEnableVertexAttribArray, (GLuint index), (index))
LS_GL(void, glFinish, (void), ())
LS_GL(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level))
LS_GL(void, glFrontFace, (GLenum mode), (mode))
LS_GL(void, glGenBuffers, (GLsizei n, GLuint *buffers), (n, buffers))
LS_GL(void, glGenFramebuffers, (GLsizei n, GLuint *framebuffers), (n, framebuffers))
LS_GL(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures))
LS_GL(void, glGetProgramiv, (GLuint program, GLenum pname, GLint *params), (program, pname, params))
LS_GL(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (program, bufSize, length, infoLog))
LS_GL(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint *params), (shader, pname, params))
LS_GL(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (shader, bufSize, length, infoLog))
LS_GL(const GLubyte *, glGetString, (GLenum name), (name))
LS_GL(GLint, glGetUniformLocation, (GLuint program, const GLchar *name), (program, name))
LS_GL(void, glLinkProgram, (GLuint program), (program))
LS_GL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
LS_GL(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
LS_GL(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels))
LS_GL(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
LS_GL(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length), (shader, count, string, length))
LS_GL(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels))
LS_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
LS_GL(void, glUniform1f, (GLint location, GLfloat v0), (location, v0))
LS_GL(void, glUniform1i, (GLint location, GLint v0), (location, v0))
LS_GL(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))
LS_GL(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))
LS_GL(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
LS_GL(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
LS_GL(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value))
LS_GL(void, glUseProgram, (GLuint program), (program))
LS_GL(void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer))
LS_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
LS_GL(void, glReadBuffer, (GLenum src), (src))
LS_GL(void, glDrawBuffers, (GLsizei n, const GLenum *bufs), (n, bufs))
LS_GL(void, glBindVertexArray, (GLuint array), (array))
LS_GL(void, glDeleteVertexArrays, (GLsizei n, const GLuint *arrays), (n, arrays))
LS_GL(void, glGenVertexArrays, (GLsizei n, GLuint *arrays), (n, arrays))
LS_GL(void, glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLsizei instancecount), (mode, count, type, indices, instancecount))
LS_GL(void, glVertexAttribDivisor, (GLuint index, GLuint divisor), (index, divisor))
}
