// The ads of the game scene on the pixels of rendered frames, at two phone sizes: the consent
// window over the start screen, the x2 button's video icon with its play mark, and the
// stand-in network's full-screen ad with its close button.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/ads_interface.h"
#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/reward_ad.h"
#include "framework/flow/communicator.h"
#include "framework/ui/win_screen.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using engine::Vec2;
using engine::Vec4;

// Window size in pixels, the parameter each AdsView test runs with.
struct Size {
  int width, height;
};

class AdsView : public WindowTest, public ::testing::WithParamInterface<Size> {
 protected:
  // Takes the window size from the test parameter, so every rect and sample point below has to be
  // computed from the actual picture.
  void ConfigureWindow(render::WindowOptions& options) override {
    options.width = GetParam().width;
    options.height = GetParam().height;
  }
  // Runs up to seconds * 60 frames, one at a time, and stops as soon as the condition holds: 2.0
  // allows 120 frames, and none run if it is already true. The condition is evaluated once more
  // for the result, so it must be free of side effects.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i) Frames(1);
    return done();
  }
  void TapOn(engine::GameObject& object) {
    // The tap is only queued here; it takes running frames to reach the button.
    engine::InputSystem::Get().QueueTap(engine::UiSystem::ScreenCenter(engine::RectTransform::Of(object)));
    Frames(2);
  }
  /// The element's rect in picture pixels (column, row from the top): min and max corners.
  static std::pair<Vec2, Vec2> PictureRect(engine::GameObject& object) {
    const auto corners = engine::UiSystem::ScreenCorners(engine::RectTransform::Of(object));
    const float h = static_cast<float>(engine::Screen::Height());
    // Screen y grows upwards while picture rows grow downwards, hence the flip: in a 960 pixel
    // high window a top edge at y = 900 becomes row 60. Corner 1 is the top left and corner 3 the
    // bottom right, so the first result is the smaller in both axes.
    return {{corners[1].x, h - corners[1].y}, {corners[3].x, h - corners[3].y}};
  }
  // Counts the pixels in the element's rect that pass the test. Edges are cut to whole pixels and
  // the far ones left out, so an empty rect gives 0. The rect isn't clamped to the picture here,
  // so the element should lie inside it.
  static int Count(const render::Image& image, engine::GameObject& object,
                   const std::function<bool(render::Rgba)>& test) {
    const auto [min, max] = PictureRect(object);
    int n = 0;
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
      for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) n += test(image.At(x, y)) ? 1 : 0;
    return n;
  }
  static render::Rgba Middle(const render::Image& image, engine::GameObject& object) {
    const auto [min, max] = PictureRect(object);
    return image.At(static_cast<int>((min.x + max.x) * 0.5f), static_cast<int>((min.y + max.y) * 0.5f));
  }
  // Searches children and grandchildren only, finishing one child's branch before the next, and
  // the first match wins. A missing name records a failure but returns the parent, so callers
  // still get a valid reference and the test goes on.
  static engine::GameObject& Below(engine::GameObject& parent, const std::string& name) {
    for (engine::Transform* child : parent.transform().Children()) {
      if (child->gameObject().Name() == name) return child->gameObject();
      for (engine::Transform* grandchild : child->Children())
        if (grandchild->gameObject().Name() == name) return grandchild->gameObject();
    }
    ADD_FAILURE() << "no " << name << " below " << parent.Name();
    return parent;
  }
};

// Relative, so shading doesn't matter: (100, 160, 90) passes because green leads by 60 and 70. The
// three tests below use fixed limits; no pixel is both gold and light, as blue must be under 110
// for one and over 190 for the other, and mid greys are neither light nor dark.
bool Greenish(render::Rgba p) { return p.g > p.r + 50 && p.g > p.b + 50; }
bool Goldish(render::Rgba p) { return p.r > 190 && p.g > 150 && p.b < 110; }
bool Light(render::Rgba p) { return p.r > 190 && p.g > 190 && p.b > 190; }
bool Dark(render::Rgba p) { return p.r < 110 && p.g < 110 && p.b < 110; }

