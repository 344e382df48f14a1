/*
 * Checks that objects, routines, listeners and posted calls end correctly when callbacks re-enter
 * the engine or throw. Most tests follow one path: build objects, step the engine so that queued
 * work runs, then count entries in a shared journal that the Probe component writes from its
 * hooks. The journal is static, so it has to be cleared before the stretch being measured. The two
 * randomised tests use components that act from their own hooks; these reach the test's state
 * through a global pointer, and a budget bounds how far one action can set off others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

// Probes of object lifetimes under hooks that re-enter the engine: they create, destroy,
// re-parent and (de)activate objects from inside OnEnable, OnDisable and OnDestroy.
namespace {

using engine::GameObject;
using engine::Ref;
using engine::SceneManager;

// Outlives the engine, which still calls hooks while it shuts down.
std::vector<std::string>& Journal() {
  // Built on first use and shared by all the tests in this program, so entries from one test stay
  // until somebody clears them.
  static std::vector<std::string> journal;
  return journal;
}

// Matches whole entries, so "car.create" does not count "card.create"; an entry that was never
// written gives 0.
int Count(const std::string& entry) {
  return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
}

// Notes "<object>.<hook>" and runs the behaviour a test gives it.
class Probe : public engine::Component {
 public:
  // An empty function is skipped, so a test sets just the hooks it needs, usually through the
  // reference that AddComponent returns.
  std::function<void(Probe&)> onEnable;
  std::function<void(Probe&)> onDisable;
  std::function<void(Probe&)> onDestroy;

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override {
    // The note comes first, so the object's own entry stands ahead of whatever its behaviour goes
    // on to cause.
    Note("enable");
    if (onEnable) onEnable(*this);
  }
  void Update() override { Note("update"); }
  void OnDisable() override {
    Note("disable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    Note("destroy");
    if (onDestroy) onDestroy(*this);
  }

 private:
  // The entry names the object and not the component: two probes on one object write identical
  // entries, which the "car.create" check relies on.
  void Note(const char* hook) { Journal().push_back(name() + "." + hook); }
};

class Lifetime : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The list outlives each test, so without this the counts would include hooks from the test
    // before.
    Journal().clear();
    // The call returns a reference, so this changes the engine's own setting. The value is far
    // above the 11 seconds that the longest explicit wait here steps through.
    engine::Time::fixedDeltaTime() = 1000.0F;
  }
};

TEST_F(Lifetime, ObjectMadeWhileASceneUnloadsJoinsTheIncomingSceneAndIsDestroyedLater) {
  SceneManager::AddToBuild("Yard", [](engine::Scene&) {
    // The hook runs while Yard is being taken down, so debris is created at a moment when its
    // creator's scene is on its way out.
    GameObject::Create("crate").AddComponent<Probe>().onDestroy = [](Probe&) {
      GameObject::Create("debris").AddComponent<Probe>();
    };
  });
  SceneManager::AddToBuild("Road", [](engine::Scene&) {});
  SceneManager::AddToBuild("Garage", [](engine::Scene&) {});
  engine().LoadFirstScene("Yard");

  SceneManager::LoadScene("Road");
  // Two steps cover the change of scene and one ordinary frame for debris, hence exactly one
  // create and one update below.
  Step(2);
  GameObject* debris = engine::FindGameObject("debris");
  ASSERT_NE(debris, nullptr);
  EXPECT_EQ(debris->scene().name(), "Road");
  EXPECT_EQ(Count("debris.create"), 1);
  EXPECT_EQ(Count("debris.update"), 1);

  // A second change of scene now takes debris down in its turn. Had it been attached to the
  // vanished Yard, no unload would reach it and its destroy entry would be missing.
  SceneManager::LoadScene("Garage");
  Step();
  EXPECT_EQ(Count("debris.destroy"), 1) << "every freed object goes through its destroy steps";
  EXPECT_EQ(engine::FindGameObject("debris"), nullptr);
}

class DestroyHooks : public Lifetime {
 protected:
  // These are Refs because the tests look at them after the objects are gone: a Ref then tests
  // false, where a plain reference would dangle. They are members so that hooks capturing the
  // fixture can fill them in during a step.
  Ref<GameObject> car;
  Ref<GameObject> camera;
  Ref<GameObject> wheel;
  Ref<GameObject> late;
};

TEST_F(DestroyHooks, ChildMovedOutSurvivesChildAddedDiesAndAFinishedChildCannotLeave) {
  GameObject& carObject = GameObject::Create("car");
  car = carObject;
  camera = GameObject::Create("camera", &carObject.transform());
  camera->AddComponent<Probe>();
  wheel = GameObject::Create("wheel", &carObject.transform());
  // The wheel's own OnDestroy runs after the car's: too late to leave.
  wheel->AddComponent<Probe>().onDestroy = [](Probe& p) { p.transform().SetParent(nullptr); };
  // Three changes from inside the car's own OnDestroy: the camera leaves and should live, a new
  // child joins and should die, and the dying car gains a second probe that should never be
  // created.
  carObject.AddComponent<Probe>().onDestroy = [this](Probe& p) {
    camera->transform().SetParent(nullptr);
    late = GameObject::Create("late", &p.transform());
    late->AddComponent<Probe>();
    p.gameObject().AddComponent<Probe>();
  };
  // Lets the first probes be created and enabled, then drops those entries. After that, a
  // "car.create" could only come from the probe added by the hook, and "camera.enable" counts only
  // the second enabling.
  Step();
  Journal().clear();

  engine::Destroy(carObject);
  Step();
  EXPECT_FALSE(car);
  EXPECT_FALSE(late) << "a child added to a dying parent dies with it";
  EXPECT_EQ(Count("late.create"), 0);
  EXPECT_EQ(Count("car.create"), 0) << "a component added to a dying object is never created";
  EXPECT_FALSE(wheel);
  EXPECT_TRUE(log().Contains("cannot leave its parent"));

  // The checks below read through this Ref, so the test has to stop here if the camera is gone.
  ASSERT_TRUE(camera);
  EXPECT_EQ(engine::FindGameObject("camera"), camera.Get());
  EXPECT_EQ(camera->transform().parent(), nullptr);
  EXPECT_TRUE(camera->activeInHierarchy());
  EXPECT_FALSE(camera->IsDestroying());
  EXPECT_EQ(Count("camera.destroy"), 0);
  EXPECT_EQ(Count("camera.enable"), 1) << "disabled with the car, enabled again once saved";
  // One more plain frame shows that the rescued camera is still registered for updates, and just
  // once.
  Journal().clear();
  Step();
  EXPECT_EQ(Count("camera.update"), 1);
}

TEST_F(DestroyHooks, ADestroyedChildMovedOutOfItsDyingParentStillGoes) {
  GameObject& carObject = GameObject::Create("car");
  GameObject& trailer = GameObject::Create("trailer", &carObject.transform());
  trailer.AddComponent<Probe>();
  carObject.AddComponent<Probe>().onDestroy = [](Probe& p) {
    // Child 0 is the trailer, the car's only child. It becomes a root while its own destroy
    // request is still pending.
    p.transform().GetChild(0).SetParent(nullptr);
  };
  // The camera member serves here as the watch on the trailer, since the local reference must not
  // be used after the step.
  camera = trailer;
  engine::Destroy(carObject);
  engine::Destroy(trailer);  // queued after its parent, so it starts dying with it
  Step();
  EXPECT_FALSE(camera) << "its own destroy still counts once it has left the car";
  EXPECT_EQ(Count("trailer.destroy"), 1);
  EXPECT_EQ(engine().activeScene().objectCount(), 0);
}

// Hooks that make, destroy, re-parent, switch and keep objects, and load scenes, at random:
// the hierarchy stays whole and every object that was created gets exactly one OnDestroy.
struct Chaos {
  std::mt19937 random;
  int budget = 0;  // actions left in this frame
  // Runs parallel to the destroyed list: an agent's id indexes both. Each entry here is 1, so the
  // size is the number of agents that got OnCreate, and a run is right when the other list holds
  // nothing but ones.
  std::vector<int> created;
  std::vector<int> destroyed;
};
// While this is null, agents neither count nor act. It points at a local of the test, so it must
// be set before the first scene loads and cleared once the engine is gone.
Chaos* g_chaos = nullptr;

class Agent : public engine::Component {
 protected:
  void OnCreate() override {
    if (g_chaos == nullptr) return;
    // The id is the next free slot, and both slots are filled before Act runs. Acting can bring
    // further agents into being, and they take their ids from the same size.
    id_ = static_cast<int>(g_chaos->created.size());
    g_chaos->created.push_back(1);
    g_chaos->destroyed.push_back(0);
    Act();
  }
  void OnEnable() override { Act(); }
  void Update() override { Act(); }
  void OnDisable() override { Act(); }
  void OnDestroy() override {
    // An agent destroyed before its OnCreate still has id -1 and is left out, as it was never
    // entered as created. The count goes up before Act, so nested actions already see this agent
    // as finished.
    if (g_chaos != nullptr && id_ >= 0) ++g_chaos->destroyed[static_cast<std::size_t>(id_)];
    Act();
  }

 private:
  // Picks the owner of a random component, so an object with more components is likelier to come
  // up. Objects already dying are left out, null entries in the engine's list are skipped, and the
  // result is null when nothing qualifies. The pick may be the caller's own object.
  static GameObject* Anyone() {
    std::vector<GameObject*> living;
    for (engine::Component* c : engine::Engine::Current().AllComponents()) {
      if (c != nullptr && !c->gameObject().IsDestroying()) living.push_back(&c->gameObject());
    }
    return living.empty() ? nullptr : living[g_chaos->random() % living.size()];
  }
  void Act() {
    // Tests first, then decrements: with a budget of 1 the first call sees 1 and acts, the next
    // sees 0 and returns. Nested calls draw on the same number, so chains of hooks setting off
    // hooks must end. It may fall below zero, which does no harm because each frame sets it
    // afresh.
    if (g_chaos == nullptr || g_chaos->budget-- <= 0) return;
    std::mt19937& r = g_chaos->random;
    GameObject* other = Anyone();
    // Drawn before the action is chosen, even for actions that ignore it. All choices come from
    // one seeded generator, so a failing seed can be replayed.
    const bool coin = (r() & 1U) != 0;
    switch (r() % 11) {
      case 0:
        GameObject::Create("made", coin ? &transform() : nullptr).AddComponent<Agent>();
        break;
      case 1:
        if (other != nullptr) engine::Destroy(*other);
        break;
      case 2:
        // Hanging this object under one of its own descendants would close a loop in the
        // hierarchy, so that pick is passed over. The next case guards the opposite direction in
        // the same way.
        if (other != nullptr && !other->transform().IsChildOf(transform())) {
          transform().SetParent(coin ? &other->transform() : nullptr);
        }
        break;
      case 3:
        if (other != nullptr && !transform().IsChildOf(other->transform())) {
          other->transform().SetParent(&transform());
        }
        break;
      case 4:
        if (other != nullptr) other->SetActive(coin);
        break;
      case 5:
        if (transform().childCount() > 0) transform().GetChild(0).SetParent(nullptr);
        break;
      case 6:
        // One in twenty of these picks, so roughly one action in 220 loads the scene. More
        // frequent loads would keep wiping the hierarchy before it grew tangled.
        if (r() % 20 == 0) SceneManager::LoadScene("Block");
        break;
      case 7:
        // Objects kept this way are why the test also checks the persistent scene after each
        // frame.
        if (other != nullptr) engine::DontDestroyOnLoad(*other);
        break;
      case 8:
        if (other != nullptr && other->GetComponent<Agent>() != nullptr) {
          // Removes the component alone while its object lives on; this agent too must get exactly
          // one OnDestroy.
          engine::Destroy(*other->GetComponent<Agent>());
        }
        break;
      case 9:
        if (r() % 20 == 0) SceneManager::LoadSceneAsync("Block");
        break;
      default: {
        // The scope needs a name: an unnamed temporary would end on this line instead of covering
        // both objects built below it.
        const engine::BuildScope scope;
        GameObject& built = GameObject::Create("built", &transform());
        built.AddComponent<Agent>();
        GameObject::Create("built child", &built.transform()).AddComponent<Agent>();
        break;
      }
    }
  }
  // Stays -1 until OnCreate has run with a chaos in place.
  int id_ = -1;
};

// Counts an object and everything below it, and clears the flag when an object names another scene
// or a child does not point back to its parent. A house with one room gives 2. The flag is only
// ever cleared, so one fault anywhere in the walk is kept.
int Reachable(const GameObject& go, const engine::Scene& scene, bool& whole) {
  whole = whole && &go.scene() == &scene;
  int count = 1;
  for (const engine::Transform* child : go.transform().children()) {
    whole = whole && child->parent() == &go.transform();
    count += Reachable(child->gameObject(), scene, whole);
  }
  return count;
}

// Every object of the scene hangs from one of its roots, in the scene it names.
bool Whole(const engine::Scene& scene) {
  bool whole = true;
  int count = 0;
  for (const GameObject* root : scene.GetRootGameObjects()) {
    whole = whole && root->transform().parent() == nullptr;
    count += Reachable(*root, scene, whole);
  }
  // The walk from the roots cannot see an object that hangs from nothing, but the scene's own
  // count includes it. For the freshly built Block, 10 houses with a room each make 20 on both
  // sides.
  return whole && count == scene.objectCount();
}

TEST(LifetimeChaos, RandomReentrantHooksNeverFreeAnObjectUnseen) {
  for (const unsigned seed : {1U, 4U, 14U}) {
    SCOPED_TRACE(seed);
    Chaos chaos;
    chaos.random.seed(seed);
    {
      // The inner block ends the engine before the counters are read, and the counters are
      // declared outside it so that hooks run during shutdown still have somewhere to write.
      testing_support::HeadlessEngine host;
      engine::Time::fixedDeltaTime() = 1000.0F;
      SceneManager::AddToBuild("Block", [](engine::Scene&) {
        for (int i = 0; i < 10; ++i) {
          GameObject& house = GameObject::Create("house");
          house.AddComponent<Agent>();
          GameObject::Create("room", &house.transform()).AddComponent<Agent>();
        }
      });
      // Set before the first scene loads, so that its agents receive ids as well.
      g_chaos = &chaos;
      host.engine().LoadFirstScene("Block");
      for (int frame = 0; frame < 300; ++frame) {
        // Shared by all agents in the frame, nested hooks included.
        chaos.budget = 30;
        host.Step();
        ASSERT_TRUE(Whole(host.engine().activeScene())) << "frame " << frame;
        ASSERT_TRUE(Whole(host.engine().persistentScene())) << "frame " << frame;
      }
      // With no budget left, the shutdown hooks still count their destroys but start nothing new.
      chaos.budget = 0;
      host.Shutdown();
      EXPECT_FALSE(host.log().Contains("freeing them without hooks"));
    }
    g_chaos = nullptr;
    // Block alone brings 20 agents, so more than 20 means that hooks or reloads added to the first
    // load.
    ASSERT_GT(chaos.created.size(), 20U) << "the hooks did little: pick another seed";
    for (std::size_t id = 0; id < chaos.created.size(); ++id) {
      // A 0 would be an object freed without its OnDestroy, a 2 one that was told twice.
      ASSERT_EQ(chaos.destroyed[id], 1) << "object " << id;
    }
  }
}

// An object whose own hook flips its active flag back ends in the state of its final flag, and
// so do its children.
TEST_F(Lifetime, SetActiveFromTheObjectsOwnEnableOrDisableHookReachesItsChildren) {
  struct Case {
    const char* what;
    bool startActive;
    bool hookInEnable;  // else in OnDisable
    bool expectActive;
  };
  // In the first row the panel starts off, is switched on below, and its OnEnable switches it off
  // again, so it ends off. The second row mirrors this: switched off, back on from OnDisable, and
  // it ends on.
  const Case cases[] = {
      {"OnEnable deactivates", false, true, false},
      {"OnDisable reactivates", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& panel = GameObject::Create("panel");
    GameObject& label = GameObject::Create("label", &panel.transform());
    Probe& labelProbe = label.AddComponent<Probe>();
    Probe& panelProbe = panel.AddComponent<Probe>();
    panel.SetActive(c.startActive);
    // Copied into the lambda by value, so the hook does not depend on the loop variable.
    const bool target = c.expectActive;
    auto flip = [target](Probe& p) { p.gameObject().SetActive(target); };
    (c.hookInEnable ? panelProbe.onEnable : panelProbe.onDisable) = flip;
    // Settles the starting state first, so the switch below is the only change that sets off the
    // hook.
    Step();
    Journal().clear();

    // The hook's nested SetActive runs inside this call. When the outer call resumes it must not
    // finish its own, now outdated, switch on the children.
    panel.SetActive(!c.startActive);
    EXPECT_EQ(panel.activeSelf(), c.expectActive);
    EXPECT_EQ(panel.activeInHierarchy(), c.expectActive);
    EXPECT_EQ(label.activeInHierarchy(), c.expectActive);
    EXPECT_EQ(labelProbe.isActiveAndEnabled(), c.expectActive);
    Journal().clear();
    Step();
    EXPECT_EQ(Count("label.update"), c.expectActive ? 1 : 0);
    // Both hooks are cleared before the panel goes, or disabling it on the way out could flip it
    // back on.
    panelProbe.onEnable = nullptr;
    panelProbe.onDisable = nullptr;
    engine::Destroy(panel);
    Step();
  }
}

// Hooks that switch random objects of a hierarchy on and off, nested a few levels deep: at
// the end every object and every component matches the flags.
struct Toggles {
  std::vector<GameObject*> objects;
  std::mt19937 random{7};
  int budget = 0;  // nested switches left
};
// Unlike the agents, the togglers do not test this for null, so it must be set for as long as one
// of them can still receive a hook.
Toggles* g_toggles = nullptr;

class Toggler : public engine::Component {
 public:
  bool enabled = false;  // between OnEnable and OnDisable

 protected:
  void OnEnable() override {
    // Written before Flip, because the nested switch may disable this very component. Writing it
    // afterwards would overwrite the newer false with true.
    enabled = true;
    Flip();
  }
  void OnDisable() override {
    enabled = false;
    Flip();
  }

 private:
  static void Flip() {
    Toggles& t = *g_toggles;
    // Only switches that still find budget go on; the budget is shared through all levels of
    // nesting, so the recursion ends.
    if (t.budget-- <= 0) return;
    t.objects[t.random() % t.objects.size()]->SetActive((t.random() & 1U) != 0);
  }
};

TEST_F(Lifetime, NestedSwitchesFromHooksLeaveEveryObjectMatchingItsFlags) {
  Toggles toggles;
  g_toggles = &toggles;
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE(trial);
    toggles.objects.clear();
    // Hooks that run while the hierarchy is being built find no budget and change nothing.
    toggles.budget = 0;
    GameObject& root = GameObject::Create("root");
    toggles.objects.push_back(&root);
    for (int i = 0; i < 12; ++i) {
      // Any earlier object can become the parent, so the tree ranges from flat to deep. The root
      // carries no Toggler, leaving 12 togglers among 13 objects.
      GameObject& parent = *toggles.objects[toggles.random() % toggles.objects.size()];
      GameObject& go = GameObject::Create("o" + std::to_string(i), &parent.transform());
      go.AddComponent<Toggler>();
      toggles.objects.push_back(&go);
    }
    for (int k = 0; k < 20; ++k) {
      // Each outer switch may set off up to 6 more, so one trial makes at most 20 times 7, or 140,
      // switches.
      toggles.budget = 6;
      toggles.objects[toggles.random() % toggles.objects.size()]->SetActive(
          (toggles.random() & 1U) != 0);
    }
    for (const GameObject* go : toggles.objects) {
      const engine::Transform* parent = go->transform().parent();
      // Asking only the parent is enough: the parent is in the list too and is checked by the same
      // rule, up to the root.
      const bool expected =
          go->activeSelf() && (parent == nullptr || parent->gameObject().activeInHierarchy());
      ASSERT_EQ(go->activeInHierarchy(), expected) << go->name;
      if (const auto* t = go->GetComponent<Toggler>()) {
        ASSERT_EQ(t->enabled, expected) << go->name;
      }
    }
    // Disabling the tree on its way out must not switch objects that are being destroyed. The
    // pointers left in the list are cleared at the start of the next trial.
    toggles.budget = 0;
    engine::Destroy(root);
    Step();
  }
  g_toggles = nullptr;
}

class Bound : public Lifetime {
 protected:
  // Every callback adds a different amount, so the sum tells which ones ran: 101 is the owned
  // listener plus the free one, and a further 100 is the free one alone.
  int heard = 0;
  int posted = 0;
};

TEST_F(Bound, OwnerBoundListenersAndPostsSkipADestroyedOwner) {
  engine::Event<int> event;
  Probe& listener = GameObject::Create("listener").AddComponent<Probe>();
  Probe& other = GameObject::Create("other").AddComponent<Probe>();
  const Ref<Probe> gone(listener);
  event.AddListener(listener, [this](int v) { heard += v; });
  event.AddUnownedListener([this](int v) { heard += 100 * v; });
  event.Invoke(1);
  EXPECT_EQ(heard, 101);

  engine::Destroy(listener.gameObject());
  Step();
  ASSERT_FALSE(gone);
  event.Invoke(1);
  EXPECT_EQ(heard, 201) << "the destroyed owner's listener is skipped, the free one runs";
  event.AddUnownedListener([](int) {});
  // The dead owner's entry has gone, leaving the first free listener and the one just added.
  EXPECT_EQ(event.ListenerCount(), 2) << "a dead owner's listener is dropped on the next add";

  // The owner is already gone when this is posted, so the 1 must never arrive; the total of 10
  // comes from the living owner.
  engine::MainThread::Post(gone, [this] { posted += 1; });
  engine::MainThread::Post(Ref<Probe>(other), [this] { posted += 10; });
  Step();
  EXPECT_EQ(posted, 10);
}

// A plain AddListener(fn) made a component's `[this]` capture outlive the component; only the
// owner-bound form and the explicitly unowned one exist.
template <class E>
concept TakesAListenerWithoutAnOwner = requires(E& event) {
  // Only checked for whether it would compile, never run. Because the event type is a template
  // parameter, a missing overload makes the concept false instead of breaking the build.
  event.AddListener([](int) {});
};

TEST_F(Bound, AListenerEitherHasAnOwnerOrSaysItHasNone) {
  EXPECT_FALSE(TakesAListenerWithoutAnOwner<engine::Event<int>>);
  engine::Event<int> event;
  event.AddUnownedListener([this](int v) { heard += v; });
  event.Invoke(3);
  EXPECT_EQ(heard, 3);
}

class ChildRoutines : public Lifetime {
 protected:
  engine::Routine Slow() {
    co_await engine::Seconds(10.0F);
    childFinished = true;
  }
  engine::Routine AwaitSlow() { co_await Slow(); }
  engine::Routine Burst(bool wait) {
    // The co_await makes this a coroutine even when wait is false, so the exception goes through
    // the routine and not straight out of the call.
    if (wait) co_await engine::NextFrame();
    throw std::runtime_error("tyre burst");
  }
  engine::Routine Catch(bool wait) {
    try {
      co_await Burst(wait);
    } catch (const std::runtime_error& e) {
      caught.push_back(e.what());
    }
  }
  engine::Routine Pass() {
    co_await Burst(true);
    passedOn = true;
  }
  bool childFinished = false;
  bool passedOn = false;
  std::vector<std::string> caught;
};

TEST_F(ChildRoutines, StoppingTheParentStopsTheChildItAwaits) {
  Probe& owner = GameObject::Create("owner").AddComponent<Probe>();
  const engine::RoutineHandle parent = owner.StartRoutine(AwaitSlow());
  // The parent and the child it awaits count separately, and both are running before any step.
  EXPECT_EQ(engine().routines().RunningCount(), 2);
  owner.StopRoutine(parent);
  EXPECT_EQ(engine().routines().RunningCount(), 0);
  // Goes past the child's 10 second wait, so a child that had survived would have set the flag by
  // now.
  StepSeconds(11.0);
  EXPECT_FALSE(childFinished);
}

TEST_F(ChildRoutines, AChildsExceptionIsThrownInTheAwaitingParent) {
  Probe& owner = GameObject::Create("owner").AddComponent<Probe>();
  owner.StartRoutine(Catch(false));  // throws before its first wait
  owner.StartRoutine(Catch(true));
  owner.StartRoutine(Pass());
  // Two of the bursts wait a frame before they throw; the other throws before its first wait.
  Step(2);
  EXPECT_EQ(caught, (std::vector<std::string>{"tyre burst", "tyre burst"}));
  EXPECT_FALSE(passedOn) << "an uncaught child exception ends the parent too";
  EXPECT_EQ(log().Count("tyre burst"), 1) << "logged once, where nobody caught it";
  EXPECT_EQ(engine().routines().RunningCount(), 0);
}

struct Thrower : engine::Component {
  void Update() override { throw 42; }
};

// Whatever is thrown (here not even a std::exception) is logged and the frame goes on.
TEST_F(Lifetime, EveryCallbackKindSurvivesAThrowOfAnyType) {
  Probe& owner = GameObject::Create("owner").AddComponent<Probe>();
  GameObject::Create("thrower").AddComponent<Thrower>();
  std::vector<std::string>& after = Journal();
  // Each throwing callback is followed by a harmless one of the same kind, which proves that the
  // rest of the queue still runs.
  owner.Invoke(
      "throw", [] { throw 42; }, 0.0F);
  owner.Invoke(
      "after", [&after] { after.push_back("invoke after"); }, 0.0F);
  engine::MainThread::Post([] { throw 42; });
  engine::MainThread::Post([&after] { after.push_back("post after"); });
  // The lambda is called on the spot and its closure dies with this statement, while the routine
  // lives on. That is fine because it captures nothing; a capture would be read from the dead
  // closure.
  owner.StartRoutine(
      []() -> engine::Routine { co_await engine::Until([]() -> bool { throw 42; }); }());
  engine::Event<> event;
  event.AddUnownedListener([] { throw 42; });
  event.AddUnownedListener([&after] { after.push_back("listener after"); });

  ASSERT_NO_THROW(event.Invoke());
  ASSERT_NO_THROW(Step(2));
  EXPECT_EQ(Count("invoke after"), 1);
  EXPECT_EQ(Count("post after"), 1);
  EXPECT_EQ(Count("listener after"), 1);
  EXPECT_EQ(Count("owner.update"), 2);
  EXPECT_EQ(engine().routines().RunningCount(), 0) << "a throwing wait ends its routine";
  // The listener, the post, the delayed call, the routine's wait and two updates.
  EXPECT_EQ(log().Count("Unknown exception"), 6);
  EXPECT_TRUE(log().Contains("(thrower/"));
}

class HeldScene : public Lifetime {
 protected:
  void SetUp() override {
    Lifetime::SetUp();
    // The builder runs later, when a test loads City, and fills the Refs so that the test can look
    // at objects that searches do not return.
    SceneManager::AddToBuild("City", [this](engine::Scene&) {
      GameObject& lamp = GameObject::Create("lamp");
      lampProbe = lamp.AddComponent<Probe>();
      bulbProbe = GameObject::Create("bulb", &lamp.transform()).AddComponent<Probe>();
    });
  }
  Ref<Probe> lampProbe;
  Ref<Probe> bulbProbe;
};

TEST_F(HeldScene, ObjectsOfASceneNotYetActivatedAreInactiveAndHidden) {
  const auto op = SceneManager::LoadSceneAsync("City");
  op->allowSceneActivation() = false;
  Step(3);
  ASSERT_FLOAT_EQ(op->Progress(), 0.9F);
  // The builder has already run, so the objects exist while the scene is held back.
  ASSERT_TRUE(lampProbe && bulbProbe);
  for (const Ref<Probe>& p : {lampProbe, bulbProbe}) {
    EXPECT_FALSE(p->gameObject().activeInHierarchy()) << p->name();
    // Being held does not touch the object's own flag; only its state in the hierarchy is off.
    EXPECT_TRUE(p->gameObject().activeSelf());
    EXPECT_FALSE(p->isActiveAndEnabled()) << p->name();
  }
  EXPECT_EQ(engine::FindGameObject("lamp"), nullptr);
  EXPECT_TRUE(engine::FindObjectsOfType<Probe>(true).empty());
  EXPECT_EQ(Count("lamp.create"), 0);

  op->allowSceneActivation() = true;
  Step();
  for (const Ref<Probe>& p : {lampProbe, bulbProbe}) {
    EXPECT_TRUE(p->gameObject().activeInHierarchy()) << p->name();
    EXPECT_TRUE(p->isActiveAndEnabled()) << p->name();
  }
  EXPECT_EQ(engine::FindGameObject("bulb"), &bulbProbe->gameObject());
  // The list is exact: activation creates and enables each probe in turn, and no update entry may
  // appear in the same step.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"lamp.create", "lamp.enable", "bulb.create", "bulb.enable"}))
      << "creation steps in the order the components were added";
}

// Adds nothing; it exists so that dynamic_cast can tell it from a plain Transform.
class Rect : public engine::Transform {};

TEST_F(Lifetime, ChildrenTakeTheTransformKindOfTheirParent) {
  GameObject& canvas = GameObject::CreateWith<Rect>("canvas");
  GameObject& button = GameObject::Create("button", &canvas.transform());
  // A grandchild shows that the kind is handed down from level to level, and the prop below is the
  // control with a plain parent.
  GameObject& label = GameObject::Create("label", &button.transform());
  GameObject& world = GameObject::Create("world");
  GameObject& prop = GameObject::Create("prop", &world.transform());
  EXPECT_NE(dynamic_cast<Rect*>(&button.transform()), nullptr);
  EXPECT_NE(dynamic_cast<Rect*>(&label.transform()), nullptr);
  EXPECT_EQ(dynamic_cast<Rect*>(&prop.transform()), nullptr);
  EXPECT_EQ(
      dynamic_cast<Rect*>(
          &GameObject::CreateWith<engine::Transform>("plain", &canvas.transform()).transform()),
      nullptr)
      << "an explicit transform type wins";
}

// Destroying many roots or children at once takes the one-pass path; a few take the search
// path. Both keep the survivors in order.
TEST_F(Lifetime, MassDestroyKeepsTheOrderOfWhatSurvives) {
  // With 2, half of the 40 go. With 13 only the indices 0, 13, 26 and 39 go, which includes both
  // ends of the list.
  for (const int every : {2, 13}) {
    SCOPED_TRACE(every);
    GameObject& parent = GameObject::Create("parent");
    std::vector<GameObject*> roots;
    std::vector<GameObject*> children;
    for (int i = 0; i < 40; ++i) {
      roots.push_back(&GameObject::Create("root" + std::to_string(i)));
      children.push_back(&GameObject::Create("child" + std::to_string(i), &parent.transform()));
      children.back()->AddComponent<Probe>();
    }
    std::vector<std::string> keptRoots;
    std::vector<std::string> keptChildren;
    for (int i = 0; i < 40; ++i) {
      if (i % every == 0) {
        engine::Destroy(*roots[i]);
        engine::Destroy(*children[i]);
      } else {
        // Destroy only queues the object, so names can still be read until the step.
        keptRoots.push_back(roots[i]->name);
        keptChildren.push_back(children[i]->name);
      }
    }
    Step();
    std::vector<std::string> rootNames;
    for (const GameObject* r : engine().activeScene().GetRootGameObjects()) {
      if (r->name != "parent") rootNames.push_back(r->name);
    }
    std::vector<std::string> childNames;
    for (const engine::Transform* t : parent.transform().children())
      childNames.push_back(t->gameObject().name);
    EXPECT_EQ(rootNames, keptRoots);
    EXPECT_EQ(childNames, keptChildren);
    // The parent plus the kept roots and children: 1 + 2 * 20 = 41 for every second one, 1 + 2 *
    // 36 = 73 for every thirteenth.
    EXPECT_EQ(engine().activeScene().objectCount(), 1 + 2 * static_cast<int>(keptRoots.size()));
    Journal().clear();
    Step();
    // Only children carry a probe, so one frame writes one update entry for each child kept.
    EXPECT_EQ(static_cast<int>(Journal().size()), static_cast<int>(keptChildren.size()))
        << "only the surviving children update";
    // The parent takes its remaining children along; the kept roots have to be destroyed by name.
    engine::Destroy(parent);
    for (const std::string& name : keptRoots)
      engine::Destroy(*engine::FindGameObject(name));
    Step();
    EXPECT_EQ(engine().activeScene().objectCount(), 0);
  }
}

}  // namespace
