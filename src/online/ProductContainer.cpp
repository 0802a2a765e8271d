/*
 * Pays a store product into the player's saved game, at most once for each non-empty transaction
 * id. Activate credits at once when a player is loaded and otherwise waits for the next home load;
 * both ways end in Credit. Credit checks the live record, notes the transaction, adds the coins or
 * points, and reports through the callback whether the stored save holds the id. A local save
 * record must exist by the time Credit runs.
 */
#include "online/ProductContainer.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "career/Home.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/SaveManager.h"
#include "core/TotalStats.h"
#include "platform/engine/Log.h"

namespace kelvard {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool Holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

ProductContainer::ProductContainer(std::string identifier_, std::string name_, std::string costText_,
                                   std::string description_, ProductClass productClass_, ProductType productType_,
                                   int amount_)
    : identifier(std::move(identifier_)),
      name(std::move(name_)),
      costText(std::move(costText_)),
      description(std::move(description_)),
      productClass(productClass_),
      productType(productType_),
      amount(amount_) {}

bool ProductContainer::IsCredited(const std::string& transactionId) {
  // An empty id never counts as credited, so a product activated without a transaction can be
  // credited any number of times.
  return !transactionId.empty() && Holds(SaveManager::LocalSave()->creditedPurchases, transactionId);
}

bool ProductContainer::IsCreditStored(const std::string& transactionId) {
  // This parses the stored JSON anew instead of asking the live record, which can already hold an
  // id that has not reached a stored save.
  const auto& stored = SaveManager::saveGameJsonTemp();
  if (transactionId.empty() || !stored) return false;
  try {
    const auto record = GameSaveState::FromJson(*stored);
    return record && Holds(record->creditedPurchases, transactionId);
  } catch (const std::exception&) {
    // A stored save that cannot be read proves nothing, so it counts as not holding the credit.
    return false;
  }
}

void ProductContainer::Activate(const std::string& transactionId, Credited credited) const {
  Player* player = Player::Instance();
  if (player && player->IsLoaded()) {
    Credit(transactionId, credited);
    return;
  }
  // Credited when the next region scene has the save loaded.
  auto token = std::make_shared<int>(0);
  *token = Home::OnLoadHome.Add([product = *this, transactionId, credited = std::move(credited), token] {
    // Without the removal each later home load would run Credit again, and a product with an empty
    // transaction id would be paid each time.
    Home::OnLoadHome.Remove(*token);
    product.Credit(transactionId, credited);
  });
}

void ProductContainer::Credit(const std::string& transactionId, const Credited& credited) const {
  if (IsCredited(transactionId)) {
    // Credited before (a delivery again after a crash or a quit): only its saving is checked.
    if (credited) credited(IsCreditStored(transactionId));
    return;
  }
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("Product " + identifier + " activated.");
  const auto record = SaveManager::LocalSave();
  // The transaction and the record of the pack go into the saved game first,
  // so the save that holds the credit holds both.
  if (!transactionId.empty()) record->creditedPurchases.push_back(transactionId);
  switch (productClass) {
    case ProductClass::SilverCoins:
      Player::AddMoney(amount);
      SaveManager::Save(false);
      break;
    case ProductClass::EpicPoints:
      if (Player* player = Player::Instance(); player && player->totalStats) {
        // The pack is listed under its lower-case identifier, so "Pack.A" is stored as "pack.a".
        // The points below are added even when there is no totalStats to list it in.
        player->totalStats->purchases.push_back(Lower(identifier));
      }
      Player::AddEpic(amount);
      break;
    case ProductClass::Unknown:
      // Nothing is paid for an unknown class, but the save still stores the transaction id.
      SaveManager::Save(false);
      break;
  }
  // With no id there is nothing to look up in the stored save, so the callback gets true.
  if (credited) credited(transactionId.empty() || IsCreditStored(transactionId));
}

}  // namespace kelvard
