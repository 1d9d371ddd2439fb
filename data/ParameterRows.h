#pragma once

#include "data/CodeBlock.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <optional>

namespace tw {

namespace dao {
class Recordset;
}

// What the parameters dialog shows, decided from values alone: the dialog applies it to its
// widgets and binds its boxes as it says.

// One of the eight parameter rows (row n is parameter n, element n - 1).
struct ParameterRow
{
    bool shown = false; // the label and the box are made visible
    QString caption;    // the label's caption: the parameter's name
    QString dataField;  // the field the box binds to; empty: the box stays unbound
    // The text a hidden row's box is given (it is emptied); nothing for a shown row, whose box
    // shows its field once the data control refreshes.
    std::optional<QString> boxText;

    friend bool operator==(const ParameterRow &, const ParameterRow &) = default;
};

using ParameterNames = std::array<CodeBlock::Text, CodeBlock::ParameterCount>;
using ParameterRows = std::array<ParameterRow, CodeBlock::ParameterCount>;

// A declared parameter (a name that is not Null, the empty name included) gets a shown row
// captioned with its name whose box binds to "last parN val"; an undeclared one a hidden,
// unbound row whose box is emptied.
ParameterRows parameterRows(const ParameterNames &parNames);

// A "parN" field as the row holds it: Null is no parameter, any other value its text.
CodeBlock::Text parameterName(const Variant &field);

// The "parN" fields of the current row of `row`, each as parameterName reads it.
ParameterNames parameterNames(dao::Recordset &row);

// The field of the module name box, which is always shown.
QString moduleNameField();

// Where the dialog's data control looks: the database file and the record source.
struct ParametersSource
{
    QString databaseName;
    QString recordSource;

    friend bool operator==(const ParametersSource &, const ParametersSource &) = default;
};

// The folder setting ("db path") followed directly by the database file name, and the
// parameters query followed directly by the block's key in decimal. A key that has no decimal
// text (Null, a word) raises the runtime's error, as the conversion does.
ParametersSource parametersSource(const Variant &folderSetting, const Variant &blockKey);

} // namespace tw
