/*
 * Converts between JetBrains live template XML and code blocks, in both directions. Reading
 * streams through the XML, gathers a template's variables and contexts, then walks its value and
 * feeds a BlockBuilder with text, parameters and the module name; the finished block goes to the
 * receiver before the next template is read. Writing splits a block's template into pieces, names
 * a parameter at its first use and emits the variables in that order. What the other side cannot
 * hold becomes a note, while a malformed file ends the reading with an exception.
 */
#include "tools/twsnip/formats/JetBrainsTemplates.h"

#include "tools/twsnip/formats/JsonText.h"
#include "tools/twsnip/formats/TemplatePieces.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace tw::snip {

namespace {

// The reader turns a variable with this expression into the module name and the writer gives it to
// the module's variable, so both must use the same text.
const QString kModuleExpression = QStringLiteral("fileNameWithoutExtension()");

bool isNameStart(QChar c)
{
    return c == u'_' || (c.unicode() < 0x80 && c.isLetter());
}
bool isNamePart(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// A default value that is a string literal: its text; nullopt for an expression.
std::optional<QString> literal(const QString &defaultValue)
{
    const QString trimmed = defaultValue.trimmed();
    // An inner quote means more than one literal: "a" + "b" also begins and ends with a quote, but
    // is an expression. A bare pair of quotes gives an empty string, which is not the same as
    // nullopt.
    if (trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"' &&
        !QStringView(trimmed).mid(1, trimmed.size() - 2).contains(u'"'))
        return trimmed.mid(1, trimmed.size() - 2);
    return std::nullopt;
}

bool onlySpaceFrom(QStringView text, qsizetype at)
{
    return text.mid(at).trimmed().isEmpty();
}

// Characters that XML 1.0 cannot hold are left out, with a note.
QString xmlSafe(QStringView text, QStringList &notes)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid pair is one character and is copied whole; half a pair falls through to the test
        // below, which refuses surrogates.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text.mid(i, 2);
            ++i;
            continue;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' ||
                             (c >= 0x20 && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF);
        if (allowed) {
            out += QChar(c);
            continue;
        }
        const QString note = QStringLiteral("the character U+%1 cannot be written in XML and is "
                                            "left out")
                                 .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
        if (!notes.contains(note))
            notes << note;
    }
    return out;
}

