#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Gender.h"

namespace kelvard {

// Turns a text written for both genders ("[he] drew [his] sword") into the
// text for one gender.
class TokenReplacer {
 public:
  struct Options {
    Gender gender = Gender::Undefined;
  };

  template <class Key>
  struct Token {
    std::string token;
    std::map<Key, std::string> values;

    // The word for the key; empty when the token has none.
    std::string GetValue(const Key& key) const {
      auto it = values.find(key);
      return it == values.end() ? std::string() : it->second;
    }
  };

  TokenReplacer();
  explicit TokenReplacer(Options options);

  std::string Detokenize(const std::string& text) const;

  // The text with its first character upper-cased (the text must not be empty).
  static std::string FirstLetterToUpper(const std::string& text);

  const std::vector<Token<Gender>>& genderTokens() const { return genderTokens_; }
  const Options& options() const { return options_; }

 private:
  std::vector<Token<Gender>> genderTokens_;
  Options options_;
};

}  // namespace kelvard
