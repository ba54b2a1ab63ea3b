#pragma once
// Dear ImGui for the window: its context, the SDL and OpenGL3 backends, and the game's fonts
// (DejaVu Sans in a few atlas sizes, so text of any size is drawn from a glyph at least as big).

#include <vector>

#include "engine/core/result.h"

struct SDL_Window;
union SDL_Event;
struct ImFont;

namespace render {

class ImGuiLayer {
 public:
  ImGuiLayer() = default;
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  engine::Status Init(SDL_Window* window, void* glContext);
  /// Hands an event to ImGui; true when ImGui wants it for itself (typing into a field,
  /// pointer over an ImGui window).
  bool ProcessEvent(const SDL_Event& event);
  void BeginFrame();
  /// Draws what the frame built into the bound framebuffer.
  void EndFrame();

  /// The bold game font whose atlas size best serves text of `pixels` height.
  ImFont* GameFont(float pixels) const;
  /// The plain font of the developer windows.
  ImFont* ToolFont() const { return _toolFont; }

 private:
  void AddFonts();
  void UploadFonts();

  bool _initialized = false;
  unsigned int _fontTexture = 0;  // the glyph atlas, one channel
  bool _inFrame = false;
  ImFont* _toolFont = nullptr;
  std::vector<ImFont*> _gameFonts;  // smallest first
};

}  // namespace render
