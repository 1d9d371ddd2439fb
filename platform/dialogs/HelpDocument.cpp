#include "platform/dialogs/HelpDocument.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tw {

std::variant<HelpDocument, QString> HelpDocument::parse(const QString &text)
{
    static const QRegularExpression header(QStringLiteral("^\\[(\\d{1,9})\\][ \\t]*(.*?)\\s*$"));

    HelpDocument document;
    QStringList body;
    const auto finishTopic = [&] {
        if (!document.m_topics.empty())
            document.m_topics.back().body = body.join(u'\n').trimmed();
        body.clear();
    };

    const QStringList lines = text.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
        const QRegularExpressionMatch match = header.match(line);
        if (!match.hasMatch()) {
            body.append(line);
            continue;
        }
        finishTopic();
        const int context = match.captured(1).toInt();
        if (document.topic(context) != nullptr)
            return QStringLiteral("topic %1 appears twice").arg(context);
        document.m_topics.push_back({context, match.captured(2), {}});
    }
    finishTopic();

    if (document.m_topics.empty())
        return QStringLiteral("it holds no help topics");
    if (document.topic(kContents) == nullptr)
        return QStringLiteral("it has no contents page (topic 0)");
    return document;
}

const HelpTopic *HelpDocument::topic(int context) const
{
    const auto found = std::find_if(m_topics.begin(), m_topics.end(),
                                    [context](const HelpTopic &t) { return t.context == context; });
    return found == m_topics.end() ? nullptr : &*found;
}

} // namespace tw
