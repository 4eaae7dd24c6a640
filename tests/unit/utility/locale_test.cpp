// The three translation variants, chosen by the locale the program starts in (LC_ALL): the
// tab names and captions follow it, the texts meant to stay untranslated do not. Under X the
// dialog is also photographed for each locale and checked by pixel probes.
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

struct LocaleTexts {
    QString locale;
    QStringList tabs;
    QString listGroup;
    QString warningTitle;
    QString errorText;
    QString daemonLine;
    QString usbItem;
};

const LocaleTexts kLocales[] = {
    {"en_US",
     {"General", "Setting", "Tool", "Display", "Edge", "Misc", "About"},
     "Touch Controller List",
     "Warning!",
     "Error Occured!",
     "Daemon Version: v2.2.1506",
     "USB Controller"},
    {"zh_CN",
     {"常规", "设置", "工具", "显示", "边缘", "其他", "关于"},
     "触摸控制器列表",
     "警告！",
     "发生错误！",
     "守护进程版本： v2.2.1506",
     "USB 控制器"},
    {"zh_TW",
     {"一般", "設定", "工具", "顯示", "邊緣", "其他", "關於"},
     "觸控控制器清單",
     "警告！",
     "發生錯誤！",
     "常駐程式版本： v2.2.1506",
     "USB 控制器"},
};

const LocaleTexts& Expected() {
    for (const LocaleTexts& texts : kLocales) {
        if (QLocale().name() == texts.locale) return texts;
    }
    return kLocales[0];  // every other locale gets the default variant
}

}  // namespace

TEST_F(UtilityTest, TabsAndCaptionsFollowTheLocale) {
    const LocaleTexts& want = Expected();
    StartDouble({"0 /dev/hidraw0"});
    auto dialog = MakeDialog();
    EXPECT_EQ(TabNames(dialog.get()), want.tabs);
    if (QGuiApplication::platformName() != "xcb") return;
    // On the desktop all seven fit the dialog's width: none is hidden behind scroll arrows.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTabBar* bar = dialog->m_pTabWidget->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width()) << "tab bar " << bar->width() << " wide";
    EXPECT_EQ(dialog->m_pGeneralTab->m_pListGroup->title(), want.listGroup);
    EXPECT_EQ(dialog->m_pGeneralTab->m_pDeviceList->item(0)->text(), want.usbItem);
    EXPECT_EQ(dialog->m_pAboutTab->m_pDaemonVersionLabel->text(), want.daemonLine);
    // The About paragraphs are never translated.
    QListWidget* paragraphs = dialog->m_pAboutTab->findChild<QListWidget*>();
    ASSERT_NE(paragraphs, nullptr);
    EXPECT_TRUE(paragraphs->item(1)->text().startsWith("   The controller communicates with the PC system"));
}

TEST_F(UtilityTest, MessagesMeantAsWrittenStayAsWritten) {
    const LocaleTexts& want = Expected();
    {
        auto dialog = MakeDialog();  // no daemon
        ASSERT_EQ(m_boxes.Seen().size(), 1u);
        EXPECT_EQ(m_boxes.Seen()[0].title, want.warningTitle);
        EXPECT_EQ(m_boxes.Seen()[0].text, "Get Info fail!\nPlease check the Tovinix daemon is loaded.");
    }
    StartDouble({"0 /dev/hidraw0"});
    ASSERT_TRUE(Send("fail N"));
    auto dialog = MakeDialog();
    m_boxes.Clear();
    dialog->enableApplyButtom();
    dialog->m_pApplyButton->click();
    ASSERT_FALSE(m_boxes.Seen().empty());
    EXPECT_EQ(m_boxes.Seen().back().title, want.warningTitle);
    EXPECT_EQ(m_boxes.Seen().back().text, "Failed to communicate with controller.");
    m_boxes.Clear();
    m_double->Kill();
    EXPECT_EQ(dialog->exec(), 0);
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].text, want.errorText);
}

TEST_F(UtilityTest, DefaultVariantTidiesTheUnitCaptions) {
    const bool chinese = QLocale().name().startsWith("zh_");
    const struct {
        const char* context;
        const char* source;
        const char* tidy;
    } captions[] = {{"CSettingTab", "Time: ( ms )", "Time: (ms)"},
                    {"CMiscTab", "Duration: ( ms )", "Duration: (ms)"},
                    {"CMiscTab", "Frequency: ( Hz )", "Frequency: (Hz)"}};
    for (const auto& caption : captions) {
        const QString shown = QCoreApplication::translate(caption.context, caption.source);
        if (chinese) {
            EXPECT_NE(shown, caption.source) << caption.source;
            EXPECT_NE(shown, caption.tidy) << caption.source;
        } else {
            EXPECT_EQ(shown, caption.tidy);
        }
    }
}

// The dialog on the screen as the user sees it, saved for a look; the About tab's logo is
// probed where it must be drawn.
TEST_F(UtilityTest, ScreenshotOfTheDialog) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    StartDouble({"0 /dev/hidraw0 dtype=PCAP3150 dmodel=PCAP-T dfw=2.07", "4 /dev/ttyS1 dtype=Serial dmodel=R1"});
    auto dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString dir = QString(SHOT_DIR);
    QDir().mkpath(dir);
    const QString stem = QString("%1/dialog_%2_%3x%4").arg(dir, QLocale().name()).arg(screen.width()).arg(screen.height());
    auto shoot = [&](const QString& file) {
        QTest::qWait(200);  // let the compositor-less server finish the paint
        const std::string command = "import -window root " + file.toStdString();
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(shoot(stem + "_general.png"));
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pAboutTab);
    QLabel* logo = nullptr;
    for (QLabel* label : dialog->m_pAboutTab->findChildren<QLabel*>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull()) logo = label;
    }
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return logo->isVisible(); }));
    ASSERT_TRUE(shoot(stem + "_about.png"));
    QImage shot(stem + "_about.png");
    ASSERT_EQ(shot.size(), screen);
    // The picture is centred in its label: its middle is the white fingertip dot, a point
    // 26 pixels left and 24 down the blue square.
    const QPoint middle = logo->mapToGlobal(logo->rect().center());
    EXPECT_EQ(QColor(shot.pixel(middle)).name(), "#ffffff");
    const QColor square(shot.pixel(middle + QPoint(-26, 24)));
    EXPECT_LT(square.red(), 60);
    EXPECT_GT(square.blue(), 140);
}
