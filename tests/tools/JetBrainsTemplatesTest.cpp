// JetBrains live templates: variables to our template syntax, the XML file, its errors and the
// round trip through an export.
#include "SnippetFormatsTestSupport.h"

#include "data/StarterBlocks.h"
#include "platform/runtime/PlatformError.h"
#include "support/ErrorMatchers.h"
#include "tools/twsnip/formats/JetBrainsTemplates.h"

namespace tw::snip {
namespace {

using test::Expected;

// One row of the conversion table: a template's value with the variables declared beside it, and
// the block that must come out. The declarations matter because a name in the value may have none,
// and its default then has to be taken as absent.
struct ValueCase
{
    const char *name;
    QString value;
    // A row gives the name, the expression and the default value in that order. The default is
    // itself expression text, so a plain string carries its own quotes: "\"x\"" stands for x,
    // while className() without quotes is a call and yields no value.
    std::vector<JetBrainsVariable> variables;
    Expected expected;
};

// Keeps "no value" apart from "an empty value" in the expectations. A variable declared with the
// default "\"\"" gives an empty string, and one that is undeclared gives Null.
const std::optional<QString> Null;

TEST(JetBrainsTemplates, ValuesBecomeTemplates)
{
    // Dollars pair up from the left: in "$$5 $$$X$" the first pair gives "$", the second pair
    // gives "$", and what remains is $X$, so the result is "$5 $<#1#>". Parameters take the
    // numbers 1 to 8, and <#9#> is the module name, so a ninth variable has no number left and its
    // default text goes into the code. A variable whose expression is fileNameWithoutExtension()
    // uses none of the eight. In block code a leading "@" is one tab of indent, which is why a
    // literal "@" is reported although the text stays the same.
    const std::vector<ValueCase> cases{
        {"a variable used twice",
         QStringLiteral("$NAME$ = $NAME$"),
         {{QStringLiteral("NAME"), QString(), QStringLiteral("\"x\"")}},
         {QStringLiteral("<#1#> = <#1#>"), {QStringLiteral("NAME")}, {QStringLiteral("x")}}},
        {"numbered in order of first use, undeclared ones too",
         QStringLiteral("$B$ $A$ $B$"),
         {{QStringLiteral("A"), QString(), QStringLiteral("\"\"")}},
         {QStringLiteral("<#1#> <#2#> <#1#>"),
          {QStringLiteral("B"), QStringLiteral("A")},
          {Null, QStringLiteral("")}}},
        {"a doubled dollar",
         QStringLiteral("$$5 $$$X$"),
         {},
         {QStringLiteral("$5 $<#1#>"), {QStringLiteral("X")}, {Null}}},
        {"a lone dollar and a dollar that names nothing",
         QStringLiteral("$ $a b$ $"),
         {},
         {QStringLiteral("$ $a b$ $")}},
        {"the end at the end", QStringLiteral("a\n$END$\n"), {}, {QStringLiteral("a\r\n\r\n")}},
        {"the end elsewhere",
         QStringLiteral("$END$b"),
         {},
         {QStringLiteral("b"), {}, {}, Null, {QStringLiteral("($END$) is not carried")}}},
        {"the selection",
         QStringLiteral("If x Then\n\t$SELECTION$\nEnd If"),
         {},
         {QStringLiteral("If x Then\r\n@\r\nEnd If"),
          {},
          {},
          Null,
          {QStringLiteral("$SELECTION$ is left out")}}},
        {"an expression",
         QStringLiteral("$N$"),
         {{QStringLiteral("N"), QStringLiteral("camelCase(String)"), QString()}},
         {QStringLiteral("<#1#>"),
          {QStringLiteral("N")},
          {Null},
          Null,
          {QStringLiteral("the expression camelCase(String) of $N$ is not carried")}}},
        {"a default value that is an expression",
         QStringLiteral("$N$"),
         {{QStringLiteral("N"), QString(), QStringLiteral("className()")}},
         {QStringLiteral("<#1#>"),
          {QStringLiteral("N")},
          {Null},
          Null,
          {QStringLiteral("the default value className() of $N$ is an expression")}}},
        {"the module name",
         QStringLiteral("' $M$ $M$"),
         {{QStringLiteral("M"), QStringLiteral("fileNameWithoutExtension()"),
           QStringLiteral("\"Module1\"")}},
         {QStringLiteral("' <#9#> <#9#>"), {}, {}, QStringLiteral("Module1")}},
        {"lines and leading tabs",
         QStringLiteral("Sub\n\tx\r\n\t\ty\tz"),
         {},
         {QStringLiteral("Sub\r\n@x\r\n@@y\tz")}},
        {"more than eight variables",
         QStringLiteral("$A$$B$$C$$D$$E$$F$$G$$H$$I$"),
         {{QStringLiteral("I"), QString(), QStringLiteral("\"nine\"")}},
         {QStringLiteral("<#1#><#2#><#3#><#4#><#5#><#6#><#7#><#8#>nine"),
          {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
           QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")},
          {Null, Null, Null, Null, Null, Null, Null, Null},
          Null,
          {QStringLiteral("$I$ is kept as its text \"nine\"")}}},
        {"a literal at sign",
         QStringLiteral("a@b"),
         {},
         {QStringLiteral("a@b"), {}, {}, Null, {QStringLiteral("\"@\"")}}},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The last two arguments are the same for all rows, because the table is about the code,
        // parameters, module name and losses. No expected text mentions them.
        test::expectBlock(
            jetBrainsBlock(c.value, c.variables, QStringLiteral("d"), QStringLiteral("o")),
            c.expected);
    }
}

TEST(JetBrainsTemplates, ReadsAUsersTemplateSet)
{
    const ImportedSnippets read = readSnippets(
        SnippetFormat::JetBrains, test::sampleFile(QStringLiteral("vb-live-templates.xml")),
        QStringLiteral("vb-live-templates.xml"));
    // The count has to stop the test when it is wrong, since the lines below index the blocks
    // directly.
    ASSERT_EQ(read.blocks.size(), 3u);
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_EQ(read.blocks[0].origin, QStringLiteral("sube"));
    EXPECT_EQ(read.blocks[0].block.description, QStringLiteral("Sub with an error handler"));
    // NAME is used six times and keeps the number 1 throughout. The abbreviation is listed as a
    // loss here because the template also has a description, and a block keeps that one instead.
    test::expectBlock(
        read.blocks[0],
        {QStringLiteral("Public Sub <#1#>()\r\n@On Error GoTo <#1#>_Error\r\n@\r\n<#1#>_Exit:\r\n"
                        "@Exit Sub\r\n<#1#>_Error:\r\n@MsgBox \"Error in '<#1#>' in module "
                        "'<#9#>'\", vbExclamation\r\n@Resume <#1#>_Exit\r\nEnd Sub"),
         {QStringLiteral("NAME")},
         {QStringLiteral("DoWork")},
         QStringLiteral("Module1"),
         {QStringLiteral("($END$) is not carried"), QStringLiteral("abbreviation \"sube\"")}});
    // No description: the abbreviation stands for it.
    EXPECT_EQ(read.blocks[1].block.description, QStringLiteral("fori"));
    // TO has no remembered value, while FROM has "0", so the third entry is Null and not an empty
    // string. The abbreviation is missing from the losses, unlike in the first block: here it
    // became the description and so is kept.
    test::expectBlock(
        read.blocks[1],
        {QStringLiteral("Dim <#1#> As Long\r\nFor <#1#> = <#2#> To <#3#>\r\n@\r\nNext "
                        "<#1#>"),
         {QStringLiteral("I"), QStringLiteral("FROM"), QStringLiteral("TO")},
         {QStringLiteral("i"), QStringLiteral("0"), Null},
         Null,
         {QStringLiteral("$SELECTION$"), QStringLiteral("toReformat=\"true\""),
          QStringLiteral("context VB")}});
    // XML does not allow a bare "<" in an attribute value, nor a bare "&", so this description and
    // the code below also show that entities are decoded before the text is converted.
    EXPECT_EQ(read.blocks[2].block.description, QStringLiteral("A price constant <Currency>"));
    EXPECT_EQ(read.blocks[2].block.code,
              QStringLiteral("Const <#1#> As Currency = 5 ' costs $5 & more"));
}

TEST(JetBrainsTemplates, ImportExportImportGivesTheSameLibrary)
{
    // The starting point is the result of a first import, not the file itself, because that import
    // already drops what a block cannot hold. From there on nothing more may change.
    const ImportedSnippets first =
        readSnippets(SnippetFormat::JetBrains,
                     test::sampleFile(QStringLiteral("vb-live-templates.xml")), QString());
    const std::vector<CodeBlock> blocks = test::blocksOf(first);
    std::vector<SkippedSnippet> notes;
    const QByteArray written = writeSnippets(SnippetFormat::JetBrains, blocks, &notes);
    // An imported block must fit the format it came from, so the export has nothing to note. A
    // note here would mean that import produces names or values which export then has to alter.
    EXPECT_EQ(notes, std::vector<SkippedSnippet>{}) << written.toStdString();
    const ImportedSnippets second = readSnippets(SnippetFormat::JetBrains, written, QString());
    EXPECT_EQ(test::blocksOf(second), blocks) << written.toStdString();
}

TEST(JetBrainsTemplates, ExportsAValidTemplateSet)
{
    CodeBlock block = starterBlocks().front();
    // The "$" stands directly before a parameter on purpose. Export must double it, giving "$$"
    // followed by "$P2nd_value$"; left single, it would pair with the variable's own opening
    // dollar and the name would be read as plain text.
    block.code = QStringLiteral("Sub <#1#>()\r\n@x = \"$<#2#>\" & <#9#>\r\nEnd Sub");
    // Index 1 is parameter 2. The name breaks the rule twice, with a leading digit and a space, so
    // it gets a "P" in front and an underscore: P2nd_value.
    block.parNames[1] = QStringLiteral("2nd value");
    block.lastValues[1] = QStringLiteral("say \"hi\"");
    std::vector<SkippedSnippet> notes;
    const QByteArray written =
        writeSnippets(SnippetFormat::JetBrains, std::span(&block, 1), &notes);
    // The comparison is byte for byte. Line ends and tabs inside the value must be written as
    // &#10; and &#9;, because an XML parser turns raw ones in an attribute into spaces and the
    // code would come back as one line. Each CRLF becomes a single line feed, and the leading "@"
    // becomes a tab. MODULE has alwaysStopAt="false" since its expression supplies the text.
    EXPECT_EQ(written, QByteArray(R"x(<?xml version="1.0" encoding="UTF-8"?>
<templateSet group="Tarrowind Snipvault">
  <template name="error-handler-for-a-sub" value="Sub $Sub_name$()&#10;&#9;x = &quot;$$$P2nd_value$&quot; &amp; $MODULE$&#10;End Sub" description="Error handler for a Sub" toReformat="false" toShortenFQNames="true">
    <variable name="Sub_name" expression="" defaultValue="&quot;DoWork&quot;" alwaysStopAt="true"/>
    <variable name="P2nd_value" expression="" defaultValue="" alwaysStopAt="true"/>
    <variable name="MODULE" expression="fileNameWithoutExtension()" defaultValue="&quot;Module1&quot;" alwaysStopAt="false"/>
    <context>
      <option name="OTHER" value="true"/>
    </context>
  </template>
</templateSet>
)x"));
    QStringList texts;
    for (const SkippedSnippet &note : notes)
        texts << note.reason;
    // The notes are compared as an ordered list: both renamed parameters come first, then the
    // value that was dropped, which matches the empty defaultValue of P2nd_value above.
    EXPECT_EQ(texts, QStringList({
                         QStringLiteral("parameter 1 \"Sub name\" is named Sub_name: JetBrains "
                                        "names are letters, digits and \"_\""),
                         QStringLiteral("parameter 2 \"2nd value\" is named P2nd_value: JetBrains "
                                        "names are letters, digits and \"_\""),
                         QStringLiteral("the value \"say \"hi\"\" has a double quote, which a "
                                        "JetBrains string cannot hold; it is left out"),
                     }));
    // Reading the export back must undo the doubled dollar, the tab and the line feeds, and must
    // recognise MODULE as <#9#> again instead of making it a third parameter. The module name
    // returns through that variable's default value.
    const ImportedSnippets read = readSnippets(SnippetFormat::JetBrains, written, QString());
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].block.code,
              QStringLiteral("Sub <#1#>()\r\n@x = \"$<#2#>\" & <#9#>\r\nEnd Sub"));
    EXPECT_EQ(read.blocks[0].block.moduleName, QStringLiteral("Module1"));
}

TEST(JetBrainsTemplates, CharactersXmlCannotHoldAreLeftOutWithANote)
{
    CodeBlock block;
    block.description = QStringLiteral("Control");
    // U+0001 is a control character outside XML's character range, and U+D800 is half of a
    // surrogate pair with no partner. Written as they are, either would make the document
    // unreadable.
    block.code = QStringLiteral("a") + QChar(u'\x01') + QStringLiteral("b") + QChar(u'\xD800');
    std::vector<SkippedSnippet> notes;
    const QByteArray written =
        writeSnippets(SnippetFormat::JetBrains, std::span(&block, 1), &notes);
    // Reading the result proves that the file is still well-formed and that the text around the
    // dropped characters is joined: "ab".
    const ImportedSnippets read = readSnippets(SnippetFormat::JetBrains, written, QString());
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].block.code, QStringLiteral("ab"));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].reason,
              QStringLiteral("the character U+0001 cannot be written in XML and is left out"));
    EXPECT_EQ(notes[1].reason,
              QStringLiteral("the character U+D800 cannot be written in XML and is left out"));
}

