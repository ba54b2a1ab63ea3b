#pragma once
// GLSL sources of the scene passes (OpenGL 3.3 core).
//
//   kMeshVertex / kMeshFragment   lit primitives, one program per surface style (STYLE), one
//                                 instanced draw per mesh and style
//   kDepthVertex / kDepthFragment the sun's shadow map, and the outline masks
//   kSkyVertex / kSkyFragment     the sky gradient behind everything
//   kOutlineFragment              the outline ring around a mask (full-screen triangle)
//   kStretchVertex / kStretchFragment  a smaller picture stretched over the whole target

namespace render::shaders {

// Per vertex: position, normal, capsule stretch. Per instance: model matrix (object pose and
// scale, the mesh offset and rotation), normal matrix, size (w: capsule stretch), colour,
// detail colour, emission (w: a per-object variation seed).
inline constexpr const char* kInstanceInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aStretch;
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMatrix;
layout(location = 10) in vec4 iSize;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iDetail;
layout(location = 13) in vec4 iEmission;

uniform float uTime;
#ifdef STYLE
#define WAVES (STYLE == 2 && CALM_WATER == 0)
#else
uniform int uStyle;  // the depth pass draws every style with one program
#define WAVES (uStyle == 2)
#endif

vec3 LocalPosition() { return aPosition * iSize.xyz + vec3(0.0, aStretch * iSize.w, 0.0); }

// Low rolling waves; only water moves its vertices.
float Wave(vec2 p, float t) {
  return 0.06 * sin(p.x * 0.9 + t * 1.3) + 0.05 * sin(p.y * 1.3 - t * 1.1) + 0.03 * sin((p.x + p.y) * 2.1 + t * 2.0);
}

vec4 WorldPosition() {
  vec4 world = iModel * vec4(LocalPosition(), 1.0);
  if (WAVES) world.y += Wave(world.xz, uTime);
  return world;
}
)";

// Compiled once per surface style (STYLE is defined as its number, 0 Standard, 1 Tile, 2 Water,
// 3 Veins, 4 Unlit). Every style passes on the same values and its fragment shader reads all of
// them (KeepInputs): a software renderer builds its triangle setup for each distinct set of
// inputs, at the cost of a compile on the first frame, and the styles then share one.
// SOFT_SHADOWS (1 or 0) picks four shadow map taps or one; SHADOWS 0 reads no shadow map at all;
// CALM_WATER 1: the sea is one flat sheet (see RenderQuality::calmWater).
inline constexpr const char* kMeshVertex = R"(
uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;       // the point on the unit shape
flat out vec4 vBox;    // the shape's size in the world; w: the face's normal along the shape's y
flat out vec4 vColor;
flat out vec4 vDetail;
flat out vec4 vEmission;
#if SHADOWS
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;   // world units per shadow map texel
out vec3 vShadow;             // where the point is in the shadow map (the map's matrix is affine)
#endif

void main() {
  vec4 world = WorldPosition();
  vWorld = world.xyz;
  vNormal = iNormalMatrix * (aNormal / iSize.xyz);
#if SHADOWS
  // Offset along the normal by about a texel so flat faces don't shadow themselves.
  vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowTexel * 1.5, 1.0)).xyz;
#endif
  vLocal = aPosition;
  vBox = vec4(vec3(length(iModel[0].xyz), length(iModel[1].xyz), length(iModel[2].xyz)) * iSize.xyz, aNormal.y);
  vColor = iColor;
  vDetail = iDetail;
  vEmission = iEmission;
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
flat in vec4 vBox;
flat in vec4 vColor;
flat in vec4 vDetail;
flat in vec4 vEmission;
#if SHADOWS
in vec3 vShadow;
#endif

uniform float uKeepInputs;    // always 0: KeepInputs reads every input without changing the colour
uniform int uFaceted;         // take each face's normal from the triangle itself
uniform float uTime;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uShadowTint;
uniform vec4 uFogColor;
uniform int uFogOn;
uniform vec2 uFog;            // start, end
uniform sampler2DShadow uShadowMap;

