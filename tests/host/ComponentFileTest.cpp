/*
 * Checks how a component file is split into a header and code, decoded, edited and written back,
 * with the bytes on disk as the final measure. The usual path is to write raw bytes into the
 * test's own folder, load them into a SourceComponent, insert text through insertAfterDeclarations
 * or the QTextDocument, save, and compare the file with the expected bytes. The code is seen with
 * LF line ends in the window, whatever the file uses, so the expectations for code() and for the
 * file differ on purpose. Refused saves are checked from both sides: the file keeps its old bytes
 * and the component keeps its edit and stays modified.
 */
#include "HostTestFiles.h"
#include "platform/ide/source/ComponentHeader.h"
#include "platform/ide/source/SourceComponent.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

using test::formHeader;
using test::readBytes;

// Here `header` has to be an exact prefix of `file`, line end included. A case without a name
// attribute expects a null QString, which compares equal to an empty one, so the test does not
// tell the two apart.
struct HeaderCase
{
    const char *name;
    QByteArray file;
    QByteArray header;
    QString componentName;

    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in a
    // failure, instead of dumping the raw bytes of the struct.
    friend void PrintTo(const HeaderCase &c, std::ostream *out) { *out << c.name; }
};

class ComponentHeaderTest : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(ComponentHeaderTest, SplitsTheHeaderFromTheCode)
{
    const HeaderCase &c = GetParam();
    // The length counts bytes from the start of the file and must not exceed its size, which
    // first() requires. For the case Module the header is the 28 characters of the attribute line
    // and its LF, so the length is 29 and the code starts at "Option Explicit".
    EXPECT_EQ(c.file.first(vbsource::ComponentHeader::length(c.file)), c.header);
    // The name is read from the expected header, not from the piece cut off above, so a wrong
    // split does not also show up as a wrong name.
    EXPECT_EQ(vbsource::ComponentHeader::componentName(c.header), c.componentName);
}

