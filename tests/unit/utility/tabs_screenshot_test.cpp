// Screenshots of the dialog's device tabs with records that are not the defaults, written
// as tab_<name>.png beside the test for a person to look at; each is the dialog's size.
#include <QImage>
#include <QTabWidget>

#include "UtilityFixture.h"
#include "ctouch.h"
#include "frame.h"

namespace {

TEST_F(UtilityTest, EveryDeviceTabWithItsRecords) {
    StartDouble({"0 /dev/hidraw0 dfw=2.07 dmodel=PCAP2 dtype=Capacitive"});
    for (const char* line : {"@0 record hold HoldFilterEnable=1 HoldRange=15",
                             "@0 record click RightClickEnable=0 RightClickRange=25 RightClickDuration=2300",
                             "@0 record edge EdgeLeft=80 EdgeRight=120 EdgeTop=140 EdgeBottom=60 EdgeCompensate=1",
                             "@0 record beep BeepState=1 BeepDevice=1 BeepFreq=1500 BeepLength=350", "@0 mode 2",
                             "@0 record rect SplitRectMode=9 CustomRectLeft=100 CustomRectRight=1900 "
                             "CustomRectTop=200 CustomRectBottom=1800",
                             "@0 deeprom 13 0x10F0 0xF810 0x0808"}) {
        ASSERT_TRUE(Send(line)) << line;
    }
    auto dialog = MakeDialog();
    dialog->show();
    const QString prefix = qEnvironmentVariable("TABS_SHOT_PREFIX", "tab");
    for (int index = 0; index < dialog->m_pTabWidget->count(); ++index) {
        dialog->m_pTabWidget->setCurrentIndex(index);
        const QImage shot = dialog->grab().toImage();
        EXPECT_EQ(shot.size(), QSize(400, 500));
        const QString name = dialog->m_pTabWidget->tabText(index);
        EXPECT_TRUE(shot.save(QString("%1_%2.png").arg(prefix).arg(index))) << name.toStdString();
    }
}

}  // namespace
