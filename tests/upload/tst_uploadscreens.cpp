// Pictures of the upload list on the shared display, in the folder named by
// TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/clouddisk): rows waiting, transferring,
// done, failed by the network and refused by the server, and the empty list.
#include "filesystemuploadwidget.h"
#include "puengine.h"
#include "temphome.h"
#include "uploadfixture.h"

#include <QApplication>
#include <QSet>
#include <QtTest>

using namespace KX;
using Model = FileSystemUploadTableModel;

// Renders the upload list under the program's theme and style sheets and saves the pictures for
// people to look at. The only automatic check is that a picture isn't blank, made in save(). The
// two tests share one host window and the model singleton, so the second one empties the model
// that the first one filled.
class TestUploadScreens : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    UploadFixture m_fx;
    QString m_dir;
    QScopedPointer<QWidget> m_host;

    void save(QWidget *widget, const QString &name)
    {
        // Pending layout and paint events have to run first, or the picture could show the list
        // before the latest reports.
        QCoreApplication::processEvents();
        const QImage image = widget->grab().toImage();
        QVERIFY(!image.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(image.save(path), qPrintable(path));
        // Every third pixel in both directions is sampled; at 900 by 640 that is 300 * 214 = 64200
        // points. A widget that painted just a background would give a few colours and fail the
        // limit below.
        QSet<QRgb> shades;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                shades.insert(image.pixel(x, y));
        QVERIFY2(shades.size() > 4, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        // Without the folder there is nowhere to save to, so the whole run fails here.
        QVERIFY(!m_dir.isEmpty());
        QVERIFY(QDir().mkpath(m_dir));
        QString error;
        QVERIFY2(m_fx.setUp(&error), qPrintable(error));
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        QByteArray sheets;
        // Sheets that can't be opened are skipped. The order counts: among equally specific rules
        // the later one wins.
        for (const char *path : {":/skin.css", ":/style/skin.css", ":/all.css"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
        m_host.reset(new QWidget);
        m_host->setStyleSheet(QStringLiteral("background: #F6F6F6;"));
        m_host->setGeometry(40, 40, 900, 640);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.data()));
    }
    void cleanupTestCase()
    {
        m_host.reset();
        m_fx.tearDown();
    }

    void rowsInEveryState()
    {
        // Each row is put into its state by the reports the queue takes; no uploader moves them.
        QVERIFY(m_fx.blockUploader());
        // The queue is driven by hand, through the same entry points the service's replies and
        // progress reports use.
        Model *model = Model::getInstance();
        const QString refused = m_fx.makeFile(QStringLiteral("第三单元复习课件（最终版本）.pptx"), 3565158);
        const QString network = m_fx.makeFile(QStringLiteral("示范课.mp4"), 2 * 1024 * 1024);
        const QString done = m_fx.makeFile(QStringLiteral("分数.pdf"), 512 * 1024);
        const QString moving = m_fx.makeFile(QStringLiteral("朗读.mp3"), 3565158);
        const QString waiting = m_fx.makeFile(QStringLiteral("黑板.png"), 96 * 1024);
        auto *list = new FileSystemUploadWidget(m_host.data());
        list->addUploadFiles(QStringLiteral("/课件/"), {refused, network, done, moving, waiting}, false);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // Replies find their row by net path, so this text must be the folder given above plus the
        // file name. True with a code is a refusal; false in the next call means that no answer
        // came.
        model->onUploadFileReply(true, 1306, QStringLiteral("空间不足"), QStringLiteral("/课件/第三单元复习课件（最终版本）.pptx"), QString());
        model->onUploadFileReply(false, 0, QString(), QStringLiteral("/课件/示范课.mp4"), QString());
        model->updateProgressByLocalPath(done, 100);
        // Progress goes by local path instead. 42 per cent of 3.4 MB is 1.428, so the row reads
        // 1.4/3.4MB. The fifth file gets no report and stays waiting.
        model->updateProgressByLocalPath(moving, 42);
        save(list, QStringLiteral("upload_list"));
        list->close();
    }

    void emptyList()
    {
        // The five rows of the test before are still in the singleton.
        Model::getInstance()->clear();
        auto *list = new FileSystemUploadWidget(m_host.data());
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        save(list, QStringLiteral("upload_list_empty"));
        list->close();
    }
};

QTEST_MAIN(TestUploadScreens)
#include "tst_uploadscreens.moc"
