#pragma once

#include <QString>

#include <vector>

namespace tw::snip::lsp {

// How a client counts a position's character: UTF-16 code units (the protocol's default) or
// UTF-8 bytes.
enum class PositionEncoding { Utf16, Utf8 };

struct Position
{
    qsizetype line = 0;
    qsizetype character = 0;
    friend bool operator==(const Position &, const Position &) = default;
};

// The text of one open document as the client has it, with places in it that follow its edits.
class LspDocument
{
public:
    LspDocument(QString uri, QString text) : m_uri(std::move(uri)), m_text(std::move(text)) {}

    const QString &uri() const noexcept { return m_uri; }
    const QString &text() const noexcept { return m_text; }

    // The offset of `position`; a character past its line's end is the line's end, a line past
    // the last is the text's end (as the protocol asks).
    qsizetype offsetOf(Position position, PositionEncoding encoding) const;
    Position positionOf(qsizetype offset, PositionEncoding encoding) const;

    // The whole text anew: the places are kept where they were, as nothing tells where they went.
    void replaceAll(QString text);
    // Replaces [from, to) with `text`; places after it move with the text around them.
    void replace(qsizetype from, qsizetype to, const QString &text);

    // A place to find again after edits: an index for place().
    std::size_t addPlace(qsizetype offset);
    qsizetype place(std::size_t index) const { return m_places.at(index); }
    void clearPlaces() { m_places.clear(); }
    std::size_t placeCount() const noexcept { return m_places.size(); }

    // The name the module gives itself (Attribute VB_Name = "..."), else the file's base name.
    QString moduleName() const;
    // The document's own line end (its first), "\n" when it has none yet.
    QString lineEnd() const;

private:
    QString m_uri;
    QString m_text;
    std::vector<qsizetype> m_places;
};

} // namespace tw::snip::lsp
