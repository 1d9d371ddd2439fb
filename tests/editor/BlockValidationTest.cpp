#include "editor/BlockValidation.h"
#include "editor/EditorSource.h"
#include "platform/database/DataAction.h"

#include <gtest/gtest.h>

#include <optional>

namespace tw {

// Readable answers in failure messages.
void PrintTo(const BlockValidation &v, std::ostream *os)
{
    if (v.message)
        *os << "message \"" << v.message->text.toStdString() << "\" " << v.message->style << " \""
            << v.message->title.toStdString() << "\", ";
    *os << "focus " << v.focusDescription << ", action " << v.action << ", keepOpen " << v.keepOpen
        << ", newRecord " << v.newRecord;
}

namespace test {
namespace {

namespace EditMode = dao::EditMode;
namespace DataAction = dao::DataAction;

const EditorMessage kDescriptionMissing{QStringLiteral("Description missing!"), 48,
                                        QStringLiteral("Tarrowind Snipvault")};

BlockValidation passes(int action)
{
    BlockValidation v;
    v.action = action;
    v.newRecord = action == DataAction::AddNew;
    return v;
}
BlockValidation refused()
{
    return {kDescriptionMissing, true, DataAction::Cancel, true, false};
}

struct ValidationCase
{
    const char *name;
    bool cancelling;
    int editMode;
    int action;
    Variant description;
    BlockValidation expected;
};

class Validation : public testing::TestWithParam<ValidationCase>
{
};

TEST_P(Validation, DecidesMessageActionAndFlags)
{
    const ValidationCase &c = GetParam();
    EXPECT_EQ(validateBlock(c.cancelling, c.editMode, c.action, c.description), c.expected);
}

const Variant kEmpty{QString()};

INSTANTIATE_TEST_SUITE_P(
    Cases, Validation,
    testing::Values(
        ValidationCase{"EditedWithoutDescription", false, EditMode::InProgress,
                       DataAction::MoveNext, kEmpty, refused()},
        ValidationCase{"EditedWithNullDescription", false, EditMode::InProgress, DataAction::Unload,
                       Variant::null(), refused()},
        // The refused add-new cancels the move: no new row follows, so none is marked.
        ValidationCase{"AddedWithoutDescriptionOnAddNew", false, EditMode::Add, DataAction::AddNew,
                       kEmpty, refused()},
        ValidationCase{"BlanksAreADescription", false, EditMode::Add, DataAction::MovePrevious,
                       Variant(QStringLiteral("   ")), passes(DataAction::MovePrevious)},
        ValidationCase{"PresentDescription", false, EditMode::InProgress, DataAction::MoveFirst,
                       Variant(QStringLiteral("Beschreibung \u00e4\u540d")),
                       passes(DataAction::MoveFirst)},
        ValidationCase{"EditedRowMovingOnPastTheLast", false, EditMode::InProgress,
                       DataAction::AddNew, Variant(QStringLiteral("d")),
                       passes(DataAction::AddNew)},
        // Browsing is never refused, whatever the box holds; an add-new still marks the row.
        ValidationCase{"BrowsingWithoutDescription", false, EditMode::None, DataAction::MoveNext,
                       kEmpty, passes(DataAction::MoveNext)},
        ValidationCase{"BrowsingPastTheLast", false, EditMode::None, DataAction::AddNew, kEmpty,
                       passes(DataAction::AddNew)},
        // Cancel Editing stands aside: nothing checked, nothing marked, the action untouched.
        ValidationCase{"CancellingAnAdd", true, EditMode::Add, DataAction::MoveLast, kEmpty,
                       BlockValidation{std::nullopt, false, DataAction::MoveLast, false, false}},
        ValidationCase{"CancellingOnAddNew", true, EditMode::InProgress, DataAction::AddNew, kEmpty,
                       BlockValidation{std::nullopt, false, DataAction::AddNew, false, false}}),
    [](const testing::TestParamInfo<ValidationCase> &param) {
        return std::string(param.param.name);
    });

TEST(NewRow, IsStampedAfterAnAddUnlessCancelEditingRuns)
{
    EXPECT_TRUE(stampsNewRow(false, true));
    EXPECT_FALSE(stampsNewRow(false, false));
    EXPECT_FALSE(stampsNewRow(true, true));
    EXPECT_FALSE(stampsNewRow(true, false));
    EXPECT_EQ(kListedEnv, 1);
}

TEST(CancelEditingStep, FollowsTheEditState)
{
    EXPECT_EQ(cancelEditing(EditMode::None), CancelEditing::Nothing);
    EXPECT_EQ(cancelEditing(EditMode::InProgress), CancelEditing::ReloadControls);
    EXPECT_EQ(cancelEditing(EditMode::Add), CancelEditing::LeaveNewRow);
    EXPECT_EQ(cancelEditing(7), CancelEditing::Nothing) << "an unknown state changes nothing";
}

TEST(EditorSourceOf, TheFolderSettingIsFollowedDirectlyByTheFile)
{
    const QString listed = QStringLiteral("select * from [codeblocks] where env=1");
    EXPECT_EQ(editorSource(Variant(QStringLiteral("/home/u/lib/"))),
              (EditorSource{QStringLiteral("/home/u/lib/twsnip32.mdb"), listed}));
    EXPECT_EQ(editorSource(Variant(QStringLiteral("/home/u/lib"))),
              (EditorSource{QStringLiteral("/home/u/libtwsnip32.mdb"), listed}));
    EXPECT_EQ(editorSource(Variant(QStringLiteral("/m\u00fcll/"))),
              (EditorSource{QStringLiteral("/m\u00fcll/twsnip32.mdb"), listed}));
    EXPECT_EQ(editorSource(Variant::null()),
              (EditorSource{QStringLiteral("twsnip32.mdb"), listed}));
}

TEST(LoadFailure, SaysSoUnderTheApplicationsTitle)
{
    EXPECT_EQ(loadFailedMessage(),
              (EditorMessage{QStringLiteral("Error initializing form.Cannot load"), 48, {}}));
}

} // namespace
} // namespace test
} // namespace tw
