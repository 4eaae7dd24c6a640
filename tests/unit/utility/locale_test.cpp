// The three translation variants, chosen by the locale the program starts in (LC_ALL): the
// tab names and captions follow it, the texts meant to stay untranslated do not. Under X the
// dialog is also photographed for each locale and checked by pixel probes.
#include <QApplication>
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
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "UtilityFixture.h"
#include "ctouch.h"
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

// The linearization choice asks in English in every locale; its title and buttons follow it.
TEST_F(UtilityTest, LinearizationChoiceAsksAsWritten) {
    StartDouble({"0 /dev/hidraw0"});
    auto dialog = MakeDialog();
    const QString title = QCoreApplication::translate("CToolTab", "Linearization");
    m_boxes.Press(title, QCoreApplication::translate("CToolTab", "Cancel"));
    m_boxes.Clear();
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pToolTab);
    dialog->m_pToolTab->m_pLinzButton->click();
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].title, title);
    EXPECT_EQ(m_boxes.Seen()[0].text, "Please select the calibration which you want.");
    EXPECT_EQ(dialog->m_pToolTab->m_pCal, nullptr);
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
    const QString stem =
        QString("%1/dialog_%2_%3x%4").arg(dir, QLocale().name()).arg(screen.width()).arg(screen.height());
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

namespace {

bool Related(QWidget* a, QWidget* b) { return a == b || a->isAncestorOf(b) || b->isAncestorOf(a); }

QRect InWindow(QWidget* widget, const QRect& rect) {
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// What a text of one widget needs and what it has, in pixels of its own font.
struct TextPlace {
    QString text;
    QSize need;
    QRect have;  // in the widget's coordinates
};

bool PlaceOf(QWidget* widget, TextPlace* place) {
    const QFontMetrics metrics(widget->font());
    if (QLabel* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull()) return false;
        const int margin = label->margin() + (label->indent() > 0 ? label->indent() : 0);
        place->text = label->text();
        place->have = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        place->need =
            label->wordWrap()
                ? metrics.boundingRect(QRect(0, 0, place->have.width(), 100000), Qt::TextWordWrap, place->text).size()
                : metrics.size(0, place->text);
        // Where the text is drawn: another widget may cover the label's empty part.
        place->have = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                          place->need.boundedTo(place->have.size()), place->have);
        return true;
    }
    if (QPushButton* button = qobject_cast<QPushButton*>(widget)) {
        if (button->text().isEmpty()) return false;
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        place->text = button->text();
        place->need = metrics.size(Qt::TextShowMnemonic, place->text) + QSize(2 * (frame + margin), 2 * frame);
        place->have = button->rect();
        return true;
    }
    if (QAbstractButton* button = qobject_cast<QAbstractButton*>(widget)) {  // check and radio boxes
        if (button->text().isEmpty()) return false;
        place->text = button->text();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().height();
        place->need = QSize(button->sizeHint().width(), std::max(metrics.height(), icon));
        place->have = button->rect();
        return true;
    }
    if (QGroupBox* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->title().isEmpty()) return false;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = group->alignment();
        place->text = group->title();
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        place->need = QSize(metrics.horizontalAdvance(place->text), metrics.height());
        place->have = label.intersected(group->rect());
        return true;
    }
    return false;
}

// Every text of the dialog's current tab, its buttons and its tab bar that is cut, or covered
// by a widget that is none of its own, or outside its parent.
QStringList Unfit(CTouch* dialog) {
    QStringList unfit;
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        TextPlace place;
        if (!widget->isVisible() || !PlaceOf(widget, &place)) continue;
        const QString where = QString("%1 \"%2\"").arg(widget->metaObject()->className(), place.text);
        if (place.need.width() > place.have.width() || place.need.height() > place.have.height()) {
            unfit << QString("%1 needs %2x%3, has %4x%5")
                         .arg(where)
                         .arg(place.need.width())
                         .arg(place.need.height())
                         .arg(place.have.width())
                         .arg(place.have.height());
        }
        QWidget* parent = widget->parentWidget();
        if (parent && !parent->rect().contains(widget->geometry())) unfit << where + " lies outside its parent";
        const QRect text = InWindow(widget, place.have);
        for (QWidget* other : widgets) {
            if (!other->isVisible() || Related(other, widget) || other->isWindow()) continue;
            if (other->parentWidget() != widget->parentWidget() && !other->parentWidget()->isAncestorOf(widget))
                continue;
            if (InWindow(other, other->rect()).intersects(text) && !qobject_cast<QTabWidget*>(other)) {
                unfit << QString("%1 is covered by %2").arg(where, other->metaObject()->className());
            }
        }
    }
    return unfit;
}

void ShowAndSettle(CTouch* dialog) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
}

