// In the test guest, against the real daemon: the user raises the hold range, turns on the
// console beep on touch, chooses "Right Screen", presses Apply, then clears the linearization
// (which makes the daemon write its parameter file). The guest script checks the files and
// the touches that follow.
#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "UtilityFixture.h"
#include "ctouch.h"
#include "frame.h"

namespace {

QRadioButton* Radio(QWidget* tab, const QString& text) {
    for (QRadioButton* button : tab->findChildren<QRadioButton*>()) {
        if (button->text() == text) return button;
    }
    ADD_FAILURE() << "no mode " << text.toStdString();
    return nullptr;
}

void Show(CTouch* dialog, QWidget* tab) {
    dialog->m_pTabWidget->setCurrentWidget(tab);
    QApplication::processEvents();
}

TEST(TabsEndToEnd, ApplyThenClear) {
    ModalBoxes boxes;
    CTouch dialog;
    ASSERT_LT(dialog.ExitStatus(), 0);
    ASSERT_NE(dialog.m_pPortHead, nullptr);
    dialog.show();

    Show(&dialog, dialog.m_pSettingTab);
    LCDRange* hold = RangeIn(Group(dialog.m_pSettingTab, "Press and Hold"));
    ASSERT_EQ(hold->value(), 10);
    for (int press = 0; press < 5; ++press) QTest::mouseClick(Button(hold, "Larger"), Qt::LeftButton);
    EXPECT_EQ(hold->value(), 15);

    Show(&dialog, dialog.m_pMiscTab);
    QTest::mouseClick(Check(dialog.m_pMiscTab, "Beep from System Beep"), Qt::LeftButton);
    QTest::mouseClick(Check(dialog.m_pMiscTab, "Beep on Touch"), Qt::LeftButton);

    Show(&dialog, dialog.m_pDisplayTab);
    QTest::mouseClick(Radio(dialog.m_pDisplayTab, "Right Screen"), Qt::LeftButton);

    ASSERT_TRUE(dialog.m_pApplyButton->isEnabled());
    QTest::mouseClick(dialog.m_pApplyButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, "New setting(s) applied successfully.");

    // Clearing ends with the 4-point screen, which finds no display here and ends terminated.
    Show(&dialog, dialog.m_pToolTab);
    QTest::mouseClick(dialog.m_pToolTab->m_pClearButton, Qt::LeftButton);
    ASSERT_TRUE(boxes.WaitForBoxes(2, 120000));
    EXPECT_EQ(boxes.Seen()[1].text, "4Pts Calibration is termated.");
    EXPECT_FALSE(dialog.m_pToolTab->IsClearing());
}

}  // namespace
