#pragma once
// Chemical structure pictures of dyes drawn from their SMILES text by the Indigo toolkit, bound
// at run time: libindigo.so.0d (with its symbols made global) and then libindigo-renderer.so.0d.
// When a library or one of the entry points is missing, pictures are simply off and the rest of
// the program works: a missing Indigo library is reported once at start-up, a missing renderer
// or entry point silently.
//
// Every Indigo result is checked: a SMILES text that Indigo cannot read, or a molecule it cannot
// render, leaves the bitmap untouched and is reported in one message box the first time only,
// however often the same text is drawn again (the picture is redrawn on every resize).
//
// Main thread only, like the windows that show the pictures.
#include <QImage>
#include <QString>

namespace lumora::spectra {

// Binds the libraries and sets the rendering options (PNG, colouring, white background,
// 300 x 300 pixels, margins 4 x 4). Start-up calls it once; the libraries then stay loaded.
void LoadIndigo();
// True when every entry point is bound: structure pictures are on.
bool IndigoAvailable();

// Draws the structure into bitmap at the current picture size; the bitmap takes the size of the
// rendered picture. A blank text, or pictures being off, fill the bitmap white instead.
void DrawSmiles(const QString& smiles, QImage& bitmap);
// Sets the picture size (rounded, halves to even; it stays in force for later drawings), then
// draws. Nothing happens when pictures are off or a side is below 14.
void DrawSmilesSized(const QString& smiles, QImage& bitmap, float width, float height);
// Renders one Indigo object and copies the picture into bitmap; false (bitmap untouched) when
// Indigo fails or gives no readable picture.
bool RenderMoleculeToBitmap(int molecule, QImage& bitmap);

// The handler Indigo calls instead of raising its errors: keeps the message for the failing
// call's caller. Never throws.
void IndigoErrorHandler(const char* message, void* context);
// The loader's text for the latest failure to load or bind a library, at most 256 characters.
QString LastSystemErrorText();

// For tests: binds the given library files instead of the installed ones, as LoadIndigo does,
// and forgets which failures were already reported.
void LoadIndigoFrom(const QString& indigoLibrary, const QString& rendererLibrary);

} // namespace lumora::spectra
