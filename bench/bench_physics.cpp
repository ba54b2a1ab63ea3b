// Physics through the engine against the same work in bare Bullet, in the same run.
//
// N walking capsules (upright, on the units' layer) on a ground slab (the tiles' layer). Every
// physics step each capsule casts one ray straight down at the ground (its layer only), then
// walks the way the units do: toward its current goal, an acceleration of 90 while slower than
// 3, its speed clamped to 3, turning back and forth between two goals 10 apart. Through the engine that is a component's
// FixedUpdate and a runtime frame; in bare Bullet the same calls on a world set up by hand.
// One benchmark iteration is one physics step (through the engine: the frames up to and
// including the next one that steps). Google Benchmark's own report goes to stderr; stdout gets
// one JSON line per count: {"name":"physics_step_N","value":engine us,"unit":"us","floor":bare
// Bullet us,"ratio":value/floor}.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_line.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/physics_layers.h"

using namespace engine;

namespace {

constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;
constexpr float kSpeed = 3.0f;
constexpr float kAcceleration = 90.0f;
constexpr int kCapsuleLayer = Layers::kUnit;
constexpr int kGroundLayer = Layers::kTile;
constexpr float kRay = 5.0f;

// Where walker i starts and the two goals it walks between.
Vec3 Start(int i, int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  return {static_cast<float>(i % side) * 2.0f - side, kHeight * 0.5f, static_cast<float>(i / side) * 2.0f - side};
}
Vec3 Goal(int i, int n, bool far) { return Start(i, n) + (far ? Vec3(5, 0, 5) : Vec3(-5, 0, -5)); }

// The walking rule, shared by both sides: returns the new velocity and whether to add the push.
bool Walk(Vec3 position, Vec3 velocity, Vec3 goal, Vec3& push) {
  Vec3 dir = goal - position;
  dir.y = 0.0f;
  dir = SafeNormalize(dir);
  if (glm::length(velocity) >= kSpeed) return false;
  push = dir * kAcceleration;
  return true;
}

// --- Through the engine ---------------------------------------------------------------------

class Walker : public Component {
 public:
  int index = 0, count = 0;
  bool far = true;
  int grounded = 0;

 protected:
  void Awake() override { _body = GetComponent<Rigidbody>(); }
  void FixedUpdate() override {
    const Vec3 p = transform().Position();
    RaycastHit hit;
    if (Physics::Raycast(p, kVecDown, hit, kRay, Layers::Mask(kGroundLayer))) ++grounded;
    const Vec3 goal = Goal(index, count, far);
    if (glm::length(Vec3(goal.x - p.x, 0, goal.z - p.z)) < 0.5f) far = !far;
    Vec3 push;
    if (Walk(p, _body->Velocity(), goal, push)) {
      _body->AddForce(push, ForceMode::Acceleration);
      const Vec3 v = _body->Velocity();
      if (glm::length(v) > kSpeed) _body->SetVelocity(glm::normalize(v) * kSpeed);
    }
  }

 private:
  Rigidbody* _body = nullptr;
};

void BM_Engine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RuntimeOptions options;
  options.logToFile = false;
  Runtime rt(options);
  Scene& scene = rt.GetScene();
  GameObject& ground = scene.CreateObject("ground");
  ground.SetLayer(kGroundLayer);
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({400, 1, 400});
  std::vector<Walker*> walkers;
  for (int i = 0; i < n; ++i) {
    GameObject& g = scene.CreateObject("walker");
    g.SetLayer(kCapsuleLayer);
    g.transform().SetPosition(Start(i, n));
    auto& capsule = g.AddComponent<CapsuleCollider>();
    capsule.SetRadius(kRadius);
    capsule.SetHeight(kHeight);
    auto& body = g.AddComponent<Rigidbody>();
    body.SetFreezeRotation(true);
    auto& w = g.AddComponent<Walker>();
    w.index = i;
    w.count = n;
    walkers.push_back(&w);
  }
  PhysicsWorld& world = PhysicsWorld::Get();
  rt.RunFor(1.0);  // settle on the ground, start walking
  for (auto _ : state) {
    const int64_t before = world.StepCount();
    do rt.Frame();
    while (world.StepCount() == before);
  }
  int grounded = 0;
  float speed = 0.0f;
  for (Walker* w : walkers) {
    grounded += w->grounded;
    speed += glm::length(w->GetComponent<Rigidbody>()->Velocity());
  }
  state.counters["rays_hit"] = static_cast<double>(grounded) / (static_cast<double>(n) * (state.iterations() + 50));
  state.counters["speed"] = speed / n;
}
BENCHMARK(BM_Engine)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- Bare Bullet ----------------------------------------------------------------------------

