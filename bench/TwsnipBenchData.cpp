// The inputs of bench/twsnip.sh, made fast and the same on every run:
//   tw_twsnip_bench_data library FOLDER COUNT   a code block library FOLDER/twsnip32.mdb of COUNT
//                                               blocks (0: an empty library), through the system's
//                                               own table definition and row mapping
//   tw_twsnip_bench_data vscode FILE COUNT      a VS Code .code-snippets file of COUNT snippets
//   tw_twsnip_bench_data vscode-lean FILE COUNT a VS Code file of COUNT one-line snippets of
//                                               about 50 bytes each that import without a loss
//                                               (1,000,000: a file of about 50 MB)
// Both refuse to overwrite a file, so that a typo never replaces a user's library.
#include "BenchLibrary.h"
#include "RealisticBlocks.h"

#include "data/CodeBlock.h"
#include "data/DatabaseLocation.h"
#include "platform/runtime/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <cstring>

using namespace tw;

namespace {

// A VS Code snippet: a prefix, a body of lines with tab stops and placeholders, a description.
QJsonObject vscodeSnippet(int n)
{
    const QString name = QStringLiteral("Name %1").arg(n);
    return {{QStringLiteral("prefix"), QStringLiteral("p%1").arg(n)},
            {QStringLiteral("body"),
             QJsonArray{QStringLiteral("Public Sub ${1:DoWork%1}()").arg(n),
                        QStringLiteral("\tDim ${2:name} As ${3:String}"),
                        QStringLiteral("\t${2:name} = $4"),
                        QStringLiteral("\tDebug.Print \"${1:DoWork%1}: \" & ${2:name}").arg(n),
                        QStringLiteral("\t$0"), QStringLiteral("End Sub")}},
            {QStringLiteral("description"),
             QStringLiteral("%1: a Sub that prints a value, snippet %2").arg(name).arg(n)}};
}

int usage()
{
    std::fputs("Usage: tw_twsnip_bench_data library FOLDER COUNT\n"
               "       tw_twsnip_bench_data vscode FILE COUNT\n"
               "       tw_twsnip_bench_data vscode-lean FILE COUNT\n",
               stderr);
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "tw_twsnip_bench_data: %s\n", qPrintable(text));
    return 1;
}

int makeLibrary(const QString &folderArgument, int count)
{
    const QString path = DatabaseLocation::databasePath(QDir(folderArgument).absolutePath() + u'/');
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already").arg(path));
    try {
        bench::createLibrary(path, count, bench::realisticBlock);
    } catch (...) {
        return fail(caughtError().description());
    }
    return 0;
}

int makeVscodeFile(const QString &path, int count)
{
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already").arg(path));
    QJsonObject snippets;
    for (int n = 1; n <= count; ++n)
        snippets.insert(QStringLiteral("Name %1").arg(n), vscodeSnippet(n));
    const QByteArray text = QJsonDocument(snippets).toJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return 0;
}

// Written as it is made: a file of a million snippets is never held whole, here or in a JSON
// object.
int makeLeanVscodeFile(const QString &path, int count)
{
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QByteArray chunk = "{\n";
    for (int n = 1; n <= count; ++n) {
        const QByteArray number = QByteArray::number(n);
        chunk += "\"P" + number + "\":{\"prefix\":\"p" + number + "\",\"body\":\"Beep ${1:x}\"}" +
                 (n < count ? ",\n" : "\n");
        if (chunk.size() > (1 << 20) || n == count) {
            if (file.write(chunk) != chunk.size())
                return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
            chunk.clear();
        }
    }
    chunk += "}\n";
    if (file.write(chunk) != chunk.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    if (argc != 4)
        return usage();
    bool ok = false;
    const int count = QString::fromLocal8Bit(argv[3]).toInt(&ok);
    if (!ok || count < 0)
        return usage();
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "library") == 0)
        return makeLibrary(target, count);
    if (std::strcmp(argv[1], "vscode") == 0)
        return makeVscodeFile(target, count);
    if (std::strcmp(argv[1], "vscode-lean") == 0)
        return makeLeanVscodeFile(target, count);
    return usage();
}
