/*
 * Round trips through the row index and the store of fixed-width text rows. The index is given
 * only a hash and a row number, so the texts live in a vector beside it and every look-up passes a
 * predicate that compares the real text.
 */
#include "common/row_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexmoor {
namespace {

// Rows found through an index that holds only their hashes and numbers.
struct IndexedTexts {
  std::vector<std::string> rows;
  RowIndex index;

  uint32_t find(const std::string& text, size_t hash) const {
    return index.find(hash, [&](uint32_t row) { return rows[row] == text; });
  }
  void add(std::string text, size_t hash) {
    rows.push_back(std::move(text));
    // The text must be in the vector first: size() - 1 is then its row, 0 for the first one.
    index.insert(hash, static_cast<uint32_t>(rows.size() - 1));
  }
};

TEST(RowIndex, FindsEveryRowAcrossGrowthAndNothingElse) {
  IndexedTexts t;
  EXPECT_EQ(t.find("absent", hash_texts({"absent"})), RowIndex::kNone);
  for (int i = 0; i < 5000; ++i) {
    std::string text = "ROW" + std::to_string(i);
    t.add(text, hash_texts({text}));
  }
  EXPECT_EQ(t.index.size(), 5000u);
  for (uint32_t i = 0; i < 5000; ++i) EXPECT_EQ(t.find(t.rows[i], hash_texts({t.rows[i]})), i);
  EXPECT_EQ(t.find("ROW5000", hash_texts({"ROW5000"})), RowIndex::kNone);
}

TEST(RowIndex, RowsOfOneHashAreToldApartByTheirKeys) {
  // Equal hashes, and hashes equal in their low bits only: both probe on.
  IndexedTexts t;
  for (int i = 0; i < 600; ++i) t.add("SAME" + std::to_string(i), 7);
  // Hash 0, then 2^40, 2 * 2^40 and so on: the low 40 bits are zero in all of them. The shift
  // needs a 64-bit size_t.
  for (int i = 0; i < 600; ++i) t.add("LOW" + std::to_string(i), size_t(i) << 40);
  for (uint32_t i = 0; i < 600; ++i) {
    EXPECT_EQ(t.find("SAME" + std::to_string(i), 7), i);
    EXPECT_EQ(t.find("LOW" + std::to_string(i), size_t(i) << 40), 600 + i);
  }
  EXPECT_EQ(t.find("SAME600", 7), RowIndex::kNone);
}

TEST(TextRows, KeepsEachFieldWholeIncludingEmptyAndLongOnes) {
  TextRows<3> rows;
  const std::string longer(300, 'x');
  rows.append({"AR0100", "", longer});
  // The length 3 keeps the zero byte; built from the literal alone, the view would end after the
  // A.
  rows.append({"", "CRE", std::string_view("A\0B", 3)});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.text(0, 0), "AR0100");
  EXPECT_EQ(rows.text(0, 1), "");
  EXPECT_EQ(rows.text(0, 2), longer);
  EXPECT_EQ(rows.text(1, 0), "");
  EXPECT_EQ(rows.text(1, 1), "CRE");
  EXPECT_EQ(rows.text(1, 2), std::string_view("A\0B", 3));
}

}  // namespace
}  // namespace vexmoor
