// Any JSON text the game reads (saves, config, scenes, web replies): the
// game's one-pass reader must build exactly the tree the library's parser
// builds, or give exactly its reason.

#include <cstring>
#include <string>

#include "platform/json/Json.h"
#include "platform/json/JsonLibraryParser.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {
namespace {

// Equal values of the same kind all the way down (the library's == takes 1,
// 1u and 1.0 for one number), doubles bit for bit.
bool SameTree(const platform::Json& a, const platform::Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    auto ib = b.items().begin();
    for (auto ia = a.items().begin(); ia != a.items().end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !SameTree(ia.value(), ib.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!SameTree(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_number_float()) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

}  // namespace

int FuzzOne_json_text(const uint8_t* data, size_t size) {
  const std::string text = AsText(data, size);
  const platform::json::ParseLimits limits{};
  std::string gameError;
  std::string libraryError;
  const auto game = platform::json::TryParse(text, &gameError, limits);
  const auto library = platform::json::detail::ParseWithLibrary(text, limits, libraryError);
  Check(game.has_value() == library.has_value(), "json_text", "one reader took a text the other refused");
  if (game) {
    Check(SameTree(*game, *library), "json_text", "the readers built different trees");
  } else {
    Check(gameError == libraryError, "json_text", "the readers gave different reasons");
  }
  return 0;
}

}  // namespace kelvard::fuzz
