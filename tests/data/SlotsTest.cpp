#include "data/Slots.h"
#include "platform/runtime/PlatformError.h"

#include <gtest/gtest.h>

using namespace tw;

class SlotsTest : public testing::Test
{
protected:
    void SetUp() override { gSlots.fill(Variant()); }
    void TearDown() override { gSlots.fill(Variant()); }
};

TEST_F(SlotsTest, ACellKeepsItsValueUntilCleared)
{
    StoreSlot(1, 42);
    EXPECT_EQ(FetchSlot(1), Variant(42));
    EXPECT_EQ(FetchSlot(1, false), Variant(42));
    EXPECT_EQ(FetchSlot(1, Variant::null()), Variant(42)) << "Null is not true";
    EXPECT_EQ(FetchSlot(1, true), Variant(42));
    EXPECT_TRUE(FetchSlot(1).isEmpty());
}

TEST_F(SlotsTest, ObjectsAreStoredByReference)
{
    auto object = std::make_shared<Object>();
    StoreSlot(10, ObjectRef(object));
    EXPECT_EQ(FetchSlot(10).toObject(), object);
}

TEST_F(SlotsTest, IndexOutsideOneToTenIsSubscriptOutOfRange)
{
    for (std::int16_t index : {std::int16_t(0), std::int16_t(11), std::int16_t(-1)}) {
        try {
            StoreSlot(index, 1);
            ADD_FAILURE() << "StoreSlot " << index;
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.number(), 9);
        }
        try {
            FetchSlot(index);
            ADD_FAILURE() << "FetchSlot " << index;
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
}
