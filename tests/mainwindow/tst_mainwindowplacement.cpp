// The main window's pop-ups and dialogs open at the window, under a reparenting window manager
// (the fixture's openbox), where the window manager placed the window and after the window was
// moved by the window manager. Positions are measured with xdotool, apart from the program; a
// picture of the whole screen for each goes to TAVRIN_SCREENSHOT_DIR.
#include "aboutdlg.h"
#include "appinit.h"
#include "contentwidget.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "mainwindow.h"
#include "navmenuwidget.h"
#include "navwidget.h"
#include "paccountloginwidget.h"
#include "paccountsessionprovider.h"
#include "pcourselistoperationwidget.h"
#include "pcourselistwidget.h"
#include "pcustominputdialog.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "plogindialog.h"
#include "ploginwidget.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "psettingdlg.h"
#include "psystemsettingwidget.h"
#include "puclickewidget.h"
#include "puicontexthbutton.h"
#include "puengine.h"
#include "reliable.h"
#include "roundimglabel.h"
#include "servicetrust.h"
#include "sessionflow.h"
#include "temphome.h"
#include "usersettingwidget.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace KX;

namespace {

// The window's place as the X server shows it, asked with xdotool.
QPoint serverPosition(QWidget *w)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(w->winId())});
    if (!p.waitForFinished(10000))
        return QPoint(-100000, -100000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(QString::fromLatin1(p.readAllStandardOutput()));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-100000, -100000);
}

bool near(const QPoint &a, const QPoint &b) { return (a - b).manhattanLength() <= 4; }

QString text(const QPoint &p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

} // namespace

class TestMainWindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit TestMainWindowPlacement(TempHome *home) : m_home(home) {}

