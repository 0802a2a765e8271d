#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace kelvard {

// One news message as the game API sends it and as the game holds it. A key
// the reply lacks (or sends as null) keeps the default below.
struct PriorityMessage {
  enum class ActionType : int { None = 0, Weblink = 1, EpicPoints = 2 };
  // Orderings use these integer values, so Low ranks above Default.
  enum class Priority : int { Default = 0, Low = 1, Important = 2 };

  std::string id;
  std::string title;
  std::string message;
  std::string imageResourcePath;
  std::string imageWebUrl;
  ActionType actionType = ActionType::None;
  std::string actionData;
  std::string actionText;
  Priority priority = Priority::Default;
  bool hideRead = false;
  bool hideConsumed = false;
  bool actionIsSingleUse = false;
  bool trackImpressions = false;
  bool trackActionClicks = false;
  // Set by the game: the player has seen the message, has used its action.
  bool isRead = false;
  bool isActionConsumed = false;

  // The action can still be used: not used yet, or usable again and again.
  bool ActionUsable() const { return !isActionConsumed || !actionIsSingleUse; }
  // The epic points an EpicPoints action grants to a balance: a whole number
  // above 0 that keeps the balance within 32 bits, else none.
  std::optional<int> EpicAmount(int balance) const;
  // The address a Weblink action opens: only http and https addresses.
  std::optional<std::string> WebLink() const;
};

void from_json(const platform::Json& j, PriorityMessage& m);
void to_json(platform::Json& j, const PriorityMessage& m);

// The reply of the news request: {"messages": [...]}. `messages` is none when
// the reply has no such array.
struct PriorityMessageList {
  std::optional<std::vector<PriorityMessage>> messages;

  // Throws platform::JsonError when the text is no JSON object or a message
  // has a field of the wrong kind.
  static PriorityMessageList Parse(std::string_view text);
};

// A decimal integer written alone ("25", "-3"); none for anything else.
std::optional<long long> ParseDecimalInteger(std::string_view text);
// Whether an address is an http or https address with a host.
bool IsWebAddress(std::string_view address);

}  // namespace kelvard
