#include "InsertFakes.h"
#include "QtPrinters.h"
#include "support/BackendLibrary.h"

#include "data/ParameterRows.h"
#include "insert/CodeInsertion.h"
#include "platform/database/BoundField.h"
#include "platform/database/DataControlModel.h"
#include "platform/ide/VbIde.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/PathSeparator.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {
namespace {

using Shown = ScriptedMessageBox::Shown;
const QString kTitle = QStringLiteral("Tarrowind Snipvault");
const QString kAppTitle = QStringLiteral("Tarrowind Snipvault 32 for VB4");
constexpr int kModuleBox = 8;

Shown prompt(int number, const QString &description)
{
    return {QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: %1 - %2")
                .arg(number)
                .arg(description),
            50, kAppTitle};
}

// An IDE whose first selected component records the path and text of each file it is given,
// and what the file looked like while the IDE read it.
class FileRecordingIde final : public vbide::Application
{
public:
    struct Inserted
    {
        QString path;
        QByteArray bytes;
        QFileDevice::Permissions permissions;
    };
    std::vector<Inserted> inserted;
    // Runs inside InsertFile, after the file was read: an IDE that refuses, or a file that goes.
    std::function<void(const QString &path)> during;

    std::shared_ptr<vbide::Menu> AddInMenu() override { throw PlatformError(Err::InvalidCall); }
    std::shared_ptr<vbide::Project> ActiveProject() override
    {
        return std::make_shared<Project>(*this);
    }

private:
    struct Component final : vbide::Component
    {
        explicit Component(FileRecordingIde &i) : ide(i) {}
        void InsertFile(const QString &fileName) override
        {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                throw PlatformError(Err::FileNotFound);
            ide.inserted.push_back({fileName, file.readAll(), file.permissions()});
            if (ide.during)
                ide.during(fileName);
        }
        FileRecordingIde &ide;
    };
    struct Selection final : vbide::SelectedComponents
    {
        explicit Selection(FileRecordingIde &i) : ide(i) {}
        std::int32_t Count() const override { return 1; }
        std::shared_ptr<vbide::Component> Item(std::int32_t index) override
        {
            if (index != 0)
                throw PlatformError(Err::SubscriptOutOfRange);
            return std::make_shared<Component>(ide);
        }
        FileRecordingIde &ide;
    };
    struct Project final : vbide::Project
    {
        explicit Project(FileRecordingIde &i) : ide(i) {}
        std::shared_ptr<vbide::ActiveForm> GetActiveForm() override { return nullptr; }
        std::shared_ptr<vbide::SelectedComponents> GetSelectedComponents() override
        {
            return std::make_shared<Selection>(ide);
        }
        FileRecordingIde &ide;
    };
};

// The parameters dialog without its widgets: a data control on the block's row with the module
// box and the boxes of the rows that the dialog's own decision shows bound to its fields.
class CodeInsertionTest : public testing::Test
{
protected:
    explicit CodeInsertionTest(Backend backend = Backend::Sqlite) : library(backend, env)
    {
        library.createBlocks();
    }

