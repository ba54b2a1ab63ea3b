#pragma once
// A general message window: show a text, close it. Nothing in the game uses it yet.
//
// Reached through Announcer::Instance, set when it is created; it sits on an active object
// above (or beside) its window, which starts hidden.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class Announcer final : public engine::Component {
 public:
  static inline engine::Handle<Announcer> Instance;

  /// Scene data: the window and its message label.
  void SetParts(engine::GameObject* announcerWindow, engine::Text* announcementText);

  /// Puts `text` in the window and opens it (a window already open just gets the new text).
  void Show(const std::string& text);
  void Close();

 protected:
  void Awake() override;

 private:
  engine::Handle<engine::GameObject> _announcerWindow;
  engine::Handle<engine::Text> _announcementText;
};

}  // namespace Tamsel::UI::Scripts
