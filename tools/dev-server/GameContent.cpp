/*
 * Turns the content file into checked data held in memory and answers requests from it. Load
 * parses the text, puts each entry through a Checker that names the entry in its error, and stores
 * what passed; the first fault throws, so a caller gets a complete object or none. Pictures named
 * by news entries are read at the same time, so serving them needs no further disk access. The
 * query methods only select, copy and join what Load stored, and rely on the checks made there.
 */
#include "GameContent.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

namespace kelvard::devserver {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kApiKeyLength = 40;
// 2 MiB, below the 4 MiB that DevServer.h gives as the most the game takes of a picture.
constexpr std::uintmax_t kMaxPictureBytes = std::uintmax_t{2} << 20;

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The size is asked for first, so a file over the limit is refused before its bytes are read into
// memory. An empty file is no error and gives an empty string.
std::string ReadWhole(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw ContentError("cannot read " + file.string() + ": " + ec.message());
  if (size > maxBytes) throw ContentError(file.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A stream that failed to open has its fail bit set but not its end bit, and is caught here.
  if (!in && !in.eof()) throw ContentError("cannot read " + file.string());
  return text.str();
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsWebAddress(std::string_view text) { return text.starts_with("http://") || text.starts_with("https://"); }

// Plain file names only, so a content entry can never reach outside its folder.
bool IsPictureName(std::string_view name) {
  // Refusing a leading dot rules out ".." and a bare ".png"; the character check below rules out
  // both kinds of slash. Endings match in lower case only: "axe.png" passes, "axe.PNG" does not.
  if (name.empty() || name.front() == '.') return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return IsAlnum(c) || c == '_' || c == '-' || c == '.'; }))
    return false;
  return name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg");
}

bool IsWholeNumberAbove0(std::string_view text) {
  // Nine digits at most: 999999999 still fits an int, while std::stoi below would throw on a
  // number that does not. Leading zeros pass, so "007" counts as 7.
  if (text.empty() || text.size() > 9) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoi(std::string(text)) > 0;
}

// Checks the members of one JSON object and puts the place it was built with, such as
// "content.json: news[2]", before each error. Load calls OnlyKeys first, as that proves the value
// is an object before members are looked up.
class Checker {
 public:
  explicit Checker(std::string where) : where_(std::move(where)) {}

  [[noreturn]] void Fail(const std::string& what) const { throw ContentError(where_ + ": " + what); }