TEST_P(AdsView, TheConsentWindowTheVideoIconAndTheStandInAdShow) {
  content::RegisterScenes(Rt());
  Rt().LoadSceneNow(content::kGameScene);
  auto* consent = engine::FindObjectOfType<content::ConsentWindow>(true);
  auto* ad = engine::FindObjectOfType<content::StandInAdView>(true);
  ASSERT_NE(consent, nullptr);
  ASSERT_NE(ad, nullptr);

  // The consent window: a dimmed start screen, the card, its gold title and a green Accept.
  ASSERT_TRUE(RunUntil([&] { return consent->IsShown(); }, 2.0));
  render::Image image = RenderFrames(1);
  engine::GameObject& card = Below(*consent->Window(), "Card");
  EXPECT_GT(Count(image, Below(card, "Title"), Goldish), 50) << "the title is drawn";
  EXPECT_GT(Count(image, Below(card, "Text"), Light), 50) << "the text is drawn";
  EXPECT_TRUE(Greenish(Middle(image, consent->AcceptButton()->gameObject())))
      << Describe(Middle(image, consent->AcceptButton()->gameObject()));
  // Beside the card, inside the screen's rounded corners.
  const int besideX = image.width / 25, besideY = image.height / 8;
  EXPECT_TRUE(Dark(image.At(besideX, image.height / 2))) << "the game behind is dimmed: "
                                                         << Describe(image.At(besideX, image.height / 2));

  TapOn(consent->AcceptButton()->gameObject());
  // The reward ad becomes available some frames after consent is accepted, and the x2 button is
  // tapped only after that.
  ASSERT_TRUE(RunUntil([] { return Tamsel::Scripts::Ads::AdManager::RewardAd()->IsAvailable(); }, 2.0));
  Tamsel::Scripts::Communicator::Instance().StartLevel();
  Frames(1);
  Tamsel::Scripts::Communicator::Instance().Win();
  Frames(1);
  Tamsel::UI::Scripts::WinScreen* win = nullptr;
  for (auto* w : engine::FindObjectsOfType<Tamsel::UI::Scripts::WinScreen>()) win = w;
  ASSERT_NE(win, nullptr);

  // The x2 button's video icon: a light card with a dark play mark on it.
  engine::GameObject& x2 = Below(win->gameObject(), "ClaimX2");
  // Taken anew, since the previous picture still shows the consent window.
  image = RenderFrames(30);
  engine::GameObject& video = Below(x2, "Video");
  EXPECT_GT(Count(image, video, Light), 20) << "the card";
  EXPECT_GT(Count(image, video, Dark), 5) << "the play mark";

  TapOn(x2);
  // Nothing waits here: the ad must be up within the two frames that TapOn runs.
  ASSERT_TRUE(ad->IsShown());
  image = RenderFrames(20);
  // Sampled near the left edge an eighth of the way down, at (21, 120) in the 540x960 window, away
  // from the middle of the ad.
  EXPECT_TRUE(Near(image.At(besideX, besideY), {0.1f, 0.2f, 0.4f, 1.0f}))
      << "the ad covers the game: " << Describe(image.At(besideX, besideY));
  EXPECT_GT(Count(image, Below(*ad->Ad(), "Title"), Goldish), 50);
  EXPECT_GT(Count(image, Below(*ad->Ad(), "Countdown"), Light), 10) << "the countdown is drawn";
  EXPECT_GT(Count(image, ad->CloseButton()->gameObject(), Light), 10) << "the close button's cross";
  EXPECT_TRUE(Greenish(Middle(image, ad->InstallButton()->gameObject())));
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, AdsView, ::testing::Values(Size{540, 960}, Size{360, 640}),
                         [](const auto& info) {
                           // Names the runs 540x960 and 360x640. GoogleTest accepts only letters,
                           // digits and underscores in these names, so the separator must be a
                           // letter such as x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace rendertest
