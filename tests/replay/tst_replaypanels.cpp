// The replay download panels: the percentage and the bar, the tip, and the reload button.
#include "klocale.h"
#include "replaydownloadfailpanel.h"
#include "replaydownloadpanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

// Builds each panel on the stack and checks it from outside: child widgets are looked up by object
// name and their text, value or size is compared. Progress runs as a table of step lists, while
// the tip and the fail panel each have a single test. The strings loaded once in initTestCase()
// must be in place before a test asks the locale for a text by its ID. The fail panel is really
// shown and clicked, and its signal is counted.
class TestReplayPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    // Steps are applied in order and the last one decides the result: 12 then 100 must end at 100
    // and "100%". The empty list checks a panel on which setProgress() was never called.
    void downloadPanelProgress_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("label");
        QTest::newRow("new panel") << QList<int>{} << 0 << QStringLiteral("0%");
        QTest::newRow("37") << QList<int>{37} << 37 << QStringLiteral("37%");
        QTest::newRow("full") << QList<int>{12, 100} << 100 << QStringLiteral("100%");
        // A reload starts the bar again from the beginning.
        QTest::newRow("back to 0") << QList<int>{80, 0} << 0 << QStringLiteral("0%");
    }

    void downloadPanelProgress()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, bar);
        QFETCH(QString, label);
        KX::ReplayDownloadPanel panel;
        // findChild() matches object names exactly, so this spelling is shared by the panel and
        // every lookup below; changing it on one side only makes the lookups return null.
        QCOMPARE(panel.objectName(), QStringLiteral("ReplayDwonloadPanel"));
        for (int step : steps)
            panel.setProgress(step);
        auto *progress = panel.findChild<QProgressBar *>(QStringLiteral("ReplayDwonloadPanelProgressBar"));
        auto *percent = panel.findChild<QLabel *>(QStringLiteral("ReplayDwonloadPanelProgressLabel"));
        QVERIFY(progress && percent);
        QCOMPARE(progress->minimum(), 0);
        QCOMPARE(progress->maximum(), 100);
        QCOMPARE(progress->value(), bar);
        QVERIFY(!progress->isTextVisible());
        QCOMPARE(percent->text(), label);
    }

    void downloadPanelTip()
    {
        KX::ReplayDownloadPanel panel;
        auto *tip = panel.findChild<QLabel *>(QStringLiteral("ReplayDwonloadPanelLoadingTip"));
        QVERIFY(tip);
        QCOMPARE(tip->text(), QStringLiteral("正在加载中"));
        panel.setTipText(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_REPLAY_DOWNLOADING")));
        QCOMPARE(tip->text(), QStringLiteral("正在加载会议回放"));
        // The picture's label takes the picture's size, the style sheet draws it.
        auto *icon = panel.findChild<QLabel *>(QStringLiteral("ReplayDwonloadPanelIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->size(), QImage(QStringLiteral(":/Image/Common/pic_start.png")).size());
    }

    void failPanelReloadsOncePerClick()
    {
        KX::ReplayDownloadFailPanel panel;
        panel.resize(800, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("ReplayDownloadFailPanelTip1"))->text(), QStringLiteral("加载失败"));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("ReplayDownloadFailPanelTip2"))->text(),
                 QStringLiteral("请检查网络是否正常"));
        auto *button = panel.findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("重新加载"));
        // The spy counts only what is emitted after it is attached, so it comes before the first
        // click. The count adds up, 1 and then 2; a button connected twice would already give 2
        // after one click.
        QSignalSpy reload(&panel, &KX::ReplayDownloadFailPanel::signal_reload);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(reload.size(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(reload.size(), 2);
    }
};

QTEST_MAIN(TestReplayPanels)
#include "tst_replaypanels.moc"
