#include "insert/basLib.h"
#include "lib/ExpandTabs.h"
#include "platform/system/Qpro32.h"
#include "template/TemplateText.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <array>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace tw;

namespace {

constexpr qsizetype kLongest = 32767;

// A template of `size` characters: lines of code with one placeholder and two indentation
// marks each, in proportion to the size (1,000 and 2,000 at the longest), then plain text.
QString makeTemplate(qsizetype size)
{
    const qsizetype placeholders = size * 1000 / kLongest;
    const QString unit = QStringLiteral("@If <#1#> Then\r\n@x = 1 ' ");
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < placeholders; ++i)
        text += unit;
    text += QString(size - text.size(), u'a');
    text.truncate(size);
    return text;
}

// A template of `size` characters with the lines of makeTemplate, but no placeholder and no
// indentation mark: what the insertion must at least read.
QString makePlainTemplate(qsizetype size)
{
    const QString unit = QStringLiteral("    If bReady Then\r\n    x = 1 ' ");
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    text.truncate(size);
    return text;
}

const std::array<Variant, 9> kValues = {
    Variant(QStringLiteral("bReady")),
    Variant(QStringLiteral("Long")),
    Variant::null(),
    Variant(QStringLiteral("p4")),
    Variant(QStringLiteral("p5")),
    Variant(QStringLiteral("p6")),
    Variant(QStringLiteral("p7")),
    Variant(QStringLiteral("p8")),
    Variant(QStringLiteral("modMain")),
};

// What the insertion does to a template: fill, turn "@" into tabs, expand the tabs.
QString process(const QString &tmpl)
{
    QString text = basLib::FillPlaceholders(tmpl, kValues);
    qpro32::ReplaceChar(text, u'@', u'\t');
    return ExpandTabs(text, 4);
}

void BM_PlainCopy(benchmark::State &state)
{
    const QString tmpl = makeTemplate(state.range(0));
    for (auto _ : state) {
        QString copy = tmpl;
        copy.detach();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_Memcpy(benchmark::State &state)
{
    const QString tmpl = makeTemplate(state.range(0));
    QString copy(tmpl.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), tmpl.constData(), size_t(tmpl.size()) * sizeof(QChar));
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

void BM_FillPlaceholders(benchmark::State &state)
{
    const QString tmpl = makeTemplate(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(basLib::FillPlaceholders(tmpl, kValues));
    state.SetComplexityN(state.range(0));
}

void BM_ReplaceChar(benchmark::State &state)
{
    const QString tmpl = makeTemplate(state.range(0));
    for (auto _ : state) {
        QString text = tmpl;
        qpro32::ReplaceChar(text, u'@', u'\t');
        benchmark::DoNotOptimize(text.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ExpandTabs(benchmark::State &state)
{
    QString text = makeTemplate(state.range(0));
    qpro32::ReplaceChar(text, u'@', u'\t');
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpandTabs(text, 4));
    state.SetComplexityN(state.range(0));
}

void BM_Process(benchmark::State &state)
{
    const QString tmpl = makeTemplate(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(process(tmpl));
    state.SetComplexityN(state.range(0));
}

// The road side by side on the longest template, with markers (argument 1) and without (0):
// a plain copy of the template, the three steps with a copy each, the one pass.
QString roadTemplate(const benchmark::State &state)
{
    return state.range(0) != 0 ? makeTemplate(kLongest) : makePlainTemplate(kLongest);
}

void BM_Road_PlainCopy(benchmark::State &state)
{
    const QString tmpl = roadTemplate(state);
    for (auto _ : state) {
        QString copy = tmpl;
        copy.detach();
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_Road_ThreePasses(benchmark::State &state)
{
    const QString tmpl = roadTemplate(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(process(tmpl));
}

void BM_Road_OnePass(benchmark::State &state)
{
    const QString tmpl = roadTemplate(state);
    if (TemplateText::expand(tmpl, kValues) != process(tmpl)) {
        state.SkipWithError("the one pass differs from the three steps");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TemplateText::expand(tmpl, kValues));
}

void markers(benchmark::internal::Benchmark *b)
{
    b->ArgName("markers")->Arg(1)->Arg(0);
}

// Tab expansion has no length limit of its own; the longer runs show that it stays linear.
void BM_ExpandTabsLong(benchmark::State &state)
{
    QString text;
    const QString unit = makeTemplate(kLongest);
    while (text.size() < state.range(0))
        text += unit;
    text.truncate(state.range(0));
    qpro32::ReplaceChar(text, u'@', u'\t');
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpandTabs(text, 4));
    state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const qsizetype size : {qsizetype(4096), qsizetype(8192), qsizetype(16384), kLongest})
        b->Arg(size);
    b->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(BM_Road_PlainCopy)->Apply(markers);
BENCHMARK(BM_Road_ThreePasses)->Apply(markers);
BENCHMARK(BM_Road_OnePass)->Apply(markers);
BENCHMARK(BM_PlainCopy)->Apply(sizes);
BENCHMARK(BM_Memcpy)->Apply(sizes);
BENCHMARK(BM_FillPlaceholders)->Apply(sizes);
BENCHMARK(BM_ReplaceChar)->Apply(sizes);
BENCHMARK(BM_ExpandTabs)->Apply(sizes);
BENCHMARK(BM_Process)->Apply(sizes);
BENCHMARK(BM_ExpandTabsLong)
    ->RangeMultiplier(4)
    ->Range(kLongest, 64 * kLongest)
    ->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // glibc hands memory back to the kernel whenever more than 128 KiB lie free at the top of
    // the heap. The longest runs need a little more than that per iteration, so every
    // iteration would pay for fresh pages; a running add-in has a settled heap, so keep it.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
