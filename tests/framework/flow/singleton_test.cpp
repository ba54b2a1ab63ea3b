// The find-or-create lookup of the single-instance components.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "flow_fixture.h"
#include "framework/flow/communicator.h"
#include "framework/flow/modified_singleton.h"
#include "runtime_fixture.h"

namespace Sample::Inner {
// The tests look up a small component through the singleton base and check whether an instance is
// found, kept or created. Scene objects give their probe a nonzero id, so an id of 0 tells a newly
// created one apart. A lookup result is remembered until that instance is destroyed or a new run
// begins, so the order of making objects and calling Instance decides each outcome. The type has a
// named namespace because its full name becomes part of the created object's name.
class Probe final : public Tamsel::Scripts::ModifiedSingleton<Probe> {
 public:
  int id = 0;
};
}  // namespace Sample::Inner

namespace {

using Sample::Inner::Probe;

class SingletonTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // Scene 1 holds no probe, so after loading it an instance can only be one that survived or one
    // newly created.
    Rt().RegisterScene(1, [](engine::Scene& scene) { scene.CreateObject("Ground"); });
  }
  // Looks at root objects only; an object with this name below a parent would not be counted.
  int CountNamed(const std::string& name) const {
    int n = 0;
    for (engine::GameObject* root : runtime->GetScene().Roots())
      if (root->Name() == name) ++n;
    return n;
  }
};

TEST_F(SingletonTest, AnInstanceInTheSceneIsReturnedAndNothingIsCreated) {
  Make("First").AddComponent<Probe>().id = 1;
  Make("Second").AddComponent<Probe>().id = 2;
  // Taken before the first lookup, so an object created by it would show as a difference.
  const size_t objects = GetScene().ObjectCount();
  EXPECT_EQ(Probe::Instance().id, 1) << "the first in scene order";
  EXPECT_EQ(Probe::Instance().id, 1);
  EXPECT_EQ(GetScene().ObjectCount(), objects);
}

TEST_F(SingletonTest, WithoutOneASingleNamedObjectIsCreatedAndKept) {
  Probe& created = Probe::Instance();
  EXPECT_EQ(created.gameObject().Name(), "Sample.Inner.Probe (Singleton)");
  EXPECT_EQ(GetScene().ObjectCount(), 1u);
  // Added after the lookup, so it could be returned only if Instance searched the scene again.
  Make("Later").AddComponent<Probe>();
  EXPECT_EQ(&Probe::Instance(), &created) << "a later duplicate is never returned";
  EXPECT_EQ(CountNamed("Sample.Inner.Probe (Singleton)"), 1);
}

TEST_F(SingletonTest, TheHubsObjectIsNamedWithItsFullTypeName) {
  testsupport::LogCapture quiet;  // a hub made this way has no level loader to build with
  EXPECT_EQ(Tamsel::Scripts::Communicator::Instance().gameObject().Name(), "Tamsel.Scripts.Communicator (Singleton)");
}

TEST_F(SingletonTest, AnInactiveInstanceIsNotFound) {
  engine::GameObject& hidden = Make("Hidden");
  hidden.AddComponent<Probe>().id = 7;
  // Deactivated before the first lookup. The id 0 below shows that a new probe was made instead of
  // returning the hidden one with id 7.
  hidden.SetActive(false);
  EXPECT_EQ(Probe::Instance().id, 0);
  EXPECT_EQ(CountNamed("Sample.Inner.Probe (Singleton)"), 1);
}

TEST_F(SingletonTest, OnlyACreatedInstanceSurvivesASceneLoad) {
  Probe& created = Probe::Instance();
  Rt().LoadSceneNow(1);
  EXPECT_EQ(&Probe::Instance(), &created);
  EXPECT_EQ(CountNamed("Sample.Inner.Probe (Singleton)"), 1);

  // The created instance has outlived the load, so it is removed first; otherwise the lookup would
  // go on returning it and never find the probe in the scene.
  created.gameObject().GetScene().DestroyImmediate(created.gameObject());
  Make("InScene").AddComponent<Probe>().id = 3;
  EXPECT_EQ(Probe::Instance().id, 3);
  Rt().LoadSceneNow(1);
  // The found one went with its scene; the next access creates a new one.
  EXPECT_EQ(Probe::Instance().id, 0);
  EXPECT_EQ(CountNamed("Sample.Inner.Probe (Singleton)"), 1);
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplacedOnTheNextAccess) {
  Probe& first = Probe::Instance();
  first.id = 5;
  engine::DestroyImmediate(first.gameObject());
  Make("Replacement").AddComponent<Probe>().id = 6;
  // The lookup searches the scene again before creating: it finds the replacement with id 6. Once
  // that is destroyed too, nothing is left to find and a new one with id 0 appears.
  EXPECT_EQ(Probe::Instance().id, 6);

  engine::DestroyImmediate(*GetScene().Find("Replacement"));
  EXPECT_EQ(Probe::Instance().id, 0);
  EXPECT_EQ(CountNamed("Sample.Inner.Probe (Singleton)"), 1);
}

TEST_F(SingletonTest, ANewRunLooksAgain) {
  // The id marks the old run's instance, so a 0 after the restart proves that it was not carried
  // over.
  Probe::Instance().id = 9;
  Restart();
  EXPECT_EQ(Probe::Instance().id, 0);
  EXPECT_EQ(GetScene().ObjectCount(), 1u);
}

}  // namespace
