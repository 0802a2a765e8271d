/*
 * Mirrors colliders, rigid bodies and joints into a Bullet world, steps it, and carries the
 * results back to transforms and component calls. Sync is the way in: it compares components with
 * what their entries last copied and changes only what differs, and steps, queries and controller
 * moves run it first. A solid collider under a registered body becomes a child of that body's
 * compound; statics, triggers and controllers get an object of their own. After a step, poses are
 * written to transforms before joint and contact hooks run, since those hooks may read them or
 * remove entries.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collision.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"

namespace platform::physics_detail {
namespace {

// The gap a character controller keeps from what it touches, so that its
// next sweep does not start in contact.
constexpr btScalar kControllerSkin = 0.01f;
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
// Rays longer than this are cut: Bullet loses precision far away, and no
// scene is that big.
constexpr float kMaxRayLength = 100000.0f;
constexpr float kDefaultFriction = 0.6f;
// Floor for half extents and radii: a box of height 0 gets a half height of 0.0001 and not an
// empty shape.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform PoseOf(Vector3 position, Quaternion rotation) { return btTransform(ToBt(rotation), ToBt(position)); }
btTransform PoseOf(const Transform& t) { return PoseOf(t.position(), t.rotation()); }
bool SamePose(const btTransform& a, const btTransform& b) { return a == b; }

// Needed after a pose is set by hand, because the world is told not to refresh all boxes each
// step. An object without a broadphase handle is not in the world yet.
void UpdateAabb(btCollisionWorld& world, btCollisionObject& object) {
  if (object.getBroadphaseHandle()) world.updateSingleAabb(&object);
}

// Holds no ownership: the engine's phase hook does, so once the engine drops that hook the slot is
// empty and Find answers null.
std::weak_ptr<PhysicsWorld>& Slot() {
  static std::weak_ptr<PhysicsWorld> slot;
  return slot;
}

// Keeps the low five bits, so the result can index the mask table and shift a 32-bit mask: 33
// becomes 1 and -1 becomes 31.
int LayerIndex(int layer) { return layer & 31; }

// Runs one hook and logs what it throws, so an exception in one component does not keep the call
// from the receivers after it.
template <class F>
void Guarded(Component& component, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Exception in ") + hook + " of " + typeid(component).name() + " on '" +
                    component.gameObject().name + "': " + e.what());
  } catch (...) {
    Debug::LogError(std::string("Unknown exception in ") + hook + " on '" + component.gameObject().name + "'");
  }
}

// BuildShape stores the ColliderEntry itself on a shape, while collision objects store the
// ObjectEntry base; the cast must match what was stored. Compounds and query probes carry no
// pointer and give null.
const ColliderEntry* ShapeEntry(const btCollisionShape* shape) {
  return shape ? static_cast<const ColliderEntry*>(shape->getUserPointer()) : nullptr;
}

// Bullet asks this for every child pair of a compound; it carries the
// per-collider layer and ignore rules into rigid bodies with several colliders.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderEntry* ea = ShapeEntry(a);
  const ColliderEntry* eb = ShapeEntry(b);
  if (!ea || !eb || !ea->world || ea->world != eb->world) return true;
  return ea->world->CollidersMayTouch(*ea, *eb);
}

// Lets Bullet ask ShouldPair when two bounding boxes come to overlap. The question is put when the
// pair forms, not at each step, so a later change of layer or ignore rule has to re-add the object
// or clean its pairs.
class OverlapFilter final : public btOverlapFilterCallback {
 public:
  explicit OverlapFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return a && b && world_.ShouldPair(*a, *b);
  }

 private:
  const PhysicsWorld& world_;
};

void PreTick(btDynamicsWorld* world, btScalar /*dt*/) {
  static_cast<PhysicsWorld*>(world->getWorldUserInfo())->ClampAngularVelocities();
}

const ObjectEntry* EntryOfObject(const btCollisionObject* object) {
  return object ? static_cast<const ObjectEntry*>(object->getUserPointer()) : nullptr;
}

// Which colliders a query sees.
struct QueryFilter {
  int layerMask = Physics::kAllLayers;
  bool triggers = true;
  const ColliderEntry* only = nullptr;  // a query against one collider
  bool Accepts(const ColliderEntry* e) const {
    if (only) return e == only;
    // The mask is shifted as unsigned, so bit 31 works like the rest. With the default ray mask
    // ~(1 << 2), layer 2 shifts down to a 0 and is refused.
    return e && ((static_cast<unsigned>(layerMask) >> LayerIndex(e->layer)) & 1u) != 0 && (triggers || !e->trigger);
  }
  // Compounds are judged child by child.
  bool MayAccept(const btCollisionObject* object) const {
    const ObjectEntry* e = EntryOfObject(object);
    if (!e) return false;
    // A body's children can differ in layer, so the body passes whole and Accepts decides once the
    // child that was hit is known.
    if (e->kind == ObjectEntry::Kind::Body) return true;
    return Accepts(static_cast<const ColliderEntry*>(e));
  }
};

bool TriggersFor(QueryTriggerInteraction q, bool global) {
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    case QueryTriggerInteraction::UseGlobal:
      break;
  }
  return global;
}

class ClosestRay final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  ClosestRay(const btVector3& from, const btVector3& to, const PhysicsWorld& world, QueryFilter filter)
      : ClosestRayResultCallback(from, to), world_(world), filter_(filter) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter_.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound Bullet puts the child's index in m_triangleIndex; a plain shape has no such
    // info, and -1 says so.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = world_.ResolveCollider(r.m_collisionObject, child);
    // Returning the fraction unchanged leaves the search as wide as before, so a refused collider
    // does not hide one behind it. Fraction 0 means the ray starts inside, which does not count as
    // a hit.
    if (!filter_.Accepts(e) || r.m_hitFraction <= 0) return m_closestHitFraction;
    hit = e;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  ColliderEntry* hit = nullptr;

 private:
  const PhysicsWorld& world_;
  QueryFilter filter_;
};

// The nearest hit along from-to that the filter accepts, written to *hit.
bool CastClosest(btCollisionWorld& collisionWorld, const PhysicsWorld& world, const btVector3& from,
                 const btVector3& to, float length, const QueryFilter& filter, RaycastHit* hit) {
  ClosestRay callback(from, to, world, filter);
  collisionWorld.rayTest(from, to, callback);
  if (!callback.hasHit() || !callback.hit) return false;
  if (hit) {
    hit->point = FromBt(callback.m_hitPointWorld);
    hit->normal = FromBt(callback.m_hitNormalWorld.length2() > 0 ? callback.m_hitNormalWorld.normalized()
                                                                    : callback.m_hitNormalWorld);
    // The fraction runs over the whole cast: 0.25 of a 40 unit ray is a distance of 10.
    hit->distance = callback.m_closestHitFraction * length;
    hit->collider = callback.hit->collider;
  }
  return true;
}

