/*
 * Pins down how Collection finds, removes and replaces items by position or by key, and which
 * error number a failed access raises.
 */
#include "platform/automation/Collection.h"
#include "platform/runtime/PlatformError.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

int errorOf(const std::function<void()> &f)
{
    return tw::test::raisedErrorNumber(f);
}

} // namespace

TEST(Collection, KeysIgnoreCaseAndOrderIsKept)
{
    Collection c;
    c.add(1, QStringLiteral("a"));
    c.add(2);
    c.add(3, QStringLiteral("Db Path"));
    EXPECT_EQ(c.item(QStringLiteral("A")), Variant(1));
    EXPECT_EQ(c.item(QStringLiteral("db path")), Variant(3));
    EXPECT_EQ(c.item(2), Variant(2));
    // Removal closes the gap: the unkeyed 2 moves to position 1 and the item under "Db Path" to
    // position 2, where its replacement is read back.
    c.remove(1);
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.item(1), Variant(2));
    c.replace(QStringLiteral("DB PATH"), 4);
    EXPECT_EQ(c.item(2), Variant(4));
}

TEST(Collection, ErrorsOfTheRuntime)
{
    Collection c;
    c.add(1, QStringLiteral("a"));
    EXPECT_EQ(errorOf([&] { c.item(QStringLiteral("b")); }), 5);
    EXPECT_EQ(errorOf([&] { c.item(QStringLiteral("1")); }), 5)
        << "a string is a key, not a position";
    EXPECT_EQ(errorOf([&] { c.item(0); }), 9);
    EXPECT_EQ(errorOf([&] { c.item(2); }), 9);
    EXPECT_EQ(errorOf([&] { c.remove(QStringLiteral("b")); }), 5);
    // Differs from "a" in case alone, so it is a duplicate key.
    EXPECT_EQ(errorOf([&] { c.add(2, QStringLiteral("A")); }), 457);
    EXPECT_EQ(c.count(), 1);
}
