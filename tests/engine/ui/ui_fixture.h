#pragma once
// A runtime with a 540 × 960 screen (half the reference resolution: 1 canvas unit = 0.5 px)
// and helpers to build canvases and elements and to tap them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "runtime_fixture.h"

namespace uitest {

/// Writes "<object>:down", "<object>:up" and "<object>:click" to a shared log.
class NoticeLog : public engine::Component,
                  public engine::PointerDownHandler,
                  public engine::PointerUpHandler,
                  public engine::PointerClickHandler {
 public:
  explicit NoticeLog(std::vector<std::string>* log) : _log(log) {}
  void OnPointerDown(const engine::PointerEventData&) override { _log->push_back(gameObject().Name() + ":down"); }
  void OnPointerUp(const engine::PointerEventData&) override { _log->push_back(gameObject().Name() + ":up"); }
  void OnPointerClick(const engine::PointerEventData&) override { _log->push_back(gameObject().Name() + ":click"); }

 private:
  std::vector<std::string>* _log;
};

class UiTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::Screen::SetSize(540, 960);
  }
  void TearDown() override {
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    RuntimeTest::TearDown();
  }

  engine::Canvas& MakeCanvas(const std::string& name = "Canvas") {
    return Make(name).AddComponent<engine::Canvas>();
  }

  /// An element centred on `anchored` (canvas units from the parent's centre) of `size`.
  template <class G = engine::Image>
  G& MakeElement(const std::string& name, engine::Component& parent, engine::Vec2 anchored,
                 engine::Vec2 size = {200.0f, 100.0f}) {
    engine::GameObject& go = Make(name, &parent.transform());
    auto& rect = go.AddComponent<engine::RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(anchored);
    return go.AddComponent<G>();
  }

  /// The pixel of a canvas point given from the canvas's centre.
  static engine::Vec2 Pixel(engine::Vec2 canvasPoint) { return canvasPoint * 0.5f + engine::Vec2(270.0f, 480.0f); }

  void Tap(engine::Vec2 screen) {
    engine::InputSystem::Get().QueueTap(screen);
    Frames(1);
  }

  std::vector<std::string> log;
};

}  // namespace uitest
