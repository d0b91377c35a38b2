/*
 * Assembles the GLSL text of the renderer's programs; it makes no GL calls itself. The functions
 * come in vertex and fragment pairs whose out and in variables must agree in name and type.
 * Instanced vertex shaders share one block of inputs and the wind sway, lit fragment shaders share
 * one block for light, shadow, fog and dithering. Feature switches become defines ahead of that
 * block, so a different set of features gives a different source text.
 */
#include "engine/render/Shaders.h"

namespace th::shaders {

namespace {

// GLSL wants the version directive ahead of all other code, so every source starts with this
// string.
const char* kVersion = "#version 330 core\n";

// Puts the version first and the switches after it. The result has to stand before the lighting
// block, because the preprocessor reads its #ifdef lines from top to bottom.
std::string Defines(const LitFeatures& f) {
    std::string d = kVersion;
    if (f.shadows) d += "#define SHADOWS 1\n";
    if (f.localLights) d += "#define LOCAL_LIGHTS 1\n";
    if (f.fullDetail) d += "#define FULL_DETAIL 1\n";
    return d;
}

// Inputs of every instanced mesh.
const char* kInstancedInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iTint;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
uniform float uTime;
// Metres of sideways sway per metre of height (grass and foliage in the wind); 0 for solid things.
uniform float uSway;

vec3 WorldNormal(mat4 m, vec3 n) {
    // For m = R S the inverse transpose is R S^-1 = m S^-2: divide by the squared column lengths.
    vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
    return normalize(mat3(m) * (n / max(s2, vec3(1e-8))));
}
vec4 SwayedWorld(vec4 w) {
    if (uSway > 0.0) {
        float h = max(aPos.y, 0.0);
        w.x += sin(uTime * 1.7 + w.x * 0.31 + w.z * 0.17) * uSway * h;
        w.z += cos(uTime * 1.3 + w.x * 0.23) * uSway * 0.6 * h;
    }
    return w;
}
)";

// Lighting, shadows, fog and dithered fades shared by the lit programs.
const char* kLighting = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightDir[8];
uniform vec4 uLightColor[8];
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform mat4 uLightViewProj;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uEye;
uniform int uDitherInvert;

float ShadowAt(vec3 world, vec3 n) {
#ifdef SHADOWS
    if (uShadowOn == 0) return 1.0;
    vec4 p = uLightViewProj * vec4(world + n * 0.06, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float s = 0.0;
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2)
            s += texture(uShadowMap, vec3(q.xy + vec2(i, j) * texel * 0.7, q.z - 0.0015));
    return s * 0.25;
#else
    return 1.0;
#endif
}

vec3 Lighting(vec3 world, vec3 n) {
    vec3 c = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float sun = max(dot(n, -uSunDir), 0.0);
    if (sun > 0.0) c += uSunColor * sun * ShadowAt(world, n);
#ifdef LOCAL_LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 L = uLightPos[i].xyz - world;
        float d = length(L);
        L /= max(d, 1e-4);
        float att = clamp(1.0 - d / uLightColor[i].w, 0.0, 1.0);
        att *= att;
        if (uLightPos[i].w < 1.5) {
            float cd = dot(-L, uLightDir[i].xyz);
            att *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.35), cd);
        }
        c += uLightColor[i].rgb * att * (0.25 + 0.75 * max(dot(n, L), 0.0));
    }
#endif
    return c;
}

vec3 Fog(vec3 color, vec3 world) {
    float d = length(world - uEye) * uFogDensity;
    return mix(uFogColor, color, exp(-d * d));
}

// Ordered dither: a fading surface keeps the pixels whose threshold is below its opacity; the partner
// surface of a cross-fade keeps exactly the others.
bool DitheredOut(float opacity) {
    if (opacity >= 0.999) return false;
    int x = int(gl_FragCoord.x) & 3, y = int(gl_FragCoord.y) & 3;
    int b[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    float t = (float(b[y * 4 + x]) + 0.5) / 16.0;
    return uDitherInvert == 0 ? t >= opacity : t < 1.0 - opacity;
}
)";

}  // namespace

// The alpha of the vertex colour is a tint mask: at 0 the vertex keeps its colour, at 1 it is
// multiplied by the tint in full, and at 0.5 a tint of 0.5 darkens it to 0.75. The alpha of the
// tint becomes the output alpha. Sway grows with the height in the mesh's own space, so points at
// or below its origin stay still.
std::string MeshVertex() {
    return std::string(kVersion) + kInstancedInputs + R"(
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vParams;
void main() {
    vec4 w = SwayedWorld(iModel * vec4(aPos, 1.0));
    vWorld = w.xyz;
    vNormal = WorldNormal(iModel, aNormal);
    vColor = vec4(aColor.rgb * mix(vec3(1.0), iTint.rgb, aColor.a), iTint.a);
    vParams = iParams.xy;
    gl_Position = uViewProj * w;
}
)";
}