// Collects hits instead of narrowing to the nearest: addSingleResult returns the closest fraction
// unchanged, so Bullet goes on to report what lies further along. RaycastAll sorts the hits
// afterwards.
class AllRays final : public btCollisionWorld::RayResultCallback {
 public:
  struct Hit {
    ColliderEntry* entry;
    btScalar fraction;
    btVector3 normal;
  };
  AllRays(const PhysicsWorld& world, QueryFilter filter) : world_(world), filter_(filter) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter_.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = world_.ResolveCollider(r.m_collisionObject, child);
    if (!filter_.Accepts(e) || r.m_hitFraction <= 0) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({e, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
  std::vector<Hit> hits;

 private:
  const PhysicsWorld& world_;
  QueryFilter filter_;
};

// Gathers the colliders a probe shape touches. One collider can yield several contact points, so
// an entry is looked for before it is added.
class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCollector(const PhysicsWorld& world, QueryFilter filter, const btCollisionObject& probe)
      : world_(world), filter_(filter), probe_(probe) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter_.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& /*cp*/, const btCollisionObjectWrapper* w0, int /*part0*/, int i0,
                           const btCollisionObjectWrapper* w1, int /*part1*/, int i1) override {
    // Bullet may hand over the pair in either order; comparing with the probe tells which side is
    // the collider and whose child index to use.
    const bool probeFirst = w0->getCollisionObject() == &probe_;
    ColliderEntry* e = world_.ResolveCollider(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                              probeFirst ? i1 : i0);
    if (filter_.Accepts(e) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
    return 0;
  }
  std::vector<ColliderEntry*> found;

 private:
  const PhysicsWorld& world_;
  QueryFilter filter_;
  const btCollisionObject& probe_;
};

bool BodyIsDynamic(const ColliderEntry& e) {
  return e.mode == ColliderEntry::Mode::Child && e.body && !e.body->isKinematic;
}

// Finds the first surface that blocks a controller's sweep. A surface blocks only when the motion
// goes into it: walking along a floor gives normal (0, 1, 0) against direction (1, 0, 0), a dot
// product of 0, and is let by. The motion must not be zero, since its direction is normalised on
// construction.
class ControllerSweep final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  ControllerSweep(const PhysicsWorld& world, const ColliderEntry& controller, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), world_(world), controller_(controller), dir_((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectEntry* e = EntryOfObject(object);
    if (!e || object == controller_.object.get()) return false;
    if (e->kind == ObjectEntry::Kind::Body) return true;
    return world_.ControllerMayHit(controller_, *static_cast<const ColliderEntry*>(e));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderEntry* e = world_.ResolveCollider(r.m_hitCollisionObject, child);
    if (!e || !world_.ControllerMayHit(controller_, *e)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < 1e-12f) return m_closestHitFraction;
    n.normalize();
    // Touching something while moving away from it does not block.
    if (n.dot(dir_) > -1e-4f) return m_closestHitFraction;
    const btScalar result = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    m_hitNormalWorld = n;
    hit = e;
    return result;
  }
  const ColliderEntry* hit = nullptr;

 private:
  const PhysicsWorld& world_;
  const ColliderEntry& controller_;
  btVector3 dir_;
};

// Looks for the controller's deepest overlap with something that will not move out of the way, and
// the direction that leads out of it.
class ControllerOverlap final : public btCollisionWorld::ContactResultCallback {
 public:
  ControllerOverlap(const PhysicsWorld& world, const ColliderEntry& controller) : world_(world), controller_(controller) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectEntry* e = EntryOfObject(object);
    if (!e || object == controller_.object.get()) return false;
    if (e->kind == ObjectEntry::Kind::Body) return true;
    return world_.ControllerMayHit(controller_, *static_cast<const ColliderEntry*>(e));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/, int i0,
                           const btCollisionObjectWrapper* w1, int /*part1*/, int i1) override {
    const bool selfFirst = w0->getCollisionObject() == controller_.object.get();
    const ColliderEntry* e = world_.ResolveCollider(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                                    selfFirst ? i1 : i0);
    // Dynamic bodies get out of the way themselves.
    if (!e || !world_.ControllerMayHit(controller_, *e) || BodyIsDynamic(*e)) return 0;
    const btScalar depth = -cp.getDistance();
    if (depth > deepest) {
      deepest = depth;
      // The contact normal points from the second object to the first, so it leads out for a
      // controller listed first and is turned round otherwise.
      push = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
  btScalar deepest = 0;
  btVector3 push{0, 1, 0};

 private:
  const PhysicsWorld& world_;
  const ColliderEntry& controller_;
};

// An orthonormal basis whose given column is `axis`.
btMatrix3x3 BasisWithAxis(btVector3 axis, int column, btVector3 hint) {
  axis = axis.length2() > 1e-12f ? axis.normalized() : btVector3(1, 0, 0);
  hint = hint - axis * hint.dot(axis);
  // A hint parallel to the axis leaves nothing, so a world axis stands in: x, or y when the axis
  // itself runs close to x.
  if (hint.length2() < 1e-8f) {
    hint = std::fabs(axis.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    hint = hint - axis * hint.dot(axis);
  }
  hint.normalize();
  btVector3 x, y, z;
  if (column == 0) {  // x = axis, z = hint
    x = axis;
    z = hint;
    y = z.cross(x);
  } else {  // z = axis, x = hint
    z = axis;
    x = hint;
    y = z.cross(x);
  }
  // btMatrix3x3 takes its numbers row by row, so this order makes x, y and z the columns; taking y
  // as z cross x keeps the frame right-handed.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Solves (1 - damping)^dt = 1 - drag x dt for damping. Drag 1 at a step of 0.02 keeps 0.98 per
// step, so damping is 1 - 0.98^50, about 0.636. dt must be above zero, as the power is 1 / dt.
float DampingFor(float drag, float dt) {
  // Bullet scales velocity by (1 - damping)^dt; the scenes' drag takes off
  // drag x dt of the velocity each step.
  const float keep = std::max(0.0f, 1.0f - std::max(0.0f, drag) * dt);
  if (keep <= 0.0f) return 1.0f;
  return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

}  // namespace

// ---- events ------------------------------------------------------------------

struct PhysicsWorld::ContactEvent {
  enum class Type { Enter, Stay, Exit };
  Type type = Type::Enter;
  bool trigger = false;
  // The lower serial comes first. Serials and not pointers name the pair, because a hook that runs
  // earlier may destroy one of the colliders.
  PairKey key;
  // Set for the exits of a collider leaving the world (its entry is gone).
  Collider* firstFallback = nullptr;
  Collider* secondFallback = nullptr;
  struct Point {
    Vector3 point;
    Vector3 normal;  // from the second collider towards the first
    float separation;
  };
  std::vector<Point> points;
  Vector3 firstVelocity;
  Vector3 secondVelocity;
};

// ---- life --------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::Find() { return Slot().lock().get(); }

PhysicsWorld& PhysicsWorld::Get() {
  if (auto existing = Slot().lock()) return *existing;
  auto world = std::make_shared<PhysicsWorld>();
  // This keeps only a weak pointer, so it is the copy captured below that lets the world outlive
  // this function.
  Slot() = world;
  // The hook owns the world, so it lives exactly as long as the engine.
  Engine::Current().AddPhaseHook(Engine::Phase::FixedStep, [world] {
    if (world->autoSimulation) world->Step(Time::fixedDeltaTime);
  });
  return *world;
}

PhysicsWorld::PhysicsWorld() {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     configuration_.get());
  world_->setGravity(ToBt(gravity_));
  // Static objects sleep; the world refreshes their bounds when it moves them.
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<OverlapFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setInternalTickCallback(&PreTick, this, true);
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), 0xFFFFFFFFu);
  // These two hooks are globals in Bullet, shared by any worlds there are, which is why
  // ChildShapesMayTouch finds its world through the entries.
  gCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
}

// Goes from what refers to what is referred to: constraints point at bodies, and compounds point
// at the colliders' shapes. Each component's entry is cleared, so a component that outlives the
// world finds nothing to remove in its destructor.
PhysicsWorld::~PhysicsWorld() {
  for (auto& j : joints_) {
    DestroyConstraint(*j);
    PhysicsWorldAccess::Entry(*j->joint) = nullptr;
  }
  for (auto& b : bodies_) {
    RemoveBodyFromWorld(*b);
    PhysicsWorldAccess::Entry(*b->rigidbody) = nullptr;
  }
  for (auto& c : colliders_) {
    if (c->mode == ColliderEntry::Mode::Alone) RemoveAlone(*c);
    PhysicsWorldAccess::Entry(*c->collider) = nullptr;
  }
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
}

// ---- registration ---------------------------------------------------------------

void PhysicsWorld::Add(Collider& collider) {
  if (PhysicsWorldAccess::Entry(collider)) return;
  auto entry = std::make_unique<ColliderEntry>();
  entry->world = this;
  entry->collider = &collider;
  entry->controller = dynamic_cast<CharacterController*>(&collider);
  // Grows with each registration and is not reused, so a collider that is disabled and enabled
  // again counts as a new one, without its old pairs and ignore rules.
  entry->serial = nextSerial_++;
  ColliderEntry& e = *entry;
  PhysicsWorldAccess::Entry(collider) = &e;
  colliderBySerial_[e.serial] = &e;
  colliders_.push_back(std::move(entry));
  SyncCollider(e);
  for (auto& b : bodies_) {
    if (b->compoundDirty) RebuildCompound(*b);
  }
  retiredShapes_.clear();
}

void PhysicsWorld::Remove(Collider& collider, bool notify) {
  ColliderEntry* e = PhysicsWorldAccess::Entry(collider);
  if (!e) return;
  std::vector<ContactEvent> exits;
  // Must come before the serial is erased, as the exits note the collider's pointer for Report to
  // fall back on.
  RemovePairsOf(e->serial, exits);
  std::erase_if(ignoredPairs_, [s = e->serial](const PairKey& k) { return k.first == s || k.second == s; });
  // No transform is read here: this also runs while objects are torn down.
  // A body that loses a child gets its compound rebuilt at the next sync, which
  // comes before anything else uses it; until then the retired shape lives on.
  if (e->mode == ColliderEntry::Mode::Child) {
    DetachChild(*e);
  } else if (e->mode == ColliderEntry::Mode::Alone) {
    RemoveAlone(*e);
  }
  PhysicsWorldAccess::Entry(collider) = nullptr;
  colliderBySerial_.erase(e->serial);
  std::erase_if(colliders_, [e](const auto& p) { return p.get() == e; });
  // Hooks run last, when the tables are consistent again, because they may add or remove colliders
  // themselves.
  if (notify) {
    for (const ContactEvent& exit : exits) Report(exit);
  }
}

void PhysicsWorld::Add(Rigidbody& rigidbody) {
  if (PhysicsWorldAccess::Entry(rigidbody)) return;
  auto entry = std::make_unique<BodyEntry>();
  BodyEntry& b = *entry;
  b.world = this;
  b.rigidbody = &rigidbody;
  b.serial = nextSerial_++;
  b.compound = std::make_unique<btCompoundShape>(true);
  // Mass 1 only gets the body built; SyncBody sets the real mass and inertia. No motion state is
  // given, since poses are copied by hand in SyncBody and WriteBack.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get(), btVector3(0, 0, 0));
  info.m_friction = kDefaultFriction;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(static_cast<ObjectEntry*>(&b));
  const btTransform pose = PoseOf(rigidbody.transform());
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.lastPosition = rigidbody.transform().position();
  b.lastRotation = rigidbody.transform().rotation();
  b.isKinematic = rigidbody.isKinematic;
  if (b.isKinematic) {
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->setActivationState(DISABLE_DEACTIVATION);
  }
  b.useGravity = !rigidbody.useGravity;  // forces the first SyncBody to apply it
  PhysicsWorldAccess::Entry(rigidbody) = &b;
  bodies_.push_back(std::move(entry));
  // Makes the colliders search for their body again at the next sync, since a new one may now be
  // nearer.
  ++bodyRegistrations_;
  // Runs before the body is added so that its mass and gravity flag are in place when Bullet takes
  // it in.
  SyncBody(b, lastDt_);
  AddBodyToWorld(b);
  // Colliders below it now move with it.
  Sync();
}

void PhysicsWorld::Remove(Rigidbody& rigidbody) {
  // Even a body that is not here counts: it may be leaving its object, and
  // with it which rigidbody the object's first is.
  ++bodyRegistrations_;
  BodyEntry* b = PhysicsWorldAccess::Entry(rigidbody);
  if (!b) return;
  DetachJoints(*b);
  RemoveBodyFromWorld(*b);
  // Its colliders stand alone again from the next sync on.
  for (ColliderEntry* child : b->children) {
    // Mode None with the shape kept: the next sync finds the child unplaced and puts it in again,
    // alone or under another body.
    child->mode = ColliderEntry::Mode::None;
    child->body = nullptr;
    child->childIndex = -1;
  }
  b->children.clear();
  PhysicsWorldAccess::Entry(rigidbody) = nullptr;
  PhysicsWorldAccess::MovePosition(rigidbody).reset();
  PhysicsWorldAccess::MoveRotation(rigidbody).reset();
  std::erase_if(bodies_, [b](const auto& p) { return p.get() == b; });
}

void PhysicsWorld::Add(Joint& joint) {
  if (PhysicsWorldAccess::Entry(joint)) return;
  auto entry = std::make_unique<JointEntry>();
  entry->joint = &joint;
  PhysicsWorldAccess::Entry(joint) = entry.get();
  joints_.push_back(std::move(entry));
}

void PhysicsWorld::Remove(Joint& joint) {
  JointEntry* j = PhysicsWorldAccess::Entry(joint);
  if (!j) return;
  DestroyConstraint(*j);
  PhysicsWorldAccess::Entry(joint) = nullptr;
  std::erase_if(joints_, [j](const auto& p) { return p.get() == j; });
}

// ---- syncing components into Bullet ---------------------------------------------

void PhysicsWorld::Sync() {
  // The order matters: colliders mark compounds dirty, so rebuilding waits until all of them are
  // compared and happens once per body, and constraints come last, when bodies have their present
  // mass and kind.
  for (auto& b : bodies_) SyncBody(*b, lastDt_);
  // Checking a collider is a handful of scattered reads (its entry, the
  // component, its objects); asking for the next ones' early lets the
  // memory fetch them while this one is compared.
  const size_t count = colliders_.size();
  for (size_t i = 0; i < count && i < colliders_.size(); ++i) {
    if (i + 4 < colliders_.size()) __builtin_prefetch(colliders_[i + 4].get());
    if (i + 2 < colliders_.size()) {
      const ColliderEntry& ahead = *colliders_[i + 2];
      __builtin_prefetch(ahead.collider);
      __builtin_prefetch(ahead.synced.data());
    }
    if (i + 1 < colliders_.size()) {
      const Collider& next = *colliders_[i + 1]->collider;
      __builtin_prefetch(&next.gameObject().layer);
      __builtin_prefetch(&next.transform().localPosition);
    }
    SyncCollider(*colliders_[i]);
  }
  for (auto& b : bodies_) {
    if (b->compoundDirty) RebuildCompound(*b);
  }
  // Shapes replaced in the loops above are freed only here, after the compounds that held them
  // were rebuilt.
  retiredShapes_.clear();
  for (auto& j : joints_) SyncJoint(*j);
}

BodyEntry* PhysicsWorld::EntryOf(Rigidbody* rigidbody) const {
  return rigidbody ? PhysicsWorldAccess::Entry(*rigidbody) : nullptr;
}

// Copies a body's settings and pose into Bullet where they differ from the values kept in b. An
// impossible b.mass or an inverted b.useGravity is used to force the matching block to run. Kind
// comes first, then mass, then gravity, and only then is a body that changed kind added again.
void PhysicsWorld::SyncBody(BodyEntry& b, float dt) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  // Bullet sorts a body into static or moving when it is added, so a body
  // that changes kind leaves the world and comes back with its new mass.
  const bool readd = rb.isKinematic != b.isKinematic;
  if (readd) {
    DetachJoints(b);
    RemoveBodyFromWorld(b);
    b.isKinematic = rb.isKinematic;
    if (b.isKinematic) {
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      // The velocity Bullet derived from a kinematic body's moves is not one
      // to keep: the body starts from rest.
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    b.mass = -1.0f;
    b.useGravity = !rb.useGravity;
  }
  // Bullet takes mass 0 to mean immovable, so a dynamic body's mass is kept just above it.
  const float mass = std::max(rb.mass, 1e-7f);
  if (mass != b.mass) {
    b.mass = mass;
    if (b.isKinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      btVector3 inertia(0, 0, 0);
      // Worked out from the compound as it is now, which is why RebuildCompound resets the mass
      // after changing the children.
      b.compound->calculateLocalInertia(mass, inertia);
      body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    b.useGravity = !rb.useGravity;  // gravity is a force in Bullet: reapply for the new mass
  }
  if (rb.useGravity != b.useGravity) {
    b.useGravity = rb.useGravity;
    if (b.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(ToBt(gravity_));
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    body.activate();
  }
  if (readd) AddBodyToWorld(b);
  // The step length is part of the test because DampingFor's result holds for one dt only.
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dampingStep) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingStep = dt;
    body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
  }
  if (rb.freezeRotation != b.freezeRotation) {
    b.freezeRotation = rb.freezeRotation;
    body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
  }

  auto& movePosition = PhysicsWorldAccess::MovePosition(rb);
  auto& moveRotation = PhysicsWorldAccess::MoveRotation(rb);
  const Vector3 p = rb.transform().position();
  const Quaternion q = rb.transform().rotation();
  // WriteBack stores the transform it has set, so a difference here means that something other
  // than physics moved the object.
  const bool moved = p != b.lastPosition || q != b.lastRotation;
  if (b.isKinematic) {
    // The request stays in place: WriteBack needs it after the step to move the transform.
    if (movePosition || moveRotation) {
      // Only the body goes there now; Bullet turns the change into the
      // velocity it pushes with, and the transform follows after the step.
      body.setWorldTransform(PoseOf(movePosition.value_or(p), moveRotation.value_or(q)));
      UpdateAabb(*world_, body);
    } else if (moved) {
      // Setting the transform teleports: it carries nothing along.
      const btTransform pose = PoseOf(p, q);
      body.setWorldTransform(pose);
      // Moving both transforms together leaves Bullet no difference to turn into velocity.
      body.setInterpolationWorldTransform(pose);
      UpdateAabb(*world_, body);
    }
  } else if (movePosition || moveRotation) {
    const btTransform pose = PoseOf(movePosition.value_or(p), moveRotation.value_or(q));
    // Cleared at once, unlike for a kinematic body: Bullet now holds the new pose and WriteBack
    // reads it from there.
    movePosition.reset();
    moveRotation.reset();
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.activate(true);
    UpdateAabb(*world_, body);
  } else if (moved) {
    const btTransform pose = PoseOf(p, q);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.activate(true);
    UpdateAabb(*world_, body);
  }
  b.lastPosition = p;
  b.lastRotation = q;
}

btTransform PhysicsWorld::WorldPoseOf(const ColliderEntry& e) const {
  const Transform& t = e.collider->transform();
  // The center goes through the full transform, scale included, while the pose itself holds only
  // rotation and position; scale is built into the shape.
  const Vector3 c = t.TransformPoint(e.desc.center);
  // A character controller stays upright whatever its object's rotation.
  if (e.controller) return PoseOf(c, Quaternion::identity());
  return PoseOf(c, t.rotation());
}

struct PhysicsWorld::ColliderInputs {
  ColliderShape desc;
  bool trigger = false;
  int layer = 0;
  Rigidbody* attached = nullptr;
  BodyEntry* wantBody = nullptr;
  std::uint64_t bodies = 0;  // the body registrations the search was made under
};

bool PhysicsWorld::HoldsBody(const GameObject& object) const {
  return std::any_of(bodies_.begin(), bodies_.end(),
                     [&object](const auto& b) { return &b->rigidbody->gameObject() == &object; });
}

PhysicsWorld::ColliderInputs PhysicsWorld::InputsOf(const ColliderEntry& e) const {
  const Collider& c = *e.collider;
  ColliderInputs in;
  in.desc = c.shape();
  in.trigger = !e.controller && c.isTrigger;
  in.layer = c.gameObject().layer;
  in.bodies = bodyRegistrations_;
  if (SameObjectsAsSynced(e)) {
    in.attached = e.syncedAttached;
  } else {
    in.attached = AttachedBodyOf(e);
  }
  in.wantBody = (!in.trigger && !e.controller && in.attached) ? EntryOf(in.attached) : nullptr;
  return in;
}

// Compares only which transforms are in the chain, not their poses. The list must match to the
// end: running past it means a parent was added, stopping short means one was taken away.
bool PhysicsWorld::SameObjectsAsSynced(const ColliderEntry& e) const {
  if (e.synced.empty() || e.syncedBodies != bodyRegistrations_) return false;
  size_t i = 0;
  for (const Transform* t = &e.collider->transform(); t; t = t->parent(), ++i) {
    if (i == e.synced.size() || e.synced[i].transform != t) return false;
  }
  return i == e.synced.size();
}

Rigidbody* PhysicsWorld::AttachedBodyOf(const ColliderEntry& e) const {
  const Collider& c = *e.collider;
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    // Only an object that holds a body of this world can attach: most do not,
    // and their components need no search.
    if (!HoldsBody(t->gameObject())) continue;
    // An object whose first Rigidbody is not in the world is passed over, and the search goes on
    // upwards.
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && EntryOf(rb)) return rb;
  }
  return nullptr;
}

