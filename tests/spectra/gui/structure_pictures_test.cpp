/*
 * These tests draw chemical structures from SMILES text through the Indigo libraries, which are
 * loaded at run time. The fixture records UI calls so that error messages can be counted.
 * LoadInstalled opens both installed libraries and binds the module to them, and REQUIRE_INDIGO
 * skips the test when they are missing. The module keeps state between calls and between tests:
 * the bound libraries, the picture size set by DrawSmilesSized and the failures already reported.
 * Tests that bind other libraries therefore rebind the installed ones before they end. Bitmaps
 * prefilled by Marked show whether a call left the image untouched.
 */
#include "spectra/gui/structure_pictures.h"

#include "common/delimited_text.h"
#include "common/gui/ui_services.h"
#include "gtest_qt.h"
#include "support/env_guard.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>

using namespace lumora;
using lumora::common::RecordingUiServices;

namespace {

// A SMILES text known to be valid, used as a non-trivial molecule.
const char* kFluorescein = "C1=CC=C2C(=C1)C(=O)OC23C4=C(C=C(C=C4)O)OC5=C3C=CC(=C5)O";

bool LibraryPresent(const char* name) {
    // RTLD_NOW resolves every symbol when the library opens, so a library whose dependencies
    // cannot be resolved also counts as absent.
    void* h = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    return h != nullptr; // kept open: the module loads the same library next
}

// Counts pixels whose grey level is below the threshold: 128 picks out black lines, and 250 also
// counts thin grey ones.
int CountDarkPixels(const QImage& image, int below = 128) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < below)
                ++dark;
    return dark;
}

// Requires exact opaque white 0xFFFFFFFF, so a transparent or off-white pixel fails.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xFFFFFFFFu)
                return false;
    return true;
}

QImage Marked(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // An opaque colour that is not white, so either a drawing or a white fill changes it;
    // comparing with a fresh Marked image of the same size proves nothing was touched.
    image.fill(0xFF112233u);
    return image;
}

class StructurePictures : public ::testing::Test {
protected:
    void SetUp() override {
        auto services = std::make_unique<RecordingUiServices>();
        ui_ = services.get();
        previous_ = common::SetUiServices(std::move(services));
    }
    void TearDown() override { common::SetUiServices(std::move(previous_)); }
    // Binds the installed Indigo; false (the test then skips) only when it is not installed.
    bool LoadInstalled() {
        if (!LibraryPresent("libindigo.so.0d") || !LibraryPresent("libindigo-renderer.so.0d"))
            return false;
        spectra::LoadIndigo();
        return true;
    }
    RecordingUiServices* ui_ = nullptr;
    std::unique_ptr<common::UiServices> previous_;
};

// Must be the first statement of a test: GTEST_SKIP returns from the test body, so nothing after
// it runs.
#define REQUIRE_INDIGO()                                                                           \
    if (!LoadInstalled())                                                                          \
    GTEST_SKIP() << "Indigo is not installed (libindigo.so.0d / libindigo-renderer.so.0d, "        \
                    "Debian package libindigo0d)"

TEST_F(StructurePictures, KnownSmilesGivesAPicture) {
    REQUIRE_INDIGO();
    ASSERT_TRUE(spectra::IndigoAvailable());
    // Loading the installed libraries shows no message.
    EXPECT_TRUE(ui_->Calls().empty());
    QImage bitmap = Marked(5, 5);
    spectra::DrawSmiles(QString::fromLatin1(kFluorescein), bitmap);
    EXPECT_EQ(bitmap.size(), QSize(300, 300)); // the size set at load, whatever it was before
    EXPECT_GT(CountDarkPixels(bitmap), 200);
    EXPECT_EQ(bitmap.pixel(1, 1), 0xFFFFFFFFu); // white background
    EXPECT_TRUE(ui_->Calls().empty());
}

