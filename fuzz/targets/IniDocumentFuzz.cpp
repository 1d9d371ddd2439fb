// The INI document under arbitrary bytes. Input: a section, a key and a value (UTF-8) and the
// file's bytes, the four separated by the byte 0x1F; an input with fewer than three separators
// is the file alone, written with the add-in's own line ([Add-Ins32] twSnipvault32.twSnip=0).
//
// Invariants: reading and serialising an unchanged document gives its bytes; a write is either
// refused with nothing changed (always so for names or a value that no line can hold) or reads
// back exactly from the serialised bytes parsed again; and every line the write does not touch
// is kept byte for byte, its line end included. A write changes one line, or adds the key's line
// (with its section's header and a blank line before it when the section is new), giving a last
// line without a line end one of its own.

#include "FuzzCheck.h"

#include "platform/profile/IniDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cstdint>

using namespace tw;

namespace {

struct Input
{
    QString section = QStringLiteral("Add-Ins32");
    QString key = QStringLiteral("twSnipvault32.twSnip");
    QString value = QStringLiteral("0");
    QByteArray file;
};

Input parse(const QByteArray &bytes)
{
    Input input;
    qsizetype at = 0;
    QList<QByteArray> names;
    while (names.size() < 3) {
        const qsizetype separator = bytes.indexOf('\x1F', at);
        if (separator < 0) {
            input.file = bytes;
            return input;
        }
        names.append(bytes.sliced(at, separator - at));
        at = separator + 1;
    }
    input.section = QString::fromUtf8(names[0]);
    input.key = QString::fromUtf8(names[1]);
    input.value = QString::fromUtf8(names[2]);
    input.file = bytes.sliced(at);
    return input;
}

struct Line
{
    QString text;
    QString end; // "\r\n", "\n", "\r" or empty for a last line without one

    bool operator==(const Line &) const = default;
};

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The file's lines as a reader of any platform sees them: a UTF-16 file (by its byte order mark)
// as UTF-16, any other byte for byte; CR LF, LF and a lone CR each end a line.
QList<Line> linesOf(const QByteArray &bytes)
{
    QString text;
    const bool utf16 =
        bytes.size() % 2 == 0 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"));
    if (utf16) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            text = QString::fromLatin1(bytes);
    } else {
        // A UTF-8 byte order mark belongs to the file, not to its first line.
        text = QString::fromLatin1(bytes.startsWith(kUtf8Bom) ? bytes.sliced(3) : bytes);
    }
    QList<Line> lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        const qsizetype endLength =
            text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        lines.append({text.sliced(begin, i - begin), text.sliced(i, endLength)});
        i += endLength - 1;
        begin = i + 1;
    }
    if (begin < text.size())
        lines.append({text.sliced(begin), QString()});
    return lines;
}

QString describe(const QList<Line> &lines, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to; ++i)
        out += QStringLiteral("  %1: \"%2\"\n")
                   .arg(i + 1)
                   .arg(fuzz::visible(lines[i].text + lines[i].end));
    return out;
}

void checkKeptLines(const QByteArray &before, const QByteArray &after, const QString &context)
{
    const QList<Line> old = linesOf(before);
    const QList<Line> now = linesOf(after);
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const qsizetype oldChanged = old.size() - prefix - suffix;
    const qsizetype newChanged = now.size() - prefix - suffix;

    const bool replaced = oldChanged == 1 && newChanged == 1 && old[prefix].end == now[prefix].end;
    // Added lines: the key's line, after its section's header when the section is new, after a
    // blank line when the file does not end with one.
    const auto addedLines = [&](qsizetype from, qsizetype count) {
        if (count < 1 || count > 3 || !now[from + count - 1].text.contains(u'='))
            return false;
        if (count >= 2 && !now[from + count - 2].text.trimmed().startsWith(u'['))
            return false;
        return count < 3 || now[from].text.trimmed().isEmpty();
    };
    const bool added = oldChanged == 0 && addedLines(prefix, newChanged);
    // The last line, which had no line end, gets one before the added lines.
    const bool addedAfterOpenEnd =
        oldChanged == 1 && prefix + 1 == old.size() && old[prefix].end.isEmpty() &&
        newChanged >= 2 && now[prefix].text == old[prefix].text && !now[prefix].end.isEmpty() &&
        addedLines(prefix + 1, newChanged - 1);
    fuzz::check(replaced || added || addedAfterOpenEnd,
                "a write changes one line or adds the key's lines, and keeps every other",
                context + QStringLiteral("\nlines before:\n%1lines after:\n%2")
                              .arg(describe(old, prefix, old.size() - suffix),
                                   describe(now, prefix, now.size() - suffix)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Input input = parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString context = QStringLiteral("[%1] %2=\"%3\" into \"%4\"")
                                .arg(fuzz::visible(input.section), fuzz::visible(input.key),
                                     fuzz::visible(input.value), fuzz::visible(input.file));

    IniDocument document(input.file);
    fuzz::check(document.bytes() == input.file, "an unchanged document keeps its bytes", context);
    // Reads of any name must simply answer.
    (void)document.value(input.section, input.key);

    const bool written = document.setValue(input.section, input.key, input.value);
    if (!written) {
        fuzz::check(document.bytes() == input.file, "a refused write changes nothing", context);
        return 0;
    }
    fuzz::check(IniDocument::canStore(input.section, input.key, input.value),
                "a write that no line can hold is refused", context);

    const QByteArray serialised = document.bytes();
    const IniDocument reread(serialised);
    const std::optional<QString> back = reread.value(input.section, input.key);
    fuzz::check(back == input.value, "a written value reads back exactly",
                context + QStringLiteral("\nread back: %1\nfile after: \"%2\"")
                              .arg(back ? QLatin1Char('"') + fuzz::visible(*back) + QLatin1Char('"')
                                        : QStringLiteral("nothing"),
                                   fuzz::visible(serialised)));
    fuzz::check(serialised.startsWith(kUtf8Bom) == input.file.startsWith(kUtf8Bom),
                "a UTF-8 byte order mark is kept, and none is added", context);
    // A value already stored as written leaves the file as it was.
    if (serialised != input.file)
        checkKeptLines(input.file, serialised, context);
    return 0;
}