namespace {

// Word by word, so the compiler keeps it inline: this runs for every link of
// every collider at every sync.
template <class V>
bool SameBits(const V& a, const V& b) {
  // The copy below works in whole 32-bit words. Comparing bits is stricter than comparing floats:
  // 0 and -0 differ, which costs a needless sync but misses no change.
  static_assert(sizeof(V) % sizeof(std::uint32_t) == 0 && std::is_trivially_copyable_v<V>);
  std::array<std::uint32_t, sizeof(V) / sizeof(std::uint32_t)> x{};
  std::array<std::uint32_t, sizeof(V) / sizeof(std::uint32_t)> y{};
  std::memcpy(x.data(), &a, sizeof(V));
  std::memcpy(y.data(), &b, sizeof(V));
  return x == y;
}

}  // namespace

// Equal local poses along the whole chain mean an equal world pose, so nothing has to be
// multiplied out. One changed ancestor is enough to fail.
bool PhysicsWorld::ChainAsSynced(const ColliderEntry& e) {
  // The collider's transform and every parent up to the root, each with the very pose it had at the last sync.
  size_t i = 0;
  for (const Transform* t = &e.collider->transform(); t; t = t->parent(), ++i) {
    if (i == e.synced.size()) return false;
    const ColliderEntry::Link& link = e.synced[i];
    if (link.transform != t || !SameBits(link.position, t->localPosition) || !SameBits(link.rotation, t->localRotation) ||
        !SameBits(link.scale, t->localScale)) {
      return false;
    }
  }
  return i == e.synced.size();
}

// Second and slower check, made with freshly gathered inputs: it can still pass when a body was
// added or removed elsewhere without changing this collider's own body.
bool PhysicsWorld::StillSynced(const ColliderEntry& e, const ColliderInputs& in) {
  if (e.mode == ColliderEntry::Mode::None || !e.shape || e.synced.empty()) return false;
  if (!(in.desc == e.desc) || in.trigger != e.trigger || in.layer != e.layer || in.attached != e.attached ||
      in.wantBody != e.syncedBody) {
    return false;
  }
  return ChainAsSynced(e);
}

