#pragma once
// The export dialog: what to export from the dye table (one of four kinds), the target folder in
// a folder tree, the table file's name and the wavelength range, step and scale of the spectra.
// It only collects the choices; the Export command reads them back. Created once and reused:
// the inputs keep what the user typed. Main thread only.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace lumora::app {

class TDirTreeFrame;

// The export kinds, the item indices of the kind box.
enum class ExportKind {
    TableOfAll = 0,
    TableOfSelected = 1,
    AllRawSpectra = 2,
    SelectedRawSpectra = 3
};

// Name unchanged when it has an extension, else name + ".csv".
QString WithCsvExtension(const QString& name);

class TExportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExportDlg(QWidget* parent = nullptr);

    // Shows the dialog modally, the tree opened at the folder last given to Tree->SetInitialDir
    // (when it exists). True when closed by Ok.
    bool Execute();

    // The selected folder + "/" + the table name (made a valid file name, ".csv" added when it
    // has no extension).
    QString FileName() const;
    // The tree's selected folder; empty when none is selected.
    QString SelectedDir() const;
    // The numbers typed, read with the user's locale; 300, 900, 1 and 1 when not a number.
    float MinWL() const;
    float MaxWL() const;
    float Step() const;
    float Scale() const;
    ExportKind Kind() const;

    // Shows the table-name row for the two table kinds only.
    void KindChange();
    // Refuses a missing folder or table name; else closes with Ok.
    void OkBtnClick();

    TDirTreeFrame* Tree = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* OptionsPanel = nullptr;
    QLabel* TableFileLabel = nullptr;
    QLineEdit* TableFile = nullptr;
    QComboBox* KindBox = nullptr;
    QLineEdit* ShortWL = nullptr;
    QLineEdit* LongWL = nullptr;
    QLineEdit* StepEdit = nullptr;
    QLineEdit* ScaleEdit = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    bool TableKind() const;
};

} // namespace lumora::app
