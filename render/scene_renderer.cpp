#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "render/lighting.h"
#include "render/shaders.h"

namespace render {

using engine::Mat4;
using engine::MeshRenderer;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr int kWaterStyle = static_cast<int>(engine::SurfaceStyle::Water);
constexpr int kUnlitStyle = static_cast<int>(engine::SurfaceStyle::Unlit);

std::string Source(const char* a, const char* b = "", int style = -1, bool softShadows = true, bool shadows = true,
                   bool calmWater = false) {
  std::string defines = style >= 0 ? "#define STYLE " + std::to_string(style) + "\n" : "";
  defines += softShadows ? "#define SOFT_SHADOWS 1\n" : "#define SOFT_SHADOWS 0\n";
  defines += shadows ? "#define SHADOWS 1\n" : "#define SHADOWS 0\n";
  defines += calmWater ? "#define CALM_WATER 1\n" : "#define CALM_WATER 0\n";
  return "#version 330 core\n" + defines + a + b;
}

Vec3 Rgb3(Vec4 c) { return Vec3(c); }

// With fog on, the horizon melts into the fog colour so the far edge of the world has no seam.
Vec3 SkyHorizon(const SceneView& view) { return Rgb3(view.hasCamera && view.fog ? view.fogColor : kSkyHorizon); }

// A stable shade variation per object from where it stands, so a field of equal tiles or trees
// does not look copied.
float Variation(Vec3 p) {
  const float v = std::sin(std::floor(p.x * 2.0f) * 12.9898f + std::floor(p.z * 2.0f) * 78.233f) * 43758.5453f;
  return v - std::floor(v);
}

void Copy(float* out, Vec4 v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = v.w;
}

// The renderer's instance as the shaders want it, or false when it would not show at all.
bool MakeInstance(const MeshRenderer& r, InstanceData& out, float* radius = nullptr) {
  if (r.Color().a <= 0.001f) return false;
  const Mat4 model = r.transform().LocalToWorld() * engine::Trs(r.MeshOffset(), r.MeshRotation(), engine::kVecOne);
  Vec3 size = r.Size();
  float stretch = 0.0f;
  switch (r.Shape()) {
    case engine::PrimitiveShape::Plane: size.y = 1.0f; break;
    case engine::PrimitiveShape::Capsule: {
      // Keep the caps round: the halves take the width, the rest of the height goes between them.
      const float diameter = (size.x + size.z) * 0.5f;
      stretch = std::max(size.y - diameter, 0.0f) * 0.5f;
      size.y = std::min(size.y, diameter);
      break;
    }
    default: break;
  }
  const glm::mat3 linear(model);
  const float det = glm::determinant(linear) * size.x * size.y * size.z;
  if (!(std::abs(det) > 1e-12f)) return false;  // scaled away to nothing (or not a number)
  const glm::mat3 normal = glm::transpose(glm::inverse(linear));
  std::memcpy(out.model, glm::value_ptr(model), sizeof(out.model));
  std::memcpy(out.normalMatrix, glm::value_ptr(normal), sizeof(out.normalMatrix));
  Copy(out.size, Vec4(size, stretch));
  Copy(out.color, r.Color());
  Copy(out.detail, r.DetailColor());
  Copy(out.emission, Vec4(r.Emission(), Variation(Vec3(model[3]))));
  if (radius != nullptr) {
    // The unit shape fits a cube of edge 1; a capsule's halves move apart by the stretch.
    const Vec3 half = (glm::abs(Vec3(model[0])) * size.x + glm::abs(Vec3(model[1])) * (size.y + 2.0f * stretch) +
                       glm::abs(Vec3(model[2])) * size.z) * 0.5f;
    *radius = glm::length(half);
  }
  return true;
}

// The six planes of a view volume, pointing inwards.
struct Frustum {
  std::array<Vec4, 6> planes;
  static Frustum Of(const Mat4& m) {
    Frustum f;
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (Vec4& p : f.planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
    return f;
  }
  /// Whether a sphere reaches into the volume (may say yes for some spheres just outside it).
  bool Touches(Vec3 center, float radius) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
    return true;
  }
};

}  // namespace

engine::Result<std::unique_ptr<SceneRenderer>> SceneRenderer::Create(const RenderQuality& quality) {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  if (engine::Status s = renderer->Init(quality); !s) return engine::Error{s.ErrorMessage()};
  return renderer;
}