// The first instance parameter is the dither opacity, the second adds the surface's own colour
// whatever the light. Back faces get a flipped normal, so thin geometry is lit from both sides.
// The unlit path returns before light and fog, which keeps both out of a baked impostor.
std::string MeshFragment(const LitFeatures& features) {
    // The dither compares opacity with 16 thresholds in a 4 by 4 pixel pattern. At opacity 0.75 a
    // surface keeps 12 of 16 pixels; its partner, drawn inverted at 0.25, keeps the other 4. The
    // two opacities must add up to 1, or pixels are left open or drawn twice.
    return Defines(features) + kLighting + R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vParams;
out vec4 fragColor;
// 1: light as usual; 0: unlit albedo (impostor baking).
uniform int uLit;
void main() {
    if (DitheredOut(vParams.x)) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uLit == 0) {
        fragColor = vec4(vColor.rgb * (0.75 + 0.25 * n.y), 1.0);
        return;
    }
    vec3 c = vColor.rgb * Lighting(vWorld, n) + vColor.rgb * vParams.y;
    fragColor = vec4(Fog(c, vWorld), vColor.a);
}
)";
}

// There is no model matrix: TerrainMesh writes its vertices in world space. The fourth colour
// channel is not an opacity here but the amount of grass.
std::string TerrainVertex() {
    return std::string(kVersion) + R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vBase;
out float vGrass;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vBase = aColor.rgb;
    vGrass = aColor.a;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
}

// Blends the close-up surface into the vertex colour by distance: with a base-map distance of
// 1000, the blend starts at 600, is half done at 800 and complete at 1000. The grass amount
// chooses between painted ground and the procedural surface. The colours and thresholds in Detail
// are repeated in TerrainMesh::BaseColor and have to change together with it. Without FULL_DETAIL
// the broad noise stands in for the two finer layers.
std::string TerrainFragment(const LitFeatures& features) {
    return Defines(features) + kLighting + R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vBase;
in float vGrass;
out vec4 fragColor;
uniform float uBasemapDistance;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
// The close-up surface: grass, dirt paths and rock on the slopes, with texture at a few scales.
vec3 Detail(vec3 n) {
    vec2 p = vWorld.xz;
    float broad = Noise(p * 0.23);
#ifdef FULL_DETAIL
    float fine = Noise(p * 3.1), mid = Noise(p * 0.9);
#else
    float fine = broad, mid = broad;
#endif
    vec3 grass = vec3(0.28, 0.44, 0.17) * (0.75 + 0.5 * mid);
    vec3 dirt = vec3(0.42, 0.33, 0.22) * (0.8 + 0.4 * fine);
    vec3 rock = vec3(0.46, 0.45, 0.43) * (0.75 + 0.5 * fine);
    vec3 c = mix(grass, dirt, smoothstep(0.58, 0.75, broad));
    c = mix(c, rock, smoothstep(0.22, 0.4, 1.0 - n.y));
    return c * (0.82 + 0.36 * fine);
}
void main() {
    vec3 n = normalize(vNormal);
    float d = length(vWorld - uEye);
    // Beyond the base-map distance only the low-resolution base colour is left; the close-up detail
    // thins out over the last 40 % of that distance, so there is no line where it ends.
    float far = smoothstep(uBasemapDistance * 0.6, uBasemapDistance, d);
    // Where no grass grows (roads, yards, beds of ponds) the close-up surface is the painted ground, grained.
    vec3 bare = vBase * (0.86 + 0.28 * Noise(vWorld.xz * 2.3));
    vec3 near = mix(bare, Detail(n), clamp(vGrass, 0.0, 1.0));
    vec3 albedo = far >= 1.0 ? vBase : mix(near, vBase, far);
    fragColor = vec4(Fog(albedo * Lighting(vWorld, n), vWorld), 1.0);
}
)";
}

