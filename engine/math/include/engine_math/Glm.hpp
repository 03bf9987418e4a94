#pragma once

// The one place GLM is configured and included. Include this (or any
// engine_math header) instead of <glm/...> directly.
//
// GLM_FORCE_CTOR_INIT: default-constructed vectors are zero and quaternions and
// matrices identity, as gameplay code expects from a plain `Vec3 offset;`.
// It is also set as a public compile definition of engine_math so every
// translation unit agrees, whichever header it includes first.
// GLM's own APIs stay in radians; the engine's Math helpers take degrees.
#ifndef GLM_FORCE_CTOR_INIT
#define GLM_FORCE_CTOR_INIT
#endif

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using IVec2 = glm::ivec2;
using IVec3 = glm::ivec3;
// Note the constructor order: Quat(w, x, y, z).
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

} // namespace engine
