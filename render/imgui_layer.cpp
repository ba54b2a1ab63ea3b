/*
 * Runs ImGui in an SDL window and draws its output with OpenGL calls of its own. Init creates the
 * context, the shader and the GL objects, then builds the font atlas and uploads it as a
 * one-channel texture. In a frame, BeginFrame opens ImGui's frame, FinishFrame closes it and
 * builds the draw lists, and EndFrame draws them, finishing first if that is still to be done;
 * _inFrame and _built carry this state between the calls. Drawing puts the surrounding GL state
 * back afterwards, and reads large plain shapes through a cheaper, unfiltered sampler than glyphs.
 */
#include "render/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "render/gl.h"

namespace render {


namespace {

// Searched in this order; the first folder that holds the file wins.
constexpr const char* kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu",
                                        "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"};
// Ascending, because GameFont takes the first size that is large enough.
constexpr float kGameFontSizes[] = {20.0f, 40.0f, 80.0f};
// The game's own texts are plain ASCII; the accented letters would double the atlas (and what
// it costs to build, upload and hold) for glyphs it never shows. The tool font keeps them.
constexpr ImWchar kGameGlyphs[] = {0x0020, 0x007E, 0};

// ImGui's OpenGL3 backend's program for GLSL 3.30, its attributes at fixed places.
constexpr const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 Position;
layout(location = 1) in vec2 UV;
layout(location = 2) in vec4 Color;
uniform mat4 ProjMtx;
out vec2 Frag_UV;
out vec4 Frag_Color;
void main() {
  Frag_UV = UV;
  Frag_Color = Color;
  gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";
// The font texture reads as white with the coverage in alpha, so a glyph keeps its vertex color
// and only its alpha is scaled. Shapes sample a fully covered texel and come out in their plain
// vertex color.
constexpr const char* kFragmentSource = R"(#version 330 core
uniform sampler2D Texture;
in vec2 Frag_UV;
in vec4 Frag_Color;
out vec4 Out_Color;
void main() { Out_Color = Frag_Color * texture(Texture, Frag_UV.st); }
)";

// The whole file in memory from ImGui's allocator, and its size; null when it cannot be read.
std::pair<void*, int> ReadFile(const std::string& path) {
  // With an error code, a missing file is reported here instead of thrown as an exception.
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  // The 64 MiB limit also keeps the size within the int that is returned.
  if (error || !in || size == 0 || size > (64u << 20)) return {nullptr, 0};
  void* bytes = ImGui::MemAlloc(static_cast<size_t>(size));
  if (!in.read(static_cast<char*>(bytes), static_cast<std::streamsize>(size))) {
    ImGui::MemFree(bytes);
    return {nullptr, 0};
  }
  return {bytes, static_cast<int>(size)};
}

// Returns an empty string when no folder has the file. A folder that cannot be looked into counts
// as not having it, since the error code overload does not throw.
std::string FindFont(const char* file) {
  for (const char* folder : kFontFolders) {
    std::filesystem::path path = std::filesystem::path(folder) / file;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path.string();
  }
  return {};
}

void ApplyStyle() {
  ImGuiStyle& style = ImGui::GetStyle();
  // The preset writes the whole color table, so it has to come before the single colors set below.
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = 8.0f;
  style.FrameRounding = 6.0f;
  style.GrabRounding = 6.0f;
  style.WindowBorderSize = 0.0f;
  style.WindowPadding = ImVec2(10, 8);
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.12f, 0.16f, 0.24f, 0.88f);
  style.Colors[ImGuiCol_TitleBgActive] = ImVec4(0.15f, 0.35f, 0.72f, 1.0f);
  style.Colors[ImGuiCol_Button] = ImVec4(0.24f, 0.55f, 1.0f, 0.85f);
  style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.34f, 0.62f, 1.0f, 1.0f);
}

}  // namespace