    std::int32_t open(const CodeBlock &block)
    {
        const std::int32_t id = library.add(block);
        const ParametersSource source =
            parametersSource(Variant(library.setting()), Variant(std::int32_t(id)));
        data.setDatabaseName(source.databaseName);
        data.setRecordSource(source.recordSource);
        boxes[kModuleBox].setDataField(moduleNameField());
        data.bind(boxes[kModuleBox]);
        const ParameterRows rows = parameterRows(block.parNames);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].shown) {
                boxes[i].setDataField(rows[i].dataField);
                data.bind(boxes[i]);
            } else if (rows[i].boxText) {
                boxes[i].setText(*rows[i].boxText);
            }
        }
        data.refresh();
        return id;
    }
    void type(int box, const QString &text) { boxes[std::size_t(box)].setText(text); }
    void insert(bool afterDeclarations)
    {
        CodeInsertion(messages, clipboard, events, ide).run(data, afterDeclarations);
    }
    QStringList insertedTexts() const
    {
        QStringList texts;
        for (const auto &file : ide->inserted)
            texts.append(QString::fromUtf8(file.bytes));
        return texts;
    }
    QStringList tempFiles() const
    {
        return QDir(env.tempFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    TestEnvironment env;
    BackendLibrary library;
    ScriptedMessageBox messages;
    PlatformLog platform;
    RecordingClipboard clipboard{platform};
    CountingEvents events{platform};
    std::shared_ptr<FileRecordingIde> ide = std::make_shared<FileRecordingIde>();
    std::array<dao::BoundField, 9> boxes;
    dao::DataControlModel data;
};

// The insertion on a library on either backend. The other cases below are about the template,
// the temporary file and the clipboard, and run on a file.
class InsertionOnEitherBackend : public CodeInsertionTest,
                                 public testing::WithParamInterface<Backend>
{
protected:
    InsertionOnEitherBackend() : CodeInsertionTest(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Backends, InsertionOnEitherBackend,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

CodeBlock procedureBlock()
{
    CodeBlock block;
    block.description = QStringLiteral("Procedure");
    block.code = QStringLiteral("Sub <#9#>_<#1#>()\r\n@Dim <#2#> As Long\r\nxy@z<#3#>\r\nEnd Sub");
    block.parNames[0] = QStringLiteral("Name");
    block.parNames[1] = QStringLiteral("Variable");
    block.lastValues[0] = QStringLiteral("Old");
    block.lastValues[2] = QStringLiteral("!"); // par3 is not declared: the stored value
    return block;
}

// The whole insertion: the typed values are saved, the template filled with the row's values,
// "@" expanded to the tab stops of its line, and the file, UTF-8 with a line break at
// the end and private to the user, is inserted and then removed.
TEST_P(InsertionOnEitherBackend, AfterDeclarationsSavesFillsInsertsAndRemovesTheFile)
{
    const std::int32_t id = open(procedureBlock());
    type(0, QStringLiteral("Init\u00e9"));
    type(1, QStringLiteral("n"));
    type(kModuleBox, QStringLiteral("Module1"));
    insert(true);

    // Tab stops count from the start of each line, whatever the lines before hold: the first
    // tab starts its line (4 spaces), the second follows "xy" (2 spaces).
    EXPECT_EQ(insertedTexts(),
              QStringList{QStringLiteral(
                  "Sub Module1_Init\u00e9()\r\n    Dim n As Long\r\nxy  z!\r\nEnd Sub\r\n")});
    ASSERT_EQ(ide->inserted.size(), 1u);
    EXPECT_EQ(QFileInfo(ide->inserted[0].path).absolutePath(), env.tempFolder());
    EXPECT_EQ(ide->inserted[0].permissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(platform.entries.isEmpty());

    EXPECT_EQ(library.field(id, QStringLiteral("last par1 val")),
              Variant(QStringLiteral("Init\u00e9")));
    EXPECT_EQ(library.field(id, QStringLiteral("last par2 val")), Variant(QStringLiteral("n")));
    EXPECT_EQ(library.field(id, QStringLiteral("last par3 val")), Variant(QStringLiteral("!")));
    EXPECT_EQ(library.field(id, QStringLiteral("module name")), Variant(QStringLiteral("Module1")));
}

struct TextCase
{
    const char *name;
    QString code;
    std::map<int, QString> declared; // parameter index (0-7) -> its name
    std::map<int, QString> typed;    // box index (0-8) -> what the user typed
    QString expected;                // what the IDE gets, without the final line break
};

class InsertedText : public CodeInsertionTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P(InsertedText, IsTheFilledTemplateWithItsMarksExpanded)
{
    const TextCase &c = GetParam();
    CodeBlock block;
    block.code = c.code;
    block.lastValues[0] = QStringLiteral("stored1");
    block.moduleName = QStringLiteral("StoredModule");
    for (const auto &[index, name] : c.declared)
        block.parNames[std::size_t(index)] = name;
    open(block);
    for (const auto &[box, text] : c.typed)
        type(box, text);
    insert(true);
    EXPECT_EQ(insertedTexts(), QStringList{c.expected + QStringLiteral("\r\n")});
    EXPECT_TRUE(messages.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertedText,
    testing::Values(
        TextCase{"NoParameters", QStringLiteral("Beep"), {}, {}, QStringLiteral("Beep")},
        TextCase{"ModuleName",
                 QStringLiteral("' in <#9#>"),
                 {},
                 {{8, QStringLiteral("frmMain")}},
                 QStringLiteral("' in frmMain")},
        TextCase{"StoredModuleNameWhenNothingTyped",
                 QStringLiteral("<#9#>"),
                 {},
                 {},
                 QStringLiteral("StoredModule")},
        TextCase{"AtSignTypedIntoAValue",
                 QStringLiteral("<#1#>."),
                 {{0, QStringLiteral("p")}},
                 {{0, QStringLiteral("a@b")}},
                 QStringLiteral("a   b.")},
        TextCase{"AnEmptiedBoxAddsNothing",
                 QStringLiteral("[<#1#>]"),
                 {{0, QStringLiteral("p")}},
                 {{0, QString()}},
                 QStringLiteral("[]")},
        TextCase{"UndeclaredParameterGetsItsStoredValue",
                 QStringLiteral("<#1#>|<#4#>"),
                 {},
                 {},
                 QStringLiteral("stored1|")},
        TextCase{"TabsAlreadyInTheTemplate",
                 QStringLiteral("\tA\r\nBC\tD"),
                 {},
                 {},
                 QStringLiteral("    A\r\nBC  D")}),
    [](const testing::TestParamInfo<TextCase> &param) { return std::string(param.param.name); });

// A block without a template: the values are kept for next time, and nothing else happens.
TEST_P(InsertionOnEitherBackend, NoTemplateSavesTheValuesOnly)
{
    for (const CodeBlock::Text &code : {CodeBlock::Text(), CodeBlock::Text(QStringLiteral(""))}) {
        for (bool afterDeclarations : {true, false}) {
            CodeBlock block;
            block.code = code;
            block.parNames[0] = QStringLiteral("p");
            const std::int32_t id = open(block);
            type(0, QStringLiteral("kept"));
            type(kModuleBox, QStringLiteral("modKept"));
            insert(afterDeclarations);
            EXPECT_EQ(library.field(id, QStringLiteral("last par1 val")),
                      Variant(QStringLiteral("kept")));
            EXPECT_EQ(library.field(id, QStringLiteral("module name")),
                      Variant(QStringLiteral("modKept")));
        }
    }
    EXPECT_TRUE(ide->inserted.empty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(platform.entries.isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

// The clipboard gets the text and the pending events are processed twice; no file, no IDE.
TEST_P(InsertionOnEitherBackend, PasteAtCursorPutsTheTextOnTheClipboard)
{
    CodeBlock block;
    block.code = QStringLiteral("If <#1#> Then\r\n@Exit Sub");
    block.parNames[0] = QStringLiteral("Condition");
    const std::int32_t id = open(block);
    type(0, QStringLiteral("bDone"));
    insert(false);
    EXPECT_EQ(platform.entries,
              (QStringList{QStringLiteral("clipboard If bDone Then\r\n    Exit Sub"),
                           QStringLiteral("events"), QStringLiteral("events")}));
    EXPECT_TRUE(ide->inserted.empty());
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(library.field(id, QStringLiteral("last par1 val")), Variant(QStringLiteral("bDone")));
}

// A placeholder that selects no value fails every time: Retry fails again, Abort ends the
// insertion before any file is written; the values were saved before.
TEST_F(CodeInsertionTest, ABadPlaceholderPromptsAndRetryFailsAgain)
{
    for (int last : {MsgAnswer::Abort, MsgAnswer::Ignore}) {
        messages.clear();
        CodeBlock block;
        block.code = QStringLiteral("x = <#x#>");
        block.parNames[0] = QStringLiteral("p");
        const std::int32_t id = open(block);
        type(0, QStringLiteral("typed"));
        messages.answer(MsgAnswer::Retry).answer(last);
        insert(false);
        EXPECT_EQ(messages.shown(),
                  (std::vector<Shown>{prompt(13, QStringLiteral("Type mismatch")),
                                      prompt(13, QStringLiteral("Type mismatch"))}));
        EXPECT_EQ(library.field(id, QStringLiteral("last par1 val")),
                  Variant(QStringLiteral("typed")));
    }
    EXPECT_TRUE(platform.entries.isEmpty());
    EXPECT_TRUE(ide->inserted.empty());
}

// The IDE refuses the file: its reason is shown, and the file is removed all the same.
TEST_F(CodeInsertionTest, TheIdeRefusingTheFileIsReportedAndTheFileRemoved)
{
    open(procedureBlock());
    ide->during = [](const QString &) {
        throw PlatformError(Err::InvalidCall, QStringLiteral("No component is selected"));
    };
    insert(true);
    EXPECT_EQ(messages.shown(),
              (std::vector<Shown>{
                  {QStringLiteral("Error inserting code\r\nError:No component is selected"), 48,
                   kTitle}}));
    EXPECT_EQ(ide->inserted.size(), 1u);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CodeInsertionTest, NoIdeIsAnInsertionRefused)
{
    open(procedureBlock());
    CodeInsertion(messages, clipboard, events, nullptr).run(data, true);
    EXPECT_EQ(
        messages.shown(),
        (std::vector<Shown>{{QStringLiteral("Error inserting code\r\nError:Object variable or "
                                            "With block variable not set"),
                             48, kTitle}}));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CodeInsertionTest, AFileThatCannotBeRemovedIsReported)
{
    open(procedureBlock());
    // The file is gone by the time the insertion removes it: the removal fails.
    ide->during = [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); };
    insert(true);
    EXPECT_EQ(messages.shown(),
              (std::vector<Shown>{{QStringLiteral("Error deleting temp file"), 48, kTitle}}));
    EXPECT_EQ(ide->inserted.size(), 1u);
}

// The ten names of the temporary file at the time `at`, in the order they are tried.
QStringList namesAt(const QDateTime &at)
{
    QString name =
        at.toString(QStringLiteral("ddMMHHmm.yy")) + QString::number(at.date().dayOfYear());
    QStringList names{name};
    for (char digit = '0'; digit <= '8'; ++digit) {
        name[0] = QLatin1Char(digit);
        names.append(name);
    }
    return names;
}

// The first two different names of this minute and of the next (should the clock turn while
// the test runs) go to `plant`.
void plantAtTheFirstNames(const std::function<void(const QString &name)> &plant)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime &at : {now, now.addSecs(60)}) {
        QStringList names = namesAt(at);
        names.removeDuplicates();
        plant(names[0]);
        plant(names[1]);
    }
}

// All ten names of this minute (and of the next, should the clock turn) are taken: nothing is
// inserted and nothing is said.
TEST_F(CodeInsertionTest, NoFreeTemporaryNameInsertsNothingSilently)
{
    open(procedureBlock());
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime &at : {now, now.addSecs(60)}) {
        for (const QString &name : namesAt(at))
            writeFile(env.tempFolder() + QLatin1Char('/') + name, "taken");
    }
    const QStringList before = tempFiles();
    insert(true);
    EXPECT_TRUE(ide->inserted.empty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(tempFiles(), before);
}

// Whatever stands at a name takes it, also what cannot be opened as a file: the insertion goes on
// with the next name of the chain instead of failing on the name (58, "File already exists")
// until the clock moves on.
struct TakenCase
{
    const char *name;
    std::function<void(const QString &path, const QString &elsewhere)> plant;
};

class TakenName : public CodeInsertionTest, public testing::WithParamInterface<TakenCase>
{
};

TEST_P(TakenName, IsPassedOverForTheNextNameOfTheChain)
{
    const QString folder = env.tempFolder();
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    plantAtTheFirstNames([&](const QString &name) {
        GetParam().plant(folder + QLatin1Char('/') + name, elsewhere);
    });
    open(procedureBlock());
    const QStringList before = tempFiles();
    insert(true);

    EXPECT_TRUE(messages.shown().empty())
        << (messages.shown().empty() ? std::string() : messages.shown()[0].text.toStdString());
    ASSERT_EQ(ide->inserted.size(), 1u);
    EXPECT_EQ(QFileInfo(ide->inserted[0].path).absolutePath(), folder);
    EXPECT_FALSE(before.contains(QFileInfo(ide->inserted[0].path).fileName()));
    EXPECT_EQ(tempFiles(), before) << "the planted entries stay as they were";
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing was written through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakenName,
    testing::Values(TakenCase{"DanglingLink",
                              [](const QString &path, const QString &elsewhere) {
                                  ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/") +
                                                              QFileInfo(path).fileName(),
                                                          path));
                              }},
                    TakenCase{"LinkToAFolder",
                              [](const QString &path, const QString &elsewhere) {
                                  ASSERT_TRUE(QFile::link(elsewhere, path));
                              }},
                    TakenCase{"Folder", [](const QString &path,
                                           const QString &) { ASSERT_TRUE(QDir().mkdir(path)); }}),
    [](const testing::TestParamInfo<TakenCase> &param) { return std::string(param.param.name); });

// Another user's private files at the names: this user cannot even read them, yet the names are
// taken. As root: root's own files in a folder open to all with the sticky bit (as /tmp is),
// and the insertion runs as the user nobody. As any other user: its own files that no one may
// read stand in for them.
TEST_F(CodeInsertionTest, AnotherUsersFilesAtTheNamesArePassedOver)
{
    const char *const kShared = "TW_TEST_SHARED_TEMP";
    std::optional<QTemporaryDir> shared;
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet(kShared)) {
        shared.emplace(QStringLiteral("/tmp/tw-shared-temp-XXXXXX"));
        ASSERT_TRUE(shared->isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(shared->path()).constData(), 01777), 0);
        // The unprivileged run starts a little later: its minute is planted too.
        const QDateTime now = QDateTime::currentDateTime();
        for (const QDateTime &at : {now, now.addSecs(60), now.addSecs(120)}) {
            QStringList names = namesAt(at);
            names.removeDuplicates();
            for (const QString &name : names.mid(0, 2)) {
                const QString path = shared->path() + QLatin1Char('/') + name;
                writeFile(path, "root's");
                ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            }
        }
        env.set(kShared, shared->path());
    }
    TW_RUN_UNPRIVILEGED();

    QString folder = qEnvironmentVariable(kShared);
    if (folder.isEmpty()) {
        folder = env.tempFolder();
        plantAtTheFirstNames([&](const QString &name) {
            const QString path = folder + QLatin1Char('/') + name;
            writeFile(path, "private");
            ASSERT_TRUE(QFile::setPermissions(path, {}));
        });
    }
    env.set("TEMP", folder);
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System);
    };
    const QStringList before = entries();
    ASSERT_FALSE(before.isEmpty());
    open(procedureBlock());
    insert(true);

    EXPECT_TRUE(messages.shown().empty())
        << (messages.shown().empty() ? std::string() : messages.shown()[0].text.toStdString());
    ASSERT_EQ(ide->inserted.size(), 1u);
    EXPECT_EQ(QFileInfo(ide->inserted[0].path).absolutePath(), folder);
    EXPECT_FALSE(before.contains(QFileInfo(ide->inserted[0].path).fileName()));
    EXPECT_EQ(entries(), before);
}

