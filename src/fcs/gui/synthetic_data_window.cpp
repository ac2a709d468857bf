/*
 * A dialog that turns the main window's dye list into synthetic FCS data. Execute fills the grid
 * with one row per dye (name, concentration in percent, then one column per mixture), lists the
 * instruments and runs modally. Save reads the grid and the noise settings, scales each dye's
 * signature on the chosen instrument's channels and passes it all to TTestDataWriter.
 * wantedDevice_ keeps the instrument choice across refills of the box, and bfs_ points at the dye
 * list only while Execute runs.
 */
#include "fcs/gui/synthetic_data_window.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/gui/dialog_start.h"
#include "common/gui/error_report.h"
#include "common/gui/grid_csv.h"
#include "common/gui/grid_helpers.h"
#include "common/gui/ui_services.h"
#include "common/number_text.h"
#include "common/rounding.h"
#include "fcs/synthetic_data_writer.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace lumora::fcs {

namespace {

constexpr int kFormWidth = 694;
constexpr int kFormHeight = 410;

QString HeaderText(const QTableWidget& grid, int col) {
    const QTableWidgetItem* item = grid.horizontalHeaderItem(col);
    // A column without a header item counts as unnamed, so Prepare names it.
    return item ? item->text() : QString();
}

void SetHeaderText(QTableWidget& grid, int col, const QString& text) {
    // The table takes ownership of the new item and frees the one it replaces.
    grid.setHorizontalHeaderItem(col, new QTableWidgetItem(text));
}

} // namespace

TTestUnmix::TTestUnmix(const spectra::TDevices* devices, QWidget* parent)
    : QDialog(parent), devices_(devices) {
    setWindowTitle(QStringLiteral(";"));
    resize(kFormWidth, kFormHeight);

    // The grid starts with three columns: dye, concentration and one mixture.
    Grid = new QTableWidget(0, 3, this);
    Grid->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    Grid->verticalHeader()->setVisible(false);
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);

    Label1 = new QLabel(QStringLiteral("Noise Level (%)"), this);
    NoiseLevel = new QLineEdit(QStringLiteral("5"), this);
    PoissonChk = new QCheckBox(QStringLiteral("Poisson Noise"), this);
    PoissonChk->setChecked(true);
    Devs = new QComboBox(this);
    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    AddMixBtn = new QPushButton(QStringLiteral("Add Mixture"), this);
    Label3 = new QLabel(QStringLiteral("Number of photons"), this);
    Photons = new QLineEdit(QStringLiteral("10"), this);
    PoissonNoise = new QLabel(this);
    Label2 = new QLabel(QStringLiteral("Number of Events"), this);
    EventNumber = new QLineEdit(QStringLiteral("1000"), this);
    // Without auto-default, pressing Enter in a field does not trigger Save.
    SaveBtn->setAutoDefault(false);
    AddMixBtn->setAutoDefault(false);

    LayOut();

    connect(SaveBtn, &QPushButton::clicked, this, &TTestUnmix::SaveBtnClick);
    connect(AddMixBtn, &QPushButton::clicked, this, &TTestUnmix::AddMixBtnClick);
    connect(Photons, &QLineEdit::textChanged, this, &TTestUnmix::PhotonsChange);
    // Only a choice made by the user is remembered; changes made while Prepare refills the box are
    // ignored.
    connect(Devs, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_)
            wantedDevice_ = index;
    });
}

