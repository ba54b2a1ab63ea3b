/*
 * Runs the game's window from three runtime phases: Input polls SDL events and feeds the game,
 * AfterPhysicsStep notes the time, and Render draws and shows the frame. A frame goes from the
 * scene renderer through the UI and the panels into one picture, which is then copied to the
 * window unless it was drawn there directly. Open builds the parts in the order they depend on
 * each other and registers the phases last; the destructor unregisters them first. The state
 * shared between phases lives in Impl, whose address the handlers hold.
 */
#include "render/game_window.h"

#include <SDL.h>
#include <imgui.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/audio_output.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/core/settings.h"
#include "engine/input/input_system.h"
#include "engine/input/joystick.h"
#include "engine/ui/ui_system.h"
#include "engine/view/camera.h"
#include "engine/view/device_feedback.h"
#include "engine/view/display_options.h"
#include "engine/view/mesh_renderer.h"
#include "engine/view/outline.h"
#include "engine/view/render_settings.h"
#include "render/audio_device.h"
#include "render/dev_overlay.h"
#include "render/framebuffer.h"
#include "render/gl.h"
#include "render/imgui_layer.h"
#include "render/scene_renderer.h"
#include "render/sdl_input.h"
#include "render/shader.h"
#include "render/ui_painter.h"

namespace render {

namespace {
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The finished picture, top row first, opaque as the window shows it. A multisampled picture is
// resolved into `resolved` first.
Image ReadFrame(const Framebuffer& picture, Framebuffer& resolved) {
  Image image;
  // Nothing has been drawn yet, or the picture was released: the caller gets an empty image.
  if (picture.Id() == 0 && !picture.IsWindow()) return image;
  const Framebuffer* source = &picture;
  if (picture.Samples() > 1) {
    // glReadPixels cannot read a multisampled framebuffer, so a single-sampled copy of the same
    // size is made. It needs no depth.
    FramebufferLayout layout;
    layout.width = picture.Width();
    layout.height = picture.Height();
    layout.depth = false;
    if (!resolved.Ensure(layout)) return image;
    picture.BlitColorTo(resolved.Id(), layout.width, layout.height);
    source = &resolved;
  }
  const Framebuffer& frame = *source;
  image.width = frame.Width();
  image.height = frame.Height();
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(image.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.Id());
  // Id 0 has a front and a back buffer; the frame just drawn is in the back one until the swap.
  if (frame.IsWindow()) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  image.pixels.resize(bottomUp.size());
  // GL returns the bottom row first, so rows are copied in reverse: in a picture 3 rows high,
  // output row 0 comes from row 2 of the buffer.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(bottomUp.data() + row * static_cast<size_t>(image.height - 1 - y), row,
                image.pixels.data() + row * static_cast<size_t>(y));
  // Blending leaves arbitrary alpha in the picture, which would show as holes in a saved PNG.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}
}  // namespace

struct GameWindow::Impl {
  engine::Runtime* runtime = nullptr;
  // Declared before everything that owns GL objects, because members are destroyed in reverse and
  // those objects need the window's context.
  std::unique_ptr<Window> window;
  std::unique_ptr<AudioDevice> audio;
  // Opened at the second frame, not before the first: SDL's audio start costs a start from
  // several to tens of milliseconds. What plays meanwhile waits in the mixer from its start.
  bool audioPending = false;
  int renders = 0;
  bool rememberPlacement = false;  // a window the player placed, not one of a given size
  std::unique_ptr<SceneRenderer> scene;
  ImGuiLayer imgui;
  DevOverlay overlay;
  UiPainter painter;
  SdlInput input;
  // The finished picture (3D view, UI, developer windows) when it is drawn offscreen (samples, or
  // WindowOptions::keepFrames), kept until the next frame for screenshots; the window gets it by
  // the frame's one full-screen copy. Otherwise the picture is drawn straight into the window.
  Framebuffer frame;
  Framebuffer windowTarget;  // the window itself, when the picture is drawn straight into it
  // Points at `frame` or `windowTarget` in this same object, so an Impl must stay where it was
  // allocated.
  const Framebuffer* picture = &frame;  // where the last frame was drawn
  mutable Framebuffer resolved;  // a multisampled picture resolved for reading
  bool keepFrames = false;
  std::string rendererName;
  // The player's graphics choice last put into effect (DisplayOptions), so a change is seen.
  engine::GraphicsQuality graphics = engine::GraphicsQuality::Auto;
  std::vector<std::pair<int, std::function<void()>>> panels;
  // Ids count up and are not reused, so an old id cannot remove a newer panel.
  int nextPanel = 1;
  std::vector<int> handlers;
  engine::Subscription rumbles;
  bool screenshotRequested = false;
  bool feedInput = true;
  std::string runRecording;
  int screenshotCount = 0;
  // Set when a frame cannot be drawn and not cleared again: drawing stops, while input and sound
  // go on.
  bool failed = false;