namespace {
const char* const kStyleNames[] = {"mesh (standard)", "mesh (tile)", "mesh (water)", "mesh (veins)", "mesh (unlit)"};
}  // namespace

Shader* SceneRenderer::MeshShader(int style) {
  Shader& shader = _meshShaders[style];
  if (shader.Id() != 0) return &shader;
  if (_styleTried[style]) return nullptr;
  _styleTried[style] = true;
  auto built = Shader::Build(kStyleNames[style],
                             Source(shaders::kInstanceInputs, shaders::kMeshVertex, style, _options.softShadows,
                                    _options.shadows, _options.calmWater),
                             Source(shaders::kMeshFragment, "", style, _options.softShadows, _options.shadows,
                                    _options.calmWater));
  if (!built) {
    _buildError = engine::Error{built.ErrorMessage()};
    return nullptr;
  }
  shader = std::move(built.Value());
  return &shader;
}

const GpuMesh& SceneRenderer::CameraMesh(int shape) const {
  // Only water moves a plane's corners: any other plane is the same one quad either way.
  const bool flat = _options.calmWater && shape == static_cast<int>(engine::PrimitiveShape::Plane);
  return _options.detail == MeshDetail::Full && !flat ? _meshes[shape] : _shadowMeshes[shape];
}

engine::Status SceneRenderer::SetQuality(const RenderQuality& quality) {
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (quality.softShadows != _options.softShadows || quality.shadows != _options.shadows ||
      quality.calmWater != _options.calmWater) {
    // The mesh programs are built again, with the other shadow lookup or water.
    for (int style = 0; style < kStyleCount; ++style) {
      _meshShaders[style] = Shader();
      _styleTried[style] = false;
    }
  }
  _options = quality;
  _options.msaaSamples = std::clamp(_options.msaaSamples, 1, std::max(1, static_cast<int>(maxSamples)));
  _options.shadowMapSize = std::clamp(_options.shadowMapSize, 256, 8192);
  _options.renderScale = std::clamp(_options.renderScale, 0.25f, 1.0f);
  if (_options.renderScale >= 1.0f) {
    _picture.Release();
    _pictureResolved.Release();
  }
  if (_options.detail == MeshDetail::Full && !_fullMeshes) {
    for (int shape = 0; shape < kPrimitiveCount; ++shape)
      _meshes[shape].Upload(GeneratePrimitive(static_cast<engine::PrimitiveShape>(shape), MeshDetail::Full));
    _fullMeshes = true;
  }
  _lastFrameShadows = false;
  _shadowDrawn = _shadowRead = 0;
  _drawnShadows.valid = false;
  if (!_options.shadows) {
    for (Framebuffer& map : _shadows) map.Release();
    return {};
  }
  FramebufferLayout shadow;
  shadow.width = shadow.height = _options.shadowMapSize;
  shadow.colorFormat = 0;
  shadow.depthTexture = true;
  if (!_options.lateShadows) _shadows[1].Release();
  for (int i = 0; i < (_options.lateShadows ? 2 : 1); ++i)
    if (engine::Status s = _shadows[i].Ensure(shadow); !s) return s;
  return {};
}

SceneRenderer::~SceneRenderer() {
  if (_instanceBuffer != 0) glDeleteBuffers(1, &_instanceBuffer);
  if (_fullscreenVao != 0) glDeleteVertexArrays(1, &_fullscreenVao);
  if (_fullscreenBuffer != 0) glDeleteBuffers(1, &_fullscreenBuffer);
}

