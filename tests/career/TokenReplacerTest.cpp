/*
 * Checks that TokenReplacer swaps bracketed words for the form that fits a gender and leaves other
 * text as it is.
 */
#include <gtest/gtest.h>

#include "career/TokenReplacer.h"

namespace kelvard {
namespace {

std::string For(Gender gender, const std::string& text) { return TokenReplacer({gender}).Detokenize(text); }

TEST(TokenReplacerTest, EveryTokenInBothForms) {
  const std::string text = "[man] [he] [his] [him] [brother] [wife] [son] [king]";
  // The mapping is not one to one: both his and him become her, so a replaced text cannot be
  // turned back.
  EXPECT_EQ(For(Gender::Male, text), "man he his him brother wife son king");
  EXPECT_EQ(For(Gender::Female, text), "woman she her her sister husband daughter queen");
  EXPECT_EQ(For(Gender::Female, "[Man] [He] [His] [Him] [Brother] [Wife] [Son] [King]"),
            "Woman She Her Her Sister Husband Daughter Queen");
}

TEST(TokenReplacerTest, UndefinedGenderGivesTheMaleWords) {
  EXPECT_EQ(For(Gender::Undefined, "[He] met [his] [brother]."), "He met his brother.");
  EXPECT_EQ(TokenReplacer().Detokenize("[he]"), "he");
}

TEST(TokenReplacerTest, WhatIsNoTokenStays) {
  // Matching is exact: only the listed words count, in small letters or with a capital first
  // letter. Anything else keeps its brackets, even an unclosed one.
  const std::string cases[] = {
      "",
      "A text without tokens.",
      "[HE] shouts, [hE] whispers",
      "[her] and [she] are words, not tokens",
      "[dragon] and [] and [he",
      "she drew her sword",
  };
  for (const auto& text : cases) EXPECT_EQ(For(Gender::Female, text), text) << text;
}

TEST(TokenReplacerTest, RepeatedTokensAndAlreadyReplacedTexts) {
  const std::string once = For(Gender::Female, "[he] and [he] and [He]");
  EXPECT_EQ(once, "she and she and She");
  // Replaced text holds no brackets, so a second pass finds nothing to change.
  EXPECT_EQ(For(Gender::Female, once), once);
}

TEST(TokenReplacerTest, TokensCarryBothWords) {
  TokenReplacer replacer;
  ASSERT_EQ(replacer.genderTokens().size(), 8u);
  const auto& wife = replacer.genderTokens()[5];
  EXPECT_EQ(wife.token, "wife");
  EXPECT_EQ(wife.GetValue(Gender::Female), "husband");
  // The token has no word for Undefined, so the male fallback seen in Detokenize lies outside
  // GetValue.
  EXPECT_EQ(wife.GetValue(Gender::Undefined), "");
  EXPECT_EQ(TokenReplacer::FirstLetterToUpper("queen"), "Queen");
}

}  // namespace
}  // namespace kelvard
