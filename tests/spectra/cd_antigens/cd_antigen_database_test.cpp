/*
 * Checks the CD antigen database: level texts, link lists keyed by ID pairs, rows parsed from
 * comma text, tables with their IDs and name searches, and the saved stream format. Save writes a
 * database to an in-memory buffer and Load reads one back, so most tests compare bytes. A save
 * after a load must match the first save, and a failed load must leave the earlier save unchanged.
 * The Bytes builder writes older layouts by hand, and Sample builds the small database that
 * several tests start from.
 */
#include "spectra/cd_antigens/cd_antigen_database.h"

#include "common/error.h"
#include "gtest_qt.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::spectra;

namespace {

// Little-endian bytes written by hand, for the older forms the writer no longer makes.
struct Bytes {
    // The bytes built so far. Each method appends to them and returns the builder, so calls chain.
    QByteArray data;
    Bytes& i32(int32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Bytes& i64(int64_t v) {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
        return *this;
    }
    Bytes& str(const QByteArray& s) {
        // A string is its length as a 32-bit count, then its bytes, with no terminator.
        i32(int32_t(s.size()));
        data.append(s);
        return *this;
    }
    // Appends bytes with no length in front. It is used for a bare picture and for a picture body
    // that cannot be decoded.
    Bytes& raw(const QByteArray& s) {
        data.append(s);
        return *this;
    }
};

// A 3 by 2 picture in one colour. Tests check for a loaded size of 3x2 to know the picture came
// through.
QByteArray Png(QColor color) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(color);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return b.data();
}

// The returned bytes are what tests compare, both for round trips and to show that a failed load
// changed nothing.
QByteArray Save(const TCellCDdb& db) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    db.SaveToStream(b);
    return b.data();
}

// Reads from a read-only buffer over the bytes. Any stream error reaches the test as
// lumora::Error.
void Load(TCellCDdb& db, const QByteArray& bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    db.LoadFromStream(b);
}

// Gathers the name of each row in table order.
QStringList Names(const TCDTable& t) {
    QStringList out;
    for (int i = 0; i < t.Count(); ++i)
        out << t.GetNames(i);
    return out;
}

// A small database: three cells, four CDs, links with levels, one picture.
TCellCDdb Sample() {
    TCellCDdb db;
    db.Cells.Add("T cell,T lymphocyte", true);
    db.Cells.Add("B cell", true);
    db.Cells.Add("NK cell,natural killer cell", true);
    // The quoted third field keeps its comma, so item 2 of this row is "T3E, TCRE".
    db.CDs.Add("CD3,CD3E,\"T3E, TCRE\",HLDA1,1982", true);
    db.CDs.Add("CD4,CD4,T4,HLDA1,1982", true);
    db.CDs.Add("CD19,CD19,B4,HLDA3,1986", true);
    db.CDs.Add("CD56,NCAM1,\"NCAM, MSK39\",HLDA4,1989", true);
    // Only CD19, row 2, gets a picture. Row 0 is later checked to load with a null image.
    db.CDs.GetRows(2).Image = QImage::fromData(Png(Qt::red));
    db.CDs.GetRows(1).PosX = 17;
    db.CDs.GetRows(1).PosY = -3;
    // Each AddLink takes a cell ID, a CD ID and a level, using the IDs 1, 2, 3 and so on that the
    // rows received in the order they were added.
    db.CellCD.AddLink(1, 1, 4);
    db.CellCD.AddLink(2, 3, 3);
    db.CellCD.AddLink(3, 4, 9);
    db.Pedigree.AddLink(3, 1, 2);
    return db;
}

} // namespace

// Codes 0 to 10 each have their own text. Code 11 and a negative code both give "?", the same text
// as code 0.
TEST(CdAntigenDatabase, LevelTexts) {
    const QStringList expected = {"?",    "-",     "+",   "++",   "+++",   "-/+",
                                  "-/++", "-/+++", "+/-", "++/-", "+++/-", "?"};
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(LevelText(code), expected[code]) << code;
    EXPECT_EQ(LevelText(-1), "?");
}

