#include "platform/runtime/MessageBox.h"

#include <cstdio>

namespace tw {

int unrefusedAnswer(int style)
{
    switch (style & MsgStyle::ButtonsMask) {
    case MsgStyle::AbortRetryIgnore:
        return MsgAnswer::Abort;
    case MsgStyle::YesNo:
        return MsgAnswer::No;
    case 3:
        return MsgAnswer::Cancel; // Yes/No/Cancel
    case 5:
        return MsgAnswer::Cancel; // Retry/Cancel
    case 1:
        return MsgAnswer::Cancel; // Ok/Cancel
    default:
        return MsgAnswer::Ok;
    }
}

int MessageBox::show(const QString &text, int style, const QString &title)
{
    return present(text, style, title.isEmpty() ? applicationTitle() : title);
}

void ScriptedMessageBox::clear()
{
    m_answers.clear();
    m_shown.clear();
    m_unscripted = 0;
}

int ScriptedMessageBox::present(const QString &text, int style, const QString &title)
{
    m_shown.push_back({text, style, title});
    if (onShow)
        onShow(m_shown.back());
    if (m_answers.empty()) {
        ++m_unscripted;
        return unrefusedAnswer(style);
    }
    const int code = m_answers.front();
    m_answers.pop_front();
    return code;
}

int StderrMessageBox::present(const QString &text, int style, const QString &title)
{
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(flat));
    std::fflush(stderr);
    return unrefusedAnswer(style);
}

} // namespace tw
