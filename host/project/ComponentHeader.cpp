#include "host/project/ComponentHeader.h"

namespace tw::host {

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

} // namespace

qsizetype ComponentHeader::length(QByteArrayView bytes)
{
    qsizetype offset = 0;
    int depth = 0;
    bool attributes = false;
    while (offset < bytes.size()) {
        const Line line = lineAt(bytes, offset);
        if (depth > 0) {
            if (startsWithWord(line.text, "Begin"))
                ++depth;
            else if (isWord(line.text, "End"))
                --depth;
        } else if (startsWithWord(line.text, "Attribute")) {
            attributes = true;
        } else if (attributes) {
            break;
        } else if (startsWithWord(line.text, "Begin")) {
            depth = 1;
        } else if (!startsWithWord(line.text, "VERSION") && !startsWithWord(line.text, "Object")) {
            break;
        }
        offset = line.next;
    }
    return offset;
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

} // namespace tw::host
