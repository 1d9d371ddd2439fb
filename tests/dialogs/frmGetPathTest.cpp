/*
 * Drives the folder picker through its modal window and checks both what it shows and the path it
 * returns. A test registers a handler that acts on the drive list, the folder list and the
 * buttons, then calls getPath, which shows the picker and returns the string under test. The
 * drives come from a fake service while the folders are real ones in a temporary tree, so the
 * expected paths are built from the fixture's own members. The result depends on three things: the
 * opened folder or the start path, the way the picker was closed, and the optional separator
 * argument.
 */
#include "dialogs/frmGetPath.h"
#include "platform/dialogs/DirListBox.h"
#include "platform/dialogs/DriveListBox.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "support/ModalDriver.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace tw::test {
namespace {

// Two drives mounted in a temporary folder beside the real root; the process works in
// <a>/data, which holds the folders "sub" and "zeta".
class frmGetPathTest : public ::testing::Test
{
protected:
    // The members are already built when this body runs, so the fake drives are filled in after
    // forms took the services but before a test asks for a picker. The current folder lies on
    // drive A; drive B has none of its own and falls back to its root.
    frmGetPathTest()
    {
        for (const char *folder : {"a/data/sub", "a/data/zeta", "b/inbox"})
            QDir().mkpath(env.root() + "/" + folder);
        fake.drives.list = {{"/", ""}, {driveA, "Alpha"}, {driveB, "Beta"}};
        fake.drives.current = data;
    }

    // Returns the picker's result and releases the form, so that a later call in the same test
    // starts from a new instance instead of the last one's drive and folder.
    QString getPath(const QString &start, std::optional<bool> addSlash)
    {
        const QString result = forms.get<frmGetPath>().getPath(start, addSlash);
        forms.release<frmGetPath>();
        return result;
    }

    static DirListBox &dirList(QWidget &w) { return *ModalDriver::find<DirListBox>(w, "cDir"); }
    static DriveListBox &driveList(QWidget &w)
    {
        return *ModalDriver::find<DriveListBox>(w, "cDrive");
    }

    // The order of these members matters: the drive paths need env, data needs driveA, and forms
    // needs fake.
    TestEnvironment env;
    const QString driveA = QDir::cleanPath(env.root() + "/a");
    const QString driveB = QDir::cleanPath(env.root() + "/b");
    const QString data = driveA + "/data";
    FormTestServices fake;
    FormInstances forms{fake.services()};
    ModalDriver driver;
};

const QString kPicker = QStringLiteral("frmGetPath");

TEST_F(frmGetPathTest, OpensWhereItWasDesignedWithItsControls)
{
    driver.on(kPicker, [this](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), "Select path");
        // 2505 / 15 = 167 and 3450 / 15 = 230, at 15 twips to the pixel.
        EXPECT_EQ(w.geometry(), QRect(167, 230, 386, 208)); // client at 2505, 3450: not centred
        EXPECT_EQ(dirList(w).geometry(), QRect(13, 16, 193, 160));
        EXPECT_EQ(driveList(w).geometry(), QRect(13, 179, 193, 19));
        auto *ok = ModalDriver::find<QPushButton>(w, "btnComm(0)");
        auto *cancel = ModalDriver::find<QPushButton>(w, "btnComm(1)");
        EXPECT_EQ(ok->text(), "&Ok");
        EXPECT_EQ(cancel->text(), "&Cancel");
        EXPECT_EQ(ok->geometry(), QRect(278, 16, 103, 26));
        EXPECT_EQ(cancel->geometry(), QRect(278, 45, 103, 26));
        // defaultButton, cancelButton and tabSequence belong to FormWindow, not QWidget; the
        // unchecked cast relies on the picker's window being one.
        auto *window = static_cast<FormWindow *>(&w);
        EXPECT_EQ(window->defaultButton(), ok);
        EXPECT_EQ(window->cancelButton(), cancel);
        EXPECT_EQ(window->tabSequence(),
                  QList<QWidget *>({ok, cancel, &dirList(w), &driveList(w)}));
        EXPECT_EQ(w.focusWidget(), ok);

        EXPECT_EQ(driveList(w).count(), 3);
        // An entry is the drive's root, a space and its label in brackets, in the order of the
        // fake's list.
        EXPECT_EQ(driveList(w).itemText(1), driveA + " [Alpha]");
        // The start folder lies under "/" as well as under drive A; the deeper mount has to win.
        EXPECT_EQ(driveList(w).drive(), driveA);
        EXPECT_EQ(dirList(w).path(), data);
        ModalDriver::closeBox(w);
    });
    getPath(data, true);
}

