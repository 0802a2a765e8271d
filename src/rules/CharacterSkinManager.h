#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "rules/CharacterSkin.h"
#include "rules/Perk.h"

namespace kelvard {

class CharacterData;

// The outfit table and the rules of who may wear what.
class CharacterSkinManager : public platform::Component {
 public:
  static const std::vector<CharacterSkin>& skins();

  static const CharacterSkin* GetSkin(const std::string& id);
  static const CharacterSkin* GetSkin(const std::string& id, const std::string& model);
  static std::vector<std::string> GetAvailableSkinIds(const CharacterData& character);
  // The material resource path of an outfit, or none when the data holds no such material.
  static std::optional<std::string> GetMaterial(const std::string& skinId);
  static std::optional<std::string> GetMaterial(const CharacterData& character);
  // The outfit id a character wears, with the default by clan and gender.
  static std::string GetSkinIdFor(const CharacterData& character);
  static Perk GetSkinDataAsPerk(const std::string& skinId);
  static std::vector<std::string> GetFreeSkins();
};

}  // namespace kelvard