  FrameInfo info;
  Clock::time_point frameStart{}, inputEnd{}, physicsEnd{};
  bool physicsRan = false;

  void Input();
  void Render();
  void HandleKey(const SDL_KeyboardEvent& key);
  void BuildView(SceneView& view, engine::Camera*& camera) const;
  std::vector<OutlineRequest> CollectOutlines() const;
  void DrawUi(engine::Camera* camera, int height);
  void DrawFrameRate();
  void FollowGraphicsChoice();
  void SavePlacement();
  void OnRumble(const engine::RumbleRequest& rumble);
  void TakeF12Screenshot();
};

// Times the last frame, then passes the waiting events to ImGui, the game and the window's own
// keys, in that order. Everything that later handlers of this frame read about input and size is
// set here.
void GameWindow::Impl::Input() {
  const Clock::time_point now = Clock::now();
  // The first call has no earlier start to measure from.
  if (frameStart != Clock::time_point{}) {
    const double ms = Milliseconds(frameStart, now);
    info.frameMilliseconds = ms;
    const double fps = ms > 0 ? 1000.0 / ms : 0.0;
    // A running average, so the figure can be read: at 60 fps, one frame of 50 ms (20 fps) moves
    // it to 56. The first value is taken whole.
    info.framesPerSecond = info.framesPerSecond == 0 ? fps : info.framesPerSecond * 0.9 + fps * 0.1;
  }
  frameStart = now;
  physicsRan = false;

  engine::InputSystem& game = engine::InputSystem::Get();
  int width = 0, height = 0, points = 0, pointsHigh = 0;
  window->DrawableSize(width, height);
  SDL_GetWindowSize(window->Handle(), &points, &pointsHigh);
  // SDL reports the mouse in points but the game works in pixels. A window 1280 points wide with
  // 2560 pixels gives 2; with no width the factor stays 1.
  const float pixelsPerPoint = points > 0 ? static_cast<float>(width) / static_cast<float>(points) : 1.0f;
  engine::Screen::SetSize(width, height);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // ImGui gets each event even when the game is not fed, so the developer windows keep working
    // during such runs.
    const bool imguiWants = imgui.ProcessEvent(event);
    if (feedInput) input.Handle(event, imguiWants, game, width, height, pixelsPerPoint);
    switch (event.type) {
      case SDL_QUIT:
        SavePlacement();
        runtime->RequestQuit();
        break;
      case SDL_KEYDOWN:
        // Key repeats are dropped, or holding F3 or F11 would toggle back and forth.
        if (!imguiWants && event.key.repeat == 0) HandleKey(event.key);
        break;
      default: break;
    }
  }
  if (feedInput) input.FeedGamepad(game);
  // Also the start of the physics time, which therefore includes whatever runs between this
  // handler and the last physics step.
  inputEnd = Clock::now();
}

void GameWindow::Impl::HandleKey(const SDL_KeyboardEvent& key) {
  switch (key.keysym.sym) {
    case SDLK_F3: overlay.SetVisible(!overlay.Visible()); break;
    case SDLK_F11: window->SetFullscreen(!window->Fullscreen()); break;
    case SDLK_F12: screenshotRequested = true; break;
    default: break;
  }
}

