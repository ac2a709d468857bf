/*
 * Checks how the CD antigen database is rebuilt from a folder of three comma-separated files, and
 * how it is exported again. ImportFolder writes the alternate-names, markers and intracellular
 * files into a temporary folder, and Messages collects what the import reports through its sink.
 * An import either replaces cells, CDs and links and returns true, or returns false and leaves the
 * database and its Modified flag as they were. Tests check the second case by comparing saved
 * bytes. The marker files are read as column pairs, a cell name followed by a level.
 */
#include "spectra/cd_antigens/cd_antigen_database.h"

#include "common/error.h"
#include "gtest_qt.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::spectra;

namespace {

// Saved bytes are the measure of whether a failed import left the database alone.
QByteArray Save(const TCellCDdb& db) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    db.SaveToStream(b);
    return b.data();
}

using Ids = std::vector<int32_t>;
using Matrix = std::vector<std::vector<int32_t>>;

// Owns the temporary folder, which is removed with its files at the end of each test.
struct ImportFolder {
    QTemporaryDir dir;
    void Write(const char* file, const QByteArray& text) {
        // ASSERT in a void helper ends only this helper, not the test that called it.
        ASSERT_TRUE(lumora::support::WriteFile(dir.filePath(file), text));
    }
    // Two cells (T, B) in 4 columns; the intracellular file has the same header.
    void WriteDefault() {
        // The heading line and the blank line must not become CDs, and the quoted other names keep
        // their comma.
        Write(TCellCDdb::kAlternateNamesFile,
              "Molecule (CD Number),NCBI Name,NCBI Other Names,WORKSHOP,Year\r\n"
              "CD3,CD3E,\"T3E, TCRE\",HLDA1,1982\r\n"
              "CD19,CD19,B4,HLDA3,1986\r\n"
              "\r\n"
              "CD20,MS4A1,\"B1, Bp35\",HLDA3,1986\r\n");
        // CD99 is not a known antigen, and "x" is not a number, so B cell's level for CD20 cannot
        // be read.
        Write(TCellCDdb::kMarkersFile, "T cell,Level,B cell,Level\n"
                                       "CD3,2,CD19,3\n"
                                       "CD99,1,CD20,x\n"
                                       "CD99,0,CD3,0\n");
        Write(TCellCDdb::kIntracellularFile, "T cell,Level,B cell,Level\n"
                                             "TdT,1,Pax5,3\n");
    }
};

struct Messages {
    QStringList texts;
    TCellCDdb::MessageSink Sink() {
        // The lambda captures this, so the sink must not outlive its Messages object.
        return [this](const QString& t) { texts << t; };
    }
};

} // namespace

TEST(CdAntigenImport, RebuildsTheDatabaseFromTheThreeFiles) {
    ImportFolder folder;
    folder.WriteDefault();
    TCellCDdb db;
    // A pedigree link placed beforehand shows that an import clears the pedigree.
    db.Pedigree.AddLink(1, 1, 1);
    Messages messages;
    ASSERT_TRUE(db.ImportFromFolder(folder.dir.path(), messages.Sink()));
    EXPECT_TRUE(db.Modified);
    ASSERT_EQ(db.Cells.Count(), 2);
    EXPECT_EQ(db.Cells.GetNames(1), "B cell");
    // The heading line went; the intracellular antigens follow, taking the free IDs.
    QStringList cds;
    for (int i = 0; i < db.CDs.Count(); ++i)
        cds << db.CDs.GetNames(i);
    EXPECT_EQ(cds, QStringList({"CD3", "CD19", "CD20", "TdT", "Pax5"}));
    EXPECT_EQ(db.CDs.GetItems(0, 2), "T3E, TCRE");
    // TdT comes after CD3 in the table yet has the lower ID, so links must be compared by ID and
    // not by row position.
    EXPECT_EQ(db.CDs.IDOf("TdT"), 1);
    EXPECT_EQ(db.CDs.IDOf("CD3"), 2);
    EXPECT_EQ(db.Pedigree.Count(), 0);

    const int32_t t = db.Cells.IDOf("T cell"), b = db.Cells.IDOf("B cell");
    EXPECT_EQ(db.CellCD.GetLevel(t, db.CDs.IDOf("CD3")), 3);  // "2" -> "++"
    EXPECT_EQ(db.CellCD.GetLevel(b, db.CDs.IDOf("CD19")), 4); // "3" -> "+++"
    EXPECT_EQ(db.CellCD.GetLevel(b, db.CDs.IDOf("CD3")), 1);  // "0" -> "-"
    // CD20 still gets its one link to B cell, with level 0, because "x" gives no level.
    EXPECT_EQ(db.CellCD.GetID2(db.CDs.IDOf("CD20")).size(), 1u);
    EXPECT_EQ(db.CellCD.GetLevel(b, db.CDs.IDOf("CD20")), 0); // "x" -> not recorded
    EXPECT_EQ(LevelText(db.CellCD.GetLevel(b, db.CDs.IDOf("CD20"))), "?");
    EXPECT_EQ(db.CellCD.GetLevel(b, db.CDs.IDOf("Pax5")), 4);
    // Links follow the table order: cells first, then CDs.
    std::vector<std::pair<int, int>> order;
    for (const TIDLink& l : db.CellCD.Links())
        order.emplace_back(db.Cells.IndexOfID(l.ID1), db.CDs.IndexOfID(l.ID2));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // An unknown marker is named once, however often it occurs.
    EXPECT_EQ(messages.texts, QStringList({"Cannnot find markers\r\nCD99"}));
}

