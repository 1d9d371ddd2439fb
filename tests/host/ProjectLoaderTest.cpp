#include "host/project/ProjectLoader.h"
#include "host/project/VbpFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tw::host {
namespace {

using tw::test::writeFile;

QStringList names(const Project &project)
{
    QStringList list;
    for (const auto &component : project.components())
        list.append(component->name() + QLatin1Char('=') + component->fileName());
    return list;
}

TEST(VbpFileTest, ReadsTheComponentLinesAndTheName)
{
    const VbpFile vbp = VbpFile::parse("Form=forms\\Main.frm\r\n"
                                       "Module=basLib; lib\\basLib.bas\r\n"
                                       "Class=CItem; CItem.cls\r\n"
                                       "Reference=*\\G{0}#1.0#0#x.tlb#Types\r\n"
                                       "Object={1}#1.0#0; X.OCX\r\n"
                                       "Name=\"Orders\"\r\n"
                                       "ExeName32=\"Orders.exe\"\r\n");
    ASSERT_EQ(vbp.components().size(), 3u);
    EXPECT_EQ(vbp.components()[0].kind, ComponentKind::Form);
    EXPECT_EQ(vbp.components()[0].relativePath, QStringLiteral("forms/Main.frm"));
    EXPECT_EQ(vbp.components()[1].kind, ComponentKind::Module);
    EXPECT_EQ(vbp.components()[1].name, QStringLiteral("basLib"));
    EXPECT_EQ(vbp.components()[1].relativePath, QStringLiteral("lib/basLib.bas"));
    EXPECT_EQ(vbp.components()[2].kind, ComponentKind::Class);
    EXPECT_EQ(vbp.name(), QStringLiteral("Orders"));
}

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
    EXPECT_EQ(result.project->name(), QStringLiteral("Orders"));
    EXPECT_EQ(names(*result.project),
              (QStringList{"frmMain=Main.frm", "basLib=basLib.bas", "CItem=CItem.cls"}));
    EXPECT_EQ(result.problems, QStringList{"Gone.bas: the file was not found"});
    EXPECT_EQ(result.project->component(QStringLiteral("BASLIB"))->kind(), ComponentKind::Module);
}

TEST_F(ProjectLoaderTest, OpensAFolderOfComponentFilesInNameOrder)
{
    writeFile(path("f/b.BAS"), "Attribute VB_Name = \"basB\"\r\n");
    writeFile(path("f/a.frm"), "Dim x\r\n");
    writeFile(path("f/c.cls"), "Dim y\r\n");
    writeFile(path("f/readme.txt"), "not a component");

    const ProjectLoader::Result result = ProjectLoader::open(path("f"));
    ASSERT_NE(result.project, nullptr);
    EXPECT_EQ(result.project->name(), QStringLiteral("f"));
    EXPECT_EQ(names(*result.project), (QStringList{"a=a.frm", "basB=b.BAS", "c=c.cls"}));
    EXPECT_TRUE(result.problems.isEmpty());
}

TEST_F(ProjectLoaderTest, MissingProjectFileOpensNothing)
{
    const ProjectLoader::Result result = ProjectLoader::open(path("none.vbp"));
    EXPECT_EQ(result.project, nullptr);
    EXPECT_EQ(result.problems, QStringList{path("none.vbp") + ": the file was not found"});
}

} // namespace
} // namespace tw::host
