#pragma once

#include "InsertFakes.h"
#include "QtPrinters.h"
#include "support/BackendLibrary.h"

#include "addin/AddinServices.h"
#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "insert/InsertForms.h"
#include "insert/InsertServices.h"
#include "main/AddinForms.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/Label.h"
#include "platform/dialogs/ListBox.h"
#include "platform/profile/SettingsStore.h"
#include "support/ModalDriver.h"
#include "support/RecordingHost.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tw::test {

inline const QString kCodeSel = QStringLiteral("frmCodeSel");
inline const QString kPars = QStringLiteral("frmPars");
inline const QString kTitle = QStringLiteral("Tarrowind Snipvault");
inline const QString kAppTitle = QStringLiteral("Tarrowind Snipvault 32 for VB4");

// The add-in connected to a recording IDE, with the real Insert Code dialogs on a library that
// holds only the blocks a test adds (a file, or a database on the private PostgreSQL cluster),
// and recording clipboard, keystrokes and event processing.
class InsertCodeFixture : public testing::Test
{
protected:
    explicit InsertCodeFixture(Backend backend = Backend::Sqlite) : library(backend, env)
    {
        library.createBlocks();
        registerInsertForms(forms, insertServices);
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), library.setting());
        snip->ConnectAddIn(host.application());
    }
    ~InsertCodeFixture() override
    {
        snip->DisconnectAddIn(0);
        gVBInst.reset(); // it refers to this test's host
    }

    // The command as the user gives it, from the add-in's submenu.
    void insertCode() { host.click(kTitle, QStringLiteral("Insert Code...")); }

    static ListBox &list(QWidget &w)
    {
        return *ModalDriver::find<ListBox>(w, QStringLiteral("lbCodeBlock"));
    }
    static QStringList entries(QWidget &w)
    {
        QStringList texts;
        for (std::int32_t i = 0; i < list(w).ListCount(); ++i)
            texts.append(list(w).List(i));
        return texts;
    }
    // Selects the entry and confirms it with Ok.
    static void choose(QWidget &w, int entry)
    {
        list(w).setListIndex(entry);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    }
    static BoundTextBox &box(QWidget &w, int index)
    {
        return *ModalDriver::find<BoundTextBox>(w, QStringLiteral("txtPar(%1)").arg(index));
    }
    static Label &label(QWidget &w, int index)
    {
        return *ModalDriver::find<Label>(w, QStringLiteral("lblPar(%1)").arg(index));
    }
    // Replaces the box's text by typing, as the user does.
    static void typeInto(QWidget &w, int index, const QString &text)
    {
        BoundTextBox &b = box(w, index);
        b.setFocus();
        b.selectAll();
        if (text.isEmpty())
            ModalDriver::pressKey(w, Qt::Key_Delete);
        else
            ModalDriver::typeText(w, text);
    }
    QStringList inserted() const { return host.components.front()->insertedTexts; }
    QStringList tempFiles() const
    {
        return QDir(env.tempFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    TestEnvironment env;
    BackendLibrary library;
    FormTestServices fake;
    PlatformLog platform;
    RecordingClipboard clipboard{platform};
    RecordingKeySender keys{platform};
    CountingEvents events{platform};
    InsertServices insertServices{clipboard, keys, events};
    FormInstances forms{fake.services()};
    AddinForms dialogs{forms};
    HelpFile helpFile;
    AddinServices services{fake.messages, dialogs, QString(), helpFile};
    RecordingHost host;
    std::shared_ptr<twSnip> snip = std::make_shared<twSnip>(services);
    ModalDriver driver;
};

} // namespace tw::test