engine::Status SceneRenderer::Init(const RenderQuality& quality) {
  for (int shape = 0; shape < kPrimitiveCount; ++shape)
    _shadowMeshes[shape].Upload(GeneratePrimitive(static_cast<engine::PrimitiveShape>(shape), MeshDetail::Coarse));
  glGenBuffers(1, &_instanceBuffer);
  // One triangle that covers the screen, for the sky and the outline rings; then the screen's
  // rectangle as a strip of two, for the stretched picture.
  glGenVertexArrays(1, &_fullscreenVao);
  glGenBuffers(1, &_fullscreenBuffer);
  glBindVertexArray(_fullscreenVao);
  glBindBuffer(GL_ARRAY_BUFFER, _fullscreenBuffer);
  const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);

  struct Program {
    Shader* target;
    const char* name;
    std::string vertex, fragment;
  };
  std::vector<Program> programs = {
      {&_depthShader, "depth", Source(shaders::kInstanceInputs, shaders::kDepthVertex),
       Source(shaders::kDepthFragment)},
      {&_skyShader, "sky", Source("#define AT_FAR_PLANE\n", shaders::kFullscreenVertex), Source(shaders::kSkyFragment)},
  };
  // The mesh programs come when first drawn (MeshShader): most frames use a few styles. The
  // outline's comes with the first outline: a program costs the first frame a compile.
  for (const Program& p : programs) {
    auto built = Shader::Build(p.name, p.vertex, p.fragment);
    if (!built) return engine::Error{built.ErrorMessage()};
    *p.target = std::move(built.Value());
  }
  return SetQuality(quality);
}

void SceneRenderer::CollectInstances(const SceneView& view, const std::vector<MeshRenderer*>& renderers) {
  _instances.clear();
  _batches.clear();
  _shadowBatches.clear();
  const Frustum camera = Frustum::Of(view.projection * view.view);
  const Frustum light = Frustum::Of(_lightViewProjection);
  // Opaque by mesh and style; shadow casters by mesh (the depth pass cares for nothing else).
  // The lists are kept from frame to frame so their storage is reused.
  auto& buckets = _buckets;
  auto& casters = _casterBuckets;
  auto& transparent = _transparentScratch;
  for (auto& bucket : buckets) bucket.clear();
  for (auto& bucket : casters) bucket.clear();
  transparent.clear();
  InstanceData data;
  float radius = 0.0f;
  for (const MeshRenderer* r : renderers) {
    if (!MakeInstance(*r, data, &radius)) continue;
    const int shape = static_cast<int>(r->Shape());
    const int style = static_cast<int>(r->Surface());
    const Vec3 center(data.model[12], data.model[13], data.model[14]);
    if (style == kWaterStyle) radius += 0.2f;  // the waves reach above the plane
    const bool seen = camera.Touches(center, radius);
    if (r->Color().a < 0.999f) {
      if (seen) transparent.push_back({glm::length(center - view.cameraPosition), shape, style, data});
      continue;
    }
    if (seen) buckets[shape * kStyleCount + style].push_back(data);
    const bool casts = _options.shadows && r->CastShadows() && style != kWaterStyle && style != kUnlitStyle;
    if (casts && light.Touches(center, radius)) casters[shape].push_back(data);
  }
  for (int shape = 0; shape < kPrimitiveCount; ++shape) {
    for (int style = 0; style < kStyleCount; ++style) {
      const auto& bucket = buckets[shape * kStyleCount + style];
      if (bucket.empty()) continue;
      _batches.push_back({shape, style, _instances.size(), static_cast<int>(bucket.size())});
      _instances.insert(_instances.end(), bucket.begin(), bucket.end());
    }
  }
  _stats.instances = static_cast<int>(_instances.size());
  for (int shape = 0; shape < kPrimitiveCount; ++shape) {
    if (casters[shape].empty()) continue;
    _shadowBatches.push_back({shape, 0, _instances.size(), static_cast<int>(casters[shape].size())});
    _instances.insert(_instances.end(), casters[shape].begin(), casters[shape].end());
    _stats.shadowCasters += static_cast<int>(casters[shape].size());
  }
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const TransparentInstance& a, const TransparentInstance& b) { return a.distance > b.distance; });
  _transparentFirst = _instances.size();
  _transparentShapes.clear();
  _transparentStyles.clear();
  for (const TransparentInstance& t : transparent) {
    _instances.push_back(t.data);
    _transparentShapes.push_back(t.shape);
    _transparentStyles.push_back(t.style);
  }
  _stats.instances += static_cast<int>(transparent.size());
  _stats.transparent = static_cast<int>(transparent.size());
}

void SceneRenderer::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  const size_t bytes = std::max<size_t>(_instances.size(), 1) * sizeof(InstanceData);
  // A fresh store each frame lets the driver keep the previous frame's data while it is in use.
  _instanceCapacity = std::max(_instanceCapacity, bytes);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
  if (!_instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_instances.size() * sizeof(InstanceData)),
                    _instances.data());
}

