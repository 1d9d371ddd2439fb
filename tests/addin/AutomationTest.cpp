#include "AddinFixture.h"

#include "addin/AddinRegistry.h"
#include "data/QIexChange.h"
#include "platform/automation/ClassRegistry.h"
#include "support/ErrorMatchers.h"

using namespace tw;
using namespace tw::test;

TEST_F(AddinFixture, ClassesAreCreatedByProgIdAndCalledByMemberName)
{
    ClassRegistry registry;
    registerAddinClasses(registry, services);
    auto snip = registry.create(QStringLiteral("twSnipvault32.twSnip"));
    EXPECT_EQ(snip->memberNames(),
              (QStringList{QStringLiteral("Ex"), QStringLiteral("ConnectAddIn"),
                           QStringLiteral("DisconnectAddIn"), QStringLiteral("LoadSettings"),
                           QStringLiteral("GetSetting"), QStringLiteral("InitOk"),
                           QStringLiteral("Db")}));

    storeFolder(libraryFolder());
    snip->call(QStringLiteral("connectaddin"), {ObjectRef(host.application())});
    EXPECT_EQ(snip->get(QStringLiteral("InitOk")), Variant(true));
    EXPECT_EQ(host.addInMenu().size(), 5);

    auto ex = std::dynamic_pointer_cast<DispatchObject>(snip->get(QStringLiteral("Ex")).toObject());
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(
        ex->memberNames(),
        (QStringList{QStringLiteral("Count"), QStringLiteral("getSlot"), QStringLiteral("setSlot"),
                     QStringLiteral("MakeEmpty"), QStringLiteral("EmptySlot")}));
    ex->call(QStringLiteral("setSlot"), {QStringLiteral("a"), 1});
    EXPECT_EQ(ex->get(QStringLiteral("count")), Variant(1));
    EXPECT_EQ(ex->call(QStringLiteral("getSlot"), {QStringLiteral("A"), 0, false}), Variant(1));

    snip->call(QStringLiteral("DisconnectAddIn"), {std::int16_t(0)});
    EXPECT_TRUE(host.addInMenu().isEmpty());
    gVBInst.reset();
}

TEST_F(AddinFixture, AutomationErrors)
{
    ClassRegistry registry;
    registerAddinClasses(registry, services);
    auto snip = registry.create(QStringLiteral("TWSNIPVAULT32.TWSNIP"));
    const auto errorOf = [](const std::function<void()> &f) { return raisedErrorNumber(f); };
    EXPECT_EQ(errorOf([&] { snip->call(QStringLiteral("Nope")); }), 438);
    EXPECT_EQ(errorOf([&] { snip->call(QStringLiteral("GetSetting")); }), 449);
    EXPECT_EQ(errorOf([&] { snip->call(QStringLiteral("LoadSettings"), {1}); }), 450);
    EXPECT_EQ(errorOf([&] { snip->call(QStringLiteral("ConnectAddIn"), {1}); }), 13);
    EXPECT_EQ(errorOf([&] { registry.create(QStringLiteral("other.Class")); }), 429);
}
