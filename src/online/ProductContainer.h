#pragma once

#include <functional>
#include <string>

namespace kelvard {

// One sellable product of the store, as the purchase back end made it.
class ProductContainer {
 public:
  enum class ProductClass : int { Unknown = 0, EpicPoints = 1, SilverCoins = 2 };
  enum class ProductType : int { Consumable = 0, NonConsumable = 1 };

  // Called once the credit is in a stored save (true) or when that save
  // failed (false, the credit stays in the live records).
  using Credited = std::function<void(bool stored)>;

  std::string identifier;
  std::string name;
  std::string costText;
  std::string description;
  ProductClass productClass = ProductClass::Unknown;
  ProductType productType = ProductType::Consumable;
  int amount = 0;
  std::string price;

  ProductContainer() = default;
  ProductContainer(std::string identifier, std::string name, std::string costText, std::string description,
                   ProductClass productClass, ProductType productType, int amount);

  // Credits the product, or at the next start of a region scene when the
  // save is not loaded yet.
  void Activate() const { Activate({}, {}); }
  // The same for a bought purchase: its transaction id goes into the saved
  // game with the credit, so the same purchase is never credited twice; a
  // transaction the save already holds credits nothing and counts as stored.
  void Activate(const std::string& transactionId, Credited credited) const;

  // Whether the stored save holds the credit of that transaction.
  static bool IsCreditStored(const std::string& transactionId);
  // Whether the live saved-game record holds it.
  static bool IsCredited(const std::string& transactionId);

 private:
  void Credit(const std::string& transactionId, const Credited& credited) const;
};

}  // namespace kelvard
