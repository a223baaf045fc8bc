// Pictures of the tab bar, the bottom bar and the hand-up settings, and of a teacher's classroom
// window with its bars, on the shared X display; saved in the folder named by
// TAVRIN_SCREENSHOT_DIR.
#include "synctypeconvert.h"
#include "classroomfixture.h"
#include "appinit.h"
#include "canvasview.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "phandupsettingwidget.h"
#include "puengine.h"
#include "temphome.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace KX;
using namespace classroomfixture;

namespace {
// Relative luminance of an sRGB colour, from 0 for black to 1 for white; the alpha value is
// ignored.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        // Undoes the sRGB transfer curve, which is linear near black and a power curve above,
        // because the weighted sum below is valid only for linear light.
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The strongest contrast ratio between the background colour and a pixel of the widget's middle
// (half its size), drawn over that colour.
double strongestContrast(QWidget *widget, QRgb background)
{
    // Filled with the background first, so transparent parts of the widget take that colour and
    // count as no contrast.
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.drawPixmap(0, 0, widget->grab());
    }
    // Leaves out the rim, where pixels outside a round button could pass for its sign. A widget 20
    // pixels wide is examined from x = 5 to 14.
    const QRect middle(widget->width() / 4, widget->height() / 4, widget->width() / 2, widget->height() / 2);
    const double lb = luminance(background);
    // 1.0 is the ratio of two equal colours, so a widget that paints nothing visible yields
    // exactly that.
    double best = 1.0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const double l = luminance(image.pixel(x, y));
            // The lighter value goes on top whichever of the two it is, so the ratio never falls
            // below 1. White against black gives 1.05 / 0.05 = 21.
            best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
        }
    return best;
}

// Counts distinct colours on every second row and column, about a quarter of the pixels. An evenly
// filled picture gives 1, which is how save() notices a widget that drew nothing.
int shades(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return seen.size();
}
} // namespace

// Each test builds its widgets, waits until they are exposed and hands them to save(). Strings,
// colours and style sheet are loaded once for all tests, while the home, course and local user are
// made anew for each.
class TestBarsScreens : public QObject
{
    Q_OBJECT
    QString m_dir;
    QScopedPointer<TempHome> m_home;

    // The short wait runs the event loop, so pending layout and paint work can finish before the
    // grab. The picture is written before its colours are counted, so it is there to look at when
    // that check fails. A failed check here returns from this helper only; the calling test is
    // marked as failed but goes on.
    void save(QWidget *widget, const QString &name, int minShades = 4)
    {
        QTest::qWait(50);
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        QVERIFY2(shades(picture.toImage()) >= minShades, qPrintable(name));
    }