// A JetBrains variable name for a parameter name: letters, digits and "_", unique in the
// template, never END or SELECTION.
QString variableName(const CodeBlock::Text &name, int n, QSet<QString> &taken)
{
    // A run of other characters becomes one "_", and only between kept ones: "First name" gives
    // First_name, "(x)" gives x. "2nd" becomes P2nd, and a Null name or one with nothing usable
    // becomes PARAMETER with its number.
    QString out;
    bool gap = false;
    for (const QChar c : name.value_or(QString())) {
        if (isNamePart(c)) {
            if (gap && !out.isEmpty())
                out += u'_';
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    if (out.isEmpty())
        out = QStringLiteral("PARAMETER%1").arg(n);
    else if (!isNameStart(out.front()))
        out.prepend(u'P');
    // jetBrainsBlock() gives these two names a meaning of their own and would not read them back
    // as parameters, hence the trailing "_".
    if (out == u"END" || out == u"SELECTION")
        out += u'_';
    const QString base = out;
    // Built from `base` each time, so a third Name becomes Name_3 and not Name_2_3.
    for (int k = 2; taken.contains(out); ++k)
        out = QStringLiteral("%1_%2").arg(base).arg(k);
    taken.insert(out);
    return out;
}

} // namespace

// Scans the value from "$" to "$". `at` is the search position and `copied` the start of the text
// not yet given to the builder. A recognised marker flushes the text before it and moves both past
// itself; a "$" that is plain text moves only `at`, so it goes out with the next flush.
ImportedBlock jetBrainsBlock(const QString &value, const std::vector<JetBrainsVariable> &variables,
                             const QString &description, const QString &origin)
{
    BlockBuilder builder;
    const QStringView text(value);
    qsizetype copied = 0;
    qsizetype at = 0;
    auto flushText = [&](qsizetype upTo) { builder.addText(text.mid(copied, upTo - copied)); };
    while ((at = text.indexOf(u'$', at)) >= 0) {
        // Must come before the name test. For "a$$b", at is 1: "a$" is flushed, and the scan and
        // the next text both resume at "b".
        if (at + 1 < text.size() && text[at + 1] == u'$') {
            flushText(at + 1); // one "$" of the two
            at += 2;
            copied = at;
            continue;
        }
        qsizetype end = at + 1;
        if (end < text.size() && isNameStart(text[end])) {
            while (end < text.size() && isNamePart(text[end]))
                ++end;
        }
        // Text are a "$" with no name after it, as in "$5", and a name not closed by "$", as in
        // "$a b". Moving on by just one character lets a later "$" still open a variable: in "$a
        // $b$", b is found.
        if (end == at + 1 || end >= text.size() || text[end] != u'$') {
            ++at; // a "$" that starts no variable is text
            continue;
        }
        flushText(at);
        const QString name = text.mid(at + 1, end - at - 1).toString();
        at = end + 1;
        copied = at;
        // The marker is dropped either way, but reported only when something other than white
        // space follows: "x$END$" gives no loss, "x$END$y" gives one.
        if (name == u"END") {
            if (!onlySpaceFrom(text, at))
                builder.addLoss(QStringLiteral("the final cursor position ($END$) is not carried"));
            continue;
        }
        if (name == u"SELECTION") {
            builder.addLoss(QStringLiteral("$SELECTION$ is left out: an insertion wraps no "
                                           "selected text"));
            continue;
        }
        // The first declaration of a name wins. A variable that is used but not declared becomes a
        // parameter with no remembered value and no loss.
        const JetBrainsVariable *declared = nullptr;
        for (const JetBrainsVariable &variable : variables) {
            if (variable.name == name) {
                declared = &variable;
                break;
            }
        }
        std::optional<QString> remembered;
        if (declared && !declared->defaultValue.trimmed().isEmpty()) {
            remembered = literal(declared->defaultValue);
            if (!remembered)
                builder.addLoss(QStringLiteral("the default value %1 of $%2$ is an expression "
                                               "and is not carried")
                                    .arg(declared->defaultValue, name));
        }
        // Must come before the loss for other expressions. The variable's alwaysStopAt is not
        // looked at, so the "false" that the writer gives the module's variable comes back without
        // a loss.
        if (declared && declared->expression.trimmed() == kModuleExpression) {
            builder.addModuleName(remembered);
            continue;
        }
        if (declared && !declared->expression.trimmed().isEmpty())
            builder.addLoss(QStringLiteral("the expression %1 of $%2$ is not carried")
                                .arg(declared->expression, name));
        if (declared && !declared->alwaysStopAt)
            builder.addLoss(QStringLiteral("alwaysStopAt=\"false\" of $%1$ is not kept: the "
                                           "parameters dialog asks for every parameter")
                                .arg(name));
        builder.addParameter(QStringLiteral("$%1$").arg(name), true, name, remembered,
                             remembered.value_or(name));
    }
    flushText(text.size());
    return builder.finish(description, origin);
}

namespace {

// The file's bytes for the reader, not copied: they outlive it.
QByteArray unowned(QByteArrayView bytes)
{
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}

// The names of a <context>'s options that are on.
QStringList contextOptions(QXmlStreamReader &reader)
{
    QStringList on;
    while (reader.readNextStartElement()) {
        const QXmlStreamAttributes option = reader.attributes();
        if (reader.name() == u"option" &&
            option.value(QLatin1String("value")).compare(u"true", Qt::CaseInsensitive) == 0)
            on << option.value(QLatin1String("name")).toString();
        reader.skipCurrentElement();
    }
    return on;
}

// What of a template's attributes the block does not keep; what an export writes back loses
// nothing.
void noteAttributesNotKept(const QXmlStreamAttributes &attributes, const QStringList &contexts,
                           ImportedBlock &imported)
{
    const QString name = attributes.value(QLatin1String("name")).toString();
    const QString written = slugOf(*imported.block.description);
    // An export numbers the second of two equal abbreviations: "sub-2".
    const QStringView number = QStringView(name).mid(written.size() + 1);
    // For the slug "sub", the name "sub-2" leaves "2" and counts as numbered; "sub-x" and "sub-"
    // do not and are reported.
    const bool numbered =
        name.startsWith(written + u'-') && !number.isEmpty() &&
        std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    if (!name.isEmpty() && name != *imported.block.description && name != written && !numbered)
        imported.losses << QStringLiteral("its abbreviation \"%1\" is not kept: a block has none "
                                          "(an export writes \"%2\")")
                               .arg(name, written);
    if (attributes.value(QLatin1String("toReformat")).compare(u"true", Qt::CaseInsensitive) == 0)
        imported.losses << QStringLiteral("toReformat=\"true\" is not kept: the insertion does not "
                                          "reformat (an export writes \"false\")");
    QStringList others = contexts;
    others.removeAll(QStringLiteral("OTHER"));
    if (!others.isEmpty())
        imported.losses << QStringLiteral("its context %1 is not kept: every block is offered for "
                                          "Visual Basic (an export writes OTHER)")
                               .arg(others.join(QStringLiteral(", ")));
}

} // namespace

bool isJetBrainsDocument(QByteArrayView bytes)
{
    // A reader error also ends the loop, so text that is not XML gives false and no exception. A
    // DOCTYPE is passed over here and left for readJetBrains() to refuse.
    QXmlStreamReader reader(unowned(bytes));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name() == u"templateSet";
    }
    return false;
}

