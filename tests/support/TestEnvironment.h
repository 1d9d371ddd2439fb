#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace tw::test {

// Points every per-user folder the system reads (XDG_CONFIG_HOME, XDG_DATA_HOME, WINDIR, TEMP,
// TMPDIR) into a fresh temporary directory for the lifetime of the object and restores the old
// values after.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString root() const { return m_dir.path(); }
    QString configHome() const;    // $XDG_CONFIG_HOME
    QString windowsFolder() const; // where VB.INI resolves
    QString tempFolder() const;    // $TMPDIR

    // Sets or (with std::nullopt) unsets a variable, restored at destruction.
    void set(const char *name, const std::optional<QString> &value);

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

QString readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace tw::test
