/*
 * Checks how a data control moves, edits, adds, saves and closes over a table of code blocks, by
 * comparing its events, edit state, bound text and the stored rows with expected values. Most
 * tests go through one helper that owns the control and its two bound fields and logs each
 * validate and reposition event. A table of scenarios supplies the steps and the expected end
 * state, and one parameterized test runs them on SQLite and on Postgres. Handlers and bindings
 * must be in place before the first refresh, because that refresh loads the row and already raises
 * events. The remaining tests cover an empty table, field names set late, several connections to
 * one library and a save that fails.
 */
#include "platform/database/DataControlModel.h"
#include "platform/database/BoundField.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "support/BackendLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/SqliteFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace tw;
namespace DataAction = tw::dao::DataAction;
using tw::dao::DataControlModel;
using tw::test::Backend;
using tw::test::SqliteFile;

namespace {

// A data control set up as the code block editor sets up its own: three rows, add new at the
// end, the description and code bound. Every event is written to a log.
class Editor
{
public:
    // Sets the control up without refreshing it, so each test decides when the rows are loaded and
    // can first prepare the table, for instance by emptying it.
    explicit Editor(const QString &path)
    {
        model.setDatabaseName(path);
        model.setRecordSource(QStringLiteral("select * from [codeblocks] where env=1"));
        model.setEofAction(DataControlModel::EofAction::AddNew);
        model.bind(description);
        model.bind(code);
        // Both arguments are references, so the handler can change the outcome. The line is logged
        // before any cancelling, which is why a cancelled move still shows its own action, as in
        // "validate 3 save". The word save appears when the control has changed values to write.
        model.onValidate([this](int &action, bool &save) {
            log.push_back("validate " + std::to_string(action) + (save ? " save" : ""));
            // Cancels one event and then resets itself, so a later move in the same test goes
            // through normally.
            if (cancelNext) {
                action = DataAction::Cancel;
                cancelNext = false;
            }
        });
        // Logs where the control has arrived. A row being added has no stored description yet, so
        // it is logged as "new" and the recordset is not asked for one.
        model.onReposition([this] {
            const auto rs = model.recordset();
            log.push_back(
                "reposition " +
                (model.editMode() == dao::EditMode::Add
                     ? std::string("new")
                     : rs->Collect(QStringLiteral("description")).toText().toStdString()));
        });
    }
    // Unbinds while the fields and the model are both still alive, since members are destroyed
    // after this body has run.
    ~Editor()
    {
        model.unbind(description);
        model.unbind(code);
    }