void TTestUnmix::LayOut() {
    // The grid takes all the room the settings below it leave; those keep their order: noise
    // settings on the left, the instrument box, then the two buttons.
    NoiseLevel->setFixedWidth(48);
    Photons->setFixedWidth(56);
    EventNumber->setFixedWidth(64);
    Devs->setMinimumWidth(200);
    Devs->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* bottom = new QGridLayout;
    bottom->addWidget(Label1, 0, 0);
    bottom->addWidget(NoiseLevel, 0, 1);
    bottom->addWidget(PoissonChk, 0, 2, 1, 2);
    bottom->addWidget(Devs, 0, 4, 1, 2);
    bottom->addWidget(Label3, 1, 0);
    bottom->addWidget(Photons, 1, 1);
    bottom->addWidget(PoissonNoise, 1, 2);
    bottom->addWidget(Label2, 1, 3);
    bottom->addWidget(EventNumber, 1, 4);
    // Each button spans both rows and is centred between them.
    bottom->addWidget(SaveBtn, 0, 6, 2, 1, Qt::AlignVCenter);
    bottom->addWidget(AddMixBtn, 0, 7, 2, 1, Qt::AlignVCenter);
    // Column 5 takes the spare width, which pushes the buttons to the right edge.
    bottom->setColumnStretch(5, 1);
    // The label is sized for its widest text up front, so the layout does not shift as the label
    // changes.
    PoissonNoise->setMinimumWidth(
        QFontMetrics(PoissonNoise->font()).horizontalAdvance(QStringLiteral("StdDev = 100%")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Grid, 1);
    layout->addLayout(bottom);
}

void TTestUnmix::FitColumns() {
    common::AutoSizeGridColumns(*Grid, 0, 0);
}

void TTestUnmix::SetDeviceIndex(int k) {
    wantedDevice_ = k;
    // -1 clears the selection. An index the box cannot show yet is still kept and applied at the
    // next Prepare.
    if (k >= -1 && k < Devs->count())
        Devs->setCurrentIndex(k);
}

void TTestUnmix::Prepare(spectra::TLumoraList& bfs) {
    bfs_ = &bfs;
    common::TStringGridHelper cells(*Grid);
    // Every row's concentration is reset to 100. Existing mixture cells keep their text, and only
    // empty cells get 1.
    Grid->setRowCount(bfs.Count());
    SetHeaderText(*Grid, 0, QStringLiteral("Dye"));
    SetHeaderText(*Grid, 1, QStringLiteral("C (%) "));
    for (int col = 2; col < Grid->columnCount(); ++col)
        if (HeaderText(*Grid, col).isEmpty())
            SetHeaderText(*Grid, col, QStringLiteral("Mix") + QString::number(col - 1));
    for (int i = 0; i < bfs.Count(); ++i) {
        cells.SetCells(0, i, bfs[i].Dye());
        cells.SetCells(1, i, QStringLiteral("100"));
        for (int col = 2; col < Grid->columnCount(); ++col)
            if (cells.Cells(col, i).isEmpty())
                cells.SetCells(col, i, QStringLiteral("1"));
    }
    FitColumns();

    // The wanted index is taken before Clear, which would otherwise move the current index.
    const int remembered = wantedDevice_;
    {
        const QSignalBlocker block(Devs);
        filling_ = true;
        QStringList names;
        if (devices_)
            devices_->GetDeviceList(names);
        Devs->clear();
        Devs->addItems(names);
        // If the remembered index is beyond the new list, nothing is selected, and Save then asks
        // for an instrument.
        Devs->setCurrentIndex(remembered < Devs->count() ? remembered : -1);
        filling_ = false;
    }
}

void TTestUnmix::Execute(spectra::TLumoraList& bfs) {
    Prepare(bfs);
    exec();
    // The list pointer is cleared after the dialog closes, so Save never reads a stale list.
    bfs_ = nullptr;
}

void TTestUnmix::AddMixBtnClick() {
    const int col = Grid->columnCount();
    Grid->setColumnCount(col + 1);
    // The new column's number keeps the header running in step: column 3 becomes Mix2.
    SetHeaderText(*Grid, col, QStringLiteral("Mix") + QString::number(col + 1 - 2));
    common::TStringGridHelper cells(*Grid);
    for (int row = 0; row < Grid->rowCount(); ++row)
        cells.SetCells(col, row, QStringLiteral("1"));
    FitColumns();
}

void TTestUnmix::PhotonsChange() {
    double photons = 0;
    if (common::TryStrToFloat(Photons->text(), photons) && photons > 0)
        PoissonNoise->setText(QStringLiteral("StdDev = ") +
                              QString::number(common::Round(100.0 / std::sqrt(photons))) +
                              QStringLiteral("%"));
}

void TTestUnmix::GridSetEditText(int, int, const QString&) {
    // Columns are refitted so edited text stays visible.
    FitColumns();
}

void TTestUnmix::SaveBtnClick() {
    // The files are written inside the click; a failure ends the run with its message.
    try {
        Save();
    } catch (const lumora::Error& e) {
        common::Ui().ShowMessage(e.message(), common::MessageKind::Error);
    } catch (const std::bad_alloc&) {
        common::Ui().ShowMessage(QStringLiteral("Out of memory"), common::MessageKind::Error);
    } catch (...) {
        common::ShowCurrentException();
    }
}

void TTestUnmix::Save() {
    const int device = Devs->currentIndex();
    // A press that writes nothing says why.
    if (!bfs_ || bfs_->Count() == 0) {
        common::Ui().ShowMessage(
            QStringLiteral("No dyes to mix: check the dyes in the main window first."),
            common::MessageKind::Warning);
        return;
    }
    if (device < 0 || !devices_ || device >= devices_->Count()) {
        common::Ui().ShowMessage(QStringLiteral("Choose an instrument first."),
                                 common::MessageKind::Warning);
        return;
    }
    TTestDataSettings settings;
    settings.Poisson = PoissonChk->isChecked();
    const float scale = SignalScale(settings.Poisson);

    // The first time in a run the dialog opens in the data folder, not the working folder.
    const auto folder = common::Ui().ChooseFolder(QStringLiteral("Select Directory"),
                                                  common::DialogStartPath(LastDir));
    if (!folder)
        return;
    // The chosen folder is where the dialog opens at the next save.
    LastDir = *folder;

    const spectra::TLaserList& lasers = (*devices_)[device].Lasers;
    const QStringList channels = lasers.ParNameList();
    common::TStringGridHelper cells(*Grid);
    QStringList dyes;
    std::vector<std::vector<float>> signatures;
    for (int i = 0; i < bfs_->Count(); ++i) {
        const common::SingleVector sig = lasers.ValueList((*bfs_)[i]);
        // The concentration goes from percent to a fraction: "50" gives 0.5.
        const float c = float(common::StrToFloat(cells.Cells(1, i)) / 100.0);
        std::vector<float> row(sig.size());
        for (size_t j = 0; j < sig.size(); ++j)
            row[j] = float(double(scale) * double(sig[j]) * double(c));
        signatures.push_back(std::move(row));
        dyes.append((*bfs_)[i].Dye());
    }

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(LastDir))
        throw lumora::Error(QStringLiteral("Unable to create directory ") + LastDir);

    // The same reading as the StdDev label beside it: a decimal count is a count.
    double photons = 0;
    // A value that is not finite or not positive leaves the default photon count in the settings.
    if (common::TryStrToFloat(Photons->text(), photons) && std::isfinite(photons) && photons > 0)
        settings.Photons = photons;
    settings.Cytometer = (*devices_)[device].DeviceName;
    double level = 0;
    if (common::TryStrToFloat(NoiseLevel->text(), level))
        settings.NoiseLevel = float(level / 100.0);
    settings.EventCount = common::StrToInt(EventNumber->text());

    std::vector<QStringList> mixtures;
    // Each mixture is the texts of one column from column 2 on, in row order, so entry i belongs
    // to dye i.
    for (int col = 2; col < Grid->columnCount(); ++col) {
        QStringList texts;
        for (int row = 0; row < Grid->rowCount(); ++row)
            texts.append(cells.Cells(col, row));
        mixtures.push_back(texts);
    }
    TTestDataWriter writer(LastDir, channels, dyes, std::move(signatures), settings);
    const QStringList written = writer.WriteAll(mixtures);
    // The message gives the number of files written and the folder with the platform's separators.
    common::Ui().ShowMessage(QStringLiteral("%1 FCS files were written to %2")
                                 .arg(written.size())
                                 .arg(QDir::toNativeSeparators(LastDir)),
                             common::MessageKind::Information);
}

} // namespace lumora::fcs
