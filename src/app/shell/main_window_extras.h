#pragma once
// Members of the main window that no control or code of the program uses: the channel-list
// builder, the painting of an unused speed button and the save dialog for grids. They are kept
// as free functions so that MainWindow stays a layout.
#include "common/paint/canvas.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumora::app {

// Builds the detector filter of every channel name (taking the second laser as its laser when
// the name has two) and keeps nothing.
void CreateChList(const QStringList& chList);

// A black ellipse outline 2 pixels thick in r and a black rectangle outline inset by 6 pixels.
void PaintRingAndSquare(common::Canvas& canvas, const QRectF& r);

// The save dialog for a grid as CSV ("Comma Separated" files): the chosen name, ".csv" added
// when it has no extension; nothing when the user cancels.
std::optional<QString> SaveGridFileName(const QString& startPath);

} // namespace lumora::app