    // The fields are declared before the model. Members are destroyed in reverse order, so the
    // model goes first and the fields outlive it.
    dao::BoundField description{QStringLiteral("description")};
    dao::BoundField code{QStringLiteral("code")};
    DataControlModel model;
    std::vector<std::string> log;
    bool cancelNext = false;
};

// One row of the scenario table. Edit mode, text and events are compared before the control is
// released, the table contents after it.
struct Scenario
{
    const char *name;
    std::function<void(Editor &)> steps; // run after the first refresh
    // The log is cleared after the first refresh, so the initial "reposition Block 1" must not be
    // listed here.
    std::vector<std::string> events;     // logged by the steps
    // 0 when nothing is pending, 1 when the current row has unsaved changes, 2 when a new row is
    // being added.
    int editMode;                        // afterwards
    const char *shown;                   // the description box afterwards
    const char *table;                   // descriptions in the file afterwards, by key
};

// The numbers after validate are the actions the control reports: 1 to 4 for moving first,
// previous, next and last, 5 for adding a row and 11 for closing.
const Scenario kScenarios[] = {
    {"refresh shows the first row", [](Editor &) {}, {}, 0, "Block 1", "Block 1|Block 2|Block 3"},
    {"next without changes validates and repositions",
     [](Editor &e) { e.model.moveNext(); },
     {"validate 3", "reposition Block 2"},
     0,
     "Block 2",
     "Block 1|Block 2|Block 3"},
    {"typing makes the row edited",
     [](Editor &e) { e.description.setText(QStringLiteral("typed")); },
     {},
     1,
     "typed",
     "Block 1|Block 2|Block 3"},
    {"a changed row is written before the next one becomes current",
     [](Editor &e) {
         e.description.setText(QStringLiteral("typed"));
         e.model.moveNext();
     },
     {"validate 3 save", "reposition Block 2"},
     0,
     "Block 2",
     "typed|Block 2|Block 3"},
    {"action 0 cancels the move and keeps what was typed",
     [](Editor &e) {
         e.description.setText(QStringLiteral("typed"));
         e.cancelNext = true;
         // A cancelled move returns false and raises no reposition event. The row stays in edit
         // mode with its typed text, and the file keeps "Block 1".
         EXPECT_FALSE(e.model.moveNext());
     },
     {"validate 3 save"},
     1,
     "typed",
     "Block 1|Block 2|Block 3"},
    {"previous on the first row stays on it",
     [](Editor &e) { e.model.movePrevious(); },
     {"validate 2", "reposition Block 1"},
     0,
     "Block 1",
     "Block 1|Block 2|Block 3"},
    {"next on the last row adds a new blank row",
     [](Editor &e) {
         e.model.moveLast();
         // Moving past the last row is reported as action 5 and not 3, because the end-of-file
         // action is to add a row. The new row is not in the table yet, so the file still has
         // three descriptions.
         e.model.moveNext();
     },
     {"validate 4", "reposition Block 3", "validate 5", "reposition new"},
     2,
     "",
     "Block 1|Block 2|Block 3"},
    {"a new row is written when it is left",
     [](Editor &e) {
         e.model.moveLast();
         e.model.moveNext();
         // No bound field covers env, so it is set on the recordset directly. The record source
         // selects env=1, and the new row needs that value to belong to the same set.
         e.model.recordset()->setCollect(QStringLiteral("env"), Variant(std::int16_t(1)));
         e.description.setText(QStringLiteral("added"));
         e.model.movePrevious();
     },
     {"validate 4", "reposition Block 3", "validate 5", "reposition new", "validate 2 save",
      "reposition Block 3"},
     0,
     "Block 3",
     "Block 1|Block 2|Block 3|added"},
    {"a new row left untouched is dropped",
     [](Editor &e) {
         e.model.moveLast();
         e.model.moveNext();
         // Nothing was typed, so validate comes without save and the table keeps its three rows.
         e.model.moveFirst();
     },
     {"validate 4", "reposition Block 3", "validate 5", "reposition new", "validate 1",
      "reposition Block 1"},
     0,
     "Block 1",
     "Block 1|Block 2|Block 3"},
    {"next on a changed new row saves it and adds another",
     [](Editor &e) {
         e.model.moveLast();
         e.model.moveNext();
         e.model.recordset()->setCollect(QStringLiteral("env"), Variant(std::int16_t(1)));
         e.description.setText(QStringLiteral("added"));
         // The first new row is stored and a second blank one begins, hence "reposition new" twice
         // in the log and edit mode 2 at the end.
         e.model.moveNext();
     },
     {"validate 4", "reposition Block 3", "validate 5", "reposition new", "validate 5 save",
      "reposition new"},
     2,
     "",
     "Block 1|Block 2|Block 3|added"},
    // Cancel Editing while adding: the recordset is moved by code and the new row is dropped,
    // whatever was typed into it.
    {"a move by code leaves a new row without saving it",
     [](Editor &e) {
         e.model.moveLast();
         e.model.moveNext();
         e.description.setText(QStringLiteral("abandoned"));
         // This goes through the recordset and not through the model. The validate event still
         // carries save, yet the typed text is not stored: the table stays at three rows.
         e.model.recordset()->MoveLast();
     },
     {"validate 4", "reposition Block 3", "validate 5", "reposition new", "validate 4 save",
      "reposition Block 3"},
     0,
     "Block 3",
     "Block 1|Block 2|Block 3"},
    {"reloading the bound values drops what was typed",
     [](Editor &e) {
         e.description.setText(QStringLiteral("typed"));
         e.model.updateControls();
     },
     {},
     0,
     "Block 1",
     "Block 1|Block 2|Block 3"},
    {"saving the bound values writes them without validation",
     [](Editor &e) {
         e.description.setText(QStringLiteral("saved"));
         e.model.updateRecord();
         // The field is asked for as "Description" while the binding uses "description", so this
         // also checks that field lookup ignores case.
         EXPECT_EQ(e.model.recordset()->Collect(QStringLiteral("Description")), Variant("saved"));
     },
     {},
     0,
     "saved",
     "saved|Block 2|Block 3"},
    {"closing writes a changed row after validation",
     [](Editor &e) {
         e.description.setText(QStringLiteral("closing"));
         EXPECT_TRUE(e.model.close());
         EXPECT_FALSE(e.model.isOpen());
     },
     {"validate 11 save"},
     0,
     "closing",
     "closing|Block 2|Block 3"},
    {"a cancelled close keeps the control open",
     [](Editor &e) {
         e.description.setText(QStringLiteral("closing"));
         e.cancelNext = true;
         // A refused close returns false and leaves the edit pending, so mode 1 and the typed text
         // remain and the file is unchanged.
         EXPECT_FALSE(e.model.close());
         EXPECT_TRUE(e.model.isOpen());
     },
     {"validate 11 save"},
     1,
     "closing",
     "Block 1|Block 2|Block 3"},
};

// Each scenario on each backend.
class DataControlScenario : public testing::TestWithParam<std::tuple<Scenario, Backend>>
{
};

// The descriptions of the table in key order, joined by '|'.
QString descriptions(const test::BackendLibrary &lib)
{
    QStringList texts;
    for (const QVariant &value :
         lib.column(QStringLiteral("SELECT description FROM CodeBlocks ORDER BY \"id code\"")))
        texts << value.toString();
    return texts.join(QLatin1Char('|'));
}

// A data control test on each backend, with the library of three blocks.
class DataControlOnBackend : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a library
        // that is not ready.
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(3);
    }

    // Declared before the library, which is constructed from it and must be destroyed first.
    test::TestEnvironment env;
    test::BackendLibrary lib{GetParam(), env};
};

} // namespace