// A picture of the dialog as the user sees it: under X the whole screen, else the dialog.
QString Shoot(CTouch* dialog, const QString& name, const QByteArray& display) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString dir = QString(SHOT_DIR);
    QDir().mkpath(dir);
    const QString file = QString("%1/tab_%2_%3_%4x%5_%6.png")
                             .arg(dir, QLocale().name(), QGuiApplication::platformName())
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(name);
    bool saved = false;
    if (QGuiApplication::platformName() == "xcb") {
        QTest::qWait(200);  // let the compositor-less server finish the paint
        const std::string command =
            "import -display '" + display.toStdString() + "' -window root " + file.toStdString();
        saved = std::system(command.c_str()) == 0;
    } else {
        saved = dialog->grab().save(file);
    }
    std::printf("screenshot %s: %s\n", saved ? "saved" : "NOT saved", qPrintable(file));
    return saved ? file : QString();
}

}  // namespace

// Every label, button and group title of every tab, in the locale the test runs in, has the
// room its text needs at the dialog's fixed size; each tab is photographed for a look.
TEST_F(UtilityTest, EveryTextFitsItsPlace) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the desktop's fonts come with an X display";
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", "");  // the 4-point screen after the clearing below ends at once
    StartDouble({"0 /dev/hidraw0 dtype=PCAP3150 dmodel=PCAP-T dfw=2.07", "4 /dev/ttyS1 dtype=Serial dmodel=R1",
                 "5 /dev/hidraw5"},
                {"--image", "default"});
    ASSERT_TRUE(Send("@0 record rect SplitRectMode=9 CustomRectLeft=100 CustomRectRight=1900"));
    auto dialog = MakeDialog();
    ShowAndSettle(dialog.get());
    QStringList unfit;
    auto walk = [&](const QString& shot) {
        QApplication::processEvents();
        for (const QString& line : Unfit(dialog.get())) {
            unfit << dialog->m_pTabWidget->tabText(dialog->m_pTabWidget->currentIndex()) + ": " + line;
        }
        EXPECT_FALSE(Shoot(dialog.get(), shot, display).isEmpty());
    };
    for (int index = 0; index < dialog->m_pTabWidget->count(); ++index) {
        dialog->m_pTabWidget->setCurrentIndex(index);
        walk(QString::number(index));
    }
    // The progress bar of a clearing covers none of the Tool tab's texts.
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pToolTab);
    ASSERT_TRUE(Send("@0 fail C"));
    ASSERT_EQ(dialog->m_pToolTab->clearParam(), 1);
    walk("clearing");
    ASSERT_TRUE(Send("@0 fail C off"));
    ASSERT_TRUE(WaitUntil([&] { return !dialog->m_pToolTab->IsClearing(); }));
    EXPECT_TRUE(unfit.isEmpty()) << qPrintable(unfit.join("\n"));

    // The About paragraphs wrap within their list; the icons of three controllers share a row.
    QListWidget* paragraphs = dialog->m_pAboutTab->findChild<QListWidget*>();
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pAboutTab);
    QApplication::processEvents();
    // With its scroll bar kept off, an unwrapped paragraph would only run past the list's edge.
    for (int row = 0; row < paragraphs->count(); ++row) {
        EXPECT_LE(paragraphs->visualItemRect(paragraphs->item(row)).right(), paragraphs->viewport()->width())
            << "paragraph " << row;
    }
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pGeneralTab);
    QApplication::processEvents();
    QListWidget* icons = dialog->m_pGeneralTab->m_pDeviceList;
    ASSERT_EQ(icons->count(), 3);
    EXPECT_EQ(icons->visualItemRect(icons->item(2)).top(), icons->visualItemRect(icons->item(0)).top());
}

// The Misc tab's mode caption keeps its place while "Change" steps through the modes.
TEST_F(UtilityTest, ModeCaptionKeepsItsPlace) {
    StartDouble({"0 /dev/hidraw0"});
    auto dialog = MakeDialog();
    ShowAndSettle(dialog.get());
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pMiscTab);
    QApplication::processEvents();
    QPushButton* change = nullptr;
    for (QPushButton* button : dialog->m_pMiscTab->findChildren<QPushButton*>()) {
        if (button->text() == QCoreApplication::translate("CMiscTab", "Change")) change = button;
    }
    ASSERT_NE(change, nullptr);
    QLabel* caption = nullptr;
    for (QLabel* label : dialog->m_pMiscTab->findChildren<QLabel*>()) {
        if (label->text() == QCoreApplication::translate("CMiscTab", "Touch Mode")) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    // Where the caption's text starts on the screen.
    auto start = [&] {
        const QFontMetrics metrics(caption->font());
        const QRect text = QStyle::alignedRect(caption->layoutDirection(), caption->alignment(),
                                               metrics.size(0, caption->text()), caption->contentsRect());
        return caption->mapTo(dialog.get(), text.topLeft()).x();
    };
    const int first = start();
    for (int press = 0; press < 4; ++press) {
        QTest::mouseClick(change, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(start(), first) << qPrintable(caption->text());
    }
}
