/*
 * Crosses a fixed table of 25 subjects with 12 kinds of block to make 300 blocks, the same ones on
 * each run. realisticLibrary walks the table, has realisticBlock word the description and template
 * of each pair, and numbers the results itself. Descriptions use the spoken name or its plural and
 * templates the joined identifier; only the AskFirst template also quotes the spoken name.
 * searchedBlock stands apart from that path and wraps texts the caller supplies.
 */
#pragma once

// A library of a few hundred blocks as Visual Basic programmers keep them, made here and not
// taken from any product: a dozen kinds of block (error handlers, loops, properties, file and
// registry code ...) for each of a couple of dozen subjects, each with the description a user
// would give it and a template of the usual shape. The search is judged on it.

#include "data/CodeBlock.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tw::snip::test {

// A block with only what a search reads of it.
inline CodeBlock searchedBlock(std::int32_t id, CodeBlock::Text description, CodeBlock::Text code)
{
    // Fields not set here keep the defaults of CodeBlock. Either text may be std::nullopt, which
    // makes that field Null rather than empty.
    CodeBlock b;
    b.id = id;
    b.description = std::move(description);
    b.code = std::move(code);
    return b;
}

// A new kind needs a case in realisticBlock and an entry in the kinds array of realisticLibrary;
// without the entry the library holds no block of it.
enum class BlockKind {
    ErrorHandler,
    ForEachLoop,
    ForNextLoop,
    DoUntilLoop,
    DoWhileLoop,
    PropertyPair,
    SelectCase,
    AskFirst,
    WriteFile,
    FormatText,
    SaveSetting,
    WithBlock,
};

// Keeps the pair a block was made from beside it, so a search result can be judged by kind and
// subject without parsing its text.
struct RealisticBlock
{
    CodeBlock block;
    BlockKind kind;
    // The singular Subject::name, also for kinds whose description uses the plural.
    QString subject;
};

// The three forms are stored because none follows from another by rule: "category" becomes
// "categories", and "combo box item" has the identifier "ComboItem".
struct Subject
{
    QString name;   // "customer record"
    QString plural; // "customer records"
    QString ident;  // "CustomerRecord"
};

inline const std::vector<Subject> &subjects()
{
    // Built once, on the first call, so the returned reference stays valid. The order matters: the
    // subject at index i gets the ids 12 * i + 1 to 12 * i + 12, so "invoice" at index 2 has 25 to
    // 36, and a row put in the middle shifts the ids after it.
    static const std::vector<Subject> list{
        {"customer record", "customer records", "CustomerRecord"},
        {"order line", "order lines", "OrderLine"},
        {"invoice", "invoices", "Invoice"},
        {"grid row", "grid rows", "GridRow"},
        {"combo box item", "combo box items", "ComboItem"},
        {"form caption", "form captions", "FormCaption"},
        {"INI section", "INI sections", "IniSection"},
        {"date range", "date ranges", "DateRange"},
        {"recordset field", "recordset fields", "RecordsetField"},
        {"report page", "report pages", "ReportPage"},
        {"printer job", "printer jobs", "PrinterJob"},
        {"user setting", "user settings", "UserSetting"},
        {"tree node", "tree nodes", "TreeNode"},
        {"list item", "list items", "ListItem"},
        {"menu entry", "menu entries", "MenuEntry"},
        {"toolbar button", "toolbar buttons", "ToolbarButton"},
        {"picture", "pictures", "Picture"},
        {"timer tick", "timer ticks", "TimerTick"},
        {"price", "prices", "Price"},
        {"supplier", "suppliers", "Supplier"},
        {"stock item", "stock items", "StockItem"},
        {"address", "addresses", "Address"},
        {"phone number", "phone numbers", "PhoneNumber"},
        {"log entry", "log entries", "LogEntry"},
        {"category", "categories", "Category"},
    };
    return list;
}

inline QString lines(const QStringList &text)
{
    // The line end goes between lines only: the last line has none, and a template of one line
    // holds no line break.
    return text.join(QStringLiteral("\r\n"));
}

