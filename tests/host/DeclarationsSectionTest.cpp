#include "host/project/DeclarationsSection.h"
#include "host/project/SourceComponent.h"

#include <QString>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

struct Case
{
    const char *name;
    const char *code;
    // Where the declarations end: the text before this marker is the section; "" = whole code.
    const char *firstProcedure;
};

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
};

class DeclarationsSectionTest : public testing::TestWithParam<Case>
{
};

TEST_P(DeclarationsSectionTest, EndsBeforeTheFirstProcedure)
{
    const Case &c = GetParam();
    const QString code = QString::fromUtf8(c.code);
    const QString marker = QString::fromUtf8(c.firstProcedure);
    const qsizetype expected = marker.isEmpty() ? code.size() : code.indexOf(marker);
    ASSERT_GE(expected, 0);
    EXPECT_EQ(DeclarationsSection::end(code), expected);
}

INSTANTIATE_TEST_SUITE_P(Modules, DeclarationsSectionTest, testing::ValuesIn(kCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Insertion goes through the component, which works on "\n" text whatever the file's line ends.
struct InsertCase
{
    const char *name;
    QByteArray file;
    QString inserted;
    QString expectedCode;
};

class InsertAfterDeclarationsTest : public testing::TestWithParam<InsertCase>
{
};

TEST_P(InsertAfterDeclarationsTest, InsertsAsALineBlockAndMarksTheComponentChanged)
{
    const InsertCase &c = GetParam();
    SourceComponent component(ComponentKind::Module, QStringLiteral("Module1.bas"));
    component.setFileBytes(c.file);
    ASSERT_FALSE(component.isModified());
    component.insertAfterDeclarations(c.inserted);
    EXPECT_EQ(component.code(), c.expectedCode);
    EXPECT_TRUE(component.isModified());
}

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
        InsertCase{"EmptyCode", "Attribute VB_Name = \"Module1\"\r\n",
                   QStringLiteral("Sub New1()\r\nEnd Sub\r\n"),
                   QStringLiteral("Sub New1()\nEnd Sub\n")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tw::host