void PhysicsWorld::RememberSynced(ColliderEntry& e, const ColliderInputs& in) {
  e.synced.clear();
  // A pose or scale that is not a number never compares equal, so a sync
  // redoes its work every time: keep it that way.
  const bool comparable = e.scale == e.scale && SamePose(e.pose, e.pose);
  if (e.mode == ColliderEntry::Mode::None || !comparable) return;
  for (const Transform* t = &e.collider->transform(); t; t = t->parent()) {
    e.synced.push_back({t, t->localPosition, t->localRotation, t->localScale});
  }
  e.syncedBody = in.wantBody;
  e.syncedAttached = in.attached;
  e.syncedBodies = in.bodies;
}

// First and cheapest check. The registration count is compared before syncedAttached is followed,
// because that pointer is good only while no body has left; the walk up the parents comes last.
bool PhysicsWorld::UnchangedSinceSynced(const ColliderEntry& e) const {
  if (e.mode == ColliderEntry::Mode::None || !e.shape || e.synced.empty() || e.syncedBodies != bodyRegistrations_) {
    return false;
  }
  const Collider& c = *e.collider;
  const bool trigger = !e.controller && c.isTrigger;
  if (trigger != e.trigger || c.gameObject().layer != e.layer || e.syncedAttached != e.attached) return false;
  BodyEntry* wantBody = (!trigger && !e.controller && e.syncedAttached) ? EntryOf(e.syncedAttached) : nullptr;
  if (wantBody != e.syncedBody || !(c.shape() == e.desc)) return false;
  return ChainAsSynced(e);
}

void PhysicsWorld::SyncCollider(ColliderEntry& e) {
  // Most colliders at most syncs: the same objects, bodies, shape, filter
  // and poses as last time, found in one walk up the objects.
  if (UnchangedSinceSynced(e)) return;
  const ColliderInputs inputs = InputsOf(e);
  if (StillSynced(e, inputs)) {
    // The search just made holds until the objects or the bodies change.
    e.syncedAttached = inputs.attached;
    e.syncedBodies = inputs.bodies;
    return;
  }
  SyncColliderNow(e, inputs);
  RememberSynced(e, inputs);
}

// Takes the collider out of a place it no longer fits, stores the new inputs, makes a shape if
// needed, and then puts it in or moves it. The comparisons with e have to come before its fields
// are overwritten.
void PhysicsWorld::SyncColliderNow(ColliderEntry& e, const ColliderInputs& inputs) {
  Collider& c = *e.collider;
  const ColliderShape& desc = inputs.desc;
  const Vector3 scale = c.transform().lossyScale();
  const bool trigger = inputs.trigger;
  const int layer = inputs.layer;
  Rigidbody* attached = inputs.attached;
  BodyEntry* wantBody = inputs.wantBody;
  const bool shapeChanged = !e.shape || !(desc == e.desc) || scale != e.scale;
  const bool filterChanged = trigger != e.trigger || layer != e.layer || attached != e.attached;

  if (e.mode == ColliderEntry::Mode::Child) {
    if (e.body != wantBody || shapeChanged) {
      DetachChild(e);
    } else if (layer != e.layer) {
      // The child can stay where it is, but Bullet's cached child pairs were chosen by the old
      // layer.
      CleanPairs(*e.body->body);
    }
  } else if (e.mode == ColliderEntry::Mode::Alone && (wantBody || shapeChanged || filterChanged)) {
    // Taken out even when only the layer or trigger flag changed: adding it again makes the
    // broadphase ask ShouldPair afresh.
    RemoveAlone(e);
  }
  e.desc = desc;
  e.scale = scale;
  e.trigger = trigger;
  e.layer = layer;
  e.attached = attached;
  // DetachChild gives the shape away, so one may be missing even though its measurements are the
  // same.
  if (!e.shape || shapeChanged) BuildShape(e);

  if (e.mode == ColliderEntry::Mode::None) {
    if (wantBody) {
      e.mode = ColliderEntry::Mode::Child;
      e.body = wantBody;
      // The child's pose is relative to the body: with the body at x = 5 and the collider at x =
      // 7, both unrotated, it is x = 2.
      e.pose = PoseOf(attached->transform()).inverse() * WorldPoseOf(e);
      wantBody->children.push_back(&e);
      wantBody->compoundDirty = true;
    } else {
      AddAlone(e);
    }
    return;
  }
  if (e.mode == ColliderEntry::Mode::Alone) {
    const btTransform pose = WorldPoseOf(e);
    if (!SamePose(pose, e.pose)) {
      e.pose = pose;
      e.object->setWorldTransform(pose);
      UpdateAabb(*world_, *e.object);
    }
    return;
  }
  const btTransform local = PoseOf(attached->transform()).inverse() * WorldPoseOf(e);
  if (!SamePose(local, e.pose)) {
    e.pose = local;
    // With the compound dirty, childIndex may be out of date; the rebuild takes the pose just
    // stored instead.
    if (!e.body->compoundDirty) {
      e.body->compound->updateChildTransform(e.childIndex, local, true);
      UpdateAabb(*world_, *e.body->body);
    }
  }
}

// Bakes the absolute scale into a new Bullet shape, so mirrored objects get ordinary sizes. The
// old shape is set aside, not freed, because a compound may still point at it.
void PhysicsWorld::BuildShape(ColliderEntry& e) {
  const Vector3 s{std::fabs(e.scale.x), std::fabs(e.scale.y), std::fabs(e.scale.z)};
  std::unique_ptr<btCollisionShape> shape;
  switch (e.desc.type) {
    case ColliderShape::Type::Box: {
      const btVector3 half(std::max(kMinExtent, std::fabs(e.desc.size.x) * s.x * 0.5f),
                           std::max(kMinExtent, std::fabs(e.desc.size.y) * s.y * 0.5f),
                           std::max(kMinExtent, std::fabs(e.desc.size.z) * s.z * 0.5f));
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet keeps the margin inside the box; small boxes need a small one.
      box->setMargin(std::min<btScalar>(0.04f, 0.25f * std::min({half.x(), half.y(), half.z()})));
      shape = std::move(box);
      break;
    }
    case ColliderShape::Type::Sphere:
      shape = std::make_unique<btSphereShape>(std::max(kMinExtent, std::fabs(e.desc.radius) * std::max({s.x, s.y, s.z})));
      break;
    case ColliderShape::Type::Capsule: {
      const int axis = std::clamp(e.desc.direction, 0, 2);
      const float along = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
      const float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
      const float radius = std::max(kMinExtent, std::fabs(e.desc.radius) * across);
      // Bullet's capsule height leaves out the two caps: height 2 with radius 0.5 gives a cylinder
      // of 1, and a height below the diameter gives 0, a sphere.
      const float cylinder = std::max(0.0f, std::fabs(e.desc.height) * along - 2.0f * radius);
      if (axis == 0) {
        shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      } else if (axis == 1) {
        shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      } else {
        shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      }
      break;
    }
  }
  shape->setUserPointer(&e);
  if (e.shape) retiredShapes_.push_back(std::move(e.shape));
  e.shape = std::move(shape);
}

// Gives the collider an object of its own. A controller, or a trigger under a body, is kinematic
// and kept awake because it moves; the rest are static and start asleep.
void PhysicsWorld::AddAlone(ColliderEntry& e) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(e.shape.get());
  object->setUserPointer(static_cast<ObjectEntry*>(&e));
  object->setFriction(kDefaultFriction);
  int flags = 0;
  bool moving = false;
  if (e.controller) {
    flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    moving = true;
  } else if (e.trigger) {
    moving = e.attached != nullptr;
    // No contact response: Bullet still finds the overlap, which the enter and exit calls rest on,
    // but pushes nothing.
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
  } else {
    flags = btCollisionObject::CF_STATIC_OBJECT;
  }
  object->setCollisionFlags(flags);
  object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  e.pose = WorldPoseOf(e);
  object->setWorldTransform(e.pose);
  object->setInterpolationWorldTransform(e.pose);
  e.object = std::move(object);
  e.mode = ColliderEntry::Mode::Alone;
  world_->addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::RemoveAlone(ColliderEntry& e) {
  if (e.object) world_->removeCollisionObject(e.object.get());
  e.object.reset();
  e.mode = ColliderEntry::Mode::None;
}

void PhysicsWorld::DetachChild(ColliderEntry& e) {
  if (BodyEntry* b = e.body) {
    std::erase(b->children, &e);
    b->compoundDirty = true;
  }
  // The compound still points at the shape until it is rebuilt.
  if (e.shape) retiredShapes_.push_back(std::move(e.shape));
  e.body = nullptr;
  e.childIndex = -1;
  e.mode = ColliderEntry::Mode::None;
}

void PhysicsWorld::RebuildCompound(BodyEntry& b) {
  btCompoundShape& compound = *b.compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  // Puts children in registration order. The position in this list is also the child index in the
  // compound, which ResolveCollider depends on, so the two must be filled together.
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });
  for (size_t i = 0; i < b.children.size(); ++i) {
    compound.addChildShape(b.children[i]->pose, b.children[i]->shape.get());
    b.children[i]->childIndex = static_cast<int>(i);
  }
  compound.recalculateLocalAabb();
  b.compoundDirty = false;
  b.mass = -1.0f;
  SyncBody(b, lastDt_);
  // Cached child collision pairs point at the old child indices.
  CleanPairs(*b.body);
  UpdateAabb(*world_, *b.body);
}

void PhysicsWorld::AddBodyToWorld(BodyEntry& b) {
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::RemoveBodyFromWorld(BodyEntry& b) {
  if (b.body && b.body->getBroadphaseHandle()) world_->removeRigidBody(b.body.get());
}

// Throws away what Bullet cached for the object's pairs, contacts included, while the pairs
// themselves stay; the next step builds it again under the present rules and child indices.
void PhysicsWorld::CleanPairs(btCollisionObject& object) {
  if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
    world_->getPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
  }
}