void SceneRenderer::DrawRange(int shape, size_t first, int count, bool coarse) {
  if (count <= 0) return;
  const GpuMesh& mesh = coarse ? _shadowMeshes[shape] : CameraMesh(shape);
  mesh.BindInstances(_instanceBuffer, first * sizeof(InstanceData));
  mesh.DrawInstanced(count);
  ++_stats.drawCalls;
}

void SceneRenderer::PrepareLight(const SceneView& view) {
  // The shadowed area follows the spot the camera looks at, sized to what it can see there.
  const Vec3 sun = SunDirection();
  Vec3 focus = view.cameraPosition + view.cameraForward * 20.0f;
  float reach = 20.0f;
  if (view.cameraForward.y < -0.05f) {
    reach = std::min(-view.cameraPosition.y / view.cameraForward.y, 90.0f);
    focus = view.cameraPosition + view.cameraForward * reach;
  }
  const float tanHalf = view.projection[1][1] != 0.0f ? 1.0f / view.projection[1][1] : 0.6f;
  const float radius = std::clamp(reach * tanHalf * 2.4f, 10.0f, 70.0f);
  const Vec3 up = std::abs(sun.y) > 0.99f ? engine::kVecForward : engine::kVecUp;
  Mat4 lightView = glm::lookAtLH(focus - sun * 100.0f, focus, up);
  // Move in whole texels so shadow edges don't crawl as the camera glides.
  const float texel = 2.0f * radius / static_cast<float>(_options.shadowMapSize);
  const glm::vec4 origin = lightView * glm::vec4(focus, 1.0f);
  const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
  lightView = glm::translate(Mat4(1.0f), Vec3(snapped - glm::vec2(origin), 0.0f)) * lightView;
  const Mat4 lightProjection = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.0f, 220.0f);
  _lightViewProjection = lightProjection * lightView;
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  _shadowMatrix = bias * _lightViewProjection;
  _shadowTexel = texel;
}

