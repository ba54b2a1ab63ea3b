/*
 * Owns one OpenGL framebuffer and its attachments, or stands in for the window's own framebuffer
 * under id 0. Ensure builds the attachments for a requested layout and keeps them while the layout
 * stays the same; UseWindow drops them and records just a size. Bind and BlitColorTo then work
 * alike for both kinds. All calls, the destructor included, need the GL context current.
 */
#include "render/framebuffer.h"

#include <string>

namespace render {

namespace {
bool SameLayout(const FramebufferLayout& a, const FramebufferLayout& b) {
  return a.width == b.width && a.height == b.height && a.samples == b.samples && a.colorFormat == b.colorFormat &&
         a.depth == b.depth && a.depthTexture == b.depthTexture;
}
}  // namespace

Framebuffer::~Framebuffer() { Release(); }

void Framebuffer::Release() {
  if (_colorTexture != 0) glDeleteTextures(1, &_colorTexture);
  if (_depthTexture != 0) glDeleteTextures(1, &_depthTexture);
  if (_colorBuffer != 0) glDeleteRenderbuffers(1, &_colorBuffer);
  if (_depthBuffer != 0) glDeleteRenderbuffers(1, &_depthBuffer);
  if (_fbo != 0) glDeleteFramebuffers(1, &_fbo);
  // Zeroing the ids makes a second Release harmless. The zero width below makes IsWindow false,
  // which tells a released framebuffer from one standing for the window, as both have id 0.
  _fbo = _colorTexture = _colorBuffer = _depthTexture = _depthBuffer = 0;
  _layout = FramebufferLayout{0, 0, 0, 0, false, false};
}

engine::Status Framebuffer::Ensure(const FramebufferLayout& layout) {
  // The id is tested too: after UseWindow the recorded layout may match although no attachments
  // exist.
  if (_fbo != 0 && SameLayout(layout, _layout)) return {};
  Release();
  _layout = layout;
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  const bool multisampled = layout.samples > 1;
  if (layout.colorFormat != 0) {
    if (multisampled) {
      glGenRenderbuffers(1, &_colorBuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, layout.samples, layout.colorFormat, layout.width, layout.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
    } else {
      glGenTextures(1, &_colorTexture);
      glBindTexture(GL_TEXTURE_2D, _colorTexture);
      if (layout.colorFormat == GL_RGBA8) {
        // Unsized, in the window's byte order: Mesa then stores it as BGRA, which its software
        // renderer copies into the window by a fast path (RGBA order takes the general one).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layout.width, layout.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout.colorFormat), layout.width, layout.height, 0,
                     layout.colorFormat == GL_R8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);
    }
  } else {
    // With no colour attachment, drawing and reading colour are switched off, as some drivers
    // otherwise report a depth-only framebuffer as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  if (layout.depthTexture) {
    glGenTextures(1, &_depthTexture);
    glBindTexture(GL_TEXTURE_2D, _depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, layout.width, layout.height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    // Only level 0 is allocated, and GL's default minifying filter expects mipmaps, so without
    // this the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling through a shadow sampler returns the result of "reference <= stored depth" instead
    // of the depth itself: 0.4 against a stored 0.5 passes as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depthTexture, 0);
  } else if (layout.depth) {
    glGenRenderbuffers(1, &_depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
    if (multisampled)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, layout.samples, GL_DEPTH_COMPONENT24, layout.width, layout.height);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, layout.width, layout.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
  }
  // The check looks at the bound framebuffer, so it comes before the unbinding. A failed one is
  // released, which makes the next Ensure try again instead of taking the layout as already built.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return engine::Error{"offscreen framebuffer incomplete (status 0x" + std::to_string(status) + ")"};
  }
  return {};
}

void Framebuffer::UseWindow(int width, int height) {
  Release();
  // The default layout has one sample, so readers of a window target do not try to resolve it.
  _layout = FramebufferLayout{};
  _layout.width = width;
  _layout.height = height;
}

void Framebuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  // The viewport is set with each bind because GL keeps it apart from the framebuffer; a smaller
  // target drawn before would otherwise leave its own.
  glViewport(0, 0, _layout.width, _layout.height);
}

void Framebuffer::BlitColorTo(GLuint target, int width, int height) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  // Equal sizes copy pixel for pixel; other sizes are smoothed. A multisampled source must have
  // equal sizes, as GL refuses to resolve and scale in one blit.
  glBlitFramebuffer(0, 0, _layout.width, _layout.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    _layout.width == width && _layout.height == height ? GL_NEAREST : GL_LINEAR);
  // Leaves `target` bound for both reading and drawing, not the framebuffer that was bound before.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace render
