/*
 * Checks the dye structure table. The text helpers strip spaces, keep printable ASCII in chemical
 * text and compare dye names while ignoring blanks and ASCII case. A SMILES table is loaded from a
 * CSV, dropping rows it cannot use, and a lookup returns the first matching row's SMILES, formula
 * and IUPAC name. A missing file leaves the table alone, while an unreadable one raises. Filling a
 * library touches only dyes that have no SMILES yet.
 */
#include "app/dye_table/structure_table.h"
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "support/error_of.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::app;

namespace {

struct TextCase {
    QString in;
    QString out;
};

TEST(StructureTableText, StripBlanksRemovesSpacesOnly) {
    // Only the space character is removed; a tab stays, and an empty string stays empty.
    const TextCase cases[] = {{"Alexa Fluor 488", "AlexaFluor488"},
                              {"  a  b ", "ab"},
                              {"tab\there", "tab\there"},
                              {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StripBlanks(c.in), c.out) << c.in.toStdString();
}

TEST(StructureTableText, CleanChemTextKeepsPrintableAscii) {
    // Spaces, CR, LF, tabs, non-ASCII letters and the thin space, and DEL (127) are removed, while
    // bracket, dot, sign and tilde characters are kept.
    const TextCase cases[] = {{"C 2 H 6 O", "C2H6O"},
                              {"CCO\r\n", "CCO"},
                              {QString::fromUtf8("C\u00e9C\u2009O\t"), "CCO"},
                              {"[Na+].[Cl-]", "[Na+].[Cl-]"},
                              {QString(QChar(127)) + "~!", "~!"}};
    for (const auto& c : cases)
        EXPECT_EQ(CleanChemText(c.in), c.out) << c.in.toStdString();
}

TEST(StructureTableText, SameDyeNameIgnoresBlanksAndAsciiCase) {
    EXPECT_TRUE(SameDyeName(u"Alexa Fluor 488", u"alexafluor488"));
    EXPECT_TRUE(SameDyeName(u" FITC ", u"fitc"));
    // The hyphen is not ignored, so "PE-Cy5" and "PECy5" differ.
    EXPECT_FALSE(SameDyeName(u"PE-Cy5", u"PECy5"));
    // Only ASCII letters fold.
    EXPECT_FALSE(SameDyeName(QString::fromUtf8("\u00c4"), QString::fromUtf8("\u00e4")));
}

class StructureTableTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Every call writes the same file name in the temp folder and replaces what was there.
    QString Write(const QByteArray& bytes) {
        const QString name = dir.filePath("DyeSmiles.csv");
        EXPECT_TRUE(support::WriteFile(name, bytes));
        return name;
    }
};

// Rows cover a six-field row, quoted fields with a comma and doubled quotes, a second spelling of
// the same name, an empty SMILES, a blank name and extra trailing fields; four rows are expected
// to be kept.
const QByteArray kTable =
    "Dye,IUPAC Name,Molecular Formula,Molecular Weight,Dye Class,Form,SMILES\n"
    "Short Row,iupac,C1,1,x,y\n"
    "Alexa Fluor 488,\"name, with comma\",C 21 H 15,1,x,,\"C=C \"\"q\"\" \"\n"
    "alexafluor488,later row,C2,1,x,,CC\n"
    "No Smiles,its iupac,C3H8,1,x,,\n"
    "   ,blank name,C4,1,x,,CCCC\n"
    "Extra,iu,C5,1,x,,CCCCC,more,fields\n";

TEST_F(StructureTableTest, LoadsUsableRowsAndLooksUpTheFirstMatch) {
    TDyeStructureTable table;
    table.LoadDyeSmiles(Write(kTable));
    ASSERT_EQ(table.Rows().size(), 4u);

    QString formula = "old";
    QString iupac = "old";
    // Case and blanks are ignored in the name; the quoted SMILES comes back with its doubled
    // quotes undone and its spaces removed, and the formula without spaces. The first row wins
    // over the later "alexafluor488".
    EXPECT_EQ(table.LookupDyeStructure(u"ALEXA FLUOR 488", formula, iupac), "C=C\"q\"");
    EXPECT_EQ(formula, "C21H15");
    EXPECT_EQ(iupac, "name, with comma");

    // A row of six fields is never found; no match empties formula but keeps iupac.
    formula = "old";
    iupac = "kept";
    EXPECT_EQ(table.LookupDyeStructure(u"Short Row", formula, iupac), "");
    EXPECT_EQ(formula, "");
    EXPECT_EQ(iupac, "kept");

    // Seven fields with an empty SMILES still give the formula.
    EXPECT_EQ(table.LookupDyeStructure(u"No Smiles", formula, iupac), "");
    EXPECT_EQ(formula, "C3H8");
    EXPECT_EQ(iupac, "its iupac");

    // Fields after the seventh are ignored; the SMILES is still the seventh field.
    EXPECT_EQ(table.LookupDyeStructure(u"Extra", formula, iupac), "CCCCC");
}

TEST_F(StructureTableTest, MissingFileKeepsTheTable) {
    TDyeStructureTable table;
    // A missing file neither raises nor empties a table that was loaded.
    table.LoadDyeSmiles(dir.filePath("nothing.csv"));
    EXPECT_TRUE(table.Rows().empty());
    table.LoadDyeSmiles(Write(kTable));
    table.LoadDyeSmiles(dir.filePath("nothing.csv"));
    EXPECT_EQ(table.Rows().size(), 4u);
}

// A file that is there but cannot be read raises and leaves the table as it was. The process's
// own memory file fails to read from its start (nothing is mapped at address 0) for every user,
// root too; a file without read rights fails for every user who cannot read all files.
TEST_F(StructureTableTest, UnreadableFileRaisesAndKeepsTheTable) {
    TDyeStructureTable table;
    table.LoadDyeSmiles(Write(kTable));
    ASSERT_EQ(table.Rows().size(), 4u);
    const QString failing = dir.filePath("failing.csv");
    // The link passes the isFile check below, so the failure comes from reading and not from the
    // file being absent.
    ASSERT_TRUE(QFile::link("/proc/self/mem", failing));
    ASSERT_TRUE(QFileInfo(failing).isFile());
    const QString error = support::ErrorOf([&] { table.LoadDyeSmiles(failing); });
    // The error names the file in quotes.
    EXPECT_TRUE(error.startsWith("Cannot read file \"" + failing + "\".")) << error.toStdString();
    EXPECT_EQ(table.Rows().size(), 4u);

    const QString locked = dir.filePath("locked.csv");
    ASSERT_TRUE(support::WriteFile(locked, "Dye,a,b,c,d,e,SMILES\nOther,i,C1,1,x,,C\n"));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // The check only runs when opening really fails, since some users can read the file anyway.
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_THROW(table.LoadDyeSmiles(locked), Error);
        EXPECT_EQ(table.Rows().size(), 4u);
    }
}

