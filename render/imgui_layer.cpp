#include "render/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <filesystem>

#include "engine/core/log.h"
#include "render/gl.h"

namespace render {

namespace {

constexpr const char* kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu",
                                        "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"};
constexpr float kGameFontSizes[] = {20.0f, 40.0f, 80.0f};
// The game's own texts are plain ASCII; the accented letters would double the atlas (and what
// it costs to build, upload and hold) for glyphs it never shows. The tool font keeps them.
constexpr ImWchar kGameGlyphs[] = {0x0020, 0x007E, 0};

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

ImGuiLayer::~ImGuiLayer() {
  if (!_initialized) return;
  if (_fontTexture != 0) glDeleteTextures(1, &_fontTexture);
  ImGui_ImplOpenGL3_Shutdown();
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
  if (!ImGui_ImplOpenGL3_Init("#version 330 core") || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return engine::Error{"ImGui's OpenGL backend did not start"};
  }
  _initialized = true;
  // The backend made its own font texture (of ImGui's small built-in font, as no font was added
  // yet), four bytes a texel; ours replaces it.
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts->Clear();
  AddFonts();
  UploadFonts();
  return {};
}

void ImGuiLayer::AddFonts() {
  ImGuiIO& io = ImGui::GetIO();
  const std::string regular = FindFont("DejaVuSans.ttf");
  const std::string bold = FindFont("DejaVuSans-Bold.ttf");
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  if (!regular.empty()) {
    _toolFont = io.Fonts->AddFontFromFileTTF(regular.c_str(), 16.0f, &config, io.Fonts->GetGlyphRangesDefault());
  }
  const std::string& gameFile = bold.empty() ? regular : bold;
  if (!gameFile.empty()) {
    for (float size : kGameFontSizes) {
      // Sub-pixel placement is for small glyphs; without it the big sizes take half the atlas,
      // which is built, uploaded and faulted in before the first frame shows.
      ImFontConfig sized = config;
      if (size >= 40.0f) sized.OversampleH = 1;
      if (ImFont* font = io.Fonts->AddFontFromFileTTF(gameFile.c_str(), size, &sized, kGameGlyphs))
        _gameFonts.push_back(font);
    }
  }
  if (_toolFont == nullptr) {
    engine::Log::Warning("window: DejaVu Sans not found (package fonts-dejavu-core); using ImGui's own font");
    _toolFont = io.Fonts->AddFontDefault();
  }
  if (_gameFonts.empty()) _gameFonts.push_back(_toolFont);
  io.FontDefault = _toolFont;
}

void ImGuiLayer::UploadFonts() {
  // One channel, read as white with that coverage: a quarter of the memory of the RGBA copy
  // ImGui's backend makes, and no copy kept here once the driver has it.
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glGenTextures(1, &_fontTexture);
  glBindTexture(GL_TEXTURE_2D, _fontTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(_fontTexture)));
  io.Fonts->ClearTexData();
}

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

void ImGuiLayer::BeginFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  _inFrame = true;
}

void ImGuiLayer::EndFrame() {
  if (!_inFrame) return;
  _inFrame = false;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

ImFont* ImGuiLayer::GameFont(float pixels) const {
  for (ImFont* font : _gameFonts)
    if (font->FontSize >= pixels * 0.9f) return font;
  return _gameFonts.back();
}

}  // namespace render