// Sets no id; the caller numbers the block.
inline RealisticBlock realisticBlock(BlockKind kind, const Subject &s)
{
    const QString &id = s.ident;
    QString description;
    QString code;
    // There is no default case: a kind without a case would come out with an empty description and
    // template.
    switch (kind) {
    case BlockKind::ErrorHandler:
        description = QStringLiteral("Error handler for the Sub that saves a %1").arg(s.name);
        // The labels have no leading "@", so they stay at the margin while the statements are
        // indented. The exit label stands before the error label, so a run without an error leaves
        // before it reaches the message.
        code = lines({"Private Sub Save" + id + "()", "@On Error GoTo Save" + id + "_Error",
                      "@<#1#>", "Save" + id + "_Exit:", "@Exit Sub", "Save" + id + "_Error:",
                      "@MsgBox \"Error \" & Err.Number & \" in Save" + id + "\", vbExclamation",
                      "@Resume Save" + id + "_Exit", "End Sub"});
        break;
    case BlockKind::ForEachLoop:
        description = QStringLiteral("For Each over the %1").arg(s.plural);
        // The collection name is the identifier plus a plain "s", so Category gives "colCategorys"
        // where the description says "categories".
        code = lines({"Dim o" + id + " As Variant", "For Each o" + id + " In col" + id + "s",
                      "@<#1#> o" + id, "Next"});
        break;
    case BlockKind::ForNextLoop:
        description = QStringLiteral("Count the %1 with a counter").arg(s.plural);
        code =
            lines({"Dim i As Long, n As Long", "For i = LBound(a" + id + ") To UBound(a" + id + ")",
                   "@If a" + id + "(i) <> \"\" Then n = n + 1", "Next i"});
        break;
    case BlockKind::DoUntilLoop:
        description = QStringLiteral("Read the %1 of a file to the end").arg(s.plural);
        code = lines({"Dim s" + id + " As String", "Open <#1#> For Input As #1", "Do Until EOF(1)",
                      "@Line Input #1, s" + id, "@<#2#>", "Loop", "Close #1"});
        break;
    case BlockKind::DoWhileLoop:
        description = QStringLiteral("Wait while the %1 is busy").arg(s.name);
        code = lines({"Do While m" + id + ".Busy", "@DoEvents", "Loop"});
        break;
    case BlockKind::PropertyPair:
        description = QStringLiteral("Property Get and Let for a %1").arg(s.name);
        // The empty strings become blank lines between the declaration and the two procedures.
        code = lines({"Private m" + id + " As String", "",
                      "Public Property Get " + id + "() As String", "@" + id + " = m" + id,
                      "End Property", "", "Public Property Let " + id + "(ByVal vNew As String)",
                      "@m" + id + " = vNew", "End Property"});
        break;
    case BlockKind::SelectCase:
        description = QStringLiteral("Check the kind of %1 with Select Case").arg(s.name);
        code = lines({"Select Case " + id + "Kind", "Case 0", "@<#1#>", "Case Else", "@<#2#>",
                      "End Select"});
        break;
    case BlockKind::AskFirst:
        description = QStringLiteral("Ask before deleting a %1").arg(s.name);
        // The adjacent literals after the name join at compile time, so the whole If statement is
        // one line of the template.
        code = lines({"If MsgBox(\"Delete this " + s.name +
                          "?\", vbYesNo + vbQuestion) = vbYes "
                          "Then",
                      "@Delete" + id + " <#1#>", "End If"});
        break;
    case BlockKind::WriteFile:
        description = QStringLiteral("Write the %1 to a text file").arg(s.plural);
        // The escaped backslash is a single one in the template: Invoice gives App.Path &
        // "\Invoice.txt".
        code = lines({"Dim nFile As Integer", "nFile = FreeFile",
                      "Open App.Path & \"\\" + id + ".txt\" For Output As #nFile",
                      "Print #nFile, <#1#>", "Close #nFile"});
        break;
    case BlockKind::FormatText:
        description = QStringLiteral("Show a %1 as text").arg(s.name);
        code = lines({"Public Function " + id + "Text(ByVal v As Variant) As String",
                      "@" + id + "Text = Format$(v, \"<#1#>\")", "End Function"});
        break;
    case BlockKind::SaveSetting:
        description = QStringLiteral("Remember the last %1 in the registry").arg(s.name);
        code = lines({"SaveSetting App.Title, \"" + id + "\", \"Last\", <#1#>"});
        break;
    case BlockKind::WithBlock:
        description = QStringLiteral("Set up a new %1").arg(s.name);
        code = lines({"With New" + id, "@.Name = \"<#1#>\"", "@.Visible = True", "End With"});
        break;
    }
    CodeBlock block;
    block.description = description;
    block.code = code;
    // The value 1 puts a block in the Insert Code list; the template checker reports other values,
    // and Null, as hidden.
    block.env = std::int16_t(1);
    return {block, kind, s.name};
}

// Every kind for every subject, subject by subject, ids from 1 in that order.
inline std::vector<RealisticBlock> realisticLibrary()
{
    // This order, not that of the enum, gives the ids within a subject.
    const BlockKind kinds[] = {
        BlockKind::ErrorHandler, BlockKind::ForEachLoop, BlockKind::ForNextLoop,
        BlockKind::DoUntilLoop,  BlockKind::DoWhileLoop, BlockKind::PropertyPair,
        BlockKind::SelectCase,   BlockKind::AskFirst,    BlockKind::WriteFile,
        BlockKind::FormatText,   BlockKind::SaveSetting, BlockKind::WithBlock};
    std::vector<RealisticBlock> library;
    for (const Subject &subject : subjects()) {
        for (const BlockKind kind : kinds) {
            library.push_back(realisticBlock(kind, subject));
            // The size is read after the push, so the first block gets 1 and a block with id n is
            // element n - 1.
            library.back().block.id = std::int32_t(library.size());
        }
    }
    return library;
}

} // namespace tw::snip::test