// Objects of their own are taken out and put back so that the broadphase asks about their layers
// again. Bodies need only their cached pairs cleaned, because layers are judged there child by
// child.
void PhysicsWorld::ReaddAllAlone() {
  for (auto& e : colliders_) {
    if (e->mode != ColliderEntry::Mode::Alone) continue;
    world_->removeCollisionObject(e->object.get());
    world_->addCollisionObject(e->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
  for (auto& b : bodies_) CleanPairs(*b->body);
}

// ---- joints ------------------------------------------------------------------------

void PhysicsWorld::SyncJoint(JointEntry& j) {
  // Waits for its destruction; without this the next sync would mend it.
  if (j.broken) return;
  Joint& joint = *j.joint;
  Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
  Rigidbody* other = joint.connectedBody.get();
  BodyEntry* a = EntryOf(own);
  BodyEntry* b = EntryOf(other);
  // Holds just what the frames are derived from, so that a change of limits or motor rebuilds the
  // constraint without disturbing the rest pose.
  JointConfig config{own, other, joint.anchor, joint.axis, {}, joint.autoConfigureConnectedAnchor, joint.connectedAnchor};
  const auto* hinge = dynamic_cast<const HingeJoint*>(&joint);
  const auto* limb = dynamic_cast<const CharacterJoint*>(&joint);
  if (limb) config.swingAxis = limb->swingAxis;

  bool settingsChanged = joint.enableCollision != j.enableCollision || joint.breakForce != j.breakForce;
  if (hinge) {
    settingsChanged = settingsChanged || hinge->useLimits != j.useLimits || !(hinge->limits == j.limits) ||
                      hinge->useMotor != j.useMotor || !(hinge->motor == j.motor);
  }
  if (limb) {
    settingsChanged = settingsChanged || limb->lowTwistLimit != j.lowTwist || limb->highTwistLimit != j.highTwist ||
                      limb->swing1Limit != j.swing1 || limb->swing2Limit != j.swing2;
  }
  const bool framesStale = j.framesCached && !(config == j.frameConfig);
  if (j.constraint && (j.a != a || j.b != b || settingsChanged || framesStale)) DestroyConstraint(j);
  if (framesStale) j.framesCached = false;
  // Needs its own body in the world, and the other one too if one is named. Until both are there
  // the joint waits instead of being tied to the world.
  if (!j.constraint && a && (!other || b)) BuildConstraint(j, *a, b);
}

void PhysicsWorld::BuildConstraint(JointEntry& j, BodyEntry& a, BodyEntry* b) {
  Joint& joint = *j.joint;
  const auto* hinge = dynamic_cast<const HingeJoint*>(&joint);
  const auto* limb = dynamic_cast<const CharacterJoint*>(&joint);
  const Transform& ownT = a.rigidbody->transform();
  // The frames are taken from the poses at the first build and then kept, so a rebuild holds the
  // original rest pose even if the bodies have drifted apart.
  if (!j.framesCached) {
    const Vector3 anchorWorld = joint.transform().TransformPoint(joint.anchor);
    const btVector3 axisWorld = ToBt(joint.transform().rotation() * joint.axis);
    btMatrix3x3 basis(ToBt(joint.transform().rotation()));
    // Bullet's hinge turns about the z axis of its frame and its cone-twist joint twists about x,
    // hence columns 2 and 0.
    if (hinge) {
      basis = BasisWithAxis(axisWorld, 2, ToBt(joint.transform().rotation() * Vector3::up()));
    } else if (limb) {
      basis = BasisWithAxis(axisWorld, 0, ToBt(joint.transform().rotation() * limb->swingAxis));
    }
    const btTransform worldFrame(basis, ToBt(anchorWorld));
    j.frameA = PoseOf(ownT).inverse() * worldFrame;
    if (b) {
      const btTransform otherPose = PoseOf(b->rigidbody->transform());
      j.frameB = otherPose.inverse() * worldFrame;
      if (!joint.autoConfigureConnectedAnchor) j.frameB.setOrigin(ToBt(joint.connectedAnchor));
    } else {
      // Without a second body Bullet's fixed body takes its place; it is treated as sitting at the
      // origin, so the world frame serves unchanged.
      j.frameB = worldFrame;
    }
    j.frameConfig = JointConfig{a.rigidbody, joint.connectedBody.get(), joint.anchor, joint.axis,
                                limb ? limb->swingAxis : Vector3{}, joint.autoConfigureConnectedAnchor,
                                joint.connectedAnchor};
    j.framesCached = true;
  }
  btRigidBody& ra = *a.body;
  btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
  std::unique_ptr<btTypedConstraint> constraint;
  if (hinge) {
    auto h = std::make_unique<btHingeConstraint>(ra, rb, j.frameA, j.frameB);
    if (hinge->useLimits) {
      h->setLimit(hinge->limits.min * math::kDeg2Rad, hinge->limits.max * math::kDeg2Rad);
    }
    if (hinge->useMotor) {
      // Bullet wants the greatest impulse per step, not a force: force 10 at a step of 0.02 allows
      // 0.2.
      h->enableAngularMotor(true, hinge->motor.targetVelocity * math::kDeg2Rad, hinge->motor.force * lastDt_);
    }
    j.useLimits = hinge->useLimits;
    j.limits = hinge->limits;
    j.useMotor = hinge->useMotor;
    j.motor = hinge->motor;
    constraint = std::move(h);
  } else if (limb) {
    // Bullet's twist limit is symmetric: turn frame A to the middle of the range.
    const float mid = 0.5f * (limb->lowTwistLimit + limb->highTwistLimit) * math::kDeg2Rad;
    // For the default limits of -20 and 70 degrees the middle is 25 and the span to each side 45;
    // the span does not go below one degree.
    const float span = std::max(0.5f * std::fabs(limb->highTwistLimit - limb->lowTwistLimit), 1.0f) * math::kDeg2Rad;
    btTransform frameA = j.frameA;
    // Multiplying on the right turns the frame about its own x axis. This is done on a copy, so
    // the cached frame is not turned again at the next rebuild.
    frameA.setBasis(frameA.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
    auto c = std::make_unique<btConeTwistConstraint>(ra, rb, frameA, j.frameB);
    c->setLimit(std::max(std::fabs(limb->swing1Limit), 1.0f) * math::kDeg2Rad,
                std::max(std::fabs(limb->swing2Limit), 1.0f) * math::kDeg2Rad, span);
    j.lowTwist = limb->lowTwistLimit;
    j.highTwist = limb->highTwistLimit;
    j.swing1 = limb->swing1Limit;
    j.swing2 = limb->swing2Limit;
    constraint = std::move(c);
  } else {
    constraint = std::make_unique<btFixedConstraint>(ra, rb, j.frameA, j.frameB);
  }
  // The limit is an impulse as well: 500 at a step of 0.02 breaks at 10. An infinite breakForce is
  // left out, so Bullet's own default threshold stands.
  if (std::isfinite(joint.breakForce)) constraint->setBreakingImpulseThreshold(std::max(0.0f, joint.breakForce) * lastDt_);
  j.enableCollision = joint.enableCollision;
  j.breakForce = joint.breakForce;
  world_->addConstraint(constraint.get(), !joint.enableCollision);
  ra.activate(true);
  if (b) rb.activate(true);
  j.constraint = std::move(constraint);
  j.a = &a;
  j.b = b;
}

// The cached frames are kept, so the joint can come back in its old rest pose.
void PhysicsWorld::DestroyConstraint(JointEntry& j) {
  if (j.constraint) world_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = nullptr;
  j.b = nullptr;
}

void PhysicsWorld::DetachJoints(const BodyEntry& body) {
  for (auto& j : joints_) {
    if (j->constraint && (j->a == &body || j->b == &body)) DestroyConstraint(*j);
  }
}

void PhysicsWorld::CheckBrokenJoints() {
  // Gathered first and told afterwards, because a handler may remove joints and change the list
  // being walked.
  std::vector<Ref<Joint>> broken;
  for (auto& j : joints_) {
    if (j->constraint && !j->constraint->isEnabled()) {
      DestroyConstraint(*j);
      j->broken = true;
      broken.emplace_back(j->joint);
    }
  }
  for (auto& joint : broken) {
    if (!joint) continue;
    const float force = joint->breakForce;
    joint->gameObject().SendMessage("OnJointBreak", std::any(force), SendMessageOptions::DontRequireReceiver);
    if (joint && Engine::HasCurrent()) GameObject::Destroy(*joint);
  }
}

// ---- stepping ------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  // Refuses a step from inside a hook of the present one. The negated test also turns away a dt
  // that is not a number, along with zero and negative ones.
  if (stepping_ || !(dt > 0.0f)) return;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{stepping_};
  stepping_ = true;
  // Set before Sync, which uses it for damping, motor impulses and breaking thresholds.
  lastDt_ = dt;
  Sync();
  for (auto& b : bodies_) b->preStepVelocity = FromBt(b->body->getLinearVelocity());
  // With no substeps allowed, Bullet advances by exactly dt in a single tick.
  world_->stepSimulation(dt, 0, dt);
  // Transforms are brought up to date before the hooks run, so hooks see where the step left the
  // bodies.
  WriteBack();
  CheckBrokenJoints();
  CollectAndReportContacts();
}

void PhysicsWorld::ClampAngularVelocities() {
  for (auto& b : bodies_) {
    if (b->isKinematic) continue;
    const float limit = std::max(0.0f, b->rigidbody->maxAngularVelocity);
    const btVector3 w = b->body->getAngularVelocity();
    const btScalar speed = w.length();
    // Shortens the spin without turning its axis: 14 rad/s against a limit of 7 is scaled by 0.5.
    if (speed > limit && speed > 0) b->body->setAngularVelocity(w * (limit / speed));
  }
}

void PhysicsWorld::WriteBack() {
  std::vector<std::pair<int, BodyEntry*>> order;
  for (auto& b : bodies_) {
    const bool pending = PhysicsWorldAccess::MovePosition(*b->rigidbody) || PhysicsWorldAccess::MoveRotation(*b->rigidbody);
    // A kinematic body is written only when it has a requested move, and a dynamic one only while
    // awake, so sleeping bodies do not have their transforms set.
    if (b->isKinematic ? pending : b->body->isActive()) order.emplace_back(Depth(b->rigidbody->transform()), b.get());
  }
  // Parents first, so a child's world pose is set against its parent's new one.
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : order) {
    Rigidbody& rb = *b->rigidbody;
    Transform& t = rb.transform();
    if (b->isKinematic) {
      auto& movePosition = PhysicsWorldAccess::MovePosition(rb);
      auto& moveRotation = PhysicsWorldAccess::MoveRotation(rb);
      if (movePosition) t.SetPosition(*movePosition);
      if (moveRotation) t.SetRotation(*moveRotation);
      movePosition.reset();
      moveRotation.reset();
    } else {
      const btTransform& pose = b->body->getWorldTransform();
      t.SetPosition(FromBt(pose.getOrigin()));
      t.SetRotation(FromBt(pose.getRotation()));
    }
    // Read back from the transform instead of copied from Bullet: setting a world pose under a
    // parent can round, and SyncBody's exact test would take the difference for a move made
    // outside physics.
    b->lastPosition = t.position();
    b->lastRotation = t.rotation();
  }
}

// ---- contacts --------------------------------------------------------------------------

ColliderEntry* PhysicsWorld::ResolveCollider(const btCollisionObject* object, int childIndex) const {
  // Names the collider behind a Bullet hit. An object of its own has just one; for a body the
  // child index picks it from the sorted children, so a dirty compound must be rebuilt first.
  const ObjectEntry* e = EntryOfObject(object);
  if (!e) return nullptr;
  if (e->kind == ObjectEntry::Kind::Collider) return const_cast<ColliderEntry*>(static_cast<const ColliderEntry*>(e));
  const auto* body = static_cast<const BodyEntry*>(e);
  if (childIndex >= 0 && childIndex < static_cast<int>(body->children.size())) return body->children[childIndex];
  if (body->children.size() == 1) return body->children.front();
  return nullptr;
}

Vector3 PhysicsWorld::VelocityOf(const ColliderEntry& e) const {
  if (e.controller) return e.controller->velocity();
  if (e.mode == ColliderEntry::Mode::Child && e.body) return e.body->preStepVelocity;
  if (const BodyEntry* b = EntryOf(e.attached)) return b->preStepVelocity;
  return {};
}

// Compares this step's touching pairs with those of the last one and sends exits, then enters,
// then stays. The events are gathered before the first hook runs, since hooks may remove colliders
// and change pairs_.
void PhysicsWorld::CollectAndReportContacts() {
  // Keyed by pair, so several manifolds or points between the same two colliders merge into one
  // event.
  std::map<PairKey, ContactEvent> found;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& cp = m->getContactPoint(k);
      ColliderEntry* c0 = ResolveCollider(m->getBody0(), cp.m_index0);
      ColliderEntry* c1 = ResolveCollider(m->getBody1(), cp.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->trigger || c1->trigger;
      // A trigger counts what is inside it, not what comes near.
      if (trigger && cp.getDistance() > 0) continue;
      // Lower serial first, so a pair has the same key whichever way Bullet lists it.
      const bool swap = c0->serial > c1->serial;
      ColliderEntry* first = swap ? c1 : c0;
      ColliderEntry* second = swap ? c0 : c1;
      const PairKey key{first->serial, second->serial};
      auto [it, added] = found.try_emplace(key);
      ContactEvent& ev = it->second;
      if (added) {
        ev.key = key;
        ev.trigger = trigger;
        ev.firstVelocity = VelocityOf(*first);
        ev.secondVelocity = VelocityOf(*second);
      }
      if (!trigger) {
        // Bullet's normal points from its second object to its first; after a swap it has to be
        // turned to point at our first collider.
        const btVector3 normalOnFirst = swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;
        const btVector3 point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
        ev.points.push_back({FromBt(point), FromBt(normalOnFirst), cp.getDistance()});
      }
    }
  }

  std::vector<ContactEvent> exits;
  for (const auto& [key, state] : pairs_) {
    auto it = found.find(key);
    // A pair that changed between trigger and solid ends as the old kind here and enters as the
    // new kind below. One whose enter was not delivered gets no exit.
    if (state.entered && (it == found.end() || it->second.trigger != state.trigger)) {
      ContactEvent ev;
      ev.type = ContactEvent::Type::Exit;
      ev.trigger = state.trigger;
      ev.key = key;
      exits.push_back(std::move(ev));
    }
  }
  std::map<PairKey, PairState> next;
  std::vector<ContactEvent> enters;
  std::vector<ContactEvent> stays;
  for (auto& [key, ev] : found) {
    auto old = pairs_.find(key);
    const bool continuing = old != pairs_.end() && old->second.entered && old->second.trigger == ev.trigger;
    next[key] = PairState{ev.trigger, continuing};
    ev.type = continuing ? ContactEvent::Type::Stay : ContactEvent::Type::Enter;
    (continuing ? stays : enters).push_back(std::move(ev));
  }
  // Put in place before the hooks, so that RemovePairsOf, called from inside one, edits the
  // current list.
  pairs_ = std::move(next);

  for (const ContactEvent& ev : exits) Report(ev);
  for (const ContactEvent& ev : enters) {
    auto it = pairs_.find(ev.key);
    if (it == pairs_.end()) continue;  // a callback already took one of them out
    // Set before the call: if the hook removes one of the colliders, the exit that belongs to this
    // enter is still sent.
    it->second.entered = true;
    Report(ev);
  }
  for (const ContactEvent& ev : stays) {
    // An earlier hook may have ended the contact, and a stay must not follow its exit.
    if (pairs_.contains(ev.key)) Report(ev);
  }
}