// A second AddLink for the same pair overwrites its level instead of adding a link, so three calls
// leave two links. A stored link reads as {ID1, Level, ID2}. Lookups are directional, so
// GetLevel(7, 5) finds nothing and returns 0.
TEST(CdAntigenDatabase, AddLinkReplacesTheLevelOfAPair) {
    TIDLinkList links;
    links.AddLink(5, 7, 2);
    links.AddLink(5, 7, 4);
    links.AddLink(5, 8, 1);
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links[0], (TIDLink{5, 4, 7}));
    EXPECT_EQ(links.GetLevel(5, 7), 4);
    EXPECT_EQ(links.GetLevel(7, 5), 0);
    EXPECT_EQ(links.GetID1(5).size(), 2u);
    EXPECT_EQ(links.GetID2(8), (TIDLinkVector{{5, 1, 8}}));
    // Removes every link whose second ID is 7, which here is only (5, 7).
    links.DeleteID2(7);
    EXPECT_EQ(links.Count(), 1);
}

// Save, load and save again must give identical bytes, covering quoted items, positions, the one
// picture and both link lists.
TEST(CdAntigenDatabase, SavedFileReadsBackByteForByte) {
    const TCellCDdb db = Sample();
    const QByteArray bytes = Save(db);
    TCellCDdb again;
    Load(again, bytes);
    EXPECT_EQ(Save(again), bytes);
    EXPECT_EQ(Names(again.CDs), QStringList({"CD3", "CD4", "CD19", "CD56"}));
    EXPECT_EQ(again.CDs.GetItems(0, 2), "T3E, TCRE");
    EXPECT_EQ(again.CDs.GetRows(1).PosX, 17);
    EXPECT_EQ(again.CDs.GetRows(1).PosY, -3);
    EXPECT_EQ(again.CDs.GetRows(2).Image.size(), QSize(3, 2));
    EXPECT_TRUE(again.CDs.GetRows(0).Image.isNull());
    EXPECT_EQ(again.CellCD.Links(), db.CellCD.Links());
    EXPECT_EQ(again.Pedigree.Links(), db.Pedigree.Links());

    // Through a file: written whole, read the same.
    QTemporaryDir dir;
    // The same bytes must come back when the database goes through a file on disk.
    const QString name = dir.filePath("CDDB.dat");
    db.SaveToFile(name);
    TCellCDdb fromFile;
    fromFile.LoadFromFile(name);
    EXPECT_EQ(Save(fromFile), bytes);
    // A file that does not exist raises an error instead of giving an empty database.
    EXPECT_THROW(fromFile.LoadFromFile(dir.filePath("missing.dat")), lumora::Error);
}

// Text is stored one byte per character: µ (U+00B5) is written as byte 0xB5 and reads back as the
// same character.
TEST(CdAntigenDatabase, StoredTextIsWindows1252) {
    TCellCDdb db;
    db.Cells.Add(QString("Langerhans cell \u00B5"), true);
    const QByteArray bytes = Save(db);
    EXPECT_TRUE(bytes.contains(QByteArray("Langerhans cell \xB5")));
    TCellCDdb again;
    Load(again, bytes);
    EXPECT_EQ(again.Cells.GetNames(0), QString("Langerhans cell \u00B5"));
}

