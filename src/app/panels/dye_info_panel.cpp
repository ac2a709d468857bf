/*
 * Builds a panel that shows one dye. A top row holds a snapshot button, the dye name (styled as a
 * link when it has one), a wrapping text label and a drawn formula; a structure picture fills the
 * rest. Follow ties the panel to AppState: on each CheckedChanged signal, unless BusSuspended is
 * true, it shows the dye when exactly one library entry is checked and clears itself otherwise.
 * ShowDye caches the link, SMILES and formula strings. The event filter uses them to redraw the
 * picture on every resize of the image label, and turns a left-button release on the name into
 * DyeNameClick.
 */
#include "app/panels/dye_info_panel.h"
#include "app/state/app_state.h"

#include "chart/gui/snap_form.h"
#include "common/gui/control_helpers.h"
#include "common/gui/error_report.h"
#include "common/gui/formula_text.h"
#include "common/gui/ui_services.h"
#include "common/message_bus.h"
#include "common/paint/canvas.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/gui/structure_pictures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace lumora::app {

namespace {

// This one height is used for both the formula label and the image drawn for it, so the two match.
constexpr int kFormulaHeight = 32;

// A small camera: the snapshot button's picture.
QPixmap CameraIcon() {
    // The 28x22 size matches the button's icon size set in the constructor.
    QPixmap pixmap(28, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(2, 6, 24, 14), 2, 2);
    p.drawRect(QRectF(9, 3, 9, 4));
    p.setBrush(QColor(200, 220, 240));
    p.drawEllipse(QPointF(14, 13), 4.5, 4.5);
    return pixmap;
}

QImage WhiteImage(QSize size) {
    // A label that is not yet laid out can report a zero size. Growing the size to at least 1x1
    // avoids creating a null QImage.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

DyeInfoPanel::DyeInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel4"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* iv = new QVBoxLayout(this);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(0);
    auto* infoBar = new QWidget(this);
    infoBar->setFixedHeight(41);
    auto* ih = new QHBoxLayout(infoBar);
    ih->setContentsMargins(4, 2, 4, 2);
    snapshot_ = new QToolButton(infoBar);
    snapshot_->setObjectName(QStringLiteral("SnapBtn"));
    snapshot_->setIcon(CameraIcon());
    snapshot_->setIconSize(QSize(28, 22));
    snapshot_->setFixedSize(41, 33);
    snapshot_->setToolTip("Copy the plot to the clipboard and open it in its own window");
    connect(snapshot_, &QToolButton::clicked, this, common::Guarded([this] { SnapBtnClick(); }));
    ih->addWidget(snapshot_);
    dyeName_ = new QLabel(QStringLiteral("Dye"), infoBar);
    dyeName_->setObjectName(QStringLiteral("DyeName"));
    QFont nameFont(QStringLiteral("Tahoma"));
    nameFont.setPixelSize(16);
    dyeName_->setFont(nameFont);
    // QLabel has no click signal, so clicks on the name are caught in eventFilter.
    dyeName_->installEventFilter(this);
    ih->addWidget(dyeName_);
    iupac_ = new QLabel(QStringLiteral("Synonims"), infoBar);
    iupac_->setObjectName(QStringLiteral("IUPAC"));
    iupac_->setWordWrap(true);
    ih->addWidget(iupac_, 1);
    dyeSmile_ = new QLabel(infoBar);
    dyeSmile_->setObjectName(QStringLiteral("DyeSmile"));
    dyeSmile_->setFixedHeight(kFormulaHeight);
    // A zero minimum lets DrawFormula collapse the label to nothing when there is no formula.
    dyeSmile_->setMinimumWidth(0);
    ih->addWidget(dyeSmile_);
    iv->addWidget(infoBar);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image"));
    image_->setAlignment(Qt::AlignCenter);
    // The picture follows the label's size, never the other way round.
    image_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Each resize of the image label redraws the structure at the new size.
    image_->installEventFilter(this);
    iv->addWidget(image_, 1);
}

void DyeInfoPanel::Follow(const AppState& state) {
    // A Qt connection ends when either object is destroyed, so the captured reference to state is
    // only used while the state exists.
    connect(&state, &AppState::CheckedChanged, this, common::Guarded([this, &state] {
        // While the bus is suspended, changes are not shown. The panel updates at the next
        // CheckedChanged received outside a suspension.
        if (!common::BusSuspended())
            ShowSoleChecked(state.Library());
    }));
}

void DyeInfoPanel::ShowSoleChecked(const spectra::TLumoraList* library) {
    // With no library, the panel keeps whatever it showed before.
    if (!library)
        return;
    const std::vector<int> checked = library->CheckedInds();
    // Only one checked entry shows a dye; zero, or two or more, pass nullptr and clear the panel.
    // For example, checked {5} shows Items(5).
    ShowDye(checked.size() == 1 ? library->Items(checked.front()) : nullptr);
}

void DyeInfoPanel::ShowDye(const spectra::TQZSpectrum* dye) {
    // Clearing also empties the cached strings, so a later resize redraws a blank picture.
    if (!dye) {
        dyeName_->clear();
        iupac_->clear();
        link_.clear();
        smiles_.clear();
        formula_.clear();
        image_->setPixmap(QPixmap::fromImage(WhiteImage(image_->size())));
        dyeSmile_->setPixmap(QPixmap::fromImage(WhiteImage(dyeSmile_->size())));
        return;
    }
    dyeName_->setText(dye->Dye());
    // Trimming means a link of only spaces counts as no link.
    link_ = dye->PubChem.trimmed();
    QFont f = dyeName_->font();
    QPalette pal = dyeName_->palette();
    // With a link, the name is underlined, coloured and shows a pointing hand; without one it is
    // plain black with an arrow.
    f.setUnderline(!link_.isEmpty());
    pal.setColor(QPalette::WindowText, link_.isEmpty() ? Qt::black : QColor(0xFF0000FFu));
    dyeName_->setFont(f);
    dyeName_->setPalette(pal);
    dyeName_->setCursor(link_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    dyeName_->setToolTip(link_);
    iupac_->setText(dye->IUPAC);
    smiles_ = dye->Smiles;
    formula_ = dye->Formula;
    DrawStructurePicture();
    DrawFormula();
}

void DyeInfoPanel::DrawStructurePicture() {
    // The picture is drawn at the label's current size and stays white when there is no SMILES.
    QImage picture = WhiteImage(image_->size());
    if (!smiles_.isEmpty())
        spectra::DrawSmilesSized(smiles_, picture, float(image_->width()), float(image_->height()));
    image_->setPixmap(QPixmap::fromImage(picture));
}

void DyeInfoPanel::DrawFormula() {
    // A 1x1 probe image only provides a canvas for measuring. The width comes from the name's font
    // without underline, plus 4 pixels.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    common::Canvas measure(&probe);
    measure.Font() = dyeName_->font();
    measure.Font().setUnderline(false);
    const int width = int(std::ceil(measure.TextWidth(formula_))) + 4;
    QImage picture = WhiteImage(QSize(width, kFormulaHeight));
    if (!formula_.isEmpty()) {
        common::Canvas canvas(&picture);
        canvas.Font() = measure.Font();
        common::DrawFormulaText(canvas, QRectF(0, 0, width, kFormulaHeight), 0, 0, formula_);
    }
    // An empty formula gets a zero-width label even though its measured width is 4.
    dyeSmile_->setFixedWidth(formula_.isEmpty() ? 0 : width);
    dyeSmile_->setPixmap(QPixmap::fromImage(picture));
}

void DyeInfoPanel::DyeNameClick() {
    // Links that fail IsWebUrl are refused with a warning. A failed open also warns.
    if (link_.isEmpty())
        return;
    const QUrl url(link_);
    if (!common::IsWebUrl(url)) {
        common::Ui().ShowMessage(QStringLiteral("Only web links (http or https) are opened: ") +
                                     link_,
                                 common::MessageKind::Warning);
        return;
    }
    if (!common::Ui().OpenUrl(url))
        common::Ui().ShowMessage(QStringLiteral("Cannot open ") + link_,
                                 common::MessageKind::Warning);
}

chart::TSnapForm* DyeInfoPanel::SnapBtnClick() {
    // The button is hidden so the grab leaves it out of the captured image, and shown again
    // afterwards.
    snapshot_->hide();
    const QImage bitmap = grab().toImage();
    common::CopyBitmapToClipboard(bitmap);
    // Parenting the form to the top-level window ties its lifetime to that window. The form is
    // returned so the caller can reach it.
    auto* form = new chart::TSnapForm(window());
    form->ShowPicture(bitmap, snapshot_->mapToGlobal(QPoint(0, 0)));
    snapshot_->show();
    return form;
}

bool DyeInfoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == image_ && event->type() == QEvent::Resize)
        DrawStructurePicture();
    else if (watched == dyeName_ && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        DyeNameClick();
    // The base result is returned, so watched events are not consumed and still reach the labels.
    return QWidget::eventFilter(watched, event);
}

} // namespace lumora::app
