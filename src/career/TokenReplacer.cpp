/*
 * Replaces bracketed words with the form for one gender. The constructor builds the token list,
 * and Detokenize runs each token over the text twice, in lower case and capitalised; an undefined
 * gender reads as male.
 */
#include "career/TokenReplacer.h"

#include <cctype>

namespace kelvard {
namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Searching resumes behind the inserted text, so a replacement that contains the token cannot
    // loop forever.
    pos += to.size();
  }
}

}  // namespace

TokenReplacer::TokenReplacer() : TokenReplacer(Options{}) {}

TokenReplacer::TokenReplacer(Options options) : options_(options) {
  const std::pair<const char*, const char*> words[] = {
      {"man", "woman"},     {"he", "she"},  {"his", "her"}, {"him", "her"},
      {"brother", "sister"}, {"wife", "husband"}, {"son", "daughter"}, {"king", "queen"},
  };
  // The first word of a pair is both token and male text: "[wife]" becomes "wife" for a male and
  // "husband" for a female.
  for (const auto& [male, female] : words) {
    genderTokens_.push_back(Token<Gender>{male, {{Gender::Male, male}, {Gender::Female, female}}});
  }
}

std::string TokenReplacer::FirstLetterToUpper(const std::string& text) {
  std::string out = text;
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string TokenReplacer::Detokenize(const std::string& text) const {
  if (text.empty()) return text;
  const Gender gender = options_.gender == Gender::Undefined ? Gender::Male : options_.gender;
  std::string out = text;
  for (const auto& token : genderTokens_) {
    const std::string word = token.GetValue(gender);
    ReplaceAll(out, "[" + token.token + "]", word);
    ReplaceAll(out, "[" + FirstLetterToUpper(token.token) + "]", word.empty() ? word : FirstLetterToUpper(word));
  }
  return out;
}

}  // namespace kelvard
