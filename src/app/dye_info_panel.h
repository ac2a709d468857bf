#pragma once
// The panel below the chart that shows the selected dye: a snapshot button, the dye's name, its
// chemical name and SMILES text, and its structure picture. Main thread only.
#include <QWidget>

class QLabel;
class QToolButton;

namespace lumora::app {

class DyeInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit DyeInfoPanel(QWidget* parent = nullptr);

    QLabel* DyeName() const { return dyeName_; }
    QLabel* Iupac() const { return iupac_; }
    QLabel* Smiles() const { return dyeSmile_; }
    QLabel* Picture() const { return image_; }
    QToolButton* Snapshot() const { return snapshot_; }

private:
    QToolButton* snapshot_ = nullptr;
    QLabel* dyeName_ = nullptr;
    QLabel* iupac_ = nullptr;
    QLabel* dyeSmile_ = nullptr;
    QLabel* image_ = nullptr;
};

} // namespace lumora::app
