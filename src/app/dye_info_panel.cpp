/*
 * Builds the dye panel: a bar fixed at 56 pixels holding the snapshot button, a bold name label, a
 * wrapping chemical-name label that takes the spare width, and the SMILES label. Below it sits a
 * centred picture label that takes all the remaining height.
 */
#include "app/dye_info_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumora::app {

DyeInfoPanel::DyeInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel4"));
    auto* iv = new QVBoxLayout(this);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(0);
    auto* infoBar = new QWidget(this);
    infoBar->setFixedHeight(56);
    auto* ih = new QHBoxLayout(infoBar);
    ih->setContentsMargins(4, 2, 4, 2);
    snapshot_ = new QToolButton(infoBar);
    snapshot_->setObjectName(QStringLiteral("SnapshotBtn"));
    snapshot_->setText(QStringLiteral("\u25A3"));
    ih->addWidget(snapshot_);
    dyeName_ = new QLabel(infoBar);
    dyeName_->setObjectName(QStringLiteral("DyeName"));
    QFont bold = dyeName_->font();
    bold.setBold(true);
    dyeName_->setFont(bold);
    ih->addWidget(dyeName_);
    iupac_ = new QLabel(infoBar);
    iupac_->setObjectName(QStringLiteral("IUPAC"));
    iupac_->setWordWrap(true);
    // Stretch 1 gives this label the width the other three widgets leave.
    ih->addWidget(iupac_, 1);
    dyeSmile_ = new QLabel(infoBar);
    dyeSmile_->setObjectName(QStringLiteral("DyeSmile"));
    ih->addWidget(dyeSmile_);
    iv->addWidget(infoBar);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image"));
    image_->setAlignment(Qt::AlignCenter);
    // Stretch 1 lets the picture fill all the height under the fixed bar.
    iv->addWidget(image_, 1);
}

} // namespace lumora::app
