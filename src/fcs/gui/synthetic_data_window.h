#pragma once
// The test-data generator window: a grid of the given dyes with their concentrations and any
// number of mixture columns, the noise settings and the instrument; Save writes the no-dye,
// single-stain and mixture files into a chosen folder. Created once and reused; the grid keeps
// its mixture columns from one Execute to the next. Main thread only.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lumora::spectra {
class TDevices;
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::fcs {

class TTestUnmix : public QDialog {
    Q_OBJECT
public:
    // devices: the instrument list (not owned; may be null: then no instrument can be chosen).
    explicit TTestUnmix(const spectra::TDevices* devices, QWidget* parent = nullptr);

    // Fills the grid and the instrument box for the dyes of bfs (not owned; used until the
    // window closes), shows the window modally and returns when the user closes it.
    void Execute(spectra::TLumoraList& bfs);
    // Execute without showing the window: the state Execute shows.
    void Prepare(spectra::TLumoraList& bfs);
    // Selects instrument k of the list in the box, now or when Execute fills it.
    void SetDeviceIndex(int k);

    void AddMixBtnClick();
    void PhotonsChange();
    // Asks for a folder and writes the files; a failure stops the run and is shown in a
    // message box.
    void SaveBtnClick();
    void GridSetEditText(int ACol, int ARow, const QString& Value);

    QString LastDir;

    QTableWidget* Grid = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* NoiseLevel = nullptr;
    QCheckBox* PoissonChk = nullptr;
    QComboBox* Devs = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* AddMixBtn = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Photons = nullptr;
    QLabel* PoissonNoise = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EventNumber = nullptr;

private:
    void Save();
    void FitColumns();
    void LayOut();

    const spectra::TDevices* devices_;
    spectra::TLumoraList* bfs_ = nullptr;
    int wantedDevice_ = -1;
    bool filling_ = false;
};

} // namespace lumora::fcs
