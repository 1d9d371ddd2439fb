#pragma once

#include <QString>

#include <variant>
#include <vector>

namespace tw {

// One page of the help file: its context number, the title and the body (an HTML fragment).
struct HelpTopic
{
    int context = 0;
    QString title;
    QString body;
};

// The parsed help file. The format is ours: UTF-8 text in which a line "[<context>] <title>"
// starts a topic and the lines up to the next such line are its body in HTML. Lines before
// the first topic are comments. Topic 0 is the contents page; links between topics are
// written <a href="topic:1041">.
class HelpDocument
{
public:
    static constexpr int kContents = 0;

    // The document, or a sentence that says what is wrong with the text.
    static std::variant<HelpDocument, QString> parse(const QString &text);

    const std::vector<HelpTopic> &topics() const { return m_topics; }
    // The topic with that context number, or nullptr.
    const HelpTopic *topic(int context) const;
    const HelpTopic &contents() const { return *topic(kContents); }

private:
    HelpDocument() = default;
    std::vector<HelpTopic> m_topics;
};

} // namespace tw
