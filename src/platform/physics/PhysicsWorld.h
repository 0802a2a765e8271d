#pragma once

// The physics world behind the Physics facade and the physics components.
// Internal to the platform layer: game code uses Physics.h and the
// components.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics_detail {

class PhysicsWorld;
struct BodyEntry;

// What a Bullet collision object's user pointer refers to.
struct ObjectEntry {
  enum class Kind { Collider, Body };
  explicit ObjectEntry(Kind k) : kind(k) {}
  Kind kind;
};

// One registered collider. It stands alone in the Bullet world (static,
// trigger or character controller) or is a child shape of its rigid body's
// compound.
struct ColliderEntry final : ObjectEntry {
  enum class Mode { None, Alone, Child };
  ColliderEntry() : ObjectEntry(Kind::Collider) {}

  PhysicsWorld* world = nullptr;
  Collider* collider = nullptr;
  CharacterController* controller = nullptr;
  std::uint64_t serial = 0;

  // What the Bullet objects were last built from.
  ColliderShape desc;
  Vector3 scale{0, 0, 0};
  bool trigger = false;
  int layer = 0;
  Rigidbody* attached = nullptr;

  std::unique_ptr<btCollisionShape> shape;
  Mode mode = Mode::None;
  BodyEntry* body = nullptr;  // Mode::Child
  int childIndex = -1;
  std::unique_ptr<btCollisionObject> object;  // Mode::Alone
  btTransform pose = btTransform::getIdentity();  // world pose (Alone) or pose in the body (Child)

  // The local poses of the transforms from the collider's object up to its
  // root, and the body it belonged to, as they were when the Bullet side was
  // last brought up to date. While all of them hold bit for bit (and the shape
  // and filter inputs do), a sync would compute the same poses again.
  struct Link {
    const Transform* transform = nullptr;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  std::vector<Link> synced;
  BodyEntry* syncedBody = nullptr;
  // The body the collider's search up its objects found then, and the
  // world's count of body registrations it was found under: over the same
  // objects and the same bodies the search finds the same again.
  Rigidbody* syncedAttached = nullptr;
  std::uint64_t syncedBodies = 0;
};

// One registered rigid body: a Bullet body over a compound of its colliders.
struct BodyEntry final : ObjectEntry {
  BodyEntry() : ObjectEntry(Kind::Body) {}

  PhysicsWorld* world = nullptr;
  Rigidbody* rigidbody = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderEntry*> children;  // in compound order
  bool compoundDirty = true;

  // The settings last applied.
  float mass = -1.0f;
  float drag = -1.0f;
  float angularDrag = -1.0f;
  float dampingStep = 0.0f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;

  // The pose last written to or read from the transform.
  Vector3 lastPosition;
  Quaternion lastRotation;
  Vector3 preStepVelocity;
};

struct JointConfig {
  Rigidbody* own = nullptr;
  Rigidbody* connected = nullptr;
  Vector3 anchor;
  Vector3 axis;
  Vector3 swingAxis;
  bool autoConfigure = true;
  Vector3 connectedAnchor;
  bool operator==(const JointConfig&) const = default;
};

struct JointEntry {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
  JointConfig frameConfig;  // what the cached frames were computed for
  bool framesCached = false;
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();
  bool broken = false;
  // Settings the built constraint carries.
  bool enableCollision = false;
  float breakForce = 0.0f;
  bool useLimits = false;
  JointLimits limits;
  bool useMotor = false;
  JointMotor motor;
  float lowTwist = 0, highTwist = 0, swing1 = 0, swing2 = 0;
};

// The components' private links, for the world only.
class PhysicsWorldAccess {
 public:
  static ColliderEntry*& Entry(Collider& c) { return c.entry_; }
  static BodyEntry*& Entry(Rigidbody& r) { return r.entry_; }
  static JointEntry*& Entry(Joint& j) { return j.entry_; }
  static const JointEntry* Find(const Joint& j) { return j.entry_; }
  static std::optional<Vector3>& MovePosition(Rigidbody& r) { return r.movePosition_; }
  static std::optional<Quaternion>& MoveRotation(Rigidbody& r) { return r.moveRotation_; }
  static void SetControllerState(CharacterController& c, CollisionFlags flags, Vector3 velocity) {
    c.collisionFlags_ = flags;
    c.isGrounded_ = HasFlag(flags, CollisionFlags::Below);
    c.velocity_ = velocity;
  }
};

// The world of one engine: created on first use, stepped from the engine's
// fixed step, gone with the engine.
class PhysicsWorld {
 public:
  // The current engine's world, or null when none was made (or no engine runs).
  static PhysicsWorld* Find();
  // The current engine's world, made on first use. Needs a running engine.
  static PhysicsWorld& Get();

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Add(Collider& collider);
  // notify: send the exits of the collider's trigger and collision contacts.
  void Remove(Collider& collider, bool notify);
  void Add(Rigidbody& rigidbody);
  void Remove(Rigidbody& rigidbody);
  void Add(Joint& joint);
  void Remove(Joint& joint);