  void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys) const {
    if (!object.is_object()) Fail("is not an object");
    for (const auto& [key, value] : object.items()) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail("has an unknown key \"" + key + "\"");
    }
  }
  // An absent optional key gives an empty string, just as an empty text does. A key that is
  // present must hold a string; null is refused.
  std::string Text(const Json& object, const char* key, bool required = false) const {
    const auto it = object.find(key);
    if (it == object.end()) {
      if (required) Fail(std::string("lacks \"") + key + "\"");
      return {};
    }
    if (!it->is_string()) Fail(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
  }
  // An absent key counts as 0 without a range check. 1.0 is refused, as the parser keeps it as a
  // floating-point number.
  int Number(const Json& object, const char* key, int low, int high) const {
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    if (!it->is_number_integer()) Fail(std::string("\"") + key + "\" is not a whole number");
    // Read as 64 bits so the range is tested before narrowing: 3000000000 is reported as outside
    // the range instead of wrapping in an int.
    const auto value = it->get<std::int64_t>();
    if (value < low || value > high) {
      Fail(std::string("\"") + key + "\" is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return static_cast<int>(value);
  }
  void Flag(const Json& object, const char* key) const {
    const auto it = object.find(key);
    if (it != object.end() && !it->is_boolean()) Fail(std::string("\"") + key + "\" is not true or false");
  }

 private:
  std::string where_;
};

}  // namespace

GameContent GameContent::Load(const std::filesystem::path& file) {
  GameContent content;
  const std::string text = ReadWhole(file, std::uintmax_t{4} << 20);
  // With exceptions turned off, a syntax error yields a discarded value, which is reported below
  // with the file's name.
  const Json root = Json::parse(text, nullptr, false);
  const Checker top(file.string());
  if (root.is_discarded()) top.Fail("is not JSON");
  top.OnlyKeys(root, {"apiKey", "news", "promoCodes", "board"});

  content.apiKey_ = top.Text(root, "apiKey", true);
  if (content.apiKey_.size() != kApiKeyLength ||
      !std::all_of(content.apiKey_.begin(), content.apiKey_.end(), IsAlnum)) {
    top.Fail("\"apiKey\" must be 40 letters and digits");
  }

  // value() returns a copy, which the const reference keeps alive until Load ends. A missing list
  // counts as empty, but a null one is refused.
  const Json& news = root.value("news", Json::array());
  if (!news.is_array()) top.Fail("\"news\" is not a list");
  std::set<std::string> ids;
  for (std::size_t i = 0; i < news.size(); ++i) {
    const Checker check(file.string() + ": news[" + std::to_string(i) + "]");
    const Json& m = news[i];
    check.OnlyKeys(m, {"id", "title", "message", "imageResourcePath", "imageWebUrl", "actionType", "actionData",
                       "actionText", "priority", "hideRead", "hideConsumed", "actionIsSingleUse", "trackImpressions",
                       "trackActionClicks", "audience"});
    const std::string id = check.Text(m, "id", true);
    if (id.empty() || !ids.insert(id).second) check.Fail("\"id\" is empty or used twice");
    // Where a result is dropped, the call is there for its check alone; the value itself travels
    // in the copied message.
    check.Text(m, "title", true);
    check.Text(m, "message", true);
    check.Text(m, "imageResourcePath");
    check.Text(m, "actionText");
    const int actionType = check.Number(m, "actionType", 0, 2);
    check.Number(m, "priority", 0, 2);
    for (const char* flag : {"hideRead", "hideConsumed", "actionIsSingleUse", "trackImpressions", "trackActionClicks"})
      check.Flag(m, flag);
    const std::string actionData = check.Text(m, "actionData");
    if (actionType == 1 && !IsWebAddress(actionData)) check.Fail("a web link's \"actionData\" is no http(s) address");
    if (actionType == 2 && !IsWholeNumberAbove0(actionData))
      check.Fail("an epic points reward's \"actionData\" is no whole number above 0");

    NewsEntry entry;
    entry.message = m;
    entry.message.erase("audience");
    // Absence is tested separately because Text would give "" for it, which the last branch
    // refuses as an unknown audience.
    const std::string audience = m.contains("audience") ? check.Text(m, "audience") : "everyone";
    if (audience == "guests") {
      entry.forPlayers = false;
    } else if (audience == "players") {
      entry.forGuests = false;
    } else if (audience != "everyone") {
      check.Fail("\"audience\" is not \"everyone\", \"guests\" or \"players\"");
    }
    const std::string picture = check.Text(m, "imageWebUrl");
    if (!picture.empty() && !IsWebAddress(picture)) {
      if (!IsPictureName(picture)) check.Fail("\"imageWebUrl\" is neither an address nor a picture file's name");
      // Entries may share a picture, which is then read once and kept under its name.
      if (!content.pictures_.contains(picture)) {
        content.pictures_.emplace(picture, ReadWhole(file.parent_path() / picture, kMaxPictureBytes));
      }
      entry.picture = picture;
    }
    content.news_.push_back(std::move(entry));
  }

  const Json& codes = root.value("promoCodes", Json::array());
  if (!codes.is_array()) top.Fail("\"promoCodes\" is not a list");
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const Checker check(file.string() + ": promoCodes[" + std::to_string(i) + "]");
    const Json& c = codes[i];
    check.OnlyKeys(c, {"code", "epic", "unlockxp", "unlocks"});
    const std::string code = check.Text(c, "code", true);
    if (code.empty() || code.find('/') != std::string::npos) check.Fail("\"code\" is empty or holds a \"/\"");
    check.Number(c, "epic", 0, std::numeric_limits<int>::max());
    check.Number(c, "unlockxp", 0, std::numeric_limits<int>::max());
    check.Text(c, "unlocks");
    // emplace keeps the first entry and reports false for a second one. The whole object is
    // stored, "code" included, and is what PromoCode returns.
    if (!content.promoCodes_.emplace(code, c).second) check.Fail("\"code\" is listed twice");
  }

  const Json& board = root.value("board", Json::array());
  if (!board.is_array()) top.Fail("\"board\" is not a list");
  for (std::size_t i = 0; i < board.size(); ++i) {
    const Checker check(file.string() + ": board[" + std::to_string(i) + "]");
    check.OnlyKeys(board[i], {"text", "action"});
    BoardText entry{check.Text(board[i], "text", true), check.Text(board[i], "action")};
    // "|" parts the texts and "^" a text from its address on the wire.
    if (entry.text.empty() || entry.text.find_first_of("|^") != std::string::npos)
      check.Fail("\"text\" is empty or holds \"|\" or \"^\"");
    // A "^" inside the address is accepted: the text holds none, so the first "^" of an entry
    // still marks where its address begins.
    if (!entry.action.empty() && (!IsWebAddress(entry.action) || entry.action.find('|') != std::string::npos))
      check.Fail("\"action\" is no http(s) address or holds \"|\"");
    content.board_.push_back(std::move(entry));
  }
  return content;
}

nlohmann::json GameContent::News(Audience audience, std::string_view pictureBase) const {
  Json messages = Json::array();
  for (const NewsEntry& entry : news_) {
    // An entry for "guests" has forPlayers false, so it is kept for Guests and skipped for
    // Players.
    if (audience == Audience::Guests ? !entry.forGuests : !entry.forPlayers) continue;
    // Changed on a copy, so the stored message keeps the bare file name and each call can use
    // another base.
    Json message = entry.message;
    if (!entry.picture.empty()) message["imageWebUrl"] = std::string(pictureBase) + entry.picture;
    messages.push_back(std::move(message));
  }
  return Json{{"messages", std::move(messages)}};
}

std::optional<nlohmann::json> GameContent::PromoCode(std::string_view code) const {
  const auto it = promoCodes_.find(code);
  if (it == promoCodes_.end()) return std::nullopt;
  return it->second;
}

// Texts "Hail" with address A and "Skol" without one give "MESSAGE:Hail^A|Skol", or
// "MESSAGE:Hail|Skol" without actions. An empty board gives "MESSAGE:" alone.
std::string GameContent::Board(bool withActions) const {
  std::string body = "MESSAGE:";
  for (std::size_t i = 0; i < board_.size(); ++i) {
    if (i > 0) body += "|";
    body += board_[i].text;
    if (withActions && !board_[i].action.empty()) body += "^" + board_[i].action;
  }
  return body;
}

// The pointer leads into this object's map, so it must not outlive the GameContent. Only pictures
// named by a news entry are found, not other files in the folder.
const std::string* GameContent::Picture(std::string_view name) const {
  const auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : &it->second;
}

}  // namespace kelvard::devserver
