#pragma once

#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"

#include <QString>

#include <optional>
#include <utility>

namespace tw {

// The common error prompt of a procedure: "Error in '<proc>' in module '<module>'", CR LF,
// "Err: <n> - <description>", Abort/Retry/Ignore with the exclamation icon and the default
// title. Retry runs the failed statement again; what Abort and Ignore do is the caller's.
//
//     const ErrorPrompt prompt(box, QStringLiteral("fwInit_data"), QStringLiteral("twSnip"));
//     if (!prompt.attempt([&] { db = engine.openDatabase(path); }))
//         return;
class ErrorPrompt
{
public:
    enum class Outcome { Done, Aborted, Ignored };

    ErrorPrompt(MessageBox &box, QString procedure, QString module)
        : m_box(box), m_procedure(std::move(procedure)), m_module(std::move(module))
    {}

    static inline constexpr int Style = MsgStyle::Exclamation + MsgStyle::AbortRetryIgnore;

    static QString text(const QString &procedure, const QString &module, int number,
                        const QString &description);

    // Runs the statement, asking again and again while it fails and the answer is Retry.
    template <typename Statement> Outcome run(Statement &&statement) const
    {
        for (;;) {
            int answer = 0;
            try {
                statement();
                return Outcome::Done;
            } catch (...) {
                answer = ask(caughtError());
            }
            if (answer == MsgAnswer::Retry)
                continue;
            return answer == MsgAnswer::Ignore ? Outcome::Ignored : Outcome::Aborted;
        }
    }

    // As run, with `recover(error)` before each retry: what must change for the statement to
    // have a chance (a row read again after another user changed it). An error that recover
    // raises is asked about as the statement's own.
    template <typename Statement, typename Recover>
    Outcome run(Statement &&statement, Recover &&recover) const
    {
        std::optional<PlatformError> failed;
        for (;;) {
            int answer = 0;
            try {
                if (failed) {
                    const PlatformError error = *std::exchange(failed, std::nullopt);
                    recover(error);
                }
                statement();
                return Outcome::Done;
            } catch (...) {
                failed = caughtError();
                answer = ask(*failed);
            }
            if (answer == MsgAnswer::Retry)
                continue;
            return answer == MsgAnswer::Ignore ? Outcome::Ignored : Outcome::Aborted;
        }
    }

    // For procedures in which Abort and Ignore both leave: true when the statement ran.
    template <typename Statement> bool attempt(Statement &&statement) const
    {
        return run(std::forward<Statement>(statement)) == Outcome::Done;
    }
    template <typename Statement, typename Recover>
    bool attempt(Statement &&statement, Recover &&recover) const
    {
        return run(std::forward<Statement>(statement), std::forward<Recover>(recover)) ==
               Outcome::Done;
    }

    // Shows the prompt for `error` and returns the answer.
    int ask(const PlatformError &error) const;

private:
    MessageBox &m_box;
    QString m_procedure;
    QString m_module;
};

void logIgnoredError(const PlatformError &error);

// Runs a tidy-up statement whose errors the procedure ignores; the error is logged, not shown.
template <typename Statement> void ignoringErrors(Statement &&statement) noexcept
{
    try {
        statement();
    } catch (...) {
        logIgnoredError(caughtError());
    }
}

} // namespace tw
