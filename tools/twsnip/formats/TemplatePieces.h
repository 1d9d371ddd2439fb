#pragma once

#include "data/CodeBlock.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tw::snip {

// Builds a code block from a foreign snippet, piece by piece in the order of its body: the rules
// that VS Code and JetBrains imports share live here once.
//  - Parameters are numbered 1..8 in the order of first use; a key used again is the same
//    parameter. A ninth distinct one is kept as its text, with a loss.
//  - Every line end ("\r\n", "\n", "\r") becomes "\r\n", the library's own; leading tabs of a
//    line become "@" each; leading spaces stay as they are.
//  - A literal "@" or "<#" that the insertion would read as our own syntax stays, with a loss
//    (the template syntax has no escape).
class BlockBuilder
{
public:
    void addText(QStringView text);
    // A parameter: `key` tells its uses apart. The first use that `defines` it gives its name
    // (Null: "Parameter n") and remembered value; `fallbackText` stands in its place when there
    // is no room for it.
    void addParameter(const QString &key, bool defines, const std::optional<QString> &name,
                      const std::optional<QString> &value, const QString &fallbackText);
    // <#9#>; the first non-Null `remembered` gives the module name.
    void addModuleName(const std::optional<QString> &remembered);
    void addLoss(const QString &loss);
    bool hasLoss(const QString &loss) const { return m_losses.contains(loss); }

    // The block, its description and the losses found.
    ImportedBlock finish(const QString &description, const QString &origin);

private:
    QString m_code;
    CodeBlock m_block;
    QHash<QString, int> m_numbers; // key -> parameter number
    std::array<bool, CodeBlock::ParameterCount> m_defined{};
    QHash<QString, QString> m_overflow; // key of a ninth or later parameter -> its text
    int m_placeholders = 0;             // how many "<#" this builder wrote
    QStringList m_losses;
    bool m_literalAt = false;
};

// The default name of a parameter that its snippet does not name: "Parameter 2".
QString defaultParameterName(int n);

// A code block's template in pieces, as the insertion reads it: literal text (its "@" still
// "@"), parameter n (1..8) and the module name. A placeholder that the insertion refuses (a
// selector that is not 1..9) is text, with a note.
struct TemplatePiece
{
    enum class Kind { Text, Parameter, ModuleName };
    Kind kind = Kind::Text;
    QString text;
    int n = 0;
};
std::vector<TemplatePiece> splitTemplate(const QString &code, QStringList &notes);

// Notes for what a foreign file has no place for: parameters that the template does not use,
// numbers that an import would give in another order, the "Has params" flag where it differs
// from what an import gives, a module name without <#9#>, an env other than 1.
void noteFieldsNotCarried(const CodeBlock &block, const std::vector<TemplatePiece> &pieces,
                          QStringList &notes);

// A literal text of a template as a foreign file writes it: "@" a tab, "\r\n" a line feed, and
// any other "\r" a line feed too (with a note).
QString foreignText(QStringView text, QStringList &notes);

// A short identifier from a description, for a VS Code prefix or a JetBrains abbreviation:
// lower case letters and digits, words joined by "-"; "snippet" when nothing is left.
QString slugOf(const QString &description);

// The text that names block `index` (from 0) in notes: its description, or "block N".
QString blockOrigin(const CodeBlock &block, std::size_t index);

} // namespace tw::snip
