/*
 * Fills and toggles a message window through handles, skipping a part that is unset or gone.
 */
#include "framework/ui/announcer.h"

namespace Tamsel::UI::Scripts {

void Announcer::Awake() { Instance = this; }

void Announcer::SetParts(engine::GameObject* announcerWindow, engine::Text* announcementText) {
  _announcerWindow = announcerWindow;
  _announcementText = announcementText;
}

void Announcer::Show(const std::string& text) {
  // The text goes in before the window is activated, so it does not open with the previous
  // message.
  if (engine::Text* label = _announcementText.Get()) label->SetText(text);
  if (engine::GameObject* window = _announcerWindow.Get()) window->SetActive(true);
}

void Announcer::Close() {
  if (engine::GameObject* window = _announcerWindow.Get()) window->SetActive(false);
}

}  // namespace Tamsel::UI::Scripts
