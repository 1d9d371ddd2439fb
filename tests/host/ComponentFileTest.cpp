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

TEST_F(ComponentFileTest, CharacterTheEncodingCannotHoldIsReportedAndNothingIsWritten)
{
    const QByteArray file = "Dim a ' \xE9\r\n";
    const QString path = write(QStringLiteral("A.bas"), file);
    SourceComponent module(ComponentKind::Module, path);
    ASSERT_TRUE(module.load());
    module.insertAfterDeclarations(QStringLiteral("' \u4E2D\n"));
    QString reason;
    EXPECT_EQ(module.save(&reason), SourceComponent::SaveResult::Unencodable);
    EXPECT_EQ(reason, QStringLiteral("line 2 holds the character '\u4E2D', which the file's "
                                     "encoding Windows-1252 cannot represent"));
    EXPECT_EQ(readBytes(path), file);
    EXPECT_TRUE(module.isModified());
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
