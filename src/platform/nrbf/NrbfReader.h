#pragma once

// A closed reader of [MS-NRBF] streams: it accepts the record kinds that an
// object graph of plain classes, strings, structs and single-dimension arrays
// is written with, and nothing else (no method calls, no multi-dimensional
// arrays, no untyped members, no decimal, char or date primitives). Lengths,
// counts and nesting are bounded; any other input is refused with a reason.
// It never throws.

#include "platform/nrbf/NrbfGraph.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::nrbf {

struct ReaderLimits {
  size_t maxInputBytes = 32u * 1024 * 1024;
  size_t maxStringBytes = 16u * 1024 * 1024;
  size_t maxArrayLength = 1'000'000;
  // What all arrays of one stream may declare together. A run of nulls fills
  // any length from five bytes, so each array within its own bound could
  // still make a small file cost gigabytes; this is counted before any
  // element is made.
  size_t maxTotalElements = 2'000'000;
  // ... and no more than this many per byte of the stream (a run of up to
  // 255 nulls takes two bytes, so a writer that spells out its nulls never
  // comes near it).
  size_t maxElementsPerByte = 64;
  size_t maxObjects = 2'000'000;
  size_t maxMembers = 256;
  size_t maxLibraries = 256;
  size_t maxNesting = 32;
  size_t maxTypeNameBytes = 4096;
};

class NrbfReader {
 public:
  explicit NrbfReader(ReaderLimits limits = {}) : limits_(limits) {}

  // The whole stream, from its header to its end record; trailing bytes are
  // refused. nullopt and a one-line reason (naming the byte offset) otherwise.
  std::optional<Graph> Read(std::span<const uint8_t> bytes, std::string* error = nullptr) const;
  std::optional<Graph> Read(std::string_view bytes, std::string* error = nullptr) const;

  // "System.Collections.Generic.Dictionary`2[[System.String, mscorlib, ...],[System.Int32, mscorlib, ...]]"
  // becomes "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]", so names
  // compare equal whatever library versions wrote them. nullopt for a malformed name.
  static std::optional<std::string> NormalizeTypeName(std::string_view name, size_t maxNesting = 16);

 private:
  ReaderLimits limits_;
};

}  // namespace platform::nrbf
