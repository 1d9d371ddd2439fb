#include "FakeAddin.h"

namespace tw::host::test {

namespace {

class CountingHandler final : public vbide::MenuEventSink
{
public:
    explicit CountingHandler(std::shared_ptr<AddinJournal> journal) : m_journal(std::move(journal))
    {}
    void AfterClick() override { ++m_journal->clicks; }

private:
    std::shared_ptr<AddinJournal> m_journal;
};

} // namespace

FakeAddin::FakeAddin(std::shared_ptr<AddinJournal> journal, Script script)
    : m_journal(std::move(journal)), m_script(script)
{}

FakeAddin::~FakeAddin()
{
    m_journal->calls.append(QStringLiteral("released"));
}

QStringList FakeAddin::memberNames() const
{
    return {QStringLiteral("ConnectAddIn"), QStringLiteral("DisconnectAddIn")};
}

Variant FakeAddin::invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args)
{
    if (kind == InvokeKind::Method && member == QLatin1String("ConnectAddIn")) {
        checkArguments(args, 1, 1);
        m_journal->calls.append(member);
        const auto app = objectArgument<vbide::Application>(args[0]);
        m_items = app->AddInMenu()->GetMenuItems();
        m_subMenu = m_items->AddMenu(QStringLiteral("Fake"));
        m_line = m_subMenu->GetMenuItems()->Add(QStringLiteral("Run"));
        m_cookie = m_line->ConnectEvents(std::make_shared<CountingHandler>(m_journal));
        if (m_script.failConnect)
            throw PlatformError(Err::InvalidCall);
        return {};
    }
    if (kind == InvokeKind::Method && member == QLatin1String("DisconnectAddIn")) {
        checkArguments(args, 1, 1);
        m_journal->calls.append(QStringLiteral("DisconnectAddIn(%1)").arg(args[0].toInteger()));
        if (m_script.failDisconnect)
            throw PlatformError(Err::InvalidCall);
        if (m_line) {
            m_line->DisconnectEvents(m_cookie);
            m_items->Remove(m_subMenu);
        }
        m_line.reset();
        m_subMenu.reset();
        m_items.reset();
        return {};
    }
    throw PlatformError(Err::ObjectDoesNotSupport);
}

} // namespace tw::host::test
