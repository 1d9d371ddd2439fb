#include "platform/automation/dbus/ServiceFiles.h"

#include "platform/automation/dbus/BusNames.h"
#include "platform/runtime/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tw::ServiceFiles {

namespace {

// dbus-daemon refuses to read a larger service file.
constexpr qsizetype kMaxFileSize = 128 * 1024;

const QString kServiceSection = QStringLiteral("[D-BUS Service]");

PlatformError invalidArgument(const QString &what)
{
    return PlatformError(Err::InvalidCall,
                         QStringLiteral("Invalid procedure call or argument: %1").arg(what));
}

PlatformError accessError(const QString &what, const QString &path, const QString &reason)
{
    return PlatformError(Err::PathFileAccess,
                         QStringLiteral("Cannot %1 '%2': %3").arg(what, path, reason));
}

// An absolute folder from the environment, or nothing when the variable is unset, empty or
// relative: the XDG rules ignore a relative path.
QString absoluteVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

// Characters that mean nothing to dbus-daemon's command-line parser.
bool isPlain(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"_-./=:,+@").contains(c);
}

// One word of Exec as dbus-daemon splits the line: plain words as they are, others in single
// quotes, inside which nothing is special; a single quote itself ends the quotes, follows
// escaped and opens them again.
QString execWord(const QString &word)
{
    if (!word.isEmpty() && std::all_of(word.cbegin(), word.cend(), isPlain))
        return word;
    QString quoted = QStringLiteral("'");
    for (QChar c : word) {
        if (c == u'\'')
            quoted += QStringLiteral("'\\''");
        else
            quoted += c;
    }
    return quoted + u'\'';
}

// The key file around Exec has escapes of its own: a backslash must be doubled, and a line end or
// tab inside a value is written as an escape, since the line would end there.
QString keyFileValue(const QString &value)
{
    QString escaped;
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void checkCarriable(const QString &text, const QString &what)
{
    if (text.contains(QChar(0)))
        throw invalidArgument(QStringLiteral("%1 contains a NUL character, which a D-Bus service "
                                             "file cannot carry")
                                  .arg(what));
    // UTF-8 is what dbus-daemon reads; text that does not survive it would start another program.
    if (QString::fromUtf8(text.toUtf8()) != text)
        throw invalidArgument(QStringLiteral("%1 is not valid Unicode").arg(what));
}

void checkBusName(const QString &busName)
{
    // Only a well-known name can be activated; a unique name (":1.42") belongs to a connection.
    if (!isValidBusName(busName) || busName.startsWith(u':'))
        throw invalidArgument(
            QStringLiteral("\"%1\" is not a well-known D-Bus bus name").arg(busName));
}

void makeFolder(const QString &path)
{
    std::error_code error;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw accessError(QStringLiteral("create the D-Bus service folder"), path,
                          QString::fromLocal8Bit(error.message().c_str()));
}

} // namespace

QString folder()
{
    QString dataHome = absoluteVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        const QString home = absoluteVariable("HOME");
        if (home.isEmpty())
            throw PlatformError(Err::PathNotFound,
                                QStringLiteral("Path not found: neither XDG_DATA_HOME nor HOME "
                                               "names an absolute folder for the D-Bus service "
                                               "files"));
        dataHome = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(dataHome + QStringLiteral("/dbus-1/services"));
}

QString filePath(const QString &busName)
{
    checkBusName(busName);
    return folder() + u'/' + busName + QStringLiteral(".service");
}

QByteArray serviceFileText(const QString &busName, const QString &executable,
                           const QStringList &arguments)
{
    checkBusName(busName);
    if (executable.isEmpty())
        throw invalidArgument(QStringLiteral("no program to start for %1").arg(busName));
    QStringList words{QFileInfo(executable).absoluteFilePath()};
    words += arguments;
    for (qsizetype i = 0; i < words.size(); ++i)
        checkCarriable(words[i], i == 0 ? QStringLiteral("the program's path")
                                        : QStringLiteral("argument %1").arg(i));

    QStringList exec;
    for (const QString &word : std::as_const(words))
        exec.append(execWord(word));
    const QByteArray text = (kServiceSection + QStringLiteral("\nName=") + busName +
                             QStringLiteral("\nExec=") + keyFileValue(exec.join(u' ')) + u'\n')
                                .toUtf8();
    if (text.size() > kMaxFileSize)
        throw invalidArgument(QStringLiteral("the service file for %1 would be longer than the "
                                             "%2 bytes that dbus-daemon reads")
                                  .arg(busName)
                                  .arg(kMaxFileSize));
    return text;
}

QString writeServiceFile(const QString &busName, const QString &executable,
                         const QStringList &arguments)
{
    const QByteArray text = serviceFileText(busName, executable, arguments);
    const QString path = filePath(busName);
    makeFolder(QFileInfo(path).path());

    const QString what = QStringLiteral("write the D-Bus service file");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw accessError(what, path, file.errorString());
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw accessError(what, path, reason);
    }
    if (!file.commit())
        throw accessError(what, path, file.errorString());
    return path;
}

bool removeServiceFile(const QString &busName)
{
    const QString path = filePath(busName);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    QFile file(path);
    if (!file.remove())
        throw accessError(QStringLiteral("remove the D-Bus service file"), path,
                          file.errorString());
    return true;
}

} // namespace tw::ServiceFiles