// Needs the GL context still current. It also cleans up after an Init that failed at the shader,
// which is why each GL name is checked before it is deleted.
ImGuiLayer::~ImGuiLayer() {
  if (!_initialized) return;
  if (_fontTexture != 0) glDeleteTextures(1, &_fontTexture);
  if (_vao != 0) glDeleteVertexArrays(1, &_vao);
  if (_vertexBuffer != 0) glDeleteBuffers(1, &_vertexBuffer);
  if (_indexBuffer != 0) glDeleteBuffers(1, &_indexBuffer);
  if (_solidSampler != 0) glDeleteSamplers(1, &_solidSampler);
  ImGui::GetIO().BackendRendererName = nullptr;
  // Has to come before DestroyContext: the atlas frees the font data it is marked as owning, and
  // these bytes are shared between several of its fonts.
  ReleaseFontFiles();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

engine::Status ImGuiLayer::Init(SDL_Window* window, void* glContext) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the game
  io.LogFilename = nullptr;
  ApplyStyle();

  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    ImGui::DestroyContext();
    return engine::Error{"ImGui's SDL backend did not start"};
  }
  // Set before the steps that can still fail, so that the destructor then shuts down the SDL
  // backend and the context. The failure above has already destroyed the context and leaves this
  // false.
  _initialized = true;
  if (engine::Status s = CreateDeviceObjects(); !s) return s;
  // Only registers the fonts; UploadFonts rasterizes them, so a font added after it would be
  // missing from the texture.
  AddFonts();
  UploadFonts();
  return {};
}

