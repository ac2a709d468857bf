/*
 * Loads the Indigo chemistry library and its renderer at run time with dlopen, binds their entry
 * points into function pointers, and keeps everything in one process-wide state. LoadIndigo or
 * LoadIndigoFrom must run first; without a bound renderer, DrawSmiles only fills the bitmap white
 * and DrawSmilesSized does nothing. To draw, a SMILES text is read into a molecule, which is
 * rendered as PNG into an Indigo buffer and then decoded into the bitmap. Indigo's error callback
 * only records the latest message, and the callers show each failed SMILES text or refused setting
 * at most once per load.
 */
#include "spectra/gui/structure_pictures.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/gui/ui_services.h"
#include "common/paint/canvas.h"
#include "common/rounding.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <dlfcn.h>
#include <functional>

namespace lumora::spectra {

namespace {

using ErrorHandlerFn = void (*)(const char*, void*);

// The entry points in binding order; binding stops at the first one missing.
struct IndigoApi {
    const char* (*indigoVersion)() = nullptr;
    unsigned long long (*indigoAllocSessionId)() = nullptr;
    void (*indigoSetErrorHandler)(ErrorHandlerFn, void*) = nullptr;
    int (*indigoSetOption)(const char*, const char*) = nullptr;
    int (*indigoSetOptionBool)(const char*, int) = nullptr;
    int (*indigoSetOptionXY)(const char*, int, int) = nullptr;
    int (*indigoSetOptionColor)(const char*, float, float, float) = nullptr;
    int (*indigoReadString)(const char*) = nullptr;
    int (*indigoFree)(int) = nullptr;
    int (*indigoLoadMolecule)(int) = nullptr;
    int (*indigoLoadMoleculeFromString)(const char*) = nullptr;
    const char* (*indigoToString)(int) = nullptr;
    int (*indigoWriteBuffer)() = nullptr;
    int (*indigoToBuffer)(int, char**, int*) = nullptr;
    int (*indigoWriteFile)(const char*) = nullptr;
    int (*indigoRenderWriteHDC)(void*, int) = nullptr;
    int (*indigoRender)(int, int) = nullptr;
};

struct IndigoState {
    void* IndigoHandle = nullptr;
    void* RendererHandle = nullptr; // non-null exactly when every entry point is bound
    IndigoApi Api;
    QString LoadError;              // the loader's text for the latest failure
    QString LastIndigoError;        // the message of Indigo's latest failing call
    QSet<QString> Reported;         // SMILES texts whose failure was already shown
    QSet<QString> ReportedSettings; // messages of refused settings already shown
};

IndigoState& State() {
    static IndigoState state;
    return state;
}

QString TakeLoaderError() {
    const char* text = dlerror();
    // dlerror gives null when there is no error, which becomes an empty text; longer texts are cut
    // to 256 characters.
    return QString::fromLocal8Bit(text ? text : "").left(256);
}

template <typename Fn> bool Bind(void* library, const char* name, Fn& slot) {
    // Clears any earlier loader error, so that the text taken after a failed lookup belongs to
    // this name.
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) {
        State().LoadError = TakeLoaderError();
        return false;
    }
    slot = reinterpret_cast<Fn>(symbol);
    return true;
}

bool BindAll(void* indigo, void* renderer) {
    IndigoApi& a = State().Api;
    // The && chain stops at the first missing name and leaves its loader text in LoadError. Slots
    // bound before it stay filled, which is why LoadIndigoFrom resets Api on failure.
    return Bind(indigo, "indigoVersion", a.indigoVersion) &&
           Bind(indigo, "indigoAllocSessionId", a.indigoAllocSessionId) &&
           Bind(indigo, "indigoSetErrorHandler", a.indigoSetErrorHandler) &&
           Bind(indigo, "indigoSetOption", a.indigoSetOption) &&
           Bind(indigo, "indigoSetOptionBool", a.indigoSetOptionBool) &&
           Bind(indigo, "indigoSetOptionXY", a.indigoSetOptionXY) &&
           Bind(indigo, "indigoSetOptionColor", a.indigoSetOptionColor) &&
           Bind(indigo, "indigoReadString", a.indigoReadString) &&
           Bind(indigo, "indigoFree", a.indigoFree) &&
           Bind(indigo, "indigoLoadMolecule", a.indigoLoadMolecule) &&
           Bind(indigo, "indigoLoadMoleculeFromString", a.indigoLoadMoleculeFromString) &&
           Bind(indigo, "indigoToString", a.indigoToString) &&
           Bind(indigo, "indigoWriteBuffer", a.indigoWriteBuffer) &&
           Bind(indigo, "indigoToBuffer", a.indigoToBuffer) &&
           Bind(indigo, "indigoWriteFile", a.indigoWriteFile) &&
           Bind(renderer, "indigoRenderWriteHDC", a.indigoRenderWriteHDC) &&
           Bind(renderer, "indigoRender", a.indigoRender);
}

// Shows what Indigo said about a failed setting, once per message for the whole run: the
// handler only records it, as Indigo's own code is on the stack then.
void ReportSettingError() {
    IndigoState& s = State();
    const QString text = s.LastIndigoError;
    s.LastIndigoError.clear();
    // Clearing the text first means a setting that fails silently is never blamed for an earlier
    // message.
    if (text.isEmpty() || s.ReportedSettings.contains(text))
        return;
    s.ReportedSettings.insert(text);
    common::Ui().ShowMessage(text, common::MessageKind::Warning);
}

void SetRenderingOptions() {
    const IndigoApi& a = State().Api;
    // The handler is installed before any setting, so refused settings leave their message in
    // LastIndigoError.
    a.indigoSetErrorHandler(&IndigoErrorHandler, nullptr);
    const std::function<void()> settings[] = {
        [&] { a.indigoSetOption("ignore-stereochemistry-errors", "on"); },
        [&] { a.indigoSetOption("render-output-format", "png"); },
        [&] { a.indigoSetOptionBool("render-coloring", 1); },
        [&] { a.indigoSetOptionBool("render-highlight-color-enabled", 1); },
        [&] { a.indigoSetOptionColor("render-background-color", 255.0f, 255.0f, 255.0f); },
        [&] { a.indigoSetOptionXY("render-image-size", 300, 300); },
        [&] { a.indigoSetOptionXY("render-margins", 4, 4); },
    };
    // Each setting is checked right after its call, since the next failure would overwrite the
    // recorded message.
    for (const auto& setting : settings) {
        setting();
        ReportSettingError();
    }
}

// One message box per SMILES text for the whole run.
void ReportFailureOnce(const QString& smiles) {
    IndigoState& s = State();
    if (s.Reported.contains(smiles))
        return;
    s.Reported.insert(smiles);
    QString text = s.LastIndigoError;
    // Some failures leave no Indigo message, for example a render call that returns -1 without
    // calling the handler.
    if (text.isEmpty())
        text = QStringLiteral("Indigo could not draw the structure.");
    common::Ui().ShowMessage(QStringLiteral("%1\n%2").arg(text, smiles),
                             common::MessageKind::Warning);
}

void FillWhite(QImage& bitmap) {
    common::Canvas canvas(&bitmap);
    // Opaque white in ARGB. When the scene cannot begin, the bitmap is left as it was.
    canvas.Brush().Color = 0xFFFFFFFF;
    if (!canvas.BeginScene())
        return;
    canvas.FillRectSquare(QRectF(0, 0, bitmap.width(), bitmap.height()));
    canvas.EndScene();
}

} // namespace

