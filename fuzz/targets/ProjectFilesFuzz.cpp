// The readers of a project's files, all on the same bytes: the project file (.vbp), a
// component file (.bas, .cls, .frm: byte order mark, header, code in its encoding and line
// ends), the header's length and the end of the declarations section.
//
// Invariants: the readers answer without fault; the header ends at a line start within the
// file and the declarations section at a line start within the code; an unchanged component is
// written back byte for byte; after an insertion after the declarations the saved bytes are the
// old bytes with one block added, the line of the file that the component names for it holds
// the block's first line, and reading them again shows the code the editor showed.

#include "FuzzCheck.h"

#include "platform/ide/source/ComponentHeader.h"
#include "platform/ide/source/DeclarationsSection.h"
#include "platform/ide/source/SourceCodec.h"
#include "platform/ide/source/SourceComponent.h"
#include "platform/ide/source/VbpFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QGuiApplication>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

using namespace tw;
using namespace tw::vbsource;

namespace {

// A block as the add-in inserts one: plain text in the editor's line ends.
const QString kInserted = QStringLiteral("Private Sub FuzzInserted()\n    x = 1\nEnd Sub\n");

void checkProjectFile(const QByteArray &bytes)
{
    const VbpFile file = VbpFile::parse(bytes);
    for (const VbpFile::Entry &entry : file.components()) {
        fuzz::check(!entry.relativePath.contains(u'\\'), "component paths use \"/\"",
                    entry.relativePath);
        fuzz::check(!entry.name.contains(u';'), "a component name ends before \";\"", entry.name);
    }
}

void checkHeader(const QByteArray &bytes)
{
    const qsizetype length = vbsource::ComponentHeader::length(bytes);
    fuzz::check(length >= 0 && length <= bytes.size(), "the header lies within the file",
                QString::number(length));
    fuzz::check(length == 0 || length == bytes.size() || bytes[length - 1] == '\n' ||
                    bytes[length - 1] == '\r',
                "the header ends after a line end", QString::number(length));
    (void)vbsource::ComponentHeader::componentName(QByteArrayView(bytes).first(length));
}

void checkDeclarations(const QString &code)
{
    const qsizetype end = vbsource::DeclarationsSection::end(code);
    fuzz::check(end >= 0 && end <= code.size(), "the declarations lie within the code",
                QString::number(end));
    fuzz::check(end == 0 || end == code.size() || code[end - 1] == u'\n',
                "the declarations end at a line start", QString::number(end));
}

bool startsLine(const QByteArray &bytes, qsizetype at)
{
    // The file's own byte order mark stands before its first line.
    if (at == 0 || at == bytes.size() || bytes[at - 1] == '\n' ||
        (at == 3 && bytes.startsWith("\xEF\xBB\xBF")))
        return true;
    return bytes[at - 1] == '\r' && bytes[at] != '\n';
}

// `after` is `before` with the inserted block added at a line start (or at the end, after a
// line end of its own): every other byte, line ends included, is kept as it was.
void checkOneBlockAdded(const QByteArray &before, const QByteArray &after)
{
    fuzz::check(after.size() > before.size(), "an insertion adds bytes",
                QStringLiteral("%1 bytes before, %2 after").arg(before.size()).arg(after.size()));
    qsizetype prefix = 0;
    while (prefix < before.size() && before[prefix] == after[prefix])
        ++prefix;
    // Not bounded by the prefix: the block may go anywhere both allow.
    qsizetype suffix = 0;
    while (suffix < before.size() &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString context = QStringLiteral("before: \"%1\"\nafter: \"%2\"")
                                .arg(fuzz::visible(before, 400), fuzz::visible(after, 400));
    fuzz::check(prefix + suffix >= before.size(),
                "an insertion keeps every byte of the code as it was",
                context + QStringLiteral("\nfirst difference at byte %1").arg(prefix));
    // Where equal bytes around the block leave a choice, one place must fit.
    const qsizetype added = after.size() - before.size();
    for (qsizetype at = before.size() - suffix; at <= prefix; ++at) {
        const QString block =
            vbsource::SourceCodec::toEditorLineEnds(QString::fromLatin1(after.sliced(at, added)));
        if (startsLine(before, at) &&
            (block == kInserted || block == QLatin1Char('\n') + kInserted))
            return;
    }
    fuzz::fail("the inserted block goes in whole at a line start, the line ends kept", context);
}

// Line `line` (from 1, at CR LF, LF and CR) of the saved file is the inserted block's first.
void checkFileLine(const QByteArray &saved, int line)
{
    const QString lines = vbsource::SourceCodec::toEditorLineEnds(QString::fromLatin1(saved));
    const QList<QStringView> split = QStringView(lines).split(u'\n');
    const QString first = kInserted.first(kInserted.indexOf(u'\n'));
    const bool found = line >= 1 && line <= split.size() &&
                       (split[line - 1] == first ||
                        (line == 1 && split[0] == QStringLiteral("\u00EF\u00BB\u00BF") + first));
    fuzz::check(found, "the file line of the insertion holds the block's first line",
                QStringLiteral("line %1 of \"%2\"").arg(line).arg(fuzz::visible(saved, 400)));
}

void checkComponent(const QByteArray &bytes)
{
    vbsource::SourceComponent component(vbsource::ComponentKind::Module,
                                        QStringLiteral("Fuzz.bas"));
    component.setFileBytes(bytes);
    (void)component.name();
    const QString code = component.code();
    checkDeclarations(code);

    QString reason;
    const std::optional<QByteArray> unchanged = component.fileBytes(&reason);
    fuzz::check(unchanged == bytes, "an unchanged component is written back byte for byte", reason);

    const qsizetype position = component.insertAfterDeclarations(kInserted);
    const QString shown = component.code();
    fuzz::check(position >= 0 && position <= shown.size(), "the insertion lands within the code",
                QString::number(position));
    fuzz::check(QStringView(shown).sliced(position).startsWith(kInserted.chopped(1)),
                "the inserted block shows in the code where the insertion says",
                QString::number(position));
    const std::optional<QByteArray> saved = component.fileBytes(&reason);
    fuzz::check(saved.has_value(), "plain ASCII can be saved in any component's encoding", reason);
    checkOneBlockAdded(bytes, *saved);
    checkFileLine(*saved, component.fileLine(position));

    vbsource::SourceComponent reopened(vbsource::ComponentKind::Module, QStringLiteral("Fuzz.bas"));
    reopened.setFileBytes(*saved);
    fuzz::check(reopened.code() == shown, "the saved component reads back as the editor showed it",
                QStringLiteral("shown: \"%1\"\nread back: \"%2\"")
                    .arg(fuzz::visible(shown, 400), fuzz::visible(reopened.code(), 400)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkProjectFile(bytes);
    checkHeader(bytes);
    checkComponent(bytes);
    return 0;
}
