/*
 * Checks where the declarations section of a Visual Basic module ends and how text is inserted at
 * that point. The first suite hands bare code to DeclarationsSection::end and compares the
 * returned offset with the position of a marker. The second goes through SourceComponent: it loads
 * file bytes, inserts a text and reads the code back. Both are driven by tables, so a new rule
 * needs only a new row. Together the rows fix the rule that the section stops at the first
 * procedure, or at the comment run directly above it, and takes in the whole code when there is no
 * procedure.
 */
#include "platform/ide/source/DeclarationsSection.h"
#include "platform/ide/source/SourceComponent.h"

#include <QString>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

struct Case
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    const char *code;
    // Where the declarations end: the text before this marker is the section; "" = whole code.
    const char *sectionEndsAt;
};

// A marker is found by its first occurrence, so its text must not appear earlier in the code. It
// starts at the beginning of a line, indentation included, because the section ends at a line
// start: "   PRIVATE sub lower()" keeps its three spaces.
const Case kCases[] = {
    {"OptionExplicitOnly", "Option Explicit\n", ""},
    {"Empty", "", ""},
    {"NoProceduresAtAll", "Option Explicit\nDim a As Integer\nConst B = 2\n' note\n", ""},
    {"ProcedureFirst", "Sub Main()\nEnd Sub\n", "Sub Main()"},
    {"DimConstDeclare",
     "Option Explicit\nDim x As Long\nPrivate Const A = 1\nPublic Declare Function GetTickCount "
     "Lib \"kernel32\" () As Long\n\nPublic Sub Go()\nEnd Sub\n",
     "Public Sub Go()"},
    {"TypeBlockWithProcedureLikeMember",
     "Private Type Pair\n    Sub As Integer\n    Function As Long\nEnd Type\nFunction F() As "
     "Integer\nEnd Function\n",
     "Function F()"},
    {"EnumBlock", "Public Enum Colour\n    Red\n    Green\nEnd Enum\n\nPrivate Function Pick()\n",
     "Private Function Pick()"},
    {"CommentsAndBlankLinesBelongToTheSection",
     "' Module header\n\n' Sub Fake() in a comment\nRem Sub AlsoFake\n\nFriend Static Sub S()\n",
     "Friend Static Sub S()"},
    {"PropertyProcedures", "Dim m As Long\nPublic Property Get Value() As Long\n",
     "Public Property Get Value()"},
    {"PropertyWithoutAccessorIsNoProcedure", "Dim Property1 As Long\nStatic Function F()\n",
     "Static Function F()"},
    {"ContinuedDeclaration",
     "Private Declare Function Beep Lib \"kernel32\" _\n    Function As Long\nSub After()\n",
     "Sub After()"},
    {"CaseAndIndentIgnored", "option explicit\n   PRIVATE sub lower()\n", "   PRIVATE sub lower()"},
    {"ConditionalCompilation", "#If Win32 Then\nDim h As Long\n#End If\nSub Main()\n",
     "Sub Main()"},
    {"NoFinalLineEnd", "Option Explicit", ""},
    // The comment lines directly above a procedure belong to it, as in the code window.
    {"CommentDirectlyAboveTheProcedure", "Option Explicit\nDim a\n' Does A\n' and B\nSub A()\n",
     "' Does A"},
    {"RemDirectlyAboveTheProcedure", "Dim a\nRem Does A\nSub A()\n", "Rem Does A"},
    {"OptionExplicitThenComments", "Option Explicit\n' Does A\nSub A()\n", "' Does A"},
    {"BlankLinesStayBeforeTheComment", "Option Explicit\n\n\n' Does A\nSub A()\n", "' Does A"},
    {"IndentedComment", "Dim a\n    ' Does A\nPublic Function A()\n", "    ' Does A"},
    {"CommentPartedByABlankLineStays", "Dim a\n' About a\n\nSub A()\n", "Sub A()"},
    {"WhitespaceOnlyLineIsBlank", "Dim a\n' About a\n  \t\nSub A()\n", "Sub A()"},
    {"OnlyTheRunNextToTheProcedure", "' Heading\n\n' Does A\nSub A()\n", "' Does A"},
    {"HeadingPartedFromTheFirstProcedure", "' basLib: helpers\n\nSub Main()\n", "Sub Main()"},
    {"CommentsAreTheOnlyContent", "' Does Main\n' at start\nSub Main()\n", "' Does Main"},
    {"CommentAfterAStatementOnItsLine", "Dim a ' the count\nSub A()\n", "Sub A()"},
    {"AttributeLineIsAStatement",
     "Public Value As Long\nAttribute Value.VB_VarUserMemId = 0\n' Gets\nSub A()\n", "' Gets"},
    {"CommentAboveAnAttributedVariableStays",
     "' The default\nPublic Item As Long\nAttribute Item.VB_VarUserMemId = 0\nSub A()\n",
     "Sub A()"},
    {"ContinuedComment", "Dim a\n' Does A _\n   and more\nSub A()\n", "' Does A _"},
    {"CommentContinuedOntoAProcedureLine", "Dim a\n' old: _\nSub Old()\nSub A()\n", "' old: _"},
    {"CommentInsideATypeBlock", "Type T\n    ' the x\n    x As Long\nEnd Type\n' Does A\nSub A()\n",
     "' Does A"},
    {"OnlyTheFirstProcedureCounts", "Dim a\nSub A()\nEnd Sub\n' Does B\nSub B()\n", "Sub A()"},
    {"CommentsWithoutAProcedure", "Option Explicit\n' Trailing\n", ""},
};