void IndigoErrorHandler(const char* message, void* /*context*/) {
    try {
        // Converting the text may allocate and throw, which the catch below absorbs.
        State().LastIndigoError = common::FromAnsi(message ? message : "");
    } catch (...) {
        // Indigo's own code is on the stack: nothing may leave this handler.
    }
}

QString LastSystemErrorText() {
    return State().LoadError;
}

bool IndigoAvailable() {
    return State().RendererHandle != nullptr;
}

void LoadIndigoFrom(const QString& indigoLibrary, const QString& rendererLibrary) {
    IndigoState& s = State();
    // A new load forgets the old handles, API and already-reported messages, so messages are shown
    // again after a reload.
    s.IndigoHandle = nullptr;
    s.RendererHandle = nullptr;
    s.Api = IndigoApi{};
    s.Reported.clear();
    s.ReportedSettings.clear();
    s.LastIndigoError.clear();
    // The renderer resolves Indigo's symbols through the global namespace: load Indigo first.
    s.IndigoHandle = dlopen(QFile::encodeName(indigoLibrary).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!s.IndigoHandle) {
        s.LoadError = TakeLoaderError();
        // The message names the working directory and the library path, because a relative name is
        // resolved by the loader's search rules.
        common::Ui().ShowMessage(QDir::currentPath() + QLatin1Char(' ') + indigoLibrary +
                                     QLatin1Char(' ') + LastSystemErrorText(),
                                 common::MessageKind::Error);
        return;
    }
    // RTLD_NOW resolves every renderer symbol at load time, so a renderer that does not match
    // Indigo fails here and not later in a drawing call.
    void* renderer = dlopen(QFile::encodeName(rendererLibrary).constData(), RTLD_NOW);
    if (!renderer)
        s.LoadError = TakeLoaderError();
    if (renderer && BindAll(s.IndigoHandle, renderer)) {
        s.RendererHandle = renderer;
        SetRenderingOptions();
        return;
    }
    // No renderer or an entry missing: pictures stay off without a word.
    s.Api = IndigoApi{};
    if (renderer)
        dlclose(renderer);
    dlclose(s.IndigoHandle);
    s.IndigoHandle = nullptr;
}