// Fills in what the scene renderer needs for one frame. Without a usable main camera, `camera`
// comes back null and `hasCamera` keeps its default; Render then collects no outlines and draws no
// health bars.
void GameWindow::Impl::BuildView(SceneView& view, engine::Camera*& camera) const {
  view.time = static_cast<float>(runtime->UnscaledTime());
  if (const auto* settings = runtime->FindService<engine::RenderSettings>()) {
    view.fog = settings->Fog();
    view.fogStart = settings->FogStartDistance();
    view.fogEnd = settings->FogEndDistance();
    view.fogColor = settings->FogColor();
  }
  camera = engine::Camera::Main();
  if (camera == nullptr || !camera->IsActiveAndEnabled()) {
    camera = nullptr;
    return;
  }
  // A shake moves only the picture, never the camera object the game sees.
  engine::Vec3 shake(0.0f);
  if (const auto* feedback = runtime->FindService<engine::DeviceFeedback>()) shake = feedback->PictureOffset();
  view.hasCamera = true;
  // Moving the world by -shake is the same as moving the camera by +shake, which is why the
  // position below adds it. Both must use the same offset, or effects that depend on the camera
  // position would drift from the picture.
  view.view = camera->ViewMatrix() * glm::translate(engine::Mat4(1.0f), -shake);
  view.projection = camera->ProjectionMatrix();
  view.cameraPosition = camera->transform().Position() + shake;
  view.cameraForward = camera->transform().Forward();
}

// Gathers the outlines to draw, one request per Outline with its active mesh renderers. The
// requests hold plain pointers into the scene, so they are good for the current frame only.
std::vector<OutlineRequest> GameWindow::Impl::CollectOutlines() const {
  std::vector<OutlineRequest> requests;
  for (engine::Outline* outline : engine::FindObjectsOfType<engine::Outline>()) {
    if (!outline->IsShown() || outline->Width() <= 0.0f) continue;
    OutlineRequest request;
    request.color = outline->Color();
    request.width = outline->Width();
    for (engine::MeshRenderer* r : outline->gameObject().GetComponentsInChildren<engine::MeshRenderer>())
      if (r->IsActiveAndEnabled()) request.renderers.push_back(r);
    if (!request.renderers.empty()) requests.push_back(std::move(request));
  }
  return requests;
}

void GameWindow::Impl::DrawUi(engine::Camera* camera, int height) {
  // Converts drawable pixels to ImGui's units: a display 720 units high over 1440 pixels gives
  // 0.5. Render has already turned away a height of 0.
  const float pixelsToDraw = ImGui::GetIO().DisplaySize.y / static_cast<float>(height);
  // The background list lies beneath all ImGui windows, so panels cover the game's UI. Within the
  // list, later items cover earlier ones: health bars, then UI, then joysticks.
  painter.Begin(ImGui::GetBackgroundDrawList(), &imgui, static_cast<float>(height), pixelsToDraw);
  if (camera != nullptr) painter.DrawHealthBars(*camera);
  if (auto* ui = runtime->FindService<engine::UiSystem>())
    for (const engine::UiDrawItem& item : ui->BuildDrawList()) painter.Draw(item);
  for (const engine::Joystick* joystick : engine::FindObjectsOfType<engine::Joystick>()) painter.DrawJoystick(*joystick);
}

void GameWindow::Impl::DrawFrameRate() {
  const auto* options = runtime->FindService<engine::DisplayOptions>();
  // The developer overlay already shows the rate, so the two are not drawn together.
  if (options == nullptr || !options->FrameRateOverlay() || overlay.Visible()) return;
  const std::string text = std::to_string(static_cast<int>(info.framesPerSecond + 0.5)) + " FPS";
  ImFont* font = imgui.ToolFont();
  const float size = font != nullptr ? font->FontSize : ImGui::GetFontSize();
  const ImVec2 at(8.0f, ImGui::GetIO().DisplaySize.y - size - 8.0f);
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  // A dark copy one unit down and right keeps the white text readable on bright scenes.
  draw->AddText(font, size, ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, 200), text.c_str());
  draw->AddText(font, size, at, IM_COL32(255, 255, 255, 255), text.c_str());
}

void GameWindow::Impl::FollowGraphicsChoice() {
  const auto* options = runtime->FindService<engine::DisplayOptions>();
  if (options == nullptr || options->Graphics() == graphics) return;
  // Stored before the quality is applied, so a choice that fails is logged once and not tried
  // again each frame.
  graphics = options->Graphics();
  if (engine::Status s = scene->SetQuality(QualityFor(graphics, rendererName)); !s)
    engine::Log::Error("window: ", s.ErrorMessage());
}

