/*
 * Settles which snippet format a file has and hands the work to that format's own reader or
 * writer. Detection goes by the first significant byte, then by the top-level JSON members or the
 * XML, and falls back on the file name. streamSnippets takes the format it is given without
 * checking it against the content, and readSnippets is the same path with a receiver that collects
 * into vectors. No state is kept between calls.
 */
#include "tools/twsnip/formats/SnippetFormats.h"

#include "tools/twsnip/formats/JetBrainsTemplates.h"
#include "tools/twsnip/formats/JsonText.h"
#include "tools/twsnip/formats/TwsnipJson.h"
#include "tools/twsnip/formats/VsCodeSnippets.h"

#include "platform/runtime/PlatformError.h"

namespace tw::snip {

namespace {

// The format that a file's name tells, if any.
std::optional<SnippetFormat> formatOfName(const QString &fileName)
{
    const QString name = fileName.toLower();
    // The longer ".twsnip.json" has to be tried before ".json": "My.TWSNIP.JSON" is lowered to
    // "my.twsnip.json", which ends with both, and the next test would call it VS Code.
    if (name.endsWith(u".twsnip") || name.endsWith(u".twsnip.json"))
        return SnippetFormat::Twsnip;
    if (name.endsWith(u".code-snippets") || name.endsWith(u".json"))
        return SnippetFormat::VsCode;
    if (name.endsWith(u".xml"))
        return SnippetFormat::JetBrains;
    return std::nullopt;
}

// The first character that is not white space (nor a byte order mark): '{' or '<' tells JSON
// or XML apart without reading further.
char firstSignificant(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    for (const char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c;
    }
    // Empty or all-blank input gives NUL, which matches no branch of detectFormat and so leaves
    // the decision to the name.
    return '\0';
}

} // namespace

std::optional<SnippetFormat> formatNamed(QStringView name)
{
    // Compares with what formatName gives, so each name is spelled in one place. A new format has
    // to be added to this list as well as to the switches.
    for (const SnippetFormat format :
         {SnippetFormat::Twsnip, SnippetFormat::VsCode, SnippetFormat::JetBrains}) {
        if (name.compare(formatName(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString formatName(SnippetFormat format)
{
    switch (format) {
    case SnippetFormat::Twsnip:
        return QStringLiteral("twsnip");
    case SnippetFormat::VsCode:
        return QStringLiteral("vscode");
    case SnippetFormat::JetBrains:
        return QStringLiteral("jetbrains");
    }
    return {};
}

std::optional<SnippetFormat> detectFormat(const QString &fileName, QByteArrayView bytes)
{
    const char first = firstSignificant(bytes);
    // A '/' can start a comment ahead of the object, so such a file is parsed as JSON too.
    if (first == '{' || first == '/') {
        // The first member that tells decides; the rest of the file is not read for it.
        struct Told
        {
            SnippetFormat format;
        };
        JsonStream stream;
        // Throwing is how this callback stops the parser early. Told is not a PlatformError, so it
        // reaches its own handler below and is not taken for a syntax error.
        stream.member = [](JsonMember &&member) {
            if (member.key == u"format" && member.value.type == JsonValue::Type::String &&
                member.value.string == u"twsnip")
                throw Told{SnippetFormat::Twsnip};
            if (isVsCodeSnippet(member.value))
                throw Told{SnippetFormat::VsCode};
        };
        try {
            parseJsonText(jsonText(bytes, fileName), fileName, JsonSyntax{true, true}, stream);
        } catch (const Told &told) {
            return told.format;
        } catch (const PlatformError &) {
            // Not JSON: the name may still tell, and reading then says what is wrong.
        }
    } else if (first == '<' && isJetBrainsDocument(bytes)) {
        return SnippetFormat::JetBrains;
    }
    return formatOfName(fileName);
}

SnippetFormat exportFormatFor(const QString &fileName)
{
    return formatOfName(fileName).value_or(SnippetFormat::Twsnip);
}

void streamSnippets(SnippetFormat format, QByteArrayView bytes, const QString &fileName,
                    const SnippetReceiver &to)
{
    switch (format) {
    case SnippetFormat::Twsnip:
        readTwsnip(bytes, fileName, to);
        return;
    case SnippetFormat::VsCode:
        readVsCode(bytes, fileName, to);
        return;
    case SnippetFormat::JetBrains:
        readJetBrains(bytes, fileName, to);
        return;
    }
}

ImportedSnippets readSnippets(SnippetFormat format, QByteArrayView bytes, const QString &fileName)
{
    ImportedSnippets result;
    SnippetReceiver to;
    // Both callbacks write into the local result. If the reader raises part way, the exception
    // passes through here and what was collected so far is dropped with it.
    to.block = [&result](ImportedBlock &&block) { result.blocks.push_back(std::move(block)); };
    to.skipped = [&result](SkippedSnippet &&skipped) {
        result.skipped.push_back(std::move(skipped));
    };
    streamSnippets(format, bytes, fileName, to);
    return result;
}

QString descriptionForUnnamed(const QString &prefix, QStringView text, std::size_t index)
{
    if (!prefix.trimmed().isEmpty())
        return prefix.trimmed();
    // Splitting at the line feed is enough for CR LF text, since trimming also removes the
    // carriage return: "\r\n  foo();\r\n" gives "foo();".
    for (const QStringView line : text.tokenize(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return QStringLiteral("snippet %1").arg(index + 1);
}

QByteArray writeSnippets(SnippetFormat format, std::span<const CodeBlock> blocks,
                         std::vector<SkippedSnippet> *notes)
{
    switch (format) {
    case SnippetFormat::Twsnip:
        // This writer takes no notes because its file has a place for each field of a block; the
        // two below may have to leave some out.
        return writeTwsnip(blocks);
    case SnippetFormat::VsCode:
        return writeVsCode(blocks, notes);
    case SnippetFormat::JetBrains:
        return writeJetBrains(blocks, notes);
    }
    return {};
}

} // namespace tw::snip
