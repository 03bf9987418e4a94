/*
 * Holds the renderer's GLSL sources and turns a vertex and fragment pair into a linked program.
 * BuildProgram compiles both stages through Compile, links them and hands back a program name, or
 * 0 after logging the driver's message. Sources that open with a #version line can be passed as
 * they are. The others test macros such as TEXTURED, FOG or LAMPS, so the caller has to put the
 * #version line and those definitions in front before building. A current GL context is needed
 * throughout, and the varyings and uniforms of a pair must agree in name and type or the link
 * fails.
 */
#include "Gl.hpp"

#include <vector>

#include "engine_platform/Log.h"

namespace engine::gl {

namespace {
// Returns a shader object the caller must delete, or 0 when compilation fails, with nothing left
// to free. The name is used only in the log message, so give each variant one that can be told
// apart there.
GLuint Compile(const char* name, GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    // The null length array makes GL read up to the terminating zero, so the source must be one
    // complete, zero-terminated string with any definitions already joined on.
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length includes the terminating zero and is 0 when the driver has no
        // message. Keeping at least one zeroed byte means log.data() is still a valid empty string
        // when it is appended below.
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

// The caller owns the returned program and deletes it. A result of 0 means a stage or the link
// failed and the reason is already logged.
GLuint BuildProgram(const char* name, const char* vs, const char* fs) {
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    // Both stages have been compiled by now, so one attempt logs the errors of both. Whichever
    // stage did succeed is deleted here, since no program will take it over.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Attribute locations come from the layout qualifiers in the vertex sources, so none are bound
    // before linking. Changing a location there means changing the vertex array setup that feeds
    // it.
    glLinkProgram(p);
    // An attached shader is only marked for deletion and lives on until its program goes. Deleting
    // both here, before the link status is checked, covers the failure path too: glDeleteProgram
    // then releases them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A longer message is cut to 1023 characters; GL always ends it with a zero within the
        // given size.
        char log[1024] = {0};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        Log::Error(std::string("Renderer: program ") + name + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Both stages are built with TEXTURED, UNLIT, SHADOWS, LAMPS, DETAIL and FOG defined: a software
// rasteriser runs both sides of every branch, so each material and light set gets its own program.
// What changes slowly across a surface (the hemisphere of sky and ground light, the sun's angle,
// the rim of sky light on silhouettes) is lit per vertex; per pixel come the surface pattern, the
// shadow map, lamps (their pools are smaller than a wall) and exponential-squared fog.
// What differs from mesh to mesh comes per instance (the layout of `Instance` in Renderer.cpp),
// so a run of meshes alike is one draw.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec3 iEmission;
layout(location = 12) in vec3 iObjScale;
layout(location = 13) in vec3 iObjOffset;  // where a piece of a box sits in the whole, in metres
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform float uShadowBias; // about a shadow map texel, in world units
uniform vec3 uCamPos;
uniform vec3 uSunDir;      // the way the light travels
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
out vec3 vRel;      // world position less the eye
flat out vec4 vColor;
flat out vec3 vEmission;
#if TEXTURED
out vec2 vUv;
#endif
#if !UNLIT
out vec3 vAmbient;
out vec2 vSunRim;   // the sun's n.l, the rim's strength
#if DETAIL
out vec3 vFace;     // planar pattern coordinates in metres, and 1 on up or down faces
#endif
#if SHADOWS
out vec3 vShadow;   // shadow map coordinates
#endif
#if LAMPS || DETAIL == 5
out vec3 vNormal;
#endif
#endif
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vRel = w.xyz - uCamPos;
    vColor = iColor;
    vEmission = iEmission;
#if TEXTURED
    vUv = aUv;
#endif
#if !UNLIT
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
#if LAMPS || DETAIL == 5
    vNormal = n;
#endif
    vAmbient = mix(uAmbientEquator, n.y >= 0.0 ? uAmbientSky : uAmbientGround, abs(n.y));
    // Silhouettes only: floors and roofs seen at a glancing angle get none.
    float rim = 1.0 - max(dot(n, normalize(-vRel)), 0.0);
    vSunRim = vec2(max(dot(n, -uSunDir), 0.0), rim * rim * rim * (1.0 - 0.9 * abs(n.y)));
#if DETAIL
    // Object space in metres: patterns stay on the object and keep their size on scaled boxes.
    vec3 p = aPos * iObjScale + iObjOffset;
    vec3 a = abs(aNormal);
    bool x = a.x >= a.y && a.x >= a.z;
    bool z = !x && a.z >= a.y;
    vFace = vec3(x ? p.zy : (z ? p.xy : p.xz), (x || z) ? 0.0 : 1.0);
#endif
#if SHADOWS
    // Pushed off the surface along its normal against self-shadowing, further where the sun grazes it.
    vec4 s = uShadowMat * vec4(w.xyz + n * (uShadowBias * (1.8 - vSunRim.x)), 1.0);
    vShadow = s.xyz / s.w * 0.5 + 0.5;
#endif
#endif
    gl_Position = uViewProj * w;
}
)";

// Albedo is multiplied by the summed light; highlight, rim and emission are added after, and fog
// is mixed in last so it covers them all. LAMPS is both switch and array size. A lamp fades as (1
// - distance / range) squared: at 5 of a range of 10 a surface facing it gets 0.25 of its colour,
// one facing away 0.35 of that, 0.0875. Shadows fade over the outer twelfth of the map, and
// outside it the surface counts as lit. Since uFogK is density^2 / ln 2, exp2 gives exp(-(density
// * distance)^2): density 0.01 at 100 units leaves 0.37 of the colour.
const char* kMeshFs = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vRel;
#if TEXTURED
in vec2 vUv;
#endif
#if !UNLIT
in vec3 vAmbient;
in vec2 vSunRim;
#if DETAIL
in vec3 vFace;
#endif
#if SHADOWS
in vec3 vShadow;
#endif
#if LAMPS || DETAIL == 5
in vec3 vNormal;
#endif
#endif
out vec4 fragColor;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform sampler2D uTex;
uniform sampler2D uDetailTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uSunDir;
uniform vec3 uSunColor;    // colour times intensity
uniform vec3 uRimColor;
#if LAMPS
uniform vec4 uLampPos[LAMPS];   // xyz less the eye, one over the range
uniform vec3 uLampColor[LAMPS];
#endif
uniform float uFogK;       // density^2 / ln 2 (0: no fog)
uniform vec3 uFogColor;

float Shadow() {
#if SHADOWS
    // The comparison sampler filters 2 x 2 texels. Faded out towards the map's border.
    vec3 c = vShadow;
    float s = texture(uShadowMap, vec3(clamp(c.xy, 0.0, 1.0), min(c.z, 1.0)));
    vec2 edge = min(c.xy, 1.0 - c.xy);
    return mix(1.0, s, clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0));
#else
    return 1.0;
#endif
}

// Random in 0..1 per cell, from multiplies alone (a sine costs a long polynomial per pixel).
float Hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1137));
    p += dot(p, p.yx + 19.19);
    return fract(p.x * p.y);
}

