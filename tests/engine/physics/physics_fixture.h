#pragma once
// A runtime with a physics world, and helpers that build just enough of a scene.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "runtime_fixture.h"

namespace physicstest {

class PhysicsTest : public testsupport::RuntimeTest {
 protected:
  engine::PhysicsWorld& World() { return engine::PhysicsWorld::Get(); }

  engine::GameObject& Object(const std::string& name, engine::Vec3 position, int layer = 0,
                             engine::Transform* parent = nullptr) {
    engine::GameObject& g = Make(name, parent);
    g.SetLayer(layer);
    g.transform().SetPosition(position);
    return g;
  }
  engine::BoxCollider& Box(const std::string& name, engine::Vec3 position, engine::Vec3 size, int layer = 0) {
    auto& box = Object(name, position, layer).AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    return box;
  }
  /// A ground slab whose top face is at y = `top`.
  engine::BoxCollider& Ground(float top = 0.0f, int layer = 0) {
    return Box("ground", {0.0f, top - 0.5f, 0.0f}, {200.0f, 1.0f, 200.0f}, layer);
  }
  /// A dynamic ball.
  engine::Rigidbody& Ball(const std::string& name, engine::Vec3 position, float radius = 0.5f, int layer = 0) {
    engine::GameObject& g = Object(name, position, layer);
    g.AddComponent<engine::SphereCollider>().SetRadius(radius);
    return g.AddComponent<engine::Rigidbody>();
  }

  /// Runs frames until `n` more physics steps have run.
  void Steps(int n) {
    const int64_t target = World().StepCount() + n;
    while (World().StepCount() < target) Frames(1);
  }
  /// Runs frames for `seconds` of game time.
  void Seconds(double seconds) { Rt().RunFor(seconds); }
};

}  // namespace physicstest
