/*
 * Turns events and sales into JSON and, in debug builds, keeps each text in a process-wide list
 * and appends it to a file. One mutex guards both.
 */
#include "platform/services/Analytics.h"

#include <fstream>
#include <mutex>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Paths.h"

namespace platform {
namespace {

std::mutex& RecordMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& Records() {
  static std::vector<std::string> records;
  return records;
}

void Record(const Json& line) {
  if (!Debug::isDebugBuild()) return;
  const std::string text = json::Dump(line);
  // Held across both writes, so list and file keep the same order. If the file cannot be opened,
  // the list still has the entry.
  std::lock_guard lock(RecordMutex());
  Records().push_back(text);
  std::ofstream out(Paths::DataDir() / "analytics.jsonl", std::ios::app);
  if (out) out << text << '\n';
}

}  // namespace

void Analytics::CustomEvent(const Event& event) {
  Json parameters = Json::object();
  // A repeated key keeps its last value, since the JSON object holds one per key.
  for (const auto& [key, value] : event.parameters) parameters[key] = value;
  Record(Json{{"event", event.name}, {"parameters", parameters}});
}

void Analytics::Transaction(const std::string& productId, double price, const std::string& currency,
                            const std::string& receipt) {
  Record(Json{{"transaction", productId}, {"price", price}, {"currency", currency}, {"receipt", Sha1Hex(receipt)}});
}

std::vector<std::string> Analytics::Recorded() {
  std::lock_guard lock(RecordMutex());
  return Records();
}

void Analytics::Clear() {
  // Empties the list only; lines already in the file stay.
  std::lock_guard lock(RecordMutex());
  Records().clear();
}

}  // namespace platform