// A temporary folder where no file can be made (missing, or a file in its place; root may
// write anywhere else): the prompt, Retry tries again, Abort gives up with nothing inserted.
TEST_F(CodeInsertionTest, ATemporaryFolderThatCannotTakeTheFilePrompts)
{
    const QString missing = env.root() + QStringLiteral("/missing");
    const QString notAFolder = env.root() + QStringLiteral("/plain");
    writeFile(notAFolder, "a file");
    open(procedureBlock());
    for (const QString &folder : {missing, notAFolder}) {
        messages.clear();
        env.set("TMPDIR", folder);
        messages.answer(MsgAnswer::Retry).answer(MsgAnswer::Abort);
        insert(true);
        ASSERT_EQ(messages.shown().size(), 2u);
        const QString prefix =
            QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: 76 - "
                           "Path not found: '") +
            folder + QLatin1Char('/');
        for (const Shown &shown : messages.shown()) {
            EXPECT_TRUE(shown.text.startsWith(prefix)) << shown.text.toStdString();
            EXPECT_EQ(shown.style, 50);
            EXPECT_EQ(shown.title, kAppTitle);
        }
    }
    EXPECT_TRUE(ide->inserted.empty());
}

// Retry after the folder was made goes on with the insertion.
TEST_F(CodeInsertionTest, RetryAfterTheFolderWasMadeInserts)
{
    const QString later = env.root() + QStringLiteral("/later");
    env.set("TMPDIR", later);
    open(procedureBlock());
    messages.onShow = [&](const Shown &) { QDir().mkpath(later); };
    messages.answer(MsgAnswer::Retry);
    insert(true);
    EXPECT_EQ(messages.shown().size(), 1u);
    ASSERT_EQ(ide->inserted.size(), 1u);
    EXPECT_EQ(QFileInfo(ide->inserted[0].path).absolutePath(), later);
    EXPECT_TRUE(QDir(later).isEmpty());
}

