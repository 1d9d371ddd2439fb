// A twsnip file of our own: the whole input is the file. The invariants are those of
// SnippetFormatFuzz.h.

#include "SnippetFormatFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tw::fuzz::checkSnippetFile(tw::snip::SnippetFormat::Twsnip, data, size);
    return 0;
}
