#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/GUIStyle.h"

namespace platform::ui {

// A text alignment written by name ("MiddleCenter") or number; anything else
// leaves out as it was.
inline void GetAnchor(const SceneFields& fields, std::string_view key, TextAnchor& out) {
  const Json* v = fields.Find(key);
  if (!v) return;
  if (v->is_string()) {
    if (auto a = ParseTextAnchor(v->get<std::string>())) out = *a;
  } else if (v->is_number_integer()) {
    const int i = v->get<int>();
    if (i >= 0 && i <= static_cast<int>(TextAnchor::LowerRight)) out = static_cast<TextAnchor>(i);
  }
}

inline void GetFontStyle(const SceneFields& fields, std::string_view key, FontStyle& out) {
  const Json* v = fields.Find(key);
  if (!v) return;
  if (v->is_string()) {
    if (auto s = ParseFontStyle(v->get<std::string>())) out = *s;
  } else if (v->is_number_integer()) {
    const int i = v->get<int>();
    if (i >= 0 && i <= static_cast<int>(FontStyle::BoldAndItalic)) out = static_cast<FontStyle>(i);
  }
}

// An enum written by one of its names (in order) or its number.
template <class E, std::size_t N>
void GetNamedEnum(const SceneFields& fields, std::string_view key, const std::array<std::string_view, N>& names, E& out) {
  const Json* v = fields.Find(key);
  if (!v) return;
  if (v->is_string()) {
    const std::string s = v->get<std::string>();
    for (std::size_t i = 0; i < N; ++i) {
      if (s == names[i]) out = static_cast<E>(i);
    }
  } else if (v->is_number_integer()) {
    const int i = v->get<int>();
    if (i >= 0 && i < static_cast<int>(N)) out = static_cast<E>(i);
  }
}

}  // namespace platform::ui
