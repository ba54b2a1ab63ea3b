#pragma once
// The sound card: takes the engine's audio output (engine/core/audio_output.h) and queues it on
// SDL's default audio device from the main thread, once a frame, keeping about kLatency
// seconds queued. A machine without a device plays silently: Open returns null after one log
// line.

#include <memory>

namespace engine {
class AudioOutput;
}

namespace render {

class AudioDevice {
 public:
  static constexpr double kLatency = 0.06;

  static std::unique_ptr<AudioDevice> Open();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Renders what the device will need before the next frame.
  void Pump(engine::AudioOutput& output);

 private:
  explicit AudioDevice(unsigned id) : _id(id) {}
  unsigned _id;
};

}  // namespace render
