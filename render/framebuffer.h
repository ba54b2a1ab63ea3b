#pragma once
// An offscreen framebuffer: a colour and/or depth attachment, multisampled or not. Sampled
// attachments are textures; multisampled ones are renderbuffers, resolved by Blit.

#include "engine/core/result.h"
#include "render/gl.h"

namespace render {

struct FramebufferLayout {
  int width = 1;
  int height = 1;
  int samples = 1;               // above 1: multisampled renderbuffers
  GLenum colorFormat = GL_RGBA8; // 0: no colour attachment
  bool depth = true;
  bool depthTexture = false;     // a sampled depth texture with comparison (shadow maps)
};

class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  /// (Re)creates the attachments when the layout differs from the current one.
  engine::Status Ensure(const FramebufferLayout& layout);
  /// Stands for the window's own framebuffer (id 0, which the window sized), releasing any
  /// attachments of its own.
  void UseWindow(int width, int height);
  bool IsWindow() const { return _fbo == 0 && _layout.width > 0; }
  void Release();
  void Bind() const;
  GLuint Id() const { return _fbo; }
  GLuint ColorTexture() const { return _colorTexture; }
  GLuint DepthTexture() const { return _depthTexture; }
  int Width() const { return _layout.width; }
  int Height() const { return _layout.height; }
  int Samples() const { return _layout.samples; }
  /// Copies (and resolves) the colour into `target` (0: the window), same size.
  void BlitColorTo(GLuint target, int width, int height) const;

 private:
  FramebufferLayout _layout{0, 0, 0, 0, false, false};
  GLuint _fbo = 0, _colorTexture = 0, _colorBuffer = 0, _depthTexture = 0, _depthBuffer = 0;
};

}  // namespace render
