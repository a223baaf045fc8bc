// Pictures of the courseware status panels as the display shows them, with the program's style
// sheets, into TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/courseware).
#include "appinit.h"
#include "convertingpanel.h"
#include "downloadstatusview.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "puengine.h"
#include "temphome.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace KX;

// Each case puts a panel into one state, has shoot() show it and save its picture, and then checks
// what is visible on it. shownLabel() and shownButton() rely on that order, because they look for
// widgets that are on screen.
class TestCoursewareScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void downloading();
    void downloadFailed();
    void converting();
    void convertFailed();
    void loadFailed();

private:
    void shoot(QWidget *panel, const QString &name);
    // The visible label that shows text, or null.
    static QLabel *shownLabel(QWidget *panel, const QString &text);
    static QPushButton *shownButton(QWidget *panel);

    TempHome m_home;
    QString m_dir;
};

void TestCoursewareScreens::initTestCase()
{
    m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    // There is no default folder. Without the variable the setup fails, and QtTest then skips the
    // cases.
    QVERIFY(!m_dir.isEmpty());
    QVERIFY(QDir().mkpath(m_dir));
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    // Set on the application, so that it reaches the panels built later. The colour checks on
    // their ground depend on it.
    qApp->setStyleSheet(KX::ApplicationStyleSheet());
}

void TestCoursewareScreens::shoot(QWidget *panel, const QString &name)
{
    panel->setGeometry(60, 60, 800, 450);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // An exposed window may still have layout and painting outstanding, so the event loop gets a
    // short while longer before the picture is taken.
    QTest::qWait(50);
    const QImage image = panel->grab().toImage();
    QVERIFY(!image.isNull());
    QSet<QRgb> shades;
    // Sampling each third pixel both ways is enough: at 800 by 450 it looks at 267 * 150 = 40050
    // points. More than four different colours show that the panel was drawn and is not a blank
    // area.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            shades.insert(image.pixel(x, y));
    QVERIFY2(shades.size() > 4, qPrintable(name));
    const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Saving comes after the checks, so a blank picture is not written out.
    QVERIFY2(image.save(path), qPrintable(path));
}

QLabel *TestCoursewareScreens::shownLabel(QWidget *panel, const QString &text)
{
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        // isVisible() is true only when the label and its parents are shown, so the text of a
        // hidden state is not matched.
        if (label->isVisible() && label->text() == text)
            return label;
    }
    return nullptr;
}

// Returns the first button that is on screen, or null, so a test can ask whether an action is
// offered without knowing its object name.
QPushButton *TestCoursewareScreens::shownButton(QWidget *panel)
{
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

void TestCoursewareScreens::downloading()
{
    DownloadStatusView view;
    view.SetFileName(QStringLiteral("第三课 分数的加减.pdf"));
    // Exactly half of 5242880 bytes, so the picture shows 50% and a size of 5MB.
    view.SetProgress(2621440, 5242880);
    view.SetState(0);
    shoot(&view, QStringLiteral("download_progress"));
    // The style sheet gives the panel its grey ground.
    QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor(0xF6, 0xF7, 0xF8));
}

void TestCoursewareScreens::downloadFailed()
{
    DownloadStatusView view;
    view.SetFileName(QStringLiteral("第三课 分数的加减.pdf"));
    // 1536 of 123456789 bytes is far below one percent, so the failure comes when the bar has
    // hardly moved.
    view.SetProgress(1536, 123456789);
    view.SetState(2);
    shoot(&view, QStringLiteral("download_failed"));
    // The failure says so and offers the retry, which asks for the download again.
    QVERIFY(shownLabel(&view, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_DOWNLOAD_FAILED"))));
    QPushButton *retry = shownButton(&view);
    QVERIFY(retry);
    QSignalSpy retried(&view, &DownloadStatusView::signal_retryClicked);
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retried.size(), 1);
    // Downloading again: no retry offered.
    view.SetState(0);
    QVERIFY(!shownButton(&view));
}

void TestCoursewareScreens::converting()
{
    ConvertingPanel panel;
    panel.SetState(0);
    shoot(&panel, QStringLiteral("converting"));
    // This panel's ground is white, unlike the grey of the download panel.
    QCOMPARE(panel.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
}

void TestCoursewareScreens::convertFailed()
{
    ConvertingPanel panel;
    panel.SetState(1);
    shoot(&panel, QStringLiteral("convert_failed"));
    QVERIFY(panel.IsFailed());
    // The id must be spelled as it stands in the language table.
    QVERIFY(shownLabel(&panel, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COVERT_FAILED_TIP"))));
    QVERIFY(shownLabel(&panel, MakeConvertFailedTip()));
    // The converting text must be gone, not merely joined by the failure text.
    QVERIFY(!shownLabel(&panel, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_CONVERTING_TIP"))));
}

void TestCoursewareScreens::loadFailed()
{
    LoadFailPanel panel;
    shoot(&panel, QStringLiteral("load_failed"));
    QVERIFY(shownLabel(&panel, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOAD_FAILED"))));
    QPushButton *reload = shownButton(&panel);
    QVERIFY(reload);
    // Ties the one visible button to its caption, so the click below is known to land on the
    // reload and must raise the signal once.
    QCOMPARE(reload->text(), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RELOAD")));
    QSignalSpy reloaded(&panel, &LoadFailPanel::signal_reload);
    QTest::mouseClick(reload, Qt::LeftButton);
    QCOMPARE(reloaded.size(), 1);
}

QTEST_MAIN(TestCoursewareScreens)
#include "tst_coursewarescreens.moc"
