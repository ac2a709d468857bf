/*
 * Builds and runs a modal editor for one dye's names and chemical descriptors. Execute finds or
 * creates the dialog. Edit copies the dye into the edits with Fill, runs the dialog, and copies
 * the edits back with Store only when the dialog ends accepted. Save goes through the accept
 * override, which keeps the dialog open while the name is blank. Discard and closing reject and
 * leave the dye untouched. The PubChem button hands the typed link to the UI services to open.
 */
#include "app/dye_table/dye_edit_form.h"

#include "app/dye_table/structure_table.h"
#include "common/ascii_text.h"
#include "common/gui/ui_services.h"
#include "spectra/dyes/dye_spectrum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

namespace lumora::app {

namespace {
constexpr int kClientWidth = 1126;
constexpr int kClientHeight = 394;
constexpr int kNameEditWidth = 212;

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A label with its edit below it.
QVBoxLayout* Labelled(const QString& caption, QWidget* edit, QWidget* parent) {
    // The layout is created without a parent, and the caller's addLayout takes it over. setBuddy
    // ties the label to its edit for keyboard focus.
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(edit);
    box->addWidget(label);
    box->addWidget(edit);
    return box;
}
} // namespace

TDyeEditForm::TDyeEditForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Info Editor"));
    resize(kClientWidth, kClientHeight);

