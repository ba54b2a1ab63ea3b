// Mined pieces: the launch, the free flight, the pull into a moving end point and the count.

#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/player/mining_piece.h"
#include "player_fixture.h"

namespace playertest {
namespace {

using ResourceBehaviour::MiningPiece;

/// Moves its object along +x at `speed` every frame (the character walking away).
class Walker final : public engine::Component {
 public:
  // In units per second. At the default of 0 the object stands still, so a test that needs a
  // moving end point sets this itself.
  float speed = 0.0f;

 protected:
  void Update() override { transform().Translate({speed * static_cast<float>(engine::Time::DeltaTime()), 0, 0}); }
};

/// Each frame after the animators: where the piece and the end point are, if the piece lives.
class Recorder final : public engine::Component {
 public:
  // One frame's record. Both positions are taken in the same LateUpdate, so they can be compared
  // exactly.
  struct Sample {
    double time;
    Vec3 piece;
    Vec3 end;
  };
  // Handles and not plain pointers, because the piece removes itself on arrival and one test
  // destroys the end point. Each is tested before it is used.
  engine::Handle<engine::GameObject> piece;
  engine::Handle<engine::GameObject> end;
  std::vector<Sample> samples;
  // Keeps the end point's last known position, so samples can still be taken after that object is
  // gone.
  Vec3 lastEnd{0.0f};

 protected:
  // The end point is read first so that the sample holds its position from this frame. Sampling
  // stops with the piece, which makes the last sample the last frame the piece lived in.
  void LateUpdate() override {
    if (end) lastEnd = end->transform().Position();
    if (piece) samples.push_back({engine::Time::GameTime(), piece->transform().Position(), lastEnd});
  }
};

// With the defaults a piece flies free for 1 s and is then pulled for 0.5 s, so it lands 1.5 s
// after the launch. The frame counts in the tests rest on these two times.
struct PieceSetup {
  float mass = 1.0f;
  bool gravity = true;
  float flyTime = 1.0f;
  float revertTime = 0.5f;
  ResourceType type = ResourceType::Wood;
};

class MiningPieceTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeBackPack();
    end = &Make("Head");
    end->transform().SetPosition({0.0f, 3.0f, 0.0f});
    walker = &end->AddComponent<Walker>();
  }

  // Builds a piece, launches it towards the end point and attaches a recorder, all before a frame
  // runs. Recorders are stored in spawn order, so recorders[0] follows the first piece.
  MiningPiece& Spawn(const PieceSetup& setup, Vec3 at, Vec3 direction) {
    // The set-up is captured by value and applied inside the prefab's builder, so mass and times
    // are in place before the launch below uses the piece.
    engine::Prefab prefab("Piece", [setup](engine::GameObject& root) {
      auto& body = root.AddComponent<engine::Rigidbody>();
      body.SetMass(setup.mass);
      body.SetUseGravity(setup.gravity);
      root.AddComponent<engine::BoxCollider>().SetSize(Vec3(0.2f));
      auto& piece = root.AddComponent<MiningPiece>();
      piece.ResourceType = setup.type;
      piece._flyTime = setup.flyTime;
      piece._revertTime = setup.revertTime;
    });
    engine::GameObject& object = engine::Instantiate(prefab, at, engine::kQuatIdentity);
    auto& piece = *object.GetComponent<MiningPiece>();
    piece.InitializeFromMining(end->transform(), direction);
    // The recorder sits on an object of its own, so its samples can still be read once the piece
    // has been removed.
    auto& recorder = Make("Recorder").AddComponent<Recorder>();
    recorder.piece = &object;
    recorder.end = end;
    recorders.push_back(&recorder);
    return piece;
  }
  // Runs frames until at least n more physics steps are done. Frames and steps need not match one
  // to one, so the step counter is watched and not the frame count.
  void PhysicsSteps(int n) {
    const int64_t target = engine::PhysicsWorld::Get().StepCount() + n;
    while (engine::PhysicsWorld::Get().StepCount() < target) Frames(1);
  }

  engine::GameObject* end = nullptr;
  Walker* walker = nullptr;
  std::vector<Recorder*> recorders;
};

// The direction is a change of velocity that does not depend on mass. Were it an ordinary impulse,
// the 7.5 piece would get 3 / 7.5 = 0.4 along x and not 3. Gravity is off so that nothing else
// alters the velocity.
TEST_F(MiningPieceTest, TheLaunchChangesTheVelocityByExactlyTheDirection) {
  const Vec3 direction{3.0f, 10.0f, -2.5f};
  std::vector<engine::Rigidbody*> bodies;
  for (float mass : {0.05f, 1.0f, 7.5f}) {
    // Pieces stand 5 units apart, at x = 0, 5 and 10, so they cannot touch and disturb each
    // other's velocity.
    const float x = 5.0f * static_cast<float>(bodies.size());
    bodies.push_back(Spawn({mass, false}, {x, 10.0f, 0.0f}, direction).GetComponent<engine::Rigidbody>());
  }
  // The velocity is read after a physics step, so that the launch has been applied to the bodies.
  PhysicsSteps(1);
  for (engine::Rigidbody* body : bodies) {
    SCOPED_TRACE(body->Mass());
    const Vec3 v = body->Velocity();
    EXPECT_NEAR(v.x, direction.x, 1e-4f);
    EXPECT_NEAR(v.y, direction.y, 1e-4f);
    EXPECT_NEAR(v.z, direction.z, 1e-4f);
  }
}

