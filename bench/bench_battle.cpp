// A battle's physics step against bare Bullet stepping the same bodies, in the same run.
//
// Four lanes on flat ground, each between a player and an enemy tower that cannot fall; the real
// hub, spawner, catalogue and unit templates. N units in all (half a side, spread over the lanes)
// walk, fight and die as in the game; every fallen unit is replaced at its tower, so the count
// stays at N while the dead lie as ragdolls for their 5 seconds.
//
// The engine's cost of a step is that of the frames up to and including the next one that steps
// (everything the game does, headless). The floor: every so often the bodies taking part at that
// moment (each enabled Rigidbody with its enabled colliders, the static colliders, the joints
// between bodies, at their poses and velocities) are copied into a fresh bare Bullet world, which
// then steps the same 0.02 s, the walking units held at their speed as the walk does; only its
// steps are timed, after four to find its pairs and fill its contact manifolds.
//
// Prints one JSON line per count: {"name":"battle_step_N","value":us,"unit":"us","floor":us,
// "ratio":value/floor}, then battle_growth_200_800: the cost at 800 over that at 200, against the
// same growth of bare Bullet on the same bodies (more units on the same lanes crowd them, so
// even bare Bullet grows faster than the count).
// BF_BATTLE_COUNTS="50 200 800" picks the counts; BF_BATTLE_STEPS the measured steps per count;
// BF_BATTLE_PROFILE=1 leaves out the copies and the teardown, for a profiler: it prints
// "measuring" on stderr when the warm-up is done and exits straight after the measured steps.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_line.h"
#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/health_bar.h"
#include "framework/flow/communicator.h"
#include "framework/flow/hub_links.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_spawner.h"
#include "game/physics_layers.h"

using namespace engine;
using BattleBehaviour::ShopTower;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::UnitType;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLanes = 4;
constexpr float kLaneLength = 24.0f;
constexpr float kLaneSpacing = 10.0f;
constexpr double kWarmSeconds = 8.0;  // every unit out and the first deaths lying
constexpr int kFloorEvery = 40;       // engine steps between two copies into bare Bullet
constexpr int kFloorWarm = 4;         // bare steps before those timed: contacts found, manifolds filled
constexpr int kFloorSteps = 8;        // timed bare steps per copy

