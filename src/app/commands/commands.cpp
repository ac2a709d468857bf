/*
 * Turns a fixed table of commands into one QAction each, owned by the CommandSet and kept in a map
 * by Command. A window then attaches behaviour with Bind, which stores the connection per command
 * so that a later handler replaces the earlier one, and runs every handler inside
 * common::ReportErrors. CommandButton mirrors an action as a push button, refreshing itself on the
 * action's changed signal and triggering the action on click.
 */
#include "app/commands/commands.h"

#include "common/gui/error_report.h"

namespace lumora::app {

namespace {

// One table row per command. Every row shown leaves the shortcut empty.
struct CommandRow {
    Command command;
    const char* caption;
    const char* hint;
    QKeySequence shortcut;
};

// Each Command appears here exactly once, all 19 of them. Action() uses map::at, so a command
// without a row would throw std::out_of_range, and a second row for the same command would replace
// the first in the map.
const CommandRow kCommands[] = {
    {Command::OpenDb, "Open DB", "Open a spectrum database file", {}},
    {Command::SaveDb, "Save DB", "Save the database to a file", {}},
    {Command::EditDye, "Edit", "Edit the selected dye - its names, synonyms and spectra", {}},
    {Command::EditPanel, "Edit Panel", "Open the panel editor", {}},
    {Command::AddWavelength,
     "Add WL",
     "Add Excitention Wave Length. Enter the wavelength in nm in the box to the left of this "
     "button.",
     {}},
    {Command::DeleteWavelength, "Del WL", "Delete Excitation Wave Length", {}},
    {Command::AddSubset, "Add Set", "Save the checked dyes as a named subset", {}},
    {Command::DeleteSubset, "Del Set", "", {}},
    {Command::NewDb, "New Db", "Create Database from Directory of files of spectra", {}},
    {Command::UpdateDb, "Update DB", "Merge new or changed spectra into the database", {}},
    {Command::TestData, "Test", "Generate Fake Data Set Using Selected Dyes", {}},
    {Command::IsacDictionary, "ISAC Dict.", "Open the ISAC probe dictionary", {}},
    {Command::CheckForUpdate, "<>", "Check For Update", {}},
    {Command::UnitedSpectrum, "United Spectrum", "The average temperature in a hospital", {}},
    {Command::ReadSvg, "Read SVG", "Import spectra from Highcharts SVG files", {}},
    {Command::Help, "Help", "Open the Lumora User Manual", {}},
    {Command::SelectColors,
     "Select Colors",
     "Pick that many dyes whose spectra are the best separated on this instrument",
     {}},
    {Command::Training,
     "Training",
     "Train a device function - synthetic spectra for a device of the spectrum collection - and "
     "add it to My Devs",
     {}},
    {Command::Export, "Export", "Export the dye table or the selected spectra to a file", {}},
};

} // namespace

CommandSet::CommandSet(QObject* parent) : QObject(parent) {
    for (const CommandRow& row : kCommands) {
        // The actions are children of this object, so they live as long as the CommandSet.
        // Captions and hints are read as Latin-1.
        auto* action = new QAction(QString::fromLatin1(row.caption), this);
        action->setToolTip(QString::fromLatin1(row.hint));
        action->setShortcut(row.shortcut);
        // WindowShortcut limits a shortcut to the window that holds the action (see Actions).
        action->setShortcutContext(Qt::WindowShortcut);
        actions_[row.command] = action;
    }
}

void CommandSet::Bind(Command command, std::function<void()> handler) {
    // Action throws for a command that has no action, before anything is connected.
    QAction* action = Action(command);
    // The previous handler is disconnected first, so a second Bind replaces the handler instead of
    // adding another.
    if (auto it = bound_.find(command); it != bound_.end())
        disconnect(it->second);
    // Every command shows its own error: none passes back through Qt's event delivery.
    bound_[command] = connect(action, &QAction::triggered, this, [h = std::move(handler)] {
        // An empty std::function is accepted and turns the command into a no-op.
        if (h)
            common::ReportErrors(h);
    });
}

// The list follows the enum order, because std::map keeps its keys sorted.
QList<QAction*> CommandSet::Actions() const {
    QList<QAction*> list;
    for (const auto& [command, action] : actions_)
        list << action;
    return list;
}

CommandButton::CommandButton(QAction* action, const QString& objectName, QWidget* parent)
    : QPushButton(parent), action_(action) {
    setObjectName(objectName);
    // TabFocus keeps a mouse click from taking focus away from the widget the user was in.
    setFocusPolicy(Qt::TabFocus);
    // Sync runs once to take the current state, then again on every change of the action.
    Sync();
    connect(action_, &QAction::changed, this, &CommandButton::Sync);
    // A click goes through QAction::trigger, so the handler attached with Bind runs and a disabled
    // action does nothing.
    connect(this, &QPushButton::clicked, action_, &QAction::trigger);
}

void CommandButton::Sync() {
    setText(action_->text());
    // A hint the action has not been given would be its caption: show none then.
    setToolTip(action_->toolTip() == action_->text() ? QString() : action_->toolTip());
    setEnabled(action_->isEnabled());
}

} // namespace lumora::app