class DeclarationsSectionTest : public testing::TestWithParam<Case>
{
};

TEST_P(DeclarationsSectionTest, EndsBeforeTheFirstProcedureAndItsComments)
{
    const Case &c = GetParam();
    const QString code = QString::fromUtf8(c.code);
    const QString marker = QString::fromUtf8(c.sectionEndsAt);
    // For CommentDirectlyAboveTheProcedure, "Option Explicit\n" is 16 characters and "Dim a\n" is
    // 6, so the marker "' Does A" gives 22.
    const qsizetype expected = marker.isEmpty() ? code.size() : code.indexOf(marker);
    // indexOf gives -1 for a marker that is not in the code; this stops a mistyped row before it
    // is compared with the result.
    ASSERT_GE(expected, 0);
    EXPECT_EQ(vbsource::DeclarationsSection::end(code), expected);
}

INSTANTIATE_TEST_SUITE_P(Modules, DeclarationsSectionTest, testing::ValuesIn(kCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Insertion goes through the component, which works on "\n" text whatever the file's line ends.
struct InsertCase
{
    const char *name;
    // The bytes as they would stand on disk, with either kind of line end and, in EmptyCode, an
    // Attribute line that does not show up in the component's code.
    QByteArray file;
    QString inserted;
    // The whole code after the insertion, with "\n" line ends even where the file and the inserted
    // text use "\r\n".
    QString expectedCode;
};

class InsertAfterDeclarationsTest : public testing::TestWithParam<InsertCase>
{
};

// For CrLfFile the section "Option Explicit\n\n" is 17 characters long, so "Dim x\n" goes in at
// 17, below the blank line and directly above "Sub A()".
TEST_P(InsertAfterDeclarationsTest, InsertsAsALineBlockAndMarksTheComponentChanged)
{
    const InsertCase &c = GetParam();
    vbsource::SourceComponent component(vbsource::ComponentKind::Module,
                                        QStringLiteral("Module1.bas"));
    component.setFileBytes(c.file);
    // Loading must leave the component unmodified, otherwise the check after the insertion would
    // prove nothing.
    ASSERT_FALSE(component.isModified());
    component.insertAfterDeclarations(c.inserted);
    EXPECT_EQ(component.code(), c.expectedCode);
    EXPECT_TRUE(component.isModified());
}

// Two rows cover missing line ends: "Dim x" gains one so that it does not run into "Sub A()", and
// "Option Explicit" gains one so that the inserted text starts on its own line.
INSTANTIATE_TEST_SUITE_P(
    Texts, InsertAfterDeclarationsTest,
    testing::Values(
        InsertCase{"CrLfFile", "Option Explicit\r\n\r\nSub A()\r\nEnd Sub\r\n",
                   QStringLiteral("Dim x\r\n"),
                   QStringLiteral("Option Explicit\n\nDim x\nSub A()\nEnd Sub\n")},
        InsertCase{"LfFile", "Option Explicit\nSub A()\nEnd Sub\n", QStringLiteral("Dim x\n"),
                   QStringLiteral("Option Explicit\nDim x\nSub A()\nEnd Sub\n")},
        InsertCase{"TextWithoutLineEndBeforeAProcedure", "Sub A()\r\nEnd Sub\r\n",
                   QStringLiteral("Dim x"), QStringLiteral("Dim x\nSub A()\nEnd Sub\n")},
        InsertCase{"CodeWithoutFinalLineEnd", "Option Explicit", QStringLiteral("Dim x\r\n"),
                   QStringLiteral("Option Explicit\nDim x\n")},
        InsertCase{"AboveTheCommentOfTheProcedure",
                   "Option Explicit\r\n\r\n' Does A\r\nSub A()\r\nEnd Sub\r\n",
                   QStringLiteral("Dim x\r\n"),
                   QStringLiteral("Option Explicit\n\nDim x\n' Does A\nSub A()\nEnd Sub\n")},
        InsertCase{"EmptyCode", "Attribute VB_Name = \"Module1\"\r\n",
                   QStringLiteral("Sub New1()\r\nEnd Sub\r\n"),
                   QStringLiteral("Sub New1()\nEnd Sub\n")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tw::host
