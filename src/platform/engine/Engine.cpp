/*
 * Runs the game loop and owns the scene objects. RunFrame advances the clocks, loads a pending
 * scene, starts new components, then goes through fixed steps, updates, routines, delayed calls,
 * late updates, drawing and destroys in that order. Components are known by their place in
 * components_, and each pass keeps a sorted list of such places. Because hooks can add, stop or
 * destroy things in the middle of a walk, changes are mostly marked or queued, and the lists are
 * cleaned up once the walk is over.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <typeinfo>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Trace.h"
#include "platform/net/WebClient.h"
#include "platform/os/QuitSignals.h"

namespace platform {
namespace {

Engine* gCurrent = nullptr;
constexpr int kMaxFixedStepsPerFrame = 8;
const std::string kPersistentScene = "DontDestroyOnLoad";

// A component's failure is logged and the frame goes on, as the original
// engine does; one faulty script never stops the game.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  // The handlers below read the component after its hook has thrown. That works because a destroy
  // requested inside a hook is queued, so the component outlives the call.
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Exception in ") + hook + " of " + typeid(*c).name() + " on '" + c->gameObject().name +
                    "': " + e.what());
  } catch (...) {
    Debug::LogError(std::string("Unknown exception in ") + hook + " on '" + c->gameObject().name + "'");
  }
}

}  // namespace

// The owner reference tells whether the component still exists; ownerRaw is only compared as an
// address and never followed. The state is shared with the coroutine's promise, and its leaf is
// the coroutine to resume next.
struct Engine::RoutineEntry {
  RoutineHandle id = 0;
  Ref<Component> owner;
  Component* ownerRaw = nullptr;
  Routine root;
  std::shared_ptr<Routine::State> state;
  bool stopped = false;
};

// The due time is in seconds on the clock named beside it. A cancelled entry stays in the list
// until RunInvokes clears it out.
struct Engine::InvokeEntry {
  Ref<Component> owner;
  const Component* ownerRaw = nullptr;
  std::string name;
  float due = 0.0f;
  TimeKind clock = TimeKind::Game;
  std::function<void()> fn;
  bool cancelled = false;
};

struct Engine::DelayedDestroy {
  Ref<GameObject> object;
  float due = 0.0f;
};

Engine::Engine() {
  assert(gCurrent == nullptr && "one engine at a time");
  gCurrent = this;
  GameObject::ObjectsChanged();
  Time::Reset();
}

Engine::~Engine() {
  // Tear down in reverse creation order without calling game hooks: the
  // process (or test) is over. Web replies still on their way would reach
  // components that are gone.
  net::WebClient::CancelAll();
  routines_.clear();
  invokes_.clear();
  components_.clear();
  // Pass lists hold indexes into components_, so they have to be emptied along with it.
  for (PassList& list : passes_) list = {};
  unstarted_ = {};
  GameObject::ObjectsChanged();
  while (!objects_.empty()) objects_.pop_back();
  GameObject::ObjectsChanged();
  if (gCurrent == this) gCurrent = nullptr;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine running");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

const std::string& Engine::persistentSceneName() const { return kPersistentScene; }

GameObject& Engine::CreateObject(std::string name) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  GameObject& o = *objects_.back();
  o.sceneId_ = activeScene_.id;
  return o;
}

std::vector<GameObject*> Engine::Objects(bool includeInactive) const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_) {
    // An object marked for destruction stays in objects_ until the flush, but is hidden from
    // callers from the moment it is marked.
    if (o->destroyRequested()) continue;
    if (!includeInactive && !o->activeInHierarchy()) continue;
    out.push_back(o.get());
  }
  return out;
}

// The list does not own components; their objects do. The index taken here is the place the pass
// lists use, and it sets the order in which hooks run.
void Engine::RegisterComponent(Component& component) { components_.push_back(&component); }

void Engine::AddCamera(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void Engine::RemoveCamera(const Camera& camera) { std::erase(cameras_, &camera); }

// Brings a component to life: Awake once in its lifetime, even while disabled, then OnEnable if it
// is enabled and its object is active. It may be called again at any time, since both flags stop
// repeats.
void Engine::Awaken(Component& c) {
  if (c.destroyRequested()) return;
  if (!c.awoken_) {
    // Set before the call, so that an Awake which switches its own object on or off doesn't get
    // Awake a second time.
    c.awoken_ = true;
    Guarded(&c, "Awake", [&] { c.Awake(); });
  }
  // All conditions are read after Awake, which may have disabled the component, deactivated the
  // object or asked for its destruction.
  if (c.enabled_ && c.owner_->activeInHierarchy() && !c.enableNotified_ && !c.destroyRequested()) {
    c.enableNotified_ = true;
    Guarded(&c, "OnEnable", [&] { c.OnEnable(); });
  }
}

void Engine::NotifyActiveChanged(GameObject& object) {
  if (deferAwake()) return;
  // Index loop: hooks may add components to this object.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->destroyRequested()) continue;
    // Read anew for each component, as a hook of an earlier one may have switched the object back.
    if (object.activeInHierarchy()) {
      Awaken(*c);
    } else {
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
      }
      // Routines stop when the object goes inactive, even for a component that never got OnEnable.
      // Disabling just the component through SetEnabled leaves them running.
      StopRoutines(*c);
    }
  }
}

void Engine::SetPersistent(GameObject& object) {
  // The whole tree is marked from its root, because a scene load decides by root objects: marking
  // only a child would let it go down with its parent.
  GameObject& root = object.transform().root().gameObject();
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->persistent_ = true;
    for (Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
  }
}

void Engine::RequestDestroy(GameObject& object, float delay) {
  if (delay > 0.0f) {
    // Nothing is marked yet, so the object lives on as usual until FlushDestroys finds it due and
    // asks again without a delay.
    delayedDestroys_.push_back({Ref<GameObject>(object), Time::time + delay});
    return;
  }
  if (object.destroyRequested()) return;
  // The mark makes a second request return early, so an object enters the queue once.
  object.MarkDestroyRequested();
  GameObject::ObjectsChanged();
  destroyQueue_.push_back(&object);
}

void Engine::RequestDestroy(Component& component) {
  if (component.destroyRequested()) return;
  component.MarkDestroyRequested();
  GameObject::ObjectsChanged();
  componentDestroyQueue_.push_back(&component);
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return 0;
  if (!owner.gameObject().activeInHierarchy()) {
    Debug::LogWarning("Routine couldn't be started because the object '" + owner.gameObject().name + "' is inactive");
    return 0;
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutine_++;
  entry->owner = Ref<Component>(owner);
  entry->ownerRaw = &owner;
  // The entry and the coroutine's promise share this state, which is how the engine learns which
  // coroutine to resume and whether the routine has ended. At first the leaf is the root itself.
  entry->state = std::make_shared<Routine::State>();
  entry->root = std::move(routine);
  entry->root.handle().promise().state = entry->state;
  entry->state->leaf = entry->root.handle();
  // The reference stays good even if the routine starts others and the vector grows, since each
  // entry has its own heap allocation.
  RoutineEntry& ref = *entry;
  routines_.push_back(std::move(entry));
  ResumeRoutine(ref);  // runs at once up to its first wait
  return ref.id;
}

void Engine::ResumeRoutine(RoutineEntry& entry) {
  auto leaf = entry.state->leaf;
  if (!leaf || leaf.done()) {
    entry.stopped = true;
    return;
  }
  // The old wait is cleared first, so it can't be taken for a new one if the coroutine suspends
  // without setting any.
  leaf.promise().wait = Routine::Wait::None;
  leaf.resume();
  if (entry.state->done) {
    entry.stopped = true;
    // A failure inside the coroutine was stored in the state. It is rethrown here just to be
    // logged, and the routine ends.
    if (entry.state->error) {
      try {
        std::rethrow_exception(entry.state->error);
      } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in routine on '") +
                        (entry.owner ? entry.owner->gameObject().name : std::string("?")) + "': " + e.what());
      } catch (...) {
        Debug::LogError("Unknown exception in routine");
      }
    }
  }
}

void Engine::StopRoutine(RoutineHandle handle) {
  for (auto& e : routines_) {
    // Only marked, since a routine may stop itself or others while RunRoutines is walking the
    // list; the entry is removed at the end of that walk.
    if (e->id == handle) e->stopped = true;
  }
}

void Engine::StopRoutines(const Component& owner) {
  for (auto& e : routines_) {
    if (e->ownerRaw == &owner) e->stopped = true;
  }
}

void Engine::RunRoutines(bool endOfFrame) {
  // Routines started during the walk lie beyond this count. They have already run to their first
  // wait and are looked at in the next pass.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.stopped) continue;
    if (!e.owner || !e.owner->gameObject().activeInHierarchy()) {
      // Deactivation ends a routine for good; it does not pick up again when the object comes
      // back.
      e.stopped = true;
      continue;
    }
    auto leaf = e.state->leaf;
    if (!leaf) {
      e.stopped = true;
      continue;
    }
    const auto& p = leaf.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::NextFrame:
        // A wait set in frame 10 fails 10 < 10 in that frame's pass and is ready in frame 11.
        ready = !endOfFrame && p.frameSet < Time::frameCount;
        break;
      case Routine::Wait::EndOfFrame:
        // No frame check here: a wait set during Update ends in the same frame, while one set in
        // the end-of-frame pass lasts until the next frame's.
        ready = endOfFrame;
        break;
      case Routine::Wait::GameTime:
        ready = !endOfFrame && Time::time >= p.until;
        break;
      case Routine::Wait::RealTime:
        ready = !endOfFrame && Time::realtimeSinceStartup >= p.until;
        break;
      case Routine::Wait::Predicate:
        // The frame test comes first, so the condition is not asked in the frame that set it. A
        // missing condition counts as met.
        ready = !endOfFrame && p.frameSet < Time::frameCount && (!p.predicate || p.predicate());
        break;
      case Routine::Wait::None:
        ready = !endOfFrame;
        break;
    }
    if (ready) ResumeRoutine(e);
  }
  std::erase_if(routines_, [](const auto& e) { return e->stopped; });
}

void Engine::AddInvoke(Component& owner, std::string name, float seconds, std::function<void()> fn, TimeKind clock) {
  const float now = clock == TimeKind::Real ? Time::realtimeSinceStartup : Time::time;
  // A negative delay counts as zero. A zero delay asked for in Update runs later in the same
  // frame, since RunInvokes comes after the updates.
  invokes_.push_back({Ref<Component>(owner), &owner, std::move(name), now + std::max(0.0f, seconds), clock, std::move(fn)});
}

void Engine::CancelInvoke(const Component& owner, const std::string* name) {
  for (auto& i : invokes_) {
    // Without a name, every call of this owner is cancelled.
    if (i.ownerRaw == &owner && (!name || i.name == *name)) i.cancelled = true;
  }
}

bool Engine::IsInvoking(const Component& owner, const std::string& name) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const InvokeEntry& i) { return !i.cancelled && i.ownerRaw == &owner && i.name == name; });
}

void Engine::RunInvokes() {
  // Calls due now run in the order they were asked for; calls they add wait.
  std::vector<InvokeEntry> due;
  for (auto& i : invokes_) {
    if (i.cancelled) continue;
    const float now = i.clock == TimeKind::Real ? Time::realtimeSinceStartup : Time::time;
    if (now >= i.due) {
      // The entry leaves the list before its function runs, so IsInvoking no longer reports it
      // from inside the call, and the call can ask for itself again under the same name.
      due.push_back(i);
      i.cancelled = true;
    }
  }
  std::erase_if(invokes_, [](const InvokeEntry& i) { return i.cancelled; });
  // The earlier due time goes first: calls due at 1.01 and 1.02 run in that order even if the
  // second was added first. Equal times keep the order of the list.
  std::stable_sort(due.begin(), due.end(), [](const InvokeEntry& a, const InvokeEntry& b) { return a.due < b.due; });
  for (auto& i : due) {
    // Checked just before each call, as an earlier one may have deactivated the owner. Such a call
    // is dropped, not put off.
    if (!i.owner || !i.owner->gameObject().activeInHierarchy()) continue;
    Component* c = i.owner.get();
    Guarded(c, i.name.c_str(), [&] { i.fn(); });
  }
}

int Engine::AddPhaseHook(Phase phase, std::function<void()> hook) {
  const int token = nextHook_++;
  // The function is held by a shared pointer, so RunHooks can keep it alive while the hook removes
  // itself.
  hooks_.push_back({token, {phase, std::make_shared<const std::function<void()>>(std::move(hook))}});
  return token;
}

void Engine::RemovePhaseHook(int token) {
  std::erase_if(hooks_, [token](const auto& h) { return h.first == token; });
}

void Engine::RunHooks(Phase phase) {
  // The hooks of the phase as they are now: one added by a hook waits for the
  // next time, one removed by a hook still runs this once. The list's buffer
  // is lent back and forth so a frame's phases allocate nothing.
  auto due = std::exchange(dueHooks_, {});
  for (const auto& [token, hook] : hooks_) {
    if (hook.first == phase) due.push_back(hook.second);
  }
  for (const auto& hook : due) (*hook)();
  due.clear();
  dueHooks_ = std::move(due);
}

namespace {

// A pass reads a few fields of each component it walks, scattered over the
// heap: the ones some places on are asked for early.
constexpr std::size_t kLookAhead = 8;

}  // namespace

void Engine::FetchAhead(const PassList& list, std::size_t k) const {
  if (k + kLookAhead >= list.places.size()) return;
  if (const Component* ahead = components_[list.places[k + kLookAhead]]) __builtin_prefetch(&ahead->started_);
}

Engine::PassList& Engine::TakeInNew(PassList& list) {
  // The scanned mark means each place is looked at once. With scanned at 5, eight components and
  // place 6 null, places 5 and 7 are added and the mark moves to 8.
  for (; list.scanned < components_.size(); ++list.scanned) {
    if (components_[list.scanned]) list.places.push_back(list.scanned);
  }
  return list;
}

void Engine::DropFromPass(PassList& list, std::uint8_t idleHook) {
  std::erase_if(list.places, [&](std::size_t place) {
    const Component* c = components_[place];
    return !c || (c->idleHooks_ & idleHook);
  });
}

std::uint8_t Engine::IdleHookOf(PassKind pass) {
  switch (pass) {
    case kFixedUpdatePass:
      return Component::kIdleFixedUpdate;
    case kUpdatePass:
      return Component::kIdleUpdate;
    case kLateUpdatePass:
      return Component::kIdleLateUpdate;
    case kGuiPass:
    case kPassKinds:
      break;
  }
  return Component::kIdleOnGUI;
}

void Engine::JoinPasses(std::size_t place, const Component& c) {
  for (std::size_t pass = 0; pass < kPassKinds; ++pass) {
    if (c.idleHooks_ & IdleHookOf(static_cast<PassKind>(pass))) continue;
    auto& places = passes_[pass].places;
    // Inserted in sorted position, so a component that starts late still runs in creation order:
    // place 3 joining 0, 2, 5 goes before 5.
    places.insert(std::lower_bound(places.begin(), places.end(), place), place);
  }
}

void Engine::StartNewComponents() {
  // Components added by a Start wait for the next frame, as do those not yet
  // active: only the places taken in now are walked. A component joins the
  // frame passes as it starts.
  PassList& list = TakeInNew(unstarted_);
  bool anyStarted = false;
  const size_t count = list.places.size();
  for (size_t k = 0; k < count && k < list.places.size(); ++k) {
    FetchAhead(list, k);
    Component* c = components_[list.places[k]];
    if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a Start that throws is not tried again next frame.
    c->started_ = true;
    anyStarted = true;
    JoinPasses(list.places[k], *c);
    Guarded(c, "Start", [&] { c->Start(); });
  }
  if (anyStarted) {
    std::erase_if(list.places, [this](std::size_t place) {
      const Component* c = components_[place];
      return !c || c->started_;
    });
  }
}

// One frame pass over the started, active components it lists; those found
// to leave the pass's hook empty are dropped from it afterwards.
template <class Call>
void Engine::WalkPass(PassKind pass, Call&& call) {
  const std::uint8_t idle = IdleHookOf(pass);
  PassList& list = passes_[pass];
  bool anyIdle = false;
  const size_t count = list.places.size();
  for (size_t k = 0; k < count && k < list.places.size(); ++k) {
    FetchAhead(list, k);
    Component* c = components_[list.places[k]];
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    // The bit is set by the base class's empty hook. A component without its own Update is
    // therefore called once, found idle on the next walk, and dropped after it.
    if (c->idleHooks_ & idle) {
      anyIdle = true;
      continue;
    }
    call(*c);
  }
  // Dropping waits until the walk is done, because removing places during it would shift the ones
  // still ahead.
  if (anyIdle) DropFromPass(list, idle);
}

void Engine::RunUpdates(void (Component::*hook)(), const char* hookName, PassKind pass) {
  // The member pointer names the base hook, but the call is still virtual and reaches the derived
  // class's override.
  WalkPass(pass, [&](Component& c) { Guarded(&c, hookName, [&] { (c.*hook)(); }); });
}

void Engine::RunGuiPass() {
  auto draw = [this] {
    WalkPass(kGuiPass, [this](Component& c) {
      if (guiPrologue_) guiPrologue_();
      Guarded(&c, "OnGUI", [&] { c.OnGUI(); });
    });
  };
  if (guiPass_) {
    // The installed pass is handed the walk as a function and decides when to run it.
    guiPass_(draw);
  } else {
    draw();
  }
}

void Engine::DestroyComponentNow(Component& c) {
  // OnDisable comes before OnDestroy, and a component that was never awoken gets neither.
  if (c.enableNotified_) {
    c.enableNotified_ = false;
    Guarded(&c, "OnDisable", [&] { c.OnDisable(); });
  }
  if (c.awoken_) Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
  StopRoutines(c);
  CancelInvoke(c, nullptr);
  // Each component is in the list once; the ones going are mostly recent.
  if (const auto at = std::find(components_.rbegin(), components_.rend(), &c); at != components_.rend()) {
    *at = nullptr;
    // The slot is set to null and not erased, because erasing would shift every later place while
    // a pass may be using them. The count tells CompactComponents there is work.
    ++nulledComponents_;
  }
}

void Engine::DestroyNow(GameObject& object) {
  // Collect the subtree first; hooks may change the hierarchy.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    // The whole subtree is marked before any hook runs, so a hook that asks to destroy one of
    // these objects is turned away instead of queueing an object about to be freed.
    o->MarkDestroyRequested();
    GameObject::ObjectsChanged();
    for (Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
  }
  // All hooks run before anything is freed, so one object's OnDestroy can still reach the others
  // in the subtree.
  for (GameObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) DestroyComponentNow(*o->components_[i]);
  }
  if (Transform* parent = object.transform().parent()) parent->DetachChild(&object.transform());
  object.transform().parent_ = nullptr;
  // Dropping the owning pointers frees the objects together with the components they own.
  std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) {
    return std::find(subtree.begin(), subtree.end(), o.get()) != subtree.end();
  });
  GameObject::ObjectsChanged();
}

void Engine::FlushDestroys() {
  for (auto& d : delayedDestroys_) {
    if (d.object && Time::time >= d.due) RequestDestroy(*d.object, 0.0f);
  }
  // Entries just queued go, as do those whose object went some other way before its time.
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object || d.object->destroyRequested(); });

  // Destroy hooks may ask for more destroys: loop until quiet.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    // The queue is swapped out before the walk, so requests made by hooks land in a fresh one and
    // are handled in the next round.
    auto components = std::exchange(componentDestroyQueue_, {});
    for (Component* c : components) {
      GameObject& owner = c->gameObject();
      if (std::none_of(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == &owner; })) continue;
      DestroyComponentNow(*c);
      std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      GameObject::ObjectsChanged();
    }
    auto objects = std::exchange(destroyQueue_, {});
    // Destroying a parent takes its children along. If both were queued, the child's reference is
    // empty by the time its turn comes and it is skipped.
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    for (auto& r : refs) {
      if (r) DestroyNow(*r);
    }
  }
  CompactComponents();
}

void Engine::CompactComponents() {
  if (nulledComponents_ == 0) return;
  nulledComponents_ = 0;
  // Where each component that stays moves to (and how many stay before each
  // place), so the pass lists keep their order without walking them again.
  std::vector<std::size_t> staying(components_.size() + 1);
  // For A, null, B, C this gives 0, 1, 1, 2, 3: B moves from place 2 to 1, C from 3 to 2. The
  // extra last entry serves a scanned mark that stands at the end, here 4 becoming 3.
  for (std::size_t i = 0; i < components_.size(); ++i) staying[i + 1] = staying[i] + (components_[i] ? 1 : 0);
  auto remap = [&](PassList& list) {
    std::size_t kept = 0;
    for (const std::size_t place : list.places) {
      if (components_[place]) list.places[kept++] = staying[place];
    }
    list.places.resize(kept);
    list.scanned = staying[list.scanned];
  };
  for (PassList& list : passes_) remap(list);
  remap(unstarted_);
  // Must come last, since remapping tests the old places for null.
  std::erase(components_, nullptr);
}

void Engine::ApplyPendingScene() {
  if (pendingScene_.empty()) return;
  // The name is cleared before unloading, so a load requested by a destroy hook is kept for the
  // next frame.
  const std::string name = std::exchange(pendingScene_, {});
  if (!SceneManager::SceneExists(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded: there is no scene file for it");
    return;
  }
  // Unload: every object not kept across loads goes now, with its hooks.
  std::vector<Ref<GameObject>> doomed;
  for (const auto& o : objects_) {
    // Only roots are gathered, as DestroyNow takes their children too.
    if (!o->persistent_ && !o->transform().parent()) doomed.emplace_back(o.get());
  }
  for (auto& r : doomed) {
    if (r) DestroyNow(*r);
  }
  CompactComponents();
  // Calls and routines of objects that were kept carry on in the new scene.
  std::erase_if(invokes_, [](const InvokeEntry& i) { return !i.owner; });
  std::erase_if(routines_, [](const auto& e) { return !e->owner; });
  BuildScene(name);
}

void Engine::RunFrame() {
  inFrame_ = true;
  // Without a backend, each frame counts as a sixtieth of a second, so runs don't depend on the
  // wall clock.
  float real = 1.0f / 60.0f;
  input_.BeginFrame();
  if (backend_) real = backend_->BeginFrame(input_);
  if (!injectedInput_.empty()) {
    // One injected step is used per frame, after the backend's input so that it has the last word.
    // An empty step lets a frame pass without any.
    auto step = std::move(injectedInput_.front());
    injectedInput_.pop_front();
    if (step) step(input_);
  }
  Time::unscaledDeltaTime = real;
  // Only game time is scaled. At a scale of 0 it stands still and adds no fixed steps, while
  // real-time waits go on.
  Time::deltaTime = real * Time::timeScale;
  Time::time += Time::deltaTime;
  Time::unscaledTime += real;
  Time::realtimeSinceStartup += real;
  ++Time::frameCount;

  // Done before the start pass, so components of the new scene can start in this same frame.
  ApplyPendingScene();
  StartNewComponents();

  fixedAccumulator_ += Time::deltaTime;
  int steps = 0;
  // Time left over carries into the next frame: with a step of 0.02 and 0.05 gathered, two steps
  // run and 0.01 stays.
  while (fixedAccumulator_ >= Time::fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    const float saved = Time::deltaTime;
    // FixedUpdate and the fixed-step hooks see the step length as deltaTime; the frame's own value
    // is put back afterwards.
    Time::deltaTime = Time::fixedDeltaTime;
    RunUpdates(&Component::FixedUpdate, "FixedUpdate", kFixedUpdatePass);
    RunHooks(Phase::FixedStep);
    Time::deltaTime = saved;
    fixedAccumulator_ -= Time::fixedDeltaTime;
    ++steps;
  }
  // After a long frame the backlog is dropped, or it would make the following frames long as well.
  // With a step of 0.02, half a second asks for 25 steps; 8 run and the rest are forgotten.
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0.0f;

  RunUpdates(&Component::Update, "Update", kUpdatePass);
  RunHooks(Phase::AfterUpdate);
  RunRoutines(false);
  RunInvokes();
  RunHooks(Phase::Animation);
  RunUpdates(&Component::LateUpdate, "LateUpdate", kLateUpdatePass);
  RunHooks(Phase::BeforeRender);
  RunGuiPass();
  if (backend_) backend_->Render(*this);
  // The second routine pass comes after rendering and resumes just the routines waiting for the
  // end of the frame.
  RunRoutines(true);
  RunHooks(Phase::EndOfFrame);
  // Queued destroys are carried out after all passes, so pointers to components hold throughout
  // them.
  FlushDestroys();
  if (backend_) backend_->EndFrame();
  inFrame_ = false;
}

int Engine::Run(int maxFrames) {
  int frames = 0;
  // A quit signal (Ctrl-C, a service stop) ends the run as a closed window does.
  while (!quitRequested_ && !QuitSignals::Received() && !(backend_ && backend_->CloseRequested()) &&
         (maxFrames <= 0 || frames < maxFrames)) {
    RunFrame();
    ++frames;
  }
  return frames;
}

namespace {
template <class F>
void ForEachLive(const std::vector<Component*>& components, F&& f) {
  // Walks a copy, because a hook may add components and make the original list reallocate. Each
  // one's state is read just before its call, so those disabled or marked by an earlier hook are
  // passed over.
  const auto snapshot = components;
  for (Component* c : snapshot) {
    if (c && !c->destroyRequested() && c->isActiveAndEnabled()) f(c);
  }
}
}  // namespace

void Engine::NotifyQuit() {
  // The quit hooks go out once, however often this is called; pause and focus are passed on each
  // time.
  if (quitNotified_) return;
  quitNotified_ = true;
  ForEachLive(components_, [](Component* c) { Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
}

void Engine::NotifyPause(bool paused) {
  ForEachLive(components_, [&](Component* c) { Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); }); });
}

void Engine::NotifyFocus(bool focused) {
  // Stored before the hooks run, so they already find the new state.
  focused_ = focused;
  ForEachLive(components_, [&](Component* c) { Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); }); });
}

}  // namespace platform
