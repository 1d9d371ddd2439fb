#include "platform/ide/source/ComponentHeader.h"

namespace tw::vbsource {

namespace {

struct Line
{
    QByteArrayView text; // without its line end
    qsizetype next = 0;  // offset of the following line
};

Line lineAt(QByteArrayView bytes, qsizetype offset)
{
    qsizetype end = offset;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    qsizetype next = end;
    if (next < bytes.size() && bytes[next] == '\r')
        ++next;
    if (next < bytes.size() && bytes[next] == '\n' && (next == end || bytes[next - 1] == '\r'))
        ++next;
    return {bytes.sliced(offset, end - offset), next};
}

// The first word of a line, compared without regard to case.
bool startsWithWord(QByteArrayView line, QByteArrayView word)
{
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.size() < word.size() ||
        trimmed.first(word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return trimmed.size() == word.size() || trimmed[word.size()] == ' ' ||
           trimmed[word.size()] == '\t';
}

bool isWord(QByteArrayView line, QByteArrayView word)
{
    return line.trimmed().compare(word, Qt::CaseInsensitive) == 0;
}

// Whether a line can stand inside a description block: a nested block's "Begin" or "End", a
// property group's "BeginProperty" or "EndProperty", a blank line, or a property "Name = value"
// whose name is one word (dotted or indexed, as "_ExtentX" or "Column(1).Width").
bool continuesDescription(QByteArrayView line)
{
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.isEmpty() || startsWithWord(trimmed, "Begin") || isWord(trimmed, "End") ||
        startsWithWord(trimmed, "BeginProperty") || isWord(trimmed, "EndProperty"))
        return true;
    const qsizetype eq = trimmed.indexOf('=');
    const QByteArrayView name = eq < 0 ? QByteArrayView() : trimmed.first(eq).trimmed();
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool wordChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '(' ||
                              c == ')';
        if (!wordChar)
            return false;
    }
    return true;
}

struct Scan
{
    qsizetype length = 0;
    qsizetype openBlock = -1; // offset of the outermost "Begin" still open at the end, if any
};

Scan scan(QByteArrayView bytes)
{
    Scan result;
    qsizetype offset = 0;
    int depth = 0;
    bool attributes = false;
    // Where the open block's description first could not go on: a block that never ends
    // (a damaged or cut file) ends there, so the code after it is still shown and kept as code.
    qsizetype firstForeign = -1;
    while (offset < bytes.size()) {
        const Line line = lineAt(bytes, offset);
        if (depth > 0) {
            if (startsWithWord(line.text, "Begin"))
                ++depth;
            else if (isWord(line.text, "End"))
                --depth;
            else if (firstForeign < 0 && !continuesDescription(line.text))
                firstForeign = offset;
            if (depth == 0) {
                result.openBlock = -1;
                firstForeign = -1;
            }
        } else if (startsWithWord(line.text, "Attribute")) {
            attributes = true;
        } else if (attributes) {
            break;
        } else if (startsWithWord(line.text, "Begin")) {
            depth = 1;
            result.openBlock = offset;
        } else if (!startsWithWord(line.text, "VERSION") && !startsWithWord(line.text, "Object")) {
            break;
        }
        offset = line.next;
    }
    result.length = depth > 0 && firstForeign >= 0 ? firstForeign : offset;
    return result;
}

} // namespace

qsizetype ComponentHeader::length(QByteArrayView bytes)
{
    return scan(bytes).length;
}

int ComponentHeader::unendedBlockLine(QByteArrayView header)
{
    const qsizetype open = scan(header).openBlock;
    if (open < 0)
        return 0;
    int line = 1;
    for (qsizetype offset = 0; offset < open;) {
        offset = lineAt(header, offset).next;
        ++line;
    }
    return line;
}

QString ComponentHeader::componentName(QByteArrayView header)
{
    qsizetype offset = 0;
    while (offset < header.size()) {
        const Line line = lineAt(header, offset);
        offset = line.next;
        if (!startsWithWord(line.text, "Attribute"))
            continue;
        QByteArrayView rest = line.text.trimmed().sliced(9).trimmed();
        const qsizetype eq = rest.indexOf('=');
        if (eq < 0 || rest.first(eq).trimmed().compare("VB_Name", Qt::CaseInsensitive) != 0)
            continue;
        QByteArrayView value = rest.sliced(eq + 1).trimmed();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.sliced(1, value.size() - 2);
        return QString::fromLatin1(value);
    }
    return {};
}

} // namespace tw::vbsource
