#include "data/StarterBlocks.h"

#include <QStringList>

#include <tuple>
#include <utility>

namespace tw {

namespace {

using Parameters = std::vector<std::pair<QString, QString>>; // parameter n is element n - 1

CodeBlock starter(QString description, QString code, const Parameters &parameters,
                  QString moduleName)
{
    CodeBlock block;
    block.description = std::move(description);
    block.code = std::move(code);
    block.env = std::int16_t(1);
    block.hasParams = !parameters.empty();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        block.parNames.at(i) = parameters[i].first;
        block.lastValues.at(i) = parameters[i].second;
    }
    block.moduleName = std::move(moduleName);
    return block;
}

// Templates keep the line breaks of the IDE's code windows.
QString lines(std::initializer_list<const char *> text)
{
    QStringList all;
    for (const char *line : text)
        all << QString::fromUtf8(line);
    return all.join(QLatin1String("\r\n"));
}

} // namespace

std::vector<CodeBlock> starterBlocks()
{
    const std::vector<std::tuple<QString, QString, Parameters, QString>> blocks{
        {QStringLiteral("Error handler for a Sub"),
         lines({"Public Sub <#1#>()", "@On Error GoTo <#1#>_Error", "@", "<#1#>_Exit:", "@Exit Sub",
                "<#1#>_Error:",
                "@MsgBox \"Error in '<#1#>' in module '<#9#>'\" & vbCrLf & \"Err: \" & Err.Number "
                "& \" - \" & Err.Description, vbExclamation",
                "@Resume <#1#>_Exit", "End Sub"}),
         {{QStringLiteral("Sub name"), QStringLiteral("DoWork")}},
         QStringLiteral("Module1")},

        {QStringLiteral("Error handler for a Function"),
         lines({"Public Function <#1#>() As <#2#>", "@On Error GoTo <#1#>_Error", "@",
                "<#1#>_Exit:", "@Exit Function", "<#1#>_Error:",
                "@MsgBox \"Error in '<#1#>' in module '<#9#>'\" & vbCrLf & \"Err: \" & Err.Number "
                "& \" - \" & Err.Description, vbExclamation",
                "@Resume <#1#>_Exit", "End Function"}),
         {{QStringLiteral("Function name"), QStringLiteral("GetValue")},
          {QStringLiteral("Result type"), QStringLiteral("Variant")}},
         QStringLiteral("Module1")},

        {QStringLiteral("Property Get/Let pair"),
         lines({"Private <#3#> As <#2#>", "", "Public Property Get <#1#>() As <#2#>",
                "@<#1#> = <#3#>", "End Property", "",
                "Public Property Let <#1#>(ByVal vNewValue As <#2#>)", "@<#3#> = vNewValue",
                "End Property"}),
         {{QStringLiteral("Property name"), QStringLiteral("Caption")},
          {QStringLiteral("Type"), QStringLiteral("String")},
          {QStringLiteral("Member variable"), QStringLiteral("msCaption")}},
         QStringLiteral("Class1")},

        {QStringLiteral("Property Get/Set pair for an object"),
         lines({"Private <#3#> As <#2#>", "", "Public Property Get <#1#>() As <#2#>",
                "@Set <#1#> = <#3#>", "End Property", "",
                "Public Property Set <#1#>(ByVal rNewValue As <#2#>)", "@Set <#3#> = rNewValue",
                "End Property"}),
         {{QStringLiteral("Property name"), QStringLiteral("Owner")},
          {QStringLiteral("Class"), QStringLiteral("Object")},
          {QStringLiteral("Member variable"), QStringLiteral("mrOwner")}},
         QStringLiteral("Class1")},

        {QStringLiteral("Class Initialize and Terminate"),
         lines({"Private <#1#> As Collection", "", "Private Sub Class_Initialize()",
                "@Set <#1#> = New Collection", "End Sub", "", "Private Sub Class_Terminate()",
                "@Set <#1#> = Nothing", "End Sub"}),
         {{QStringLiteral("Collection member"), QStringLiteral("mcolItems")}},
         QStringLiteral("Class1")},

        {QStringLiteral("For Each over a collection"),
         lines({"Dim <#1#> As Variant", "For Each <#1#> In <#2#>", "@Debug.Print <#1#>",
                "Next <#1#>"}),
         {{QStringLiteral("Element variable"), QStringLiteral("vItem")},
          {QStringLiteral("Collection"), QStringLiteral("colItems")}},
         QStringLiteral("Module1")},

        {QStringLiteral("For loop over an array"),
         lines({"Dim <#1#> As Long", "For <#1#> = LBound(<#2#>) To UBound(<#2#>)",
                "@Debug.Print <#2#>(<#1#>)", "Next <#1#>"}),
         {{QStringLiteral("Counter"), QStringLiteral("i")},
          {QStringLiteral("Array"), QStringLiteral("aValues")}},
         QStringLiteral("Module1")},

        {QStringLiteral("Select Case"),
         lines({"Select Case <#1#>", "Case <#2#>", "@", "Case <#3#>", "@", "Case Else", "@",
                "End Select"}),
         {{QStringLiteral("Expression"), QStringLiteral("nButton")},
          {QStringLiteral("First case"), QStringLiteral("0")},
          {QStringLiteral("Second case"), QStringLiteral("1")}},
         QStringLiteral("Form1")},

        {QStringLiteral("Read a text file line by line"),
         lines({"Dim nFile As Integer", "Dim sLine As String", "nFile = FreeFile",
                "Open <#1#> For Input As #nFile", "Do While Not EOF(nFile)",
                "@Line Input #nFile, sLine", "@<#2#>", "Loop", "Close #nFile"}),
         {{QStringLiteral("File name"), QStringLiteral("App.Path & \"\\data.txt\"")},
          {QStringLiteral("Statement per line"), QStringLiteral("Debug.Print sLine")}},
         QStringLiteral("Module1")},

        {QStringLiteral("Walk through a recordset"),
         lines({"Dim rs As Recordset", "Set rs = <#1#>.OpenRecordset(\"<#2#>\")",
                "If rs.RecordCount > 0 Then", "@rs.MoveFirst", "@Do While Not rs.EOF",
                "@@Debug.Print rs(\"<#3#>\")", "@@rs.MoveNext", "@Loop", "End If", "rs.Close"}),
         {{QStringLiteral("Database"), QStringLiteral("rDatabase")},
          {QStringLiteral("Query"), QStringLiteral("select * from [codeblocks] where [env]=1")},
          {QStringLiteral("Field"), QStringLiteral("description")}},
         QStringLiteral("Module1")},

        {QStringLiteral("Yes/No question"),
         lines(
             {"If MsgBox(\"<#1#>\", vbQuestion + vbYesNo, App.Title) = vbYes Then", "@", "End If"}),
         {{QStringLiteral("Question"), QStringLiteral("Save the changes?")}},
         QStringLiteral("Form1")},

        {QStringLiteral("Centre the form on the screen"),
         lines({"Me.Move (Screen.Width - Me.Width) \\ 2, (Screen.Height - Me.Height) \\ 2"}),
         {},
         QStringLiteral("Form1")},

        {QStringLiteral("Module header"),
         lines({"'------------------------------------------------------------",
                "' Module  : <#9#>", "' Purpose : <#1#>", "' Author  : <#2#>",
                "'------------------------------------------------------------"}),
         {{QStringLiteral("Purpose"), QStringLiteral("Helpers for the main form")},
          {QStringLiteral("Author"), QStringLiteral("Your name")}},
         QStringLiteral("Module1")},
    };
    std::vector<CodeBlock> result;
    result.reserve(blocks.size());
    for (const auto &[description, code, parameters, moduleName] : blocks)
        result.push_back(starter(description, code, parameters, moduleName));
    return result;
}

} // namespace tw
