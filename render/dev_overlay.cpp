/*
 * Draws frame timings and scene counts as one fixed ImGui window, or nothing while hidden. It only
 * reads the figures passed in and must run between the start and end of an ImGui frame.
 */
#include "render/dev_overlay.h"

#include <imgui.h>

namespace render {

void DevOverlay::Draw(const FrameInfo& info, const SceneStats& stats) {
  if (!_visible) return;
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.72f);
  // NoInputs lets clicks through to the game beneath; NoSavedSettings keeps the window out of
  // ImGui's settings file.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (_font != nullptr) ImGui::PushFont(_font);
  if (ImGui::Begin("##developer-overlay", nullptr, flags)) {
    ImGui::Text("%.0f fps", info.framesPerSecond);
    ImGui::Text("frame    %6.2f ms", info.frameMilliseconds);
    ImGui::Text("physics  %6.2f ms", info.physicsMilliseconds);
    ImGui::Text("render   %6.2f ms", info.renderMilliseconds);
    ImGui::Separator();
    ImGui::Text("objects  %zu", info.objects);
    ImGui::Text("meshes   %d (%d shadow casters, %d see-through)", stats.instances, stats.shadowCasters,
                stats.transparent);
    ImGui::Text("draws    %d", stats.drawCalls);
  }
  // ImGui needs End even when Begin returns false, and each pushed font popped.
  ImGui::End();
  if (_font != nullptr) ImGui::PopFont();
}

}  // namespace render
