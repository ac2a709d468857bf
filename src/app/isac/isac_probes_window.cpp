/*
 * Builds a window of three side-by-side panes, each a title label over a read-only table view with
 * its own section model, and fills them from the probe tag dictionary file. Each show that the
 * program asks for triggers LoadProbeTagDictionary, so the file is read again every time. A read
 * that throws leaves every pane as it was and shows the message. A dictionary that loads with an
 * error text still fills the panes it can, and the error is shown afterwards.
 */
#include "app/isac/isac_probes_window.h"

#include "app/services/probe_dictionary.h"
#include "app/services/probe_section_model.h"
#include "common/error.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace lumora::app {

TISACProbes::TISACProbes(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("ISAC Probe Tag Dictionary"));
    // An open dictionary must not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The 1402-pixel width here is the total that the splitter sizes below share out.
    resize(1402, 617);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setHandleWidth(8);
    // Keeps every pane at least 20 pixels wide, so none of the three tables can be dragged out of
    // sight.
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);
    for (size_t i = 0; i < 3; ++i) {
        auto* pane = new QWidget(splitter_);
        pane->setMinimumWidth(20);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        labels_[i] = new QLabel(QStringLiteral("Label%1").arg(i + 1), pane);
        labels_[i]->setAlignment(Qt::AlignCenter);
        paneLayout->addWidget(labels_[i]);
        grids_[i] = new QTableView(pane);
        models_[i] = new TProbeSectionModel(grids_[i]);
        grids_[i]->setModel(models_[i]);
        grids_[i]->horizontalHeader()->setDefaultSectionSize(100);
        // Rows are six pixels taller than a line of the view's font.
        grids_[i]->verticalHeader()->setDefaultSectionSize(grids_[i]->fontMetrics().height() + 6);
        grids_[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        grids_[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        paneLayout->addWidget(grids_[i], 1);
        splitter_->addWidget(pane);
    }
    // The third pane gets what remains after two 8-pixel handles: 1402 - 633 - 329 - 16 = 424.
    splitter_->setSizes({633, 329, 1402 - 633 - 329 - 2 * 8});
}

QString TISACProbes::DictionaryFile() {
    // Without a data folder there is no file to read (never a path relative to the working
    // folder).
    const QString data = common::Folders().DataDir;
    return data.isEmpty() ? QString() : data + QStringLiteral("ISAC/ProbeTagDictionary.json");
}

void TISACProbes::LoadProbeTagDictionary(const QString& fileName) {
    ProbeTagDictionary dictionary;
    try {
        // Passes the pane count. A throw ends the load here, before any label or grid changes.
        dictionary = LoadProbeTagDictionaryFile(fileName, 3);
    } catch (const Error& e) {
        common::Ui().ShowMessage(e.message(), common::MessageKind::Error);
        return;
    }
    // Bounded by both the sections read and the three panes. Extra sections are ignored, and panes
    // past the last section keep their old contents.
    for (size_t i = 0; i < dictionary.sections.size() && i < 3; ++i) {
        const ProbeSection& section = dictionary.sections[i];
        labels_[i]->setText(section.title);
        // A section without a table changes only the title. Its grid keeps whatever it showed
        // before.
        if (section.hasTable) {
            models_[i]->SetSection(section);
            // Widths are reset after SetSection, once the model reports the new section's column
            // count.
            for (int c = 0; c < models_[i]->columnCount(); ++c)
                grids_[i]->setColumnWidth(c, 100);
        }
    }
    // Reported after filling, so the sections that did read are already visible behind the
    // message.
    if (!dictionary.error.isEmpty())
        common::Ui().ShowMessage(dictionary.error, common::MessageKind::Error);
}

void TISACProbes::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // Only a show the program requests rereads the file.
    if (!event->spontaneous())
        LoadProbeTagDictionary(DictionaryFile());
}

} // namespace lumora::app
