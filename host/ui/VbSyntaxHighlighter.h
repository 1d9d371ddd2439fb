#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace tw::host {

// Colours Visual Basic code line by line: keywords, comments (' and Rem), strings and numbers
// (decimal, &H hexadecimal, &O octal, with type suffixes).
class VbSyntaxHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit VbSyntaxHighlighter(QTextDocument *document);

    static bool isKeyword(QStringView word);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_keyword;
    QTextCharFormat m_comment;
    QTextCharFormat m_string;
    QTextCharFormat m_number;
};

} // namespace tw::host