engine::Status ImGuiLayer::CreateDeviceObjects() {
  auto built = Shader::Build("imgui", kVertexSource, kFragmentSource);
  if (!built) return engine::Error{built.ErrorMessage()};
  _shader = std::move(built.Value());
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vertexBuffer);
  glGenBuffers(1, &_indexBuffer);
  // A sampler bound to a texture unit overrides the filtering of the texture itself. That lets
  // DrawCommand read the one font texture either way, without changing its parameters between
  // draws.
  glGenSamplers(1, &_solidSampler);
  glSamplerParameteri(_solidSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(_solidSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(_solidSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(_solidSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "bridgefall_opengl3";
  // Lets ImGui put more vertices in one list than a 16-bit index can reach: it then gives commands
  // a VtxOffset, which DrawCommand adds to the base vertex.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // drawn with a base vertex
  return {};
}

// Registers one tool font and three sizes of the game font, the latter from the bold file or,
// without one, from the regular file. A file that is absent or cannot be read yields no font, and
// the fallbacks at the end fill the gap.
void ImGuiLayer::AddFonts() {
  ImGuiIO& io = ImGui::GetIO();
  const std::string regular = FindFont("DejaVuSans.ttf");
  const std::string bold = FindFont("DejaVuSans-Bold.ttf");
  // Each file read once for all its sizes, and lent to the atlas as its own so that it takes
  // no copy per size; ReleaseFontFiles takes them back before the atlas could free them.
  auto add = [&io](std::pair<void*, int> file, const std::string& path, float size, ImFontConfig config,
                   const ImWchar* glyphs) -> ImFont* {
    if (file.first == nullptr) return nullptr;
    config.FontDataOwnedByAtlas = true;
    std::snprintf(config.Name, sizeof config.Name, "%s, %.0fpx", std::filesystem::path(path).filename().c_str(), size);
    return io.Fonts->AddFontFromMemoryTTF(file.first, file.second, size, &config, glyphs);
  };
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  std::pair<void*, int> file{nullptr, 0};
  if (!regular.empty()) {
    file = ReadFile(regular);
    if (file.first != nullptr) _fontFiles.push_back(file.first);
    _toolFont = add(file, regular, 16.0f, config, io.Fonts->GetGlyphRangesDefault());
  }
  const std::string& gameFile = bold.empty() ? regular : bold;
  if (!gameFile.empty()) {
    // Without a bold file, `file` still holds the regular one's bytes from above. They are used
    // again and not recorded twice in _fontFiles, which would free them twice.
    if (!bold.empty()) {
      file = ReadFile(bold);
      if (file.first != nullptr) _fontFiles.push_back(file.first);
    }
    for (float size : kGameFontSizes) {
      // Sub-pixel placement is for small glyphs; without it the big sizes take half the atlas,
      // which is built, uploaded and faulted in before the first frame shows.
      ImFontConfig sized = config;
      // Of the sizes above, 20 keeps the horizontal oversampling of 2, while 40 and 80 drop to 1.
      if (size >= 40.0f) sized.OversampleH = 1;
      if (ImFont* font = add(file, gameFile, size, sized, kGameGlyphs)) _gameFonts.push_back(font);
    }
  }
  if (_toolFont == nullptr) {
    engine::Log::Warning("window: DejaVu Sans not found (package fonts-dejavu-core); using ImGui's own font");
    _toolFont = io.Fonts->AddFontDefault();
  }
  // GameFont falls back to the last entry, so the list must not stay empty.
  if (_gameFonts.empty()) _gameFonts.push_back(_toolFont);
  io.FontDefault = _toolFont;
}

void ImGuiLayer::UploadFonts() {
  // One channel, read as white with that coverage: a quarter of the memory of the RGBA copy
  // ImGui's backend makes, and no copy kept here once the driver has it.
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // This request builds the atlas. The pixels remain the atlas's property and are valid until
  // ClearTexData below.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glGenTextures(1, &_fontTexture);
  glBindTexture(GL_TEXTURE_2D, _fontTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The shader sees red, green and blue as 1 and the stored byte as alpha: 255 reads as (1, 1, 1,
  // 1), 0 as (1, 1, 1, 0).
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  // Rows are packed at one byte per texel. With an alignment of 4, a row of 510 texels would be
  // read as 512 bytes and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  glBindTexture(GL_TEXTURE_2D, 0);
  // ImGui hands this value back in each command that uses the atlas, and DrawCommand compares it
  // with _fontTexture.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(_fontTexture)));
  // Drops the pixels only; the glyph metrics and TexUvWhitePixel, which DrawCommand reads, stay.
  io.Fonts->ClearTexData();
  ReleaseFontFiles();
}

// Runs after the upload and again from the destructor. The second run finds the flags cleared and
// the list empty, so nothing is freed twice.
void ImGuiLayer::ReleaseFontFiles() {
  // Kept by the atlas only to be built again, which it never is here. Files it read itself
  // (ImGui's own font) it owns; ours go below, once each.
  for (ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
    // Fonts made from one file share its bytes, one config per size. Those bytes are skipped here,
    // as freeing them per config would free the bold file three times.
    if (config.FontDataOwnedByAtlas && std::find(_fontFiles.begin(), _fontFiles.end(), config.FontData) == _fontFiles.end())
      ImGui::MemFree(config.FontData);
    config.FontData = nullptr;
    config.FontDataSize = 0;
    config.FontDataOwnedByAtlas = false;
  }
  for (void* file : _fontFiles) ImGui::MemFree(file);
  _fontFiles.clear();
}

// Passes the event to ImGui and returns true when ImGui claims that kind of input, so the caller
// can keep it from the game. The claim flags are set by ImGui::NewFrame, so they reflect the
// latest frame begun. Events other than keyboard, text and mouse input return false.
bool ImGuiLayer::ProcessEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION: return io.WantCaptureMouse;
    default: return false;
  }
}

// The SDL backend goes first: it sets the display size and the time step that ImGui::NewFrame
// works with. Each frame begun has to be finished before the next begins.
void ImGuiLayer::BeginFrame() {
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  _inFrame = true;
}

// Builds the draw lists without drawing them, so ImGui's frame can be closed well before EndFrame.
// A second call in the same frame does nothing.
void ImGuiLayer::FinishFrame() {
  if (!_inFrame) return;
  _inFrame = false;
  ImGui::Render();
  _built = true;
}

void ImGuiLayer::EndFrame() {
  FinishFrame();
  if (!_built) return;
  // Cleared so that one built frame is drawn once, even if EndFrame is called again.
  _built = false;
  RenderDrawData();
}

// Runs before the first command, and again when a command asks for the state to be reset after a
// callback has changed it. It expects texture unit 0 to be active and ImGui's draw data to exist.
void ImGuiLayer::SetupRenderState(int width, int height) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own source factor of 1 so that an opaque target stays opaque: 0.5 drawn over 1
  // gives 0.5 + 1 * 0.5 = 1, where the color factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glDisable(GL_PRIMITIVE_RESTART);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glViewport(0, 0, width, height);
  const ImDrawData& data = *ImGui::GetDrawData();
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // Maps ImGui's coordinates, with y pointing down, to clip space, with y pointing up. For a
  // display of 800 x 600 at (0, 0), y = 0 gives 1 and y = 600 gives 600 * 2 / -600 + 1 = -1; x
  // runs from -1 to 1. The last four values are the translation.
  const engine::Mat4 projection(2.0f / (r - l), 0.0f, 0.0f, 0.0f,  //
                                0.0f, 2.0f / (t - b), 0.0f, 0.0f,  //
                                0.0f, 0.0f, -1.0f, 0.0f,           //
                                (r + l) / (l - r), (t + b) / (b - t), 0.0f, 1.0f);
  _shader.Use();
  _shader.Set("Texture", 0);
  _shader.Set("ProjMtx", projection);
  glBindSampler(0, 0);
  // Before the element buffer, whose binding is stored in the vertex array.
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  // The pointers start at byte 0 of the shared buffer; the base vertex of each draw selects the
  // list.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
  // Normalized: the color bytes 0 to 255 arrive in the shader as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
}

void ImGuiLayer::RenderDrawData() {
  const ImDrawData* data = ImGui::GetDrawData();
  // Display size times scale gives framebuffer pixels: 800 x 600 at scale 2 is 1600 x 1200. With
  // no area, as when minimized, it returns before touching any GL state.
  const int width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  const int height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  if (width <= 0 || height <= 0) return;

  // What the draws change, to put back after them.
  GLint lastActiveTexture, lastProgram, lastTexture, lastSampler, lastArrayBuffer, lastVertexArray;
  // Read before unit 0 is selected, since the texture and sampler queries below answer for the
  // active unit.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &lastActiveTexture);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_CURRENT_PROGRAM, &lastProgram);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
  glGetIntegerv(GL_SAMPLER_BINDING, &lastSampler);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &lastArrayBuffer);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &lastVertexArray);
  GLint lastPolygonMode[2], lastViewport[4], lastScissor[4];
  glGetIntegerv(GL_POLYGON_MODE, lastPolygonMode);
  glGetIntegerv(GL_VIEWPORT, lastViewport);
  glGetIntegerv(GL_SCISSOR_BOX, lastScissor);
  GLint lastSrcRgb, lastDstRgb, lastSrcAlpha, lastDstAlpha, lastEquationRgb, lastEquationAlpha;
  glGetIntegerv(GL_BLEND_SRC_RGB, &lastSrcRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &lastDstRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &lastSrcAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &lastDstAlpha);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &lastEquationRgb);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &lastEquationAlpha);
  const GLboolean lastBlend = glIsEnabled(GL_BLEND), lastCull = glIsEnabled(GL_CULL_FACE),
                  lastDepth = glIsEnabled(GL_DEPTH_TEST), lastStencil = glIsEnabled(GL_STENCIL_TEST),
                  lastScissorTest = glIsEnabled(GL_SCISSOR_TEST), lastRestart = glIsEnabled(GL_PRIMITIVE_RESTART);

  SetupRenderState(width, height);
  const ImVec2 clipOffset = data->DisplayPos;
  const ImVec2 clipScale = data->FramebufferScale;
  // Every list in one fresh store of each buffer: writing a later list over the one before
  // would make the driver wait until the earlier draws had read it.
  GLsizeiptr vertexTotal = 0, indexTotal = 0;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    vertexTotal += static_cast<GLsizeiptr>(data->CmdLists[n]->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert));
    indexTotal += static_cast<GLsizeiptr>(data->CmdLists[n]->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx));
  }
  // The store sizes only grow, to the largest frame so far, so most frames ask for the same size
  // again. Passing no data gives the buffer new storage while earlier draws can go on reading the
  // old.
  _vertexBytes = std::max(_vertexBytes, vertexTotal);
  _indexBytes = std::max(_indexBytes, indexTotal);
  glBufferData(GL_ARRAY_BUFFER, _vertexBytes, nullptr, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, _indexBytes, nullptr, GL_STREAM_DRAW);
  GLsizeiptr vertexAt = 0, indexAt = 0;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const auto vertexBytes = static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert));
    const auto indexBytes = static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx));
    if (vertexBytes > 0) glBufferSubData(GL_ARRAY_BUFFER, vertexAt, vertexBytes, list->VtxBuffer.Data);
    if (indexBytes > 0) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, indexAt, indexBytes, list->IdxBuffer.Data);
    // Indices count from the start of their own list, so each list needs its place in the shared
    // buffer. After a list of 100 vertices, the next has firstVertex 100. Both positions are taken
    // before the advance below.
    const auto firstVertex = static_cast<GLint>(vertexAt / static_cast<GLsizeiptr>(sizeof(ImDrawVert)));
    const auto firstIndexByte = static_cast<size_t>(indexAt);
    vertexAt += vertexBytes;
    indexAt += indexBytes;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback != nullptr) {
        // This is a marker value and not a function, so it must be compared and never called.
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) SetupRenderState(width, height);
        else cmd.UserCallback(list, &cmd);
        continue;
      }
      const ImVec2 clipMin((cmd.ClipRect.x - clipOffset.x) * clipScale.x, (cmd.ClipRect.y - clipOffset.y) * clipScale.y);
      const ImVec2 clipMax((cmd.ClipRect.z - clipOffset.x) * clipScale.x, (cmd.ClipRect.w - clipOffset.y) * clipScale.y);
      if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) continue;
      // GL measures the scissor box from the bottom edge, ImGui from the top. With a height of
      // 600, a clip from y = 100 to y = 250 becomes a box at 600 - 250 = 350 that is 150 high.
      glScissor(static_cast<int>(clipMin.x), static_cast<int>(static_cast<float>(height) - clipMax.y),
                static_cast<int>(clipMax.x - clipMin.x), static_cast<int>(clipMax.y - clipMin.y));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      DrawCommand(*list, cmd, firstIndexByte, firstVertex);
    }
  }

  glUseProgram(static_cast<GLuint>(lastProgram));
  // Texture and sampler go back while unit 0 is still active, before the caller's unit is selected
  // again.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
  glBindSampler(0, static_cast<GLuint>(lastSampler));
  glActiveTexture(static_cast<GLenum>(lastActiveTexture));
  // Brings its element buffer binding back with it, which is why that one is not saved separately.
  glBindVertexArray(static_cast<GLuint>(lastVertexArray));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(lastArrayBuffer));
  glBlendEquationSeparate(static_cast<GLenum>(lastEquationRgb), static_cast<GLenum>(lastEquationAlpha));
  glBlendFuncSeparate(static_cast<GLenum>(lastSrcRgb), static_cast<GLenum>(lastDstRgb), static_cast<GLenum>(lastSrcAlpha),
                      static_cast<GLenum>(lastDstAlpha));
  auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  restore(GL_BLEND, lastBlend);
  restore(GL_CULL_FACE, lastCull);
  restore(GL_DEPTH_TEST, lastDepth);
  restore(GL_STENCIL_TEST, lastStencil);
  restore(GL_SCISSOR_TEST, lastScissorTest);
  restore(GL_PRIMITIVE_RESTART, lastRestart);
  glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(lastPolygonMode[0]));
  glViewport(lastViewport[0], lastViewport[1], lastViewport[2], lastViewport[3]);
  glScissor(lastScissor[0], lastScissor[1], lastScissor[2], lastScissor[3]);
}