TEST_P(DataControlScenario, EventsEditStateAndRows)
{
    const auto &[scenario, backend] = GetParam();
    test::TestEnvironment env;
    test::BackendLibrary lib(backend, env);
    ASSERT_TRUE(lib.isReady());
    lib.createCodeBlocks(3);
    Editor editor(lib.name());
    editor.model.refresh();
    // The first refresh must raise exactly one reposition and no validate. Clearing the log
    // afterwards leaves the events of the steps alone.
    ASSERT_EQ(editor.log, std::vector<std::string>({"reposition Block 1"}));
    editor.log.clear();

    scenario.steps(editor);

    EXPECT_EQ(editor.log, scenario.events);
    EXPECT_EQ(editor.model.editMode(), scenario.editMode);
    EXPECT_EQ(editor.description.text(), QString::fromUtf8(scenario.shown));
    // Releasing the control does not write a pending edit: scenarios that end in mode 1 still
    // expect the old descriptions in the table read next.
    editor.model.release();
    EXPECT_EQ(descriptions(lib), QString::fromUtf8(scenario.table));
}

INSTANTIATE_TEST_SUITE_P(Editor, DataControlScenario,
                         testing::Combine(testing::ValuesIn(kScenarios),
                                          testing::Values(Backend::Sqlite, Backend::Postgres)),
                         [](const testing::TestParamInfo<std::tuple<Scenario, Backend>> &param) {
                             std::string name = std::get<0>(param.param).name;
                             for (char &c : name) {
                                 // GoogleTest accepts only letters, digits and underscores in test
                                 // names, so "action 0 cancels" becomes "action_0_cancels". The
                                 // cast is needed because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name + '_' + test::backendName(std::get<1>(param.param));
                         });

INSTANTIATE_TEST_SUITE_P(Backends, DataControlOnBackend,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         test::BackendCaseName());

// An empty table with "add new" at the end starts on a new row, announced as an addition.
TEST_P(DataControlOnBackend, AnEmptyTableStartsOnANewRow)
{
    lib.run({QStringLiteral("DELETE FROM CodeBlocks")});
    Editor editor(lib.name());
    editor.model.refresh();
    EXPECT_EQ(editor.log, std::vector<std::string>({"validate 5", "reposition new"}));
    EXPECT_EQ(editor.model.editMode(), dao::EditMode::Add);
}

// The parameters dialog binds a box to a field chosen while it loads, then refreshes.
TEST_P(DataControlOnBackend, FieldNamesSetAtRunTimeShowAfterRefresh)
{
    const QString path = lib.name();
    DataControlModel model;
    dao::BoundField moduleName(QStringLiteral("module name"));
    // Bound without a field name, which the first refresh has to tolerate.
    dao::BoundField value;
    model.bind(moduleName);
    model.bind(value);
    model.setDatabaseName(path);
    model.setRecordSource(QStringLiteral("select * from [codeblocks] where [id code] = 2"));
    model.refresh();
    EXPECT_TRUE(moduleName.value().isNull());
    EXPECT_EQ(moduleName.text(), QString());

    // The new name takes effect at the next refresh, which loads "v2" from the row with key 2.
    value.setDataField(QStringLiteral("last par1 val"));
    model.refresh();
    EXPECT_EQ(value.text(), QStringLiteral("v2"));

    value.setText(QStringLiteral("typed"));
    moduleName.setText(QStringLiteral("Module1"));
    model.updateRecord();
    EXPECT_EQ(model.recordset()->Collect(QStringLiteral("last par1 val")), Variant("typed"));
    EXPECT_EQ(model.recordset()->Collect(QStringLiteral("module name")), Variant("Module1"));

    value.setDataField(QStringLiteral("last par9 val"));
    // A name that the record source lacks is reported by the refresh and not when it is set. 3265
    // is the DAO error for an item not found in the collection.
    EXPECT_EQ(test::errorNumberOf([&] { model.refresh(); }), 3265);
    model.unbind(value);
    model.unbind(moduleName);
}

// Two data controls and a database on one file, as when the editor is open beside the
// connect object: each row write is committed at once and seen by the others, with no lock
// error, and one control's save does not undo what another saved in other fields of the row.
TEST_P(DataControlOnBackend, SeveralConnectionsToOneFileLoseNoUpdate)
{
    const QString path = lib.name();
    const auto connectObjectDb = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto list =
        connectObjectDb->OpenRecordset(QStringLiteral("select * from [codeblocks] where [env]=1"));
    EXPECT_EQ(list->Collect(QStringLiteral("description")),
              Variant("Block 1")); // a scan is under way

    Editor editor(path);
    editor.model.refresh();
    DataControlModel pars;
    dao::BoundField lastValue(QStringLiteral("last par1 val"));
    pars.bind(lastValue);
    pars.setDatabaseName(path);
    pars.setRecordSource(QStringLiteral("select * from [codeblocks] where [id code] = 1"));
    pars.refresh();

    editor.description.setText(QStringLiteral("from the editor"));
    lastValue.setText(QStringLiteral("from the parameters"));
    // The order matters: this save lands after the editor has loaded the same row. If the editor
    // then wrote back the whole row as it had read it, the new parameter value would be lost.
    pars.updateRecord();
    editor.model.moveNext(); // writes row 1: the description only
    EXPECT_EQ(pars.recordset()->Collect(QStringLiteral("last par1 val")),
              Variant("from the parameters"));

    editor.model.movePrevious(); // arriving reads the row as it is now
    EXPECT_EQ(editor.description.text(), QStringLiteral("from the editor"));
    pars.updateControls();
    EXPECT_EQ(pars.recordset()->Collect(QStringLiteral("description")), Variant("from the editor"));

    // The scan that began before both saves goes on undisturbed: two steps from "Block 1" reach
    // "Block 3".
    list->MoveNext();
    list->MoveNext();
    EXPECT_EQ(list->Collect(QStringLiteral("description")), Variant("Block 3"));
    EXPECT_TRUE(pars.close());
    editor.model.release();
    pars.unbind(lastValue);
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT description || '/' || \"last par1 val\" FROM "
                                        "CodeBlocks WHERE \"id code\" = 1")),
              QVariant(QStringLiteral("from the editor/from the parameters")));
}