void PhysicsWorld::RemovePairsOf(std::uint64_t serial, std::vector<ContactEvent>& exits) {
  ColliderEntry* self = colliderBySerial_.count(serial) ? colliderBySerial_.at(serial) : nullptr;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    const PairKey& key = it->first;
    if (key.first != serial && key.second != serial) {
      ++it;
      continue;
    }
    if (it->second.entered) {
      ContactEvent ev;
      ev.type = ContactEvent::Type::Exit;
      ev.trigger = it->second.trigger;
      ev.key = key;
      // The serial will be gone when the exit is reported, so the pointer goes along with the
      // event.
      if (self) (key.first == serial ? ev.firstFallback : ev.secondFallback) = self->collider;
      exits.push_back(std::move(ev));
    }
    it = pairs_.erase(it);
  }
}

// Calls the hooks on both sides of one pair, first collider first. Serials are turned into
// pointers only now, and the two Refs notice when a hook destroys either collider, which ends the
// delivery.
void PhysicsWorld::Report(const ContactEvent& ev) {
  auto live = [this](std::uint64_t serial, Collider* fallback) -> Collider* {
    auto it = colliderBySerial_.find(serial);
    // A serial no longer listed means the collider left; exits made by RemovePairsOf supply a
    // fallback, and other events are dropped.
    return it != colliderBySerial_.end() ? it->second->collider : fallback;
  };
  Collider* first = live(ev.key.first, ev.firstFallback);
  Collider* second = live(ev.key.second, ev.secondFallback);
  if (!first || !second) return;
  const Ref<Collider> firstRef(first);
  const Ref<Collider> secondRef(second);

  // The hooks that fit the phase, for a trigger and for a solid contact.
  struct Hooks {
    const char* triggerName;
    void (Component::*onTrigger)(Collider&);
    const char* collisionName;
    void (Component::*onCollision)(const Collision&);
  };
  static constexpr Hooks kEnter{"OnTriggerEnter", &Component::OnTriggerEnter, "OnCollisionEnter",
                                &Component::OnCollisionEnter};
  static constexpr Hooks kStay{"OnTriggerStay", &Component::OnTriggerStay, "OnCollisionStay",
                               &Component::OnCollisionStay};
  static constexpr Hooks kExit{"OnTriggerExit", &Component::OnTriggerExit, "OnCollisionExit",
                               &Component::OnCollisionExit};
  const Hooks& hooks = ev.type == ContactEvent::Type::Enter ? kEnter : ev.type == ContactEvent::Type::Stay ? kStay : kExit;

  auto deliver = [&](Collider& receiver, Collider& other, bool receiverIsFirst) {
    std::vector<GameObject*> targets{&receiver.gameObject()};
    // The body's object hears of contacts of colliders on objects below it; when both are one
    // object it is told once.
    if (Rigidbody* rb = receiver.attachedRigidbody(); rb && &rb->gameObject() != &receiver.gameObject()) {
      targets.push_back(&rb->gameObject());
    }
    Collision collision;
    if (!ev.trigger) {
      collision.collider = &other;
      collision.rigidbody = other.attachedRigidbody();
      // Other minus receiver: a receiver moving at 3 along x against something still gets -3 along
      // x.
      collision.relativeVelocity = receiverIsFirst ? ev.secondVelocity - ev.firstVelocity : ev.firstVelocity - ev.secondVelocity;
      collision.contacts.reserve(ev.points.size());
      for (const auto& p : ev.points) {
        // Stored normals point at the first collider, so they are reversed for the second and
        // point at the receiver either way.
        collision.contacts.push_back({p.point, receiverIsFirst ? p.normal : -p.normal, &receiver, &other, p.separation});
      }
    }
    for (GameObject* target : targets) {
      const Ref<GameObject> targetRef(target);
      // Like the engine this stands in for, contact calls reach disabled components too.
      for (size_t i = 0; targetRef && i < target->components().size(); ++i) {
        // Checked again for each component, because the hook before it may have switched the
        // object off or asked for its destruction.
        if (!target->activeInHierarchy() || target->destroyRequested()) break;
        if (!firstRef || !secondRef) return;
        Component& component = *target->components()[i];
        if (component.destroyRequested()) continue;
        if (ev.trigger) {
          Guarded(component, hooks.triggerName, [&] { (component.*hooks.onTrigger)(other); });
        } else {
          Guarded(component, hooks.collisionName, [&] { (component.*hooks.onCollision)(collision); });
        }
      }
    }
  };
  deliver(*first, *second, true);
  if (firstRef && secondRef) deliver(*second, *first, false);
}

