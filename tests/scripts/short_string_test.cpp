#include "scripts/short_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vexmoor {
namespace {

// Lengths on both sides of the 15 bytes held in place.
const std::string kTexts[] = {"", "A", std::string(14, 'b'), std::string(15, 'c'),
                              std::string(16, 'd'), std::string(40, 'e')};

TEST(ShortString, HoldsTextsInPlaceAndOnTheHeapAlike) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    ShortString s(text);
    EXPECT_EQ(s.size(), text.size());
    EXPECT_EQ(s.empty(), text.empty());
    EXPECT_EQ(std::string(s.c_str()), text);  // ends with a zero byte
    EXPECT_EQ(s, text);

    ShortString copy(s);
    EXPECT_EQ(copy, s);
    ShortString moved(std::move(copy));
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.empty());

    // Every length over every other: in place to the heap and back.
    for (const std::string& other : kTexts) {
      ShortString t(other);
      t = s;
      EXPECT_EQ(t, text);
      t = other;
      EXPECT_EQ(t, other);
      t = std::move(moved);
      EXPECT_EQ(t, text);
      moved = t;
    }
    s.clear();
    EXPECT_EQ(s, "");
  }
}

TEST(ShortString, AssignsFromTextsInsideItself) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    ShortString s(text);
    s = std::string_view(s).substr(s.size() / 2);
    EXPECT_EQ(s, text.substr(text.size() / 2));

    ShortString joined(text);
    joined.assign_joined(joined, joined);
    EXPECT_EQ(joined, text + text);
    ShortString self(text);
    self = self;
    EXPECT_EQ(self, text);
  }
}

}  // namespace
}  // namespace vexmoor
