// The status panels over a courseware view: download progress and size texts, the retry button,
// the converting and failed looks, and the reload button.
#include "convertingpanel.h"
#include "downloadstatusview.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "movielabel.h"
#include "temphome.h"

#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KX;

namespace {
// A label that cannot be found yields a marker text, not a crash. The marker also differs from an
// empty text, which the "nothing yet" row expects of a label that does exist.
QString labelText(QWidget *panel, const char *name)
{
    auto *label = panel->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}
} // namespace

// The panels are built alone, with no download or classroom behind them. Tests call SetProgress()
// and SetState() directly and find the child widgets by object name, so those names are part of
// what a change to the panels must keep.
class TestCoursewarePanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void progress_data();
    void progress();
    void sizeKeptForSameTotal();
    void sizeTexts_data();
    void sizeTexts();
    void states();
    void convertingLooks();
    void failedTip();
    void loadFail();

private:
    TempHome m_home;
};

void TestCoursewarePanels::initTestCase()
{
    // The texts below are compared with Chinese literals, so the language must be loaded before a
    // panel is built.
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

void TestCoursewarePanels::progress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("bar");
    // A total of 0 must give 0% and no size text, with no division by the total.
    QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "已加载: 0%" << "" << 0;
    // The percentage is cut to a whole number: 512 * 100 / 1000 is 51.2, shown as 51. A total
    // below 1024 is given in bytes.
    QTest::newRow("half") << qint64(512) << qint64(1000) << "已加载: 51%" << "大小: 1000字节" << 51;
    // Both counts exceed 32 bits, so the arithmetic has to stay in qint64. The total is 6144 MB,
    // which three significant digits turn into 6.14e+03, as no larger unit is used.
    QTest::newRow("past 32 bits") << qint64(3) * 1024 * 1024 * 1024 << qint64(6) * 1024 * 1024 * 1024
                                  << "已加载: 50%" << "大小: 6.14e+03MB" << 50;
}

void TestCoursewarePanels::progress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, status);
    QFETCH(QString, size);
    QFETCH(int, bar);
    DownloadStatusView view;
    view.SetProgress(received, total);
    QCOMPARE(labelText(&view, "DownloadViewStatusLabel"), status);
    QCOMPARE(labelText(&view, "DownloadViewFileSizeLabel"), size);
    QCOMPARE(view.findChild<QProgressBar *>(QStringLiteral("ReplayDwonloadPanelProgressBar"))->value(), bar);
}

void TestCoursewarePanels::sizeKeptForSameTotal()
{
    DownloadStatusView view;
    view.SetProgress(512, 1000);
    auto *size = view.findChild<QLabel *>(QStringLiteral("DownloadViewFileSizeLabel"));
    // Overwriting the label shows whether SetProgress() writes to it. With the total still 1000
    // the marker survives while the percentage moves on, and the new total of 2048 replaces it
    // with 2KB.
    size->setText(QStringLiteral("marker"));
    view.SetProgress(1000, 1000);
    QCOMPARE(labelText(&view, "DownloadViewStatusLabel"), QStringLiteral("已加载: 100%"));
    QCOMPARE(size->text(), QStringLiteral("marker"));
    view.SetProgress(10, 2048);
    QCOMPARE(size->text(), QStringLiteral("大小: 2KB"));
}

void TestCoursewarePanels::sizeTexts_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(1023) << "1023字节";
    // A negative total is printed as plain bytes and not scaled.
    QTest::newRow("negative") << qint64(-5) << "-5字节";
    QTest::newRow("1.5KB") << qint64(1536) << "1.5KB";
    QTest::newRow("1KB") << qint64(1024) << "1KB";
    QTest::newRow("5MB") << qint64(5242880) << "5MB";
    // 123456789 / 1048576 is about 117.7, which three significant digits round to 118.
    QTest::newRow("118MB") << qint64(123456789) << "118MB";
    // One byte short of a megabyte still counts in KB. 1048575 / 1024 is just under 1024, and
    // three significant digits switch it to exponent form.
    QTest::newRow("just under a MB") << qint64(1048575) << "1.02e+03KB";
}

void TestCoursewarePanels::sizeTexts()
{
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(DownloadStatusView::SizeText(total), text);
}

