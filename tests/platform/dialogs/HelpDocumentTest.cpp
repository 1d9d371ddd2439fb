/*
 * Checks the path from help text to topics at two levels: parse is fed strings directly, while
 * HelpFile reads from disk and puts the file's path around whatever went wrong. Both give a
 * variant that holds either the document or a message as a QString, so each test asserts the
 * alternative before it relies on the value. The last test sends the help file named by
 * TW_HELP_FILE_SOURCE through the same reader and checks its topics and links.
 */
#include "platform/dialogs/HelpDocument.h"
#include "platform/dialogs/HelpFile.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(HelpDocumentTest, TopicsAreTheSectionsAfterTheirHeaders)
{
    // The sample mixes both kinds of line end, a blank line between topics and extra spaces around
    // a title. None of these may reach the parsed titles and bodies, and the text before the first
    // header belongs to no topic.
    const auto parsed =
        HelpDocument::parse(QStringLiteral("comment before the first topic\r\n"
                                           "[0] Contents\r\n"
                                           "<p>See <a href=\"topic:7\">seven</a></p>\r\n"
                                           "\r\n"
                                           "[7]   Seven  \n"
                                           "line one\n"
                                           "[not a header]\n"));
    ASSERT_TRUE(std::holds_alternative<HelpDocument>(parsed));
    const HelpDocument &doc = std::get<HelpDocument>(parsed);
    ASSERT_EQ(doc.topics().size(), 2u);
    EXPECT_EQ(doc.contents().title, "Contents");
    EXPECT_EQ(doc.contents().body, "<p>See <a href=\"topic:7\">seven</a></p>");
    ASSERT_NE(doc.topic(7), nullptr);
    EXPECT_EQ(doc.topic(7)->title, "Seven");
    // A bracketed line without a number stays body text, and the line end that closes the file is
    // trimmed.
    EXPECT_EQ(doc.topic(7)->body, "line one\n[not a header]");
    EXPECT_EQ(doc.topic(8), nullptr);
}

TEST(HelpDocumentTest, ADamagedFileSaysWhatIsWrong)
{
    struct Case
    {
        const char *text;
        const char *problem;
    };
    // The third text has a valid topic, so only the lack of topic 0 can fail it. The last one has
    // topic 0, so only the repeated 5 can.
    const Case cases[] = {
        {"", "it holds no help topics"},
        {"just words", "it holds no help topics"},
        {"[1041] Insert Code\nbody", "it has no contents page (topic 0)"},
        {"[0] Contents\n[5] A\n[5] B", "topic 5 appears twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = HelpDocument::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_EQ(std::get<QString>(parsed), c.problem);
    }
}

TEST(HelpDocumentTest, ReadingNamesTheFileThatFailed)
{
    test::TestEnvironment env;
    const QString missing = env.root() + "/none/twsnip.hlp";
    auto read = HelpFile(missing).read();
    ASSERT_TRUE(std::holds_alternative<QString>(read));
    EXPECT_EQ(std::get<QString>(read),
              "Cannot open the help file \"" + missing + "\" (No such file or directory).");

    const QString damaged = env.root() + "/twsnip.hlp";
    test::writeFile(damaged, "no topics here");
    read = HelpFile(damaged).read();
    ASSERT_TRUE(std::holds_alternative<QString>(read));
    // The words after the colon are parse's own message, with a full stop added.
    EXPECT_EQ(std::get<QString>(read),
              "The help file \"" + damaged + "\" is damaged: it holds no help topics.");
}

// The help file that ships beside the executable.
TEST(HelpDocumentTest, TheShippedFileHasEveryDialogsTopicAndNoDeadLink)
{
    const auto read = HelpFile(QStringLiteral(TW_HELP_FILE_SOURCE)).read();
    // The streamed part runs only when the assertion fails; on success std::get<QString> would
    // throw.
    ASSERT_TRUE(std::holds_alternative<HelpDocument>(read))
        << std::get<QString>(read).toStdString();
    const HelpDocument &doc = std::get<HelpDocument>(read);
    const std::pair<int, QString> expected[] = {{0, "Contents"},
                                                {1041, "Insert Code"},
                                                {1042, "Code Pars"},
                                                {1043, "CodeBlocks"},
                                                {1044, "Options"}};
    for (const auto &[context, title] : expected) {
        const HelpTopic *topic = doc.topic(context);
        ASSERT_NE(topic, nullptr) << context;
        EXPECT_EQ(topic->title, title);
        // The floor catches a topic that has its header but hardly any text.
        EXPECT_GT(topic->body.size(), 400) << context;
    }
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    for (const HelpTopic &topic : doc.topics()) {
        for (const QRegularExpressionMatch &m : link.globalMatch(topic.body)) {
            const QString target = m.captured(1);
            ASSERT_TRUE(target.startsWith("topic:")) << target.toStdString();
            // Skips the six characters of the prefix, so "topic:1041" looks up 1041.
            EXPECT_NE(doc.topic(target.mid(6).toInt()), nullptr) << target.toStdString();
        }
    }
}

} // namespace
} // namespace tw
