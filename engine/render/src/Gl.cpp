#include "Gl.hpp"

#include <vector>

#include "engine_platform/Log.h"

namespace engine::gl {

namespace {
GLuint Compile(const char* name, GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Log::Error(std::string("Renderer: shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* name, const char* vs, const char* fs) {
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        Log::Error(std::string("Renderer: program ") + name + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Lambert sun + ambient + exponential-squared fog, per pixel.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUnlit;
uniform sampler2D uTex;
uniform vec3 uSunDir;      // the way the light travels
uniform vec3 uSunColor;    // colour times intensity
uniform int uTrilight;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform float uFogDensity; // 0: no fog
uniform vec3 uFogColor;
vec3 Ambient(vec3 n) {
    if (uTrilight == 0) return uAmbientSky;
    return n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
}
void main() {
    vec4 base = uColor * texture(uTex, vUv);
    vec3 c = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float lambert = max(dot(n, -uSunDir), 0.0);
        c = base.rgb * (Ambient(n) + uSunColor * lambert);
    }
    c += uEmission;
    float d = uFogDensity * length(vWorld - uCamPos);
    c = mix(uFogColor, c, exp(-d * d));
    fragColor = vec4(c, base.a);
}
)";

// The background: a full-screen triangle coloured by view direction.
const char* kSkyVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
    vNdc = aPos;
    // On the far plane: drawn after opaque meshes, depth-tested pixels behind them are skipped.
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
void main() {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - uCamPos);
    float t = 1.0 - pow(1.0 - clamp(dir.y, 0.0, 1.0), 3.0);
    fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// World quads (sprites, particles): positions already facing the camera.
const char* kQuadVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kQuadFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uSoft;         // round soft particles instead of the texture
uniform int uAdditive;
uniform vec3 uCamPos;
uniform float uFogDensity;
uniform vec3 uFogColor;
void main() {
    vec4 c = vColor;
    if (uSoft == 1) {
        float r = length(vUv - vec2(0.5)) * 2.0;
        c.a *= clamp(1.0 - r * r, 0.0, 1.0);
    } else {
        c *= texture(uTex, vUv);
    }
    float d = uFogDensity * length(vWorld - uCamPos);
    float f = exp(-d * d);
    if (uAdditive == 1) c.rgb *= f * c.a;
    else c.rgb = mix(uFogColor, c.rgb, f);
    fragColor = c;
}
)";

// Screen interface: pixels with the origin bottom-left, optional circular mask.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec3 uCircle;  // centre x, y and radius in pixels; radius 0: none
void main() {
    if (uCircle.z > 0.0 && distance(gl_FragCoord.xy, uCircle.xy) > uCircle.z) discard;
    fragColor = vColor * texture(uTex, vUv);
}
)";

}  // namespace engine::gl
