/*
 * Renders one help topic at a time from the window's own copy of the parsed document. The Contents
 * button, the links and showTopic all end in showContext, which picks the topic, records its
 * number and fills the title and text.
 */
#include "platform/dialogs/HelpWindow.h"

#include "platform/runtime/MessageBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tw {

namespace {
const QString kTopicScheme = QStringLiteral("topic");
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    // Closing deletes the window, so a pointer kept elsewhere must notice that, as a QPointer
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    m_text->setObjectName(QStringLiteral("txtTopic"));
    // Otherwise the browser would also try to load the clicked link itself and replace the topic.
    m_text->setOpenLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);

    auto *contents = new QPushButton(tr("&Contents"), this);
    contents->setObjectName(QStringLiteral("btnContents"));
    // Push buttons in a QDialog are auto-default, so Enter could press one while the user reads.
    contents->setAutoDefault(false);
    connect(contents, &QPushButton::clicked, this,
            [this] { showContext(HelpDocument::kContents); });
    auto *close = new QPushButton(tr("C&lose"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(520, 440);
}

void HelpWindow::showTopic(const HelpDocument &document, int context)
{
    m_document = document;
    showContext(context);
}

void HelpWindow::showContext(int context)
{
    // The Contents button can be clicked before showTopic has supplied a document.
    if (!m_document)
        return;
    const HelpTopic *topic = m_document->topic(context);
    if (topic == nullptr)
        topic = &m_document->contents();
    // Taken from the topic found: after an unknown number this is the contents page's number, not
    // the one asked for.
    m_context = topic->context;
    setWindowTitle(QStringLiteral("%1 Help - %2").arg(productTitle(), topic->title));
    // The title is plain text and is escaped; the body is inserted as HTML.
    m_text->setHtml(
        QStringLiteral("<h2>%1</h2>\n%2").arg(topic->title.toHtmlEscaped(), topic->body));
}

QString HelpWindow::shownText() const
{
    return m_text->toPlainText();
}

void HelpWindow::followLink(const QUrl &link)
{
    // Only links between topics are followed; the help never opens anything outside itself.
    if (link.scheme() != kTopicScheme)
        return;
    bool ok = false;
    // "topic:12" has the path "12" and shows topic 12; "topic:abc" gives no number and is ignored.
    const int context = link.path().toInt(&ok);
    if (ok)
        showContext(context);
}

} // namespace tw