  // One physics step: bring Bullet up to date with the components, simulate,
  // write the bodies back and report the contacts.
  void Step(float dt);
  // Bring Bullet up to date with the components (before queries).
  void Sync();

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);
  bool queriesHitTriggers = true;
  bool autoSimulation = true;

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
               RaycastHit* hit);
  bool RaycastCollider(const Collider& collider, Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction triggers);

  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  void IgnoreCollision(Collider& a, Collider& b, bool ignore);

  CollisionFlags MoveController(CharacterController& controller, Vector3 motion);

  // Used by the Bullet callbacks.
  bool ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const;
  bool CollidersMayTouch(const ColliderEntry& a, const ColliderEntry& b) const;
  ColliderEntry* ResolveCollider(const btCollisionObject* object, int childIndex) const;
  void ClampAngularVelocities();

  struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    btVector3 normal{0, 1, 0};
    Collider* collider = nullptr;
  };
  // Something a controller's move touched.
  struct ControllerTouch {
    Collider* collider = nullptr;
    btVector3 point;
    btVector3 normal;
    btVector3 direction;
    float length = 0.0f;
  };
  bool ControllerMayHit(const ColliderEntry& controller, const ColliderEntry& other) const;

 private:
  enum class Role { StaticSolid, StaticTrigger, MovingTrigger, Controller, Kinematic, Dynamic };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  struct PairState {
    bool trigger = false;
    bool entered = false;
  };
  struct ContactEvent;

  void SyncBody(BodyEntry& body, float dt);
  struct ColliderInputs;
  void SyncCollider(ColliderEntry& entry);
  bool HoldsBody(const GameObject& object) const;
  ColliderInputs InputsOf(const ColliderEntry& entry) const;
  bool SameObjectsAsSynced(const ColliderEntry& entry) const;
  bool UnchangedSinceSynced(const ColliderEntry& entry) const;
  Rigidbody* AttachedBodyOf(const ColliderEntry& entry) const;
  static bool StillSynced(const ColliderEntry& entry, const ColliderInputs& inputs);
  static bool ChainAsSynced(const ColliderEntry& entry);
  static void RememberSynced(ColliderEntry& entry, const ColliderInputs& inputs);
  void SyncColliderNow(ColliderEntry& entry, const ColliderInputs& inputs);
  void SyncJoint(JointEntry& joint);
  void RebuildCompound(BodyEntry& body);
  void BuildShape(ColliderEntry& entry);
  void AddAlone(ColliderEntry& entry);
  void RemoveAlone(ColliderEntry& entry);
  void DetachChild(ColliderEntry& entry);
  void AddBodyToWorld(BodyEntry& body);
  void RemoveBodyFromWorld(BodyEntry& body);
  void DetachJoints(const BodyEntry& body);
  void DestroyConstraint(JointEntry& joint);
  void BuildConstraint(JointEntry& joint, BodyEntry& a, BodyEntry* b);
  void ReaddAllAlone();
  void CleanPairs(btCollisionObject& object);
  void WriteBack();
  void CheckBrokenJoints();
  void CollectAndReportContacts();
  void Report(const ContactEvent& event);
  void RemovePairsOf(std::uint64_t serial, std::vector<ContactEvent>& exits);

  Role RoleOf(const btCollisionObject& object) const;
  Rigidbody* OwnerBody(const btCollisionObject& object) const;
  GameObject* OwnerObject(const btCollisionObject& object) const;
  bool LayersCollide(int a, int b) const;
  bool PairIgnored(std::uint64_t a, std::uint64_t b) const;
  BodyEntry* EntryOf(Rigidbody* rigidbody) const;
  Vector3 VelocityOf(const ColliderEntry& entry) const;
  btTransform WorldPoseOf(const ColliderEntry& entry) const;

  SweepHit SweepController(ColliderEntry& controller, const btVector3& from, const btVector3& to);
  btVector3 RecoverController(ColliderEntry& controller, btVector3 position);
  btVector3 SlideController(ColliderEntry& controller, btVector3 position, btVector3 motion, bool downPass,
                            float cosSlope, CollisionFlags& flags, std::vector<ControllerTouch>& touches);
  void PlaceController(ColliderEntry& controller, const btVector3& center);
  struct Walk {
    btVector3 position;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<ControllerTouch> touches;
  };
  void NotifyControllerHits(CharacterController& controller, const std::vector<ControllerTouch>& touches);
  Walk WalkController(ColliderEntry& controller, btVector3 position, Vector3 motion, float lift, float cosSlope);

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<ColliderEntry>> colliders_;
  std::vector<std::unique_ptr<BodyEntry>> bodies_;
  std::vector<std::unique_ptr<JointEntry>> joints_;
  std::unordered_map<std::uint64_t, ColliderEntry*> colliderBySerial_;
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes_;
  std::map<PairKey, PairState> pairs_;
  std::set<PairKey> ignoredPairs_;
  std::uint32_t layerMasks_[32];
  std::uint64_t nextSerial_ = 1;
  std::uint64_t bodyRegistrations_ = 1;  // counts every Add and Remove of a body
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  float lastDt_ = 0.02f;
  bool stepping_ = false;
};

}  // namespace platform::physics_detail