private:
    TempHome *m_home;
    DemoServiceProcess m_demo;
    QString m_dir;
    QPointer<MainWindow> m_window;

    void save(const QString &name)
    {
        QTest::qWait(200); // the window manager has drawn its frames
        const QPixmap screen = m_window->windowHandle()->screen()->grabWindow(0);
        QVERIFY(!screen.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(screen.save(path), qPrintable(path));
    }

    // Where the main window stands, waited for until the window manager has placed it.
    QPoint mainWindowAt()
    {
        QPoint at = serverPosition(m_window);
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(50);
            const QPoint again = serverPosition(m_window);
            if (again == at)
                break;
            at = again;
        }
        return at;
    }

    // A pop-up opens on the screen its window is on.
    bool sameScreen(QWidget *popup) const
    {
        const bool same = popup->windowHandle() && popup->windowHandle()->screen() == m_window->windowHandle()->screen();
        if (!same)
            qWarning() << popup << (popup->windowHandle() ? popup->windowHandle()->screen() : nullptr) << "window on"
                       << m_window->windowHandle()->screen();
        return same;
    }

    // Every pop-up of the window, each where it belongs relative to the window.
    void checkPopups(const QString &tag)
    {
        const QPoint origin = mainWindowAt();
        NavWidget *nav = m_window->navWidget();

        // The drop-down menu: 10 px right of the menu button, 79 px above its top.
        QWidget *menuButton = nav->button(4);
        QTest::mouseClick(menuButton, Qt::LeftButton);
        NavMenuWidget *menu = nav->menu();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(sameScreen(menu));
        const QPoint buttonAt = origin + menuButton->mapTo(m_window, QPoint());
        const QPoint menuWanted = buttonAt + QPoint(menuButton->width() + 10, -79);
        QTRY_VERIFY2(near(serverPosition(menu), menuWanted),
                     qPrintable(text(serverPosition(menu)) + QStringLiteral(" wanted ") + text(menuWanted)));
        save(tag + QStringLiteral("_menu"));

        // The system settings dialog: centred, 40 px above the middle.
        menu->systemSettingButton()->click();
        QTRY_VERIFY(m_window->settingDialog() && m_window->settingDialog()->isVisible());
        PSettingDlg *settings = m_window->settingDialog();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(sameScreen(settings));
        const int half = (m_window->height() - settings->height()) / 2;
        const QPoint settingsWanted = origin + QPoint((m_window->width() - settings->width()) / 2, half < 40 ? 0 : half - 40);
        QTRY_VERIFY2(near(serverPosition(settings), settingsWanted),
                     qPrintable(text(serverPosition(settings)) + QStringLiteral(" wanted ") + text(settingsWanted)));
        // Each "打开"/"关闭" caption stands by its own option's icon.
        PSystemSettingWidget *page = settings->findChild<PSystemSettingWidget *>();
        QVERIFY(page);
        for (PUClickeWidget *option : {page->dpiOnOption(), page->dpiOffOption(), page->glOnOption(), page->glOffOption()}) {
            auto *caption = option->findChild<QLabel *>();
            auto *icon = option->findChild<PUClickeWidget *>();
            QVERIFY(caption && icon);
            const int gap = caption->x() - (icon->x() + icon->width());
            QVERIFY2(gap >= 0 && gap <= 8, qPrintable(QString::number(gap)));
            QVERIFY(caption->alignment() & Qt::AlignLeft);
            QVERIFY(caption->geometry().right() < option->width());
        }
        save(tag + QStringLiteral("_settings"));
        settings->close();

        // The about box: centred on the window.
        nav->menu()->aboutButton()->click();
        QTRY_VERIFY(m_window->aboutDialog() && m_window->aboutDialog()->isVisible());
        AboutDlg *about = m_window->aboutDialog();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY(sameScreen(about));
        const QPoint aboutWanted = origin + QPoint((m_window->width() - about->width()) / 2, (m_window->height() - about->height()) / 2);
        QTRY_VERIFY2(near(serverPosition(about), aboutWanted),
                     qPrintable(text(serverPosition(about)) + QStringLiteral(" wanted ") + text(aboutWanted)));
        // The rights notice stays inside the box.
        for (QLabel *label : about->findChildren<QLabel *>(QStringLiteral("AboutDlgAuthorize"))) {
            const QRect inBox(label->mapTo(about, QPoint()), label->size());
            QVERIFY(about->rect().contains(inBox));
            QVERIFY(label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap | Qt::AlignHCenter, label->text()).width()
                    <= label->contentsRect().width());
            // Its lines break between its words only ("版权所有" stays one), each fitting the box.
            QVERIFY(!label->wordWrap());
            const QString notice = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COPYRIGHT"));
            QCOMPARE(label->text().split(QLatin1Char('\n')).join(QLatin1Char(' ')),
                     notice.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
            for (const QString &line : label->text().split(QLatin1Char('\n')))
                QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
        }
        save(tag + QStringLiteral("_about"));
        about->close();

        // The user card: 16 px right of the avatar, at y = 41 of the bar.
        QTest::mouseClick(nav->avatar(), Qt::LeftButton);
        UserSettingWidget *card = nav->userSetting();
        QVERIFY(QTest::qWaitForWindowExposed(card));
        QVERIFY(sameScreen(card));
        const QPoint cardWanted = origin + nav->mapTo(m_window, QPoint(nav->avatar()->x() + nav->avatar()->width() + 16, 41));
        QTRY_VERIFY2(near(serverPosition(card), cardWanted),
                     qPrintable(text(serverPosition(card)) + QStringLiteral(" wanted ") + text(cardWanted)));
        save(tag + QStringLiteral("_usercard"));
        card->hide();

        // The join dialog of the course list: centred on the list, 40 px above the middle.
        PCourseListWidget *list = m_window->contentWidget()->courseListPage();
        QWidget *join = list->operationBar()->button(0);
        QTest::mouseClick(join, Qt::LeftButton, {}, join->rect().center());
        QTRY_VERIFY(list->invitationDialog() && list->invitationDialog()->isVisible());
        PCustomInputDialog *dialog = list->invitationDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(sameScreen(dialog));
        const QPoint joinWanted = origin + list->mapTo(m_window, QPoint((list->width() - dialog->width()) / 2,
                                                                       (list->height() - dialog->height()) / 2 - 40));
        QTRY_VERIFY2(near(serverPosition(dialog), joinWanted),
                     qPrintable(text(serverPosition(dialog)) + QStringLiteral(" wanted ") + text(joinWanted)));
        save(tag + QStringLiteral("_join"));
        dialog->close();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/placement"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install();
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        qApp->setStyleSheet(KX::ApplicationStyleSheet());

        // Signed in through the login dialog, as a user does: the dialog is shown, then closed,
        // and the main window the window manager places is a new window.
        PLoginDialog *login = SessionFlow::instance()->newLoginDialog();
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        PAccountLoginWidget *page = login->loginWidget()->accountPage();
        QTest::keyClicks(page->accountRow()->lineEdit(), m_demo.account().value(QStringLiteral("phone")).toString());
        QTest::keyClicks(page->passwordRow()->lineEdit(), m_demo.account().value(QStringLiteral("password")).toString());
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(MainWindow::instance(), 15000);
        m_window = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase()
    {
        if (m_window)
            m_window->close();
        QTRY_VERIFY(m_window.isNull());
        GlobalNetworkManager::instance()->exitThread();
    }

    void whereTheWindowManagerPutIt()
    {
        // The window manager centres a new window: it does not stand at the screen's corner.
        const QPoint at = mainWindowAt();
        QVERIFY2(at.manhattanLength() > 100, qPrintable(text(at)));
        checkPopups(QStringLiteral("placed"));
    }

    void afterTheWindowManagerMovedIt()
    {
        const QPoint before = mainWindowAt();
        QProcess move;
        move.start(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(m_window->winId()),
                                               QString::number(before.x() - 300), QString::number(before.y() + 150)});
        QVERIFY(move.waitForFinished(10000));
        QTRY_VERIFY(mainWindowAt() != before);
        checkPopups(QStringLiteral("moved"));
    }

    // The display has a second X screen, with a window manager of its own: a window there has
    // its pop-ups there, placed from where that screen's window manager put the window.
    void onTheSecondScreen()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QVERIFY2(screens.size() >= 2, "the fixture's display has two screens");
        QScreen *second = screens.at(1);
        QVERIFY(m_window->windowHandle()->screen() != second);
        m_window->hide();
        m_window->windowHandle()->setScreen(second);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->windowHandle()->screen(), second);
        checkPopups(QStringLiteral("second_screen"));
    }
};

int main(int argc, char **argv)
{
    TempHome home;
    QApplication app(argc, argv);
    TestMainWindowPlacement test(&home);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindowplacement.moc"
