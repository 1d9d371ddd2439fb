#include "tools/twsnip/BlockDigests.h"

#include <QCryptographicHash>

#include <cstring>

namespace tw::snip {

namespace {

// A field in a form that no other field gives: Null apart from "", and its length first so that
// no text runs into the next field.
void addField(QCryptographicHash &hash, const CodeBlock::Text &text)
{
    const char kind = text ? '\1' : '\0';
    hash.addData(QByteArrayView(&kind, 1));
    if (!text)
        return;
    const qint64 size = text->size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(text->constData()),
                                text->size() * qsizetype(sizeof(QChar))));
}

} // namespace

BlockDigests::Digest BlockDigests::digestOf(const CodeBlock &block)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addField(hash, block.description);
    addField(hash, block.code);
    const QByteArray result = hash.result();
    Digest digest{};
    std::memcpy(digest.data(), result.constData(), sizeof digest);
    return digest;
}

bool BlockDigests::add(const CodeBlock &block)
{
    return m_digests.insert(digestOf(block)).second;
}

bool BlockDigests::contains(const CodeBlock &block) const
{
    return m_digests.contains(digestOf(block));
}

} // namespace tw::snip
