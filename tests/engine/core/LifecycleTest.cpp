/*
 * Checks the order in which the engine calls component hooks, from creation to shutdown, and which
 * components receive them. Test components append their tag and the hook's name to a journal; a
 * test steps frames and compares the journal with the expected list. Create and enable run at once
 * unless the object is inactive or a build scope holds them back, start and the updates come with
 * the frames, and a destroy takes effect at the end of one. SetUp makes the fixed step too long to
 * occur, so a test that wants fixed steps must set its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;

// Records every hook it receives into a shared journal as "<name>.<hook>".
class Recorder : public engine::Component {
 public:
  // The journal is held by reference and must outlive the component, because the teardown hooks
  // write to it as well.
  Recorder(std::vector<std::string>& journal, std::string tag)
      : journal_(journal), tag_(std::move(tag)) {}
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void FixedUpdate() override { Note("fixed"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* hook) { journal_.push_back(tag_ + "." + hook); }
  std::vector<std::string>& journal_;
  std::string tag_;
};

// Outlives the engine, which still calls hooks while it shuts down.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Journals only the per-frame hooks its subclass overrides, as "<tag>.<hook>".
class Noter : public engine::Component {
 public:
  explicit Noter(std::string tag) : tag_(std::move(tag)) {}

 protected:
  void Note(const char* hook) { Journal().push_back(tag_ + "." + hook); }

 private:
  std::string tag_;
};

// No per-frame hook at all, like a collider or a prop.
class Prop final : public Noter {
 public:
  using Noter::Noter;
};
// This type and the ones below differ only in the hooks they override, which lets a test see
// whether the engine calls a component for just those.
class FixedOnly final : public Noter {
 public:
  using Noter::Noter;

 protected:
  void FixedUpdate() override { Note("fixed"); }
};
// Not final, because InheritsUpdate derives from it. That Update is private here does not matter
// to the engine: access to a virtual call is checked on the type it is made through, not on the
// override.
class UpdateOnly : public Noter {
 public:
  using Noter::Noter;

 private:
  void Update() override { Note("update"); }
};
class LateOnly final : public Noter {
 public:
  using Noter::Noter;

 protected:
  void LateUpdate() override { Note("late"); }
};
class EveryFrameHook final : public Noter {
 public:
  using Noter::Noter;

 protected:
  void FixedUpdate() override { Note("fixed"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
};
// Its Update comes from an intermediate base class.
class InheritsUpdate final : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;
};

// Gives the first match, or -1. A missing entry therefore sorts before every real one, and an
// order check can pass by accident unless the entry is known to exist.
int IndexOf(const std::vector<std::string>& v, const std::string& s) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == s) return static_cast<int>(i);
  }
  return -1;
}

class Lifecycle : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The journal is shared by all tests in the process, so hooks from an earlier test's shutdown
    // may still be in it.
    Journal().clear();
    // No fixed steps unless a test asks: they would interleave with the per-frame hooks.
    engine::Time::fixedDeltaTime() = 1000.0F;
  }
};

TEST_F(Lifecycle, FrameRunsPhasesInOrder) {
  auto& journal = Journal();
  engine::Time::fixedDeltaTime() = 1.0F / 60.0F;  // exactly one fixed step per frame
  GameObject::Create("a").AddComponent<Recorder>(journal, "a");
  // AddComponent has run create and enable by the time it returns, before any frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));
  journal.clear();
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.update", "a.late"}))
      << "the fixed step comes before the start phase, and only started components get it";
  journal.clear();
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.fixed", "a.update", "a.late"}));
}

// Journals the quit and the teardown hooks.
class Quitter final : public Noter {
 public:
  using Noter::Noter;
  void OnApplicationQuit() override { Note("quit"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

TEST_F(Lifecycle, QuitTellsEveryLiveComponentOnceBeforeAnyTeardown) {
  GameObject::Create("a").AddComponent<Quitter>("a");
  // b is disabled itself, c sits on an inactive object and d is destroyed. None of the three would
  // get updates, but only the destroyed one loses its quit hook.
  GameObject::Create("b").AddComponent<Quitter>("b").SetEnabled(false);
  GameObject& asleep = GameObject::Create("c");
  asleep.AddComponent<Quitter>("c");
  asleep.SetActive(false);
  GameObject& gone = GameObject::Create("d");
  gone.AddComponent<Quitter>("d");
  engine::Destroy(gone);
  // Carries out the pending destroy, so that the clear below removes d's teardown entries as well.
  Step();
  Journal().clear();

  // Through the destructor, as when the player closes the window.
  host_.Shutdown();
  const std::vector<std::string> quits{"a.quit", "b.quit", "c.quit"};
  // Guards the begin() + 3 below, which would be invalid on a shorter journal.
  ASSERT_GE(Journal().size(), quits.size());
  EXPECT_EQ(std::vector<std::string>(Journal().begin(), Journal().begin() + 3), quits)
      << "disabled and inactive components are told, destroyed ones are not, and all before "
         "the first teardown hook";
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.quit"), 1);
  EXPECT_NE(IndexOf(Journal(), "a.destroy"), -1);
}

TEST_F(Lifecycle, QuitRunsOnceAndAHookMayDestroyOrCreateMeanwhile) {
  // Destroys one object and creates another while the engine is still telling components to quit,
  // so that walk has to cope with both changes.
  struct Leaver final : engine::Component {
    void OnApplicationQuit() override {
      Journal().push_back("leaver.quit");
      engine::Destroy(*victim);
      GameObject::Create("late").AddComponent<Quitter>("late");
    }
    GameObject* victim = nullptr;
  };
  GameObject& victim = GameObject::Create("v");
  victim.AddComponent<Quitter>("v0");
  GameObject::Create("l").AddComponent<Leaver>().victim = &victim;
  // Added after the leaver, so its turn comes later: v0 is told before the destroy, while v1 would
  // be told after it and is skipped.
  victim.AddComponent<Quitter>("v1");
  engine().Quit();
  engine().Quit();
  EXPECT_TRUE(engine().quitting());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"v0.quit", "leaver.quit"}))
      << "a component destroyed by an earlier hook is not told, nor one made after the quit";
  Journal().clear();
  host_.Shutdown();
  EXPECT_EQ(IndexOf(Journal(), "v0.quit"), -1) << "the destructor does not quit again";
}

TEST_F(Lifecycle, SceneCreatesEverythingBeforeAnyStart) {
  auto& journal = Journal();
  engine::SceneManager::AddToBuild("Two", [&journal](engine::Scene&) {
    GameObject::Create("a").AddComponent<Recorder>(journal, "a");
    GameObject::Create("b").AddComponent<Recorder>(journal, "b");
  });
  engine().LoadFirstScene("Two");
  Step();
  // Enable follows create for each component, so the later enable marks the end of all creation,
  // and the earlier start marks the beginning of the start phase.
  const int lastCreate = std::max(IndexOf(journal, "a.enable"), IndexOf(journal, "b.enable"));
  const int firstStart = std::min(IndexOf(journal, "a.start"), IndexOf(journal, "b.start"));
  ASSERT_GE(lastCreate, 0);
  ASSERT_GE(firstStart, 0);
  EXPECT_LT(lastCreate, firstStart);
  EXPECT_LT(IndexOf(journal, "a.create"), IndexOf(journal, "b.create"));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
  auto& journal = Journal();
  // Creates its object in the middle of the update phase. Without the flag, three frames would add
  // three components.
  struct Spawner : engine::Component {
    std::vector<std::string>* journal = nullptr;
    bool spawned = false;
    void Update() override {
      if (spawned) return;
      spawned = true;
      GameObject::Create("late").AddComponent<Recorder>(*journal, "late");
    }
  };
  GameObject::Create("s").AddComponent<Spawner>().journal = &journal;
  Step(3);
  const int start = IndexOf(journal, "late.start");
  const int update = IndexOf(journal, "late.update");
  ASSERT_GE(start, 0);
  EXPECT_LT(start, update);
  // The spawner writes nothing to the journal, so the newcomer's create is its first entry.
  EXPECT_EQ(IndexOf(journal, "late.create"), 0);
}

TEST_F(Lifecycle, ComponentsFollowTheirObjectsActiveState) {
  auto& journal = Journal();
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child", &parent.transform());
  child.AddComponent<Recorder>(journal, "c");
  Step();
  journal.clear();

  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // Switching off the parent leaves the child's own flag set, which is why activating the parent
  // alone brings the child back.
  EXPECT_TRUE(child.activeSelf());
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"c.disable"})) << "no updates while inactive";

  journal.clear();
  parent.SetActive(true);
  Step();
  // Create and start are not repeated on reactivation; only enable runs again.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.enable", "c.update", "c.late"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
  auto& journal = Journal();
  GameObject& go = GameObject::Create("off");
  go.SetActive(false);
  // Added while the object is off, so even create is held back. Activation releases it, and the
  // remaining hooks follow in their usual order.
  go.AddComponent<Recorder>(journal, "x");
  Step();
  EXPECT_TRUE(journal.empty());
  go.SetActive(true);
  Step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"x.create", "x.enable", "x.start", "x.update", "x.late"}));
}

TEST_F(Lifecycle, BuildScopeHoldsCreationStepsUntilItEnds) {
  struct Wired : engine::Component {
    int speed = 0;
    // -1 tells a create that has not run from one that saw the default speed of 0.
    int speedAtCreate = -1;
    void OnCreate() override { speedAtCreate = speed; }
  };
  Wired* wired = nullptr;
  {
    // AddComponent would otherwise run OnCreate at once, before the caller could set speed. The
    // inner block ends the scope, and only then does the hook run and see 40.
    const engine::BuildScope scope;
    wired = &GameObject::Create("w").AddComponent<Wired>();
    wired->speed = 40;
    EXPECT_EQ(wired->speedAtCreate, -1);
  }
  EXPECT_EQ(wired->speedAtCreate, 40);
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdates) {
  auto& journal = Journal();
  auto& r = GameObject::Create("o").AddComponent<Recorder>(journal, "r");
  // Disabled before its first frame: create and enable have already run, but start waits until the
  // component is enabled again.
  r.SetEnabled(false);
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable", "r.disable"}));
  journal.clear();
  r.SetEnabled(true);
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  auto& journal = Journal();
  GameObject& go = GameObject::Create("victim");
  // The recorder sits on the child, so its entries also show that destroying the parent reaches
  // down the hierarchy.
  GameObject& child = GameObject::Create("child", &go.transform());
  auto& rec = child.AddComponent<Recorder>(journal, "v");
  const engine::Ref<GameObject> ref(go);
  const engine::Ref<Recorder> recRef(rec);
  Step();
  journal.clear();

  struct Killer : engine::Component {
    engine::Ref<GameObject> target;
    bool sawAliveAfterDestroy = false;
    void Update() override {
      // A reference whose object is gone tests as false, and using it throws, as the last check of
      // this test shows.
      if (!target) return;
      engine::Destroy(*target);
      sawAliveAfterDestroy = static_cast<bool>(target);
    }
  };
  // Created last, so the victim's update comes before the destroy in that frame. Its late update
  // comes afterwards and still runs.
  auto& killer = GameObject::Create("killer").AddComponent<Killer>();
  killer.target = ref;
  Step();
  EXPECT_TRUE(killer.sawAliveAfterDestroy) << "the object lives until the end of the frame";
  EXPECT_EQ(journal, (std::vector<std::string>{"v.update", "v.late", "v.disable", "v.destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(recRef) << "children go with their parent";
  EXPECT_THROW((void)recRef->IsEnabled(), engine::MissingReferenceError);
}

TEST_F(Lifecycle, ExceptionsInHooksAreLoggedAndTheFrameGoesOn) {
  struct Thrower : engine::Component {
    int updates = 0;
    // Start throws, yet updates still reaches 2: a failed start does not keep a component from
    // being updated.
    void Start() override { throw std::runtime_error("start broke"); }
    void Update() override {
      ++updates;
      throw std::runtime_error("update broke");
    }
  };
  struct DeadRefUser : engine::Component {
    engine::Ref<GameObject> gone;
    void Update() override { gone->SetActive(false); }
  };
  auto& t = GameObject::Create("t").AddComponent<Thrower>();
  GameObject& doomed = GameObject::Create("doomed");
  GameObject::Create("u").AddComponent<DeadRefUser>().gone = doomed;
  engine::Destroy(doomed);
  engine::Event<> event;
  event.AddUnownedListener([] { throw std::runtime_error("listener broke"); });
  int second = 0;
  event.AddUnownedListener([&second] { ++second; });
  event.Invoke();
  // The destroy waits for the end of a frame, so the second frame is the one in which the
  // reference to doomed is sure to be dead.
  Step(2);
  EXPECT_EQ(t.updates, 2);
  EXPECT_EQ(second, 1) << "a throwing listener does not stop the others";
  EXPECT_TRUE(log().Contains(engine::LogLevel::kException, "start broke"));
  EXPECT_EQ(log().Count("update broke"), 2);
  EXPECT_TRUE(log().Contains("listener broke"));
  EXPECT_TRUE(log().Contains("MissingReferenceError"));
}

TEST_F(Lifecycle, ComponentsAreWalkedOnlyForTheHooksTheyOverrideInCreationOrder) {
  auto& journal = Journal();
  engine::Time::fixedDeltaTime() = 1.0F / 60.0F;  // exactly one fixed step per frame
  GameObject::Create("a").AddComponent<EveryFrameHook>("a");
  GameObject::Create("b").AddComponent<LateOnly>("b");
  GameObject::Create("p").AddComponent<Prop>("p");
  GameObject::Create("c").AddComponent<UpdateOnly>("c");
  GameObject::Create("d").AddComponent<FixedOnly>("d");
  GameObject::Create("e").AddComponent<InheritsUpdate>("e");
  GameObject::Create("f").AddComponent<EveryFrameHook>("f");
  // This frame starts the components. Fixed steps go only to started ones, so the next frame is
  // the first that shows every phase.
  Step();
  journal.clear();
  Step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a.fixed", "d.fixed", "f.fixed", "a.update", "c.update",
                                      "e.update", "f.update", "a.late", "b.late", "f.late"}));
  // These count the visits the engine made, which the journal cannot show: calling an empty base
  // hook on the prop would leave no entry but would raise the number.
  const auto& calls = engine().lastFrameProfile().hookCalls;
  const auto callsIn = [&calls](engine::FramePhase phase) {
    return calls.at(static_cast<std::size_t>(phase));
  };
  EXPECT_EQ(callsIn(engine::FramePhase::kFixedSteps), 3U);
  EXPECT_EQ(callsIn(engine::FramePhase::kUpdate), 4U) << "the prop and b are not visited";
  EXPECT_EQ(callsIn(engine::FramePhase::kLateUpdate), 3U);
}

TEST_F(Lifecycle, HookWalksFollowDestroysAndAdditions) {
  auto& journal = Journal();
  engine::Time::fixedDeltaTime() = 1.0F / 60.0F;
  // Single bits, so that one number holds a kind's whole set of hooks and can be tested for each
  // phase; 1 | 2 | 4 = 7 stands for all three.
  constexpr unsigned kFixed = 1;
  constexpr unsigned kUpdate = 2;
  constexpr unsigned kLate = 4;
  using Add = engine::Component& (*)(GameObject&, const std::string&);
  // Pairs a way to add a component with the hooks that component should receive. The lambdas below
  // capture nothing, so they convert to the plain function pointer.
  struct Kind {
    unsigned hooks;
    Add add;
  };
  const std::array<Kind, 5> kinds{{
      {kFixed | kUpdate | kLate,
       [](GameObject& go, const std::string& t) -> engine::Component& {
         return go.AddComponent<EveryFrameHook>(t);
       }},
      {kLate,
       [](GameObject& go, const std::string& t) -> engine::Component& {
         return go.AddComponent<LateOnly>(t);
       }},
      {0,
       [](GameObject& go, const std::string& t) -> engine::Component& {
         return go.AddComponent<Prop>(t);
       }},
      {kUpdate,
       [](GameObject& go, const std::string& t) -> engine::Component& {
         return go.AddComponent<UpdateOnly>(t);
       }},
      {kFixed,
       [](GameObject& go, const std::string& t) -> engine::Component& {
         return go.AddComponent<FixedOnly>(t);
       }},
  }};
  struct Live {
    engine::Component* component;
    std::string tag;
    unsigned hooks;
  };
  // Kept in creation order, since that is the order in which the hooks are expected.
  std::vector<Live> live;
  int made = 0;
  // made runs on across calls, so tags stay unique and the kinds take turns: the first 60 objects
  // give 12 of each of the five kinds. Each object carries one component.
  const auto add = [&](int count) {
    for (int i = 0; i < count; ++i, ++made) {
      const Kind& kind = kinds.at(static_cast<std::size_t>(made) % kinds.size());
      const std::string tag = std::to_string(made);
      live.push_back({&kind.add(GameObject::Create(tag), tag), tag, kind.hooks});
    }
  };
  add(60);
  Step();
  for (int round = 0; round < 6; ++round) {
    // A third goes each round, alternately with its object and on its own: the lists get
    // holes in the middle, enough for a compaction, and the survivors must still be reached.
    std::vector<Live> kept;
    // round % 3 chooses which third goes. In round 0 these are the indices 0, 3, 6 and so on up to
    // 57, 20 of the 60: the even ones go with their object, the odd ones as a component only.
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (i % 3 != static_cast<std::size_t>(round) % 3) {
        kept.push_back(live[i]);
      } else if (i % 2 == 0) {
        engine::Destroy(live[i].component->gameObject());
      } else {
        engine::Destroy(*live[i].component);
      }
    }
    // From here on live points only to survivors. Pointers to the destroyed components must not be
    // used once the next Step has run.
    live = std::move(kept);
    // This Step carries out the destroys. The one after add starts the newcomers, which would
    // otherwise miss the fixed step in the frame that is compared.
    Step();
    add(4);
    Step();
    journal.clear();
    Step();

    std::vector<std::string> expected;
    // Built phase by phase, and within a phase in creation order, just as a frame runs the hooks.
    for (const auto& [bit, hook] :
         {std::pair{kFixed, ".fixed"}, std::pair{kUpdate, ".update"}, std::pair{kLate, ".late"}}) {
      for (const Live& l : live) {
        if ((l.hooks & bit) != 0) expected.push_back(l.tag + hook);
      }
    }
    EXPECT_EQ(journal, expected) << "round " << round;
    std::vector<engine::Component*> all;
    // The list may contain null entries, which are skipped. This check also covers the props,
    // which never appear in the journal.
    for (engine::Component* c : engine().AllComponents()) {
      if (c != nullptr) all.push_back(c);
    }
    std::vector<engine::Component*> wanted;
    for (const Live& l : live)
      wanted.push_back(l.component);
    EXPECT_EQ(all, wanted) << "round " << round;
  }
}

}  // namespace