// Blocks reach the receiver while the file is still being read. An error further on throws after
// earlier blocks were delivered, so a caller that wants all or nothing must hold them back itself.
void readJetBrains(QByteArrayView bytes, const QString &fileName, const SnippetReceiver &to)
{
    QXmlStreamReader reader(unowned(bytes));
    auto fail = [&](const QString &what) { throwFormatError(fileName, reader.lineNumber(), what); };
    bool root = false;
    int templates = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            fail(QStringLiteral("a DOCTYPE is not allowed in a template file"));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!root) {
            if (reader.name() != u"templateSet")
                fail(QStringLiteral("not a JetBrains template set: the document is a <%1>, not a "
                                    "<templateSet>")
                         .arg(reader.name()));
            root = true;
            continue;
        }
        if (reader.name() != u"template") {
            reader.skipCurrentElement();
            continue;
        }
        // Counts templates without a value too, so "template 3" is the third in the file even if
        // the second was skipped.
        ++templates;
        // Taken now because the reader moves on to the children, and its line and attributes would
        // then be theirs.
        const qint64 line = reader.lineNumber();
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        const QString origin = name.isEmpty() ? QStringLiteral("template %1").arg(templates) : name;
        std::vector<JetBrainsVariable> variables;
        QStringList contexts;
        while (reader.readNextStartElement()) {
            if (reader.name() == u"variable") {
                const QXmlStreamAttributes variable = reader.attributes();
                variables.push_back(
                    JetBrainsVariable{variable.value(QLatin1String("name")).toString(),
                                      variable.value(QLatin1String("expression")).toString(),
                                      variable.value(QLatin1String("defaultValue")).toString(),
                                      variable.value(QLatin1String("alwaysStopAt"))
                                              .compare(u"false", Qt::CaseInsensitive) != 0});
            } else if (reader.name() == u"context") {
                contexts << contextOptions(reader);
                // contextOptions() has already read up to the context's end tag; the skip below
                // would pass over the rest of the template.
                continue;
            }
            reader.skipCurrentElement();
        }
        // The child loop also stops on an error, perhaps with only some of the variables read.
        // Leaving here keeps that partial template from the receiver; the error is raised after
        // the loop.
        if (reader.hasError())
            break;
        if (!attributes.hasAttribute(QLatin1String("value"))) {
            to.skipped(SkippedSnippet{
                origin, QStringLiteral("line %1: the template has no value").arg(line)});
            continue;
        }
        const QString value = attributes.value(QLatin1String("value")).toString();
        QString description = attributes.value(QLatin1String("description")).toString();
        const bool unnamed = description.isEmpty() && name.isEmpty();
        // Falls back to the name, then to a text made from the value; the index passed counts from
        // 0, hence the "- 1".
        if (description.isEmpty())
            description = unnamed ? descriptionForUnnamed(QString(), value, templates - 1) : name;
        ImportedBlock block = jetBrainsBlock(value, variables, description, origin);
        if (unnamed)
            block.losses.prepend(QStringLiteral("it has no name nor description; the block is "
                                                "described as \"%1\"")
                                     .arg(description));
        noteAttributesNotKept(attributes, contexts, block);
        to.block(std::move(block));
        if (to.progress)
            to.progress(reader.characterOffset(), bytes.size());
    }
    // An error before the root element means that the file is not this format at all; an empty
    // file ends up here as well. After the root, the reader's own message is enough.
    if (reader.hasError()) {
        if (!root)
            fail(QStringLiteral("not a JetBrains template set: the file is not XML (%1)")
                     .arg(reader.errorString()));
        fail(reader.errorString());
    }
    if (!root)
        fail(QStringLiteral("not a JetBrains template set: the document has no <templateSet>"));
}