void LoadIndigo() {
    LoadIndigoFrom(QStringLiteral("libindigo.so.0d"), QStringLiteral("libindigo-renderer.so.0d"));
}

bool RenderMoleculeToBitmap(int molecule, QImage& bitmap) {
    IndigoState& s = State();
    if (!s.RendererHandle)
        return false;
    const IndigoApi& a = s.Api;
    const int buffer = a.indigoWriteBuffer();
    // -1 is Indigo's failure value for a handle, and the same check is used for every call below.
    if (buffer == -1)
        return false;
    QByteArray png;
    char* bytes = nullptr;
    int size = 0;
    const bool rendered = a.indigoRender(molecule, buffer) != -1 &&
                          a.indigoToBuffer(buffer, &bytes, &size) != -1 && bytes && size > 0;
    if (rendered)
        png = QByteArray(bytes, size); // Indigo owns the bytes until the buffer is freed
    // The buffer is freed on both paths, after its bytes have been copied out.
    a.indigoFree(buffer);
    if (!rendered)
        return false;
    // The bytes are PNG because SetRenderingOptions chose that output format.
    const QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull()) {
        s.LastIndigoError = QStringLiteral("Indigo gave no readable picture.");
        return false;
    }
    // The bitmap takes the picture's own size, which follows the render-image-size option.
    bitmap = common::CreateBitmap(picture.width(), picture.height());
    common::Canvas(&bitmap).DrawBitmapAt(0, 0, picture);
    return true;
}

void DrawSmiles(const QString& smiles, QImage& bitmap) {
    IndigoState& s = State();
    const QString trimmed = common::TrimControl(smiles);
    const QByteArray text = common::ToAnsi(trimmed);
    // An empty text after trimming and conversion is drawn as a blank white bitmap, with no
    // message.
    if (!s.RendererHandle || text.isEmpty()) {
        FillWhite(bitmap);
        return;
    }
    const IndigoApi& a = s.Api;
    // Cleared so that a message left by an earlier call is not reported for this SMILES text.
    s.LastIndigoError.clear();
    bool drawn = false;
    const int reader = a.indigoReadString(text.constData());
    if (reader != -1) {
        const int molecule = a.indigoLoadMolecule(reader);
        if (molecule != -1)
            drawn = RenderMoleculeToBitmap(molecule, bitmap);
        // The reader is freed whether or not a molecule was loaded; the molecule is freed only
        // when one exists.
        a.indigoFree(reader);
        if (molecule != -1)
            a.indigoFree(molecule);
    }
    if (!drawn)
        ReportFailureOnce(trimmed);
}

void DrawSmilesSized(const QString& smiles, QImage& bitmap, float width, float height) {
    // Sizes below 14 in either direction are ignored, and the bitmap is left unchanged.
    if (!State().RendererHandle || width < 14 || height < 14)
        return;
    State().LastIndigoError.clear();
    // The option stays set, so later plain DrawSmiles calls render at this size as well.
    State().Api.indigoSetOptionXY("render-image-size", common::Round(width), common::Round(height));
    ReportSettingError();
    DrawSmiles(smiles, bitmap);
}

} // namespace lumora::spectra