out vec4 oColor;

float ShadowAt() {
#if !SHADOWS
  return 1.0;
#else
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SOFT_SHADOWS
  vec2 texel = vec2(1.0 / float(textureSize(uShadowMap, 0).x));
  float sum = 0.0;
  sum += texture(uShadowMap, vec3(p.xy + vec2(-0.75, -0.75) * texel, p.z));
  sum += texture(uShadowMap, vec3(p.xy + vec2(0.75, -0.75) * texel, p.z));
  sum += texture(uShadowMap, vec3(p.xy + vec2(-0.75, 0.75) * texel, p.z));
  sum += texture(uShadowMap, vec3(p.xy + vec2(0.75, 0.75) * texel, p.z));
#else
  // One filtered tap (the comparison is blended between texels): harder edges, a quarter of
  // the lookups.
  float sum = 4.0 * texture(uShadowMap, vec3(p.xy, p.z));
#endif
  // Fade out towards the rim of the shadowed area instead of ending in a hard line.
  vec2 rim = abs(p.xy - 0.5) * 2.0;
  float fade = smoothstep(0.8, 1.0, max(rim.x, rim.y));
  return mix(sum * 0.25, 1.0, fade);
#endif
}

float Hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }

float Veins(vec3 p) {
  float v = sin(p.x * 5.1 + sin(p.y * 3.3) * 1.7) * sin(p.z * 4.7 + sin(p.x * 2.9) * 1.4) + 0.6 * sin(p.y * 6.3 + p.z * 2.2);
  return smoothstep(0.72, 0.9, abs(v));
}

vec3 Lit(vec3 base, vec3 n, float shadowed) {
  float ndl = max(dot(n, uSunDirection), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  float sun = ndl * shadowed;
  vec3 light = ambient + uSunColor * sun;
  // Shade towards a cool tint rather than black, as in painted daylight.
  light = mix(light, light * uShadowTint, (1.0 - sun) * 0.35);
  return base * light;
}

// What no style leaves unread; times uKeepInputs (0), so no colour changes.
vec4 KeepInputs() {
  vec4 all = vec4(vWorld + vNormal + vLocal, 0.0) + vBox + vColor + vDetail + vEmission;
#if SHADOWS
  all.xyz += vShadow;
#endif
  return all * uKeepInputs;
}

void main() {
  vec3 n = normalize(vNormal);
  if (uFaceted != 0) {
    vec3 face = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    n = dot(face, n) < 0.0 ? -face : face;
  }
  vec3 base = vColor.rgb;
  vec3 emission = vEmission.rgb;
  float variation = vEmission.w;

#if STYLE == 0
  // A little darker towards the foot of each part, so stacked parts read apart.
  base *= mix(0.86, 1.0, clamp(vLocal.y + 0.5, 0.0, 1.0));
#elif STYLE == 1
  if (vBox.w > 0.5) {
    vec2 toEdge = (0.5 - abs(vLocal.xz)) * vBox.xz;
    float edge = min(toEdge.x, toEdge.y);
    base *= mix(0.78, 1.0, smoothstep(0.02, 0.16, edge));
    base *= 0.96 + 0.08 * variation;
  } else if (vBox.w < -0.5) {
    base = vDetail.rgb * 0.6;
  } else {
    float below = (0.5 - vLocal.y) * vBox.y;
    base = below < 0.12 ? base * 0.82 : vDetail.rgb * mix(0.72, 1.0, vLocal.y + 0.5);
  }
#elif STYLE == 2
#if !CALM_WATER
  // The waves tilt each triangle of the grid: its own face. A calm sheet keeps its normal.
  n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#endif
  if (n.y < 0.0) n = -n;
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float facing = clamp(dot(toEye, n), 0.0, 1.0);
  base = mix(vDetail.rgb, vColor.rgb, pow(facing, 0.6));
  // Slow soft bands of lighter water, broken up so they don't read as a grid.
  float ripple = sin(vWorld.x * 0.9 + sin(vWorld.z * 0.7 + uTime * 0.6) * 1.8 + uTime * 0.8) *
                 sin(vWorld.z * 1.1 + sin(vWorld.x * 0.5) * 1.5 - uTime * 0.5);
  base += vec3(0.06) * smoothstep(0.7, 0.97, ripple);
  vec3 h = normalize(toEye + uSunDirection);
  emission += uSunColor * pow(max(dot(n, h), 0.0), 90.0) * 0.9;
#elif STYLE == 3
  float vein = Veins(vLocal * max(vBox.xyz, vec3(0.5)));
  base = mix(base, vDetail.rgb, vein);
  emission += vDetail.rgb * vein * 0.25;
#endif

#if STYLE == 4
  vec3 color = base + emission;
#else
  float shadowed = ShadowAt();
  vec3 color = Lit(base, n, shadowed) + emission;
#endif
#if STYLE == 2
  color = mix(color, color * uShadowTint * 1.3, (1.0 - shadowed) * 0.5);
#endif

  if (uFogOn != 0) {
    // Linear in the distance from the camera: clear before the start, all fog from the end.
    float distance = length(vWorld - uCameraPosition);
    float amount = uFog.y > uFog.x ? clamp((distance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0)
                                   : step(uFog.y, distance);
    color = mix(color, uFogColor.rgb, amount);
  }
  oColor = vec4(color, vColor.a) + KeepInputs();
}
)";

inline constexpr const char* kDepthVertex = R"(
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * WorldPosition(); }
)";

