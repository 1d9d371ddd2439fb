#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tw::test {

TestEnvironment::TestEnvironment()
{
    EXPECT_TRUE(m_dir.isValid());
    QDir(root()).mkpath(QStringLiteral("config"));
    QDir(root()).mkpath(QStringLiteral("tmp"));
    set("XDG_CONFIG_HOME", configHome());
    set("WINDIR", std::nullopt);
    set("TEMP", std::nullopt);
    set("TMP", std::nullopt);
    set("TMPDIR", tempFolder());
    // Registration writes D-Bus service files there. Under a private bus of the test's own the
    // bus reads them from the folder it was started with, which stays.
    if (qEnvironmentVariable("TW_TEST_PRIVATE_BUS") != QLatin1String("1"))
        set("XDG_DATA_HOME", root() + QStringLiteral("/data"));
}

TestEnvironment::~TestEnvironment()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TestEnvironment::configHome() const
{
    return root() + QStringLiteral("/config");
}

QString TestEnvironment::windowsFolder() const
{
    return configHome() + QStringLiteral("/vb4");
}

QString TestEnvironment::tempFolder() const
{
    return root() + QStringLiteral("/tmp");
}

void TestEnvironment::set(const char *name, const std::optional<QString> &value)
{
    const QByteArray key(name);
    if (m_saved.find(key) == m_saved.end()) {
        m_saved[key] =
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    if (value)
        qputenv(name, value->toUtf8());
    else
        qunsetenv(name);
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<cannot read %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

} // namespace tw::test
