#pragma once

// What the dev server's game API serves, read once from the content file:
//
//   {
//     "apiKey": "<40 letters and digits>",
//     "news": [ { <a news message as the game reads it>, "audience": "everyone" | "guests" | "players" } ],
//     "promoCodes": [ { "code": "...", "epic": 0, "unlockxp": 0, "unlocks": "id;id" } ],
//     "board": [ { "text": "...", "action": "https://..." } ]
//   }
//
// A message's "audience" says who gets it: "guests" only through the form
// post of a player without a verified account, "players" only through the
// request of a signed-in player, "everyone" (the default) both. An
// "imageWebUrl" that is not an http(s) address names a picture file beside
// the content file; the server serves it and sends its full address.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvard::devserver {

class GameContent {
 public:
  enum class Audience { Guests, Players };

  // Throws std::runtime_error naming the file and what is wrong.
  static GameContent Load(const std::filesystem::path& file);

  const std::string& ApiKey() const { return apiKey_; }

  // {"messages": [...]}; pictures of ours are addressed under `pictureBase`
  // (an address ending in "/").
  nlohmann::json News(Audience audience, std::string_view pictureBase) const;
  // The reply to a promo code, exact and case-sensitive; nullopt when unknown.
  std::optional<nlohmann::json> PromoCode(std::string_view code) const;
  // "MESSAGE:" and the board's texts, each with "^" and its address when
  // actions are asked for, separated by "|".
  std::string Board(bool withActions) const;
  // The bytes of a picture of ours; nullopt for any other name.
  const std::string* Picture(std::string_view name) const;

 private:
  struct NewsEntry {
    nlohmann::json message;  // as sent, without "audience"
    bool forGuests = true;
    bool forPlayers = true;
    std::string picture;  // a picture of ours, or empty
  };
  struct BoardText {
    std::string text;
    std::string action;
  };

  std::string apiKey_;
  std::vector<NewsEntry> news_;
  std::map<std::string, nlohmann::json, std::less<>> promoCodes_;
  std::vector<BoardText> board_;
  std::map<std::string, std::string, std::less<>> pictures_;
};

}  // namespace kelvard::devserver