void GameWindow::Impl::SavePlacement() {
  // A fullscreen or minimised window has no placement worth restoring; the last one saved stays.
  if (!rememberPlacement || window->Fullscreen() || window->Minimized()) return;
  const WindowPlacement p = window->Placement();
  if (p.width <= 0 || p.height <= 0) return;
  engine::Prefs& prefs = runtime->GetPrefs();
  engine::settings::kWindowX.Set(prefs, p.x);
  engine::settings::kWindowY.Set(prefs, p.y);
  engine::settings::kWindowWidth.Set(prefs, p.width);
  engine::settings::kWindowHeight.Set(prefs, p.height);
}

void GameWindow::Impl::OnRumble(const engine::RumbleRequest& rumble) {
  input.Rumble(rumble.lowFrequency, rumble.highFrequency, static_cast<int>(rumble.duration * 1000.0f));
}

// Draws and shows one frame. The sound is pumped before any early return, and the picture is
// chosen before the scene is drawn, since the scene, the UI, the panels and the screenshot all use
// it.
void GameWindow::Impl::Render() {
  // `renders` is 0 at the first call, so the device opens at the second. Once it has been tried,
  // the count stands still and a failed open is not repeated.
  if (audioPending && renders++ > 0) {
    audioPending = false;
    audio = AudioDevice::Open();
  }
  if (audio) audio->Pump(engine::AudioOutput::Get());  // minimised too: the sound goes on
  if (failed) return;
  const Clock::time_point renderStart = Clock::now();
  // Without a step this frame, `physicsEnd` is left from an earlier one and the difference would
  // be negative.
  info.physicsMilliseconds = physicsRan ? Milliseconds(inputEnd, physicsEnd) : 0.0;

  int width = 0, height = 0;
  window->DrawableSize(width, height);
  // A requested screenshot stays pending until a frame is drawn again.
  if (width <= 0 || height <= 0) return;  // minimised
  engine::Screen::SetSize(width, height);
  FollowGraphicsChoice();
  // Offscreen only where it must be: samples to resolve, depth (the window has none) for a scene
  // drawn at full scale, or frames kept for Capture. Below full scale the scene renderer keeps
  // the samples and the depth in its smaller picture.
  const RenderQuality& quality = scene->Quality();
  // At scale 0.5 with 4 samples, this picture gets 1 sample and goes straight to the window unless
  // frames are kept. At scale 1 it is always offscreen, whatever the samples.
  const bool scaled = quality.renderScale < 1.0f;
  const int samples = scaled ? 1 : quality.msaaSamples;
  const bool offscreen = keepFrames || !scaled;
  if (offscreen) {
    FramebufferLayout layout;
    layout.width = width;
    layout.height = height;
    layout.samples = samples;
    layout.depth = true;
    if (engine::Status s = frame.Ensure(layout); !s) {
      engine::Log::Error("window: ", s.ErrorMessage());
      failed = true;
      return;
    }
    picture = &frame;
  } else {
    // Frees the offscreen attachments, which direct drawing does not use; a later switch back
    // makes Ensure build them again.
    frame.Release();
    windowTarget.UseWindow(width, height);
    picture = &windowTarget;
  }
  const Framebuffer& target = *picture;

  SceneView view;
  engine::Camera* camera = nullptr;
  BuildView(view, camera);
  const std::vector<OutlineRequest> outlines = view.hasCamera ? CollectOutlines() : std::vector<OutlineRequest>{};
  // The UI's own draw lists are built while the driver draws the 3D picture; the panels come
  // after, as they may change the window (and its renderer).
  auto buildUi = [&] {
    imgui.BeginFrame();
    DrawUi(camera, height);
    info.objects = runtime->GetScene().ObjectCount();
    info.drawCalls = scene->Stats().drawCalls;
    info.instances = scene->Stats().instances;
    info.shadowMapDrawn = scene->Stats().shadowMapDrawn;
    overlay.Draw(info, scene->Stats());
    DrawFrameRate();
  };
  if (engine::Status s = scene->Render(view, engine::MeshRenderer::Enabled(), outlines, target, buildUi); !s) {
    engine::Log::Error("window: ", s.ErrorMessage());
    failed = true;
    return;
  }

  const auto drawing = panels;  // a panel may add or remove panels while it draws
  // The copy means that a panel added now first draws next frame, and one removed now may still
  // draw in this one.
  for (const auto& panel : drawing) panel.second();
  // The scene or a panel may have left another framebuffer bound, and ImGui's triangles go to
  // whichever is bound.
  target.Bind();
  imgui.EndFrame();

  // Taken after ImGui is drawn, so the panels are in it, and before the swap, after which the
  // window's back buffer has no defined content.
  if (screenshotRequested) {
    screenshotRequested = false;
    TakeF12Screenshot();
  }
  if (offscreen) frame.BlitColorTo(0, width, height);
  window->Swap();
  // Includes the swap, and so any wait for the display. The overlay is drawn earlier and therefore
  // shows the previous frame's value.
  info.renderMilliseconds = Milliseconds(renderStart, Clock::now());
}

