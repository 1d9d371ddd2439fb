/*
 * Checks how a project is read from a .vbp file or from a bare folder of component files, and
 * which text encoding its components get. The VbpFile tests parse bytes in memory, while the
 * loader tests write real files below the test environment's root and open them. A load gives a
 * project pointer and a list of problem texts: a missing component adds a problem and is left out,
 * but a missing project file leaves the pointer null. Where saving matters, the bytes on disk are
 * compared, not just the text in memory.
 */
#include "host/project/ProjectLoader.h"
#include "HostTestFiles.h"
#include "platform/ide/source/VbpFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

using tw::test::writeFile;
using vbsource::VbpFile;

// Gives each component as "name=file" in the project's order, so one comparison covers the count,
// the order and both names. The two can differ, as in "basB=b.BAS".
QStringList names(const Project &project)
{
    QStringList list;
    for (const auto &component : project.components())
        list.append(component->name() + QLatin1Char('=') + component->fileName());
    return list;
}

TEST(VbpFileTest, ReadsTheComponentLinesAndTheName)
{
    // Seven lines give three components: Reference, Object, Name and ExeName32 have the same
    // key=value form but must not be counted. Backslashes in paths become slashes, and the quotes
    // around the project name are dropped.
    const VbpFile vbp = VbpFile::parse("Form=forms\\Main.frm\r\n"
                                       "Module=basLib; lib\\basLib.bas\r\n"
                                       "Class=CItem; CItem.cls\r\n"
                                       "Reference=*\\G{0}#1.0#0#x.tlb#Types\r\n"
                                       "Object={1}#1.0#0; X.OCX\r\n"
                                       "Name=\"Orders\"\r\n"
                                       "ExeName32=\"Orders.exe\"\r\n");
    // An ASSERT, because the indexed reads below would run past the end of a shorter list.
    ASSERT_EQ(vbp.components().size(), 3u);
    EXPECT_EQ(vbp.components()[0].kind, vbsource::ComponentKind::Form);
    EXPECT_EQ(vbp.components()[0].relativePath, QStringLiteral("forms/Main.frm"));
    EXPECT_EQ(vbp.components()[1].kind, vbsource::ComponentKind::Module);
    EXPECT_EQ(vbp.components()[1].name, QStringLiteral("basLib"));
    EXPECT_EQ(vbp.components()[1].relativePath, QStringLiteral("lib/basLib.bas"));
    EXPECT_EQ(vbp.components()[2].kind, vbsource::ComponentKind::Class);
    EXPECT_EQ(vbp.name(), QStringLiteral("Orders"));
}

// A component line of a project file with the kind and path it must give. The text before the "="
// also serves as the name of the test case.
struct KindCase
{
    const char *line;
    vbsource::ComponentKind kind;
    const char *path;
};

class VbpComponentKindTest : public testing::TestWithParam<KindCase>
{
};

TEST_P(VbpComponentKindTest, NamesAComponentOfItsKind)
{
    const KindCase &c = GetParam();
    // The added Name line makes the count of 1 below also show that such a line is no component.
    const VbpFile vbp = VbpFile::parse(QByteArray(c.line) + "\r\nName=\"P\"\r\n");
    ASSERT_EQ(vbp.components().size(), 1u);
    EXPECT_EQ(vbp.components()[0].kind, c.kind);
    EXPECT_EQ(vbp.components()[0].relativePath, QString::fromLatin1(c.path));
}

