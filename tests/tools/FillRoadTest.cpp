// twsnip fill and the parameters dialog are one road: the same values typed into the dialog and
// given on the command line make the same text and leave the same row behind.
#include "../insert/InsertCodeFixture.h"

#include "data/CodeBlockRows.h"
#include "platform/database/DBEngine.h"
#include "tools/twsnip/SnipCommands.h"

#include <optional>

namespace tw::test {
namespace {

struct RoadCase
{
    const char *name;
    const char *code;
    // What is typed into box n (0-7 parameters, 8 the module name); nothing: left as it is.
    std::array<std::optional<QString>, 9> typed;
    const char *lineEnd; // that the command line ends the text with: the template's own
};

CodeBlock roadBlock(const char *code)
{
    CodeBlock block;
    block.description = QStringLiteral("Road");
    block.code = QString::fromUtf8(code);
    block.hasParams = true;
    block.parNames[0] = QStringLiteral("Name");
    block.lastValues[0] = QStringLiteral("Count");
    block.parNames[2] = QStringLiteral("Type");
    block.lastValues[2] = QStringLiteral("Long");
    block.lastValues[4] = QStringLiteral("unasked"); // no name: no box
    block.moduleName = QStringLiteral("modOld");
    return block;
}

class FillRoad : public InsertCodeFixture
{
protected:
    CodeBlock row(std::int32_t id) const
    {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(library.name());
        for (CodeBlock block : CodeBlockRows::readAllBlocks(*db)) {
            if (block.id == id) {
                db->Close();
                block.id = 0;
                return block;
            }
        }
        ADD_FAILURE() << "no row " << id;
        return {};
    }
};

TEST_F(FillRoad, TheCommandLineAndTheDialogMakeTheSameTextAndRow)
{
    const RoadCase cases[] = {
        {"remembered values only", "Dim <#1#> As <#3#> ' <#9#> <#5#>\r\n@x", {}, "\r\n"},
        {"typed, emptied and the module name",
         "' <#9#>\r\nProperty Get <#1#>() As <#3#>\r\n@<#1#> = m<#1#>\r\nEnd Property",
         {QStringLiteral("Total"), {}, QString(), {}, {}, {}, {}, {}, QStringLiteral("clsOrder")},
         "\r\n"},
        {"a value with its own marks",
         "<#1#>@|<#3#>",
         {QStringLiteral("a@b <#3#>"), {}, QStringLiteral("@x"), {}, {}, {}, {}, {}, {}},
         "\n"},
    };
    for (const RoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t viaDialog = library.add(roadBlock(c.code));
        const std::int32_t viaCommand = library.add(roadBlock(c.code));

        driver.on(kCodeSel, [&](QWidget &w) {
            const QStringList shown = entries(w);
            choose(w, int(shown.size()) - 2); // the first of the two just added
        });
        driver.on(kPars, [&](QWidget &w) {
            for (int i = 0; i < 9; ++i) {
                if (c.typed[std::size_t(i)])
                    typeInto(w, i, *c.typed[std::size_t(i)]);
            }
            ModalDriver::click(w, QStringLiteral("btnComm(1)")); // paste at cursor
        });
        insertCode();
        ASSERT_EQ(driver.pending(), 0u);

        QStringList arguments{QStringLiteral("--library"), library.setting(),
                              QStringLiteral("fill"), QString::number(viaCommand)};
        for (int i = 0; i < 8; ++i) {
            if (c.typed[std::size_t(i)])
                arguments << QStringLiteral("--set")
                          << QStringLiteral("%1=%2").arg(i + 1).arg(*c.typed[std::size_t(i)]);
        }
        if (c.typed[8])
            arguments << QStringLiteral("--module") << *c.typed[8];
        const snip::Outcome filled = snip::run(arguments);
        ASSERT_EQ(filled.status, 0) << filled.err.toStdString();

        EXPECT_EQ(filled.out, clipboard.GetText() + QString::fromLatin1(c.lineEnd));
        EXPECT_EQ(row(viaCommand), row(viaDialog));
    }
}

} // namespace
} // namespace tw::test
