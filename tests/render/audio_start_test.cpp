// The sound card opens at the window's second frame, so the first frame is not kept waiting for
// it; a sound started before then is still heard, from its start. On SDL's dummy device, which
// takes what is queued without a sound card.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "kits/sound/sound_kit.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using kits::sound::Cue;
using kits::sound::SoundKit;

class AudioStartTest : public WindowTest {
 protected:
  void ConfigureWindow(render::WindowOptions& o) override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    o.audio = true;
    log = std::make_unique<testsupport::LogCapture>();
  }
  void TearDown() override {
    WindowTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }
  std::unique_ptr<testsupport::LogCapture> log;
};

TEST_F(AudioStartTest, TheDeviceOpensAfterTheFirstFrameAndStillPlaysTheFirstSound) {
  // Shorter than what the device is first given (AudioDevice::kLatency), so one pull takes it all.
  SoundKit::Play(Cue::ButtonPress);
  kits::sound::Mixer& mixer = SoundKit::Get().GetMixer();
  ASSERT_EQ(mixer.ActiveVoices(), 1u);

  Frames(1);
  EXPECT_EQ(log->Count("sound: dummy"), 0) << "no device before the first frame was drawn";
  EXPECT_EQ(mixer.ActiveVoices(), 1u) << "the sound waits for the device from its start";

  Frames(1);
  EXPECT_EQ(log->Count("sound: dummy"), 1) << "the device opened at the second frame";
  EXPECT_EQ(mixer.ActiveVoices(), 0u) << "the whole sound went to the device";

  Frames(2);
  EXPECT_EQ(log->Count("sound: dummy"), 1) << "opened once";
}

}  // namespace
}  // namespace rendertest
