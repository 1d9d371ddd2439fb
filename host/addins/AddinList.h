#pragma once

#include <QString>

#include <vector>

namespace tw::host {

// The add-ins that VB.INI lists in its [Add-Ins32] section: the key is the ProgID, the value
// 0 lists the add-in and 1 also loads it when the IDE starts.
class AddinList
{
public:
    struct Entry
    {
        QString progId;
        bool loadAtStartup = false;
    };

    // The entries in file order, each ProgID once. Empty, with the reason, when VB.INI exists
    // but cannot be read; empty without a reason when it or the section is missing.
    static std::vector<Entry> read(QString *reason = nullptr);
    // Stores 1 for `load`, else 0 where the value was 1 (other values are left as they are).
    // False, with the reason, when VB.INI cannot be written.
    static bool setLoadAtStartup(const QString &progId, bool load, QString *reason = nullptr);

    // The path VB.INI resolves to.
    static QString path();
};

} // namespace tw::host