// ---- filtering -------------------------------------------------------------------------

PhysicsWorld::Role PhysicsWorld::RoleOf(const btCollisionObject& object) const {
  // Sorts an object for ShouldPair. A trigger counts as moving when a body carries it, and an
  // object without an entry is taken as static.
  const ObjectEntry* e = EntryOfObject(&object);
  if (e && e->kind == ObjectEntry::Kind::Body) {
    return static_cast<const BodyEntry*>(e)->isKinematic ? Role::Kinematic : Role::Dynamic;
  }
  const auto* c = static_cast<const ColliderEntry*>(e);
  if (!c) return Role::StaticSolid;
  if (c->controller) return Role::Controller;
  if (c->trigger) return c->attached ? Role::MovingTrigger : Role::StaticTrigger;
  return Role::StaticSolid;
}

Rigidbody* PhysicsWorld::OwnerBody(const btCollisionObject& object) const {
  const ObjectEntry* e = EntryOfObject(&object);
  if (!e) return nullptr;
  if (e->kind == ObjectEntry::Kind::Body) return static_cast<const BodyEntry*>(e)->rigidbody;
  return static_cast<const ColliderEntry*>(e)->attached;
}

GameObject* PhysicsWorld::OwnerObject(const btCollisionObject& object) const {
  const ObjectEntry* e = EntryOfObject(&object);
  if (!e) return nullptr;
  if (e->kind == ObjectEntry::Kind::Body) return &static_cast<const BodyEntry*>(e)->rigidbody->gameObject();
  return &static_cast<const ColliderEntry*>(e)->collider->gameObject();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return ((layerMasks_[LayerIndex(a)] >> LayerIndex(b)) & 1u) != 0;
}

bool PhysicsWorld::PairIgnored(std::uint64_t a, std::uint64_t b) const {
  if (ignoredPairs_.empty()) return false;
  return ignoredPairs_.contains(a < b ? PairKey{a, b} : PairKey{b, a});
}

// The one rule on layers and ignored pairs, shared by the broadphase filter, the child callback
// and the controller tests.
bool PhysicsWorld::CollidersMayTouch(const ColliderEntry& a, const ColliderEntry& b) const {
  return LayersCollide(a.layer, b.layer) && !PairIgnored(a.serial, b.serial);
}

// Decides whether Bullet should track two objects at all. Roles are checked first, then shared
// ownership, then layers, as far as they can be judged for whole objects.
bool PhysicsWorld::ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const {
  const Role ra = RoleOf(a);
  const Role rb = RoleOf(b);
  auto isTrigger = [](Role r) { return r == Role::StaticTrigger || r == Role::MovingTrigger; };
  auto moves = [](Role r) { return r != Role::StaticSolid && r != Role::StaticTrigger; };
  if (isTrigger(ra) || isTrigger(rb)) {
    // Triggers only notice things that move.
    if (!moves(ra) && !moves(rb)) return false;
  } else if (ra != Role::Dynamic && rb != Role::Dynamic) {
    // Nothing to simulate between two bodies that cannot be pushed; a
    // character controller does its own sweeps.
    return false;
  }
  // Keeps a body from meeting a trigger that it carries itself.
  if (Rigidbody* oa = OwnerBody(a); oa && oa == OwnerBody(b)) return false;
  // Leaves out what hangs below the controller's object in the hierarchy, so it does not meet its
  // own parts.
  auto underController = [this](const btCollisionObject& controller, const btCollisionObject& other) {
    const GameObject* mine = OwnerObject(controller);
    const GameObject* theirs = OwnerObject(other);
    return mine && theirs && theirs->transform().IsChildOf(mine->transform());
  };
  if (ra == Role::Controller && underController(a, b)) return false;
  if (rb == Role::Controller && underController(b, a)) return false;
  const ObjectEntry* ea = EntryOfObject(&a);
  const ObjectEntry* eb = EntryOfObject(&b);
  if (ea && eb && ea->kind == ObjectEntry::Kind::Collider && eb->kind == ObjectEntry::Kind::Collider) {
    return CollidersMayTouch(*static_cast<const ColliderEntry*>(ea), *static_cast<const ColliderEntry*>(eb));
  }
  // With a body involved the layers are left to ChildShapesMayTouch, since its children may lie on
  // different ones.
  return true;
}

// Unlike ShouldPair this works on single colliders, and it refuses triggers: a controller passes
// through them, while Bullet's pairs still report them.
bool PhysicsWorld::ControllerMayHit(const ColliderEntry& controller, const ColliderEntry& other) const {
  if (&other == &controller || other.trigger) return false;
  if (!CollidersMayTouch(controller, other)) return false;
  return !other.collider->transform().IsChildOf(controller.collider->transform());
}

// ---- settings ----------------------------------------------------------------------------

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  // Bullet keeps gravity per body as well, so those that use it are set one by one. Dynamic ones
  // are woken, since a sleeping body would stay where it is.
  for (auto& b : bodies_) {
    if (!b->useGravity) continue;
    b->body->setGravity(ToBt(g));
    if (!b->isKinematic) b->body->activate();
  }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Debug::LogError("IgnoreLayerCollision: layer numbers must be between 0 and 31");
    return;
  }
  const auto bit1 = 1u << layer1;
  const auto bit2 = 1u << layer2;
  if (ignore) {
    // Both rows change together: for layers 3 and 5, bit 5 of row 3 and bit 3 of row 5.
    layerMasks_[layer1] &= ~bit2;
    layerMasks_[layer2] &= ~bit1;
  } else {
    layerMasks_[layer1] |= bit2;
    layerMasks_[layer2] |= bit1;
  }
  ReaddAllAlone();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !LayersCollide(layer1, layer2);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  ColliderEntry* ea = PhysicsWorldAccess::Entry(a);
  ColliderEntry* eb = PhysicsWorldAccess::Entry(b);
  // The rule is stored by serial, which a collider has only while registered.
  if (!ea || !eb) {
    Debug::LogWarning("IgnoreCollision needs two enabled colliders on active objects");
    return;
  }
  if (ea == eb) return;
  const PairKey key = ea->serial < eb->serial ? PairKey{ea->serial, eb->serial} : PairKey{eb->serial, ea->serial};
  if (ignore) {
    ignoredPairs_.insert(key);
  } else {
    ignoredPairs_.erase(key);
  }
  // Makes Bullet forget what it decided for either collider: objects of their own are added again,
  // and children have their body's cached pairs cleaned.
  for (ColliderEntry* e : {ea, eb}) {
    if (e->mode == ColliderEntry::Mode::Alone) {
      world_->removeCollisionObject(e->object.get());
      world_->addCollisionObject(e->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    } else if (e->mode == ColliderEntry::Mode::Child) {
      CleanPairs(*e->body->body);
    }
  }
}

// ---- queries -----------------------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
  // An endless ray is cut to 100000 units here, so the end point and hit distances stay finite.
  const float length = std::min(maxDistance, kMaxRayLength);
  // The negated test also refuses a length that is not a number. A direction near zero has no way
  // to point.
  if (!(length > 0.0f) || direction.sqrMagnitude() < 1e-12f) return false;
  // Brings in moves and setting changes made since the last step, so the query sees the scene as
  // it is now.
  Sync();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction.normalized() * length);
  return CastClosest(*world_, *this, from, to, length, QueryFilter{layerMask, TriggersFor(triggers, queriesHitTriggers)},
                     hit);
}

