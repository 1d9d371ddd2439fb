// Our own snippet file: every field of every block back as it was; which format a file is in.
#include "SnippetFormatsTestSupport.h"

#include "data/StarterBlocks.h"
#include "platform/runtime/PlatformError.h"
#include "support/ErrorMatchers.h"
#include "tools/twsnip/formats/JsonText.h"

namespace tw::snip {
namespace {

// The order is part of the contract: index 0 holds nulls, 1 empty strings, 2 difficult characters,
// and the starter blocks begin at index 3. The round-trip test checks origins at 0 and 3, so a
// block put in before the starters moves them.
std::vector<CodeBlock> awkwardBlocks()
{
    std::vector<CodeBlock> blocks;
    CodeBlock allNull;
    allNull.id = 7;
    // Sets env to null whatever a new block starts with, so the file has to carry a null and give
    // it back as one.
    allNull.env.reset();
    blocks.push_back(allNull);

    CodeBlock allEmpty;
    // An empty string is a value and null is none. For lastValues, for example, an optional
    // holding "" differs from nullopt, so a reader or writer that merges the two fails the
    // comparison.
    allEmpty.description = QStringLiteral("");
    allEmpty.code = QStringLiteral("");
    // The lowest 16-bit value; the next block takes the highest, 32767. Together they hold both
    // ends of the range that the reader accepts for env.
    allEmpty.env = std::int16_t(-32768);
    allEmpty.hasParams = true;
    allEmpty.parNames.fill(QStringLiteral(""));
    allEmpty.lastValues.fill(QStringLiteral(""));
    allEmpty.moduleName = QStringLiteral("");
    blocks.push_back(allEmpty);

    CodeBlock characters;
    characters.description = QStringLiteral("Quotes \" and \\ and / and \u00e9 \U0001F600");
    // The control characters need escapes in JSON, and the two surrogates have no valid UTF-8
    // form, so a plain conversion to UTF-8 would replace them. The "g" between them matters:
    // U+D800 directly followed by U+DC00 would be one valid pair. The end of the string holds
    // marks that other snippet formats give a meaning to.
    characters.code = QStringLiteral("a\rb\nc\r\nd\te") + QChar(u'\0') + QStringLiteral("f") +
                      QChar(u'\x1f') + QChar(u'\xD800') + QStringLiteral("g") + QChar(u'\xDC00') +
                      QStringLiteral("\u2028 <#1#> @ $1 ${2} </template>");
    characters.env = std::int16_t(32767);
    characters.hasParams = false;
    // Values and nulls alternate: "v\t0", null, "v\t2", null and so on. A null that was dropped
    // instead of written would shift the later values to the wrong parameter.
    for (int n = 0; n < CodeBlock::ParameterCount; ++n) {
        characters.parNames[std::size_t(n)] = QStringLiteral("name %1 \"").arg(n + 1);
        characters.lastValues[std::size_t(n)] =
            n % 2 ? std::nullopt : std::optional(QStringLiteral("v\t%1").arg(n));
    }
    characters.moduleName = QStringLiteral("Module\n1");
    blocks.push_back(characters);

    // The loop variable is a copy, so that its id can be changed. The starters all share id 100:
    // ids repeated within one file must not merge blocks or cause them to be skipped.
    for (CodeBlock starter : starterBlocks()) {
        starter.id = 100;
        blocks.push_back(starter);
    }
    return blocks;
}

TEST(TwsnipJson, ExportThenImportGivesBackEveryFieldOfEveryBlock)
{
    const std::vector<CodeBlock> blocks = awkwardBlocks();
    const QByteArray written = writeSnippets(SnippetFormat::Twsnip, blocks);
    const ImportedSnippets read = readSnippets(SnippetFormat::Twsnip, written, QString());
    EXPECT_TRUE(read.skipped.empty());
    // This has to be an ASSERT: the loop below indexes read.blocks by the positions of blocks, and
    // a shorter result would be read past its end.
    ASSERT_EQ(read.blocks.size(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        CodeBlock expected = blocks[i];
        expected.id = 0; // the database gives new ones
        EXPECT_EQ(read.blocks[i].block, expected);
        EXPECT_TRUE(read.blocks[i].losses.isEmpty());
    }
    // An origin is the description, or the position counted from 1 when there is none. The
    // all-null block at index 0 is therefore "block 1", while index 3 is the first starter block,
    // known by its description.
    EXPECT_EQ(read.blocks[0].origin, QStringLiteral("block 1"));
    EXPECT_EQ(read.blocks[3].origin, QStringLiteral("Error handler for a Sub"));
    // The file says what it is, and another export of what was read is the same file but ids.
    EXPECT_TRUE(written.startsWith("{\n  \"format\": \"twsnip\",\n  \"version\": 1,\n"));
    // The name alone would mean VS Code, as .json does elsewhere in these tests, so this result
    // has to come from the content.
    EXPECT_EQ(detectFormat(QStringLiteral("library.json"), written), SnippetFormat::Twsnip);
}

TEST(TwsnipJson, WritesEachBlockAsAnObjectOfItsFields)
{
    CodeBlock block = starterBlocks().front();
    block.id = 12;
    block.code = QStringLiteral("Sub <#1#>()\r\n@Exit Sub\r\nEnd Sub");
    // Compares the whole file byte for byte, so spacing, member order and the final line break are
    // fixed too. In the raw string \r\n is four characters, the escapes as they stand in the file.
    // Both arrays have all eight entries, with null for unused parameters.
    EXPECT_EQ(writeSnippets(SnippetFormat::Twsnip, std::span(&block, 1)), QByteArray(R"x({
  "format": "twsnip",
  "version": 1,
  "blocks": [
    {
      "id": 12,
      "description": "Error handler for a Sub",
      "code": "Sub <#1#>()\r\n@Exit Sub\r\nEnd Sub",
      "env": 1,
      "hasParams": true,
      "parNames": ["Sub name", null, null, null, null, null, null, null],
      "lastValues": ["DoWork", null, null, null, null, null, null, null],
      "moduleName": "Module1"
    }
  ]
}
)x"));
    // With no blocks the header is still written and the array closes on the same line.
    EXPECT_EQ(writeSnippets(SnippetFormat::Twsnip, {}),
              QByteArray("{\n  \"format\": \"twsnip\",\n  \"version\": 1,\n  \"blocks\": []\n}\n"));
}

TEST(TwsnipJson, ReadsAFileWrittenByHandAndSkipsBadBlocks)
{
    const QByteArray file = R"({"format": "twsnip", "version": 1, "blocks": [
  {"description": "Short", "code": "x <#1#>", "parNames": ["P"]},
  {"description": "Bad env", "env": 1.5},
  {"description": "Bad names", "parNames": [1]},
  {"description": "Nine", "lastValues": [null, null, null, null, null, null, null, null, "9"]},
  {"description": "Flag", "hasParams": "yes"},
  "text"
]})";
    const ImportedSnippets read =
        readSnippets(SnippetFormat::Twsnip, file, QStringLiteral("l.twsnip"));
    ASSERT_EQ(read.blocks.size(), 1u);
    // Fields that neither the file nor this test sets must equal those of a new CodeBlock.
    // hasParams is not in the file either, yet the block must come back with it true.
    CodeBlock expected;
    expected.description = QStringLiteral("Short");
    expected.code = QStringLiteral("x <#1#>");
    // An array shorter than eight is accepted and fills the first slots; a longer one, as in
    // "Nine", gets the whole block skipped instead of being cut.
    expected.parNames[0] = QStringLiteral("P");
    expected.hasParams = true;
    EXPECT_EQ(read.blocks[0].block, expected);
    // Skipped blocks come in file order, named by description. The string has none, so it is
    // "block 6": its position among all the elements, the one that was read included. Entries in
    // messages also count from 1, so parNames[0] is "entry 1".
    const std::vector<SkippedSnippet> skipped{
        {QStringLiteral("Bad env"),
         QStringLiteral("line 3: \"env\" is not a whole number from -32768 to 32767 or null")},
        {QStringLiteral("Bad names"),
         QStringLiteral("line 4: entry 1 of \"parNames\" is a number, not a string or null")},
        {QStringLiteral("Nine"),
         QStringLiteral("line 5: \"lastValues\" has 9 entries; a block has 8 parameters")},
        {QStringLiteral("Flag"),
         QStringLiteral("line 6: \"hasParams\" is a string, not true or false")},
        {QStringLiteral("block 6"), QStringLiteral("line 7: it is a string, not an object")},
    };
    EXPECT_EQ(read.skipped, skipped);
}