struct FolderCase
{
    const char *name;
    std::optional<QString> temp;   // the variable TEMP
    std::optional<QString> tmpdir; // TMPDIR, which stands in when no temp is set
    QString expected;              // "<tmp>" is the system's temporary folder
};

class TemporaryFolder : public testing::TestWithParam<FolderCase>
{
};

TEST_P(TemporaryFolder, EndsInOneSeparator)
{
    TestEnvironment env;
    const FolderCase &c = GetParam();
    env.set("TEMP", c.temp);
    env.set("TMPDIR", c.tmpdir);
    QString expected = c.expected;
    expected.replace(QStringLiteral("<tmp>"), QDir::tempPath());
    EXPECT_EQ(CodeInsertion::temporaryFolder(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryFolder,
    testing::Values(
        FolderCase{"WithoutSeparator", QStringLiteral("/var/x"), {}, QStringLiteral("/var/x/")},
        FolderCase{"WithSeparator", QStringLiteral("/var/x/"), {}, QStringLiteral("/var/x/")},
        FolderCase{"TempWinsOverTmpdir", QStringLiteral("/a"), QStringLiteral("/b"),
                   QStringLiteral("/a/")},
        FolderCase{"TmpdirStandsIn", {}, QStringLiteral("/b"), QStringLiteral("/b/")},
        // Not the root of the drive, where a user cannot write.
        FolderCase{"NoneGivesTheSystemFolder", {}, {}, QStringLiteral("<tmp>/")},
        FolderCase{"EmptyTempGivesTheSystemFolder", QString(), {}, QStringLiteral("<tmp>/")}),
    [](const testing::TestParamInfo<FolderCase> &param) { return std::string(param.param.name); });

// With neither TEMP nor TMPDIR set, as on most desktops, the file goes to the system's
// temporary folder and is gone afterwards.
TEST_F(CodeInsertionTest, WithoutTemporaryVariablesTheSystemFolderTakesTheFile)
{
    env.set("TMPDIR", std::nullopt);
    ASSERT_NE(QDir::tempPath(), QStringLiteral("/"));
    open(procedureBlock());
    insert(true);
    EXPECT_TRUE(messages.shown().empty())
        << (messages.shown().empty() ? std::string() : messages.shown()[0].text.toStdString());
    ASSERT_EQ(ide->inserted.size(), 1u);
    EXPECT_EQ(QFileInfo(ide->inserted[0].path).absolutePath(), QDir::tempPath());
    EXPECT_FALSE(QFileInfo::exists(ide->inserted[0].path));
}

// Another program holds the row: the save fails with the lock error; Retry once the lock is
// gone saves the values and goes on with the insertion.
TEST_F(CodeInsertionTest, ALockedRowIsRetriedOnceTheLockIsGone)
{
    const std::int32_t id = open(procedureBlock());
    type(0, QStringLiteral("Locked"));
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(library.name());
        ASSERT_TRUE(other.open());
        QSqlQuery query(other);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(query.exec(QStringLiteral("UPDATE CodeBlocks SET description = 'theirs'")));
        messages.onShow = [&](const Shown &) {
            query.exec(QStringLiteral("COMMIT"));
            query.finish();
        };
        messages.answer(MsgAnswer::Retry);
        insert(true);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(
        QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: 3260 - Could not update")))
        << messages.shown()[0].text.toStdString();
    EXPECT_EQ(library.field(id, QStringLiteral("last par1 val")),
              Variant(QStringLiteral("Locked")));
    EXPECT_EQ(library.field(id, QStringLiteral("description")), Variant(QStringLiteral("theirs")));
    EXPECT_EQ(ide->inserted.size(), 1u);
}

} // namespace
} // namespace tw::test
