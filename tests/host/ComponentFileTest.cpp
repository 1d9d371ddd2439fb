#include "HostTestFiles.h"
#include "host/project/ComponentHeader.h"
#include "host/project/SourceComponent.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

using test::formHeader;
using test::readBytes;

struct HeaderCase
{
    const char *name;
    QByteArray file;
    QByteArray header;
    QString componentName;
};

class ComponentHeaderTest : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(ComponentHeaderTest, SplitsTheHeaderFromTheCode)
{
    const HeaderCase &c = GetParam();
    EXPECT_EQ(c.file.first(ComponentHeader::length(c.file)), c.header);
    EXPECT_EQ(ComponentHeader::componentName(c.header), c.componentName);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ComponentHeaderTest,
    testing::Values(HeaderCase{"Form", formHeader() + "Option Explicit\r\n", formHeader(),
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
                    HeaderCase{"UnterminatedDescriptionIsAllHeader",
                               "VERSION 4.00\nBegin VB.Form F\n", "VERSION 4.00\nBegin VB.Form F\n",
                               QString()}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

class ComponentFileTest : public testing::Test
{
protected:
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
    const QByteArray file = formHeader() + "Option Explicit\r\n\r\nPrivate Sub Command1_Click()\r\n"
                                           "    End\r\nEnd Sub\r\n";
    const QString path = write(QStringLiteral("Form1.frm"), file);
    SourceComponent form(ComponentKind::Form, path);
    ASSERT_TRUE(form.load());
    EXPECT_EQ(form.name(), QStringLiteral("Form1"));
    EXPECT_EQ(
        form.code(),
        QStringLiteral("Option Explicit\n\nPrivate Sub Command1_Click()\n    End\nEnd Sub\n"));

    // Untouched: written back byte for byte.
    EXPECT_EQ(form.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), file);

    form.insertAfterDeclarations(QStringLiteral("Dim n As Integer\r\n"));
    ASSERT_EQ(form.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), formHeader() +
                                   "Option Explicit\r\n\r\nDim n As Integer\r\n"
                                   "Private Sub Command1_Click()\r\n    End\r\nEnd Sub\r\n");
    EXPECT_FALSE(form.isModified());
}

TEST_F(ComponentFileTest, NonUtf8FileIsReadAsWindows1252AndWrittenBackInIt)
{
    // "é", "€" and the unassigned byte 0x81, in the header and in the code.
    const QByteArray header = "Attribute VB_Name = \"Caf\xE9\"\r\n";
    const QByteArray code = "' Pr\xE9is \x80 \x81\r\nSub A()\r\nEnd Sub\r\n";
    const QString path = write(QStringLiteral("Cafe.bas"), header + code);
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    EXPECT_EQ(module.encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(module.code(), QStringLiteral("' Pr\u00E9is \u20AC \u0081\nSub A()\nEnd Sub\n"));

    EXPECT_EQ(module.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), header + code);

    // Edited: the other lines keep their bytes, the new one is in the same encoding (above
    // the comment, which belongs to the procedure).
    module.insertAfterDeclarations(QStringLiteral("Dim s \u00FC\r\n"));
    ASSERT_EQ(module.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path),
              header + "Dim s \xFC\r\n' Pr\xE9is \x80 \x81\r\nSub A()\r\nEnd Sub\r\n");
}

// A file that shows no encoding of its own (plain ASCII) is written as Visual Basic reads it.
TEST_F(ComponentFileTest, AsciiFileTakesNonAsciiTextInWindows1252)
{
    const QString path =
        write(QStringLiteral("A.bas"), "Option Explicit\r\nSub A()\r\nEnd Sub\r\n");
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    EXPECT_FALSE(module.encodingIsKnown());
    EXPECT_EQ(module.encoding(), TextEncoding::Windows1252);

    module.insertAfterDeclarations(QStringLiteral("Dim Gr\u00F6\u00DFe As Long\r\n"));
    ASSERT_EQ(module.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), QByteArray("Option Explicit\r\nDim Gr\xF6\xDF"
                                          "e As Long\r\nSub A()\r\nEnd Sub\r\n"));
}