void SceneRenderer::ShadowPass(const SceneView& view, int index) {
  _shadowMatrices[index] = _shadowMatrix;
  _shadowTexels[index] = _shadowTexel;
  _shadows[index].Bind();
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  _depthShader.Use();
  _depthShader.Set("uViewProjection", _lightViewProjection);
  _depthShader.Set("uTime", view.time);
  _depthShader.Set("uMaskValue", Vec4(1.0f));
  _depthShader.Set("uStyle", 0);
  for (const Batch& b : _shadowBatches) DrawRange(b.shape, b.first, b.count, true);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

bool SceneRenderer::ShadowsAsDrawn() {
  DrawnShadows& drawn = _drawnShadows;
  const size_t first = _shadowBatches.empty() ? 0 : _shadowBatches.front().first;
  const size_t count = static_cast<size_t>(_stats.shadowCasters);
  const InstanceData* casters = _instances.data() + first;
  bool same = drawn.valid && drawn.light == _lightViewProjection && drawn.batches.size() == _shadowBatches.size() &&
              drawn.casters.size() == count &&
              (count == 0 || std::memcmp(drawn.casters.data(), casters, count * sizeof(InstanceData)) == 0);
  for (size_t i = 0; same && i < _shadowBatches.size(); ++i)
    same = drawn.batches[i] == std::pair(_shadowBatches[i].shape, _shadowBatches[i].count);
  if (same) return true;
  drawn.valid = true;
  drawn.light = _lightViewProjection;
  drawn.batches.clear();
  for (const Batch& b : _shadowBatches) drawn.batches.emplace_back(b.shape, b.count);
  drawn.casters.assign(casters, casters + count);
  return false;
}

// Whether any pixel's view ray goes up, or the sun's glow reaches below the horizon. If not, the
// sky shades every pixel the meshes left in its horizon colour, which the clear already gave them.
bool SceneRenderer::SkyAboveHorizon(const SceneView& view, const Mat4& inverseViewProjection) {
  const Vec3 towardsSun = -SunDirection();
  const float sunFlat = glm::length(engine::Vec2(towardsSun.x, towardsSun.z));
  // The glow's most below the horizon is at the horizon under the sun (an eighth of a shade).
  if (towardsSun.y <= 0.0f || 0.6f * std::pow(sunFlat, 200.0f) > 0.5f / 255.0f) return true;
  // The far plane's points are blends of its corners, and so are the rays' heights.
  for (int corner = 0; corner < 4; ++corner) {
    const Vec4 far = inverseViewProjection * Vec4(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, 1.0f, 1.0f);
    if (!(far.w > 0.0f) || far.y / far.w - view.cameraPosition.y >= 0.0f) return true;
  }
  return false;
}

void SceneRenderer::SkyPass(const SceneView& view) {
  const Mat4 inverseViewProjection = glm::inverse(view.projection * view.view);
  if (!SkyAboveHorizon(view, inverseViewProjection)) return;
  // After the opaque meshes, at the far plane: only the pixels they left are shaded.
  glDisable(GL_CULL_FACE);  // the full-screen triangle winds the other way
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  _skyShader.Use();
  _skyShader.Set("uInverseViewProjection", inverseViewProjection);
  _skyShader.Set("uCameraPosition", view.cameraPosition);
  _skyShader.Set("uSkyTop", Rgb3(kSkyTop));
  _skyShader.Set("uSkyHorizon", SkyHorizon(view));
  _skyShader.Set("uSunDirection", -SunDirection());
  glBindVertexArray(_fullscreenVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  ++_stats.drawCalls;
}

void SceneRenderer::SetSceneUniforms(Shader& shader, const SceneView& view) {
  shader.Use();
  shader.Set("uViewProjection", view.projection * view.view);
  shader.Set("uTime", view.time);
  shader.Set("uCameraPosition", view.cameraPosition);
  shader.Set("uSunDirection", -SunDirection());
  shader.Set("uSunColor", Rgb3(kSunlight) * 0.62f);
  shader.Set("uSkyAmbient", Vec3(0.66f, 0.72f, 0.82f));
  shader.Set("uGroundAmbient", Rgb3(kGroundBounce) * 0.7f);
  shader.Set("uShadowTint", Rgb3(kShadowTint) * 1.6f);
  shader.Set("uFogColor", view.fogColor);
  shader.Set("uFogOn", view.fog ? 1 : 0);
  shader.Set("uFog", engine::Vec2(view.fogStart, view.fogEnd));
  shader.Set("uShadowMatrix", _shadowMatrices[_shadowRead]);
  shader.Set("uShadowTexel", _shadowTexels[_shadowRead]);
  shader.Set("uShadowMap", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _shadows[_shadowRead].DepthTexture());
}

void SceneRenderer::OpaquePass(const SceneView& view) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  std::array<bool, kStyleCount> ready{};
  for (const Batch& b : _batches) {
    Shader* shader = MeshShader(b.style);
    if (shader == nullptr) continue;
    if (!ready[b.style]) {
      SetSceneUniforms(*shader, view);
      ready[b.style] = true;
    }
    shader->Use();
    shader->Set("uFaceted", IsFaceted(static_cast<engine::PrimitiveShape>(b.shape)) ? 1 : 0);
    DrawRange(b.shape, b.first, b.count);
  }
}

void SceneRenderer::TransparentPass(const SceneView& view) {
  if (_transparentShapes.empty()) return;
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  std::array<bool, kStyleCount> ready{};
  // Far to near; neighbours of the same mesh and style share a draw, which keeps their order.
  size_t i = 0;
  while (i < _transparentShapes.size()) {
    size_t j = i + 1;
    while (j < _transparentShapes.size() && _transparentShapes[j] == _transparentShapes[i] &&
           _transparentStyles[j] == _transparentStyles[i])
      ++j;
    const int style = _transparentStyles[i];
    if (Shader* shader = MeshShader(style)) {
      if (!ready[style]) {
        SetSceneUniforms(*shader, view);
        ready[style] = true;
      }
      shader->Use();
      shader->Set("uFaceted", IsFaceted(static_cast<engine::PrimitiveShape>(_transparentShapes[i])) ? 1 : 0);
      DrawRange(_transparentShapes[i], _transparentFirst + i, static_cast<int>(j - i));
    }
    i = j;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::CollectOutlines(const std::vector<OutlineRequest>& outlines, const SceneView& view, int width,
                                    int height) {
  _outlines.clear();
  const Mat4 viewProjection = view.projection * view.view;
  InstanceData data;
  for (const OutlineRequest& request : outlines) {
    PreparedOutline prepared;
    prepared.first = _instances.size();
    prepared.color = request.color;
    prepared.widthPixels = std::max(request.width, 0.0f) * static_cast<float>(height) / 960.0f;
    glm::vec2 low(1e9f), high(-1e9f);
    for (const MeshRenderer* r : request.renderers) {
      if (!MakeInstance(*r, data)) continue;
      _instances.push_back(data);
      prepared.shapes.push_back(static_cast<int>(r->Shape()));
      prepared.styles.push_back(static_cast<int>(r->Surface()));
      const MeshRenderer::Bounds bounds = r->WorldBounds();
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 sign(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
        const glm::vec4 clip = viewProjection * glm::vec4(bounds.center + bounds.extents * sign, 1.0f);
        if (clip.w <= 0.01f) {  // behind the camera: the ring may reach anywhere
          low = glm::vec2(-1.0f);
          high = glm::vec2(1.0f);
          continue;
        }
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
      }
    }
    if (prepared.shapes.empty()) continue;
    // Only the screen area around the shapes and their ring is touched.
    const int margin = static_cast<int>(std::ceil(prepared.widthPixels)) + 2;
    low = glm::clamp(low, glm::vec2(-1.0f), glm::vec2(1.0f));
    high = glm::clamp(high, glm::vec2(-1.0f), glm::vec2(1.0f));
    const int x0 = std::max(0, static_cast<int>((low.x * 0.5f + 0.5f) * static_cast<float>(width)) - margin);
    const int y0 = std::max(0, static_cast<int>((low.y * 0.5f + 0.5f) * static_cast<float>(height)) - margin);
    const int x1 = std::min(width, static_cast<int>((high.x * 0.5f + 0.5f) * static_cast<float>(width)) + margin);
    const int y1 = std::min(height, static_cast<int>((high.y * 0.5f + 0.5f) * static_cast<float>(height)) + margin);
    if (x1 <= x0 || y1 <= y0) continue;
    prepared.scissor = glm::ivec4(x0, y0, x1 - x0, y1 - y0);
    _outlines.push_back(std::move(prepared));
  }
}

void SceneRenderer::OutlinePass(const SceneView& view, const Framebuffer& target) {
  if (_outlines.empty()) return;
  if (_outlineShader.Id() == 0) {
    if (_outlineTried) return;
    _outlineTried = true;
    auto built = Shader::Build("outline", Source(shaders::kFullscreenVertex), Source(shaders::kOutlineFragment));
    if (!built) {
      _buildError = engine::Error{built.ErrorMessage()};
      return;
    }
    _outlineShader = std::move(built.Value());
  }
  FramebufferLayout layout;
  layout.width = target.Width();
  layout.height = target.Height();
  layout.colorFormat = GL_R8;
  layout.depth = false;
  if (!_mask.Ensure(layout)) return;
  const Mat4 viewProjection = view.projection * view.view;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  for (const PreparedOutline& outline : _outlines) {
    const glm::ivec4& box = outline.scissor;
    // The outlined shapes as a mask (seen through anything in front), then a ring around it.
    _mask.Bind();
    glScissor(box.x, box.y, box.z, box.w);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    _depthShader.Use();
    _depthShader.Set("uViewProjection", viewProjection);
    _depthShader.Set("uTime", view.time);
    _depthShader.Set("uMaskValue", Vec4(1.0f));
    for (size_t i = 0; i < outline.shapes.size(); ++i) {
      _depthShader.Set("uStyle", outline.styles[i]);
      DrawRange(outline.shapes[i], outline.first + i, 1);
    }
    target.Bind();
    glScissor(box.x, box.y, box.z, box.w);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);  // the full-screen triangle winds the other way
    _outlineShader.Use();
    _outlineShader.Set("uMask", 0);
    _outlineShader.Set("uColor", outline.color);
    _outlineShader.Set("uWidth", outline.widthPixels);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _mask.ColorTexture());
    glBindVertexArray(_fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    ++_stats.drawCalls;
    ++_stats.outlines;
    glDisable(GL_BLEND);
  }
  glDisable(GL_SCISSOR_TEST);
}

engine::Status SceneRenderer::Render(const SceneView& view, const std::vector<MeshRenderer*>& renderers,
                                     const std::vector<OutlineRequest>& outlines, const Framebuffer& window,
                                     const std::function<void()>& meanwhile) {
  // Below full scale the scene is drawn into a smaller picture of its own and stretched into
  // `window` at the end (a multisampled one resolved first: a blit that scales cannot resolve).
  // A multisampled `window` cannot take a stretched copy, so it is drawn into directly.
  const bool scaled = view.hasCamera && _options.renderScale < 1.0f && window.Samples() <= 1;
  if (scaled) {
    FramebufferLayout layout;
    layout.width = std::max(1, static_cast<int>(std::lround(window.Width() * _options.renderScale)));
    layout.height = std::max(1, static_cast<int>(std::lround(window.Height() * _options.renderScale)));
    layout.samples = _options.msaaSamples;
    if (engine::Status s = _picture.Ensure(layout); !s) return s;
    if (layout.samples > 1) {
      layout.samples = 1;
      layout.depth = false;
      if (engine::Status s = _pictureResolved.Ensure(layout); !s) return s;
    }
  }
  const Framebuffer& target = scaled ? _picture : window;
  _stats = {};
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the meshes wind outward in a left-handed world (see primitive_mesh.h)
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  if (view.hasCamera) {
    PrepareLight(view);
    CollectInstances(view, renderers);
    CollectOutlines(outlines, view, target.Width(), target.Height());
    UploadInstances();
    if (_options.shadows && ShadowsAsDrawn()) {
      // The map last drawn is this frame's own: nothing to wait for, nothing to draw.
      _shadowRead = _shadowDrawn;
    } else if (_options.shadows) {
      // Late shadows read the map the previous frame drew (finished by now) while this frame's
      // fills the other one, so the picture need not wait for it; the first frame reads its own.
      const int draw = _options.lateShadows && _lastFrameShadows ? 1 - _shadowDrawn : _shadowDrawn;
      _shadowRead = _options.lateShadows && _lastFrameShadows ? _shadowDrawn : draw;
      ShadowPass(view, draw);
      _shadowDrawn = draw;
      _lastFrameShadows = _options.lateShadows;
      _stats.shadowMapDrawn = true;
    }
  } else {
    _lastFrameShadows = false;
    _drawnShadows.valid = false;
  }
  target.Bind();
  // The sky's horizon colour: where the sky pass has nothing brighter to add it is skipped.
  const Vec3 horizon = SkyHorizon(view);
  glClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
  glDepthMask(GL_TRUE);
  // Nothing to draw in depth without a camera: the colour alone, as a bare window clears.
  glClear(view.hasCamera ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
  if (view.hasCamera) {
    OpaquePass(view);
    SkyPass(view);
    TransparentPass(view);
    OutlinePass(view, target);
  }
  RestoreState();
  const Framebuffer* source = &_picture;
  const bool stretch = scaled && StretchReady();
  if (stretch) {
    if (_picture.Samples() > 1) {
      _picture.BlitColorTo(_pictureResolved.Id(), _pictureResolved.Width(), _pictureResolved.Height());
      source = &_pictureResolved;
    }
    ++_stats.drawCalls;  // the stretch, counted before `meanwhile` reads the stats
  }
  if (meanwhile) {
    // The picture goes to the driver's threads now; the stretch would wait for them to finish it.
    if (stretch) glFlush();
    meanwhile();
  }
  if (stretch) StretchPass(*source, window);
  window.Bind();
  if (!_buildError) return _buildError;
  return {};
}

bool SceneRenderer::StretchReady() {
  if (_stretchShader.Id() != 0) return true;
  if (_stretchTried) return false;
  _stretchTried = true;
  auto built = Shader::Build("stretch", Source(shaders::kStretchVertex), Source(shaders::kStretchFragment));
  if (!built) {
    _buildError = engine::Error{built.ErrorMessage()};
    return false;
  }
  _stretchShader = std::move(built.Value());
  return true;
}

void SceneRenderer::StretchPass(const Framebuffer& source, const Framebuffer& target) {
  target.Bind();
  _stretchShader.Use();
  _stretchShader.Set("uPicture", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.ColorTexture());
  glBindVertexArray(_fullscreenVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 3, 4);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::RestoreState() {
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace render
