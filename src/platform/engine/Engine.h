#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/json/Json.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace platform {

class Camera;
class Component;
class GameObject;
class Engine;

// What a backend does around a frame: read the devices and draw.
class Backend {
 public:
  virtual ~Backend() = default;
  // Fills the input for the coming frame and returns the real seconds since the last one.
  virtual float BeginFrame(InputState& input) = 0;
  // Draws the frame (after the GUI pass).
  virtual void Render(Engine& engine) = 0;
  // Sleeps or waits as the frame rate asks; the headless backend never sleeps.
  virtual void EndFrame() {}
  virtual bool CloseRequested() const { return false; }
  virtual const char* name() const = 0;
};

// The engine stand-in: owns the objects of the loaded scenes and runs frames
// in one fixed order (RunFrame). One engine exists at a time; the static
// object, scene and time operations reach it through Current().
class Engine {
 public:
  // Phases other engine services hook into (physics, animation, tweens, audio).
  enum class Phase { FixedStep, AfterUpdate, Animation, BeforeRender, EndOfFrame };

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  void SetBackend(Backend* backend) { backend_ = backend; }
  Backend* backend() const { return backend_; }

  // One frame: pending scene load; Start of new components; input; fixed
  // steps (each followed by the physics step); Update; routines; delayed
  // calls; animation; LateUpdate; render and GUI pass; end of frame
  // (end-of-frame routines, destroys).
  void RunFrame();
  // Runs frames until Quit, a quit signal (QuitSignals), the backend closes,
  // or maxFrames (0: no limit).
  // The caller then ends the run (NotifyPause, NotifyQuit).
  int Run(int maxFrames);

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool quitNotified() const { return quitNotified_; }
  // Sends OnApplicationQuit to every component (once).
  void NotifyQuit();
  void NotifyPause(bool paused);
  void NotifyFocus(bool focused);
  bool focused() const { return focused_; }

  int AddPhaseHook(Phase phase, std::function<void()> hook);
  void RemovePhaseHook(int token);

  // The GUI pass; the GUI layer installs it.
  void SetGuiPass(std::function<void(const std::function<void()>& drawComponents)> pass) { guiPass_ = std::move(pass); }
  // Runs before each component's OnGUI, so one screen's GUI state (colour,
  // depth) never leaks into the next.
  void SetGuiComponentPrologue(std::function<void()> prologue) { guiPrologue_ = std::move(prologue); }

  InputState& input() { return input_; }
  // Input made up by the program itself (scripted input, test drivers): each
  // step changes one coming frame's input, after the backend has read the
  // devices, one step per frame in order.
  void QueueInput(std::function<void(InputState&)> step) { injectedInput_.push_back(std::move(step)); }
  bool inputQueued() const { return !injectedInput_.empty(); }

  // The enabled cameras, in the order they were enabled; cameras add and
  // remove themselves, so finding the main camera never walks the objects.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  void AddCamera(Camera& camera);
  void RemoveCamera(const Camera& camera);

  // --- used by the object, component and scene operations ---
  GameObject& CreateObject(std::string name);
  std::vector<GameObject*> Objects(bool includeInactive) const;
  // Every object in creation order, those asked to be destroyed included.
  const std::vector<std::unique_ptr<GameObject>>& objectList() const { return objects_; }
  void RegisterComponent(Component& component);
  void RequestDestroy(GameObject& object, float delay);
  void RequestDestroy(Component& component);
  void SetPersistent(GameObject& object);
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutines(const Component& owner);
  void AddInvoke(Component& owner, std::string name, float seconds, std::function<void()> fn, TimeKind clock);
  void CancelInvoke(const Component& owner, const std::string* name);
  bool IsInvoking(const Component& owner, const std::string& name) const;
  void Awaken(Component& component);
  void NotifyActiveChanged(GameObject& object);
  bool deferAwake() const { return deferAwake_ > 0; }

  void LoadScene(const std::string& name) { pendingScene_ = name; }
  const Scene& activeScene() const { return activeScene_; }
  const std::string& persistentSceneName() const;
  // Builds a scene or an object from data; used by LoadScene and Instantiate.
  GameObject* InstantiateTemplate(const std::string& path);
  // Builds one object from its description (a copy of a scene object).
  GameObject* InstantiateSpec(const Json& spec, const std::string& where);
  bool BuildScene(const std::string& name);

 private:
  friend class SceneBuilder;
  struct RoutineEntry;
  struct InvokeEntry;
  struct DelayedDestroy;

  // The components one frame pass may call, as places in components_ in
  // creation order: the started ones, less those known to need nothing from
  // the pass, so a frame walks only the components with work in it.
  struct PassList {
    std::vector<std::size_t> places;
    std::size_t scanned = 0;  // how much of components_ has been looked at (unstarted_)
  };
  enum PassKind : std::size_t { kFixedUpdatePass, kUpdatePass, kLateUpdatePass, kGuiPass, kPassKinds };

  void ApplyPendingScene();
  void StartNewComponents();
  static std::uint8_t IdleHookOf(PassKind pass);
  PassList& TakeInNew(PassList& list);
  void JoinPasses(std::size_t place, const Component& component);
  void DropFromPass(PassList& list, std::uint8_t idleHook);
  void FetchAhead(const PassList& list, std::size_t k) const;
  template <class Call>
  void WalkPass(PassKind pass, Call&& call);
  void RunUpdates(void (Component::*hook)(), const char* hookName, PassKind pass);
  void RunRoutines(bool endOfFrame);
  void RunInvokes();
  void RunHooks(Phase phase);
  void RunGuiPass();
  void FlushDestroys();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void CompactComponents();
  void ResumeRoutine(RoutineEntry& entry);

  Backend* backend_ = nullptr;
  InputState input_;
  std::vector<Camera*> cameras_;  // before objects_: cameras leave it as they go
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once destroyed
  std::array<PassList, kPassKinds> passes_;
  PassList unstarted_;  // the components not started yet
  std::size_t nulledComponents_ = 0;  // places in components_ emptied since the last compaction
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::deque<std::function<void(InputState&)>> injectedInput_;
  std::vector<InvokeEntry> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::pair<int, std::pair<Phase, std::shared_ptr<const std::function<void()>>>>> hooks_;
  std::vector<std::shared_ptr<const std::function<void()>>> dueHooks_;  // RunHooks' buffer
  std::function<void(const std::function<void()>&)> guiPass_;
  std::function<void()> guiPrologue_;
  Scene activeScene_;
  std::string pendingScene_;
  float fixedAccumulator_ = 0.0f;
  int nextRoutine_ = 1;
  int nextHook_ = 1;
  int nextSceneId_ = 1;
  int deferAwake_ = 0;
  bool quitRequested_ = false;
  bool quitNotified_ = false;
  bool focused_ = true;
  bool inFrame_ = false;
};

}  // namespace platform
