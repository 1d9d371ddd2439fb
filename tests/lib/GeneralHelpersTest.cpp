#include "lib/CenterForm.h"
#include "lib/ClearCollection.h"
#include "lib/NullDefault.h"

#include "platform/runtime/PlatformError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tw;

namespace {

// A collection that records what was asked of it; removal of `failAt` (counted from 1) fails.
class RecordingCollection
{
public:
    explicit RecordingCollection(int items, int failAt = 0) : m_items(items), m_failAt(failAt) {}

    int count()
    {
        ++countReads;
        return m_items;
    }
    void remove(int position)
    {
        removedAt.push_back(position);
        if (int(removedAt.size()) == m_failAt)
            throw PlatformError(Err::SubscriptOutOfRange);
        --m_items;
    }

    int countReads = 0;
    std::vector<int> removedAt;

private:
    int m_items;
    int m_failAt;
};

} // namespace

TEST(ClearCollection, RemovesTheFirstItemAsOftenAsTheCountSaid)
{
    RecordingCollection empty(0);
    ClearCollection(empty);
    EXPECT_TRUE(empty.removedAt.empty());

    RecordingCollection three(3);
    ClearCollection(three);
    EXPECT_EQ(three.removedAt, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(three.countReads, 1);
    EXPECT_EQ(three.count(), 0);
}

TEST(ClearCollection, AFailingRemovalReachesTheCaller)
{
    RecordingCollection items(3, 2);
    EXPECT_THROW(ClearCollection(items), PlatformError);
    EXPECT_EQ(items.removedAt, (std::vector<int>{1, 1}));
}

TEST(NullDefault, OnlyNullIsReplaced)
{
    const Variant empty = QString();
    auto object = std::make_shared<Object>();
    struct Case
    {
        const char *name;
        Variant value;
        Variant result;
    };
    const Case cases[] = {
        {"Null", Variant::null(), empty},
        {"empty string", empty, empty},
        {"zero", Variant(std::int16_t(0)), Variant(std::int16_t(0))},
        {"Empty", Variant(), Variant()},
        {"text", Variant(QStringLiteral("\u00e9")), Variant(QStringLiteral("\u00e9"))},
        {"object", Variant(ObjectRef(object)), Variant(ObjectRef(object))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NullDefault(c.value, empty), c.result) << c.name;
}

TEST(CenterForm, HalfTheDifferenceOnEachAxis)
{
    struct Case
    {
        TwipsSize screen;
        TwipsSize dialog;
        TwipsPoint place;
    };
    const Case cases[] = {
        {{19200, 14400}, {4800, 3600}, {7200, 5400}},
        {{19200, 14400}, {19200, 14400}, {0, 0}},
        {{4800, 3600}, {6000, 4000}, {-600, -200}}, // larger than the screen
        {{15, 13}, {0, 0}, {8, 6}},                 // 7.5 and 6.5 round to even
        {{0, 0}, {15, 13}, {-8, -6}},
        {{19201, 14401}, {4800, 3600}, {7200, 5400}}, // 7200.5 and 5400.5
    };
    for (const Case &c : cases)
        EXPECT_EQ(CenterForm(c.screen, c.dialog), c.place)
            << c.screen.width << "x" << c.screen.height << " " << c.dialog.width << "x"
            << c.dialog.height;
}