// A command's triangles in their order, in runs: the shapes' (every corner on the atlas's white
// texel) read through the unfiltered sampler, the rest (glyphs, textured lines) filtered. A run of
// shapes too small to pay for a draw of its own goes with the filtered ones, where it looks the same.
void ImGuiLayer::DrawCommand(const ImDrawList& list, const ImDrawCmd& cmd, size_t firstIndexByte, int firstVertex) {
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  // `from` and `to` count indices within the command, and an empty range draws nothing, so callers
  // need not check. With IdxOffset 30, `from` 6 and 2-byte indices, the draw starts (30 + 6) * 2 =
  // 72 bytes after the list's first index.
  auto draw = [&](unsigned from, unsigned to, bool solid) {
    if (to <= from) return;
    glBindSampler(0, solid ? _solidSampler : 0);
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(to - from), indexType,
                             reinterpret_cast<void*>(firstIndexByte + (cmd.IdxOffset + from) * sizeof(ImDrawIdx)),
                             firstVertex + static_cast<GLint>(cmd.VtxOffset));
  };
  const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
  // The white texel has a meaning only in the font atlas, so a command with another texture is
  // drawn whole, with that texture's own filtering.
  if (texture != _fontTexture || _solidSampler == 0) {
    draw(0, cmd.ElemCount, false);
    return;
  }
  // Below this many pixels a run of shapes saves less than its draw costs.
  constexpr float kSolidRunPixels = 4096.0f;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  const ImDrawIdx* indices = list.IdxBuffer.Data + cmd.IdxOffset;
  const ImDrawVert* vertices = list.VtxBuffer.Data + cmd.VtxOffset;
  // Exact comparison works because ImGui copies this very coordinate into the corners of plain
  // shapes.
  auto onWhite = [&](ImDrawIdx i) { return vertices[i].uv.x == white.x && vertices[i].uv.y == white.y; };
  unsigned pending = 0;  // where the filtered run not drawn yet starts
  unsigned i = 0;
  while (i + 2 < cmd.ElemCount) {
    if (!(onWhite(indices[i]) && onWhite(indices[i + 1]) && onWhite(indices[i + 2]))) {
      i += 3;
      continue;
    }
    const unsigned start = i;
    float area = 0.0f;
    for (; i + 2 < cmd.ElemCount && onWhite(indices[i]) && onWhite(indices[i + 1]) && onWhite(indices[i + 2]); i += 3) {
      const ImVec2 a = vertices[indices[i]].pos, b = vertices[indices[i + 1]].pos, c = vertices[indices[i + 2]].pos;
      // Half the cross product of two edges, made positive for either winding: corners (0, 0),
      // (100, 0) and (0, 100) give 5000, enough for a draw of its own.
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    // `pending` stays where it was, so the small run joins the filtered range around it; `i` is
    // already past the run, so the loop moves on.
    if (area < kSolidRunPixels) continue;
    // What lies before the run is drawn first, because blending depends on the order. With glyphs
    // at indices 0 to 5, a large shape at 6 to 17 and glyphs at 18 to 29, the draws are [0, 6)
    // filtered, [6, 18) unfiltered and, after the loop, [18, 30) filtered.
    draw(pending, start, false);
    draw(start, i, true);
    pending = i;
  }
  draw(pending, cmd.ElemCount, false);
}

// Takes the smallest font that reaches 90% of the wanted size, so a font is stretched a little
// before the next one is used: 44 needs 39.6 and gets the 40 font, 45 needs 40.5 and gets the 80
// one. Beyond the largest, the last font is returned.
ImFont* ImGuiLayer::GameFont(float pixels) const {
  for (ImFont* font : _gameFonts)
    if (font->FontSize >= pixels * 0.9f) return font;
  return _gameFonts.back();
}

}  // namespace render