TEST_F(MiningPieceTest, FliesAndCollidesThenIsPulledThroughEverything) {
  MakeFloor(0.0f);
  auto& piece = Spawn({}, {0.0f, 1.0f, 3.0f}, {0.0f, 2.0f, 0.0f});
  auto* body = piece.GetComponent<engine::Rigidbody>();
  auto* box = piece.GetComponent<engine::BoxCollider>();
  // Moved after the launch, which works because the piece follows the end point's transform and
  // not a position taken at the start.
  end->transform().SetPosition({0.0f, -3.0f, 3.0f});  // below the floor
  Frames(54);  // 0.9 s: it rests on the floor
  // The box is 0.2 high, so its centre rests 0.1 above the floor.
  EXPECT_NEAR(piece.transform().Position().y, 0.1f, 0.05f);
  EXPECT_FALSE(body->IsKinematic());
  Frames(7);  // past 1 s
  // A kinematic body with its collider off is no longer moved by gravity or stopped by contacts,
  // which is what lets the pull go through the floor.
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(box->Enabled());
  // 81 frames have now passed, or 1.35 s, so the pull has run for about 0.35 of its 0.5 s.
  Frames(20);
  EXPECT_LT(piece.transform().Position().y, -0.5f) << "the floor did not stop the pull";
}

TEST_F(MiningPieceTest, ArrivesOnTimeAtAnEndPointThatMovesAndCountsOnce) {
  hub->StartLevel();
  walker->speed = 6.0f;
  Spawn({1.0f, false}, {0.0f, 3.0f, 4.0f}, Vec3(0.0f));
  // Read before any frame runs, so it is the moment of the launch.
  const double started = engine::Time::GameTime();
  Frames(120);
  const auto& s = recorders[0]->samples;
  ASSERT_FALSE(s.empty());
  // The last frame it lived in: exactly on the end point, 1.5 s after the start.
  EXPECT_EQ(s.back().piece, s.back().end);
  // The small tolerance allows for rounding in summed frame times, and the upper limit below
  // allows two frames of delay.
  EXPECT_GE(s.back().time - started, 1.5 - 1e-9);
  EXPECT_LT(s.back().time - started, 1.5 + 2.0 / 60.0);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 1);
  EXPECT_EQ(engine::FindObjectsOfType<MiningPiece>().size(), 0u) << "the piece is gone";

  // Halfway through the pull it is halfway along the line to where the end point is now,
  // not to where it was when the pull began.
  const Vec3 from{0.0f, 3.0f, 4.0f};
  for (const auto& sample : s) {
    // Takes off the 1 s flight and divides by the 0.5 s pull. At 1.25 s this gives 0.5: the end
    // point is then at x = 7.5, so the piece should be at x = 3.75. Aiming at x = 6, where the
    // pull began, would give 3, far outside the 0.15 tolerance.
    const double fraction = (sample.time - started - 1.0) / 0.5;
    if (fraction < 0.45 || fraction > 0.55) continue;
    const Vec3 expected = engine::Lerp(from, sample.end, static_cast<float>(fraction));
    EXPECT_NEAR(glm::distance(sample.piece, expected), 0.0f, 0.15f) << "fraction " << fraction;
  }
}

TEST_F(MiningPieceTest, AZeroPullPlacesThePieceOnTheEndPointAtOnce) {
  hub->StartLevel();
  Spawn({1.0f, false, 0.5f, 0.0f, ResourceType::Iron}, {5.0f, 5.0f, 5.0f}, Vec3(0.0f));
  // 29 frames are just under 0.5 s. Without gravity or a launch speed the piece has not moved from
  // where it was spawned.
  Frames(29);
  EXPECT_EQ(recorders[0]->samples.back().piece, Vec3(5.0f));
  EXPECT_EQ(backPack->GetAmount(ResourceType::Iron), 0);
  Frames(1);  // 0.5 s: the flight ends and the pull takes no time
  EXPECT_EQ(recorders[0]->samples.back().piece, end->transform().Position());
  // The count rises in the very frame of arrival, while the object is still there to be sampled.
  // It is gone one frame later.
  EXPECT_EQ(backPack->GetAmount(ResourceType::Iron), 1);
  Frames(1);
  EXPECT_EQ(engine::FindObjectsOfType<MiningPiece>().size(), 0u);
}

TEST_F(MiningPieceTest, APieceLandingAfterTheGameEndedIsNotCountedAndStillGoes) {
  hub->StartLevel();
  Spawn({}, {0.0f, 3.0f, 4.0f}, {0.0f, 1.0f, 0.0f});
  // Half a second in, the piece is still in free flight. The 90 frames after the loss take it to 2
  // s, past its landing at 1.5 s.
  Frames(30);
  hub->Lose();
  Frames(90);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 0);
  EXPECT_EQ(Label(ResourceType::Wood).GetText(), "0");
  EXPECT_EQ(engine::FindObjectsOfType<MiningPiece>().size(), 0u);
}

TEST_F(MiningPieceTest, AnEndPointThatGoesAwayKeepsItsLastPlace) {
  hub->StartLevel();
  Spawn({1.0f, false}, {0.0f, 3.0f, 4.0f}, Vec3(0.0f));
  Frames(75);  // mid-pull
  // Copied before the object is destroyed. From then on the fixture's end and walker pointers must
  // not be used.
  const Vec3 last = end->transform().Position();
  engine::DestroyImmediate(*end);
  // Takes the total to 105 frames, or 1.75 s, so the pull that was half done has time to finish.
  Frames(30);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 1);
  EXPECT_EQ(engine::FindObjectsOfType<MiningPiece>().size(), 0u);
  EXPECT_EQ(recorders[0]->samples.back().piece, last) << "it arrived where the end point was last";
}

}  // namespace
}  // namespace playertest
