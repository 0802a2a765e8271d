#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/Attack.h"
#include "combat/CombatData.h"
#include "combat/CombatStatusDisplayText.h"
#include "combat/IWarrior.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "presentation/OutlineColorManager.h"
#include "rules/Equipment.h"
#include "rules/Perk.h"

namespace platform {
class Animation;
class AnimationState;
class CharacterController;
class Collider;
class FigureRenderer;
class ParticleSystem;
class TrailRenderer;
}  // namespace platform

namespace kelvard {

class CharacterData;
class CombatZone;
class RagdollMaker;
class Shield;
class Weapon;

// One fighter: the component on every character figure. In the arena it turns
// queued actions into attacks, guard and reactions, keeps facing its opponent,
// plays its clips, takes hits and dies; elsewhere it is switched off and only
// its equipment and display functions are used.
//
// Per-frame work is Step(). A fight controller that wants a fixed update order
// calls SetDrivenByController(true) and then Step() itself; otherwise Update()
// runs Step().
class Warrior : public platform::Component, public IWarrior {
 public:
  using State = IWarrior::State;
  enum class Action : int {
    Idle = 0,
    Bash = 1,
    Guard = 2,
    AttackFast = 3,
    AttackCarefulFast = 4,
    AttackPower = 5,
    AttackCarefulPower = 6,
  };
  enum class RecoilType : int { QuickBlock = 0, Block = 1, Recoil = 2, Stumble = 3 };

  // ---- constants ----------------------------------------------------------------
  static constexpr float speedModifier = 1.15f;
  static constexpr float brokenLimit = 2.0f;
  static constexpr float defenseLowLimit = 10.0f;
  static constexpr float shieldDefenseLowLimit = 5.0f;
  static constexpr float staminaExhaustLimit = 0.2f;
  static constexpr float staminaTiredLimit = 0.5f;
  static constexpr float staminaRecoveryLimit = 0.5f;
  static constexpr float staminaRecoveryRate = 1.6f;
  static constexpr float defenseRecoveryRate = 0.4f;
  static constexpr float actionQueueLimit = 0.2f;
  static constexpr float actionQueueLimitPowerAttack = 0.5f;
  static constexpr float blockActiveTime = 0.2f;
  static constexpr float celebrateDelay = 2.0f;  // game time

  // ---- settings (figure template; scene key in brackets where it differs) ----------
  float animSpeed = 1.6f;  // ["speed"] base animation speed factor
  float moveSpeedAdvance = 0.5f;
  float moveSpeedRetreat = 0.4f;
  float moveSpeedBash = 1.0f;
  float moveSpeedBlock = 1.0f;
  float moveSpeedQuickBlock = 0.1f;
  float moveSpeedRecoil = 3.0f;
  float moveSpeedStumble = 5.0f;
  float moveSpeedAttackCFast = 0.1f;
  float moveSpeedAttackCPower = 0.3f;
  float moveSpeedAttackFast = 1.0f;
  float moveSpeedAttackPower = 3.0f;
  float moveSpeedAttackCarefulSpear = -0.1f;
  float moveSpeedAttackPowerSpear = 3.5f;
  float minMoveDistance = 1.8f;
  float minAdvanceDistance = 2.0f;
  float maxMoveDistance = 10.0f;
  float animFastSnap = 0.05f;
  float animPowerSnap = 0.1f;
  float animCarefulFastSnap = 0.05f;
  float animCarefulPowerSnap = 0.05f;
  float animBashSnap = 0.1f;
  float animQuickBlockSnap = 0.1f;
  float animRecoilSnap = 0.35f;
  float animStumbleSnap = 0.3f;
  // How far in front of the body the weapon (and, in a bash, the shield) is
  // carried at rest and at the height of a blow; the clips move it between.
  float weaponReachRest = 0.6f;
  float weaponReachStrike = 1.6f;

  // Clip names in the animation player; the character factory swaps the
  // weapon and style variants in before the fighter starts.
  std::string salute = "salute";
  std::string idleBattle = "idle_battle";
  std::string attackFast = "attack_fast";
  std::string attackCarefulFast = "attack_careful";
  std::string attackPower = "attack_power";
  std::string bash = "shield_bash";
  std::string guard = "guard";
  std::string recoil = "recoil";
  std::string advance = "advance";
  std::string block = "block";
  std::string retreat = "retreat";
  std::string celebrate = "celebrate";  // empty: the salute is used

