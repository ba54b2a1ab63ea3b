// Which element a press lands on, and which notices it gets.

#include <functional>

#include <gtest/gtest.h>

#include "engine/view/camera.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::NoticeLog;
using uitest::UiTest;

namespace {

/// Deactivates its own object when pressed, as a start screen does when its tap starts the level.
class HideOnDown : public Component, public PointerDownHandler {
 public:
  void OnPointerDown(const PointerEventData&) override { gameObject().SetActive(false); }
};

}  // namespace

class HitTestTest : public UiTest {
 public:
  // Two overlapping elements, "back" then "front" in the hierarchy, both logging.
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
    back = &MakeElement("back", *canvas, {0, 0}, {400, 400});
    back->gameObject().AddComponent<NoticeLog>(&log);
    front = &MakeElement("front", *canvas, {0, 0}, {200, 200});
    front->gameObject().AddComponent<NoticeLog>(&log);
  }
  Canvas* canvas = nullptr;
  Image* back = nullptr;
  Image* front = nullptr;
};

TEST_F(HitTestTest, TopMostTargetGetsTheWholePress) {
  Tap(Pixel({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up", "front:click"}));
  log.clear();
  Tap(Pixel({150, 150}));  // outside the front element, inside the back one
  EXPECT_EQ(log, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
  log.clear();
  Tap(Pixel({250, 0}));  // outside both
  EXPECT_TRUE(log.empty());
}

TEST_F(HitTestTest, HiddenOrTransparentToThePointerIsSkipped) {
  struct Case {
    const char* name;
    std::function<void(HitTestTest&)> change;
    std::function<void(HitTestTest&)> undo;
    const char* expected;  // the object that gets the press at the centre
  };
  const Case cases[] = {
      {"nothing changed", [](HitTestTest&) {}, [](HitTestTest&) {}, "front"},
      {"front object inactive", [](HitTestTest& t) { t.front->gameObject().SetActive(false); },
       [](HitTestTest& t) { t.front->gameObject().SetActive(true); }, "back"},
      {"front graphic disabled", [](HitTestTest& t) { t.front->SetEnabled(false); },
       [](HitTestTest& t) { t.front->SetEnabled(true); }, "back"},
      {"front not a raycast target", [](HitTestTest& t) { t.front->SetRaycastTarget(false); },
       [](HitTestTest& t) { t.front->SetRaycastTarget(true); }, "back"},
      {"front in a group that blocks no raycasts",
       [](HitTestTest& t) { t.front->gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false); },
       [](HitTestTest& t) { DestroyImmediate(*t.front->gameObject().GetComponent<CanvasGroup>()); }, "back"},
      {"front fully transparent still catches it", [](HitTestTest& t) { t.front->SetAlpha(0); },
       [](HitTestTest& t) { t.front->SetAlpha(1); }, "front"},
      {"back moved last among its siblings comes on top",
       [](HitTestTest& t) {
         t.back->transform().SetParent(nullptr);
         t.back->transform().SetParent(&t.canvas->transform());
       },
       [](HitTestTest&) {}, "back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(*this);
    Graphic* hit = UiSystem::Get().Raycast(Pixel({0, 0}));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().Name(), c.expected);
    c.undo(*this);
  }
}

TEST_F(HitTestTest, ChildrenDrawOverParentsAndRaycastAllListsTopFirst) {
  Image& badge = MakeElement("badge", *back, {0, 0}, {50, 50});  // a child of the back element
  const auto hits = UiSystem::Get().RaycastAll(Pixel({0, 0}));
  ASSERT_EQ(hits.size(), 3u);
  // "front" was created after "back", so it is above back's whole subtree.
  EXPECT_EQ(hits[0], front);
  EXPECT_EQ(hits[1], &badge);
  EXPECT_EQ(hits[2], back);
}

TEST_F(HitTestTest, CanvasSortingOrderAndModeDecideBetweenCanvases) {
  // A second overlay canvas made later normally lies on top; a lower sorting order puts it
  // below; a camera canvas is always below overlays.
  GameObject& cameraObject = Make("UICamera");
  cameraObject.transform().SetPosition({0, 0, -10});
  Camera& camera = cameraObject.AddComponent<Camera>();
  Canvas& other = MakeCanvas("other");
  Image& cover = MakeElement("cover", other, {0, 0}, {400, 400});

  EXPECT_EQ(UiSystem::Get().Raycast(Pixel({0, 0})), &cover);
  other.SetSortingOrder(-1);
  EXPECT_EQ(UiSystem::Get().Raycast(Pixel({0, 0})), front);
  other.SetSortingOrder(5);
  EXPECT_EQ(UiSystem::Get().Raycast(Pixel({0, 0})), &cover);
  other.SetRenderMode(CanvasRenderMode::ScreenSpaceCamera);
  other.SetWorldCamera(&camera);
  EXPECT_EQ(UiSystem::Get().Raycast(Pixel({0, 0})), front);
  canvas->gameObject().SetActive(false);  // the overlay gone, the camera canvas is reached
  EXPECT_EQ(UiSystem::Get().Raycast(Pixel({0, 0})), &cover);
}

TEST_F(HitTestTest, ClickNeedsTheReleaseOverTheSameHandler) {
  InputSystem& input = InputSystem::Get();
  input.QueuePointerDown(Pixel({0, 0}));
  Frames(1);
  input.QueuePointerMove(Pixel({150, 150}));  // slide off onto the back element
  input.QueuePointerUp();
  Frames(1);
  // The release goes to the pressed object wherever the pointer is; no click anywhere.
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up"}));

  log.clear();
  input.QueuePointerDown(Pixel({0, 0}));
  input.QueuePointerMove(Pixel({150, 150}), kMousePointerId, 1);
  input.QueuePointerMove(Pixel({10, 10}), kMousePointerId, 2);  // and back before letting go
  input.QueuePointerUp(kMousePointerId, 3);
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up", "front:click"}));
}

TEST_F(HitTestTest, NoticesGoToTheNearestHandlerAbove) {
  // A label inside a button-like element: the label has no handler, its parent does.
  Text& label = MakeElement<Text>("label", *front, {0, 0}, {100, 40});
  EXPECT_EQ(UiSystem::Get().Raycast(Pixel({0, 0})), &label);
  Tap(Pixel({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up", "front:click"}));
}

TEST_F(HitTestTest, PressOnElementWithoutHandlersIsStillTakenByTheUi) {
  Image& plain = MakeElement("plain", *canvas, {0, 0}, {100, 100});
  int unclaimed = 0;
  InputSystem::Get().AddPointerListener(InputSystem::kJoystickPriority, [&](const PointerEvent& e) {
    if (e.type == PointerEvent::Type::Down && !e.claimed) ++unclaimed;
    return false;
  });
  Tap(Pixel({0, 0}));
  EXPECT_TRUE(log.empty());  // nothing below the plain image hears it
  EXPECT_EQ(unclaimed, 0);
  plain.gameObject().SetActive(false);
  front->gameObject().SetActive(false);
  back->gameObject().SetActive(false);
  Tap(Pixel({0, 0}));
  EXPECT_EQ(unclaimed, 1);  // on no element: left to the rest of the game
}

TEST_F(HitTestTest, HandlerThatHidesItselfDuringThePressIsSafe) {
  front->gameObject().AddComponent<HideOnDown>();
  Tap(Pixel({0, 0}));
  EXPECT_FALSE(front->gameObject().ActiveInHierarchy());
  // Its log component is on the now-inactive object: it heard the press but nothing after.
  EXPECT_EQ(log, (std::vector<std::string>{"front:down"}));
  log.clear();
  Tap(Pixel({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
}

TEST_F(HitTestTest, TwoFingersPressTwoElementsAtOnce) {
  Image& left = MakeElement("left", *canvas, {-400, 0}, {100, 100});
  left.gameObject().AddComponent<NoticeLog>(&log);
  InputSystem& input = InputSystem::Get();
  input.QueuePointerDown(Pixel({0, 0}), 0);
  input.QueuePointerDown(Pixel({-400, 0}), 1);
  Frames(1);
  EXPECT_EQ(UiSystem::Get().ActivePressCount(), 2u);
  input.QueuePointerUp(1);
  Frames(1);
  input.QueuePointerUp(0);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "left:down", "left:up", "left:click", "front:up",
                                           "front:click"}));
  EXPECT_EQ(UiSystem::Get().ActivePressCount(), 0u);
}

TEST_F(HitTestTest, CancelledTouchEndsThePressWithoutAClick) {
  InputSystem& input = InputSystem::Get();
  input.QueuePointerDown(Pixel({0, 0}), 3);
  Frames(1);
  input.FeedTouch(3, TouchPhase::Canceled, Pixel({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up"}));
}

class ButtonTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
    behind = &MakeElement("behind", *canvas, {0, 0}, {600, 600});
    behind->gameObject().AddComponent<NoticeLog>(&log);
    image = &MakeElement("buy", *canvas, {0, 0}, {300, 150});
    button = &image->gameObject().AddComponent<Button>();
    button->OnClick.Subscribe(this, [this] { ++clicks; });
  }
  Canvas* canvas = nullptr;
  Image* behind = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClickRaisesOnClickOnce) {
  Tap(Pixel({0, 0}));
  EXPECT_EQ(clicks, 1);
  Tap(Pixel({140, 70}));  // near its corner
  EXPECT_EQ(clicks, 2);
  Tap(Pixel({160, 0}));  // just outside: the element behind gets it
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"behind:down", "behind:up", "behind:click"}));
}

TEST_F(ButtonTest, NonInteractableButtonSwallowsTheTap) {
  struct Case {
    const char* name;
    std::function<void(ButtonTest&)> disable;
    std::function<void(ButtonTest&)> restore;
  };
  const Case cases[] = {
      {"not interactable", [](ButtonTest& t) { t.button->SetInteractable(false); },
       [](ButtonTest& t) { t.button->SetInteractable(true); }},
      {"in a non-interactable group",
       [](ButtonTest& t) { t.canvas->gameObject().AddComponent<CanvasGroup>().SetInteractable(false); },
       [](ButtonTest& t) { DestroyImmediate(*t.canvas->gameObject().GetComponent<CanvasGroup>()); }},
      {"button component disabled", [](ButtonTest& t) { t.button->SetEnabled(false); },
       [](ButtonTest& t) { t.button->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.disable(*this);
    EXPECT_FALSE(button->IsInteractable());
    Tap(Pixel({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->Press());
    EXPECT_TRUE(log.empty()) << "the element behind must not get a tap meant for the button";
    c.restore(*this);
    EXPECT_TRUE(button->IsInteractable());
  }
  Tap(Pixel({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressedLookLastsWhileHeld) {
  InputSystem& input = InputSystem::Get();
  input.QueuePointerDown(Pixel({0, 0}));
  Frames(1);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(button->CurrentTint(), button->PressedColor());
  button->SetInteractable(false);  // greyed while held: the greyed look wins, no click follows
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(button->CurrentTint(), button->DisabledColor());
  input.QueuePointerUp();
  Frames(1);
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(button->CurrentTint(), button->NormalColor());
}

TEST_F(ButtonTest, ClickHandlerMayDestroyTheButton) {
  button->OnClick.Subscribe(this, [this] { DestroyImmediate(button->gameObject()); });
  Tap(Pixel({0, 0}));
  EXPECT_EQ(clicks, 1);
  Tap(Pixel({0, 0}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"behind:down", "behind:up", "behind:click"}));
}