// Abbreviations must differ within the set and variable names within a template, so
// `abbreviations` lives for the whole call while `taken` starts anew for each block. `notes` may
// be null; the losses are then dropped.
QByteArray writeJetBrains(std::span<const CodeBlock> blocks, std::vector<SkippedSnippet> *notes)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("templateSet"));
    writer.writeAttribute(QStringLiteral("group"), QStringLiteral("Tarrowind Snipvault"));
    QSet<QString> abbreviations;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const CodeBlock &block = blocks[b];
        QStringList lost;
        const QString description = block.description.value_or(QString());
        if (description.isEmpty())
            lost << QStringLiteral("it has no description; an import takes the abbreviation");
        QString abbreviation = slugOf(description);
        const QString base = abbreviation;
        // Two blocks with the slug "sub" become "sub" and "sub-2", a form that
        // noteAttributesNotKept() accepts without a loss.
        for (int n = 2; abbreviations.contains(abbreviation); ++n)
            abbreviation = QStringLiteral("%1-%2").arg(base).arg(n);
        abbreviations.insert(abbreviation);

        if (!block.code)
            lost << QStringLiteral("its template is Null; the value is empty");
        const std::vector<TemplatePiece> pieces =
            splitTemplate(block.code.value_or(QString()), lost);
        noteFieldsNotCarried(block, pieces, lost);

        // Variables in order of first use, as an import numbers them.
        QSet<QString> taken;
        std::array<QString, CodeBlock::ParameterCount + 2> names; // [n]; [9]: the module's
        std::vector<int> order;
        QString value;
        for (const TemplatePiece &piece : pieces) {
            if (piece.kind == TemplatePiece::Kind::Text) {
                // Doubles each "$" so that text cannot open a variable; jetBrainsBlock() turns the
                // pair back into one.
                value += foreignText(piece.text, lost).replace(u'$', QStringLiteral("$$"));
                continue;
            }
            const auto n = std::size_t(piece.n);
            // An empty entry means not used yet, which works because variableName() never returns
            // an empty string. Later uses repeat the name chosen here.
            if (names[n].isEmpty()) {
                if (piece.kind == TemplatePiece::Kind::ModuleName) {
                    // Shares `taken` with the parameters: if one named MODULE came first, this
                    // becomes MODULE_2.
                    names[n] = variableName(QStringLiteral("MODULE"), 9, taken);
                } else {
                    names[n] = variableName(block.parNames[n - 1], piece.n, taken);
                    // A Null name always differs from the generated one, so it is always noted.
                    if (names[n] != block.parNames[n - 1])
                        lost << QStringLiteral("parameter %1 \"%2\" is named %3: JetBrains "
                                               "names are letters, digits and \"_\"")
                                    .arg(piece.n)
                                    .arg(block.parNames[n - 1].value_or(QStringLiteral("Null")),
                                         names[n]);
                }
                order.push_back(piece.n);
            }
            value += QStringLiteral("$%1$").arg(names[n]);
        }

        writer.writeStartElement(QStringLiteral("template"));
        writer.writeAttribute(QStringLiteral("name"), abbreviation);
        writer.writeAttribute(QStringLiteral("value"), xmlSafe(value, lost));
        writer.writeAttribute(QStringLiteral("description"), xmlSafe(description, lost));
        writer.writeAttribute(QStringLiteral("toReformat"), QStringLiteral("false"));
        writer.writeAttribute(QStringLiteral("toShortenFQNames"), QStringLiteral("true"));
        // Holds only what the template uses: a parameter with just a remembered value gets no
        // <variable>.
        for (const int n : order) {
            const bool module = n == 9;
            const CodeBlock::Text &remembered =
                module ? block.moduleName : block.lastValues[std::size_t(n - 1)];
            QString defaultValue;
            // With a quote inside, literal() would take the value for an expression on import.
            // Null gives an empty attribute and an empty string gives a pair of quotes, so the
            // import can tell the two apart.
            if (remembered && remembered->contains(u'"'))
                lost << QStringLiteral("the value \"%1\" has a double quote, which a JetBrains "
                                       "string cannot hold; it is left out")
                            .arg(*remembered);
            else if (remembered)
                defaultValue = QStringLiteral("\"%1\"").arg(*remembered);
            writer.writeEmptyElement(QStringLiteral("variable"));
            writer.writeAttribute(QStringLiteral("name"), names[std::size_t(n)]);
            writer.writeAttribute(QStringLiteral("expression"),
                                  module ? kModuleExpression : QString());
            writer.writeAttribute(QStringLiteral("defaultValue"), xmlSafe(defaultValue, lost));
            writer.writeAttribute(QStringLiteral("alwaysStopAt"),
                                  module ? QStringLiteral("false") : QStringLiteral("true"));
        }
        writer.writeStartElement(QStringLiteral("context"));
        writer.writeEmptyElement(QStringLiteral("option"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("OTHER"));
        writer.writeAttribute(QStringLiteral("value"), QStringLiteral("true"));
        writer.writeEndElement(); // context
        writer.writeEndElement(); // template
        // Comes last because writing the variables above may still add to `lost`.
        if (notes) {
            for (const QString &note : lost)
                notes->push_back(SkippedSnippet{blockOrigin(block, b), note});
        }
    }
    writer.writeEndElement(); // templateSet
    writer.writeEndDocument();
    return out;
}

} // namespace tw::snip
