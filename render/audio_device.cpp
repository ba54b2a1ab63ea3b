/*
 * Opens SDL's default audio device in queue mode and tops up its queue from the engine's audio
 * output. Open starts the subsystem and the device together, the destructor ends both in reverse,
 * and Pump must be called often enough that the queue never runs dry.
 */
#include "render/audio_device.h"

#include <SDL.h>

#include <vector>

#include "engine/core/audio_output.h"
#include "engine/core/log.h"

namespace render {

std::unique_ptr<AudioDevice> AudioDevice::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Info("sound: no audio device (", SDL_GetError(), "); playing silently");
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = engine::AudioOutput::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(engine::AudioOutput::kChannels);
  want.samples = 512;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  // The last 0 allows no changes of format, so SDL converts where the hardware differs and Pump
  // can queue floats as they are.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    engine::Log::Info("sound: no audio device (", SDL_GetError(), "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens devices paused.
  SDL_PauseAudioDevice(id, 0);
  engine::Log::Info("sound: ", SDL_GetCurrentAudioDriver() != nullptr ? SDL_GetCurrentAudioDriver() : "?", " at ",
                    have.freq, " Hz");
  return std::unique_ptr<AudioDevice>(new AudioDevice(id));
}

AudioDevice::~AudioDevice() {
  SDL_CloseAudioDevice(_id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Pump(engine::AudioOutput& output) {
  constexpr size_t kFrameBytes = sizeof(float) * engine::AudioOutput::kChannels;
  const size_t target = static_cast<size_t>(kLatency * engine::AudioOutput::kSampleRate);
  const size_t queued = SDL_GetQueuedAudioSize(_id) / kFrameBytes;
  // Only the shortfall is rendered: at 48000 Hz the target is 2880 frames, so with 2000 queued 880
  // are added.
  if (queued >= target) return;
  std::vector<float> samples((target - queued) * engine::AudioOutput::kChannels);
  output.Render(samples);
  SDL_QueueAudio(_id, samples.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
}

}  // namespace render
