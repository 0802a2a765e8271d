/*
 * Puts three text helpers through tables of inputs and expected answers: compiled patterns, the
 * conversion of a domain to its ASCII form, and the verdict on a typed e-mail address. A pattern
 * is compiled first and asserted before it is used, because compiling gives an empty result on a
 * bad pattern. Matching and replacing then give an optional or boolean answer, with a separate
 * reason that tells a plain mismatch from unreadable text or a spent step limit. The domain and
 * address helpers are plain calls with no state to prepare.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/EmailAddress.h"
#include "platform/text/Idn.h"
#include "platform/text/Regex.h"

using namespace platform::text;

namespace {

TEST(Regex, ABadPatternIsRefusedWithTheCompilersReason) {
  std::string error;
  EXPECT_FALSE(Regex::Compile("(unclosed", RegexFlags::None, &error));
  // Only the word "offset" is looked for, so the rest of the message may change freely as long as
  // it still says where in the pattern the fault lies.
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
}

TEST(Regex, MatchGivesTheWholeMatchAndEachGroup) {
  // Groups 2 and 3 are both optional. In the text below, "fjord" fills group 2, while the "!"
  // after it gives group 3 nothing to take, so one match shows both a filled and an unused group.
  const auto re = Regex::Compile(R"((\w+)@(\w+)?(x)?)");
  ASSERT_TRUE(re);
  EXPECT_EQ(re->GroupCount(), 3);
  // Starts at a value that success must overwrite; otherwise a Match that forgot to set the reason
  // would go unnoticed.
  RegexError why = RegexError::Failed;
  const auto m = re->Match("mail: ragna@fjord!", 0, &why);
  ASSERT_TRUE(m);
  EXPECT_EQ(why, RegexError::None);
  // Offsets and lengths count bytes: "mail: " takes 6, and "ragna@fjord" is 5 + 1 + 5 = 11.
  EXPECT_EQ(m->offset, 6u);
  EXPECT_EQ(m->length, 11u);
  // One more than GroupCount, since entry 0 holds the whole match and the capture groups follow
  // from 1.
  ASSERT_EQ(m->groups.size(), 4u);
  EXPECT_EQ(m->groups[0], "ragna@fjord");
  EXPECT_EQ(m->groups[1], "ragna");
  EXPECT_EQ(m->groups[2], "fjord");
  EXPECT_EQ(m->groups[3], std::nullopt);  // took no part
  // The second argument is where the search starts. The text is 18 bytes long, so 7 + 11 starts at
  // its very end, where \w+ finds nothing. That counts as an ordinary NoMatch, not as a failure.
  EXPECT_FALSE(re->Match("mail: ragna@fjord!", 7 + 11, &why));
  EXPECT_EQ(why, RegexError::NoMatch);
}

TEST(Regex, FlagsChangeWhatMatches) {
  struct Case {
    const char* pattern;
    RegexFlags flags;
    const char* text;
    bool matches;
  };
  // Rows mostly pair one pattern and text with and without a flag, so the flag alone explains the
  // changed answer. The caseless "ø" row stands alone: it needs Utf as well, because the letter is
  // two bytes and has to be read as one character before its case can be folded.
  const Case cases[] = {
      {"^ragna$", RegexFlags::None, "RAGNA", false},
      {"^ragna$", RegexFlags::Caseless, "RAGNA", true},
      {R"(^\w+$)", RegexFlags::Utf, "Ærø", false},  // ASCII word characters only
      {R"(^\w+$)", RegexFlags::Utf | RegexFlags::Ucp, "Ærø", true},
      {"^ø$", RegexFlags::Utf | RegexFlags::Caseless, "Ø", true},
      {"^.$", RegexFlags::Utf, "ø", true},  // one character, two bytes
      {"^.$", RegexFlags::None, "ø", false},
      {"^b$", RegexFlags::Multiline, "a\nb", true},
      {"^b$", RegexFlags::None, "a\nb", false},
      {"a.b", RegexFlags::DotAll, "a\nb", true},
      {"a.b", RegexFlags::None, "a\nb", false},
  };
  for (const Case& c : cases) {
    const auto re = Regex::Compile(c.pattern, c.flags);
    ASSERT_TRUE(re) << c.pattern;
    EXPECT_EQ(re->IsMatch(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(Regex, TextThatIsNotUtf8NeverMatchesAUtfPattern) {
  const auto re = Regex::Compile(".*", RegexFlags::Utf);
  ASSERT_TRUE(re);
  RegexError why = RegexError::None;
  // The pattern .* would match even an empty text, so a refusal can come only from the encoding:
  // the bytes 0xff and 0xfe never occur in UTF-8. BadText keeps this apart from a text that was
  // read and did not match.
  EXPECT_FALSE(re->IsMatch(std::string("ab\xff\xfe", 4), &why));
  EXPECT_EQ(why, RegexError::BadText);
}

TEST(Regex, AHostileTextStopsAtTheStepLimitInsteadOfHanging) {
  // Nested repetition backtracks exponentially on a near miss.
  const auto re = Regex::Compile("^(a+)+$");
  ASSERT_TRUE(re);
  // Forty letters can be cut into runs in 2^39 ways, and each of them fails at the "!". Without a
  // step limit the search would not end in useful time.
  const std::string hostile = std::string(40, 'a') + "!";
  RegexError why = RegexError::None;
  EXPECT_FALSE(re->IsMatch(hostile, &why));
  EXPECT_EQ(why, RegexError::LimitReached);
  // The same pattern still answers a text it can settle quickly.
  EXPECT_TRUE(re->IsMatch(std::string(40, 'a'), &why));
  // The variable still holds LimitReached from the call before, so this also shows that a
  // successful match clears an old reason.
  EXPECT_EQ(why, RegexError::None);
}

TEST(Regex, ALowerStepLimitStopsSooner) {
  auto re = Regex::Compile("^(a|aa)+$");
  ASSERT_TRUE(re);
  // Fourteen letters split into ones and twos in 610 ways: few enough to try them all under the
  // default limit, yet too many for the hundred steps set below.
  const std::string text = std::string(14, 'a') + "b";
  RegexError why = RegexError::None;
  EXPECT_FALSE(re->IsMatch(text, &why));
  EXPECT_EQ(why, RegexError::NoMatch);  // settled within the default limit
  // The limit belongs to the compiled pattern and can change after compiling, so the same object
  // gives a different reason for the same text. A caller must not read LimitReached as proof that
  // the text does not match.
  re->SetStepLimit(100);
  EXPECT_FALSE(re->IsMatch(text, &why));
  EXPECT_EQ(why, RegexError::LimitReached);
}

TEST(Regex, ReplaceRewritesEveryMatchWithGroups) {
  const auto re = Regex::Compile(R"((\w+)=(\d+))");
  ASSERT_TRUE(re);
  // Only the matched parts are rewritten; the ", " between the two matches is carried over as it
  // stands.
  EXPECT_EQ(re->Replace("gold=5, glory=12", "$2 $1"), "5 gold, 12 glory");
  // No match is not a failure here: the result holds the text unchanged, and an empty result is
  // kept for errors.
  EXPECT_EQ(re->Replace("nothing here", "x"), "nothing here");
  // A long result grows the buffer.
  const auto dots = Regex::Compile(".");
  ASSERT_TRUE(dots);
  // Each of the three characters becomes seven, so 3 bytes of input give 21 of output, and $0
  // stands for the whole match.
  EXPECT_EQ(dots->Replace("abc", "[$0$0$0$0$0]"), "[aaaaa][bbbbb][ccccc]");
  RegexError why = RegexError::None;
  // The pattern has two groups. A reference to a ninth fails the whole call rather than putting in
  // an empty string, so a mistake in the replacement is not hidden in the output.
  EXPECT_FALSE(re->Replace("gold=5", "$9", &why));  // no such group
  EXPECT_EQ(why, RegexError::Failed);
}

TEST(IdnToAscii, ConvertsEachLabelAndRefusesWhatNoDomainHolds) {
  struct Case {
    std::string domain;
    std::optional<std::string> ascii;
  };
  // The bad byte and the embedded zero are built with an explicit length, because a plain literal
  // would end at the zero and leave just "a". A domain already in xn-- form comes back unchanged,
  // so converting twice does no harm, and ASCII capitals are folded to small letters.
  const Case cases[] = {
      {"example.com", "example.com"},
      {"EXAMPLE.Com", "example.com"},
      {"bücher.example", "xn--bcher-kva.example"},
      {"пример.рф", "xn--e1afmkfd.xn--p1ai"},
      {"例え.テスト", "xn--r8jz45g.xn--zckzah"},
      {"xn--bcher-kva.example", "xn--bcher-kva.example"},
      {std::string("bad\xff.example", 12), std::nullopt},  // not UTF-8
      {std::string("a\0b.example", 11), std::nullopt},
      {"xn--zz.example", std::nullopt},  // not valid punycode
  };
  for (const Case& c : cases) EXPECT_EQ(IdnToAscii(c.domain), c.ascii) << c.domain;
}

TEST(IsEmailAddress, JudgesTheTextAsTyped) {
  struct Case {
    std::string typed;
    bool valid;
  };
  // The longest final label that passes. The rows use it as it is and with one letter more, while
  // "cd" and "c" mark the lower end: two letters pass, one does not.
  const std::string label24(24, 'q');
  // Nothing is trimmed before judging, so a blank or newline at either end refuses the address.
  // The newline row matters because in many pattern dialects "$" also matches just before a final
  // newline. "рф" passes as xn--p1ai, so a final label may hold digits and hyphens.
  const Case cases[] = {
      {"ragna@example.com", true},
      {"Ragna.Lodbrok@Example.COM", true},
      {"o'brien+raids@fjord.example.org", true},
      {"a1@b.cd", true},
      {"rune_carver@smith-hall.example", true},
      {"\"ragna the bold\"@example.com", true},
      {"ragna@[192.168.0.1]", true},
      {"jörðr@example.is", true},         // word characters of any script
      {"ragna@bücher.example", true},     // international domains are judged in their ASCII form
      {"ragna@пример.рф", true},
      {"ragna@例え.テスト", true},
      {"ragna@example." + label24, true},
      {"ragna@example." + label24 + "q", false},  // final label of 25
      {"", false},
      {"ragna", false},
      {"ragna@", false},
      {"@example.com", false},
      {" ragna@example.com", false},
      {"ragna@example.com ", false},
      {"ragna@example.com\n", false},
      {"ragna..bold@example.com", false},
      {".ragna@example.com", false},
      {"ragna.@example.com", false},
      {"ragna@example", false},
      {"ragna@example.c", false},
      {"ragna@example.-com", false},
      {"ragna@@example.com", false},
      {"rag na@example.com", false},
      {"ragna@exa mple.com", false},
      {"ragna@[192.168.0]", false},
      {"\"unclosed@example.com", false},
      {std::string("ragna@bad\xff.com", 14), false},
  };
  // The quotes in the failure message make leading and trailing blanks visible.
  for (const Case& c : cases) EXPECT_EQ(IsEmailAddress(c.typed), c.valid) << "'" << c.typed << "'";
}

}  // namespace
