#include "lib/ExpandTabs.h"

#include "lib/CharBlock.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/Qpro32.h"

#include <bit>

namespace tw {

QString ExpandTabs(const QString &text, std::int16_t tabWidth)
{
    const std::int32_t tabs = qpro32::InCount(text, QStringLiteral("\t"));
    if (tabs == 0)
        return text;
    if (tabWidth == 0)
        throw PlatformError(Err::DivisionByZero);
    if (tabWidth < 0)
        throw PlatformError(Err::InvalidCall); // a negative run of spaces
    const std::size_t width = std::size_t(tabWidth);
    const bool widthIsPowerOfTwo = std::has_single_bit(width);

    // One pass that writes each character once. A tab's stop follows its column: the number of
    // characters written since the last line break (CR or LF; CR LF is one break). The break is
    // looked for only in what was written since the previous tab, so each character is looked
    // at once more at most. The expansion ends at the first NUL. Text and spaces are written a
    // block at a time, so the result has room for one block more than the expanded text.
    QString result(text.size() + qsizetype(width - 1) * tabs + CharBlock::kSize, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(result.data());
    char16_t *out = begin;
    const char16_t *lineStart = begin;
    const char16_t *unsearched = begin; // where the search for the last line break resumes
    const CharBlock blanks = CharBlock::filledWith(u' ');
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = in + text.size();
    for (;;) {
        int copied = CharBlock::kSize;
        while (copied == CharBlock::kSize && end - in >= CharBlock::kSize) {
            const CharBlock block(in);
            block.storeTo(out); // what follows a tab or NUL is overwritten later
            copied = block.indexOfEither(u'\t', u'\0');
            in += copied;
            out += copied;
        }
        while (in != end && *in != u'\t' && *in != u'\0')
            *out++ = *in++;
        if (in == end || *in == u'\0')
            break;
        // Most tabs start their line, right after its break.
        if (out != unsearched && (out[-1] == u'\n' || out[-1] == u'\r')) {
            lineStart = out;
        } else {
            const char16_t *const lineBreak = findLastEither(unsearched, out, u'\r', u'\n', begin);
            if (lineBreak != out)
                lineStart = lineBreak + 1;
        }
        const std::size_t offset = std::size_t(out - lineStart);
        const std::size_t column = widthIsPowerOfTwo ? offset & (width - 1) : offset % width;
        // Whole blocks of spaces, like the text: cheaper than a loop of varying length.
        const std::size_t spaces = width - column;
        for (std::size_t written = 0; written < spaces; written += CharBlock::kSize)
            blanks.storeTo(out + written);
        out += spaces;
        unsearched = out;
        ++in;
    }
    result.truncate(out - begin);
    return result;
}

} // namespace tw
