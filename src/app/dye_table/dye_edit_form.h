#pragma once
// The dye info editor: the name, four synonyms, IUPAC name, molecular formula, SMILES text and
// PubChem link of one dye, with a button that opens the link in the web browser. Created once
// per owner and reused. Main thread only.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumora::spectra {
class TQZSpectrum;
}

namespace lumora::app {

class TDyeEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TDyeEditForm(QWidget* parent = nullptr);

    // The editor of owner (created on first use as its child, then reused), run on the dye.
    static bool Execute(QWidget* owner, spectra::TQZSpectrum& dye);
    // Fills the edits from the dye, shows the dialog modally and on Save writes the edits back
    // into the dye (true). Discard or closing leaves the dye unchanged (false).
    bool Edit(spectra::TQZSpectrum& dye);
    // Fills the edits from the dye / writes them back.
    void Fill(const spectra::TQZSpectrum& dye);
    void Store(spectra::TQZSpectrum& dye) const;
    // Opens the link typed in the PubChem edit (web links only); nothing when it is empty.
    void GoPubChemClick();
    // Save: refused with a message while the Dye edit is blank, since the name is how the
    // library, its subsets and the tables find the dye.
    void accept() override;

    QLineEdit* Dye = nullptr;
    QLineEdit* S1 = nullptr;
    QLineEdit* S2 = nullptr;
    QLineEdit* S3 = nullptr;
    QLineEdit* S4 = nullptr;
    QLineEdit* IUPAC = nullptr;
    QLineEdit* Formula = nullptr;
    QLineEdit* SMILES = nullptr;
    QLineEdit* PubChem = nullptr;
    QPushButton* GoPubChem = nullptr;
    QPushButton* OkBtn = nullptr;      // "Save"
    QPushButton* DiscardBtn = nullptr; // "Discard"
};

} // namespace lumora::app
