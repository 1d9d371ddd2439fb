#include "data/QIexChange.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(QIexChange, GetSlotWithoutClearTakesPresentValuesAndLeavesDefaultsBehind)
{
    QIexChange ex;
    EXPECT_EQ(ex.getSlot(QStringLiteral("a"), 5), Variant(5));
    EXPECT_EQ(ex.Count(), 1);
    EXPECT_EQ(ex.getSlot(QStringLiteral("A"), 7), Variant(5));
    EXPECT_EQ(ex.Count(), 0);
}

TEST(QIexChange, GetSlotWithClearFalseOnlyReads)
{
    QIexChange ex;
    EXPECT_EQ(ex.getSlot(QStringLiteral("a"), 5, false), Variant(5));
    EXPECT_EQ(ex.Count(), 0);
    ex.setSlot(QStringLiteral("a"), 1);
    EXPECT_EQ(ex.getSlot(QStringLiteral("a"), 5, false), Variant(1));
    EXPECT_EQ(ex.Count(), 1);
}

TEST(QIexChange, MissingDefaultGivesEmptyAndStoresNothing)
{
    QIexChange ex;
    EXPECT_TRUE(ex.getSlot(QStringLiteral("a"), Variant::missing()).isEmpty());
    EXPECT_EQ(ex.Count(), 0);
}

TEST(QIexChange, SetSlotReplacesWithoutRegardToCase)
{
    QIexChange ex;
    ex.setSlot(QStringLiteral("a"), 1);
    ex.setSlot(QStringLiteral("A"), 2);
    EXPECT_EQ(ex.Count(), 1);
    EXPECT_EQ(ex.getSlot(QStringLiteral("a"), Variant::missing(), false), Variant(2));
}

TEST(QIexChange, EmptySlotByKeyOrPositionAndQuietWhenAbsent)
{
    QIexChange ex;
    ex.setSlot(QStringLiteral("a"), 1);
    ex.setSlot(QStringLiteral("b"), 2);
    ex.setSlot(QStringLiteral("c"), 3);
    ex.EmptySlot(QStringLiteral("zz"));
    ex.EmptySlot(9);
    EXPECT_EQ(ex.Count(), 3);
    ex.EmptySlot(2);
    EXPECT_TRUE(ex.getSlot(QStringLiteral("b"), Variant::missing(), false).isEmpty());
    ex.EmptySlot(QStringLiteral("A"));
    EXPECT_EQ(ex.Count(), 1);
    ex.MakeEmpty();
    EXPECT_EQ(ex.Count(), 0);
}

TEST(QIexChange, ObjectsAreHeldByReferenceAndReleasedAtTermination)
{
    auto object = std::make_shared<Object>();
    {
        QIexChange ex;
        ex.setSlot(QStringLiteral("o"), ObjectRef(object));
        EXPECT_EQ(ex.getSlot(QStringLiteral("o"), Variant::missing(), false).toObject(), object);
        EXPECT_EQ(object.use_count(), 2);
    }
    EXPECT_EQ(object.use_count(), 1);
}

TEST(QIexChange, ANonBooleanClearFlagClearsNothing)
{
    QIexChange ex;
    ex.setSlot(QStringLiteral("a"), 1);
    EXPECT_EQ(ex.getSlot(QStringLiteral("a"), 0, Variant::null()), Variant(1));
    EXPECT_EQ(ex.getSlot(QStringLiteral("a"), 0, QStringLiteral("x")), Variant(1));
    EXPECT_EQ(ex.Count(), 1);
}
