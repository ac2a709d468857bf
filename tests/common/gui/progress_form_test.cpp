/*
 * Tests TProgressForm's cancel action. The Cancel button is enabled only while an action is set,
 * and each action runs at most once, whether from the button, Escape, closing or ending the modal
 * loop. The box stays open after a cancel.
 */
#include "common/gui/progress_form.h"
#include "gtest_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using lumora::common::TProgressForm;

TEST(ProgressFormTest, CancelActionEnablesTheButtonAndRunsOnce) {
    TProgressForm box;
    EXPECT_EQ(box.windowTitle(), "Progress");
    EXPECT_FALSE(box.CancelBtn()->isEnabled());
    int calls = 0;
    box.SetOnCancel([&] { ++calls; });
    EXPECT_TRUE(box.CancelBtn()->isEnabled());
    box.show();
    // Two clicks and an Escape together run the action once, show "Cancelling..." and leave the
    // box open.
    QTest::mouseClick(box.CancelBtn(), Qt::LeftButton);
    QTest::mouseClick(box.CancelBtn(), Qt::LeftButton);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(box.Info()->text(), "Cancelling...");
    EXPECT_TRUE(box.isVisible());
    // An empty action disables the button.
    box.SetOnCancel({});
    EXPECT_FALSE(box.CancelBtn()->isEnabled());
    // Setting a new action allows another cancel, so Escape runs it again.
    box.SetOnCancel([&] { ++calls; });
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(box.isVisible());
}

TEST(ProgressFormTest, ClosingTheBoxRunsAPendingCancelAndEndsItsModalLoop) {
    TProgressForm box;
    int calls = 0;
    box.SetOnCancel([&] { ++calls; });
    // The zero-delay timer fires inside the modal loop, so the close both runs the pending action
    // and ends exec.
    QTimer::singleShot(0, &box, [&] { box.close(); });
    box.exec();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(box.isVisible());

    // Its user ending the loop also runs the still pending action first.
    box.SetOnCancel([&] { ++calls; });
    QTimer::singleShot(0, &box, [&] { box.done(QDialog::Accepted); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(calls, 2);
    // Once cancelled, closing does not call the action again.
    box.SetOnCancel([&] { ++calls; });
    QTimer::singleShot(0, &box, [&] {
        // The button has already run the action, so the following close does not run it a second
        // time.
        box.CancelBtnClick();
        box.close();
    });
    box.exec();
    EXPECT_EQ(calls, 3);
}
