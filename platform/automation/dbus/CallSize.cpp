/*
 * Measures the text in a list of variants as UTF-8 without converting it, and refuses a list over
 * the limit. Only String values count; other types add nothing. A total exactly at the limit
 * passes.
 */
#include "platform/automation/dbus/CallSize.h"

#include "platform/runtime/PlatformError.h"

namespace tw {

namespace {

std::int64_t utf8Bytes(const QString &text)
{
    std::int64_t bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // A surrogate pair is two UTF-16 units but four UTF-8 bytes, so the low half is
            // skipped. An unpaired surrogate falls to the three-byte case, the size of the
            // replacement character.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

} // namespace

std::int64_t textBytes(const std::vector<Variant> &values)
{
    std::int64_t bytes = 0;
    for (const Variant &value : values) {
        if (value.type() == Variant::Type::String)
            bytes += utf8Bytes(value.toText());
    }
    return bytes;
}

void checkCallSize(const std::vector<Variant> &values, const QString &what)
{
    const std::int64_t bytes = textBytes(values);
    if (bytes > kMaxCallTextBytes)
        throw PlatformError(
            Err::InvalidCall,
            QStringLiteral("%1 (%2 carries %3 bytes of text; a call may carry at most %4 bytes, "
                           "32 MiB)")
                .arg(PlatformError::standardDescription(Err::InvalidCall), what)
                .arg(bytes)
                .arg(kMaxCallTextBytes));
}

} // namespace tw
