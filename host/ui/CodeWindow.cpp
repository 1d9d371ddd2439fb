#include "host/ui/CodeWindow.h"

#include "host/ui/VbSyntaxHighlighter.h"
#include "platform/dialogs/DialogFonts.h"
#include "platform/ide/source/SourceCodec.h"
#include "platform/ide/source/SourceComponent.h"

#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

namespace tw::host {

CodeWindow::CodeWindow(std::shared_ptr<vbsource::SourceComponent> component, QWidget *parent)
    : QPlainTextEdit(parent), m_component(std::move(component))
{
    setObjectName(QStringLiteral("codeWindow"));
    // As tall as the add-in's dialogs, whose template box shows the same code.
    const QFont font = codeFont(TwipsScale::forScreen());
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);

    // The document belongs to the component and outlives its windows; the layout and the
    // colouring are set up by the first window that shows it.
    QTextDocument *document = m_component->document();
    if (!qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout()))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    if (!document->findChild<VbSyntaxHighlighter *>())
        new VbSyntaxHighlighter(document);
    document->setDefaultFont(font);
    setDocument(document);
    // The tab stops belong to the document, so they are set on the component's one: every four
    // characters, as the add-in expands tabs.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    setWindowTitle(title());
}

CodeWindow::~CodeWindow() = default;

QString CodeWindow::title() const
{
    return QStringLiteral("%1 (%2)").arg(m_component->name(), m_component->fileName());
}

void CodeWindow::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(vbsource::SourceCodec::toEditorLineEnds(source->text()));
    else
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace tw::host