TEST(CdAntigenImport, UnknownCellIsReportedForEveryRow) {
    ImportFolder folder;
    folder.WriteDefault();
    folder.Write(TCellCDdb::kIntracellularFile, "T cell,Level,Mast cell,Level\n"
                                                "TdT,1,Tryptase,3\n"
                                                "Ki-67,1,Kit,3\n");
    TCellCDdb db;
    Messages messages;
    ASSERT_TRUE(db.ImportFromFolder(folder.dir.path(), messages.Sink()));
    // An unknown cell is reported once for each data row, while an unknown marker is named only
    // once.
    EXPECT_EQ(messages.texts.count("Cannot find cell Mast cell"), 2);
    // The markers are still added as CDs, but without a cell they get no link.
    ASSERT_NE(db.CDs.IDOf("Kit"), -1);
    EXPECT_TRUE(db.CellCD.GetID2(db.CDs.IDOf("Kit")).empty());
}

TEST(CdAntigenImport, FailedImportChangesNothing) {
    ImportFolder folder;
    folder.WriteDefault();
    TCellCDdb db;
    Messages messages;
    ASSERT_TRUE(db.ImportFromFolder(folder.dir.path(), messages.Sink()));
    const QByteArray before = Save(db);

    // Marker matrices of 8 and 6 columns.
    folder.Write(TCellCDdb::kMarkersFile, "A,L,B,L,C,L,D,L\nCD3,1,,,,,,\n");
    folder.Write(TCellCDdb::kIntracellularFile, "A,L,B,L,C,L\nTdT,1,,,,\n");
    messages.texts.clear();
    // Cleared so that the test can tell a failed import does not set the flag.
    db.Modified = false;
    EXPECT_FALSE(db.ImportFromFolder(folder.dir.path(), messages.Sink()));
    EXPECT_EQ(messages.texts, QStringList({"Get Lost, pls"}));
    EXPECT_EQ(Save(db), before);
    EXPECT_FALSE(db.Modified);

    // A missing file: nothing happens, nothing is said.
    QFile::remove(folder.dir.filePath(TCellCDdb::kIntracellularFile));
    messages.texts.clear();
    EXPECT_FALSE(db.ImportFromFolder(folder.dir.path(), messages.Sink()));
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(Save(db), before);
}

TEST(CdAntigenImport, ShippedSourcesImportCleanly) {
    // The shipped source files are found through the LUMORA_SOURCE_DIR environment variable. They
    // must import without a single message.
    const QString sources = qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/cddb";
    TCellCDdb db;
    Messages messages;
    ASSERT_TRUE(db.ImportFromFolder(sources, messages.Sink()));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
    EXPECT_GE(db.Cells.Count(), 10);
    EXPECT_GE(db.CDs.Count(), 60);
    EXPECT_GT(db.CellCD.Count(), 100);
    // With the real data, the exact name CD4 comes first among the names that contain cd4.
    EXPECT_EQ(db.FindCD("cd4", 50).first(), "CD4");
    // Every link names rows that exist.
    for (const TIDLink& l : db.CellCD.Links()) {
        EXPECT_NE(db.Cells.GetRowByID(l.ID1), nullptr);
        EXPECT_NE(db.CDs.GetRowByID(l.ID2), nullptr);
    }
}