inline constexpr const char* kDepthFragment = R"(
uniform vec4 uMaskValue;
out vec4 oColor;
void main() { oColor = uMaskValue; }
)";

inline constexpr const char* kFullscreenVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vNdc;
void main() {
  vNdc = aCorner;
#ifdef AT_FAR_PLANE
  gl_Position = vec4(aCorner, 1.0, 1.0);  // behind everything: drawn only where nothing else is
#else
  gl_Position = vec4(aCorner, 0.0, 1.0);
#endif
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSunDirection;
out vec4 oColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 color = mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.55, up));
  color += vec3(1.0, 0.95, 0.8) * pow(max(dot(dir, uSunDirection), 0.0), 200.0) * 0.6;
  oColor = vec4(color, 1.0);
}
)";

inline constexpr const char* kOutlineFragment = R"(
in vec2 vNdc;
uniform sampler2D uMask;
uniform vec4 uColor;
uniform float uWidth;   // pixels
out vec4 oColor;
void main() {
  vec2 size = vec2(textureSize(uMask, 0));
  vec2 uv = gl_FragCoord.xy / size;
  float inside = texture(uMask, uv).r;
  if (inside > 0.5) discard;
  float ring = 0.0;
  for (int i = 0; i < 16; ++i) {
    float a = float(i) * 0.39269908;
    vec2 dir = vec2(cos(a), sin(a)) / size;
    ring = max(ring, texture(uMask, uv + dir * uWidth).r);
    ring = max(ring, texture(uMask, uv + dir * uWidth * 0.5).r);
  }
  if (ring <= 0.0) discard;
  oColor = vec4(uColor.rgb, uColor.a * clamp(ring * 1.5, 0.0, 1.0));
}
)";

// Drawn as the first thing of the target's own pass (the UI follows in the same pass), rather
// than copied by a blit of its own: on a software renderer a blit is one more pass over every
// pixel, and the first one builds the driver's blit programs.
// A rectangle of two triangles with the picture's coordinate as its only input, read as is: the
// shape a software renderer recognises as a plain stretched copy (the picture's alpha is 1).
inline constexpr const char* kStretchVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
  vUv = aCorner * 0.5 + 0.5;
  gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

inline constexpr const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 oColor;
void main() { oColor = texture(uPicture, vUv); }
)";

}  // namespace render::shaders