// The last case has its key in lower case, so keys have to be matched without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Lines, VbpComponentKindTest,
    testing::Values(
        KindCase{"Form=Main.frm", vbsource::ComponentKind::Form, "Main.frm"},
        KindCase{"Module=basLib; basLib.bas", vbsource::ComponentKind::Module, "basLib.bas"},
        KindCase{"Class=CItem; CItem.cls", vbsource::ComponentKind::Class, "CItem.cls"},
        KindCase{"UserControl=ctl\\Gauge.ctl", vbsource::ComponentKind::UserControl,
                 "ctl/Gauge.ctl"},
        KindCase{"PropertyPage=GaugePage.pag", vbsource::ComponentKind::PropertyPage,
                 "GaugePage.pag"},
        KindCase{"UserDocument=Viewer.dob", vbsource::ComponentKind::UserDocument, "Viewer.dob"},
        KindCase{"Designer=Orders.Dsr", vbsource::ComponentKind::Designer, "Orders.Dsr"},
        KindCase{"usercontrol=Lower.ctl", vbsource::ComponentKind::UserControl, "Lower.ctl"}),
    [](const auto &testCase) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so the line is
        // cut at its "=" and the index keeps the names unique: "Form=Main.frm" becomes "Form0". A
        // line without "=" would make resize throw.
        std::string name = testCase.param.line;
        name.resize(name.find('='));
        return name + std::to_string(testCase.index);
    });

class ProjectLoaderTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return env.root() + QLatin1Char('/') + name; }

    tw::test::TestEnvironment env;
};

TEST_F(ProjectLoaderTest, OpensTheComponentsOfAProjectFileAndReportsTheMissingOnes)
{
    writeFile(path("p/Orders.vbp"), "Form=Main.frm\r\nModule=basGone; Gone.bas\r\n"
                                    "Module=basLib; LIB\\BasLib.BAS\r\nClass=CItem; CItem.cls\r\n");
    writeFile(path("p/Main.frm"), "VERSION 4.00\r\nBegin VB.Form frmMain\r\nEnd\r\n"
                                  "Attribute VB_Name = \"frmMain\"\r\n");
    writeFile(path("p/lib/basLib.bas"), "Option Explicit\r\n"); // differs in case only
    writeFile(path("p/CItem.cls"), "Dim a\r\n");

    const ProjectLoader::Result result = ProjectLoader::open(path("p/Orders.vbp"));
    ASSERT_NE(result.project, nullptr);
    // The project file has no Name line, so the name comes from the file name without its
    // extension.
    EXPECT_EQ(result.project->name(), QStringLiteral("Orders"));
    // The order is that of the project file, with Gone.bas simply left out. The form's name comes
    // from its VB_Name attribute, since a Form line carries only a path. The module shows the file
    // name as it is on disk, not the "BasLib.BAS" of the project file.
    EXPECT_EQ(names(*result.project),
              (QStringList{"frmMain=Main.frm", "basLib=basLib.bas", "CItem=CItem.cls"}));
    EXPECT_EQ(result.problems, QStringList{"Gone.bas: the file was not found"});
    // Components are looked up by name without regard to case.
    EXPECT_EQ(result.project->component(QStringLiteral("BASLIB"))->kind(),
              vbsource::ComponentKind::Module);
}

TEST_F(ProjectLoaderTest, OpensAFolderOfComponentFilesInNameOrder)
{
    writeFile(path("f/b.BAS"), "Attribute VB_Name = \"basB\"\r\n");
    writeFile(path("f/a.frm"), "Dim x\r\n");
    writeFile(path("f/c.cls"), "Dim y\r\n");
    writeFile(path("f/readme.txt"), "not a component");

    // The folder gives the project its name. The extension is matched in either case, a file
    // without VB_Name is named after itself, and readme.txt is passed over without being reported
    // as a problem.
    const ProjectLoader::Result result = ProjectLoader::open(path("f"));
    ASSERT_NE(result.project, nullptr);
    EXPECT_EQ(result.project->name(), QStringLiteral("f"));
    EXPECT_EQ(names(*result.project), (QStringList{"a=a.frm", "basB=b.BAS", "c=c.cls"}));
    EXPECT_TRUE(result.problems.isEmpty());
}