TEST(CdAntigenDatabase, OlderRowsAndLinkLists) {
    // A version-1 row carries no position, so its PosX loads as 0. The version-2 row's PosX of 5
    // and its 3x2 picture must survive.
    const QByteArray png = Png(Qt::blue);
    Bytes f;
    f.i32(1);
    // Cell table: a version-1 row (no position), a version-2 row with a bare picture.
    f.i32(1).i32(2);
    f.i32(1).i32(9).i32(0).i32(1).str("Monocyte");
    f.i32(2).i32(4).i32(5).i32(6).i32(1).raw(png).i32(2).str("Platelet").str("Thrombocyte");
    // CD table: a version-3 row and a version-4 row, both without pictures (no length field).
    f.i32(1).i32(2);
    f.i32(3).i32(1).i32(0).i32(0).i32(0).i32(1).str("CD14");
    f.i32(4).i32(2).i32(0).i32(0).i32(0).i32(1).str("CD41");
    // Version-1 links with the older level coding; version-2 pedigree.
    f.i32(1)
        .i32(4)
        .i32(9)
        .i32(-1)
        .i32(1)
        .i32(9)
        .i32(0)
        .i32(2)
        .i32(4)
        .i32(1)
        .i32(1)
        .i32(4)
        .i32(2)
        .i32(2);
    // A version-2 pedigree list with a count of zero.
    f.i32(2).i32(0);

    TCellCDdb db;
    Load(db, f.data);
    ASSERT_EQ(db.Cells.Count(), 2);
    EXPECT_EQ(db.Cells.GetRows(0).ID, 9);
    EXPECT_EQ(db.Cells.GetRows(0).PosX, 0);
    EXPECT_EQ(db.Cells.GetRows(1).PosX, 5);
    EXPECT_EQ(db.Cells.GetRows(1).Image.size(), QSize(3, 2));
    EXPECT_EQ(db.Cells.GetRows(1).LastName(), "Thrombocyte");
    EXPECT_EQ(Names(db.CDs), QStringList({"CD14", "CD41"}));
    std::vector<int> levels;
    for (const TIDLink& l : db.CellCD.Links())
        levels.push_back(l.Level);
    // The old codes -1, 0, 1 and 2 became 1, 0, 2 and 3. A negative code turns into "-", zero
    // stays unknown, and a positive code moves up one.
    EXPECT_EQ(levels, (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(LevelText(levels[0]) + LevelText(levels[1]) + LevelText(levels[2]) +
                  LevelText(levels[3]),
              "-?+++");
}

// A positive old level moves up one, so the largest int32 must stay at the maximum instead of
// wrapping. The smallest int32 is negative and becomes 1.
TEST(CdAntigenDatabase, OlderLinkListAtTheHighestLevelDoesNotOverflow) {
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    Bytes f;
    // A version-1 list of three links, each written as ID1, level, ID2.
    f.i32(1).i32(3);
    f.i32(1).i32(top).i32(2);
    f.i32(3).i32(top - 1).i32(4);
    f.i32(5).i32(-2147483647 - 1).i32(6);
    QBuffer buffer;
    buffer.setData(f.data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TIDLinkList links;
    links.LoadFromStream(buffer);
    std::vector<int32_t> levels;
    for (const TIDLink& l : links.Links())
        levels.push_back(l.Level);
    EXPECT_EQ(levels, (std::vector<int32_t>{top, top, 1}));
}

// A load that fails must throw and leave the database exactly as it was, which the test checks by
// comparing saves before and after.
TEST(CdAntigenDatabase, DamagedFilesRaiseAndChangeNothing) {
    const QByteArray good = Save(Sample());
    TCellCDdb db = Sample();
    const QByteArray before = Save(db);
    // Cut anywhere: an error, never a partial database.
    for (int cut = 0; cut < good.size(); cut += 7)
        EXPECT_THROW(Load(db, good.left(cut)), lumora::Error) << cut;
    EXPECT_EQ(Save(db), before);

    // Counts and lengths far beyond the bytes left are refused before anything is allocated.
    const QByteArray huge[] = {
        Bytes().i32(1).i32(1).i32(0x7FFFFFFF).data, // row count
        Bytes().i32(1).i32(1).i32(1).i32(4).i32(1).i32(0).i32(0).i32(0).i32(0x40000000).data,
        Bytes().i32(1).i32(1).i32(1).i32(4).i32(1).i32(0).i32(0).i32(1).i64(0x7FFFFFFFFFFFLL).data,
        Bytes().i32(1).i32(1).i32(1).i32(4).i32(1).i32(0).i32(0).i32(1).i64(-5).data,
        Bytes().i32(1).i32(1).i32(0).i32(1).i32(0).i32(1).i32(0x10000000).data, // links
        Bytes().i32(1).i32(1).i32(1).i32(4).i32(1).i32(0).i32(0).i32(0).i32(1).i32(1000).data,
        Bytes().i32(1).i32(1).i32(1).i32(4).i32(1).i32(0).i32(0).i32(1).i64(3).raw("abc").data,
    };
    for (const QByteArray& bytes : huge) {
        try {
            Load(db, bytes);
            ADD_FAILURE() << "no error for " << bytes.toHex().toStdString();
        } catch (const lumora::Error& e) {
            // The last entry's length of 3 matches its three bytes, so reading them succeeds and
            // only decoding them as a picture fails.
            if (!bytes.endsWith("abc")) { // an unreadable picture has its own message
                EXPECT_EQ(e.message(), "Stream Read Error");
            }
        }
    }
    EXPECT_EQ(Save(db), before);
}

// SetItems past the end pads with empty items and trims its text. An empty text at a new index
// adds nothing, and a negative index is ignored.
TEST(CdAntigenDatabase, RowItems) {
    TRow row;
    row.SetItems(4, "  x ");
    EXPECT_EQ(row.Items(), QStringList({"", "", "", "", "x"}));
    TRow two;
    two.Add("a");
    two.Add("b");
    two.SetItems(4, "");
    EXPECT_EQ(two.Items(), QStringList({"a", "b"}));
    two.SetItems(-1, "z");
    EXPECT_EQ(two.Count(), 2);

    TRow five;
    five.SetCommaText(u"1,2,3,4,5");
    // SetCount cuts the row or pads it with empty items. GetItems out of range gives an empty
    // string, but Delete out of range throws. LastName skips the trailing empty items and gives
    // "2".
    five.SetCount(2);
    EXPECT_EQ(five.Items(), QStringList({"1", "2"}));
    five.SetCount(7);
    EXPECT_EQ(five.Count(), 7);
    EXPECT_EQ(five.GetItems(6), "");
    EXPECT_EQ(five.GetItems(99), "");
    EXPECT_THROW(five.Delete(7), lumora::Error);
    EXPECT_EQ(five.LastName(), "2");

    struct Case {
        const char16_t* text;
        QStringList items;
    };
    // A quote groups a field only when it opens the field, and text after the closing quote starts
    // a new field, so "ab"cd gives ab and cd. Spaces are kept, a trailing comma adds an empty
    // field, a doubled quote is one quote, and empty text gives no items.
    const Case cases[] = {
        {u"\"a,b\",c", {"a,b", "c"}},
        {u"\"ab\"cd,e", {"ab", "cd", "e"}},
        {u" a , b", {" a ", " b"}},
        {u"a,", {"a", ""}},
        {u"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        TRow r;
        r.SetCommaText(c.text);
        EXPECT_EQ(r.Items(), c.items) << QStringView(c.text).toString().toStdString();
    }
    // CommaText puts quotes around an item that holds a comma, so the text comes back as it went
    // in.
    TRow quoted;
    quoted.SetCommaText(u"CD3,\"T3E, TCRE\"");
    EXPECT_EQ(quoted.CommaText(), "CD3,\"T3E, TCRE\"");
}

TEST(CdAntigenDatabase, TableAddAndIds) {
    TCDTable t;
    // Empty text is refused with -1. Each new row takes the lowest positive ID not yet in use.
    EXPECT_EQ(t.Add("", false), -1);
    t.Add("CD1", false);
    t.Add("CD2", false);
    t.Add("CD4", false);
    t.GetRows(2).ID = 4;
    t.Delete(1); // IDs 1 and 4 left, so the next row gets 2
    t.Add("CD2", false);
    EXPECT_EQ(t.GetRows(2).ID, 2);
    EXPECT_EQ(t.NextFreeID(), 3);
    // With true as its second argument, Add refuses a name that differs only in case and returns
    // -1. With false the same text is added and its index, 4, is returned.
    t.Add("cd3,T3", false);
    EXPECT_EQ(t.Add("CD3,T3", true), -1);
    EXPECT_EQ(t.Add("CD3,T3", false), 4);
    EXPECT_EQ(t.IndexOf(QString("Cd4")), 1);
    EXPECT_EQ(t.IDOf("CD99"), -1);
    // IDs 1 to 5 are now taken, so the inserted empty row gets 6.
    t.InsertEmptyRow(0);
    EXPECT_EQ(t.GetRows(0).Count(), 0);
    EXPECT_EQ(t.GetRows(0).ID, 6);
    t.Move(0, 5);
    EXPECT_EQ(t.GetRows(5).ID, 6);
    // The table has six rows, so index 6 is out of range both for GetRows and as a target of Move.
    EXPECT_THROW(t.GetRows(6), lumora::Error);
    EXPECT_THROW(t.Move(0, 6), lumora::Error);
    t.Delete(42); // nothing
    EXPECT_EQ(t.Count(), 6);
    EXPECT_EQ(t.MaxColCount(), 2);
    EXPECT_EQ(t.GetNameByID(4), "CD4");
    // SetNameByID trims the spaces around the name.
    t.SetNameByID(4, " CD4a ");
    EXPECT_EQ(t.GetNameByID(4), "CD4a");
}

TEST(CdAntigenDatabase, TableSetItemsBeyondTheEnd) {
    TCDTable t;
    t.Add("a", false);
    // The new row keeps ID 0, and item index 1 gives it an empty first item.
    t.SetItems(4, 1, "x"); // rows 1 to 3 are made and removed again
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.GetRows(1).Items(), QStringList({"", "x"}));
    EXPECT_EQ(t.GetRows(1).ID, 0);
    t.SetItems(0, 0, "");
    EXPECT_EQ(t.Count(), 1); // a row left without items goes
    // A negative row index throws, while a negative item index leaves the row as it was.
    EXPECT_THROW(t.SetItems(-1, 0, "y"), lumora::Error);
    t.SetItems(0, -1, "y");
    EXPECT_EQ(t.GetRows(0).Items(), QStringList({"", "x"}));
}

TEST(CdAntigenDatabase, FindCdListsNamesContainingTheText) {
    TCellCDdb db;
    for (int i = 1; i <= 60; ++i)
        db.CDs.Add(QString("CD%1").arg(i), true);
    db.CDs.Add(",T4 antigen,cd4 receptor", true); // no name: never listed
    db.CDs.Add("L3T4,cd4", true);
    // A row is found when any of its items contains the text, ignoring case, but it is listed by
    // its name. L3T4 is found through cd4, and a row without a name is never listed.
    const QStringList found = db.FindCD("cd4", 50);
    EXPECT_EQ(found, QStringList({"CD4", "CD40", "CD41", "CD42", "CD43", "CD44", "CD45", "CD46",
                                  "CD47", "CD48", "CD49", "L3T4"}));
    // The second argument caps the list. A cap of 0 lists all 61 matches.
    EXPECT_EQ(db.FindCD("cd", 50).size(), 50);
    EXPECT_EQ(db.FindCD("cd", 0).size(), 61);
    EXPECT_TRUE(db.FindCD("", 50).isEmpty());
}

TEST(CdAntigenDatabase, Searches) {
    const TCellCDdb db = Sample();
    // AliasOf matches, ignoring case, a name or another name from the first three items, and gives
    // the row index.
    EXPECT_EQ(db.CDs.AliasOf("cd19"), 2);
    EXPECT_EQ(db.CDs.AliasOf("ncam"), 3);   // from the other names
    EXPECT_EQ(db.CDs.AliasOf("HLDA1"), -1); // item 3 is not searched
    EXPECT_EQ(db.CDs.AliasOf(""), -1);
    EXPECT_EQ(db.CDs.GetClosestInd("anti-CD19 PE"), 2);
    EXPECT_EQ(db.CDs.GetClosestInd("xyz"), -1);
    double distance = 0;
    EXPECT_EQ(db.CDs.FindClosest({"zzzz", "CD5"}, distance), "CD5");
    EXPECT_LT(distance, 0.2);
    // The compacted search matches "NCAM-1" in the query to the stored "NCAM1" and returns the
    // stored text.
    EXPECT_EQ(db.CDs.FindContainsCompacted("anti-human NCAM-1 APC"), "NCAM1");
    EXPECT_EQ(db.CDs.FindContainsCompacted(QStringList{"T-4", "msk 39"}), "MSK39");
    EXPECT_EQ(db.CDs.FindContainsCompacted("nothing"), "");

    TCDTable names;
    names.Add("Tumor necrosis factor (TNF)", false);
    names.Add("CD8", false);
    // GerInitials returns the text in parentheses when there is some, and the name itself
    // otherwise.
    EXPECT_EQ(names.GerInitials(0), "TNF");
    EXPECT_EQ(names.GerInitials(1), "CD8");
}

TEST(CdAntigenDatabase, DeletingRowsTakesTheirLinksAndSortingFollowsTheTables) {
    TCellCDdb db = Sample();
    db.CellCD.AddLink(1, 3, 2);
    db.CellCD.AddLink(1, 2, 2);
    db.Cells.Move(2, 0); // NK, T, B
    // SortLinks orders CellCD by the current positions of both rows, so the NK cell's link now
    // comes first, and each cell's links follow the CD table order.
    db.SortLinks();
    std::vector<std::pair<int, int>> order;
    for (const TIDLink& l : db.CellCD.Links())
        order.emplace_back(l.ID1, l.ID2);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{3, 4}, {1, 1}, {1, 2}, {1, 3}, {2, 3}}));

    // DeleteCD removes the row and every link to its ID, and leaves the pedigree alone.
    db.DeleteCD(&db.CDs.GetRows(2)); // CD19, ID 3
    EXPECT_EQ(db.CDs.Count(), 3);
    EXPECT_TRUE(db.CellCD.GetID2(3).empty());
    db.DeleteCell(&db.Cells.GetRows(1)); // T cell, ID 1
    EXPECT_TRUE(db.CellCD.GetID1(1).empty());
    EXPECT_EQ(db.Cells.Count(), 2);
    EXPECT_EQ(db.Pedigree.Count(), 1); // untouched
    // This row is not in the table. DeleteCell still removes the links that name its ID.
    TRow stranger(3);
    db.DeleteCell(&stranger); // links go, no row of the table does
    EXPECT_EQ(db.Cells.Count(), 2);
}