  // ---- links (figure template) --------------------------------------------------
  platform::Ref<platform::Animation> animator;          // unset: the figure's own
  platform::Ref<platform::FigureRenderer> mainRenderer; // unset: the figure's own
  platform::Ref<OutlineColorManager> outline;            // the wound flash; unset: the figure's own
  platform::Ref<platform::ParticleSystem> hitParticles;
  platform::Ref<platform::GameObject> weaponPosHome;
  platform::Ref<platform::GameObject> weaponPosCombat;
  platform::Ref<platform::GameObject> shieldPos;
  platform::Ref<platform::GameObject> beardPos;
  platform::Ref<platform::GameObject> headGearPos;
  platform::Ref<platform::GameObject> chestPos;
  platform::Ref<platform::GameObject> rightHandPos;
  platform::Ref<platform::GameObject> leftHandPos;
  std::string ragdollTemplate;  // resource path of the death body
  platform::Ref<platform::Collider> hitBox;

  // ---- events -------------------------------------------------------------------
  platform::Event<Attack::Type> OnStartAttack;
  platform::Event<Warrior&> OnWarriorDeath;
  platform::Event<bool> OnWarriorExhaust;
  platform::Event<> OnWound;
  platform::Event<Warrior&, Attack::Type, CombatStatusDisplayText::ResultType, float> OnTakeHit;
  static platform::Event<Warrior&> OnWarriorInit;
  // The sound effects this fighter plays, by their effect name ("Attack",
  // "Break", "BangLow", "BangMedium", "BangHard", "Wound", "Activate",
  // "Deactivate"), raised as each goes to the sound manager.
  platform::Event<const std::string&> OnSound;

  // ---- run-time state -------------------------------------------------------------
  Attack attack;
  platform::Ref<platform::GameObject> ragdoll;
  platform::Ref<RagdollMaker> ragdollMaker;
  std::map<Equipment::Slot, platform::Ref<Equipment>> equippedEquipment;
  platform::Ref<Weapon> weapon;
  platform::Ref<Shield> shield;
  platform::Ref<platform::TrailRenderer> weaponTrail;
  platform::Ref<Warrior> other;
  platform::Ref<platform::CharacterController> characterController;
  float RandomPerkTime = 24.0f;
  float RandomActivationTimeLeft = 0.0f;
  float blockTimer = 0.0f;
  float distance = 0.0f;
  RecoilType recoilType = RecoilType::QuickBlock;
  float actionTimer = 0.0f;
  Action nextAction = Action::Idle;
  bool earlyPerkActive = false;

  Warrior();
  ~Warrior() override;

  // ---- IWarrior -------------------------------------------------------------------
  State state() const override { return state_; }
  AttackType attackType() const override { return attack.type; }
  bool IsBroken() const override;
  bool IsExhausted() const override { return isExhausted_; }
  bool IsTired() const override { return isTired_; }
  bool IsGuardUp() const override;
  bool IsLosing() const override { return isLosing_; }
  bool IsDefenseLow() const override;
  bool randomActive() const override { return randomActive_; }
  bool IsWinning() const override { return isWinning_; }
  WeaponClass weaponClass() const override;
  int health() const override;
  int baseHealth() const override;
  float speed() const override;
  const std::vector<AttackType>& lastAttacks() const override { return lastAttacks_; }
  const CharacterData* characterData() const override { return characterData_.get(); }

  // ---- record and values -------------------------------------------------------------
  CharacterData* GetCharacterData() { return characterData_.get(); }
  const std::shared_ptr<CharacterData>& characterDataPtr() const { return characterData_; }
  void SetCharacterData(std::shared_ptr<CharacterData> data);
  CombatData* combatData() { return combatData_.get(); }
  const CombatData* combatData() const { return combatData_.get(); }
  void SetCombatData(std::unique_ptr<CombatData> data);

  void SetState(State value) { state_ = value; }
  void SetRandomActive(bool value) { randomActive_ = value; }
  void SetGuardUp(bool value) { isGuardUp_ = value; }
  bool rawGuardUp() const { return isGuardUp_; }
  void SetTired(bool value) { isTired_ = value; }
  void SetExhausted(bool value) { isExhausted_ = value; }
  void SetWinning(bool value) { isWinning_ = value; }
  void SetLosing(bool value) { isLosing_ = value; }
  void SetLastAttacks(std::vector<AttackType> value) { lastAttacks_ = std::move(value); }

