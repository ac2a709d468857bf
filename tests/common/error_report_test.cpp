// Errors of user actions shown where they happen: what ReportErrors shows for each kind of
// failure, and a Guarded handler connected to a widget's signal, which shows the error itself so
// that nothing passes back through Qt's event delivery (this suite runs on a plain QApplication,
// whose notify catches nothing).
#include "common/error.h"
#include "common/gui/error_report.h"
#include "support/recording_ui_scope.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <stdexcept>

using lumora::common::Guarded;
using lumora::common::RecordingUiServices;
using lumora::common::ReportErrors;

namespace {

using Call = RecordingUiServices::Call;

// One kind of failure: a name for the test, a function that throws, and the text the message box
// must show.
struct FailureCase {
    const char* name;
    std::function<void()> fail;
    QString shown;
};

// Lets gtest print a case by its name instead of the bytes of the std::function.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportErrorsTest : public ::testing::TestWithParam<FailureCase> {
protected:
    // Records the UI calls made during the test, so shown messages can be compared without opening
    // boxes.
    lumora::support::RecordingUiScope ui;
};

TEST_P(ReportErrorsTest, ShowsTheErrorOnceAndGoesNoFurther) {
    bool after = false;
    bool finished = true;
    // ReportErrors catches the failure itself, so nothing escapes, and it returns false; after
    // stays false because the work stops at the throw.
    EXPECT_NO_THROW(finished = ReportErrors([&] {
                        GetParam().fail();
                        after = true;
                    }));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(after);
    // Exactly one ShowMessage call is expected, with the message text and the caption Error.
    EXPECT_EQ(ui->Calls(), (std::vector<Call>{{"ShowMessage", {GetParam().shown, "Error"}}}));
}

// The cases cover a lumora::Error, a non-ASCII message that must reach the box unchanged, standard
// exceptions shown by their text, and a thrown int, which carries no text and shows "Unknown
// error".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReportErrorsTest,
    ::testing::Values(
        FailureCase{"OurError", [] { throw lumora::Error("Cannot open file \"a.csv\""); },
                    "Cannot open file \"a.csv\""},
        FailureCase{"NonAsciiMessage", [] { throw lumora::Error(QString::fromUtf8("Größe µm")); },
                    QString::fromUtf8("Größe µm")},
        FailureCase{"StandardException", [] { throw std::out_of_range("index 7"); }, "index 7"},
        FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        FailureCase{"NotAnException", [] { throw 42; }, "Unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportErrors, WorkThatSucceedsShowsNothing) {
    lumora::support::RecordingUiScope ui;
    int runs = 0;
    // On success ReportErrors returns true, runs the work exactly once and shows nothing.
    EXPECT_TRUE(ReportErrors([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ui->Calls().empty());
}

TEST(Guarded, AButtonWhoseHandlerFailsShowsTheErrorAndStaysUsable) {
    lumora::support::RecordingUiScope ui;
    QPushButton button("Save");
    int clicks = 0;
    // Guarded wraps the handler so that a throw during the clicked signal is shown right there and
    // never unwinds into Qt's event delivery.
    QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
        if (++clicks == 1)
            throw lumora::Error("Cannot create file \"x\"");
    }));
    button.show();
    // The click must reach a shown window to travel through the event loop.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Through the event loop's delivery, as a user's click arrives.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(ui->Calls(),
              (std::vector<Call>{{"ShowMessage", {"Cannot create file \"x\"", "Error"}}}));
    // The button still works: the next click runs the handler and shows nothing.
    ui->ClearCalls();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(ui->Calls().empty());
    // The failed click leaves the button enabled and not held down.
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(button.isDown());
}

// A form's handlers, connected as member functions.
struct Form {
    void Take(int value) { taken.push_back(value); }
    void Refuse() { throw lumora::Error("Refused"); }
    std::vector<int> taken;
};

TEST(Guarded, AMemberFunctionGetsTheArgumentsItTakesAndItsErrorIsShown) {
    lumora::support::RecordingUiScope ui;
    QSpinBox box;
    Form form;
    // Guarded also takes an object and a member function. Both handlers are connected to the same
    // signal, so each setValue runs Take and then Refuse, and Refuse's error is shown once per
    // change.
    QObject::connect(&box, &QSpinBox::valueChanged, &box, Guarded(&form, &Form::Take));
    QObject::connect(&box, &QSpinBox::valueChanged, &box, Guarded(&form, &Form::Refuse));
    box.setValue(3);
    box.setValue(4);
    // Take still receives every value, although Refuse fails on the same signal.
    EXPECT_EQ(form.taken, (std::vector<int>{3, 4}));
    EXPECT_EQ(ui->Calls(), (std::vector<Call>{{"ShowMessage", {"Refused", "Error"}},
                                              {"ShowMessage", {"Refused", "Error"}}}));
}

TEST(Guarded, PassesTheSignalsArgumentsTheHandlerTakes) {
    lumora::support::RecordingUiScope ui;
    QSpinBox box;
    box.setRange(0, 100);
    std::vector<int> values;
    int bare = 0;
    QObject::connect(&box, &QSpinBox::valueChanged, &box,
                     Guarded([&](int value) { values.push_back(value); }));
    // A handler that takes no arguments connects too: Guarded passes only the arguments the
    // handler takes.
    QObject::connect(&box, &QSpinBox::valueChanged, &box, Guarded([&] { ++bare; }));
    QObject::connect(&box, &QSpinBox::valueChanged, &box, Guarded([](int value) {
        if (value > 50)
            throw std::runtime_error("too many");
    }));
    // 7 passes the check and 70 throws, so exactly one message is shown.
    box.setValue(7);
    box.setValue(70);
    EXPECT_EQ(values, (std::vector<int>{7, 70}));
    EXPECT_EQ(bare, 2);
    EXPECT_EQ(ui->Calls(), (std::vector<Call>{{"ShowMessage", {"too many", "Error"}}}));
}

} // namespace
