/*
 * Draws every random value from one process-wide generator, so the same seed and the same order of
 * calls give the same sequence. Until Seed() is called, that sequence starts from a fixed seed.
 */
#include "engine/core/random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(0x5eedULL);
  return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

uint64_t Random::NextU64() { return Generator()(); }

int Random::Range(int min, int max) {
  // The upper end is excluded: Range(0, 3) gives 0, 1 or 2. An empty range gives `min` without
  // using up a draw.
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(Generator());
}

float Random::Value() {
  // 24 bits give every float step in [0, 1], both ends included.
  return static_cast<float>(NextU64() % 16777217ULL) / 16777216.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vec3 Random::OnUnitSphere() {
  std::normal_distribution<float> n(0.0f, 1.0f);
  for (;;) {
    // Three independent normal values favour no direction; a vector too short to divide by is
    // drawn again.
    Vec3 v{n(Generator()), n(Generator()), n(Generator())};
    const float len = std::sqrt(glm::dot(v, v));
    if (len > 1e-6f) return v / len;
  }
}

Vec3 Random::InsideUnitSphere() {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Volume grows with the cube of the radius: a draw of 0.125 gives radius 0.5, which encloses one
  // eighth of the volume.
  const float r = std::cbrt(u(Generator()));
  return OnUnitSphere() * r;
}

Uuid Random::NewUuid() {
  Uuid id;
  for (int i = 0; i < 2; ++i) {
    uint64_t v = NextU64();
    for (int b = 0; b < 8; ++b) id.bytes[static_cast<size_t>(i * 8 + b)] = static_cast<uint8_t>(v >> (b * 8));
  }
  id.bytes[6] = static_cast<uint8_t>((id.bytes[6] & 0x0f) | 0x40);  // version 4
  id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return id;
}

std::string Uuid::ToString() const {
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[bytes[i] >> 4];
    s += hex[bytes[i] & 15];
  }
  return s;
}

}  // namespace engine
