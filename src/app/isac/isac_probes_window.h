#pragma once
// The ISAC probe tag dictionary window: up to three tables of the dictionary side by side, each
// under its title. The file is read again every time the window is shown; the program never
// writes it.
#include <QWidget>
#include <array>

class QLabel;
class QSplitter;
class QTableView;

namespace lumora::app {

class TProbeSectionModel;

class TISACProbes : public QWidget {
    Q_OBJECT
public:
    explicit TISACProbes(QWidget* parent = nullptr);

    // The data folder's ISAC/ProbeTagDictionary.json; empty without a data folder.
    static QString DictionaryFile();
    // Reads the file into the labels and grids: each section that reads fills its label and
    // grid; the others stay as they were. A file that cannot be read, or a section or row that
    // is not an object, is reported in a message box.
    void LoadProbeTagDictionary(const QString& fileName);

    QLabel* Label(int i) const { return labels_[size_t(i)]; }
    QTableView* Grid(int i) const { return grids_[size_t(i)]; }
    TProbeSectionModel* Model(int i) const { return models_[size_t(i)]; }
    QSplitter* Splitter() const { return splitter_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSplitter* splitter_ = nullptr;
    std::array<QLabel*, 3> labels_{};
    std::array<QTableView*, 3> grids_{};
    std::array<TProbeSectionModel*, 3> models_{};
};

} // namespace lumora::app