TEST_F(StructureTableTest, FillsOnlyDyesWithoutSmiles) {
    TDyeStructureTable table;
    table.LoadDyeSmiles(Write(kTable));
    spectra::TLumoraList list;
    // Each dye gets "own" as IUPAC, so a test can see whether the table replaced it; Add returns
    // the dye's index.
    auto add = [&](const QString& name, const QString& smiles, const QString& formula) {
        auto dye = std::make_unique<spectra::TQZSpectrum>();
        dye->SetDye(name);
        dye->Smiles = smiles;
        dye->Formula = formula;
        dye->IUPAC = "own";
        return list.Add(std::move(dye));
    };
    // Matches "Alexa Fluor 488" once blanks are ignored.
    const int known = add("Alexa Fluor488", "", "");
    // It already has a SMILES, so all three fields must stay as given.
    const int has = add("Extra", "C", "X1");
    const int unknown = add("Mystery Dye", "", "C9H9");
    FillMissingStructures(list, table);

    EXPECT_EQ(list[known].Smiles, "C=C\"q\"");
    EXPECT_EQ(list[known].Formula, "C21H15");
    EXPECT_EQ(list[known].IUPAC, "name, with comma");
    EXPECT_EQ(list[has].Smiles, "C");
    EXPECT_EQ(list[has].Formula, "X1");
    EXPECT_EQ(list[has].IUPAC, "own");
    // A dye the table does not know keeps the formula it was given.
    EXPECT_EQ(list[unknown].Smiles, "");
    EXPECT_EQ(list[unknown].Formula, "C9H9");
    EXPECT_EQ(list[unknown].IUPAC, "own");
}

TEST(StructureTableSample, ShippedTableKnowsFitc) {
    TDyeStructureTable table;
    // The shipped CSV is found through the LUMORA_SOURCE_DIR environment variable.
    table.LoadDyeSmiles(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/DyeSmiles.csv");
    ASSERT_FALSE(table.Rows().empty());
    QString formula, iupac;
    EXPECT_FALSE(table.LookupDyeStructure(u"fitc", formula, iupac).isEmpty());
    EXPECT_EQ(formula, "C21H11NO5S");
}

} // namespace