// Albedo factor of the surface kind at this pixel: one lookup of the shared noise (fine grain in
// r, coarse blotches in g), the rest in arithmetic.
vec3 Detail() {
#if !defined(DETAIL) || DETAIL == 0 || UNLIT
    return vec3(1.0);
#else
    vec2 uv = vFace.xy;
    float top = vFace.z;
#if DETAIL == 4 || DETAIL == 5
    vec2 nz = texture(uDetailTex, vec2(uv.x * 0.05, uv.y * 0.8)).rg - 0.5;  // stretched along the grain
#else
    vec2 nz = texture(uDetailTex, uv * 0.3).rg - 0.5;
#endif
    float fine = nz.x, coarse = nz.y;
#if DETAIL == 2
    // brick on walls, concrete on their tops
    vec2 b = vec2(uv.x / 0.42, uv.y / 0.19);
    b.x += 0.5 * mod(floor(b.y), 2.0);
    vec2 f = fract(b);
    float mortar = min(min(f.x, 1.0 - f.x) * 0.42, min(f.y, 1.0 - f.y) * 0.19);
    float wall = mix(0.72, 0.86 + 0.26 * Hash(floor(b)) + fine * 0.12, smoothstep(0.008, 0.02, mortar));
    return vec3(mix(wall, 1.0 + coarse * 0.25, top));
#elif DETAIL == 4
    // wood: planks with grain along them
    float plank = uv.y / 0.17;
    float gap = smoothstep(0.0, 0.06, min(fract(plank), 1.0 - fract(plank)));
    return vec3((0.96 + fine * 0.3 + (Hash(vec2(floor(plank), 3.0)) - 0.5) * 0.2) * mix(0.6, 1.0, gap));
#elif DETAIL == 5
    // metal: brushed, with panel seams
    vec2 seam = abs(fract(uv / 1.2) - 0.5);
    return vec3((1.0 + fine * 0.12 + coarse * 0.08) * (1.0 - 0.25 * smoothstep(0.485, 0.495, max(seam.x, seam.y))));
#elif DETAIL == 6
    // fabric: weave (two triangle waves, 2.4 cm) and soft folds
    vec2 t = abs(fract(uv * 41.4) - 0.5) * 4.0 - 1.0;
    return vec3(1.0 + t.x * t.y * 0.035 + coarse * 0.5 + fine * 0.06);
#elif DETAIL == 7
    return vec3(1.0 + fine * 0.12 + coarse * 0.16);  // ground
#elif DETAIL == 3
    // concrete with cast panel seams
    vec2 seam = abs(fract(uv / vec2(2.4, 1.6)) - 0.5);
    return vec3((1.0 + fine * 0.1 + coarse * 0.2) * (1.0 - 0.12 * smoothstep(0.488, 0.496, max(seam.x, seam.y))));
#elif DETAIL == 8
    return vec3(1.0 + coarse * 0.08);  // skin
#else
    return vec3(1.0 + fine * 0.06 + coarse * 0.12);  // grain
#endif
#endif
}