void BM_BareBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  const int groundGroup = Layers::Mask(kGroundLayer), capsuleGroup = Layers::Mask(kCapsuleLayer);

  btBoxShape groundShape(btVector3(200, 0.5f, 200));
  btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&ground, groundGroup, capsuleGroup);

  btCapsuleShape capsule(kRadius, kHeight - 2 * kRadius);
  btVector3 inertia;
  capsule.calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<bool> far(n, true);
  for (int i = 0; i < n; ++i) {
    const Vec3 s = Start(i, n);
    auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &capsule, inertia));
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z)));
    b->setAngularFactor(btVector3(0, 0, 0));
    world.addRigidBody(b.get(), capsuleGroup, groundGroup | capsuleGroup);
    bodies.push_back(std::move(b));
  }
  int grounded = 0;
  auto step = [&] {
    for (int i = 0; i < n; ++i) {
      btRigidBody& b = *bodies[i];
      const btVector3 o = b.getWorldTransform().getOrigin();
      btCollisionWorld::ClosestRayResultCallback ray(o, o - btVector3(0, kRay, 0));
      ray.m_collisionFilterGroup = capsuleGroup;
      ray.m_collisionFilterMask = groundGroup;
      world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
      if (ray.hasHit()) ++grounded;
      const Vec3 p(o.x(), o.y(), o.z());
      const Vec3 goal = Goal(i, n, far[i]);
      if (glm::length(Vec3(goal.x - p.x, 0, goal.z - p.z)) < 0.5f) far[i] = !far[i];
      const btVector3 bv = b.getLinearVelocity();
      Vec3 push;
      if (Walk(p, Vec3(bv.x(), bv.y(), bv.z()), goal, push)) {
        b.applyCentralForce(btVector3(push.x, push.y, push.z) / b.getInvMass());
        if (bv.length() > kSpeed) b.setLinearVelocity(bv.normalized() * kSpeed);
        b.activate();
      }
    }
    world.stepSimulation(0.02f, 0, 0.02f);
  };
  for (int i = 0; i < 50; ++i) step();  // the same second of settling as the engine's
  for (auto _ : state) step();
  float speed = 0.0f;
  for (auto& b : bodies) speed += b->getLinearVelocity().length();
  state.counters["rays_hit"] = static_cast<double>(grounded) / (static_cast<double>(n) * (state.iterations() + 50));
  state.counters["speed"] = speed / n;
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeRigidBody(&ground);
}
BENCHMARK(BM_BareBullet)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the summary: the median when it was repeated
// (--benchmark_repetitions), else its one run.
class Summary : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perStep;  // microseconds, by "BM_x/N"
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && medians.count(r.run_name.str()) == 0)
        perStep[r.run_name.str()] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        perStep[r.run_name.str()] = r.GetAdjustedRealTime();
        medians[r.run_name.str()] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Summary summary;
  summary.SetOutputStream(&std::cerr);
  summary.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&summary);
  for (int n : {200, 1000}) {
    const auto e = summary.perStep.find("BM_Engine/" + std::to_string(n));
    const auto b = summary.perStep.find("BM_BareBullet/" + std::to_string(n));
    if (e == summary.perStep.end() || b == summary.perStep.end()) continue;
    bench::PrintLine("physics_step_" + std::to_string(n), e->second, "us", b->second);
  }
  benchmark::Shutdown();
  return 0;
}