// User controls, property pages, user documents and designers are components of the project like
// any other: listed, read and written by the same code.
TEST_F(ProjectLoaderTest, OpensControlsPagesDocumentsAndDesigners)
{
    // The fixtures are copied because the save further down rewrites Gauge.ctl, and the original
    // is needed afterwards for comparison.
    const QString folder = path("controls");
    const QDir fixtures(QStringLiteral(TW_HOST_FIXTURES_DIR "/controls"));
    QDir().mkpath(folder);
    for (const QString &name : fixtures.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fixtures.filePath(name), folder + QLatin1Char('/') + name));

    const ProjectLoader::Result result = ProjectLoader::open(folder + "/Controls.vbp");
    ASSERT_NE(result.project, nullptr);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join('\n').toStdString();
    EXPECT_EQ(names(*result.project),
              (QStringList{"Gauge=Gauge.ctl", "GaugePage=GaugePage.pag", "Viewer=Viewer.dob",
                           "Orders=Orders.Dsr", "basShared=basShared.bas"}));
    const auto gauge = result.project->component(QStringLiteral("Gauge"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->kind(), vbsource::ComponentKind::UserControl);
    ASSERT_EQ(result.project->components().size(), 5u);
    EXPECT_EQ(result.project->component(QStringLiteral("GaugePage"))->kind(),
              vbsource::ComponentKind::PropertyPage);
    EXPECT_EQ(result.project->component(QStringLiteral("Viewer"))->kind(),
              vbsource::ComponentKind::UserDocument);
    const auto designer = result.project->component(QStringLiteral("Orders"));
    EXPECT_EQ(designer->kind(), vbsource::ComponentKind::Designer);
    EXPECT_EQ(designer->code(), QStringLiteral("Option Explicit\n"));

    // The code window shows only the code; an insertion keeps the description as it was.
    EXPECT_EQ(gauge->code(), QStringLiteral("Option Explicit\n\n' The value shown, 0 to 100.\n"
                                            "Public Property Get Value() As Integer\n"
                                            "End Property\n"));
    // The declarations end before the comment that belongs to the property, so the new line goes
    // between the blank line and that comment.
    gauge->insertAfterDeclarations(QStringLiteral("Private m_Value As Integer\r\n"));
    ASSERT_EQ(gauge->save(), vbsource::SourceComponent::SaveResult::Saved);
    // The expected file is the untouched fixture with just the new line put in, so any other byte
    // that the save changed, in the description too, fails the test.
    QByteArray expected = test::readBytes(fixtures.filePath(QStringLiteral("Gauge.ctl")));
    expected.insert(expected.indexOf("' The value"), "Private m_Value As Integer\r\n");
    EXPECT_EQ(test::readBytes(folder + "/Gauge.ctl"), expected);

    const ProjectLoader::Result asFolder = ProjectLoader::open(folder);
    // A folder is sorted without regard to case: by character code "G" would come before "b", but
    // basShared is first. The same components opened through the project file keep that file's
    // order.
    EXPECT_EQ(names(*asFolder.project),
              (QStringList{"basShared=basShared.bas", "Gauge=Gauge.ctl", "GaugePage=GaugePage.pag",
                           "Orders=Orders.Dsr", "Viewer=Viewer.dob"}));
}

// A component in plain ASCII takes the encoding that the project's other components show.
struct ProjectEncodingCase
{
    const char *name;
    // The contents of the other files, written as Other0.bas, Other1.bas and so on. An empty list
    // leaves the ASCII component alone in the folder.
    std::vector<QByteArray> others;
    vbsource::TextEncoding expected;
};

// The literal is split before the "e" because a hex escape takes in every hex digit that follows,
// so \x9F and "e" would run together as one number. The constant below is split for the same
// reason. Both hold the same word: two bytes for each special letter here, one byte each there,
// and those single bytes are not valid UTF-8.
const QByteArray kUtf8 = "' Gr\xC3\xB6\xC3\x9F"
                         "e\r\n";
const QByteArray kWindows1252 = "' Gr\xF6\xDF"
                                "e\r\n";

class ProjectEncodingTest : public testing::TestWithParam<ProjectEncodingCase>
{
protected:
    tw::test::TestEnvironment env;
};