    static QJsonObject info() { return courseInfo(QStringLiteral("c-1"), QStringLiteral("三年级数学"), QStringLiteral("482913")); }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/classroom/bars"));
        QVERIFY(QDir().mkpath(m_dir));
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
    }

    void init()
    {
        m_home.reset(new TempHome);
        makeCurrent(info());
        joinAs(9, 500, QStringLiteral("王老师"));
    }

    // Runs after a failed test too, so a window the test left open is closed here, before the user
    // data and the home it may rely on are taken away.
    void cleanup()
    {
        closeOpenWindow();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    void tabbar()
    {
        QWidget background;
        background.setStyleSheet(QStringLiteral("background:#F6F6F6;"));
        background.resize(640, 45);
        auto *bar = new MainTabbarView(&background);
        bar->move(0, 5);
        bar->insertTab(1, QStringLiteral("白板"), 0x1);
        bar->insertTab(2, QStringLiteral("三年级数学第五单元课件.pptx"), 0x2);
        bar->insertTab(11, QStringLiteral("练习题.pdf"), 0);
        bar->insertTab(12, QStringLiteral("a very long courseware name for the tab bar.pdf"), 0);
        bar->setCurrentTab(11);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        // Polled rather than compared once, since the width may settle only after the bar has been
        // laid out.
        QTRY_COMPARE(bar->tab(12)->width(), 142);
        save(&background, QStringLiteral("tabbar"));
        // The "+" and the close cross stand out of their white circles (4.5:1 and 3:1).
        const double add = strongestContrast(bar->addButton(), qRgb(255, 255, 255));
        QVERIFY2(add >= 4.5, qPrintable(QString::number(add)));
        // Measured on a tab that is not the current one; tab 11 was selected above.
        const double cross = strongestContrast(bar->tab(12)->closeButton(), qRgb(255, 255, 255));
        QVERIFY2(cross >= 3.0, qPrintable(QString::number(cross)));
    }

    void bottombarWithBadge()
    {
        QWidget background;
        background.setStyleSheet(QStringLiteral("background:#F6F6F6;"));
        background.resize(240, 90);
        auto *bar = new MainBottombarView(&background);
        // The role is set before the bar is sized, and the size is then used to place it in the
        // bottom right corner.
        bar->applyLocalRole(9);
        bar->adjustSize();
        bar->move(background.width() - bar->width(), background.height() - bar->height());
        for (int i = 0; i < 12; ++i)
            bar->increaseUnreadChatCount();
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        // The badge counts every unread line, widened for two digits, over the chat button's corner.
        QCOMPARE(bar->unreadChatCount(), 12);
        QVERIFY(bar->badge()->isVisible());
        QCOMPARE(bar->badge()->text(), QStringLiteral("12"));
        QCOMPARE(bar->badge()->size(), QSize(28, 20));
        const QPushButton *chat = bar->button(MainBottombarView::ChatButton);
        // The button's corner is mapped into the bar's coordinates, so that it can be compared
        // with the badge's geometry.
        QVERIFY(bar->badge()->geometry().contains(chat->mapTo(bar, chat->rect().topRight())));
        save(&background, QStringLiteral("bottombar_badge"));
    }

    void handupSettings()
    {
        PHandupSettingWidget popup;
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        save(&popup, QStringLiteral("handup_settings"));
        // Calls the click handler directly, without a mouse event, to reach the second state for
        // the next picture.
        popup.onClicked(PUClickedWidget::ID());
        save(&popup, QStringLiteral("handup_settings_checked"));
    }

    // A teacher's class opened through the launcher: the join gives the bars, a student's chat
    // line the badge.
    void teacherWindowWithBars()
    {
        Classroom room;
        QVERIFY(room.start());
        room.begin(500, QStringLiteral("王老师"));
        // Identifier, name and invite code repeat those in info(), and the host is the local user
        // 500. They are filled in before the window is opened.
        room.course.id = QStringLiteral("c-1");
        room.course.name = QStringLiteral("三年级数学");
        room.course.inviteCode = QStringLiteral("482913");
        room.course.room = 7800;
        room.course.hostUid = 500;
        RoomPuppet *student = room.addPuppet(501, 6, QStringLiteral("小明"));
        QVERIFY(student);
        ClassroomWindow *window = room.openLive(9);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas && canvas->Tabbar());
        // The bars come with the join, which completes after openLive() has returned, so their
        // visibility is polled.
        QTRY_VERIFY(canvas->Bottombar()->isVisible());
        QVERIFY(canvas->GetCourseware(1));
        ChatEvent chat;
        chat.uid = 501;
        std::memcpy(chat.msg, "hi", 2);
        // Sent from the student's side, so the line reaches the teacher's window as a message from
        // someone else and raises the unread count from 0 to 1.
        QCOMPARE(student->sendChat(0, 1, ConvertSyncCmdToJson(&chat), 0), 0);
        QTRY_COMPARE(canvas->Bottombar()->unreadChatCount(), 1);
        QTRY_VERIFY(canvas->Tabbar()->isVisible() && canvas->Tabbar()->tab(1)
                    && canvas->Tabbar()->tab(1)->tabButton()->isVisible());
        // A whole window has to show more colours than a single bar, hence the higher minimum.
        save(window, QStringLiteral("teacher_window"), 10);
        room.end();
    }
};

QTEST_MAIN(TestBarsScreens)
#include "tst_barsscreens.moc"
