#include "career/AdventureFactory.h"

#include "core/CharacterData.h"

namespace kelvard {

// Until the adventure content is read, nothing is offered and every look-up
// answers none.

const std::map<int, AdventureEntryPoint>& AdventureFactory::entryPoints() {
  static const std::map<int, AdventureEntryPoint> kNone;
  return kNone;
}

void AdventureFactory::Load() {}
std::map<int, AdventureEntryPoint> AdventureFactory::GetAllEntryPoints() { return {}; }
std::optional<AdventureEntryPoint> AdventureFactory::GetEntrypoint(int) { return std::nullopt; }
void AdventureFactory::CreateEntryPoints() { OnInitReady.Raise(); }
int AdventureFactory::GetRegionEntrypointCount(RegionId) { return 0; }
std::shared_ptr<AdventureScreen> AdventureFactory::GetScreen(int, int) { return nullptr; }
std::shared_ptr<AdventureChoice> AdventureFactory::GetChoice(int, int, int) { return nullptr; }
std::shared_ptr<CharacterData> AdventureFactory::GetCharacter(int) { return nullptr; }
void AdventureFactory::ClearMemory() {}

std::string AdventureFactory::GetAdventureResourcePath(int id) { return "Adventures/Adventures/Adventure_" + std::to_string(id); }
std::string AdventureFactory::GetEntrypointResourcePath(int id) {
  return "Adventures/Entrypoints/Entrypoint_" + std::to_string(id);
}
std::string AdventureFactory::GetCharacterResourcePath(int id) { return "Adventures/Characters/Character_" + std::to_string(id); }
std::string AdventureFactory::GetGenericCharactersResourcePath() { return "Adventures/Characters/GenericCharacters"; }

bool AdventureEntryPoint::RequirementsMet() const { return false; }
bool AdventureChoice::RequirementsMet() const { return false; }
bool AdventureChoice::CanAfford() const { return costMoney <= 0; }
void AdventureChoice::ApplyPartOne() const {}
void AdventureChoice::ApplyPartTwo() const {}
std::optional<std::string> AdventureChoice::GetRewardText(const std::vector<const Perk*>&) const { return std::nullopt; }
void AdventureScreen::Init() {}
void AdventureScreen::LoadImage() {}
void AdventureScreen::ReleaseImage() {}

}  // namespace kelvard
