/*
 * Tests two containers. The ordered dictionary keeps every added pair in order. The string list
 * refuses duplicates under a switchable case-folding rule and can carry one object per string.
 */
#include "common/ordered_dictionary.h"
#include "common/unique_list.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace lumora::common;

// Repeated keys are kept as separate entries.
TEST(OrderedDictionary, KeepsInsertionOrderAndRepeatedKeys) {
    TOrderedDictionary<QString, float> d;
    d.Add("B", 1);
    d.Add("A", 2);
    d.Add("B", 3);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.Keys(), (std::vector<QString>{"B", "A", "B"}));
    EXPECT_EQ(d.Values(), (std::vector<float>{1, 2, 3}));
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(d.Values().empty());
}

TEST(UniqueList, RefusesDuplicatesUnderTheCurrentComparison) {
    TUniqueList indifferent(true);
    // Add returns the new index, or -1 when an equal string is already present. Folding covers
    // only ASCII letters, so É is a new entry.
    EXPECT_EQ(indifferent.Add("abc"), 0);
    EXPECT_EQ(indifferent.Add("ABC"), -1);
    EXPECT_EQ(indifferent.ToStringList(), QStringList{"abc"});

    TUniqueList exact(false);
    EXPECT_EQ(exact.Add("abc"), 0);
    EXPECT_EQ(exact.Add("ABC"), 1);
    EXPECT_EQ(exact.Add("abc"), -1);
    // Only ASCII letters fold.
    TUniqueList ascii(true);
    ascii.Add(QString::fromUtf16(u"é"));
    EXPECT_EQ(ascii.Add(QString::fromUtf16(u"É")), 1);
}

TEST(UniqueList, BecomingCaseIndifferentKeepsTheFirstOfEachGroup) {
    TUniqueList list(false);
    list.AddStrings(QStringList{"Na", "NA", "x"});
    // Switching to case-indifferent drops each later string equal to an earlier one. Switching
    // back does not restore them, so NA can be added again at index 2.
    list.SetCaseIndifferent(true);
    EXPECT_EQ(list.ToStringList(), (QStringList{"Na", "x"}));
    list.SetCaseIndifferent(false);
    EXPECT_EQ(list.Add("NA"), 2);
    EXPECT_EQ(list.Count(), 3);
}

TEST(UniqueList, AddStringsKeepsTheObjectsOfTheFirstOccurrence) {
    TUniqueList source(false);
    source.AddObject("a", 1);
    source.AddObject("b", 2);
    // A plain string list would hold the repeated a; build it by switching the check off.
    TUniqueList withRepeat(false);
    withRepeat.AddObject("a", 1);
    withRepeat.AddObject("b", 2);
    withRepeat.AddObject("A", 3);
    // Turning folding on after adding is how a list comes to hold "A" next to "a"; the switch
    // leaves two entries.
    withRepeat.SetCaseIndifferent(true);
    EXPECT_EQ(withRepeat.Count(), 2);

    TUniqueList target(false);
    // Adding from another list copies each string's object. Plain strings get none, and a string
    // already present ("a") is skipped.
    target.AddStrings(source);
    target.AddStrings(QStringList{"a", "c"});
    EXPECT_EQ(target.ToStringList(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(target.Objects(0).toInt(), 1);
    EXPECT_EQ(target.Objects(1).toInt(), 2);
    EXPECT_FALSE(target.Objects(2).isValid());
    // Adding a list to itself adds nothing.
    target.AddStrings(target);
    EXPECT_EQ(target.Count(), 3);
}
