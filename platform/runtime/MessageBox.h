#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace tw {

// Style numbers of a message box: buttons plus icon, added together.
namespace MsgStyle {
inline constexpr int OkOnly = 0;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int ButtonsMask = 7;
inline constexpr int IconMask = 112;
} // namespace MsgStyle

// Answer codes of a message box.
namespace MsgAnswer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgAnswer

// The title of a message box that gives none of its own.
inline QString applicationTitle()
{
    return QStringLiteral("Tarrowind Snipvault 32 for VB4");
}
// The title of the system's own messages to the user.
inline QString productTitle()
{
    return QStringLiteral("Tarrowind Snipvault");
}

// The answer a user could not refuse: Ok, Abort for Abort/Retry/Ignore, No for Yes/No.
int unrefusedAnswer(int style);

// Every message box of the system goes through this interface, so that tests can answer
// prompts and assert their exact text, style and title.
class MessageBox
{
public:
    MessageBox() = default;
    MessageBox(const MessageBox &) = delete;
    MessageBox &operator=(const MessageBox &) = delete;
    virtual ~MessageBox() = default;

    // Shows the box and returns the answer code; an empty title means the application title.
    int show(const QString &text, int style = MsgStyle::OkOnly, const QString &title = {});

protected:
    virtual int present(const QString &text, int style, const QString &title) = 0;
};

// Records every box and answers from a queue; with the queue empty it gives the answer a
// user could not refuse and counts the box as unscripted.
class ScriptedMessageBox final : public MessageBox
{
public:
    struct Shown
    {
        QString text;
        int style = 0;
        QString title;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    ScriptedMessageBox &answer(int code)
    {
        m_answers.push_back(code);
        return *this;
    }
    const std::vector<Shown> &shown() const { return m_shown; }
    // Runs as each box is shown, before it is answered: what the user does meanwhile.
    std::function<void(const Shown &)> onShow;
    int unscripted() const { return m_unscripted; }
    std::size_t pendingAnswers() const { return m_answers.size(); }
    void clear();

protected:
    int present(const QString &text, int style, const QString &title) override;

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    int m_unscripted = 0;
};

// For a process without a display: writes "title: text" to standard error and gives the
// answer a user could not refuse.
class StderrMessageBox final : public MessageBox
{
protected:
    int present(const QString &text, int style, const QString &title) override;
};

} // namespace tw