void TestCoursewarePanels::states()
{
    DownloadStatusView view;
    view.show();
    auto *retry = view.findChild<QPushButton *>(QStringLiteral("DownloadViewRetryBtn"));
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("重试"));
    QVERIFY(retry->isFlat());
    // isHidden() reads the button's own flag, whereas isVisible() would also depend on the panel
    // being on screen.
    QVERIFY(retry->isHidden());
    view.SetProgress(30, 100);
    view.SetState(2);
    QVERIFY(!retry->isHidden());
    QCOMPARE(labelText(&view, "DownloadViewStatusLabel"), QStringLiteral("下载失败"));
    // Going back to state 0 restores the percentage from the last SetProgress() call, so the panel
    // has to remember it while the failure text is shown.
    view.SetState(0);
    QVERIFY(retry->isHidden());
    QCOMPARE(labelText(&view, "DownloadViewStatusLabel"), QStringLiteral("已加载: 30%"));
    view.SetState(1);
    QCOMPARE(labelText(&view, "DownloadViewStatusLabel"), QStringLiteral("下载成功"));
    QVERIFY(retry->isHidden());
    // -1 offers the retry just as 2 does, so a failure is not tied to one value.
    view.SetState(-1);
    QVERIFY(!retry->isHidden());

    QSignalSpy clicked(&view, &DownloadStatusView::signal_retryClicked);
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void TestCoursewarePanels::convertingLooks()
{
    ConvertingPanel panel;
    panel.show();
    auto *detail = panel.findChild<QLabel *>(QStringLiteral("ConvertingPanelDetail"));
    QVERIFY(detail);
    QVERIFY(!panel.IsFailed());
    QVERIFY(detail->isHidden());
    QCOMPARE(labelText(&panel, "ConvertingPanelTip"), QStringLiteral("请稍等，文件正在拼命转码中..."));
    auto *movieLabel = panel.findChild<MovieLabel *>();
    QVERIFY(movieLabel);
    QCOMPARE(movieLabel->size(), QSize(48, 48));
    QVERIFY(movieLabel->movie() && movieLabel->movie()->isValid());

    panel.SetState(1);
    QVERIFY(panel.IsFailed());
    QVERIFY(!detail->isHidden());
    QCOMPARE(labelText(&panel, "ConvertingPanelTip"), QStringLiteral("额，文件转码失败了~"));
    // A QLabel holds either a movie or a pixmap, so setting the failure picture drops the
    // animation. The picture keeps the size of 48 by 48, and state 0 must put the movie back.
    QVERIFY(!movieLabel->movie());
    QCOMPARE(movieLabel->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));

    panel.SetState(0);
    QVERIFY(detail->isHidden());
    QVERIFY(movieLabel->movie());
}

void TestCoursewarePanels::failedTip()
{
    const QString tip = MakeConvertFailedTip();
    QCOMPARE(tip, QStringLiteral("\n\n可能失败原因:\n\n1.PPT中含有音视频\n\n2.含有翻页动画/页内动画\n\n3.含有私有字体"
                                 "\n\n4.含有第三方办公软件特有元素特效，请在原版办公软件中打开\n  并重新保存上传"
                                 "\n\n5.请确认文件处于非只读/未加密状态"));
    ConvertingPanel panel;
    // The reasons are already in the detail label when the panel is built. SetState() merely shows
    // or hides them.
    QCOMPARE(labelText(&panel, "ConvertingPanelDetail"), tip);
}

void TestCoursewarePanels::loadFail()
{
    LoadFailPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("LoadFailPanel"));
    QCOMPARE(labelText(&panel, "LoadFailTip"), QStringLiteral("额，加载失败了~"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("LoadFailIcon"))->size(), QSize(180, 180));
    auto *button = panel.findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("重新加载"));
    QCOMPARE(button->size(), QSize(98, 36));
    QSignalSpy reload(&panel, &LoadFailPanel::signal_reload);
    // The panel has not been shown. The click is sent straight to the button and must raise the
    // signal exactly once.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(reload.count(), 1);
}

QTEST_MAIN(TestCoursewarePanels)
#include "tst_coursewarepanels.moc"
