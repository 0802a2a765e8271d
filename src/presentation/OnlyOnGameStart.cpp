/*
 * Asks each frame whether the object suits the player's progress, and stops asking after the first
 * definite answer. Decide reads the career, the death total or the character, and gives an empty
 * result while a needed record is missing, so Update tries again next frame. A false answer
 * destroys the object.
 */
#include "presentation/OnlyOnGameStart.h"

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/TotalStats.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(OnlyOnGameStart);

std::optional<bool> OnlyOnGameStart::Decide() const {
  const auto career = Player::GetCareerData();
  if (!career) return std::nullopt;
  switch (startType) {
    case StartType::FirstGame: {
      const Player* player = Player::Instance();
      // A missing player or missing totals count as 0 deaths, so gameStarted alone then settles
      // the answer.
      const int deaths = player && player->totalStats ? player->totalStats->deaths : 0;
      return !career->gameStarted && deaths == 0;
    }
    case StartType::GameStart: return !career->gameStarted;
    case StartType::NoVictories: return career->victories == 0;
    case StartType::Level1:
    case StartType::Tier1: {
      // A new career has no character yet: wait for it.
      const auto character = Player::GetCharacterData();
      if (!character) return std::nullopt;
      return startType == StartType::Level1 ? character->level == 1 : character->Tier() == 1;
    }
  }
  // Reached only when startType matches no enumerator; the object then stays.
  return true;
}

void OnlyOnGameStart::Update() {
  if (isChecked) return;
  const auto stays = Decide();
  if (!stays) return;
  isChecked = true;
  if (!*stays) platform::GameObject::Destroy(gameObject());
}

void OnlyOnGameStart::ApplyFields(const platform::SceneFields& fields) { fields.GetEnum("startType", startType); }

}  // namespace kelvard
