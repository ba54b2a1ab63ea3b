#pragma once
// Draws the 3D scene into a framebuffer: the sun's shadow map, the sky, every opaque mesh
// renderer as one instanced draw per mesh and surface style, the transparent ones back to front,
// then the outline rings. Needs a current OpenGL 3.3 core context.
//
// It draws straight into the target (which needs a depth buffer, and carries the antialiasing
// samples), so the picture is copied once at most, by whoever shows it. Each mesh program is
// built the first time something of its surface style is drawn. The OpenGL state it changes is
// put back as OpenGL starts (front faces counter-clockwise, no culling, depth test, blending or
// scissor, program 0); the target stays bound.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/view/mesh_renderer.h"
#include "render/framebuffer.h"
#include "render/gpu_mesh.h"
#include "render/render_quality.h"
#include "render/shader.h"

namespace render {

// The renderer's own sky and light: a clear day. The fog colour a scene sets replaces the horizon.
inline constexpr engine::Vec4 kSkyTop = engine::Rgb(0x6ec3f5);
inline constexpr engine::Vec4 kSkyHorizon = engine::Rgb(0xd4eefb);
inline constexpr engine::Vec4 kSunlight = engine::Rgb(0xfff3dc);
inline constexpr engine::Vec4 kGroundBounce = engine::Rgb(0x8c9a6c);
inline constexpr engine::Vec4 kShadowTint = engine::Rgb(0x4a5a8c);

/// What the scene is seen through this frame.
struct SceneView {
  bool hasCamera = false;
  engine::Mat4 view{1.0f};
  engine::Mat4 projection{1.0f};
  engine::Vec3 cameraPosition{0.0f};
  engine::Vec3 cameraForward{0.0f, 0.0f, 1.0f};
  /// Linear fog between these distances from the camera.
  bool fog = false;
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
  engine::Vec4 fogColor = kSkyHorizon;
  /// Seconds that drive water and other idle motion.
  float time = 0.0f;
};

/// Renderers to ring with one outline colour and width (pixels at the 960-pixel-high reference).
struct OutlineRequest {
  std::vector<const engine::MeshRenderer*> renderers;
  engine::Vec4 color = engine::Rgb(0xfff27a);
  float width = 4.0f;
};

struct SceneStats {
  int drawCalls = 0;
  int instances = 0;
  int shadowCasters = 0;
  /// Whether this frame drew a shadow map (none when the casters and the light were as in the
  /// map drawn last).
  bool shadowMapDrawn = false;
  int transparent = 0;
  int outlines = 0;
};

class SceneRenderer {
 public:
  static engine::Result<std::unique_ptr<SceneRenderer>> Create(const RenderQuality& quality);
  ~SceneRenderer();

  /// Renders into `target` (its whole area, which it clears), through a smaller picture below
  /// full RenderQuality::renderScale: that one is stretched over `target` by a draw, and
  /// `target` is left bound, so what is drawn next (the UI) joins the same pass over its pixels.
  /// `renderers` are drawn as they are posed now. `meanwhile` (if any) runs once the picture is
  /// handed to the driver and before it is stretched, with the frame's Stats complete: CPU work
  /// there overlaps a software renderer's drawing of the picture. It must not call OpenGL or
  /// change this renderer.
  engine::Status Render(const SceneView& view, const std::vector<engine::MeshRenderer*>& renderers,
                        const std::vector<OutlineRequest>& outlines, const Framebuffer& target,
                        const std::function<void()>& meanwhile = {});
  const SceneStats& Stats() const { return _stats; }

  /// The quality in use: as asked, the samples clamped to what the driver offers.
  const RenderQuality& Quality() const { return _options; }
  engine::Status SetQuality(const RenderQuality& quality);

 private:
  struct Batch {
    int shape;
    int style;
    size_t first;   // index of the first instance in _instances
    int count;
  };

