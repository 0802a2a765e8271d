#include "career/GenericCharactersAsset.h"

#include <algorithm>

#include "career/GenericOpponent.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace kelvard {
namespace {

// Template ids start above this; unique characters and adventures keep below.
constexpr int kFirstTemplateId = 9001;

}  // namespace

GenericCharactersAsset& GenericCharactersAsset::GetInstance() {
  if (!instance_) {
    instance_ = std::make_unique<GenericCharactersAsset>();
    if (const auto document = platform::Resources::LoadJson(kResourcePath)) {
      std::vector<std::string> faults;
      *instance_ = FromJson(*document, &faults);
      for (const auto& fault : faults) platform::Debug::LogError(std::string(kResourcePath) + ": " + fault);
    } else {
      platform::Debug::LogWarning(std::string("No generic opponents at ") + kResourcePath);
    }
  }
  return *instance_;
}

void GenericCharactersAsset::Reset() { instance_.reset(); }

GenericCharactersAsset GenericCharactersAsset::FromJson(const platform::Json& document, std::vector<std::string>* faults) {
  GenericCharactersAsset asset;
  const auto report = [faults](std::string text) {
    if (faults) faults->push_back(std::move(text));
  };
  if (!document.is_object()) {
    report("expected an object with \"genericOpponents\"");
    return asset;
  }
  const auto list = document.find("genericOpponents");
  if (list == document.end() || list->is_null()) return asset;
  if (!list->is_array()) {
    report("genericOpponents: expected a list of templates");
    return asset;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    try {
      asset.genericOpponents.push_back((*list)[i].get<GenericOpponentData>());
    } catch (const std::exception& e) {
      report("genericOpponents[" + std::to_string(i) + "]: " + e.what());
    }
  }
  return asset;
}

const GenericOpponentData* GenericCharactersAsset::GetCharacterData(int id) const {
  const auto it = std::find_if(genericOpponents.begin(), genericOpponents.end(),
                               [id](const GenericOpponentData& t) { return t.id == id; });
  return it == genericOpponents.end() ? nullptr : &*it;
}

std::shared_ptr<CharacterData> GenericCharactersAsset::GetCharacterBase(int id) const {
  const GenericOpponentData* data = GetCharacterData(id);
  return data ? data->GetBaseCharacter() : nullptr;
}

std::shared_ptr<CharacterData> GenericCharactersAsset::GetCharacterInstance(int adventureId, int id) const {
  const auto base = GetCharacterBase(id);
  return base ? GenericOpponent::GetOpponent(adventureId, *base) : nullptr;
}

int GenericCharactersAsset::NextId() const {
  int next = kFirstTemplateId;
  for (const auto& t : genericOpponents) next = std::max(next, t.id + 1);
  return next;
}

int GenericCharactersAsset::AddCharacter(GenericOpponentData data) {
  const bool debug = GameVersion::ShouldDebug();
  const std::string name = data.GetDummyName();
  for (const auto& existing : genericOpponents) {
    if (existing == data) {
      if (debug) {
        platform::Debug::Log("Existing " + existing.GetDummyName() + " vs " + name);
        platform::Debug::Log("Using existing generic " + std::to_string(existing.id) + " " + name);
      }
      return existing.id;
    }
  }
  if (debug) platform::Debug::Log("New character " + name);
  data.id = NextId();
  genericOpponents.push_back(std::move(data));
  return genericOpponents.back().id;
}

}  // namespace kelvard