// A header takes the line end of its last line with it, be it CR LF or LF, and reaches the end of
// the file where that line has none; CodeOnly expects length 0. In
// UnterminatedDescriptionEndsWhereItCannotGoOn the last line "x = 1" would pass as a property, but
// it is code: the header stops at "Option Explicit" and does not start again. The case names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ComponentHeaderTest,
    testing::Values(
        HeaderCase{"Form", formHeader() + "Option Explicit\r\n", formHeader(),
                   QStringLiteral("Form1")},
        HeaderCase{"Class",
                   "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
                   "Attribute VB_Name = \"CList\"\r\nDim a\r\n",
                   "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
                   "Attribute VB_Name = \"CList\"\r\n",
                   QStringLiteral("CList")},
        HeaderCase{"Module", "Attribute VB_Name = \"basLib\"\nOption Explicit\n",
                   "Attribute VB_Name = \"basLib\"\n", QStringLiteral("basLib")},
        HeaderCase{"CodeOnly", "Option Explicit\r\nSub A()\r\n", "", QString()},
        HeaderCase{"UnterminatedDescriptionIsAllHeader", "VERSION 4.00\nBegin VB.Form F\n",
                   "VERSION 4.00\nBegin VB.Form F\n", QString()},
        HeaderCase{"NoFinalLineEnd", "Attribute VB_Name = \"basA\"", "Attribute VB_Name = \"basA\"",
                   QStringLiteral("basA")},
        // A block that never ends takes the lines a description can hold, nested
        // blocks, property groups and blank lines included, and stops at the first
        // that none can.
        HeaderCase{"UnterminatedDescriptionEndsWhereItCannotGoOn",
                   "VERSION 5.00\r\nBegin VB.Form F\r\n   _ExtentX = 1\r\n"
                   "   BeginProperty Font \r\n      Name = \"Arial\"\r\n   EndProperty\r\n"
                   "   Begin VB.Label L\r\n      Caption = \"a b\"\r\n   End\r\n\r\n"
                   "   Column(1).Width = 5 'Twips\r\nOption Explicit\r\nx = 1\r\n",
                   "VERSION 5.00\r\nBegin VB.Form F\r\n   _ExtentX = 1\r\n"
                   "   BeginProperty Font \r\n      Name = \"Arial\"\r\n   EndProperty\r\n"
                   "   Begin VB.Label L\r\n      Caption = \"a b\"\r\n   End\r\n\r\n"
                   "   Column(1).Width = 5 'Twips\r\n",
                   QString()},
        // Within a block that ends, every line stays in the header as before.
        HeaderCase{"EndedDescriptionKeepsOddLines",
                   "VERSION 5.00\r\nBegin VB.Form F\r\n   odd line\r\nEnd\r\n"
                   "Attribute VB_Name = \"F\"\r\nOption Explicit\r\n",
                   "VERSION 5.00\r\nBegin VB.Form F\r\n   odd line\r\nEnd\r\n"
                   "Attribute VB_Name = \"F\"\r\n",
                   QStringLiteral("F")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Fixture of the tests that are not driven by a table. GoogleTest builds a new one for each test,
// so `env` is not shared between them.
class ComponentFileTest : public testing::Test
{
protected:
    // Returns the full path for the component to load. Tests that loop over several contents pass
    // the same name each round and depend on the new bytes replacing the old ones.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = env.root() + QLatin1Char('/') + name;
        tw::test::writeFile(path, bytes);
        return path;
    }

    tw::test::TestEnvironment env;
};

TEST_F(ComponentFileTest, FormShowsOnlyItsCodeAndKeepsTheDescriptionWhenEdited)
{
    // The procedure holds a bare "End" statement, indented like a line of the description. The
    // header has to stop before "Option Explicit" and not run on to this line.
    const QByteArray file = formHeader() + "Option Explicit\r\n\r\nPrivate Sub Command1_Click()\r\n"
                                           "    End\r\nEnd Sub\r\n";
    const QString path = write(QStringLiteral("Form1.frm"), file);
    vbsource::SourceComponent form(vbsource::ComponentKind::Form, path);
    ASSERT_TRUE(form.load());
    EXPECT_EQ(form.name(), QStringLiteral("Form1"));
    // The description is absent, and each CR LF of the file appears as a single LF.
    EXPECT_EQ(
        form.code(),
        QStringLiteral("Option Explicit\n\nPrivate Sub Command1_Click()\n    End\nEnd Sub\n"));

    // Untouched: written back byte for byte.
    EXPECT_EQ(form.save(), vbsource::SourceComponent::SaveResult::Saved);
    // Saving an unmodified component still answers Saved, so the result alone does not tell
    // whether the contents changed.
    EXPECT_EQ(readBytes(path), file);

    form.insertAfterDeclarations(QStringLiteral("Dim n As Integer\r\n"));
    ASSERT_EQ(form.save(), vbsource::SourceComponent::SaveResult::Saved);
    // The new line goes directly above the first procedure, below the blank line that follows
    // "Option Explicit", and the description in front is unchanged.
    EXPECT_EQ(readBytes(path), formHeader() +
                                   "Option Explicit\r\n\r\nDim n As Integer\r\n"
                                   "Private Sub Command1_Click()\r\n    End\r\nEnd Sub\r\n");
    // A successful save clears the modified state; the refused saves further down must leave it
    // set.
    EXPECT_FALSE(form.isModified());
}

TEST_F(ComponentFileTest, NonUtf8FileIsReadAsWindows1252AndWrittenBackInIt)
{
    // "é", "€" and the unassigned byte 0x81, in the header and in the code.
    const QByteArray header = "Attribute VB_Name = \"Caf\xE9\"\r\n";
    // 0xE9 starts a three-byte sequence in UTF-8, but an "i" follows it, so the bytes cannot be
    // UTF-8 and the file falls to Windows-1252.
    const QByteArray code = "' Pr\xE9is \x80 \x81\r\nSub A()\r\nEnd Sub\r\n";
    const QString path = write(QStringLiteral("Cafe.bas"), header + code);
    vbsource::SourceComponent module(vbsource::ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    EXPECT_EQ(module.encoding(), vbsource::TextEncoding::Windows1252);
    // 0x80 is the euro sign in Windows-1252. 0x81 has no character there and is shown as U+0081,
    // which keeps it distinct, so that the save can turn it back into the same byte.
    EXPECT_EQ(module.code(), QStringLiteral("' Pr\u00E9is \u20AC \u0081\nSub A()\nEnd Sub\n"));

    EXPECT_EQ(module.save(), vbsource::SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), header + code);

    // Edited: the other lines keep their bytes, the new one is in the same encoding (above
    // the comment, which belongs to the procedure).
    module.insertAfterDeclarations(QStringLiteral("Dim s \u00FC\r\n"));
    ASSERT_EQ(module.save(), vbsource::SourceComponent::SaveResult::Saved);
    // U+00FC is written as the single byte 0xFC; in UTF-8 it would have been the two bytes 0xC3
    // 0xBC and would have mixed two encodings in one file.
    EXPECT_EQ(readBytes(path),
              header + "Dim s \xFC\r\n' Pr\xE9is \x80 \x81\r\nSub A()\r\nEnd Sub\r\n");
}

// A file that shows no encoding of its own (plain ASCII) is written as Visual Basic reads it.
TEST_F(ComponentFileTest, AsciiFileTakesNonAsciiTextInWindows1252)
{
    const QString path =
        write(QStringLiteral("A.bas"), "Option Explicit\r\nSub A()\r\nEnd Sub\r\n");
    vbsource::SourceComponent module(vbsource::ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    // The encoding reported next is therefore a default and not a finding. The two have to be
    // asked separately, since encoding() gives Windows-1252 in both situations.
    EXPECT_FALSE(module.encodingIsKnown());
    EXPECT_EQ(module.encoding(), vbsource::TextEncoding::Windows1252);

    module.insertAfterDeclarations(QStringLiteral("Dim Gr\u00F6\u00DFe As Long\r\n"));
    ASSERT_EQ(module.save(), vbsource::SourceComponent::SaveResult::Saved);
    // The literal is cut after \xDF because a hexadecimal escape takes as many hex digits as
    // follow it: with the "e" attached it would be read as \xDFe. Other literals here are split
    // for the same reason, such as those where "Dim" follows a byte.
    EXPECT_EQ(readBytes(path), QByteArray("Option Explicit\r\nDim Gr\xF6\xDF"
                                          "e As Long\r\nSub A()\r\nEnd Sub\r\n"));
}

TEST_F(ComponentFileTest, AssumedEncodingAppliesOnlyToFilesThatShowNone)
{
    // These components are given their bytes by setFileBytes, so no file is written or loaded and
    // the names serve only as paths.
    vbsource::SourceComponent ascii(vbsource::ComponentKind::Module, QStringLiteral("A.bas"));
    ascii.setFileBytes("Dim a\r\n");
    ascii.assumeEncoding(vbsource::TextEncoding::Utf8);
    EXPECT_EQ(ascii.encoding(), vbsource::TextEncoding::Utf8);

    // 0xE9 followed by CR is not valid UTF-8, so the bytes themselves settle the encoding and the
    // assumption is ignored.
    vbsource::SourceComponent ansi(vbsource::ComponentKind::Module, QStringLiteral("B.bas"));
    ansi.setFileBytes("' \xE9\r\n");
    ansi.assumeEncoding(vbsource::TextEncoding::Utf8);
    EXPECT_TRUE(ansi.encodingIsKnown());
    EXPECT_EQ(ansi.encoding(), vbsource::TextEncoding::Windows1252);

    // The text is plain ASCII, but the byte order mark in front settles on UTF-8, so here too the
    // assumption has no effect.
    vbsource::SourceComponent marked(vbsource::ComponentKind::Module, QStringLiteral("C.bas"));
    marked.setFileBytes("\xEF\xBB\xBF"
                        "Dim a\r\n");
    marked.assumeEncoding(vbsource::TextEncoding::Windows1252);
    EXPECT_EQ(marked.encoding(), vbsource::TextEncoding::Utf8);
}

// Nothing is lost silently: the save fails, naming the line and the character.
struct UnencodableCase
{
    const char *name;
    QByteArray file;
    QString inserted;
    // The whole message, compared literally. Its line number starts at 1 and refers to the file as
    // it would have been saved, with the insertion in place.
    QString reason;
};

class UnencodableTest : public testing::TestWithParam<UnencodableCase>
{
protected:
    tw::test::TestEnvironment env;
};

TEST_P(UnencodableTest, CharacterTheEncodingCannotHoldIsReportedAndNothingIsWritten)
{
    const UnencodableCase &c = GetParam();
    const QString path = env.root() + QStringLiteral("/A.bas");
    tw::test::writeFile(path, c.file);
    vbsource::SourceComponent module(vbsource::ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    module.insertAfterDeclarations(c.inserted);
    QString reason;
    // The text is inserted without complaint, and the character is noticed only at the save. That
    // save has to fail before it writes, which the comparison with the original bytes below
    // confirms.
    EXPECT_EQ(module.save(&reason), vbsource::SourceComponent::SaveResult::Unencodable);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(readBytes(path), c.file);
    // Still modified, so the unsaved text is not taken for saved.
    EXPECT_TRUE(module.isModified());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnencodableTest,
    testing::Values(
        UnencodableCase{"Windows1252File", "Dim a ' \xE9\r\n", QStringLiteral("' \u4E2D\n"),
                        QStringLiteral("line 2 holds the character '\u4E2D' (U+4E2D), which the "
                                       "file's encoding Windows-1252 cannot represent")},
        // Counted as an editor of the file counts: the header's lines too.
        UnencodableCase{"FileWithAHeader", "Attribute VB_Name = \"A\"\r\nDim a ' \xE9\r\n",
                        QStringLiteral("' \u4E2D\n"),
                        QStringLiteral("line 3 holds the character '\u4E2D' (U+4E2D), which the "
                                       "file's encoding Windows-1252 cannot represent")},
        UnencodableCase{"AsciiFile", "Option Explicit\r\n",
                        QStringLiteral("Dim s\n' \u00E9 \u0100\n"),
                        QStringLiteral("line 3 holds the character '\u0100' (U+0100), which the "
                                       "file's encoding Windows-1252 cannot represent")},
        UnencodableCase{"HalfASurrogatePairInUtf8", "' \xC3\xA9\r\n",
                        QStringLiteral("' a") + QChar(0xD800) + QStringLiteral("b\n"),
                        QStringLiteral("line 2 holds the character '") + QChar(0xD800) +
                            QStringLiteral("' (U+D800), which the file's encoding UTF-8 cannot "
                                           "represent")},
        UnencodableCase{"CharacterOutsideTheBasicPlane", "Dim a\r\n",
                        QStringLiteral("' \U0001F600\n"),
                        QStringLiteral("line 2 holds the character '\U0001F600' (U+1F600), which "
                                       "the file's encoding Windows-1252 cannot represent")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// U+2028, U+2029, U+FDD0 and U+FDD1 break lines in the code window but are characters of the
// file: an insertion writes them back as they were.
struct SeparatorCase
{
    const char *name;
    QByteArray file;
    QString inserted;
    // The bytes after the insertion; undoing it has to lead back to `file`, so both directions are
    // checked from one case.
    QByteArray saved;
};

class SeparatorCharacterTest : public testing::TestWithParam<SeparatorCase>
{
protected:
    tw::test::TestEnvironment env;
};

TEST_P(SeparatorCharacterTest, SurviveAnInsertionAndASave)
{
    const SeparatorCase &c = GetParam();
    const QString path = env.root() + QStringLiteral("/M.bas");
    tw::test::writeFile(path, c.file);
    vbsource::SourceComponent module(vbsource::ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    // The window's text has a line break in the place of U+2028, so code() alone cannot tell which
    // breaks were separators. The bytes checked below show that the component still knows.
    EXPECT_FALSE(module.code().contains(QChar::LineSeparator));
    module.insertAfterDeclarations(c.inserted);
    ASSERT_EQ(module.save(), vbsource::SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), c.saved);

    // Undone and saved again: the file as it was.
    module.document()->undo();
    // One undo takes back the whole insertion, so it has to be a single step in the document's
    // history, and the save before must not have cleared that history.
    ASSERT_EQ(module.save(), vbsource::SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), c.file);
}

// The path is joined from adjacent literals, so TW_HOST_FIXTURES_DIR has to be defined as a string
// literal. The cases below call this while they are being built, before any test body runs.
QByteArray separatorsFixture()
{
    return readBytes(QStringLiteral(TW_HOST_FIXTURES_DIR "/separators/Separators.bas"));
}

// The fixture with `block` before its line that starts with `before`.
QByteArray separatorsFixtureWith(const QByteArray &block, const QByteArray &before)
{
    // Works on a copy of the fixture and inserts at the first occurrence of `before`, which
    // therefore has to be present and has to be the start of the intended line.
    QByteArray bytes = separatorsFixture();
    return bytes.insert(bytes.indexOf(before), block);
}

// In UTF-8, 0xE2 0x80 0xA8 is U+2028, 0xE2 0x80 0xA9 is U+2029, 0xEF 0xB7 0x90 is U+FDD0 and 0xEF
// 0xB7 0x91 is U+FDD1. Inserted lines take the line end of the file, not their own: "Dim b"
// without any end gets the LF of its file, and "Dim b\n" is written with CR in CrOnlyFile. In
// BeforeACrLf the window shows two breaks after "Dim a", yet the insertion must come after both,
// since they close one line of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, SeparatorCharacterTest,
    testing::Values(
        // The comment line that U+2028 seems to break is one line of the file, directly above
        // the procedure.
        SeparatorCase{"Fixture", separatorsFixture(), QStringLiteral("Dim n As Integer\r\n"),
                      separatorsFixtureWith("Dim n As Integer\r\n", "' Adds the marks.")},
        SeparatorCase{"BeforeACrLf", "Dim a\xE2\x80\xA8\r\nSub A()\r\nEnd Sub\r\n",
                      QStringLiteral("Dim b\r\n"),
                      "Dim a\xE2\x80\xA8\r\nDim b\r\nSub A()\r\nEnd Sub\r\n"},
        SeparatorCase{"LastCharacterOfTheFile", "Dim a\nSub A()\nEnd Sub\xE2\x80\xA9",
                      QStringLiteral("Dim b"), "Dim a\nDim b\nSub A()\nEnd Sub\xE2\x80\xA9"},
        // The file's last line is not ended: the block starts a line of its own.
        SeparatorCase{"EndOfCodeWithoutProcedure", "Dim a\r\n' x\xEF\xB7\x91",
                      QStringLiteral("Dim b\r\n"), "Dim a\r\n' x\xEF\xB7\x91\r\nDim b\r\n"},
        // A comment that the separators seem to cut is still directly above the procedure.
        SeparatorCase{"CrOnlyFile", "Dim a\r' \xEF\xB7\x90 \xE2\x80\xA9\rSub A()\r",
                      QStringLiteral("Dim b\n"),
                      "Dim a\rDim b\r' \xEF\xB7\x90 \xE2\x80\xA9\rSub A()\r"},
        // A separator in the inserted text is a line break as the window shows it.
        SeparatorCase{"InsertedSeparatorIsALineEnd", "Sub A()\r\nEnd Sub\r\n",
                      QStringLiteral("Dim b\u2028Dim c\r\n"),
                      "Dim b\r\nDim c\r\nSub A()\r\nEnd Sub\r\n"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(ComponentFileTest, LinesTypedInTheWindowKeepTheSeparatorsAround)
{
    // One line of the file but two blocks of the document, as U+2028 stands between "Dim a" and
    // "Dim b".
    const QByteArray file = "Dim a\xE2\x80\xA8"
                            "Dim b\r\nSub A()\r\nEnd Sub\r\n";
    const QString path = write(QStringLiteral("M.bas"), file);
    vbsource::SourceComponent module(vbsource::ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    QTextCursor cursor(module.document());
    cursor.movePosition(QTextCursor::NextBlock); // "Dim b", after the U+2028
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(", c"));
    module.insertAfterDeclarations(QStringLiteral("Dim d\r\n"));
    ASSERT_EQ(module.save(), vbsource::SourceComponent::SaveResult::Saved);
    // An edit typed through a cursor and one made by insertAfterDeclarations are saved together.
    // U+2028 must survive although the block right behind it was changed, and must not become a CR
    // LF.
    EXPECT_EQ(readBytes(path), QByteArray("Dim a\xE2\x80\xA8"
                                          "Dim b, c\r\nDim d\r\nSub A()\r\nEnd Sub\r\n"));
}

TEST_F(ComponentFileTest, UntouchedFilesKeepTheirBytesWhateverTheirLineEnds)
{
    // Joining the lines again with a single kind of line end would alter the first file, and
    // writing CR LF throughout would alter the last.
    const QByteArray files[] = {
        "Option Explicit\nSub A()\r\nEnd Sub", // mixed, no final line end
        "\xEF\xBB\xBF"
        "Attribute VB_Name = \"M\"\r\nDim \xC3\xA9\r\n", // UTF-8 with byte order mark
        "Dim a\rDim b\r",                                // CR only
    };
    for (const QByteArray &file : files) {
        vbsource::SourceComponent module(vbsource::ComponentKind::Module,
                                         write(QStringLiteral("M.bas"), file));
        ASSERT_TRUE(module.load());
        // fileBytes() gives what a save would write, so the comparison needs no save and no
        // reading back.
        EXPECT_EQ(module.fileBytes(), file);
        // An edit undone leaves the file as it was.
        QTextCursor(module.document()).insertText(QStringLiteral("x"));
        module.document()->undo();
        EXPECT_EQ(module.fileBytes(), file);
    }
}

// A file whose byte order mark says UTF-8 but whose bytes are not all UTF-8 (a damaged
// file): an insertion and a save keep every byte of it.
TEST_F(ComponentFileTest, BytesThatAreNotUtf8SurviveASaveInAUtf8File)
{
    const QByteArray header = "\xEF\xBB\xBF"
                              "Attribute VB_Name = \"CPreis\"\n";
    // Three kinds of damage: 0x84 is a continuation byte with nothing before it, 0xE2 0x82 is a
    // three-byte sequence without its last byte, and 0xC3 is a lead byte before a line end. The
    // complete 0xE2 0x82 0xAC between them is a proper euro sign and must be decoded as one.
    const QByteArray code = "Option Explicit\nPriv\x84"
                            "ate m_Betrag As Currency ' \xE2\x82\xAC \xE2\x82\n"
                            "' \xC3\n";
    const QString path = write(QStringLiteral("CPreis.cls"), header + code);
    vbsource::SourceComponent component(vbsource::ComponentKind::Class, path);
    ASSERT_TRUE(component.load());
    // The byte order mark outweighs the invalid bytes. Without it, such bytes would send the file
    // to Windows-1252, as in the tests above.
    EXPECT_EQ(component.encoding(), vbsource::TextEncoding::Utf8);
    // A byte that cannot be decoded is shown as U+DC00 plus its value, so 0x84 becomes U+DC84.
    // Valid UTF-8 never yields a lone surrogate, so the save can recognise these characters and
    // write the byte back. The cut sequence 0xE2 0x82 gives two of them, one for each byte.
    const auto byte = [](char16_t b) { return QString(QChar(char16_t(0xDC00 + b))); };
    EXPECT_EQ(component.code(), "Option Explicit\nPriv" + byte(0x84) +
                                    "ate m_Betrag As Currency ' \u20AC " + byte(0xE2) + byte(0x82) +
                                    "\n' " + byte(0xC3) + "\n");

    component.insertAfterDeclarations(QStringLiteral("Dim n\n"));
    const QString shown = component.code();
    ASSERT_EQ(component.save(), vbsource::SourceComponent::SaveResult::Saved);
    // Without a procedure in the code the insertion goes to the end, and the damaged bytes before
    // it are unchanged.
    EXPECT_EQ(readBytes(path), header + code + "Dim n\n");
    vbsource::SourceComponent reopened(vbsource::ComponentKind::Class, path);
    ASSERT_TRUE(reopened.load());
    EXPECT_EQ(reopened.code(), shown);
}

// Files that end inside their header: an insertion is saved after the header, and the file
// read again shows the code the window showed.
struct HeaderOnlyCase
{
    const char *name;
    QByteArray file;
    QString code; // as the window shows it before the insertion
    // Where the header lacks a final line end, these bytes hold one more line end than the header
    // and the inserted text together.
    QByteArray saved;

    friend void PrintTo(const HeaderOnlyCase &c, std::ostream *out) { *out << c.name; }
};

class HeaderOnlyFileTest : public testing::TestWithParam<HeaderOnlyCase>
{
protected:
    tw::test::TestEnvironment env;
};

// The text is plain ASCII with CR LF, so toLatin1() gives its bytes for the files saved with CR
// LF. The case with LF line ends has to spell out its own version.
const QString kBlock = QStringLiteral("Private Sub A()\r\n    x = 1\r\nEnd Sub\r\n");

TEST_P(HeaderOnlyFileTest, InsertionSurvivesASaveAndAReopen)
{
    const HeaderOnlyCase &c = GetParam();
    const QString path = env.root() + QStringLiteral("/A.frm");
    tw::test::writeFile(path, c.file);
    vbsource::SourceComponent component(vbsource::ComponentKind::Form, path);
    ASSERT_TRUE(component.load());
    EXPECT_EQ(component.code(), c.code);

    component.insertAfterDeclarations(kBlock);
    // Taken before the save, so that the reopened file is measured against what the window showed
    // and not against what the save may have made of it.
    const QString shown = component.code();
    QString reason;
    ASSERT_EQ(component.save(&reason), vbsource::SourceComponent::SaveResult::Saved)
        << reason.toStdString();
    EXPECT_EQ(readBytes(path), c.saved);
    vbsource::SourceComponent reopened(vbsource::ComponentKind::Form, path);
    ASSERT_TRUE(reopened.load());
    EXPECT_EQ(reopened.code(), shown);

    // A second insertion and save: the line end added to the header is not added again.
    component.insertAfterDeclarations(QStringLiteral("Sub B()\r\nEnd Sub\r\n"));
    const QString shownAgain = component.code();
    ASSERT_EQ(component.save(), vbsource::SourceComponent::SaveResult::Saved);
    // Loading the same object again replaces its earlier contents with those now on disk.
    ASSERT_TRUE(reopened.load());
    EXPECT_EQ(reopened.code(), shownAgain);
}

// The line end put behind an unfinished header follows the file: LF where its lines end so, and CR
// LF where it has no line end to go by. DescriptionCutInAValue gets one after the open quote,
// which is left open. A description without "End" can still be saved here because "Private Sub
// A()" or "Option Explicit" cannot belong to it and stops it; the "x = 1" further down is then no
// longer reached.
INSTANTIATE_TEST_SUITE_P(
    Files, HeaderOnlyFileTest,
    testing::Values(
        HeaderOnlyCase{"HeaderWithoutFinalLineEnd", "Attribute VB_Name = \"basA\"", QString(),
                       "Attribute VB_Name = \"basA\"\r\n" + kBlock.toLatin1()},
        HeaderOnlyCase{"LfHeaderWithoutFinalLineEnd",
                       "VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1\nEND\nAttribute VB_Name = \"C\"",
                       QString(),
                       "VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1\nEND\nAttribute VB_Name = \"C\"\n"
                       "Private Sub A()\n    x = 1\nEnd Sub\n"},
        HeaderOnlyCase{"ByteOrderMarkAndHeaderWithoutFinalLineEnd",
                       "\xEF\xBB\xBF"
                       "Attribute VB_Name = \"basA\"",
                       QString(),
                       "\xEF\xBB\xBF"
                       "Attribute VB_Name = \"basA\"\r\n" +
                           kBlock.toLatin1()},
        HeaderOnlyCase{"DescriptionCutAfterALine",
                       "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F\"\r\n", QString(),
                       "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F\"\r\n" +
                           kBlock.toLatin1()},
        HeaderOnlyCase{"DescriptionCutInAValue",
                       "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F", QString(),
                       "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F\r\n" +
                           kBlock.toLatin1()},
        HeaderOnlyCase{
            "DescriptionThatNeverEndsBeforeTheCode",
            "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F\"\r\n"
            "Option Explicit\r\nSub B()\r\nEnd Sub\r\n",
            QStringLiteral("Option Explicit\nSub B()\nEnd Sub\n"),
            "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F\"\r\nOption Explicit\r\n" +
                kBlock.toLatin1() + "Sub B()\r\nEnd Sub\r\n"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Code that would read back as part of the header is not saved: the file stays as it was and
// the code stays in the window.
TEST_F(ComponentFileTest, CodeThatWouldJoinTheHeaderIsNotSaved)
{
    const struct
    {
        const char *name;
        QByteArray file;
        QString inserted;
        QString reason;
    } cases[] = {
        {"PropertyLineAfterADescriptionThatNeverEnds",
         "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"F\"\r\n", QStringLiteral("x = 1\r\n"),
         QStringLiteral("the description block that begins on line 2 has no \"End\", so the code "
                        "would be read back as part of it")},
        {"EndLineClosingADescriptionThatNeverEnds",
         "VERSION 5.00\r\nBegin VB.Form F\r\nOption Explicit\r\n",
         QStringLiteral("Sub A()\r\nEnd\r\nEnd Sub\r\n"),
         QStringLiteral("the description block that begins on line 2 has no \"End\", so the code "
                        "would be read back as part of it")},
        {"AttributeLineAtTheTopOfTheCode", "Attribute VB_Name = \"A\"\r\nSub A()\r\nEnd Sub\r\n",
         QStringLiteral("Attribute VB_Exposed = True\r\n"),
         QStringLiteral("the first line of the code would be read back as part of the header "
                        "before it")},
    };
    for (const auto &c : cases) {
        const QString path = write(QStringLiteral("A.frm"), c.file);
        vbsource::SourceComponent component(vbsource::ComponentKind::Form, path);
        ASSERT_TRUE(component.load()) << c.name;
        component.insertAfterDeclarations(c.inserted);
        const QString shown = component.code();
        QString reason;
        EXPECT_EQ(component.save(&reason),
                  vbsource::SourceComponent::SaveResult::CodeWouldJoinHeader)
            << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        // No bytes are offered at all when the result would not read back as it is shown, so
        // callers of fileBytes() have to handle the empty optional.
        EXPECT_EQ(component.fileBytes(), std::nullopt) << c.name;
        EXPECT_EQ(readBytes(path), c.file) << c.name;
        EXPECT_TRUE(component.isModified()) << c.name;
        // The refused save must not have removed or altered the inserted text.
        EXPECT_EQ(component.code(), shown) << c.name;
    }
}

TEST_F(ComponentFileTest, ReadOnlyFileIsNotOverwrittenAndTheChangesStay)
{
    const QString path = write(QStringLiteral("Locked.bas"), "Option Explicit\r\n");
    vbsource::SourceComponent module(vbsource::ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    module.insertAfterDeclarations(QStringLiteral("Dim a\r\n"));
    // The permission is withdrawn only after the load and the edit, so it is the save that meets
    // the read-only file.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

    QString reason;
    EXPECT_EQ(module.save(&reason), vbsource::SourceComponent::SaveResult::ReadOnly);
    EXPECT_EQ(reason, QStringLiteral("the file is read-only"));
    EXPECT_EQ(readBytes(path), QByteArray("Option Explicit\r\n"));
    EXPECT_TRUE(module.isModified());
    EXPECT_EQ(module.code(), QStringLiteral("Option Explicit\nDim a\n"));
    // Gives the owner the write permission back. The checks since the change are EXPECTs, which go
    // on after a failure, so this line is reached even when one of them fails.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ComponentFileTest, MissingFileIsNotLoaded)
{
    // Constructing a component for a path without a file is allowed; the absence is reported by
    // load(), through its result and the reason.
    vbsource::SourceComponent module(vbsource::ComponentKind::Module,
                                     env.root() + QStringLiteral("/None.bas"));
    QString reason;
    EXPECT_FALSE(module.load(&reason));
    EXPECT_EQ(reason, QStringLiteral("the file was not found"));
}

} // namespace
} // namespace tw::host
