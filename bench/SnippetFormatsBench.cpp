/*
 * Times reading and writing a large snippet library in three file formats. Both benchmarks build
 * the same blocks before their timed loop, and the read benchmark also writes its input file
 * there, so a read is measured without the cost of making the file.
 */
#include "data/StarterBlocks.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

using namespace tw;
using namespace tw::snip;

namespace {

constexpr int kSnippets = 10000;

// The starter library over and over, each block with a description of its own.
std::vector<CodeBlock> library()
{
    // The starters must not be empty, since the index below is a remainder by their number, and
    // each needs a description to dereference.
    const std::vector<CodeBlock> starters = starterBlocks();
    std::vector<CodeBlock> blocks;
    blocks.reserve(kSnippets);
    for (int i = 0; i < kSnippets; ++i) {
        CodeBlock block = starters[std::size_t(i) % starters.size()];
        // The index keeps repeated starters apart, as the same block comes round again after
        // starters.size() steps.
        block.description = QStringLiteral("%1 %2").arg(*block.description).arg(i);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void BM_Read(benchmark::State &state, SnippetFormat format)
{
    const QByteArray file = writeSnippets(format, library());
    for (auto _ : state) {
        const ImportedSnippets read = readSnippets(format, file, QStringLiteral("bench"));
        benchmark::DoNotOptimize(read.blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * kSnippets);
    state.SetBytesProcessed(state.iterations() * file.size());
}

void BM_Write(benchmark::State &state, SnippetFormat format)
{
    const std::vector<CodeBlock> blocks = library();
    for (auto _ : state) {
        // A new list for each write, so that notes don't pile up over the iterations.
        std::vector<SkippedSnippet> notes;
        const QByteArray file = writeSnippets(format, blocks, &notes);
        benchmark::DoNotOptimize(file.data());
    }
    // Counts the blocks handed in, whether or not the writer noted some as skipped.
    state.SetItemsProcessed(state.iterations() * kSnippets);
}

} // namespace

BENCHMARK_CAPTURE(BM_Read, twsnip, SnippetFormat::Twsnip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, vscode, SnippetFormat::VsCode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, jetbrains, SnippetFormat::JetBrains)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, twsnip, SnippetFormat::Twsnip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, vscode, SnippetFormat::VsCode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, jetbrains, SnippetFormat::JetBrains)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
