/*
 * Builds the training dialog around a DeviceConfigModel table and a bottom panel holding the
 * geometry choice, an info line, and the Train and Cancel buttons. Each selection change runs
 * UpdateInfo. It refills the geometry combo with the parameter names first when they parse, then
 * each matching installed instrument, rewrites the info text, and enables Train only when there is
 * a geometry and at least three dyes. Train, a double click and Enter all go through
 * TrainBtnClick, which accepts when a row is selected. Execute runs the dialog modally, then
 * TakeResult rebuilds the chosen geometry from the combo index and the namesGeometry_ and inis_
 * state left by UpdateInfo.
 */
#include "app/training/device_train_form.h"

#include "app/training/device_config_model.h"
#include "common/date_time.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/instruments/device_spectra.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace lumora::app {

namespace {
const QString kParameterNames = QStringLiteral("Parameter names");
// Below this many dyes the info text warns that the function will be rough; training is still
// allowed.
constexpr int kFewDyes = 10;
// Fewer dyes than this disable Train; the command itself also refuses a training set of two or
// fewer.
constexpr int kMinimumDyes = 3;
} // namespace

TDeviceTrainForm::TDeviceTrainForm(QWidget* parent,
                                   const std::vector<spectra::TDeviceConfig>& configs,
                                   const spectra::TDeviceFunctions* trained)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Train a Device Function"));
    resize(800, 420);
    // The model copies configs and keeps trained only as a pointer, so the store must outlive the
    // dialog.
    model_ = new DeviceConfigModel(configs, trained, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    grid_->setToolTip(QStringLiteral("The spectrum collection's devices: one row for each device "
                                     "and set of parameters it recorded on"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    grid_->setWordWrap(false);
    // The chosen row stays marked while the focus is in the bottom panel.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    grid_->setPalette(palette);
    // Preferred widths in pixels, one per column in the model's order: Device, S/N, Channels,
    // Spectra, Dyes, Trained, Assays.
    const int widths[] = {110, 70, 60, 55, 45, 75, 340};
    // At least as wide as the header text needs in the font in use.
    for (int c = 0; c < DeviceConfigModel::ColumnCount; ++c)
        grid_->setColumnWidth(c,
                              std::max(widths[c], grid_->horizontalHeader()->sectionSizeHint(c)));
    // Lets eventFilter catch Return and Enter on the grid before the view handles them.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Bottom"));
    bottom->setFixedHeight(96);
    auto* bottomLayout = new QHBoxLayout(bottom);
    auto* left = new QVBoxLayout;
    auto* geoRow = new QHBoxLayout;
    auto* geoLabel = new QLabel(QStringLiteral("Channel geometry"), bottom);
    geometry_ = new QComboBox(bottom);
    geometry_->setFixedWidth(280);
    geometry_->setToolTip(QStringLiteral("Where the channels' lasers and bands come from - what "
                                         "the training starts from and corrects"));
    geoRow->addWidget(geoLabel);
    geoRow->addWidget(geometry_);
    geoRow->addStretch(1);
    info_ = new QLabel(bottom);
    info_->setObjectName(QStringLiteral("Info"));
    info_->setMinimumSize(610, 52);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_->setWordWrap(true);
    left->addLayout(geoRow);
    left->addWidget(info_, 1);
    bottomLayout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    trainButton_ = new QPushButton(QStringLiteral("Train"), bottom);
    trainButton_->setDefault(true);
    trainButton_->setToolTip(
        QStringLiteral("Train the selected device's function on the dyes Lumora has"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), bottom);
    // Keeps Cancel from becoming the default button when it has focus, so Enter keeps meaning
    // Train.
    cancelButton_->setAutoDefault(false);
    buttons->addWidget(trainButton_);
    buttons->addWidget(cancelButton_);
    bottomLayout->addLayout(buttons);
    layout->addWidget(bottom);

    connect(trainButton_, &QPushButton::clicked, this, [this] { TrainBtnClick(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this] { GridCellDblClick(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateInfo(); });

    // Selecting the first row fires selectionChanged and so UpdateInfo; the call below also covers
    // an empty table, where no selection change happens.
    if (model_->rowCount() > 0) {
        grid_->selectRow(0);
        grid_->scrollTo(model_->index(0, 0));
    }
    UpdateInfo();
}

TDeviceTrainForm::~TDeviceTrainForm() = default;

int TDeviceTrainForm::SelectedIndex() const {
    const QModelIndexList rows = grid_->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return -1;
    const int row = rows.front().row();
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

void TDeviceTrainForm::UpdateInfo() {
    // All choice state is reset first, so a row without geometry keeps nothing from the previous
    // row for TakeResult.
    geometry_->clear();
    namesGeometry_ = false;
    inis_.clear();
    const int selected = SelectedIndex();
    if (selected < 0) {
        geometry_->setEnabled(false);
        trainButton_->setEnabled(false);
        info_->setText(model_->rowCount() > 0
                           ? QStringLiteral("Select a device.")
                           : QStringLiteral("The spectrum collection has no spectra."));
        return;
    }
    const spectra::TDeviceConfig& config = model_->Configs()[size_t(selected)];
    std::vector<spectra::TChannelGeometry> parsed;
    // namesGeometry_ records whether combo item 0 is the parameter-name geometry; when it is,
    // TakeResult shifts the instrument indexes down by one.
    namesGeometry_ = spectra::ParseChannelGeometry(config.Pars, parsed);
    if (namesGeometry_)
        geometry_->addItem(kParameterNames);
    // Instruments are matched on channel count and device name; their order fixes the combo items
    // after the optional first one.
    inis_ = spectra::MatchingDevices(int(config.Pars.size()), config.Device);
    for (const spectra::TDeviceInfo* device : inis_)
        geometry_->addItem(device->DeviceName + QStringLiteral(" (INI)"));
    const bool hasGeometry = geometry_->count() > 0;
    geometry_->setEnabled(hasGeometry);
    if (hasGeometry)
        geometry_->setCurrentIndex(0);

    const int dyes = int(config.Dyes.size());
    QString text;
    if (hasGeometry) {
        if (dyes >= kMinimumDyes) {
            text = QStringLiteral("%1 dyes to train on.").arg(dyes);
            // Example: 5 dyes gives "5 dyes to train on." plus the rough-function warning, 12 dyes
            // gives the plain sentence, and 2 dyes gives the too-few line.
            if (dyes < kFewDyes)
                text += QStringLiteral(" Few - expect the function to be rough.");
        } else {
            text = QStringLiteral("Too few dyes Lumora knows to train on: %1.").arg(dyes);
        }
    } else {
        text = QStringLiteral("No channel geometry: the parameter names carry no wavelengths, and "
                              "no device in Lumora/Devices has %1 bands.")
                   .arg(config.Pars.size());
    }
    if (!config.Unmatched.isEmpty())
        text += QStringLiteral(" Not in Lumora: ") + config.Unmatched.join(QStringLiteral(", ")) +
                QStringLiteral(".");
    if (const spectra::TDeviceFunction* f = model_->TrainedFunction(selected))
        text += QStringLiteral(" Replaces the function trained ") +
                QLocale().toString(common::QtFromDateTime(f->TrainedAt), QLocale::ShortFormat) +
                QStringLiteral(".");
    info_->setText(text);
    // Uses the same conditions as the info text: a geometry and at least kMinimumDyes dyes.
    trainButton_->setEnabled(hasGeometry && dyes >= kMinimumDyes);
}

void TDeviceTrainForm::TrainBtnClick() {
    // Also covers a click that arrives when no row is selected.
    if (SelectedIndex() != -1)
        accept();
}

void TDeviceTrainForm::GridCellDblClick() {
    // A double click on a row that cannot be trained does nothing instead of accepting.
    if (trainButton_->isEnabled())
        TrainBtnClick();
}

bool TDeviceTrainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter count.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (trainButton_->isEnabled())
                TrainBtnClick();
            // Enter never reaches the dialog's default button past a disabled Train.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TDeviceTrainForm::TakeResult(spectra::TDeviceConfig& config,
                                  std::vector<spectra::TChannelGeometry>& geo,
                                  QString& geoSource) const {
    const int selected = SelectedIndex();
    if (selected < 0)
        return false;
    // A copy of the configuration, so the result outlives the dialog and its model.
    config = model_->Configs()[size_t(selected)];
    const int item = geometry_->currentIndex();
    if (namesGeometry_ && item == 0) {
        // The names are parsed again instead of being stored; this gives the same geometry
        // UpdateInfo found for this row.
        if (!spectra::ParseChannelGeometry(config.Pars, geo))
            return false;
        geoSource = kParameterNames;
    } else {
        // Example: with the names geometry, combo item 2 is inis_[1]; without it, item 2 is
        // inis_[2]. A current index of -1 from an empty combo fails the range check.
        const int j = namesGeometry_ ? item - 1 : item;
        if (j < 0 || size_t(j) >= inis_.size())
            return false;
        geo = spectra::GeometryFromDevice(*inis_[size_t(j)]);
        geoSource = inis_[size_t(j)]->DeviceName;
    }
    // A geometry is accepted only with exactly one entry per parameter name; any other size makes
    // the result false.
    return geo.size() == size_t(config.Pars.size());
}

bool TDeviceTrainForm::Execute(QWidget* parent, const std::vector<spectra::TDeviceConfig>& configs,
                               const spectra::TDeviceFunctions* trained,
                               spectra::TDeviceConfig& config,
                               std::vector<spectra::TChannelGeometry>& geo, QString& geoSource) {
    // Outputs are cleared first, so a false return never leaves values from an earlier call.
    config = spectra::TDeviceConfig();
    geo.clear();
    geoSource.clear();
    TDeviceTrainForm form(parent, configs, trained);
    // The form lives on the stack, so its choice is read through TakeResult before the function
    // returns.
    if (form.exec() != QDialog::Accepted || form.SelectedIndex() == -1)
        return false;
    return form.TakeResult(config, geo, geoSource);
}

} // namespace lumora::app