void GameWindow::Impl::TakeF12Screenshot() {
  const std::filesystem::path folder =
      runtime->Options().saveDir.empty() ? std::filesystem::current_path() : runtime->Options().saveDir;
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  // The counter keeps two screenshots taken within the same second from overwriting each other.
  const std::filesystem::path path =
      folder / ("screenshot-" + std::string(stamp) + "-" + std::to_string(++screenshotCount) + ".png");
  if (engine::Status s = WritePng(ReadFrame(*picture, resolved), path); !s)
    engine::Log::Error("screenshot: ", s.ErrorMessage());
  else
    engine::Log::Info("screenshot: ", path.string(),
                      runRecording.empty() ? std::string() : "; this run's recording: " + runRecording);
}

// --- GameWindow -----------------------------------------------------------------------------

GameWindow::GameWindow(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

// Builds the window, scene renderer and ImGui in turn, each needing the one before. Every step
// that can fail comes before the handlers are registered, so an error return destroys the Impl
// with no callback left pointing at it.
engine::Result<std::unique_ptr<GameWindow>> GameWindow::Open(engine::Runtime& runtime, const WindowOptions& given) {
  auto impl = std::make_unique<Impl>();
  impl->runtime = &runtime;
  WindowOptions options = given;
  // A placement given by the caller wins over the stored one, and a stored one counts only if both
  // its sizes are positive.
  if (options.fitDisplay && !options.remembered) {
    const engine::Prefs& prefs = runtime.GetPrefs();
    namespace settings = engine::settings;
    const WindowPlacement saved{settings::kWindowX.Get(prefs), settings::kWindowY.Get(prefs),
                                settings::kWindowWidth.Get(prefs), settings::kWindowHeight.Get(prefs)};
    if (saved.width > 0 && saved.height > 0) options.remembered = saved;
  }
  impl->rememberPlacement = options.fitDisplay;
  impl->keepFrames = options.keepFrames;
  impl->feedInput = options.feedInput;
  impl->runRecording = options.runRecording;
  auto window = Window::Open(options);
  if (!window) return engine::Error{window.ErrorMessage()};
  impl->window = std::move(window.Value());
  // Needs the GL context that Window::Open made. The name goes into the choice of quality below.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  impl->rendererName = renderer != nullptr ? renderer : "";
  // The player's stored choice from the first frame on (the game puts it into DisplayOptions
  // only when its scene starts); a quality given in the options stands until the choice changes.
  impl->graphics = static_cast<engine::GraphicsQuality>(engine::settings::kGraphics.Get(runtime.GetPrefs()));
  runtime.GetService<engine::DisplayOptions>().SetGraphics(impl->graphics);
  const RenderQuality quality = options.quality.value_or(QualityFor(impl->graphics, impl->rendererName));
  Shader::UseProgramCache(options.programCache.value_or(Shader::DefaultProgramCache()));
  auto scene = SceneRenderer::Create(quality);
  if (!scene) return engine::Error{scene.ErrorMessage()};
  impl->scene = std::move(scene.Value());
  const RenderQuality& used = impl->scene->Quality();
  const std::string shadows = used.shadows ? "a " + std::to_string(used.shadowMapSize) + " shadow map" : "no shadows";
  // The log blames the software renderer only when the quality was really picked by renderer, not
  // given in the options or chosen by the player.
  const bool chosenForRenderer = !options.quality && impl->graphics == engine::GraphicsQuality::Auto;
  engine::Log::Info("window: ", used.msaaSamples, " samples, ", shadows, ", ",
                    used.detail == MeshDetail::Full ? "full" : "coarse", " meshes, the 3D picture at ",
                    used.renderScale, " of the window",
                    chosenForRenderer && IsSoftwareRenderer(impl->rendererName) ? " (software renderer)" : "");
  if (engine::Status s = impl->imgui.Init(impl->window->Handle(), impl->window->GlContext()); !s)
    return engine::Error{s.ErrorMessage()};
  impl->overlay.SetFont(impl->imgui.ToolFont());
  impl->audioPending = options.audio;

  int width = 0, height = 0;
  impl->window->DrawableSize(width, height);
  engine::Screen::SetSize(width, height);

  // The Impl stays at this address when its unique_ptr moves into the GameWindow, so the handlers
  // may keep the bare pointer.
  Impl* raw = impl.get();
  engine::InputSystem::Get();  // its own input phase runs first: feeders and queued input, then ours
  impl->rumbles = engine::DeviceFeedback::Get().OnRumble.Listen([raw](const engine::RumbleRequest& r) { raw->OnRumble(r); });
  impl->handlers.push_back(runtime.AddPhaseHandler(engine::Phase::Input, [raw] { raw->Input(); }));
  // With several steps in a frame, the last one's time stands.
  impl->handlers.push_back(runtime.AddPhaseHandler(engine::Phase::AfterPhysicsStep, [raw] {
    raw->physicsEnd = Clock::now();
    raw->physicsRan = true;
  }));
  impl->handlers.push_back(runtime.AddPhaseHandler(engine::Phase::Render, [raw] { raw->Render(); }));
  return std::unique_ptr<GameWindow>(new GameWindow(std::move(impl)));
}

// The placement is saved while the window still exists. The handlers and the rumble subscription
// go next, since they would otherwise call into a destroyed Impl.
GameWindow::~GameWindow() {
  _impl->SavePlacement();
  for (int id : _impl->handlers) _impl->runtime->RemovePhaseHandler(id);
  _impl->rumbles.Reset();
  // Impl's members go in reverse order: the GL objects first, the window and its context last.
}

Image GameWindow::Capture() const { return ReadFrame(*_impl->picture, _impl->resolved); }

engine::Status GameWindow::SaveScreenshot(const std::filesystem::path& path) const {
  return WritePng(Capture(), path);
}

// Panels are called in the order added, inside the ImGui frame, so `draw` may issue ImGui calls
// directly. The returned id is what RemovePanel takes; an unknown id there does nothing.
int GameWindow::AddPanel(std::function<void()> draw) {
  const int id = _impl->nextPanel++;
  _impl->panels.emplace_back(id, std::move(draw));
  return id;
}

void GameWindow::RemovePanel(int id) {
  std::erase_if(_impl->panels, [id](const auto& panel) { return panel.first == id; });
}

WindowPlacement GameWindow::Placement() const { return _impl->window->Placement(); }

bool GameWindow::DeveloperOverlay() const { return _impl->overlay.Visible(); }
void GameWindow::SetDeveloperOverlay(bool visible) { _impl->overlay.SetVisible(visible); }
// A reference to the live figures, which change as frames run; copy them to compare two frames.
const FrameInfo& GameWindow::LastFrame() const { return _impl->info; }
void GameWindow::WaitForGpu() const { glFinish(); }

RenderQuality GameWindow::Quality() const { return _impl->scene->Quality(); }

// Leaves the player's recorded choice alone, so this quality holds until that choice changes.
engine::Status GameWindow::SetQuality(const RenderQuality& quality) {
  // The picture's samples follow at the next frame (Framebuffer::Ensure).
  return _impl->scene->SetQuality(quality);
}

const std::string& GameWindow::RendererName() const { return _impl->rendererName; }

}  // namespace render