TEST(JetBrainsTemplates, AFileNotInTheFormatIsAnErrorNamingTheFileAndLine)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        // The complete description, with file name and line, so a change in wording or in line
        // counting fails the test.
        QString message;
    };
    const std::vector<Case> cases{
        {"unclosed element", "<templateSet>\n  <template name=\"a\" value=\"x\">\n</templateSet>",
         QStringLiteral("t.xml, line 3: Opening and ending tag mismatch.")},
        {"another document", "<?xml version=\"1.0\"?>\n<snippets/>",
         QStringLiteral("t.xml, line 2: not a JetBrains template set: the document is a "
                        "<snippets>, not a <templateSet>")},
        {"empty", "",
         QStringLiteral("t.xml, line 1: not a JetBrains template set: the file is not XML "
                        "(Premature end of document.)")},
        {"a JSON file", "{\"Log\": {\"body\": \"x\"}}",
         QStringLiteral("t.xml, line 1: not a JetBrains template set: the file is not XML "
                        "(Start tag expected.)")},
        {"entities of the file's own",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE t [\n<!ENTITY a \"aaaaaaaaaa\">\n<!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<templateSet><template name=\"x\" "
         "value=\"&b;\"/></templateSet>",
         QStringLiteral("t.xml, line 5: a DOCTYPE is not allowed in a template file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlatformError> error = tw::test::errorOf(
            [&] { readSnippets(SnippetFormat::JetBrains, c.file, QStringLiteral("t.xml")); });
        // Without an error there is nothing to dereference below, so this must end the test.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::InvalidFileFormat);
        EXPECT_EQ(error->description(), c.message);
    }
}

// What a block has no place for is a loss; what an export writes back loses nothing.
TEST(JetBrainsTemplates, AttributesABlockCannotKeepAreLosses)
{
    struct Case
    {
        const char *name;
        QByteArray attributes;
        // Child elements of the template, placed between its tags; attributes goes into the
        // opening tag.
        QByteArray inside;
        QStringList losses;
    };
    // What counts as a loss is measured against the abbreviation an export would derive: "Log it"
    // gives "log-it". A numbered form such as "log-it-2" is accepted too, but "lg" is not. In the
    // context row OTHER is what an export writes and HTML is switched off, so JAVA_CODE alone is
    // named.
    const std::vector<Case> cases{
        {"as an export writes it",
         R"(name="log-it" description="Log it" toReformat="false" toShortenFQNames="true")",
         R"(<variable name="X" expression="" defaultValue="" alwaysStopAt="true"/>)"
         R"(<context><option name="OTHER" value="true"/></context>)",
         {}},
        {"a second abbreviation an export numbers",
         R"(name="log-it-2" description="Log it")",
         "",
         {}},
        {"an abbreviation",
         R"(name="lg" description="Log it")",
         "",
         {QStringLiteral("its abbreviation \"lg\" is not kept: a block has none (an export "
                         "writes \"log-it\")")}},
        {"reformatted",
         R"(name="log-it" description="Log it" toReformat="true")",
         "",
         {QStringLiteral("toReformat=\"true\" is not kept: the insertion does not reformat (an "
                         "export writes \"false\")")}},
        {"another context",
         R"(name="log-it" description="Log it")",
         R"(<context><option name="JAVA_CODE" value="true"/><option name="OTHER" value="true"/>)"
         R"(<option name="HTML" value="false"/></context>)",
         {QStringLiteral("its context JAVA_CODE is not kept: every block is offered for Visual "
                         "Basic (an export writes OTHER)")}},
        {"a variable passed over",
         R"(name="log-it" description="Log it")",
         R"(<variable name="X" expression="" defaultValue="" alwaysStopAt="false"/>)",
         {QStringLiteral("alwaysStopAt=\"false\" of $X$ is not kept: the parameters dialog asks "
                         "for every parameter")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share the value "Log $X$", so X is a parameter even where a row declares no
        // variable for it.
        const ImportedSnippets read =
            readSnippets(SnippetFormat::JetBrains,
                         "<templateSet><template value=\"Log $X$\" " + c.attributes + ">" +
                             c.inside + "</template></templateSet>",
                         QStringLiteral("t.xml"));
        ASSERT_EQ(read.blocks.size(), 1u);
        EXPECT_EQ(read.blocks[0].block.description, QStringLiteral("Log it"));
        // The whole list is compared, so the rows with an empty list also prove that no unexpected
        // loss is reported.
        EXPECT_EQ(read.blocks[0].losses, c.losses);
    }
}

TEST(JetBrainsTemplates, ATemplateWithoutNameOrDescriptionIsDescribedByItsFirstLine)
{
    // The value starts with a line feed, so its very first line is empty and the description comes
    // from the next one, "Beep $N$". It keeps the template's own spelling of the variable, not
    // <#1#>.
    const ImportedSnippets read =
        readSnippets(SnippetFormat::JetBrains,
                     "<templateSet><template value=\"&#10;Beep $N$&#10;Beep\"/></templateSet>",
                     QStringLiteral("t.xml"));
    ASSERT_EQ(read.blocks.size(), 1u);
    // With no name to show, the origin falls back to the template's position, counted from 1.
    EXPECT_EQ(read.blocks[0].origin, QStringLiteral("template 1"));
    EXPECT_EQ(read.blocks[0].block.description, QStringLiteral("Beep $N$"));
    EXPECT_EQ(read.blocks[0].losses,
              QStringList{QStringLiteral("it has no name nor description; the block is described "
                                         "as \"Beep $N$\"")});
}

TEST(JetBrainsTemplates, ATemplateWithoutValueIsSkipped)
{
    // One bad template must not stop the import: "a" is skipped with a reason, and "b" after it is
    // still read. The unknown element <other/> is passed over and does not appear among the
    // skipped.
    const ImportedSnippets read = readSnippets(
        SnippetFormat::JetBrains,
        "<templateSet>\n<template name=\"a\"/>\n<other/><template name=\"b\" value=\"x\"/>\n"
        "</templateSet>",
        QString());
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].origin, QStringLiteral("b"));
    EXPECT_EQ(read.skipped,
              (std::vector<SkippedSnippet>{
                  {QStringLiteral("a"), QStringLiteral("line 2: the template has no value")}}));
}

} // namespace
} // namespace tw::snip
