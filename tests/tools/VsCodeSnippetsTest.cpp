// VS Code snippet files: placeholders to our template syntax, the file's JSON with comments,
// skipped snippets and the round trip through an export.
#include "SnippetFormatsTestSupport.h"

#include "data/StarterBlocks.h"
#include "platform/runtime/PlatformError.h"
#include "support/ErrorMatchers.h"
#include "tools/twsnip/formats/VsCodeSnippets.h"

namespace tw::snip {
namespace {

using test::Expected;

// One row of the body table. The name labels a failure, the body goes to vsCodeBlock, and the rest
// is what test::expectBlock compares the resulting block with.
struct BodyCase
{
    const char *name;
    QString body;
    // Filled in the order template code, parameter names, last values, module name, losses; a row
    // stops at the last one it needs. The loss texts here are fragments of the messages, unlike
    // the whole messages that the file tests below compare.
    Expected expected;
};

// An optional without a value. Among the last values it stands for a tab stop that had no default,
// which is not the same as an empty default: "$1" expects Null, while "${1:}" expects an empty
// string. As the fourth member of Expected it means no module name.
const std::optional<QString> Null;

// Passes bodies straight to vsCodeBlock, without any JSON around them, so a doubled backslash in a
// row is C++ escaping alone. Parameters are numbered by first appearance and not by tab stop: in
// "$2 $1 ${2}" tab stop 2 comes first and becomes <#1#>, tab stop 1 becomes <#2#>, and the second
// use of 2 gives <#1#> again.
TEST(VsCodeSnippets, BodiesBecomeTemplates)
{
    // Rows that guard less obvious rules: each leading tab becomes one "@", but a tab after text
    // stays a tab, so "\t\ty\tz" gives "@@y\tz". Parameters stop at <#8#> because <#9#> is the
    // module name, so a ninth tab stop is written out as its text. With 31 openings and a single
    // "}", the brace closes the innermost one, and the other 30 remain as text; 31 also stays
    // below the nesting limit of 32.
    const std::vector<BodyCase> cases{
        {"plain text", QStringLiteral("Debug.Print x"), {QStringLiteral("Debug.Print x")}},
        {"placeholder used twice",
         QStringLiteral("${1:name} = $1"),
         {QStringLiteral("<#1#> = <#1#>"), {QStringLiteral("name")}, {QStringLiteral("name")}}},
        {"numbered in order of first use, no labels",
         QStringLiteral("$2 $1 ${2}"),
         {QStringLiteral("<#1#> <#2#> <#1#>"),
          {QStringLiteral("Parameter 1"), QStringLiteral("Parameter 2")},
          {Null, Null}}},
        {"a later label names the parameter",
         QStringLiteral("${1}x${1:lbl}"),
         {QStringLiteral("<#1#>x<#1#>"), {QStringLiteral("lbl")}, {QStringLiteral("lbl")}}},
        {"empty label",
         QStringLiteral("${1:}"),
         {QStringLiteral("<#1#>"), {QStringLiteral("Parameter 1")}, {QStringLiteral("")}}},
        {"choices keep the first",
         QStringLiteral("As ${1|String,Long|}"),
         {QStringLiteral("As <#1#>"),
          {QStringLiteral("String")},
          {QStringLiteral("String")},
          Null,
          {QStringLiteral("choices String, Long")}}},
        {"final cursor at the end", QStringLiteral("a\n$0\n"), {QStringLiteral("a\r\n\r\n")}},
        {"final cursor elsewhere",
         QStringLiteral("$0b"),
         {QStringLiteral("b"), {}, {}, Null, {QStringLiteral("($0) is not carried")}}},
        {"escapes", QStringLiteral("\\$1 \\} \\\\ \\x {"), {QStringLiteral("$1 } \\ \\x {")}},
        {"lines and leading tabs",
         QStringLiteral("Sub\n\tx\n\t\ty\tz\n  w"),
         {QStringLiteral("Sub\r\n@x\r\n@@y\tz\r\n  w")}},
        {"every line end becomes CR LF",
         QStringLiteral("a\r\nb\rc\nd"),
         {QStringLiteral("a\r\nb\r\nc\r\nd")}},
        {"module name",
         QStringLiteral("' $TM_FILENAME_BASE ${TM_FILENAME_BASE}"),
         {QStringLiteral("' <#9#> <#9#>")}},
        {"module name with a default",
         QStringLiteral("${TM_FILENAME_BASE:Module1}"),
         {QStringLiteral("<#9#>"), {}, {}, QStringLiteral("Module1")}},
        {"a variable VS Code fills in",
         QStringLiteral("' $CURRENT_YEAR"),
         {QStringLiteral("' "), {}, {}, Null, {QStringLiteral("$CURRENT_YEAR is left out")}}},
        {"a variable with a default",
         QStringLiteral("${CLIPBOARD:text}"),
         {QStringLiteral("text"),
          {},
          {},
          Null,
          {QStringLiteral("$CLIPBOARD becomes its default \"text\"")}}},
        {"the line comment",
         QStringLiteral("$LINE_COMMENT x"),
         {QStringLiteral("' x"), {}, {}, Null, {QStringLiteral("$LINE_COMMENT becomes \"'\"")}}},
        {"an unknown variable is a placeholder, as in VS Code",
         QStringLiteral("Dim $count As Long"),
         {QStringLiteral("Dim <#1#> As Long"),
          {QStringLiteral("count")},
          {QStringLiteral("count")}}},
        {"nested placeholders",
         QStringLiteral("${1:foo ${2:bar}} $2"),
         {QStringLiteral("<#1#> <#2#>"),
          {QStringLiteral("foo bar"), QStringLiteral("Parameter 2")},
          {QStringLiteral("foo bar"), Null},
          Null,
          {QStringLiteral("tab stop 2 inside a default is kept as its text \"bar\"")}}},
        {"transformation",
         QStringLiteral("${1/(.*)/${1:/upcase}/g}!"),
         {QStringLiteral("<#1#>!"),
          {QStringLiteral("Parameter 1")},
          {Null},
          Null,
          {QStringLiteral("transformation of tab stop 1")}}},
        {"more than eight tab stops",
         QStringLiteral("$1$2$3$4$5$6$7$8${9:nine}$9"),
         {QStringLiteral("<#1#><#2#><#3#><#4#><#5#><#6#><#7#><#8#>ninenine"),
          {QStringLiteral("Parameter 1"), QStringLiteral("Parameter 2"),
           QStringLiteral("Parameter 3"), QStringLiteral("Parameter 4"),
           QStringLiteral("Parameter 5"), QStringLiteral("Parameter 6"),
           QStringLiteral("Parameter 7"), QStringLiteral("Parameter 8")},
          {Null, Null, Null, Null, Null, Null, Null, Null},
          Null,
          {QStringLiteral("tab stop 9 is kept as its text \"nine\"")}}},
        {"a literal at sign",
         QStringLiteral("mail@example.com"),
         {QStringLiteral("mail@example.com"), {}, {}, Null, {QStringLiteral("\"@\"")}}},
        {"a literal placeholder of ours",
         QStringLiteral("<#1#> ${1:x}"),
         {QStringLiteral("<#1#> <#1#>"),
          {QStringLiteral("x")},
          {QStringLiteral("x")},
          Null,
          {QStringLiteral("\"<#\"")}}},
        {"an at sign in a value",
         QStringLiteral("${1:a@b}"),
         {QStringLiteral("<#1#>"),
          {QStringLiteral("a@b")},
          {QStringLiteral("a@b")},
          Null,
          {QStringLiteral("value \"a@b\" of parameter 1")}}},
        {"an unclosed placeholder is text", QStringLiteral("${1:abc"), {QStringLiteral("${1:abc")}},
        {"unclosed placeholders are text, each tried once",
         QStringLiteral("${1:").repeated(31) + QStringLiteral("x}"),
         {QStringLiteral("${1:").repeated(30) + QStringLiteral("<#1#>"),
          {QStringLiteral("x")},
          {QStringLiteral("x")}}},
        {"a lone dollar is text", QStringLiteral("cost $ ${"), {QStringLiteral("cost $ ${")}},
        {"leading zeros name the same tab stop",
         QStringLiteral("$01 $1"),
         {QStringLiteral("<#1#> <#1#>"), {QStringLiteral("Parameter 1")}, {Null}}},
    };
    for (const BodyCase &c : cases) {
        // The rows share one assertion, so without the trace a failure would not tell which row it
        // came from.
        SCOPED_TRACE(c.name);
        test::expectBlock(vsCodeBlock(c.body, QStringLiteral("Name")), c.expected);
    }
}

// The nesting limit is an error of the whole snippet, not a loss: vsCodeBlock throws
// UnreadableSnippet, and readSnippets turns the same reason into a skipped entry, as the test of
// skipped snippets shows.
TEST(VsCodeSnippets, PlaceholdersNestedTooDeepHaveNoSensibleForm)
{
    // 33 closed placeholders are the first count past the limit of 32. The 3000 openings without a
    // "}" must fail in the same way, although the 31 openings in the table above fall back to
    // text; the limit therefore counts openings that are not closed, too.
    for (const QString &body :
         {QStringLiteral("${1:").repeated(33) + QStringLiteral("}").repeated(33),
          QStringLiteral("${1:").repeated(3000)}) {
        // Caught by hand because the reason is compared as well; EXPECT_THROW would check the type
        // alone. An exception of another type leaves the loop and GoogleTest reports it as a
        // failure.
        try {
            vsCodeBlock(body, QStringLiteral("deep"));
            // Does not end the test, so the second body is still tried. The size identifies the
            // body (165 or 12000 characters) without printing it.
            ADD_FAILURE() << "no error for " << body.size() << " characters";
        } catch (const UnreadableSnippet &unreadable) {
            EXPECT_EQ(unreadable.reason, QStringLiteral("its placeholders nest more than 32 deep"));
        }
    }
}

TEST(VsCodeSnippets, ReadsTheFileWithCommentsTrailingCommasAndBothKindsOfBody)
{
    // Holds a line comment before the object, a block comment before a key, and trailing commas in
    // an array, in a snippet and in the outer object. The body strings contain comment marks that
    // must survive as text. "B one" stands before "A two" so that a reader that sorts the names
    // would fail.
    const QByteArray file = "// snippets\n"
                            "{\n"
                            "  /* the first */ \"B one\": {\"prefix\": \"b\", \"body\": "
                            "[\"http://x /* not a comment */\", \"// nor this\",],},\n"
                            "  \"A two\": {\"body\": \"x\", \"description\": \"Longer text\"},\n"
                            "}\n";
    const ImportedSnippets read =
        readSnippets(SnippetFormat::VsCode, file, QStringLiteral("s.json"));
    // Fatal, because the lines below index both blocks and a shorter result would be read out of
    // bounds.
    ASSERT_EQ(read.blocks.size(), 2u);
    EXPECT_TRUE(read.skipped.empty());
    // File order, not the order of the names.
    EXPECT_EQ(read.blocks[0].origin, QStringLiteral("B one"));
    EXPECT_EQ(read.blocks[0].block.description, QStringLiteral("B one"));
    // The elements of a body array are lines, joined here with CR LF and with none after the last.
    EXPECT_EQ(read.blocks[0].block.code,
              QStringLiteral("http://x /* not a comment */\r\n// nor this"));
    // "b" counts as lost because it differs from "b-one", the prefix an export derives from the
    // name "B one". The second snippet has no prefix and so reports its description alone.
    EXPECT_EQ(read.blocks[0].losses,
              QStringList{QStringLiteral("its prefix \"b\" is not kept: a block has none (an "
                                         "export writes \"b-one\")")});
    EXPECT_EQ(read.blocks[1].block.description, QStringLiteral("A two"));
    EXPECT_EQ(read.blocks[1].losses,
              QStringList{QStringLiteral("its description \"Longer text\" is not kept: the "
                                         "block is described by the snippet's name \"A two\"")});
}

// What a block has no place for is a loss; what an export writes back, or a description that
// is the name, loses nothing.
TEST(VsCodeSnippets, MembersABlockCannotKeepAreLosses)
{
    // The snippet member holds just the object after the name; the loop wraps it as {"Log it":
    // ...}, so the expected prefix in these rows is "log-it".
    struct Case
    {
        const char *name;
        QByteArray snippet;
        QStringList losses;
    };
    // The rows with an empty list matter as much as the others: they pin what must stay silent.
    // "log-it" is no loss, whether given as a string or as an array of one, since an export of
    // "Log it" writes it back. Two prefixes give one message that names both, and a scope that
    // merely includes "vb" among others is still reported.
    const std::vector<Case> cases{
        {"prefixes",
         R"({"prefix": ["log", "dbg"], "body": "x"})",
         {QStringLiteral("its prefix \"log\", \"dbg\" is not kept: a block has none (an export "
                         "writes \"log-it\")")}},
        {"the prefix an export writes", R"({"prefix": "log-it", "body": "x"})", {}},
        {"the prefix as an array of one", R"({"prefix": ["log-it"], "body": "x"})", {}},
        {"a prefix that is no text",
         R"({"prefix": 5, "body": "x"})",
         {QStringLiteral("its \"prefix\" is a number and is not kept")}},
        {"a description",
         R"({"body": "x", "description": "Writes a line to the log"})",
         {QStringLiteral("its description \"Writes a line to the log\" is not kept: the block "
                         "is described by the snippet's name \"Log it\"")}},
        {"the name as description", R"({"body": "x", "description": "Log it"})", {}},
        {"a blank description", R"({"body": "x", "description": " "})", {}},
        {"the scope of Visual Basic", R"({"body": "x", "scope": "vb"})", {}},
        {"another scope",
         R"({"body": "x", "scope": "vb,javascript"})",
         {QStringLiteral("its scope \"vb,javascript\" is not kept: every block is offered for "
                         "Visual Basic")}},
        {"another member",
         R"({"body": "x", "isFileTemplate": true})",
         {QStringLiteral("its \"isFileTemplate\" is not kept: a block has no such field")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedSnippets read = readSnippets(
            SnippetFormat::VsCode, "{\"Log it\": " + c.snippet + "}", QStringLiteral("s.json"));
        ASSERT_EQ(read.blocks.size(), 1u);
        EXPECT_EQ(read.blocks[0].block.description, QStringLiteral("Log it"));
        // Compares the whole list, so an additional message fails a row just as a missing one
        // does.
        EXPECT_EQ(read.blocks[0].losses, c.losses);
    }
}

// A snippet without a name is described by its description, else its prefix, else its first
// line, and says so.
TEST(VsCodeSnippets, ASnippetWithoutANameGetsADescription)
{
    struct Case
    {
        const char *name;
        QByteArray snippet;
        QString description;
        QStringList losses;
    };
    // The rows remove one source after another to show the order of the fallbacks. In the third
    // row the empty first element is passed over, the indentation of the next is trimmed, and the
    // placeholder stays in its raw VS Code form "${1:n}". The first two rows expect one loss each:
    // a description or prefix that became the block's description is not reported as dropped too.
    const std::vector<Case> cases{
        {"its description",
         R"({"body": "x", "description": "Beep twice"})",
         QStringLiteral("Beep twice"),
         {QStringLiteral("it has no name; the block is described as \"Beep twice\"")}},
        {"its prefix",
         R"({"body": "x", "prefix": "beep"})",
         QStringLiteral("beep"),
         {QStringLiteral("it has no name; the block is described as \"beep\"")}},
        {"its first line",
         R"({"body": ["", "  Beep ${1:n}", "Beep"]})",
         QStringLiteral("Beep ${1:n}"),
         {QStringLiteral("it has no name; the block is described as \"Beep ${1:n}\"")}},
        {"nothing at all",
         R"({"body": ""})",
         QStringLiteral("snippet 1"),
         {QStringLiteral("it has no name; the block is described as \"snippet 1\"")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedSnippets read = readSnippets(
            SnippetFormat::VsCode, "{\"\": " + c.snippet + "}", QStringLiteral("s.json"));
        ASSERT_EQ(read.blocks.size(), 1u);
        // The origin comes from the snippet's position, counted from 1, whichever text was chosen
        // as the description.
        EXPECT_EQ(read.blocks[0].origin, QStringLiteral("snippet 1"));
        EXPECT_EQ(read.blocks[0].block.description, c.description);
        EXPECT_EQ(read.blocks[0].losses, c.losses);
    }
}

TEST(VsCodeSnippets, SkipsSnippetsWithoutASensibleFormAndKeepsTheRest)
{
    const QByteArray file = "{\n"
                            "  \"number\": 1,\n"
                            "  \"no body\": {\"prefix\": \"x\"},\n"
                            "  \"bad body\": {\"body\": 5},\n"
                            "  \"bad line\": {\"body\": [\"a\", null]},\n"
                            "  \"twice\": {\"body\": \"first\"},\n"
                            "  \"deep\": {\"body\": \"" +
                            QByteArray("${1:").repeated(40) + QByteArray("}").repeated(40) +
                            "\"},\n"
                            "  \"twice\": {\"body\": \"second\"}\n"
                            "}\n";
    const ImportedSnippets read =
        readSnippets(SnippetFormat::VsCode, file, QStringLiteral("s.json"));
    // Eight entries leave one block. Of the two named "twice" the later one wins, so the code must
    // be "second".
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].block.code, QStringLiteral("second"));
    const std::vector<SkippedSnippet> skipped{
        {QStringLiteral("number"), QStringLiteral("line 2: it is a number, not a snippet object")},
        {QStringLiteral("no body"), QStringLiteral("line 3: it has no \"body\"")},
        {QStringLiteral("bad body"),
         QStringLiteral("line 4: its \"body\" is a number, not a string or an array of lines")},
        {QStringLiteral("bad line"),
         QStringLiteral("line 5: line 2 of its \"body\" is null, not a string")},
        {QStringLiteral("twice"),
         QStringLiteral("line 6: a later snippet of the same name replaces it, as in VS Code")},
        {QStringLiteral("deep"), QStringLiteral("line 7: its placeholders nest more than 32 deep")},
    };
    EXPECT_EQ(read.skipped, skipped);
}

// Here the whole import fails with a PlatformError, in contrast to the test above, where a faulty
// snippet is skipped and its neighbours are kept.
TEST(VsCodeSnippets, AFileNotInTheFormatIsAnErrorNamingTheFileAndLine)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QString message;
    };
    const std::vector<Case> cases{
        {"missing comma", "{\n  \"a\": {\"body\": \"x\"}\n  \"b\": {}\n}",
         QStringLiteral("vb.json, line 3: a \",\" or \"}\" is expected after a member, not "
                        "\"\"b\": {}\"")},
        {"unclosed string", "{\n\"a\": {\"body\": \"x}\n}\n",
         QStringLiteral("vb.json, line 2: a string is never closed")},
        {"unclosed comment", "{\n/* x\n}\n",
         QStringLiteral("vb.json, line 2: a \"/*\" comment is never closed")},
        {"an array", "\n[1, 2]",
         QStringLiteral("vb.json, line 2: a VS Code snippet file is a JSON object of snippets, "
                        "not an array")},
        {"empty", "", QStringLiteral("vb.json, line 1: the file holds no JSON value")},
        {"not UTF-8", "{\n\"a\xff\": 1}", QStringLiteral("vb.json, line 2: the text is not UTF-8")},
        {"too deep", QByteArray("[").repeated(300),
         QStringLiteral("vb.json, line 1: values nest more than 200 levels deep")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda discards the result of readSnippets, since the error is what counts. The name
        // passed here is the one that opens each expected message.
        const std::optional<PlatformError> error = tw::test::errorOf(
            [&] { readSnippets(SnippetFormat::VsCode, c.file, QStringLiteral("vb.json")); });
        // Must come before the error is dereferenced. Being fatal, it also ends the loop, so the
        // rows after a failing one are not run.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::InvalidFileFormat);
        EXPECT_EQ(error->description(), c.message);
    }
}

// The expectations follow the contents of the sample file, which the round trip test below reads
// too; a change to the sample affects both.
TEST(VsCodeSnippets, ReadsAUsersSnippetFile)
{
    const ImportedSnippets read =
        readSnippets(SnippetFormat::VsCode, test::sampleFile(QStringLiteral("vb.code-snippets")),
                     QStringLiteral("vb.code-snippets"));
    ASSERT_EQ(read.blocks.size(), 5u);
    EXPECT_TRUE(read.skipped.empty());
    // The second parameter comes from a choice: of "String, Long, Variant" the first becomes both
    // its name and its value, and the full list survives just in the loss text. Each "@" stands
    // for one leading tab.
    test::expectBlock(
        read.blocks[0],
        {QStringLiteral("Private m<#1#> As <#2#>\r\n\r\nPublic Property Get <#1#>() As <#2#>\r\n"
                        "@<#1#> = m<#1#>\r\nEnd Property\r\n\r\nPublic Property Let <#1#>(ByVal "
                        "vNewValue As <#2#>)\r\n@m<#1#> = vNewValue\r\nEnd Property\r\n"),
         {QStringLiteral("Caption"), QStringLiteral("String")},
         {QStringLiteral("Caption"), QStringLiteral("String")},
         Null,
         {QStringLiteral("choices String, Long, Variant"), QStringLiteral("prefix \"proplet\""),
          QStringLiteral("description \"A property backed by a member variable\"")}});
    // One parameter fills six places, while <#9#> adds nothing to the parameter lists. The line
    // holding a lone "@" keeps its indentation although no text follows it.
    test::expectBlock(
        read.blocks[1],
        {QStringLiteral("Private Sub <#1#>()\r\n@On Error GoTo <#1#>_Error\r\n@\r\n<#1#>_Exit:\r\n"
                        "@Exit Sub\r\n<#1#>_Error:\r\n@MsgBox \"Error in '<#1#>' in module "
                        "'<#9#>'\", vbExclamation\r\n@Resume <#1#>_Exit\r\nEnd Sub"),
         {QStringLiteral("DoWork")},
         {QStringLiteral("DoWork")},
         Null,
         {QStringLiteral("($0) is not carried"), QStringLiteral("prefix \"errh\", \"onerror\"")}});
    test::expectBlock(read.blocks[2], {QStringLiteral("Debug.Print \"<#1#> = \"; <#1#>"),
                                       {QStringLiteral("value")},
                                       {QStringLiteral("value")},
                                       Null,
                                       {QStringLiteral("prefix \"dbg\"")}});
    // "$5" has to arrive as text; read as a tab stop it would have become a placeholder.
    EXPECT_EQ(read.blocks[3].block.code,
              QStringLiteral("' Module: <#9#>\r\n' Written: --\r\n' Costs $5, braces } and a "
                             "backslash \\ stay as they are"));
    EXPECT_EQ(read.blocks[3].losses.size(), 5); // three of the body, the prefix, the description
    // Index 2 is parameter 3, as the names are stored from zero while the placeholders count from
    // one.
    EXPECT_EQ(read.blocks[4].block.parNames[2], QStringLiteral("collection"));
}

// What an import gives, exported and imported again, is the same library.
TEST(VsCodeSnippets, ImportExportImportGivesTheSameLibrary)
{
    // This first import may report losses, as the test above shows; they are not checked here,
    // because the comparison starts from the blocks it yields.
    const ImportedSnippets first =
        readSnippets(SnippetFormat::VsCode, test::sampleFile(QStringLiteral("vb.code-snippets")),
                     QStringLiteral("vb.code-snippets"));
    const std::vector<CodeBlock> blocks = test::blocksOf(first);
    std::vector<SkippedSnippet> notes;
    const QByteArray written = writeSnippets(SnippetFormat::VsCode, blocks, &notes);
    // No notes means that everything an imported block holds has a place in the format. The
    // written file is printed on failure.
    EXPECT_EQ(notes, std::vector<SkippedSnippet>{}) << written.toStdString();
    const ImportedSnippets second =
        readSnippets(SnippetFormat::VsCode, written, QStringLiteral("out.code-snippets"));
    EXPECT_EQ(test::blocksOf(second), blocks) << written.toStdString();
    // The second import must be free of losses as well, so the prefix and scope an export adds
    // have to be the ones an import accepts silently.
    for (const ImportedBlock &block : second.blocks)
        EXPECT_EQ(block.losses, QStringList{}) << block.origin.toStdString();
}

TEST(VsCodeSnippets, ExportsTheStarterLibraryAsVsCodeWritesItsFiles)
{
    const std::vector<CodeBlock> starters = starterBlocks();
    std::vector<SkippedSnippet> notes;
    // One starter keeps the expected text short. The span refers to the elements of starters and
    // does not own them.
    const QByteArray written =
        writeSnippets(SnippetFormat::VsCode, std::span(starters).first(1), &notes);
    // The delimiter x is needed because the text contains )" after "${1:DoWork}(", which would end
    // a plain raw string. The comparison is byte for byte, including the indentation and the final
    // line feed. The label is repeated at each use of tab stop 1, and <#9#> is written with the
    // module name as its default.
    EXPECT_EQ(written, QByteArray(R"x({
  "Error handler for a Sub": {
    "prefix": "error-handler-for-a-sub",
    "scope": "vb",
    "body": [
      "Public Sub ${1:DoWork}()",
      "\tOn Error GoTo ${1:DoWork}_Error",
      "\t",
      "${1:DoWork}_Exit:",
      "\tExit Sub",
      "${1:DoWork}_Error:",
      "\tMsgBox \"Error in '${1:DoWork}' in module '${TM_FILENAME_BASE:Module1}'\" & vbCrLf & \"Err: \" & Err.Number & \" - \" & Err.Description, vbExclamation",
      "\tResume ${1:DoWork}_Exit",
      "End Sub"
    ]
  }
}
)x"));
    // The value wins over the name, so an import of this file names the parameter "DoWork" and no
    // longer "Sub name".
    const std::vector<SkippedSnippet> expectedNotes{
        {QStringLiteral("Error handler for a Sub"),
         QStringLiteral("parameter 1 is written as \"DoWork\": VS Code keeps one text per "
                        "placeholder, not a name (\"Sub name\") and a value (\"DoWork\")")}};
    EXPECT_EQ(notes, expectedNotes);
    // Whatever a first import of the export gives stays as it is from then on.
    const std::vector<CodeBlock> once = test::blocksOf(readSnippets(
        SnippetFormat::VsCode, writeSnippets(SnippetFormat::VsCode, starters), QString()));
    // Guards the index 0 below and shows that no starter was skipped on the way.
    ASSERT_EQ(once.size(), starters.size());
    const std::vector<CodeBlock> twice = test::blocksOf(
        readSnippets(SnippetFormat::VsCode, writeSnippets(SnippetFormat::VsCode, once), QString()));
    // Compared with the first import and not with the starters, since that import has already
    // replaced parameter names by values, as the note above says.
    EXPECT_EQ(twice, once);
    // Parameters numbered in order of first use keep their numbers.
    EXPECT_EQ(once[0].code, starters[0].code);
}

TEST(VsCodeSnippets, ExportNotesWhatTheFormatCannotCarry)
{
    CodeBlock block;
    block.description = QStringLiteral("Odd");
    // Uses parameter 2 before 1, a placeholder that is not a number, a bare line feed, and the
    // characters "$", "}" and "\" that have a meaning in a VS Code body.
    block.code = QStringLiteral("<#2#> <#1#> <#x#> a\nb $ } \\");
    block.env = std::int16_t(0);
    block.hasParams = false;
    block.parNames = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Unused")};
    // Equal to the first two names, so no note arises about a name and a value that differ, as it
    // does for the starter block.
    block.lastValues = {QStringLiteral("One"), QStringLiteral("Two")};
    block.moduleName = QStringLiteral("Module1");
    std::vector<SkippedSnippet> notes;
    // The same block twice, so that the second collides on the description.
    const std::vector<CodeBlock> blocks{block, block};
    const QByteArray written = writeSnippets(SnippetFormat::VsCode, blocks, &notes);
    QStringList texts;
    for (const SkippedSnippet &note : notes)
        texts << note.origin + QStringLiteral(": ") + note.reason;
    // The first block gives seven notes. The eighth is the renaming of the second, and the
    // remaining seven match the count of the first block's. Fatal, because resizing a shorter list
    // would pad it with empty strings.
    ASSERT_EQ(texts.size(), 15) << texts.join(u'\n').toStdString();
    texts.resize(8);
    EXPECT_EQ(
        texts,
        QStringList({
            QStringLiteral("Odd: the placeholder \"<#x#>\" is written as text: the insertion "
                           "refuses it"),
            QStringLiteral("Odd: a line end other than CR LF is written as a line feed"),
            QStringLiteral("Odd: its parameters are numbered in order of first use on import"),
            QStringLiteral("Odd: parameter 3 (\"Unused\") is not used in the template and is "
                           "not carried"),
            QStringLiteral("Odd: its \"Has params\" flag (off) is not carried"),
            QStringLiteral("Odd: its module name \"Module1\" is not carried: the template has "
                           "no <#9#>"),
            QStringLiteral("Odd: its env (0) is not carried; an import gives 1"),
            QStringLiteral("Odd: another block has the same description; the snippet is "
                           "named \"Odd (2)\""),
        }))
        << written.toStdString();
    const ImportedSnippets read = readSnippets(SnippetFormat::VsCode, written, QString());
    ASSERT_EQ(read.blocks.size(), 2u);
    // "<#2#> <#1#>" comes back as "<#1#> <#2#>" through the numbering by first use, and the bare
    // line feed returns as CR LF. "<#x#>", "$", "}" and the backslash return unchanged.
    EXPECT_EQ(read.blocks[0].block.code, QStringLiteral("<#1#> <#2#> <#x#> a\r\nb $ } \\"));
    EXPECT_EQ(read.blocks[1].block.description, QStringLiteral("Odd (2)"));
}

} // namespace
} // namespace tw::snip
