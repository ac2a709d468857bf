#pragma once
// Ends the program right after its main window is first painted, so that start-up can be timed
// from outside as a whole process. Asked for with the command-line option
// --quit-after-first-paint or the environment variable LUMORA_QUIT_AFTER_FIRST_PAINT=1.
#include <QObject>
#include <QStringList>

class QWidget;

namespace lumora::app {

// Whether the arguments (the program's name first) or the environment ask for it.
bool QuitAfterFirstPaintWanted(const QStringList& arguments);

// Watches one window; after its first paint has been delivered, the event loop is told to end
// with status 0. Owned by the window it watches.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seen_ = false;
};

} // namespace lumora::app
