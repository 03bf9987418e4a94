#pragma once
// Small GL helpers shared by the renderer's passes.
#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

// Opens the GLES library the GL functions forward to (GlLoader.cpp); false, and why, when it
// can't be opened.
bool OpenLibrary(std::string* why);

// Compiles and links a GLSL ES 3.00 program; 0 (logged with the name) on failure.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

extern const char* kMeshVs;
extern const char* kMeshFs;
extern const char* kSkyVs;
extern const char* kSkyFs;
extern const char* kQuadVs;
extern const char* kQuadFs;
extern const char* kUiVs;
extern const char* kUiFs;
extern const char* kUiMaskVs;
extern const char* kUiMaskFs;
extern const char* kUiCutoutFs;

}  // namespace engine::gl