bool PhysicsWorld::RaycastCollider(const Collider& collider, Vector3 origin, Vector3 direction, float maxDistance,
                                   RaycastHit* hit) {
  const float length = std::min(maxDistance, kMaxRayLength);
  if (!(length > 0.0f) || direction.sqrMagnitude() < 1e-12f) return false;
  // Comes before the entry is read, as the sync can change the collider's mode.
  Sync();
  const ColliderEntry* entry = PhysicsWorldAccess::Entry(const_cast<Collider&>(collider));
  if (!entry || entry->mode == ColliderEntry::Mode::None) return false;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction.normalized() * length);
  QueryFilter filter;
  filter.only = entry;
  return CastClosest(*world_, *this, from, to, length, filter, hit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  const float length = std::min(maxDistance, kMaxRayLength);
  if (!(length > 0.0f) || direction.sqrMagnitude() < 1e-12f) return out;
  Sync();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction.normalized() * length);
  AllRays callback(*this, QueryFilter{layerMask, TriggersFor(triggers, queriesHitTriggers)});
  world_->rayTest(from, to, callback);
  std::stable_sort(callback.hits.begin(), callback.hits.end(),
                   [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (const auto& h : callback.hits) {
    RaycastHit hit;
    hit.point = FromBt(from.lerp(to, h.fraction));
    hit.normal = FromBt(h.normal.length2() > 0 ? h.normal.normalized() : h.normal);
    hit.distance = h.fraction * length;
    hit.collider = h.entry->collider;
    out.push_back(hit);
  }
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // Refuses a negative radius and one that is not a number. Radius 0 is allowed and becomes the
  // tiny sphere below.
  if (!(radius >= 0.0f)) return out;
  Sync();
  btSphereShape sphere(std::max(radius, kMinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector callback(*this, QueryFilter{layerMask, TriggersFor(triggers, queriesHitTriggers)}, probe);
  world_->contactTest(&probe, callback);
  std::sort(callback.found.begin(), callback.found.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
  for (ColliderEntry* e : callback.found) out.push_back(e->collider);
  return out;
}

// ---- character controllers ---------------------------------------------------------------

PhysicsWorld::SweepHit PhysicsWorld::SweepController(ColliderEntry& controller, const btVector3& from,
                                                     const btVector3& to) {
  SweepHit result;
  // Too short to have a usable direction, which ControllerSweep needs; it counts as free.
  if ((to - from).length2() < 1e-14f) return result;
  ControllerSweep callback(*this, controller, from, to);
  const btTransform start(btQuaternion::getIdentity(), from);
  const btTransform end(btQuaternion::getIdentity(), to);
  // A controller's shape is a capsule, which is convex, so the cast holds. Both ends use no
  // rotation, keeping it upright.
  world_->convexSweepTest(static_cast<const btConvexShape*>(controller.shape.get()), start, end, callback);
  if (callback.hasHit()) {
    result.hit = true;
    result.fraction = callback.m_closestHitFraction;
    result.normal = callback.m_hitNormalWorld;
    result.collider = callback.hit ? callback.hit->collider : nullptr;
  }
  return result;
}

// Pushes the capsule out of what it overlaps at the start of a move. It returns a position and
// changes nothing lasting: the Bullet object is put at each trial spot and goes back to its pose
// at the end.
btVector3 PhysicsWorld::RecoverController(ColliderEntry& controller, btVector3 position) {
  for (int i = 0; i < kRecoverIterations; ++i) {
    controller.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
    ControllerOverlap callback(*this, controller);
    world_->contactTest(controller.object.get(), callback);
    if (callback.deepest <= 1e-4f) break;
    // Goes half a skin beyond the overlap: a depth of 0.1 moves it by 0.105.
    position += callback.push.normalized() * (callback.deepest + kControllerSkin * 0.5f);
  }
  controller.object->setWorldTransform(controller.pose);
  return position;
}

// Moves as far as it can, then turns what is left along the surface it met, up to kSlideIterations
// times. With downPass it settles the capsule and ends at the first walkable surface. flags and
// touches are added to, not cleared.
btVector3 PhysicsWorld::SlideController(ColliderEntry& controller, btVector3 position, btVector3 motion, bool downPass,
                                        float cosSlope, CollisionFlags& flags, std::vector<ControllerTouch>& touches) {
  btVector3 remaining = motion;
  for (int i = 0; i < kSlideIterations; ++i) {
    const btScalar length = remaining.length();
    if (length < 1e-6f) break;
    const btVector3 dir = remaining / length;
    const SweepHit hit = SweepController(controller, position, position + remaining);
    if (!hit.hit) {
      position += remaining;
      break;
    }
    // Stops the skin short of the surface: fraction 0.5 of a 1 unit move travels 0.49. It does not
    // go below zero, so a capsule closer than the skin stays put.
    const btScalar travel = std::max<btScalar>(0, hit.fraction * length - kControllerSkin);
    position += dir * travel;
    if (hit.collider) touches.push_back({hit.collider, position - hit.normal * kControllerSkin, hit.normal, dir, length});
    btVector3 leftover = dir * (length - travel);
    const btVector3& n = hit.normal;
    if (downPass) {
      // n.y is the cosine of the slope: flat ground gives 1, and a limit of 45 degrees accepts
      // down to about 0.707.
      if (n.y() >= cosSlope) {
        flags = flags | CollisionFlags::Below;
        break;
      }
      // Too steep to stand on: slide down along it.
      flags = flags | CollisionFlags::Sides;
      leftover -= n * leftover.dot(n);
      if (leftover.y() > 0) leftover.setY(0);
    } else if (n.y() >= cosSlope) {
      leftover -= n * leftover.dot(n);  // a walkable slope: follow it up
    } else if (n.y() <= -cosSlope) {
      flags = flags | CollisionFlags::Above;
      leftover -= n * leftover.dot(n);
    } else {
      // A wall: keep the part of the move along it, never climbing it.
      flags = flags | CollisionFlags::Sides;
      // Only the horizontal part of the wall's normal is used. A move of (1, 0, 1) into a wall
      // facing (-1, 0, 0) becomes (0, 0, 1).
      btVector3 across(n.x(), 0, n.z());
      if (across.length2() > 1e-8f) {
        across.normalize();
        leftover -= across * leftover.dot(across);
      }
      leftover.setY(std::min<btScalar>(leftover.y(), 0));
    }
    // A slide that no longer gains anything in the asked direction ends here, so the capsule does
    // not bounce back and forth in a corner.
    if (leftover.dot(motion) <= 0) break;
    remaining = leftover;
  }
  return position;
}

void PhysicsWorld::PlaceController(ColliderEntry& controller, const btVector3& center) {
  // Moves the transform by the difference, because the pose is the capsule's center and that can
  // be offset from the object's position.
  const btVector3 delta = center - controller.pose.getOrigin();
  Transform& t = controller.collider->transform();
  t.SetPosition(t.position() + FromBt(delta));
  // Worked out again from the transform and not set to center, so that it agrees with what the
  // next sync computes.
  controller.pose = WorldPoseOf(controller);
  controller.synced.clear();  // the next sync takes it from the moved transform
  controller.object->setWorldTransform(controller.pose);
  UpdateAabb(*world_, *controller.object);
}

// Tries one move as up to three sweeps, up, sideways and down, and returns where it ends without
// moving anything. lift raises the capsule beforehand by a step height, and the down sweep takes
// that height back.
PhysicsWorld::Walk PhysicsWorld::WalkController(ColliderEntry& e, btVector3 position, Vector3 motion, float lift,
                                                float cosSlope) {
  Walk walk;
  const btVector3 horizontal(motion.x, 0, motion.z);
  const float up = std::max(0.0f, motion.y);
  const float down = std::max(0.0f, -motion.y);
  float climbed = 0.0f;
  if (up + lift > 0.0f) {
    const btVector3 target = position + btVector3(0, up + lift, 0);
    const SweepHit hit = SweepController(e, position, target);
    const float travel = hit.hit ? std::max(0.0f, hit.fraction * (up + lift) - kControllerSkin) : up + lift;
    position.setY(position.y() + travel);
    // Only a cut in the rise that was asked for counts as touching above; a low ceiling that
    // shortens just the lift does not.
    if (hit.hit && up > 0.0f && travel < up) walk.flags = walk.flags | CollisionFlags::Above;
    // What the lift alone gained: with up 0 and a lift of 0.3 stopped after 0.2, the way down is
    // 0.2 longer.
    climbed = std::max(0.0f, travel - up);
  }
  if (horizontal.length2() > 1e-12f) position = SlideController(e, position, horizontal, false, cosSlope, walk.flags, walk.touches);
  // Lowers by the fall plus the lift, so a lifted walk over flat ground comes back down to it, and
  // over a step it lands on top.
  const float drop = down + climbed;
  if (drop > 0.0f) position = SlideController(e, position, btVector3(0, -drop, 0), true, cosSlope, walk.flags, walk.touches);
  walk.position = position;
  return walk;
}

CollisionFlags PhysicsWorld::MoveController(CharacterController& cc, Vector3 motion) {
  Sync();
  ColliderEntry* e = PhysicsWorldAccess::Entry(cc);
  if (!e || e->mode != ColliderEntry::Mode::Alone || !e->object) return CollisionFlags::None;
  const float dt = Time::deltaTime;
  // Too short to count: nothing moves, the stored flags are kept from the last real move, and the
  // velocity becomes zero.
  if (motion.magnitude() < cc.minMoveDistance) {
    PhysicsWorldAccess::SetControllerState(cc, cc.collisionFlags(), Vector3{});
    return CollisionFlags::None;
  }
  const btVector3 start = e->pose.getOrigin();
  const btVector3 from = RecoverController(*e, start);
  // The small allowance lets a slope of exactly the limit count as walkable in spite of rounding.
  const float cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * math::kDeg2Rad) - 1e-4f;

  Walk walk = WalkController(*e, from, motion, 0.0f, cosSlope);
  const btVector3 horizontal(motion.x, 0, motion.z);
  const float stepOffset = std::max(0.0f, cc.stepOffset);
  // isGrounded still tells of the previous move here, so a step is tried only by a controller that
  // was standing and is pushing sideways.
  if (HasFlag(walk.flags, CollisionFlags::Sides) && cc.isGrounded() && stepOffset > 0.0f && horizontal.length2() > 1e-12f) {
    // Blocked while walking on the ground: try it lifted by the step height.
    // The step counts only when it gets further and ends standing on something.
    const Walk stepped = WalkController(*e, from, motion, stepOffset, cosSlope);
    const btVector3 dir = horizontal.normalized();
    const btScalar plainProgress = (walk.position - from).dot(dir);
    const btScalar steppedProgress = (stepped.position - from).dot(dir);
    // The end must not lie higher than the step: the lift comes on top of any upward motion, and
    // the extra skin allows for the gap kept above the ground.
    if (HasFlag(stepped.flags, CollisionFlags::Below) && steppedProgress > plainProgress + 1e-4f &&
        stepped.position.y() - from.y() <= stepOffset + kControllerSkin) {
      walk = stepped;
    }
  }

  // Both tries only computed positions; this is where the transform and the Bullet object move,
  // once.
  PlaceController(*e, walk.position);
  // Measured from the pose before recovery, so being pushed out of an overlap shows in the
  // velocity too.
  const Vector3 velocity = dt > 0.0f ? FromBt(walk.position - start) / dt : Vector3{};
  PhysicsWorldAccess::SetControllerState(cc, walk.flags, velocity);
  // Last, because a hook may destroy the controller; walk is a local copy and can still be
  // returned.
  NotifyControllerHits(cc, walk.touches);
  return walk.flags;
}

void PhysicsWorld::NotifyControllerHits(CharacterController& controller, const std::vector<ControllerTouch>& touches) {
  if (touches.empty()) return;
  // Each collider once per move; a receiver may destroy or disable anything.
  std::vector<Ref<Collider>> told;
  const Ref<CharacterController> self(controller);
  for (const ControllerTouch& t : touches) {
    const Ref<Collider> other(t.collider);
    if (!other || !self) continue;
    if (std::find(told.begin(), told.end(), other) != told.end()) continue;
    told.push_back(other);
    ControllerColliderHit hit;
    hit.controller = &controller;
    hit.collider = other.get();
    hit.point = FromBt(t.point);
    hit.normal = FromBt(t.normal);
    hit.moveDirection = FromBt(t.direction);
    hit.moveLength = t.length;
    // A copy of the component list, held by Ref, because a hook may add or remove components while
    // it is walked.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : controller.gameObject().components()) receivers.emplace_back(c.get());
    for (const auto& receiver : receivers) {
      // Unlike contact calls, this one skips disabled components, and it stops once the touched
      // collider is gone.
      if (receiver && !receiver->destroyRequested() && receiver->isActiveAndEnabled() && other) {
        receiver->OnControllerColliderHit(hit);
      }
    }
  }
}

}  // namespace platform::physics_detail