class Loader final : public Component, public Tamsel::Scripts::ILevelLoader {
 public:
  int32_t LevelsCount() const override { return 2; }
  bool IsTutorialLevel(int32_t) const override { return false; }
  void CreateLevel() override {}
};

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// Bullet damps by (1 - d)^dt per step; the engine's bodies divide by (1 + drag dt).
float Damping(float drag) {
  const float dt = static_cast<float>(Runtime::kFixedDeltaTime);
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// --- The battle -----------------------------------------------------------------------------

class Battle {
 public:
  explicit Battle(int units) : _units(units) {
    RuntimeOptions options;
    options.logToFile = false;
    _runtime = std::make_unique<Runtime>(options);
    Scene& scene = _runtime->GetScene();
    GameObject& hubObject = scene.CreateObject("Communicator");
    hubObject.SetActive(false);
    auto& hub = hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    hub.EnableAppmetrica = false;
    auto& loader = scene.CreateObject("LevelLoader").AddComponent<Loader>();
    hub.SetLevelLoader(&loader);
    hubObject.SetActive(true);
    _spawner = &loader.gameObject().AddComponent<BattleBehaviour::UnitSpawner>();
    content::RegisterBattleTemplates();
    content::ConfigureBattlePhysics();
    if (Status s = UnitsBehaviour::UnitCatalogue::Load(); !s) {
      std::fprintf(stderr, "bench_battle: %s\n", s.ErrorMessage().c_str());
      std::exit(1);
    }
    GameObject& ground = scene.CreateObject("Ground");
    ground.SetLayer(Layers::kTile);
    auto& box = ground.AddComponent<BoxCollider>();
    box.SetSize({200.0f, 1.0f, 200.0f});
    box.SetCenter({0.0f, -0.5f, 0.0f});
    for (int i = 0; i < kLanes; ++i) {
      const float x = (static_cast<float>(i) - (kLanes - 1) * 0.5f) * kLaneSpacing;
      ShopTower& player = MakeTower(PlayerType::Player, {x, 0.0f, 0.0f}, 1.0f);
      ShopTower& enemy = MakeTower(PlayerType::Enemy, {x, 0.0f, kLaneLength}, -1.0f);
      _spawner->AddBridge(player, enemy);
      _towers.push_back({&player, &enemy});
    }
    for (int i = 0; i * Runtime::kFixedDeltaTime < kWarmSeconds; ++i) Step();
  }

  // Runs frames until one more physics step has run.
  void Step() {
    PhysicsWorld& physics = PhysicsWorld::Get();
    const int64_t before = physics.StepCount();
    while (physics.StepCount() == before) {
      _runtime->Frame();
      if (physics.StepCount() != before) Replace();
    }
  }

  Runtime& Rt() { return *_runtime; }
  int Spawned() const { return _spawned; }
  int Living() const {
    int n = 0;
    for (const auto& lane : _spawner->Lanes())
      for (auto side : {PlayerType::Player, PlayerType::Enemy})
        if (ShopTower* t = lane->Tower(side)) n += static_cast<int>(lane->UnitsOf(*t).size());
    return n;
  }

 private:
  // One new unit per tower and step while its lane's side is short: they come out of the tower
  // one after the other rather than all in one spot.
  void Replace() {
    const auto& lanes = _spawner->Lanes();
    for (size_t i = 0; i < lanes.size(); ++i)
      for (int s = 0; s < 2; ++s) {
        ShopTower* tower = s == 0 ? _towers[i].first : _towers[i].second;
        const int slot = static_cast<int>(i) * 2 + s;
        // Half a side each, spread over the lanes.
        const int want = _units / (2 * kLanes) + (slot / 2 < (_units / 2) % kLanes ? 1 : 0);
        if (static_cast<int>(lanes[i]->UnitsOf(*tower).size()) >= want) continue;
        static const UnitType kinds[] = {UnitType::Warrior, UnitType::Spearman, UnitType::Archer};
        tower->SpawnUnit(kinds[_spawned++ % 3]);
      }
  }

  ShopTower& MakeTower(PlayerType side, Vec3 at, float ahead) {
    Scene& scene = _runtime->GetScene();
    GameObject& object = scene.CreateObject(side == PlayerType::Player ? "PlayerTower" : "EnemyTower");
    object.transform().SetPosition(at + Vec3(0.0f, 0.9f, 0.0f));
    object.SetActive(false);
    auto& tower = object.AddComponent<ShopTower>();
    tower.PlayerType = side;
    tower._maxHealth = 1 << 30;
    tower._effectsOnHit = {content::HitEffectPrefab()};
    tower._unitInfos = UnitsBehaviour::UnitCatalogue::All();
    GameObject& model = scene.CreateObject("Model", &object.transform());
    model.transform().SetLocalPosition({0.0f, -0.9f, 0.0f});
    auto& body = model.AddComponent<BoxCollider>();
    body.SetSize({1.5f, 3.0f, 1.5f});
    body.SetCenter({0.0f, 1.5f, 0.0f});
    tower._tower = &model;
    GameObject& spawn = scene.CreateObject("SpawnPoint", &object.transform());
    spawn.transform().SetLocalPosition({0.0f, -0.85f, 1.6f * ahead});
    tower.SpawnPoint = &spawn;
    tower.CollectionPoint = &scene.CreateObject("CollectionPoint", &object.transform());
    scene.CreateObject("HealthBar", &object.transform()).AddComponent<HealthBar>();
    object.SetActive(true);
    return tower;
  }

  int _units;
  int _spawned = 0;
  std::unique_ptr<Runtime> _runtime;
  BattleBehaviour::UnitSpawner* _spawner = nullptr;
  std::vector<std::pair<ShopTower*, ShopTower*>> _towers;
};

// --- The same bodies in bare Bullet -----------------------------------------------------------

class BareCopy {
 public:
  explicit BareCopy(Scene& scene) : _dispatcher(&_config), _world(&_dispatcher, &_broadphase, &_solver, &_config) {
    _world.setGravity(Bt(PhysicsWorld::Get().Gravity()));
    for (GameObject* root : scene.Roots()) Visit(root->transform());
    for (auto& [rb, part] : _parts) AddBody(*rb, part);
    for (CharacterJoint* j : _joints) AddJoint(*j);
  }
  ~BareCopy() {
    for (auto& c : _constraints) _world.removeConstraint(c.get());
    for (auto& o : _objects) _world.removeCollisionObject(o.get());
  }

  void Step() {
    // The walkers keep walking: each step the walk rule holds their speed.
    for (const auto& [body, velocity] : _walkers) {
      body->setLinearVelocity(btVector3(velocity.x(), body->getLinearVelocity().y(), velocity.z()));
      body->activate();
    }
    const float dt = static_cast<float>(Runtime::kFixedDeltaTime);
    _world.stepSimulation(dt, 0, dt);
  }
  size_t Bodies() const { return _objects.size(); }

 private:
  struct Part {
    std::vector<std::pair<const Collider*, ShapeGeometry>> solids;
  };

  void Visit(Transform& t) {
    GameObject& g = t.gameObject();
    if (!g.ActiveInHierarchy()) return;
    for (Collider* c : g.GetComponents<Collider>()) {
      if (!c->IsActiveAndEnabled()) continue;
      Rigidbody* rb = c->AttachedRigidbody();
      if (rb != nullptr && !c->IsTrigger()) {
        auto& part = _parts[rb];
        part.solids.emplace_back(c, c->Geometry());
      } else {
        AddStandalone(*c, rb != nullptr);
      }
    }
    for (CharacterJoint* j : g.GetComponents<CharacterJoint>())
      if (j->IsActiveAndEnabled() && j->Active()) _joints.push_back(j);
    for (Transform* child : t.Children()) Visit(*child);
  }

  std::unique_ptr<btCollisionShape> Shape(const ShapeGeometry& g) {
    switch (g.kind) {
      case ShapeGeometry::Kind::Box: {
        // The engine's margin: inside the box, small against thin boxes.
        const Vec3 h = glm::max(g.halfExtents, Vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(Bt(h));
        box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
        return box;
      }
      case ShapeGeometry::Kind::Sphere: return std::make_unique<btSphereShape>(g.radius);
      case ShapeGeometry::Kind::Capsule: return std::make_unique<btCapsuleShape>(g.radius, glm::length(g.b - g.a));
    }
    return nullptr;
  }

  static int Group(const Collider& c) { return 1 << c.gameObject().Layer(); }
  static int MaskOf(const Collider& c) {
    return static_cast<int>(PhysicsWorld::Get().LayerCollisionMask(c.gameObject().Layer()));
  }

  void AddStandalone(const Collider& c, bool following) {
    const ShapeGeometry g = c.Geometry();
    auto object = std::make_unique<btCollisionObject>();
    _shapes.push_back(Shape(g));
    object->setCollisionShape(_shapes.back().get());
    object->setWorldTransform(btTransform(Bt(g.rotation), Bt(g.center)));
    int flags = following ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    _world.addCollisionObject(object.get(), Group(c), MaskOf(c));
    _objects.push_back(std::move(object));
  }

  void AddBody(Rigidbody& rb, const Part& part) {
    const Transform& t = rb.transform();
    btTransform pose(Bt(t.Rotation()), Bt(t.Position()));
    btCollisionShape* shape = nullptr;
    int group = 0, mask = 0;
    if (part.solids.size() == 1) {
      const ShapeGeometry& g = part.solids[0].second;
      _shapes.push_back(Shape(g));
      shape = _shapes.back().get();
      pose = btTransform(Bt(g.rotation), Bt(g.center));
    } else {
      auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(part.solids.size()));
      const btTransform toLocal = pose.inverse();
      for (const auto& [c, g] : part.solids) {
        _shapes.push_back(Shape(g));
        compound->addChildShape(toLocal * btTransform(Bt(g.rotation), Bt(g.center)), _shapes.back().get());
      }
      shape = compound.get();
      _shapes.push_back(std::move(compound));
    }
    for (const auto& [c, g] : part.solids) {
      group |= Group(*c);
      mask |= MaskOf(*c);
    }
    const bool kinematic = rb.IsKinematic();
    const float mass = kinematic ? 0.0f : rb.Mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
    body->setWorldTransform(pose);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      body->setLinearVelocity(Bt(rb.Velocity()));
      body->setAngularVelocity(Bt(rb.AngularVelocity()));
      body->setDamping(Damping(rb.Drag()), Damping(rb.AngularDrag()));
      if (rb.FreezeRotation()) {
        body->setAngularFactor(btVector3(0, 0, 0));
        _walkers.emplace_back(body.get(), Bt(rb.Velocity()));
      }
      if (!rb.UseGravity()) body->setGravity(btVector3(0, 0, 0));
      if (rb.IsSleeping()) body->setActivationState(ISLAND_SLEEPING);
    }
    _world.addRigidBody(body.get(), group, mask);
    _bodies[&rb] = body.get();
    _objects.push_back(std::move(body));
  }

  void AddJoint(CharacterJoint& j) {
    auto own = _bodies.find(j.GetComponent<Rigidbody>());
    if (own == _bodies.end()) return;
    const Transform& t = j.transform();
    const Vec3 axis = SafeNormalize(t.Rotation() * j.Axis());
    const Quat toAxis = axis == kVecZero ? kQuatIdentity : Quat(kVecRight, axis);
    const btTransform frame(Bt(toAxis), Bt(t.TransformPoint(j.Anchor())));
    btRigidBody& a = *own->second;
    std::unique_ptr<btConeTwistConstraint> c;
    if (Rigidbody* other = j.ConnectedBody()) {
      auto it = _bodies.find(other);
      if (it == _bodies.end()) return;
      btRigidBody& b = *it->second;
      c = std::make_unique<btConeTwistConstraint>(a, b, a.getWorldTransform().inverse() * frame,
                                                  b.getWorldTransform().inverse() * frame);
    } else {
      c = std::make_unique<btConeTwistConstraint>(a, a.getWorldTransform().inverse() * frame);
    }
    c->setLimit(glm::radians(j.Swing1Limit()), glm::radians(j.Swing2Limit()), glm::radians(j.TwistLimit()));
    _world.addConstraint(c.get(), true);
    _constraints.push_back(std::move(c));
  }

  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _world;
  std::map<Rigidbody*, Part> _parts;
  std::map<const Rigidbody*, btRigidBody*> _bodies;
  std::vector<CharacterJoint*> _joints;
  std::vector<std::pair<btRigidBody*, btVector3>> _walkers;
  std::vector<std::unique_ptr<btCollisionShape>> _shapes;
  std::vector<std::unique_ptr<btCollisionObject>> _objects;
  std::vector<std::unique_ptr<btConeTwistConstraint>> _constraints;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Measured {
  double engine = 0.0, floor = 0.0;
  int living = 0, spawned = 0;
  size_t bodies = 0;
};

Measured Measure(int units, int steps, bool profile) {
  Battle battle(units);
  if (profile) std::fprintf(stderr, "measuring\n");
  Measured r;
  double engineTotal = 0.0, floorTotal = 0.0;
  int floorCount = 0;
  for (int i = 0; i < steps; ++i) {
    const auto start = Clock::now();
    battle.Step();
    engineTotal += Micros(Clock::now() - start);
    if (!profile && i % kFloorEvery == 0) {
      BareCopy copy(battle.Rt().GetScene());
      for (int k = 0; k < kFloorWarm; ++k) copy.Step();
      const auto floorStart = Clock::now();
      for (int k = 0; k < kFloorSteps; ++k) copy.Step();
      floorTotal += Micros(Clock::now() - floorStart);
      floorCount += kFloorSteps;
      r.bodies = copy.Bodies();
    }
  }
  r.engine = engineTotal / steps;
  r.floor = floorCount > 0 ? floorTotal / floorCount : 0.0;
  if (profile) {
    std::printf("battle_step_%d: %.1f us\n", units, r.engine);
    std::fflush(stdout);
    std::_Exit(0);
  }
  r.living = battle.Living();
  r.spawned = battle.Spawned();
  return r;
}

}  // namespace

