#pragma once

#include "data/CodeBlock.h"
#include "template/TemplateSyntax.h"

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace tw::snip {

// How the command line words what is wrong with a template and where: the one wording of
// `twsnip check` and `twsnip fill`.

// The 1-based line and column of an offset in a template; "\r\n", a lone "\r" and a lone "\n"
// each end a line.
class TemplateLines
{
public:
    explicit TemplateLines(QStringView text);
    std::pair<qsizetype, qsizetype> at(qsizetype offset) const;

private:
    std::vector<qsizetype> m_starts;
};

// `text` as a message shows it on one line, in double quotes: control characters escaped, cut
// after 40 characters.
QString quotedTemplateText(QStringView text);

// What is wrong with a placeholder the insertion refuses (`placeholder.error` is not 0).
QString selectorProblem(QStringView code, const TemplateToken &placeholder);

// What is wrong with a template of `size` characters, more than the insertion takes.
QString lengthProblem(qsizetype size);

// The message for `error`, raised by filling `code` of `block`: the block, the place and what is
// wrong there ("block 2 'Bad selector', line 3, column 5: placeholder ..."); the runtime's
// number and text for an error the template itself does not explain.
QString fillErrorMessage(const CodeBlock &block, const QString &code, int error,
                         const QString &description);

} // namespace tw::snip
