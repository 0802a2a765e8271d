/*
 * Wraps one string as a three-record stream and unwraps it again, with id 1 tying the header's
 * root to the string object.
 */
#include "platform/nrbf/NrbfString.h"

#include "platform/nrbf/NrbfReader.h"
#include "platform/nrbf/NrbfWriter.h"

namespace platform::nrbf {

std::vector<uint8_t> WriteString(std::string_view text) {
  NrbfWriter w;
  w.Header(1);
  w.ObjectString(1, text);
  w.MessageEnd();
  return w.Take();
}

std::optional<std::string> ReadString(std::span<const uint8_t> bytes, std::string* error) {
  std::string reason;
  auto graph = NrbfReader().Read(bytes, &reason);
  if (!graph) {
    if (error) *error = reason;
    return std::nullopt;
  }
  const Object* root = graph->Find(graph->rootId);
  const auto* text = root ? std::get_if<StringObject>(root) : nullptr;
  // A string at the root is not enough: a graph with a second object is refused too, so nothing
  // else in the stream is silently dropped.
  if (text == nullptr || graph->objects.size() != 1) {
    if (error) *error = "the stream does not hold exactly one string";
    return std::nullopt;
  }
  return text->value;
}

std::optional<std::string> ReadString(std::string_view bytes, std::string* error) {
  return ReadString(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
}

}  // namespace platform::nrbf