TEST_F(ComponentFileTest, AssumedEncodingAppliesOnlyToFilesThatShowNone)
{
    SourceComponent ascii(ComponentKind::Module, QStringLiteral("A.bas"));
    ascii.setFileBytes("Dim a\r\n");
    ascii.assumeEncoding(TextEncoding::Utf8);
    EXPECT_EQ(ascii.encoding(), TextEncoding::Utf8);

    SourceComponent ansi(ComponentKind::Module, QStringLiteral("B.bas"));
    ansi.setFileBytes("' \xE9\r\n");
    ansi.assumeEncoding(TextEncoding::Utf8);
    EXPECT_TRUE(ansi.encodingIsKnown());
    EXPECT_EQ(ansi.encoding(), TextEncoding::Windows1252);

    SourceComponent marked(ComponentKind::Module, QStringLiteral("C.bas"));
    marked.setFileBytes("\xEF\xBB\xBF"
                        "Dim a\r\n");
    marked.assumeEncoding(TextEncoding::Windows1252);
    EXPECT_EQ(marked.encoding(), TextEncoding::Utf8);
}

// Nothing is lost silently: the save fails, naming the line and the character.
struct UnencodableCase
{
    const char *name;
    QByteArray file;
    QString inserted;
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
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    module.insertAfterDeclarations(c.inserted);
    QString reason;
    EXPECT_EQ(module.save(&reason), SourceComponent::SaveResult::Unencodable);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(readBytes(path), c.file);
    EXPECT_TRUE(module.isModified());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnencodableTest,
    testing::Values(
        UnencodableCase{"Windows1252File", "Dim a ' \xE9\r\n", QStringLiteral("' \u4E2D\n"),
                        QStringLiteral("line 2 holds the character '\u4E2D' (U+4E2D), which the "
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
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    EXPECT_FALSE(module.code().contains(QChar::LineSeparator));
    module.insertAfterDeclarations(c.inserted);
    ASSERT_EQ(module.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), c.saved);

    // Undone and saved again: the file as it was.
    module.document()->undo();
    ASSERT_EQ(module.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), c.file);
}

QByteArray separatorsFixture()
{
    return readBytes(QStringLiteral(TW_HOST_FIXTURES_DIR "/separators/Separators.bas"));
}

// The fixture with `block` before its line that starts with `before`.
QByteArray separatorsFixtureWith(const QByteArray &block, const QByteArray &before)
{
    QByteArray bytes = separatorsFixture();
    return bytes.insert(bytes.indexOf(before), block);
}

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
    const QByteArray file = "Dim a\xE2\x80\xA8"
                            "Dim b\r\nSub A()\r\nEnd Sub\r\n";
    const QString path = write(QStringLiteral("M.bas"), file);
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    QTextCursor cursor(module.document());
    cursor.movePosition(QTextCursor::NextBlock); // "Dim b", after the U+2028
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(", c"));
    module.insertAfterDeclarations(QStringLiteral("Dim d\r\n"));
    ASSERT_EQ(module.save(), SourceComponent::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), QByteArray("Dim a\xE2\x80\xA8"
                                          "Dim b, c\r\nDim d\r\nSub A()\r\nEnd Sub\r\n"));
}

TEST_F(ComponentFileTest, UntouchedFilesKeepTheirBytesWhateverTheirLineEnds)
{
    const QByteArray files[] = {
        "Option Explicit\nSub A()\r\nEnd Sub", // mixed, no final line end
        "\xEF\xBB\xBF"
        "Attribute VB_Name = \"M\"\r\nDim \xC3\xA9\r\n", // UTF-8 with byte order mark
        "Dim a\rDim b\r",                                // CR only
    };
    for (const QByteArray &file : files) {
        SourceComponent module(ComponentKind::Module, write(QStringLiteral("M.bas"), file));
        ASSERT_TRUE(module.load());
        EXPECT_EQ(module.fileBytes(), file);
        // An edit undone leaves the file as it was.
        QTextCursor(module.document()).insertText(QStringLiteral("x"));
        module.document()->undo();
        EXPECT_EQ(module.fileBytes(), file);
    }
}

TEST_F(ComponentFileTest, ReadOnlyFileIsNotOverwrittenAndTheChangesStay)
{
    const QString path = write(QStringLiteral("Locked.bas"), "Option Explicit\r\n");
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    module.insertAfterDeclarations(QStringLiteral("Dim a\r\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

    QString reason;
    EXPECT_EQ(module.save(&reason), SourceComponent::SaveResult::ReadOnly);
    EXPECT_EQ(reason, QStringLiteral("the file is read-only"));
    EXPECT_EQ(readBytes(path), QByteArray("Option Explicit\r\n"));
    EXPECT_TRUE(module.isModified());
    EXPECT_EQ(module.code(), QStringLiteral("Option Explicit\nDim a\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ComponentFileTest, MissingFileIsNotLoaded)
{
    SourceComponent module(ComponentKind::Module, env.root() + QStringLiteral("/None.bas"));
    QString reason;
    EXPECT_FALSE(module.load(&reason));
    EXPECT_EQ(reason, QStringLiteral("the file was not found"));
}

} // namespace
} // namespace tw::host
