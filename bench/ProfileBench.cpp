#include "platform/profile/IniDocument.h"
#include "platform/profile/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

// A VB.INI of 10,000 lines: many sections of add-ins and options, comments and blank lines,
// with the add-ins section and its key at the very end (the worst case for a scan).
QByteArray largeVbIni()
{
    QByteArray text;
    int line = 0;
    for (int section = 0; line < kLines - 3; ++section) {
        text += "; section " + QByteArray::number(section) + "\r\n[Options" +
                QByteArray::number(section) + "]\r\n";
        line += 2;
        for (int key = 0; key < 20 && line < kLines - 4; ++key, ++line)
            text += "SomeSetting" + QByteArray::number(key) + "=C:\\VB\\SOME\\PATH\\VALUE" +
                    QByteArray::number(key) + "\r\n";
        text += "\r\n";
        ++line;
    }
    text += "[Add-Ins32]\r\nother.Connect=0\r\ntwSnipvault32.twSnip=0\r\n";
    return text;
}

// Points the Windows folder at a temporary VB.INI for the benchmark's lifetime.
class VbIniFixture
{
public:
    VbIniFixture()
    {
        QFile file(m_dir.path() + QStringLiteral("/VB.INI"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark file");
        file.write(largeVbIni());
        qputenv("WINDIR", m_dir.path().toUtf8());
    }
    ~VbIniFixture() { qunsetenv("WINDIR"); }
    VbIniFixture(const VbIniFixture &) = delete;
    VbIniFixture &operator=(const VbIniFixture &) = delete;

private:
    QTemporaryDir m_dir;
};

void BM_ReadKeyOf10000LineVbIni(benchmark::State &state)
{
    const VbIniFixture fixture;
    for (auto _ : state) {
        auto copied = tw::PrivateProfile::getString(u"Add-Ins32", u"twSnipvault32.twSnip",
                                                    u"NotFound", 13, QStringLiteral("VB.INI"));
        benchmark::DoNotOptimize(copied);
    }
}
BENCHMARK(BM_ReadKeyOf10000LineVbIni)->Unit(benchmark::kMicrosecond);

void BM_ReadAbsentKeyOf10000LineVbIni(benchmark::State &state)
{
    const VbIniFixture fixture;
    for (auto _ : state) {
        auto copied = tw::PrivateProfile::getString(u"add-ins32", u"absent.Connect", u"NotFound",
                                                    13, QStringLiteral("VB.INI"));
        benchmark::DoNotOptimize(copied);
    }
}
BENCHMARK(BM_ReadAbsentKeyOf10000LineVbIni)->Unit(benchmark::kMicrosecond);

// The scan alone, the file already in memory.
void BM_LookupIn10000LineDocument(benchmark::State &state)
{
    const tw::IniDocument document(largeVbIni());
    for (auto _ : state) {
        auto value = document.value(u"Add-Ins32", u"twSnipvault32.twSnip");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LookupIn10000LineDocument)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
