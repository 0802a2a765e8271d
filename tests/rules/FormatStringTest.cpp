#include <gtest/gtest.h>

#include "menus/CharacterCreation.h"

namespace kelvard {
namespace {

TEST(FormatStringTest, WrapsAtTheMaximum) {
  // "the" does not count; "quick"+1 = 6, "brown"+1 = 12 > 10 starts a line,
  // and "jumps" reaches exactly 10.
  EXPECT_EQ(CharacterCreation::FormatString("the quick brown fox jumps", 10), "the quick\nbrown fox jumps");
  EXPECT_EQ(CharacterCreation::FormatString("a b c", 5), "a b c");
  EXPECT_EQ(CharacterCreation::FormatString("a bb ccc", 5), "a bb\nccc");
}

TEST(FormatStringTest, BlanksAndLineBreaks) {
  EXPECT_EQ(CharacterCreation::FormatString("  many   blanks here ", 40), "many blanks here");
  EXPECT_EQ(CharacterCreation::FormatString("", 40), "");
  // A word holding a line break follows a blank and starts the count again.
  EXPECT_EQ(CharacterCreation::FormatString("one two.\n\n+2 Damage to Fast attack", 12),
            "one two.\n\n+2 Damage to\nFast attack");
  // The first word stands as written, however long.
  EXPECT_EQ(CharacterCreation::FormatString("Extraordinarily long", 5), "Extraordinarily long");
}

TEST(FormatStringTest, AfterABreakTheWordItselfIsNotCounted) {
  // "cccc" opens a line at 0; "dd" then counts 3 and still fits.
  EXPECT_EQ(CharacterCreation::FormatString("a bbbb cccc dd ee", 5), "a bbbb\ncccc dd\nee");
}

}  // namespace
}  // namespace kelvard
