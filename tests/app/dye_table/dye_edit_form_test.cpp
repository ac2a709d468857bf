/*
 * Tests of the dye information editor. They check that Fill copies a dye's first five names and
 * its chemistry texts into the edits, and that Store writes the edits back under its cleaning
 * rules. They check that Execute runs the form modally and then applies or drops the changes, and
 * that the PubChem button opens web links only. Modal windows are driven through WhenModal
 * callbacks, and link opening is observed through a recording UI scope.
 */
#include "app/dye_table/dye_edit_form.h"
#include "app/dye_table/structure_table.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_spectrum.h"
#include "support/recording_ui_scope.h"
#include "support/when_modal.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::app;
using support::RecordingUiScope;
using support::WhenModal;

namespace {

// Six synonyms, one more than the form's five name edits, so a Fill and Store round trip shows the
// sixth being dropped.
spectra::TQZSpectrum SampleDye() {
    spectra::TQZSpectrum dye;
    dye.SetSynonymsDelimitedText("FITC,Fluorescein isothiocyanate,FITC isomer I,Fluo,F1,Sixth");
    dye.IUPAC = "3',6'-dihydroxy-6-isothiocyanatospiro[2-benzofuran-3,9'-xanthene]-1-one";
    dye.Formula = "C21H11NO5S";
    dye.Smiles = "OC1=CC2=C(C=C1)C1(OC(=O)C3=CC(=CC=C13)N=C=S)C1=C(O2)C=C(O)C=C1";
    dye.PubChem = "https://pubchem.ncbi.nlm.nih.gov/compound/18730";
    return dye;
}

TEST(DyeEditForm, FillsTheFirstFiveNamesAndTheTexts) {
    TDyeEditForm form;
    form.Fill(SampleDye());
    EXPECT_EQ(form.windowTitle(), "Info Editor");
    EXPECT_EQ(form.Dye->text(), "FITC");
    EXPECT_EQ(form.S4->text(), "F1");
    EXPECT_EQ(form.Formula->text(), "C21H11NO5S");
    EXPECT_EQ(form.PubChem->text(), "https://pubchem.ncbi.nlm.nih.gov/compound/18730");

    // A dye with a single name checks that a second Fill clears the edits left over from the
    // first.
    spectra::TQZSpectrum one;
    one.SetDye("Solo");
    form.Fill(one);
    EXPECT_EQ(form.S1->text(), "");
    EXPECT_EQ(form.IUPAC->text(), "");
}

TEST(DyeEditForm, SaveRebuildsNamesAndCleansChemistry) {
    TDyeEditForm form;
    spectra::TQZSpectrum dye = SampleDye();
    form.Fill(dye);
    form.Dye->setText("  ");
    form.S1->setText("");
    form.S2->setText(" ");
    // Surrounding spaces are trimmed from a synonym that is kept.
    form.S3->setText("  Typed Third  ");
    form.S4->setText("");
    // IUPAC and PubChem are stored exactly as typed, while Formula loses its spaces and SMILES
    // loses its accented letter and line break.
    form.IUPAC->setText(" as typed ");
    form.Formula->setText("C 2 H 6 O");
    form.SMILES->setText(QString::fromUtf8("CC\u00e9O\n"));
    form.PubChem->setText(" link ");
    form.Store(dye);
    // Empty name kept as entry 0; blank synonym edits skipped; the sixth name is gone.
    EXPECT_EQ(dye.Synonyms(), QStringList({"", "Typed Third"}));
    EXPECT_EQ(dye.IUPAC, " as typed ");
    EXPECT_EQ(dye.Formula, "C2H6O");
    EXPECT_EQ(dye.Smiles, "CCO");
    EXPECT_EQ(dye.PubChem, " link ");
}

TEST(DyeEditForm, SixNamesComeBackAsFive) {
    TDyeEditForm form;
    spectra::TQZSpectrum dye = SampleDye();
    ASSERT_EQ(dye.SynonymCount(), 6);
    form.Fill(dye);
    form.Store(dye);
    EXPECT_EQ(dye.Synonyms(),
              QStringList({"FITC", "Fluorescein isothiocyanate", "FITC isomer I", "Fluo", "F1"}));
}

TEST(DyeEditForm, ExecuteSavesOrDiscardsAndReusesTheOwnersForm) {
    QWidget owner;
    spectra::TQZSpectrum dye = SampleDye();

    // WhenModal runs its callback on the next modal window, here the form that Execute shows;
    // Discard must leave the dye untouched.
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TDyeEditForm*>(w);
        ASSERT_NE(form, nullptr);
        form->Formula->setText("C1");
        form->DiscardBtn->click();
    });
    EXPECT_FALSE(TDyeEditForm::Execute(&owner, dye));
    EXPECT_EQ(dye.Formula, "C21H11NO5S");
    EXPECT_EQ(dye.SynonymCount(), 6);

    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TDyeEditForm*>(w);
        ASSERT_NE(form, nullptr);
        form->Formula->setText("C 1");
        form->OkBtn->click();
    });
    // OK applies the same cleaning as Store, so "C 1" is saved as "C1".
    EXPECT_TRUE(TDyeEditForm::Execute(&owner, dye));
    EXPECT_EQ(dye.Formula, "C1");
    // A single form child after two runs shows that Execute reuses the form it created under
    // owner.
    EXPECT_EQ(owner.findChildren<TDyeEditForm*>().size(), 1);
}

TEST(DyeEditForm, GoPubChemOpensWebLinksOnly) {
    RecordingUiScope ui;
    TDyeEditForm form;
    struct Case {
        QString text;
        QString opened; // empty: nothing opened
    };
    const Case cases[] = {
        {"https://pubchem.ncbi.nlm.nih.gov/compound/18730",
         "https://pubchem.ncbi.nlm.nih.gov/compound/18730"},
        {"pubchem.ncbi.nlm.nih.gov/compound/1", "http://pubchem.ncbi.nlm.nih.gov/compound/1"},
        {"", ""},
        {"   ", ""},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Case& c : cases) {
        // Recorded calls are cleared each round so that every case is checked on its own.
        ui->ClearCalls();
        form.PubChem->setText(c.text);
        form.GoPubChem->click();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(ui->Calls().empty()) << c.text.toStdString();
        } else {
            ASSERT_EQ(ui->Calls().size(), 1u) << c.text.toStdString();
            EXPECT_EQ(ui->Calls()[0].name, "OpenUrl");
            EXPECT_EQ(ui->Calls()[0].args, QStringList{c.opened});
        }
    }
}

} // namespace