int main() {
  Log::SetConsoleLevel(LogLevel::Warning);
  std::vector<int> counts = {50, 200, 800};
  if (const char* s = std::getenv("BF_BATTLE_COUNTS")) {
    counts.clear();
    std::istringstream in(s);
    for (int n; in >> n;) counts.push_back(n);
  }
  int steps = 200;
  if (const char* s = std::getenv("BF_BATTLE_STEPS")) steps = std::max(1, std::atoi(s));
  const bool profile = std::getenv("BF_BATTLE_PROFILE") != nullptr;
  std::map<int, double> cost, floor;
  for (int n : counts) {
    const Measured r = Measure(n, steps, profile);
    cost[n] = r.engine;
    floor[n] = r.floor;
    bench::PrintLine("battle_step_" + std::to_string(n), r.engine, "us", r.floor);
    std::fprintf(stderr, "battle_step_%d: %d living at the end, %d spawned in all, %zu Bullet objects in the copy\n", n,
                 r.living, r.spawned, r.bodies);
    std::fflush(stdout);
  }
  if (cost.count(200) != 0 && cost.count(800) != 0) {
    const double growth = cost[800] / cost[200], bare = floor[800] / floor[200];
    bench::PrintLine("battle_growth_200_800", growth, "x", bare);
  }
  return 0;
}
