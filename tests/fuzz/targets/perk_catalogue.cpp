// A perk catalogue text, and what the game works out from each record read.

#include "rules/Perk.h"
#include "rules/PerkCatalogue.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_perk_catalogue(const uint8_t* data, size_t size) {
  PerkCatalogue catalogue;
  (void)catalogue.Parse(AsText(data, size), "Perks/fuzz.txt");
  for (const Perk& perk : catalogue) {
    Check(catalogue.Find(perk.id) == &perk, "perk_catalogue", "a record is not found by its own id");
    (void)Perk::GetEffectStrength(perk);
    (void)Perk::GetEffectStrengthNormalized(perk);
    (void)Perk::GetEffectText(perk.effectType, perk.condition, perk.tier);
    (void)perk.GetDescription();
  }
  return 0;
}

}  // namespace kelvard::fuzz