void main() {
#if TEXTURED
    vec4 base = vColor * texture(uTex, vUv);
#else
    vec4 base = vColor;
#endif
    vec3 c = base.rgb;
#if !UNLIT
    c *= Detail();
    float sun = vSunRim.x * Shadow();
    vec3 light = vAmbient + uSunColor * sun;
#if LAMPS || DETAIL == 5
    vec3 n = normalize(vNormal);
#endif
#if LAMPS
    // A fixed count: the loop unrolls and reads its uniforms directly.
    for (int i = 0; i < LAMPS; ++i) {
        // One inverse square root gives the distance and the direction.
        vec3 d = uLampPos[i].xyz - vRel;
        float d2 = max(dot(d, d), 1e-6);
        float rs = inversesqrt(d2);
        float k = clamp(1.0 - d2 * rs * uLampPos[i].w, 0.0, 1.0);
        light += uLampColor[i] * (k * k) * (0.35 + 0.65 * max(dot(n, d) * rs, 0.0));
    }
#endif
    c *= light;
#if DETAIL == 5
    // Metal alone gets a highlight: it is what tells it apart.
    c += uSunColor * (pow(max(dot(n, normalize(normalize(-vRel) - uSunDir)), 0.0), 40.0) * 0.5 * sun);
#endif
    c += uRimColor * vSunRim.y;
#endif
    c += vEmission;
#if FOG
    c = mix(uFogColor, c, exp2(-uFogK * dot(vRel, vRel)));
#endif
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

// Each pixel is taken back from the far plane to world space, divided by w, and the eye is
// subtracted to get the view direction. The matrix must therefore be the inverse of the full
// view-projection, translation included, with uCamPos the same camera's position. The blend rises
// quickly above the horizon: dir.y = 0 gives t = 0, while 0.5 gives 1 - 0.5^3 = 0.875, nearly the
// top colour. Directions below the horizon clamp to the horizon colour, and equal colours give a
// flat background. The sky sits at depth 1, so over a buffer cleared to 1 it needs a less-or-equal
// depth test.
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

// Built with SOFT (a round soft particle instead of the picture), ADDITIVE and FOG defined: a
// software rasteriser runs both sides of a branch, so each kind has its program (without fog,
// mix(fog, c, 1) is c).
const char* kQuadFs = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform float uFogDensity;
uniform vec3 uFogColor;
void main() {
    vec4 c = vColor;
#if SOFT
    float r = length(vUv - vec2(0.5)) * 2.0;
    c.a *= clamp(1.0 - r * r, 0.0, 1.0);
#else
    c *= texture(uTex, vUv);
#endif
#if FOG
    float d = uFogDensity * length(vWorld - uCamPos);
    float f = exp(-d * d);
#if ADDITIVE
    c.rgb *= f * c.a;
#else
    c.rgb = mix(uFogColor, c.rgb, f);
#endif
#elif ADDITIVE
    c.rgb *= c.a;
#endif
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

// Built with TEXTURED and CIRCLE defined.
const char* kUiFs = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec3 uCircle;  // centre x, y and radius in pixels
void main() {
#if CIRCLE
    if (distance(gl_FragCoord.xy, uCircle.xy) > uCircle.z) discard;
#endif
#if TEXTURED
    fragColor = vColor * texture(uTex, vUv);
#else
    fragColor = vColor;
#endif
}
)";

// The interface's opaque parts as depth at the near plane, no colour: the 3D views drawn next
// skip what they cover. The cut-out form keeps only texels that are fully opaque.
const char* kUiMaskVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, -1.0, 1.0);
}
)";

// GLES needs a fragment stage even for a depth-only draw, and depth is written from gl_Position
// without any code here. As no output is declared, the colour is undefined, so colour writes have
// to be masked off during the draw. The unused vUv from the vertex stage is allowed.
const char* kUiMaskFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// A discarded pixel writes no depth, so the 3D view still draws beneath it. With 8-bit alpha, 255
// reads as 1.0 and stays, while 254 reads as about 0.996 and is dropped; filtered edges between
// opaque and clear texels go the same way. Only the picture's alpha is tested, because the mask's
// vertex stage carries no colour: a quad faded by its tint has to be kept out by the caller, or
// the scene behind it would be missing.
const char* kUiCutoutFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
void main() {
    if (texture(uTex, vUv).a < 0.998) discard;
}
)";

}  // namespace engine::gl
