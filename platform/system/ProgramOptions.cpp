#include "platform/system/ProgramOptions.h"

#include <cstdio>
#include <cstring>

namespace tw {

namespace {

bool writeOut(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// Qt's options that take a value in the next word, and those that stand alone (QGuiApplication
// and QApplication); Qt accepts each with one dash or two, and -style and -stylesheet also as
// "-style=NAME".
constexpr const char *kQtValueOptions[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowtitle",
    "title",
    "qwindowicon",
    "icon",
    "session",
    "display",
    "name",
    "style",
    "stylesheet",
};
constexpr const char *kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its dashes, or null for a word that is no option.
const char *optionName(const char *word)
{
    if (word[0] != '-' || word[1] == '\0')
        return nullptr;
    return word[1] == '-' ? word + 2 : word + 1;
}

} // namespace

std::optional<int> ProgramOptions::answer(const char *argument) const
{
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
        return writeOut(QByteArray(m_help)) ? 0 : 1;
    if (std::strcmp(argument, "--version") == 0)
        return writeOut(versionLine().toLocal8Bit() + '\n') ? 0 : 1;
    return std::nullopt;
}

int ProgramOptions::usageError(const QString &message) const
{
    std::fprintf(stderr, "%s: %s\nSee '%s --help'.\n", m_program, qPrintable(message), m_program);
    return 2;
}

int ProgramOptions::unknownOption(const char *option) const
{
    return usageError(QStringLiteral("unknown option '%1'").arg(QString::fromLocal8Bit(option)));
}

QString ProgramOptions::versionLine() const
{
    return QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(m_program), version());
}

QString ProgramOptions::version()
{
    return QStringLiteral(TW_VERSION);
}

int qtOptionWords(int argc, char **argv, int index)
{
    const char *name = optionName(argv[index]);
    if (name == nullptr)
        return 0;
    for (const char *flag : kQtFlagOptions) {
        if (std::strcmp(name, flag) == 0)
            return 1;
    }
    for (const char *valued : kQtValueOptions) {
        const std::size_t length = std::strlen(valued);
        if (std::strncmp(name, valued, length) != 0)
            continue;
        if (name[length] == '=' && std::strncmp(name, "style", 5) == 0) // "-style=fusion"
            return 1;
        if (name[length] == '\0')
            return index + 1 < argc ? 2 : 1;
    }
    return 0;
}

QByteArray qtPlatformOption(int argc, char **argv)
{
    QByteArray platform;
    for (int i = 1; i < argc;) {
        const int words = qtOptionWords(argc, argv, i);
        if (words == 0) {
            ++i;
            continue;
        }
        const char *name = optionName(argv[i]);
        if (words == 2 && std::strcmp(name, "platform") == 0)
            platform = argv[i + 1];
        i += words;
    }
    return platform;
}

} // namespace tw
