// The dye-information panel on its own, following a window state: it shows the one checked dye
// and empties itself when none or several are checked.
#include "app/panels/dye_info_panel.h"
#include "app/state/app_state.h"
#include "support/find_child.h"
#include "support/synthetic_dye.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace lumora;

namespace {

// Finds the label by its object name and returns only its text.
QString ShownName(const app::DyeInfoPanel& panel) {
    return support::Child<QLabel>(panel, "DyeName").text();
}

// All three dyes get the same curves, so only their names tell them apart. Rows 0, 1 and 2 are
// Red, Green and Blue, which is the order the tests rely on.
std::unique_ptr<spectra::TLumoraList> ThreeDyes() {
    auto library = std::make_unique<spectra::TLumoraList>();
    for (const char* name : {"Red", "Green", "Blue"})
        library->Add(support::SyntheticDye(QString::fromLatin1(name),
                                           support::GaussianCurve(400, 600, 500, 20),
                                           support::GaussianCurve(450, 650, 550, 20)));
    return library;
}

// Clears every check before setting the given rows, so each call states the whole checked set. The
// panel learns of the change only through NotifyCheckedChanged.
void Check(app::AppState& state, std::initializer_list<int> rows) {
    spectra::TLumoraList& library = *state.Library();
    for (int i = 0; i < library.Count(); ++i)
        library[i].Checked = false;
    for (int row : rows)
        library[row].Checked = true;
    state.NotifyCheckedChanged();
}

} // namespace

TEST(DyeInfoPanelFollow, ShowsTheDyeOnlyWhileExactlyOneIsChecked) {
    app::AppState state;
    app::DyeInfoPanel panel;
    panel.Follow(state);
    state.SetLibrary(ThreeDyes());

    Check(state, {1});
    EXPECT_EQ(ShownName(panel), "Green");
    Check(state, {1, 2});
    EXPECT_EQ(ShownName(panel), ""); // several: no single dye
    Check(state, {2});
    EXPECT_EQ(ShownName(panel), "Blue");
    Check(state, {});
    EXPECT_EQ(ShownName(panel), "");
}

// With the library gone, a checked-changed notice leaves the last shown name in place rather than
// clearing it.
TEST(DyeInfoPanelFollow, WithoutALibraryItKeepsWhatItShows) {
    app::AppState state;
    app::DyeInfoPanel panel;
    panel.Follow(state);
    state.SetLibrary(ThreeDyes());
    Check(state, {0});
    ASSERT_EQ(ShownName(panel), "Red");

    state.SetLibrary(nullptr);
    state.NotifyCheckedChanged();
    EXPECT_EQ(ShownName(panel), "Red");
}

// Writing Checked directly does not update the panel; only the notice does.
TEST(DyeInfoPanelFollow, ChecksChangedWithoutTheStateSayingSoShowNothingNew) {
    app::AppState state;
    app::DyeInfoPanel panel;
    panel.Follow(state);
    state.SetLibrary(ThreeDyes());
    Check(state, {0});
    (*state.Library())[0].Checked = false;
    (*state.Library())[2].Checked = true;
    EXPECT_EQ(ShownName(panel), "Red");
    state.NotifyCheckedChanged();
    EXPECT_EQ(ShownName(panel), "Blue");
}