    Dye = NamedEdit("Dye", this);
    S1 = NamedEdit("S1", this);
    S2 = NamedEdit("S2", this);
    S3 = NamedEdit("S3", this);
    S4 = NamedEdit("S4", this);
    IUPAC = NamedEdit("IUPAC", this);
    Formula = NamedEdit("Formula", this);
    SMILES = NamedEdit("SMILES", this);
    PubChem = NamedEdit("PubChem", this);
    GoPubChem = new QPushButton(QStringLiteral("Go PubChem"), this);
    GoPubChem->setObjectName(QStringLiteral("GoPubChem"));
    // Only Save is the default button, so pressing Enter in any edit triggers Save and its name
    // check rather than the PubChem link or Discard.
    GoPubChem->setAutoDefault(false);
    OkBtn = new QPushButton(QStringLiteral("Save"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    DiscardBtn = new QPushButton(QStringLiteral("Discard"), this);
    DiscardBtn->setObjectName(QStringLiteral("DiscardBtn"));
    DiscardBtn->setAutoDefault(false);

    auto* names = new QHBoxLayout;
    names->setSpacing(8);
    const std::array<std::pair<QString, QLineEdit*>, 5> nameEdits{{
        {QStringLiteral("Dye"), Dye},
        {QStringLiteral("Synonym1"), S1},
        {QStringLiteral("Synonym2"), S2},
        {QStringLiteral("Synonym3"), S3},
        {QStringLiteral("Synonym4"), S4},
    }};
    // Each of the five name edits gets the same fixed width with its caption above it. The stretch
    // after them keeps them packed to the left when the dialog is wider.
    for (const auto& [caption, edit] : nameEdits) {
        edit->setFixedWidth(kNameEditWidth);
        names->addLayout(Labelled(caption, edit, this));
    }
    names->addStretch(1);

    auto* pubChemHead = new QHBoxLayout;
    auto* pubChemLabel = new QLabel(QStringLiteral("PubChem Link"), this);
    pubChemLabel->setBuddy(PubChem);
    // AlignBottom keeps the label next to the PubChem edit below it when the taller button sets
    // the row's height.
    pubChemHead->addWidget(pubChemLabel, 0, Qt::AlignBottom);
    pubChemHead->addStretch(1);
    pubChemHead->addWidget(GoPubChem);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(DiscardBtn);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(names);
    layout->addLayout(
        Labelled(QStringLiteral("IUPAC (International Union of Pure and Applied Chemistry) Name"),
                 IUPAC, this));
    layout->addLayout(Labelled(QStringLiteral("Molecular Formula"), Formula, this));
    layout->addLayout(Labelled(QStringLiteral("Canonical/Isomeric SMILES"), SMILES, this));
    auto* pubChemBox = new QVBoxLayout;
    pubChemBox->setSpacing(2);
    pubChemBox->addLayout(pubChemHead);
    pubChemBox->addWidget(PubChem);
    layout->addLayout(pubChemBox);
    // The stretch takes the spare height, which holds the buttons at the bottom of the dialog.
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(GoPubChem, &QPushButton::clicked, this, [this] { GoPubChemClick(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(DiscardBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks only at direct children of owner, so an editor owned by a deeper child is not reused. With
// no owner, a stack dialog is used and destroyed when Execute returns.
bool TDyeEditForm::Execute(QWidget* owner, spectra::TQZSpectrum& dye) {
    TDyeEditForm* form =
        owner ? owner->findChild<TDyeEditForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (form)
        return form->Edit(dye);
    if (owner)
        return (new TDyeEditForm(owner))->Edit(dye); // owned by owner, reused
    TDyeEditForm once;
    return once.Edit(dye);
}

void TDyeEditForm::Fill(const spectra::TQZSpectrum& dye) {
    Dye->setText(dye.GetSynonym(0));
    S1->setText(dye.GetSynonym(1));
    S2->setText(dye.GetSynonym(2));
    S3->setText(dye.GetSynonym(3));
    S4->setText(dye.GetSynonym(4));
    IUPAC->setText(dye.IUPAC);
    Formula->setText(dye.Formula);
    SMILES->setText(dye.Smiles);
    PubChem->setText(dye.PubChem);
    // setText leaves the cursor at the end, which would show the tail of long texts. Moving it to
    // 0 shows each text from its start.
    for (QLineEdit* e : {Dye, S1, S2, S3, S4, IUPAC, Formula, SMILES, PubChem})
        e->setCursorPosition(0);
}

void TDyeEditForm::Store(spectra::TQZSpectrum& dye) const {
    // The synonym list is rebuilt from scratch. The Dye edit always becomes synonym 0, and blank
    // synonym edits are skipped, so later ones move up. For example, with S1 blank and S2 "Foo",
    // Foo is stored as synonym 1, and the next Fill shows it in S1.
    dye.ClearSynonyms();
    dye.AddSynonym(common::TrimControl(Dye->text()));
    for (const QLineEdit* s : {S1, S2, S3, S4}) {
        const QString name = common::TrimControl(s->text());
        if (!name.isEmpty())
            dye.AddSynonym(name);
    }
    // IUPAC and PubChem are stored as typed; only the formula and SMILES pass through
    // CleanChemText.
    dye.IUPAC = IUPAC->text();
    dye.Formula = CleanChemText(Formula->text());
    dye.Smiles = CleanChemText(SMILES->text());
    dye.PubChem = PubChem->text();
}

bool TDyeEditForm::Edit(spectra::TQZSpectrum& dye) {
    Fill(dye);
    Dye->setFocus();
    // Store runs only after an accepted exec, so Discard, Escape or closing the window leave the
    // dye as it was.
    if (exec() != QDialog::Accepted)
        return false;
    Store(dye);
    return true;
}

void TDyeEditForm::accept() {
    // Uses the same TrimControl as Store, so this check judges exactly the name that Store would
    // write as synonym 0.
    if (common::TrimControl(Dye->text()).isEmpty()) {
        common::Ui().ShowMessage(QStringLiteral("The dye needs a name: the Dye field is empty."),
                                 common::MessageKind::Warning);
        Dye->setFocus();
        return;
    }
    QDialog::accept();
}

void TDyeEditForm::GoPubChemClick() {
    // Surrounding spaces are trimmed first, and fromUserInput then guesses a scheme for text that
    // has none.
    const QString text = PubChem->text().trimmed();
    if (text.isEmpty())
        return;
    // Web links only: anything else (a local file, a program) is refused without a message.
    common::Ui().OpenUrl(QUrl::fromUserInput(text));
}

} // namespace lumora::app
