#pragma once
// Dear ImGui for the window: its context, ImGui's SDL backend for input, our own drawing of
// its draw lists, and the game's fonts (DejaVu Sans in a few atlas sizes, so text of any size is
// drawn from a glyph at least as big).
//
// The drawing is that of ImGui's OpenGL3 backend (the same program, state and draws, and the
// state it changes put back), with its program built by render::Shader, so a start that finds
// it in the program cache compiles no shader at all (see render/shader.h).

#include <vector>

#include "engine/core/result.h"
#include "render/shader.h"

struct SDL_Window;
union SDL_Event;
struct ImFont;
struct ImDrawList;
struct ImDrawCmd;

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
  /// Ends the frame's building: its draw lists are complete (CPU work only, no OpenGL).
  void FinishFrame();
  /// Draws what the frame built into the bound framebuffer (finishing it first if need be).
  void EndFrame();

  /// The bold game font whose atlas size best serves text of `pixels` height.
  ImFont* GameFont(float pixels) const;
  /// The plain font of the developer windows.
  ImFont* ToolFont() const { return _toolFont; }

 private:
  void AddFonts();
  void UploadFonts();
  void ReleaseFontFiles();
  engine::Status CreateDeviceObjects();
  void RenderDrawData();
  void DrawCommand(const ImDrawList& list, const ImDrawCmd& cmd, size_t firstIndexByte, int firstVertex);
  void SetupRenderState(int width, int height);

  bool _initialized = false;
  unsigned int _fontTexture = 0;  // the glyph atlas, one channel
  // Reads the atlas without filtering, for the shapes: they take its one white texel at its
  // centre, where a filtered read gives the same, at a third of a software renderer's cost.
  unsigned int _solidSampler = 0;
  std::vector<void*> _fontFiles;  // read by AddFonts, lent to the atlas until UploadFonts
  Shader _shader;
  unsigned int _vao = 0, _vertexBuffer = 0, _indexBuffer = 0;
  long _vertexBytes = 0, _indexBytes = 0;  // what the buffers hold room for
  bool _inFrame = false;
  bool _built = false;  // finished, not drawn yet
  ImFont* _toolFont = nullptr;
  std::vector<ImFont*> _gameFonts;  // smallest first
};

}  // namespace render