  SceneRenderer() = default;
  engine::Status Init(const RenderQuality& quality);
  /// The program of a surface style, built on first use (null when it does not build).
  Shader* MeshShader(int style);
  const GpuMesh& CameraMesh(int shape) const;
  void CollectInstances(const SceneView& view, const std::vector<engine::MeshRenderer*>& renderers);
  void UploadInstances();
  void PrepareLight(const SceneView& view);
  /// This frame's shadow map, into _shadows[index].
  void ShadowPass(const SceneView& view, int index);
  void SkyPass(const SceneView& view);
  static bool SkyAboveHorizon(const SceneView& view, const engine::Mat4& inverseViewProjection);
  void OpaquePass(const SceneView& view);
  void TransparentPass(const SceneView& view);
  void CollectOutlines(const std::vector<OutlineRequest>& outlines, const SceneView& view, int width, int height);
  void OutlinePass(const SceneView& view, const Framebuffer& target);
  /// Builds the stretch's program on first use; false when it does not build.
  bool StretchReady();
  /// The smaller picture drawn over the whole of `target`, which is left bound.
  void StretchPass(const Framebuffer& source, const Framebuffer& target);
  void SetSceneUniforms(Shader& shader, const SceneView& view);
  void RestoreState();
  /// `coarse`: with the shadow map's meshes.
  void DrawRange(int shape, size_t first, int count, bool coarse = false);

  struct PreparedOutline {
    size_t first = 0;  // its instances in _instances
    std::vector<int> shapes, styles;
    engine::Vec4 color{1.0f};
    float widthPixels = 0.0f;
    glm::ivec4 scissor{0};
  };

  struct TransparentInstance {
    float distance;  // from the camera
    int shape, style;
    InstanceData data;
  };

  RenderQuality _options;
  std::array<GpuMesh, kPrimitiveCount> _meshes, _shadowMeshes;  // full (uploaded when used), coarse
  bool _fullMeshes = false;
  static constexpr int kStyleCount = 5;
  std::array<Shader, kStyleCount> _meshShaders;  // one per surface style, Id 0 until built
  std::array<bool, kStyleCount> _styleTried{};
  engine::Status _buildError;
  Shader _depthShader, _skyShader, _outlineShader;  // the outline's built on first use
  bool _outlineTried = false;
  Shader _stretchShader;  // built with the first picture below full scale
  bool _stretchTried = false;
  // The sun's shadow maps: one, or with late shadows two in turn, one drawn while the other,
  // drawn the frame before, is read. Each keeps the light it was drawn with.
  std::array<Framebuffer, 2> _shadows;
  std::array<engine::Mat4, 2> _shadowMatrices{engine::Mat4(1.0f), engine::Mat4(1.0f)};
  std::array<float, 2> _shadowTexels{0.05f, 0.05f};
  int _shadowDrawn = 0, _shadowRead = 0;
  bool _lastFrameShadows = false;  // _shadows[_shadowDrawn] holds a map of an earlier frame
  // What _shadows[_shadowDrawn] was drawn from: its light and its casters by mesh. A frame that
  // would draw the same (a still scene: paused, a menu over the level) reads it instead.
  struct DrawnShadows {
    bool valid = false;
    engine::Mat4 light{1.0f};
    std::vector<std::pair<int, int>> batches;  // shape, count
    std::vector<InstanceData> casters;
  } _drawnShadows;
  /// Whether this frame's casters and light are those of _drawnShadows; if not, they become it.
  bool ShadowsAsDrawn();
  Framebuffer _mask;
  Framebuffer _picture, _pictureResolved;  // the scene below full scale, and resolved
  GLuint _instanceBuffer = 0;
  size_t _instanceCapacity = 0;
  GLuint _fullscreenVao = 0;  // the full-screen triangle
  GLuint _fullscreenBuffer = 0;

  // This frame's instances: opaque batches, shadow casters, transparent (far to near), outline masks.
  std::vector<PreparedOutline> _outlines;
  std::vector<InstanceData> _instances;
  std::array<std::vector<InstanceData>, kPrimitiveCount * kStyleCount> _buckets;
  std::array<std::vector<InstanceData>, kPrimitiveCount> _casterBuckets;
  std::vector<TransparentInstance> _transparentScratch;
  std::vector<Batch> _batches;        // what the camera sees
  std::vector<Batch> _shadowBatches;  // what casts into the shadowed area
  size_t _transparentFirst = 0;
  std::vector<int> _transparentShapes, _transparentStyles;
  engine::Mat4 _shadowMatrix{1.0f};
  engine::Mat4 _lightViewProjection{1.0f};
  float _shadowTexel = 0.05f;
  SceneStats _stats;
};

}  // namespace render