TEST_F(StructurePictures, SizesAreRoundedAndStayInForce) {
    REQUIRE_INDIGO();
    QImage bitmap;
    // Both sides come out as 100 here, and DrawSmiles below reuses the last size given, 200x150.
    spectra::DrawSmilesSized("CCO", bitmap, 99.5f, 100.5f);
    EXPECT_EQ(bitmap.size(), QSize(100, 100));
    spectra::DrawSmilesSized("CCO", bitmap, 200, 150);
    EXPECT_EQ(bitmap.size(), QSize(200, 150));
    spectra::DrawSmiles("c1ccccc1", bitmap);
    EXPECT_EQ(bitmap.size(), QSize(200, 150));
}

TEST_F(StructurePictures, TooSmallASideDrawsNothing) {
    REQUIRE_INDIGO();
    QImage bitmap = Marked(40, 40);
    // 13.9 pixels on either side draws nothing and keeps the old image, while 14x14 draws.
    spectra::DrawSmilesSized("CCO", bitmap, 13.9f, 100);
    spectra::DrawSmilesSized("CCO", bitmap, 100, 13.9f);
    EXPECT_EQ(bitmap, Marked(40, 40));
    spectra::DrawSmilesSized("CCO", bitmap, 14, 14);
    EXPECT_EQ(bitmap.size(), QSize(14, 14));
}

TEST_F(StructurePictures, BlankSmilesFillsWhite) {
    REQUIRE_INDIGO();
    QImage bitmap = Marked(30, 20);
    // Text made only of whitespace turns the bitmap white at its own size and shows no message.
    spectra::DrawSmiles(" \t ", bitmap);
    EXPECT_EQ(bitmap.size(), QSize(30, 20));
    EXPECT_TRUE(AllWhite(bitmap));
    EXPECT_TRUE(ui_->Calls().empty());
}

TEST_F(StructurePictures, BadSmilesDrawsNothingAndIsReportedOnce) {
    REQUIRE_INDIGO();
    QImage bitmap = Marked(50, 50);
    // The same invalid text is drawn three times at different widths: the bitmap stays untouched
    // and only the first failure is shown.
    for (int resize = 0; resize < 3; ++resize)
        spectra::DrawSmilesSized("C1CC(=O", bitmap, 120 + resize, 120);
    EXPECT_EQ(bitmap, Marked(50, 50));
    ASSERT_EQ(ui_->Calls().size(), 1u);
    EXPECT_EQ(ui_->Calls()[0].name, "ShowMessage");
    EXPECT_TRUE(ui_->Calls()[0].args.value(0).contains("C1CC(=O"));
    // Another bad text is its own first failure; a good one afterwards draws.
    spectra::DrawSmilesSized("XYZ((", bitmap, 120, 120);
    EXPECT_EQ(ui_->Calls().size(), 2u);
    spectra::DrawSmilesSized("CCO", bitmap, 120, 120);
    EXPECT_EQ(bitmap.size(), QSize(120, 120));
    EXPECT_EQ(ui_->Calls().size(), 2u);
}

TEST_F(StructurePictures, MissingIndigoIsReportedOnceAndPicturesStayOff) {
    // A main library that cannot be loaded is reported in one message that starts with the current
    // folder and the library name; the system error text is kept and is at most 256 characters
    // long.
    spectra::LoadIndigoFrom("libindigo-not-installed.so.0d", "libindigo-renderer.so.0d");
    EXPECT_FALSE(spectra::IndigoAvailable());
    ASSERT_EQ(ui_->Calls().size(), 1u);
    const QString text = ui_->Calls()[0].args.value(0);
    EXPECT_TRUE(text.startsWith(QDir::currentPath() + " libindigo-not-installed.so.0d "));
    EXPECT_FALSE(spectra::LastSystemErrorText().isEmpty());
    EXPECT_LE(spectra::LastSystemErrorText().size(), 256);

    QImage bitmap = Marked(20, 20);
    spectra::DrawSmilesSized("CCO", bitmap, 100, 100); // off: untouched
    EXPECT_EQ(bitmap, Marked(20, 20));
    spectra::DrawSmiles("CCO", bitmap); // off: white
    EXPECT_TRUE(AllWhite(bitmap));
    EXPECT_EQ(ui_->Calls().size(), 1u);
    LoadInstalled(); // leave the module as start-up would
}