  bool IsShieldDefenseLow() const;
  bool IsBlockActive() const { return blockTimer < blockActiveTime; }
  bool IsAlive() const;
  void SetAlive(bool alive);
  bool IsDead() const { return !IsAlive(); }

  // ---- actions ------------------------------------------------------------------------
  void Init(const TagList* tags);
  void SetAction(Action action);
  void DoAction();
  void Guard();
  void ReleaseGuard();
  void FastAttack();
  void PowerAttack();
  void CarefulFastAttack();
  void ShieldBash();
  void RegisterAttack(Attack::Type type);
  void StartAttack();
  void EndAttack();
  void Idle();
  void Salute();
  void Celebrate();
  void CelebrateDelayed();

  // ---- zones ---------------------------------------------------------------------------
  void AddZone(CombatZone& zone);
  void RemoveZone(CombatZone& zone);
  float GetZoneSpeedModifier() const;
  float GetZoneDefenseModifier() const;
  bool IsAtEdge() const;
  std::vector<CombatZone*> zones() const;

  platform::AnimationState* GetAttackAnimationState(Attack::Type type) const;
  // Where the fighter clips live: "Animations/Fighter/" + clip name.
  static std::string ClipPath(const std::string& clipName);
  // Adds the named clip to the animation player when it lacks a state of that name.
  bool EnsureClip(const std::string& clipName, const std::string& stateName = {});
  // The clip an attack kind plays; empty for kinds without one.
  const std::string& GetAttackClip(Attack::Type type) const;

  // ---- hits, wounds, death (taking a blow is the victim's side of a resolved hit) -----------
  void TakeHit(Warrior& enemy, float dominationDifference = 0.0f);
  void TakeDamage();
  void Die();
  void Heal(int amount);
  void UseStamina(float amount);
  void RecoverStamina();
  void RecoverDefense();
  // Particles for a blow that got through: by damage and graphics quality level.
  static int HitParticleCount(float damage, int qualityLevel);

  // ---- death body ------------------------------------------------------------------------
  void MakeRagdoll();
  void Ragdoll(bool enable);

  // ---- equipment -------------------------------------------------------------------------
  void InitEquipment(bool isHome);
  Equipment* SetEquipment(Equipment& newEquipment, bool isHome, bool setPos = true);
  Equipment* GetEquipment(Equipment::Slot slot) const;
  Equipment* RemoveEquipment(Equipment::Slot slot);
  void ShowWeaponTrail();
  void StopWeaponTrail();

  // ---- the per-frame step -------------------------------------------------------------------
  void Step();
  // The play frame alone (Step runs it while the fight is in play).
  void PlayStep();
  void SetDrivenByController(bool driven) { drivenByController_ = driven; }
  bool drivenByController() const { return drivenByController_; }
  void UpdateRandomActivation();
  void SetAnimSpeed();
  void HandleMovement();
  bool DoRetreat() const;
  bool DoAdvance() const;
  platform::Transform* hitBoxTransform() const;
  platform::Animation* GetAnimator() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void PlayClip(const std::string& clip, float startTime);
  void CrossFadeClip(const std::string& clip, float seconds);
  void React(RecoilType type);
  void StopPulsing();
  void UpdateEarlyPerk();
  void UpdatePerks();
  void UpdateStanding();
  void UpdateClipEnd();
  bool HasPerk(const std::string& perkId) const;
  float EarlyCutMargin() const;
  void EmitHitParticles(float damage);
  void BeginAttack(Attack::Type type, const std::string& clip, float snap, bool trail);
  platform::Transform* Anchor(Equipment::Slot slot, bool isHome) const;
  Equipment* MountModel(const std::string& itemId);
  void CompleteItemModel(Equipment& item);
  void UpdateReach();
  void UpdateFigure();
  void PlaySound(const std::string& effect);
  void RefreshFigureItems();

  std::shared_ptr<CharacterData> characterData_;
  std::unique_ptr<CombatData> combatData_;
  std::vector<platform::Ref<CombatZone>> zones_;
  std::vector<AttackType> lastAttacks_;
  State state_ = State::Idle;
  bool isGuardUp_ = false;
  bool isTired_ = false;
  bool isExhausted_ = false;
  bool isWinning_ = false;
  bool isLosing_ = false;
  bool randomActive_ = false;
  bool drivenByController_ = false;
  bool fightStarted_ = false;
  bool dead_ = false;
  bool dyingDone_ = false;
};

std::string_view ToString(Warrior::Action action);
std::string_view ToString(Warrior::RecoilType type);

}  // namespace kelvard