TEST_F(frmGetPathTest, TheSeparatorRule)
{
    enum class Action { Ok, Cancel, CloseBox };
    struct Case
    {
        const char *name;
        QString start;
        Action action;
        // True makes the result end in a separator, adding one if it is missing; false removes one
        // from the end; no value leaves the path as it is.
        std::optional<bool> addSlash;
        QString expected;
    };
    // Ok works on the list's folder and Cancel on the start path as it was passed. From the start
    // data + "/" without the argument, Ok therefore gives data while Cancel gives data + "/". The
    // root is itself a lone separator: true leaves "/" alone, and false turns it into an empty
    // string.
    const Case cases[] = {
        {"Ok on a folder adds the separator", data, Action::Ok, true, data + "/"},
        {"Ok on the root keeps its separator", "/", Action::Ok, true, "/"},
        {"Ok on the root loses it when asked", "/", Action::Ok, false, ""},
        {"Cancel from an empty start gives a lone separator", "", Action::Cancel, true, "/"},
        {"Cancel removes one separator", data + "/", Action::Cancel, false, data},
        {"Cancel without the argument changes nothing", data + "/", Action::Cancel, std::nullopt,
         data + "/"},
        {"Ok without the argument gives the list's folder", data + "/", Action::Ok, std::nullopt,
         data},
        {"the close box acts as Cancel", "", Action::CloseBox, false, ""},
        {"an empty start stays on the current folder", "", Action::Ok, true, data + "/"},
        {"a missing folder stays on its drive's current folder", driveB + "/gone", Action::Ok, true,
         driveB + "/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference is sound because getPath below runs the handler within the same
        // iteration.
        driver.on(kPicker, [&c](QWidget &w) {
            switch (c.action) {
            case Action::Ok:
                ModalDriver::click(w, "btnComm(0)");
                break;
            case Action::Cancel:
                // Cancel is reached by its key here, which also tests that Esc works as the cancel
                // button.
                ModalDriver::pressKey(w, Qt::Key_Escape);
                break;
            case Action::CloseBox:
                ModalDriver::closeBox(w);
                break;
            }
        });
        EXPECT_EQ(getPath(c.start, c.addSlash), c.expected);
    }
}

TEST_F(frmGetPathTest, OkTakesTheOpenedFolderNotAHighlightedOne)
{
    // Selects the row whose stored path is folder, without opening it. If no row matches, the
    // selection stays where it was and the check after the loop reports it.
    const auto highlight = [](DirListBox &list, const QString &folder) {
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->data(DirListBox::PathRole).toString() == folder)
                list.setCurrentRow(i);
        EXPECT_EQ(list.highlightedPath(), folder);
    };
    driver.on(kPicker, [&](QWidget &w) {
        highlight(dirList(w), data + "/sub");
        ModalDriver::click(w, "btnComm(0)");
    });
    EXPECT_EQ(getPath(data, true), data + "/");

    driver.on(kPicker, [&](QWidget &w) {
        DirListBox &list = dirList(w);
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown << list.item(i)->text();
        // The list holds the drive's root, the folders down to the opened one and then its
        // subfolders, indented two spaces a level: data is at level 1, sub and zeta at level 2.
        EXPECT_EQ(shown, QStringList({driveA, "  data", "    sub", "    zeta"}));
        EXPECT_EQ(list.currentItem()->text(), "  data");

        list.setFocus();
        highlight(list, data + "/sub");
        ModalDriver::pressKey(w, Qt::Key_Return); // Enter in the list opens, it does not press Ok
        EXPECT_EQ(list.path(), data + "/sub");
        EXPECT_TRUE(w.isVisible());
        // The root can still be picked after sub was opened, because the list keeps the folders
        // above the opened one.
        highlight(list, driveA);
        emit list.itemDoubleClicked(list.currentItem());
        EXPECT_EQ(list.path(), driveA);
        highlight(list, data);
        ModalDriver::click(w, "btnComm(0)");
    });
    // data was only highlighted after the double click opened the drive's root, so the root is
    // returned; it has no separator at its end for false to remove.
    EXPECT_EQ(getPath(data, false), driveA);
}

TEST_F(frmGetPathTest, AnotherDriveGivesThatDrivesCurrentFolder)
{
    // The space after root makes the whole root match, not just the beginning of a longer path; in
    // the entry it stands before the bracketed label.
    const auto choose = [](DriveListBox &list, const QString &root) {
        for (int i = 0; i < list.count(); ++i)
            if (list.itemText(i).startsWith(root + " "))
                list.setCurrentIndex(i);
    };
    driver.on(kPicker, [&](QWidget &w) {
        choose(driveList(w), driveB);
        EXPECT_EQ(dirList(w).path(), driveB);
        ModalDriver::click(w, "btnComm(0)");
    });
    EXPECT_EQ(getPath(data, true), driveB + "/");

    driver.on(kPicker, [&](QWidget &w) {
        EXPECT_EQ(driveList(w).drive(), driveB);
        // Going back to drive A must open its current folder, data, and not its root, hence the
        // different ending of the expected path.
        choose(driveList(w), driveA);
        ModalDriver::click(w, "btnComm(0)");
    });
    EXPECT_EQ(getPath(driveB + "/inbox", true), data + "/");
}

TEST_F(frmGetPathTest, EveryCallStartsAFreshPickerWhenTheCallerReleasesIt)
{
    driver.on(kPicker, [](QWidget &w) { ModalDriver::click(w, "btnComm(1)"); });
    // Calls the picker directly, since the fixture's getPath would release the form and leave
    // nothing to ask. The form must be unloaded as soon as the call returns, even though it has
    // not been released.
    frmGetPath &picker = forms.get<frmGetPath>();
    EXPECT_EQ(picker.getPath(driveB, false), driveB);
    EXPECT_FALSE(picker.isLoaded());
}

} // namespace
} // namespace tw::test