TEST(TwsnipJson, AFileThatIsNotOursIsAnError)
{
    EXPECT_EQ(PlatformError::standardDescription(Err::InvalidFileFormat),
              QStringLiteral("Invalid file format"));
    struct Case
    {
        const char *name;
        QByteArray file;
        QString message;
    };
    const std::vector<Case> cases{
        {"no marker", "{\"blocks\": []}",
         QStringLiteral("l.twsnip, line 1: not a twsnip file: the top-level object has no "
                        "\"format\": \"twsnip\"")},
        {"a newer version", "{\"format\": \"twsnip\",\n\"version\": 2, \"blocks\": []}",
         QStringLiteral("l.twsnip, line 2: the twsnip file has version 2; this twsnip reads "
                        "version 1")},
        {"no blocks", "{\"format\": \"twsnip\", \"version\": 1}",
         QStringLiteral("l.twsnip, line 1: the twsnip file has no \"blocks\" array")},
        {"comments are not JSON", "{\"format\": \"twsnip\", // x\n\"version\": 1, \"blocks\": []}",
         QStringLiteral("l.twsnip, line 1: a member name in double quotes is expected, not "
                        "\"// x\"")},
        {"a bad escape", "{\"format\": \"tw\\snip\"}",
         QStringLiteral("l.twsnip, line 1: \"\\s\" is not an escape of JSON")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlatformError> error = tw::test::errorOf(
            [&] { readSnippets(SnippetFormat::Twsnip, c.file, QStringLiteral("l.twsnip")); });
        // Stops here when nothing was thrown, since the next lines dereference the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::InvalidFileFormat);
        EXPECT_EQ(error->description(), c.message);
    }
}

TEST(SnippetFormats, DetectsTheFormatFromTheContentFirstThenTheName)
{
    struct Case
    {
        const char *name;
        QString fileName;
        QByteArray bytes;
        std::optional<SnippetFormat> format;
    };
    const QByteArray ours = "{\"format\": \"twsnip\", \"version\": 1, \"blocks\": []}";
    // The comment and the comma before the closing brace are not strict JSON, so detection has to
    // read VS Code's looser form to recognise this.
    const QByteArray vscode = "// mine\n{\"a\": {\"body\": \"x\"},}";
    const QByteArray jetbrains = "<?xml version=\"1.0\"?>\n<templateSet group=\"g\"/>";
    // The first three names contradict the content, and the content wins. In the next four the
    // content does not decide and the name does, ignoring case. "lib.twsnip.json" also ends in
    // .json, so the longer ending must be tried first. With neither clue there is no format.
    const std::vector<Case> cases{
        {"ours under any name", QStringLiteral("a.xml"), ours, SnippetFormat::Twsnip},
        {"VS Code under any name", QStringLiteral("a.twsnip"), vscode, SnippetFormat::VsCode},
        {"JetBrains under any name", QStringLiteral("a.json"), jetbrains, SnippetFormat::JetBrains},
        {"bad JSON named .json", QStringLiteral("A.JSON"), "{", SnippetFormat::VsCode},
        {"empty object named .code-snippets", QStringLiteral("vb.code-snippets"), "{}",
         SnippetFormat::VsCode},
        {"ours by name", QStringLiteral("lib.twsnip.json"), "{}", SnippetFormat::Twsnip},
        {"another XML document", QStringLiteral("t.xml"), "<snippets/>", SnippetFormat::JetBrains},
        {"neither", QStringLiteral("notes.txt"), "{}", std::nullopt},
        {"nothing", QStringLiteral("notes"), "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectFormat(c.fileName, c.bytes), c.format);
    }
}

TEST(SnippetFormats, NamesFormatsAndChoosesTheExportFormatFromTheFileName)
{
    for (const SnippetFormat format :
         {SnippetFormat::Twsnip, SnippetFormat::VsCode, SnippetFormat::JetBrains})
        EXPECT_EQ(formatNamed(formatName(format)), format);
    // Names are looked up without regard to case, and an unknown one gives nullopt rather than a
    // default.
    EXPECT_EQ(formatNamed(u"VSCode"), SnippetFormat::VsCode);
    EXPECT_EQ(formatNamed(u"sublime"), std::nullopt);
    EXPECT_EQ(formatName(SnippetFormat::JetBrains), QStringLiteral("jetbrains"));

    EXPECT_EQ(exportFormatFor(QStringLiteral("vb.code-snippets")), SnippetFormat::VsCode);
    EXPECT_EQ(exportFormatFor(QStringLiteral("vb.json")), SnippetFormat::VsCode);
    EXPECT_EQ(exportFormatFor(QStringLiteral("lib.twsnip.json")), SnippetFormat::Twsnip);
    EXPECT_EQ(exportFormatFor(QStringLiteral("lib.twsnip")), SnippetFormat::Twsnip);
    EXPECT_EQ(exportFormatFor(QStringLiteral("VB.XML")), SnippetFormat::JetBrains);
    // Where detectFormat gives no answer for a name without a known ending, an export must still
    // choose, and takes our own format.
    EXPECT_EQ(exportFormatFor(QStringLiteral("backup")), SnippetFormat::Twsnip);
}

// A file read as a stream: the top-level members, or the elements of one array, are handed on
// in file order and not kept in the document, so that memory does not grow with them.
TEST(JsonStreams, HandsOnWhatItStreamsAndKeepsTheRest)
{
    // The comma after the last element of "blocks" needs a syntax that allows it, and must not
    // produce a third element.
    const QString text = QStringLiteral("{\"format\": \"x\",\n\"blocks\": [1, {\"a\": 2},],\n"
                                        "\"other\": [3]}");
    QStringList handed;
    JsonStream elements;
    elements.arrayKey = QStringLiteral("blocks");
    // Called during the parse, so what it captures by reference has to live until parseJsonText
    // returns.
    elements.element = [&](JsonValue &&value) {
        handed << QStringLiteral("%1 line %2").arg(value.typeName()).arg(value.line);
    };
    const JsonValue document =
        parseJsonText(text, QStringLiteral("f"), JsonSyntax{false, true}, elements);
    EXPECT_EQ(handed, QStringList({"a number line 2", "an object line 2"}));
    // The streamed array keeps its member in the document, but empty; "other" is not named by
    // arrayKey and keeps its element.
    ASSERT_EQ(document.members.size(), 3u);
    EXPECT_EQ(document.member(u"format")->string, QStringLiteral("x"));
    EXPECT_TRUE(document.member(u"blocks")->items.empty());
    EXPECT_EQ(document.member(u"other")->items.size(), 1u);

    QStringList keys;
    JsonStream members;
    // With a member callback every top-level member is handed on whole, "blocks" included, and
    // what returns is an object with no members.
    members.member = [&](JsonMember &&member) { keys << member.key; };
    const JsonValue streamed =
        parseJsonText(text, QStringLiteral("f"), JsonSyntax{false, true}, members);
    EXPECT_EQ(keys, QStringList({"format", "blocks", "other"}));
    EXPECT_EQ(streamed.type, JsonValue::Type::Object);
    EXPECT_TRUE(streamed.members.empty());
}

} // namespace
} // namespace tw::snip