// Turns a quad about the vertical axis towards the eye. Width and height are read from the
// diagonal of the instance matrix, so that matrix must hold scale and translation without
// rotation. The view direction is flattened to keep the tree upright; with the eye straight above
// the foot nothing is left to normalise, and a fixed direction takes over. The quad is expected to
// span -0.5 to 0.5 across and 0 to 1 upwards, which maps to texture coordinates 0 to 1.
std::string BillboardVertex() {
    return std::string(kVersion) + kInstancedInputs + R"(
uniform vec3 uEye;
out vec3 vWorld;
out vec2 vUv;
out vec2 vParams;
out vec3 vTint;
void main() {
    vec3 base = iModel[3].xyz;
    float width = iModel[0][0], height = iModel[1][1];
    vec3 toTree = base - uEye;
    toTree.y = 0.0;
    vec3 fwd = dot(toTree, toTree) > 1e-6 ? normalize(toTree) : vec3(0.0, 0.0, 1.0);
    vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), fwd));
    vec4 w = vec4(base + right * aPos.x * width + vec3(0.0, aPos.y * height, 0.0), 1.0);
    w = SwayedWorld(w);
    vWorld = w.xyz;
    vUv = vec2(aPos.x + 0.5, aPos.y);
    vParams = iParams.xy;
    vTint = iTint.rgb;
    gl_Position = uViewProj * w;
}
)";
}

// The impostor texture holds no normals, so one is made up that points back to the eye and
// somewhat upwards. Texels below half alpha are cut out rather than blended, and the output is
// opaque. Dithering works as in MeshFragment, which lets a billboard cross-fade with the full
// tree.
std::string BillboardFragment(const LitFeatures& features) {
    return Defines(features) + kLighting + R"(
in vec3 vWorld;
in vec2 vUv;
in vec2 vParams;
in vec3 vTint;
out vec4 fragColor;
uniform sampler2D uImpostor;
void main() {
    vec4 t = texture(uImpostor, vUv);
    if (t.a < 0.5) discard;
    if (DitheredOut(vParams.x)) discard;
    vec3 n = normalize(vec3(0.0, 0.6, 0.0) - normalize(vWorld - uEye) * vec3(1.0, 0.0, 1.0));
    vec3 c = t.rgb * vTint * Lighting(vWorld, n);
    fragColor = vec4(Fog(c, vWorld), 1.0);
}
)";
}

// Applies the same sway as MeshVertex, so a shadow follows its plant only if uTime and uSway are
// set as in the lit pass. For a shadow map, uViewProj has to be the sun's matrix.
std::string DepthVertex() {
    return std::string(kVersion) + kInstancedInputs + R"(
void main() { gl_Position = uViewProj * SwayedWorld(iModel * vec4(aPos, 1.0)); }
)";
}

// Depth is written without any fragment code. No dithering happens here, so a half-faded instance
// still casts a full shadow.
std::string DepthFragment() {
    return std::string(kVersion) + "void main() {}\n";
}

// Needs no vertex buffer: vertex numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3),
// one triangle that covers the whole screen. The depth lies just short of the far plane at 1, so
// the sky passes a less-than test against a buffer cleared to 1.
std::string SkyVertex() {
    return std::string(kVersion) + R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";
}

// Gets the view ray by unprojecting the pixel on the near and the far plane and taking the
// difference, which needs no eye position. Below the horizon the ground colour is reached in full
// at a direction height of -0.25. The high power draws the sun's small disc, the low one a wide
// glow around it.
std::string SkyFragment() {
    return std::string(kVersion) + R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.55)) : mix(uHorizon, uGround, min(-dir.y * 4.0, 1.0));
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 600.0) * 2.0 + pow(s, 12.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";
}

// Uses the same oversized triangle as the sky. Its texture coordinates run from 0 to 2, of which
// the screen shows 0 to 1.
std::string UpscaleVertex() {
    return std::string(kVersion) + R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
}

// Takes a single sample, so the smoothing comes from the filter set on the scene texture. Alpha is
// forced to 1 whatever the scene left there.
std::string UpscaleFragment() {
    return std::string(kVersion) + R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";
}

// Expects line ends already in world space and passes them on for the fog.
std::string LineVertex() {
    return std::string(kVersion) + R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
out vec3 vWorld;
void main() {
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
}

// Repeats the formula of Fog, because the lighting block is not included here. At density 0.01 and
// 100 metres the exponent is -1 and about 37 % of the line's colour remains. Alpha is left
// unfogged for blending.
std::string LineFragment() {
    return std::string(kVersion) + R"(
in vec3 vWorld;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uEye;
void main() {
    float d = length(vWorld - uEye) * uFogDensity;
    fragColor = vec4(mix(uFogColor, uColor.rgb, exp(-d * d)), uColor.a);
}
)";
}

}  // namespace th::shaders
