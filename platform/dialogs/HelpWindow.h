#pragma once

#include "platform/dialogs/HelpDocument.h"

#include <QDialog>

#include <optional>

class QTextBrowser;
class QUrl;

namespace tw {

// The help window: one topic of the help file at a time, with links to other topics and a way
// back to the contents page. Object names: "helpWindow", its text "txtTopic", the buttons
// "btnContents" and "btnClose".
class HelpWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows topic `context` of `document`, or its contents page when it has no such topic.
    void showTopic(const HelpDocument &document, int context);
    int shownContext() const { return m_context; }
    QString shownText() const;

private:
    void followLink(const QUrl &link);
    void showContext(int context);

    std::optional<HelpDocument> m_document;
    QTextBrowser *m_text;
    int m_context = HelpDocument::kContents;
};

} // namespace tw