TEST(CdAntigenImport, Exports) {
    TCellCDdb db;
    db.Cells.Add("T cell", true);
    db.Cells.Add("B cell", true);
    db.Cells.Add("NK cell", true);
    db.CDs.Add("CD19,CD19,\"B4, Leu-12\",HLDA3,1986", true);
    db.CDs.Add("CD3", true);
    db.CDs.Add("CD\u00B5,\"a,b\"", true);
    db.CellCD.AddLink(db.Cells.IDOf("B cell"), db.CDs.IDOf("CD19"), 4);
    db.CellCD.AddLink(db.Cells.IDOf("NK cell"), db.CDs.IDOf("CD3"), 0);

    QTemporaryDir dir;
    // One row per CD and one column per cell, holding the stored level code where a link exists
    // and an empty field elsewhere. Text is written one byte per character, and lines end in CR
    // LF.
    db.ExportMatrix(dir.filePath("matrix.csv"));
    EXPECT_EQ(lumora::support::ReadFile(dir.filePath("matrix.csv")),
              QByteArray("CD Antigen,T cell,B cell,NK cell\r\n"
                         "CD19,,4,\r\n"
                         "CD3,,,0\r\n"
                         "CD\xB5,,,\r\n"));
    // Every field is quoted, missing items are written as empty strings, and a comma inside an
    // item becomes a slash.
    db.ExportCdSynonyms(dir.filePath("synonyms.csv"));
    EXPECT_EQ(lumora::support::ReadFile(dir.filePath("synonyms.csv")),
              QByteArray("Molecule (CD Number),NCBI Name,NCBI Other Names,WORKSHOP,Year\r\n"
                         "\"CD19\",\"CD19\",\"B4/ Leu-12\",\"HLDA3\",\"1986\"\r\n"
                         "\"CD3\",\"\",\"\",\"\",\"\"\r\n"
                         "\"CD\xB5\",\"a/b\",\"\",\"\",\"\"\r\n"));
    // Writing into a folder that does not exist throws.
    EXPECT_THROW(db.ExportMatrix(dir.filePath("no/such/folder.csv")), lumora::Error);
}

TEST(CdAntigenImport, MarkerCellsAndLevelTests) {
    TCellCDdb db;
    db.Cells.Add("T cell", true);  // ID 1
    db.Cells.Add("B cell", true);  // ID 2
    db.Cells.Add("NK cell", true); // ID 3
    db.CDs.Add("CD3", true);       // ID 1
    db.CDs.Add("CD56", true);      // ID 2
    db.CellCD.AddLink(1, 1, 3);
    db.CellCD.AddLink(3, 2, 4);
    db.CellCD.AddLink(3, 1, 5);

    // For each link of the CD, the result maps the cell ID to its level code as text. A null row
    // gives no value.
    EXPECT_FALSE(db.GetMarkerCellsID(nullptr).has_value());
    const auto cells = db.GetMarkerCellsID(&db.CDs.GetRows(0));
    ASSERT_TRUE(cells.has_value());
    EXPECT_EQ(*cells, (std::map<int32_t, QString>{{1, "3"}, {3, "5"}}));

    // One row per cell in table order and one column per requested CD ID, with 0 where no link
    // exists.
    const auto table = db.BuildTable({1, 2});
    EXPECT_EQ(table, (std::vector<std::vector<int32_t>>{{3, 0}, {0, 0}, {5, 4}}));
    auto names = [](const std::vector<TRow*>& rows) {
        QStringList out;
        for (const TRow* r : rows)
            out << r->NickName();
        return out;
    };
    // Test keeps the cells that fit every requested CD and level. An empty list of levels keeps
    // every cell.
    EXPECT_EQ(names(db.Test(Ids{1, 2}, Ids{}, true)), QStringList({"T cell", "B cell", "NK cell"}));
    EXPECT_EQ(names(db.Test(Ids{1}, Ids{1}, true)),
              QStringList({"B cell", "NK cell"})); // no link and "-/+" fit "-"
    EXPECT_EQ(names(db.Test(Ids{1}, Ids{2}, false)), QStringList({"T cell", "NK cell"}));
    EXPECT_EQ(names(db.Test(Ids{1}, Ids{2}, true)), QStringList({"NK cell"})); // "-/+" fits + or -
    EXPECT_EQ(names(db.Test(Ids{1}, Ids{3}, true)), QStringList({"T cell"}));
    EXPECT_EQ(names(db.Test(Ids{1, 2}, Ids{3, 1}, true)), QStringList({"T cell"}));

    // Fitting, cell level by requested level, strict and not.
    struct Case {
        int cell, wanted;
        bool strict, fits;
    };
    // Each case is a one-cell, one-CD matrix. For example, code 8 fits a wanted 2 when strict but
    // fits 3 only when not strict, and code -1 never fits.
    const Case cases[] = {
        {0, 1, true, true},  {0, 2, false, false}, {1, 1, false, true},   {3, 3, true, true},
        {3, 4, true, false}, {3, 4, false, true},  {3, 1, false, false},  {8, 2, true, true},
        {8, 3, true, false}, {8, 3, false, true},  {6, 3, true, true},    {9, 2, true, false},
        {10, 4, true, true}, {7, 1, true, true},   {11, 1, false, false}, {-1, 1, true, false},
    };
    for (const Case& c : cases) {
        const bool fits = !db.Test(Matrix{{c.cell}}, Ids{c.wanted}, c.strict).empty();
        EXPECT_EQ(fits, c.fits) << c.cell << " " << c.wanted << " " << c.strict;
    }

    // A duplicate link (as a file may hold) cannot become a dictionary.
    db.CellCD.Links().push_back({1, 2, 1});
    // Pushing {1, 2, 1} bypasses AddLink's replacement, so cell 1 has two links to CD 1 and the
    // lookup throws.
    EXPECT_THROW(db.GetMarkerCellsID(&db.CDs.GetRows(0)), lumora::Error);
}