TEST(DataControlModel, AFailedSaveKeepsTheRowCurrentAndTheTypedValues)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/twsnip32.mdb");
    SqliteFile::createCodeBlocks(path, 3);
    Editor editor(path);
    editor.model.refresh();
    // The page limit belongs to a connection, so it is read and set on the model's own database.
    // Setting it to the present page count means the file cannot grow.
    const auto pages = editor.model.database()->OpenRecordset(QStringLiteral("PRAGMA page_count"));
    editor.model.database()->Execute(
        QStringLiteral("PRAGMA max_page_count = %1")
            .arg(pages->Collect(QStringLiteral("page_count")).toLong()));
    // Long enough to need new pages, so the save that the move triggers must fail. 3026 is the DAO
    // error for not enough disk space.
    editor.code.setText(QString(32767, QLatin1Char('z')));
    EXPECT_EQ(test::errorNumberOf([&] { editor.model.moveNext(); }), 3026);
    EXPECT_EQ(editor.model.editMode(), dao::EditMode::InProgress);
    EXPECT_EQ(editor.model.recordset()->AbsolutePosition(), 0);
    EXPECT_EQ(editor.code.text().size(), 32767);
    // Dropping the typed text leaves nothing to write, so the same move now succeeds although the
    // page limit still holds.
    editor.model.updateControls();
    EXPECT_TRUE(editor.model.moveNext());
    EXPECT_EQ(editor.description.text(), QStringLiteral("Block 2"));
}
