#pragma once
// The panel below the chart that shows the one checked dye: a snapshot button, the dye's name
// (a link when the dye has a PubChem page), its IUPAC name, its sum formula and its structure
// picture, redrawn at the picture's size whenever that changes; the snapshot button copies the
// panel. It keeps copies of the texts,
// never the dye. Main thread only.
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace lumora::chart {
class TSnapForm;
} // namespace lumora::chart

namespace lumora::spectra {
class TLumoraList;
class TQZSpectrum;
} // namespace lumora::spectra

namespace lumora::app {

class AppState;

class DyeInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit DyeInfoPanel(QWidget* parent = nullptr);

    // The link the name opens; empty when it is none.
    const QString& Link() const { return link_; }

    // Follows the window's state from now on: whenever the checks change, shows the checked
    // dye (ShowSoleChecked). Waits while the message bus is suspended. state must outlive the
    // panel.
    void Follow(const AppState& state);
    // Shows the library's dye when exactly one is checked, empties the panel otherwise; keeps
    // what it shows when there is no library.
    void ShowSoleChecked(const spectra::TLumoraList* library);
    // Shows the dye (nullptr: empties the labels and whitens both pictures).
    void ShowDye(const spectra::TQZSpectrum* dye);
    // Opens the dye's PubChem page; only web links are opened, anything else is refused with a
    // message. Nothing for a dye without a link.
    void DyeNameClick();
    // A picture of the panel (without the snapshot button) on the clipboard and in a new
    // snapshot window at the button, owned by the panel's window and freed with it.
    chart::TSnapForm* SnapBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawStructurePicture();
    void DrawFormula();

    QToolButton* snapshot_ = nullptr;
    QLabel* dyeName_ = nullptr;
    QLabel* iupac_ = nullptr;
    QLabel* dyeSmile_ = nullptr;
    QLabel* image_ = nullptr;
    QString link_;
    QString smiles_;
    QString formula_;
};

} // namespace lumora::app
