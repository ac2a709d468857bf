#pragma once
// The program's commands, bound in one place: one QAction per command with its caption, hint,
// shortcut and enabled state, made from one table. The top bar and the side panel show them as
// buttons (CommandButton); a window adds a command's behaviour with Bind, never by reaching into
// the layout. Main thread only.
#include <QAction>
#include <QObject>
#include <QPushButton>
#include <functional>
#include <map>

namespace lumora::app {

enum class Command {
    OpenDb,
    SaveDb,
    EditDye,
    EditPanel,
    AddWavelength,
    DeleteWavelength,
    AddSubset,
    DeleteSubset,
    NewDb,
    UpdateDb,
    TestData,
    IsacDictionary,
    CheckForUpdate,
    UnitedSpectrum,
    ReadSvg,
    Help,
    SelectColors,
    Training,
    Export,
};

class CommandSet : public QObject {
    Q_OBJECT
public:
    explicit CommandSet(QObject* parent = nullptr);

    QAction* Action(Command command) const { return actions_.at(command); }
    // The command's behaviour; replaces an earlier one. Without one the command does nothing.
    // An exception it throws is shown as an error message (common::ReportErrors).
    void Bind(Command command, std::function<void()> handler);
    void SetEnabled(Command command, bool enabled) { Action(command)->setEnabled(enabled); }
    // Every action, so that a window can make their shortcuts work (QWidget::addActions).
    QList<QAction*> Actions() const;

private:
    std::map<Command, QAction*> actions_;
    std::map<Command, QMetaObject::Connection> bound_;
};

// A push button that shows an action (caption, hint, enabled state) and triggers it when
// clicked; named objectName so that its place in the layout keeps its old name.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(QAction* action, const QString& objectName, QWidget* parent);

private:
    void Sync();
    QAction* action_;
};

} // namespace lumora::app
