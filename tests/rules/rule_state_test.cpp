/*
 * Checks the three records that naming and linking rely on: rows of converted names, queued links,
 * and names given out per type. Each is filled through its own methods and read back, with repeats
 * and near repeats showing what counts as the same entry.
 */
#include "rules/rule_state.h"

#include <gtest/gtest.h>

namespace vexmoor {
namespace {

TEST(NameRecord, KeepsTheFirstRowPerSourceNameAndTypeInOrder) {
  NameRecord record;
  EXPECT_TRUE(record.add({"AR0100", "ARE", "AR0000"}));
  EXPECT_TRUE(record.add({"AR0100", "WED", "AR0000"}));
  EXPECT_TRUE(record.add({"GUARD", "CRE", "_GUARD"}));
  EXPECT_FALSE(record.add({"AR0100", "ARE", "AR9999"}));
  // A conversion's save is a row only when it is of the conversion's type.
  record.begin_conversion("SWORD", "ITM");
  record.note_saved("_SWORD", "SPL");
  record.note_saved("_SWORD", "ITM");
  record.end_conversion();
  // With no conversion open there is no Source name to pair this save with, so it adds no row.
  record.note_saved("_OTHER", "ITM");
  EXPECT_EQ(record.text(),
            "AR0100\tARE\tAR0000\nAR0100\tWED\tAR0000\nGUARD\tCRE\t_GUARD\nSWORD\tITM\t_SWORD\n");
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record.row(2), (NameRecordRow{"GUARD", "CRE", "_GUARD"}));
}

TEST(LinkQueue, RefusesOnlyATripleQueuedBefore) {
  LinkQueue queue;
  EXPECT_TRUE(queue.add({"_INTRO", "INTRO", "MVE"}));
  EXPECT_TRUE(queue.add({"_INTRO", "INTRO", "BAM"}));
  // The comparison is by exact case, so intro and INTRO are different requests.
  EXPECT_TRUE(queue.add({"_INTRO", "intro", "MVE"}));
  EXPECT_TRUE(queue.add({"_INTRO2", "INTRO", "MVE"}));
  EXPECT_FALSE(queue.add({"_INTRO", "INTRO", "MVE"}));
  EXPECT_EQ(queue.size(), 4u);
  EXPECT_EQ(queue.requests()[3], (LinkRequest{"_INTRO2", "INTRO", "MVE"}));
}

TEST(NamingState, FindsEachNameFromEitherSidePerType) {
  NamingState naming;
  naming.assign("AR0100", "ARE", "AR0000");
  naming.assign("AR0100", "CRE", "_AR0100");
  EXPECT_EQ(naming.assigned("AR0100", "ARE"), "AR0000");
  EXPECT_EQ(naming.assigned("AR0100", "CRE"), "_AR0100");
  EXPECT_EQ(naming.taken_by("AR0000", "ARE"), "AR0100");
  EXPECT_FALSE(naming.taken_by("AR0000", "CRE"));
  // assigned looks up Source names only; AR0000 is a Target name and is found through taken_by.
  EXPECT_FALSE(naming.assigned("AR0000", "ARE"));
}

}  // namespace
}  // namespace vexmoor