TEST_P(ProjectEncodingTest, AsciiComponentTakesTheEncodingOfTheOthers)
{
    const ProjectEncodingCase &c = GetParam();
    const QString folder = env.root() + QStringLiteral("/p");
    writeFile(folder + "/Ascii.bas", "Option Explicit\r\n");
    for (std::size_t i = 0; i < c.others.size(); ++i)
        writeFile(folder + QStringLiteral("/Other%1.bas").arg(i), c.others[i]);

    const ProjectLoader::Result result = ProjectLoader::open(folder);
    ASSERT_NE(result.project, nullptr);
    const auto ascii = result.project->component(QStringLiteral("Ascii"));
    // Pure ASCII reads the same in both encodings, so the component's own bytes decide nothing.
    // The encoding stays marked as not known even when the other files have supplied one.
    EXPECT_FALSE(ascii->encodingIsKnown());
    EXPECT_EQ(ascii->encoding(), c.expected);
    // The inserted text needs letters outside ASCII, as otherwise both encodings would save the
    // same bytes and the comparison below would prove nothing.
    ascii->insertAfterDeclarations(QStringLiteral("Const SIZE = \"Gr\u00F6\u00DFe\"\r\n"));
    ASSERT_EQ(ascii->save(), vbsource::SourceComponent::SaveResult::Saved);
    EXPECT_EQ(test::readBytes(folder + "/Ascii.bas"),
              c.expected == vbsource::TextEncoding::Utf8
                  ? QByteArray("Option Explicit\r\nConst SIZE = \"Gr\xC3\xB6\xC3\x9F"
                               "e\"\r\n")
                  : QByteArray("Option Explicit\r\nConst SIZE = \"Gr\xF6\xDF"
                               "e\"\r\n"));
}

// The cases work like a vote among the other files. Pure ASCII files have no say, so UTF-8 wins 1
// to 0 in OtherInUtf8, while a byte order mark counts for UTF-8 even before plain ASCII text. Two
// against one gives UTF-8, and a tie or no vote gives Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Projects, ProjectEncodingTest,
    testing::Values(
        ProjectEncodingCase{"Alone", {}, vbsource::TextEncoding::Windows1252},
        ProjectEncodingCase{"OthersInAsciiToo", {"Dim a\r\n"}, vbsource::TextEncoding::Windows1252},
        ProjectEncodingCase{"OtherInUtf8", {kUtf8, "Dim a\r\n"}, vbsource::TextEncoding::Utf8},
        ProjectEncodingCase{"OtherWithAByteOrderMark",
                            {"\xEF\xBB\xBF"
                             "Dim a\r\n"},
                            vbsource::TextEncoding::Utf8},
        ProjectEncodingCase{
            "OtherInWindows1252", {kWindows1252}, vbsource::TextEncoding::Windows1252},
        ProjectEncodingCase{
            "MostOthersInUtf8", {kUtf8, kWindows1252, kUtf8}, vbsource::TextEncoding::Utf8},
        ProjectEncodingCase{
            "TieIsWindows1252", {kUtf8, kWindows1252}, vbsource::TextEncoding::Windows1252}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(ProjectLoaderTest, ProjectFileComponentsTakeTheProjectsEncodingToo)
{
    // basA is listed first but depends on the bytes of basB, so the encoding can only be settled
    // once all the components have been read.
    writeFile(path("p/P.vbp"), "Module=basA; A.bas\r\nModule=basB; B.bas\r\n");
    writeFile(path("p/A.bas"), "Attribute VB_Name = \"basA\"\r\n");
    writeFile(path("p/B.bas"), "Attribute VB_Name = \"basB\"\r\n" + kUtf8);
    const ProjectLoader::Result result = ProjectLoader::open(path("p/P.vbp"));
    ASSERT_NE(result.project, nullptr);
    EXPECT_EQ(result.project->component(QStringLiteral("basA"))->encoding(),
              vbsource::TextEncoding::Utf8);
}

TEST_F(ProjectLoaderTest, MissingProjectFileOpensNothing)
{
    const ProjectLoader::Result result = ProjectLoader::open(path("none.vbp"));
    EXPECT_EQ(result.project, nullptr);
    // The problem gives the path as it was passed to open, whereas a missing component is reported
    // by its path in the project file.
    EXPECT_EQ(result.problems, QStringList{path("none.vbp") + ": the file was not found"});
}

} // namespace
} // namespace tw::host
