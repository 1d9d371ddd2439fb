/*
 * Prepares library files and user settings for tests, and damages a library on purpose. A starter
 * or large library is created first; the damage step then asks SQLite which pages a b-tree uses,
 * closes that connection and overwrites one page directly in the file. Problems are recorded as
 * test failures rather than thrown.
 */
#include "support/DatabaseFixtures.h"

#include "data/StarterLibrary.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/SettingsStore.h"
#include "support/BlockLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw::test {

void createLibraryFile(const QString &path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // The creating function takes a folder and picks the file name itself, so comparing the
    // returned path catches a `path` with any other file name.
    EXPECT_EQ(createStarterLibrary(info.absolutePath() + QLatin1Char('/')),
              info.absoluteFilePath());
}

void createLargeLibrary(const QString &path, int rows)
{
    createBlockLibrary(path, numberedBlocks(1, rows));
}

int damageOnePage(const QString &path, DamagedPart part)
{
    // The page numbers come from SQLite's own page map (the dbstat table).
    const QString btree = part == DamagedPart::Index ? QStringLiteral("CodeBlocks env")
                                                     : QStringLiteral("CodeBlocks");
    int page = 0;
    int firstLeaf = 0;
    int pageSize = 0;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
        pageSize = query.value(0).toInt();
        // Only leaf pages are listed, as these hold the rows or index entries at the bottom of the
        // tree; sorting by page number makes the choice repeatable.
        EXPECT_TRUE(query.prepare(QStringLiteral(
            "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno")));
        query.addBindValue(btree);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        QList<int> leaves;
        while (query.next())
            leaves << query.value(0).toInt();
        EXPECT_GE(leaves.size(), 2) << "too few rows for a page after the first";
        // With 5 leaves this takes index 2, with 2 leaves index 1, so given at least two it is
        // never the first leaf, which the misplaced case needs as its source.
        page = leaves.isEmpty() ? 0 : leaves.at(leaves.size() / 2);
        firstLeaf = leaves.isEmpty() ? 0 : leaves.at(0);
        // The query and connection are finished before the file is opened for writing, so SQLite
        // holds no lock or cached page meanwhile.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Page 1 carries the database header and must stay intact, 0 means no leaf was found, and 512
    // is SQLite's smallest page size.
    if (page < 2 || pageSize < 512) {
        ADD_FAILURE() << "no page to damage in " << path.toStdString();
        return 0;
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes(pageSize, '\x5a');
    if (part == DamagedPart::MisplacedTable) {
        // Reads the table's first leaf, to be written over the chosen one: the page is well
        // formed, but its rows are the wrong ones.
        EXPECT_TRUE(file.seek(qint64(firstLeaf - 1) * pageSize));
        bytes = file.read(pageSize);
    }
    // SQLite counts pages from 1: with 4096-byte pages, page 7 starts at 6 * 4096 = 24576. Writing
    // exactly one page keeps the file's size.
    EXPECT_TRUE(file.seek(qint64(page - 1) * pageSize));
    EXPECT_EQ(file.write(bytes), pageSize);
    return page;
}

void prepareAddinUser(const QString &folder)
{
    createLibraryFile(folder + QStringLiteral("/twsnip32.mdb"));
    // The setting holds the folder with its trailing separator, not the file's path.
    SettingsStore::write(QStringLiteral("Tarrowind Snipvault"), u"Settings", u"dbpath",
                         folder + QLatin1Char('/'));
    PrivateProfile::writeString(u"Add-Ins32", u"twSnipvault32.twSnip", u"0",
                                QStringLiteral("VB.INI"));
}

} // namespace tw::test
