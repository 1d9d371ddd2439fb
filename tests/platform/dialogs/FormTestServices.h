#pragma once

#include "platform/dialogs/DriveProvider.h"
#include "platform/dialogs/FormServices.h"
#include "platform/dialogs/HelpViewer.h"
#include "platform/runtime/MessageBox.h"

#include <vector>

namespace tw::test {

// A fixed set of drives and a fixed current folder.
class FakeDrives final : public DriveProvider
{
public:
    std::vector<Drive> list;
    QString current;

    std::vector<Drive> drives() const override { return list; }
    QString currentFolder() const override { return current; }
};

// Records the help context of every F1.
class RecordingHelpViewer final : public HelpViewer
{
public:
    std::vector<int> contexts;
    void showHelp(int helpContextId, QWidget *) override { contexts.push_back(helpContextId); }
};

// The services a form needs, all of them recording.
struct FormTestServices
{
    ScriptedMessageBox messages;
    RecordingHelpViewer help;
    FakeDrives drives;

    FormServices services() { return {messages, help, drives}; }
};

} // namespace tw::test