#ifdef LUMORA_FAKE_INDIGO
TEST_F(StructurePictures, RefusedSettingsAreShownOnce) {
    // Runs only when the fake library is built; FAKE_INDIGO_REFUSE lists the settings the fake
    // rejects.
    EnvGuard env;
    env.Set("FAKE_INDIGO_REFUSE", "render-coloring,render-margins");
    spectra::LoadIndigoFrom(LUMORA_FAKE_INDIGO, LUMORA_FAKE_INDIGO);
    ASSERT_TRUE(spectra::IndigoAvailable());
    ASSERT_EQ(ui_->Calls().size(), 2u); // the start-up settings, each shown
    EXPECT_EQ(ui_->Calls()[0].name, "ShowMessage");
    EXPECT_TRUE(ui_->Calls()[0].args.value(0).contains("render-coloring"));
    EXPECT_TRUE(ui_->Calls()[1].args.value(0).contains("render-margins"));
    // A refused picture size: shown once, however often the picture is drawn.
    env.Set("FAKE_INDIGO_REFUSE", "render-image-size");
    QImage bitmap = Marked(20, 20);
    spectra::DrawSmilesSized("CCO", bitmap, 100, 100);
    spectra::DrawSmilesSized("CCO", bitmap, 120, 100);
    QStringList sizeMessages;
    for (const auto& call : ui_->Calls())
        if (call.args.value(0).contains("render-image-size"))
            sizeMessages << call.args.value(0);
    EXPECT_EQ(sizeMessages.size(), 1);
    env.Set("FAKE_INDIGO_REFUSE", "");
    LoadInstalled(); // leave the module as start-up would
}
#endif

// Unlike a missing main library, a missing or unusable renderer turns pictures off without any
// message.
TEST_F(StructurePictures, MissingRendererTurnsPicturesOffSilently) {
    REQUIRE_INDIGO();
    spectra::LoadIndigoFrom("libindigo.so.0d", "libindigo-renderer-not-installed.so.0d");
    EXPECT_FALSE(spectra::IndigoAvailable());
    EXPECT_TRUE(ui_->Calls().empty());
    // A library that lacks the entry points (here: the C library) counts the same.
    spectra::LoadIndigoFrom("libindigo.so.0d", "libc.so.6");
    EXPECT_FALSE(spectra::IndigoAvailable());
    EXPECT_TRUE(ui_->Calls().empty());
    LoadInstalled();
    EXPECT_TRUE(spectra::IndigoAvailable());
}

} // namespace

namespace {

TEST_F(StructurePictures, EveryShippedStructureDraws) {
    REQUIRE_INDIGO();
    QFile file(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/DyeSmiles.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 30);
    for (int i = 1; i < lines.size(); ++i) {
        // The quote character keeps commas inside quoted fields; the SMILES text is the seventh
        // field and the name is the first.
        const QStringList fields = common::FromDelimitedText(lines[i], u',', u'"', true);
        ASSERT_EQ(fields.size(), 7) << lines[i].toStdString();
        QImage bitmap;
        spectra::DrawSmilesSized(fields[6], bitmap, 200, 200);
        EXPECT_EQ(bitmap.size(), QSize(200, 200)) << fields[0].toStdString();
        // Large molecules are drawn small, in thin grey lines: count every pixel drawn.
        EXPECT_GT(CountDarkPixels(bitmap, 250), 200) << fields[0].toStdString();
    }
    EXPECT_TRUE(ui_->Calls().empty());
}

} // namespace
