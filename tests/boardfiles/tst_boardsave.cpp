// Saving the main board: the empty board refused, the preview's height, the three ways to keep
// it (a local board file, a picture with the watermark, the failures) and the canvas's answer.
#include "boardfilesfixture.h"
#include "boardscene.h"
#include "localrecordcontrol.h"
#include "pboardsavedialog.h"
#include "pboardsavewidget.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "viewsize.h"

#include <QJsonDocument>
#include <QScrollBar>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace KX;
using namespace boardfiles;

namespace {
constexpr quint32 kLocal = 700;
} // namespace

class TestBoardSave : public QObject
{
    Q_OBJECT
    classroomfixture::Classroom m_room;
    TestService &m_service = m_room.service();

    // A board file of the local user's with its lowest point at page * 10800 + y.
    QString boardFile(const QString &folder, int page, int y)
    {
        SourceBoard source;
        if (!drawLine(&source.view, page, y))
            return QString();
        const QString path = folder + QStringLiteral("/source.bs");
        return source.view.saveDataToFile(path) >= 0 ? path : QString();
    }
    // The 10045 reports the service received, by their param1.
    QStringList savedReports() const
    {
        QStringList values;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value("event_id").toInt() == 10045)
                values << body.value("param1").toString();
        }
        return values;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QStringLiteral("c-save");
    }
    void init()
    {
        m_room.begin(kLocal);
        m_room.course.room = nextRoom();
        m_room.course.name = QStringLiteral("三年级数学");
    }
    void cleanup() { m_room.end(); }

    // Nothing saved, nothing offered: the toast says why.
    void unsavedBoardIsNotOffered_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty board") << false << false << "IDS_BOARD_DATA_EMPTY";
        QTest::newRow("its file cannot be written") << true << true << "IDS_SAVE_BOARD_DATA_FAILED";
    }
    void unsavedBoardIsNotOffered()
    {
        QFETCH(bool, drawn);
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, toast);
        Live live(m_room);
        QVERIFY(live.isOpen());
        if (drawn)
            QVERIFY(live.drawLine(0, 2000));
        if (folderIsAFile) {
            // A plain file where the board files' folder goes.
            const QString folder = PPathManager::getInstance()->getCachePath() + QStringLiteral("/bs");
            QDir(folder).removeRecursively();
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY(live.clickSave());
        QCOMPARE(lastToast(live.canvas), ids(qPrintable(toast)));
        QVERIFY(!live.canvas->BoardSaveDialog()->isVisible());
    }

    void previewCoversTheWrittenArea_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("logicalHeight");
        QTest::newRow("short content: one page") << 0 << 1000 << 10800;
        QTest::newRow("just above the first page's bottom") << 0 << 10690 << 10800;
        QTest::newRow("just over it") << 0 << 10700 << 10808;
        QTest::newRow("down to 20000") << 1 << 9200 << 20108;
    }
    void previewCoversTheWrittenArea()
    {
        QFETCH(int, page);
        QFETCH(int, y);
        QFETCH(int, logicalHeight);
        QTemporaryDir dir;
        const QString path = boardFile(dir.path(), page, y);
        QVERIFY(!path.isEmpty());
        SetLocalViewSize(1280, 720);
        PBoardSaveDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        PlainBoardView *view = dialog.widget()->view();
        dialog.setDataFile(path);
        QCOMPARE(dialog.widget()->dataFile(), path);
        QCOMPARE(int(view->sceneRect().height()), logicalHeight * view->pageHeight() / 10800);
        // The process's view size is the canvas's again.
        QCOMPARE(GetLocalViewSize(), QSize(1280, 720));
        // Nothing of a preview is the room's.
        QVERIFY(!view->isOperable());
    }

    void pictureIsTenEightyWideWithTheWatermark()
    {
        QTemporaryDir dir;
        QVERIFY(!QImage(QStringLiteral(":/style/png/logo_watermark.png")).isNull());
        PBoardSaveWidget widget;
        widget.resize(542, 378);
        widget.show();
        widget.setBackgroundColor(QColor(Qt::white));
        widget.setCourseName(QStringLiteral("数学"));
        widget.setDataFile(boardFile(dir.path(), 0, 1000));
        widget.view()->setSceneRect(0, 0, 400, 800); // twice as high as wide
        const QString target = dir.filePath(QStringLiteral("board.png"));
        FileDialogAnswers answers({target});
        QSignalSpy finished(&widget, &PBoardSaveWidget::sigSaveFinished);
        QSignalSpy closing(&widget, &PBoardSaveWidget::sigNeedClose);
        QVERIFY(clickSaveWay(&widget, 2));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first(), (QList<QVariant>{2, true}));
        QCOMPARE(closing.count(), 1);
        QCOMPARE(answers.filters.value(0), QStringLiteral("Data (*.png)"));
        QCOMPARE(answers.titles.value(0), ids("IDS_SAVE_DATA"));
        QVERIFY(QFileInfo(answers.selected.value(0)).fileName().startsWith(QStringLiteral("数学_")));
        QCOMPARE(widget.localDefaultPath(), dir.path());

        const QImage picture(target);
        QCOMPARE(picture.size(), QSize(1080, 2160));
        // The mark is 98 x 32 at 40 from the left and 36 from the bottom, its badge's ring at its
        // left; around it the board.
        const QColor badge = picture.pixelColor(40 + 16, 2160 - 36 - 32 + 16 + 9);
        QVERIFY2(badge.blue() > badge.red() + 60, qPrintable(badge.name()));
        QCOMPARE(picture.pixelColor(38, 2160 - 36 - 16), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(40 + 16, 2160 - 30), QColor(Qt::white));
    }

    void cancelledDialogKeepsItOpen()
    {
        QTemporaryDir dir;
        PBoardSaveDialog dialog;
        dialog.show();
        dialog.setDataFile(boardFile(dir.path(), 0, 1000));
        const QString documents = PPathManager::getInstance()->standardLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        FileDialogAnswers answers({QString()});
        QSignalSpy finished(&dialog, &PBoardSaveDialog::sigSaveFinished);
        QVERIFY(clickSaveWay(dialog.widget(), 1));
        QCOMPARE(answers.asked(), 1);
        // The documents folder is where the first dialog opens.
        QCOMPARE(answers.directories.value(0), QDir(documents).absolutePath());
        QVERIFY(finished.isEmpty());
        QVERIFY(dialog.isVisible());
    }

    void courseNameStaysAFileNamePart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("climbing out") << "a/../b" << "a____b";
        QTest::newRow("backslashes and colons") << "x\\y:z" << "x_y_z";
        QTest::newRow("control characters") << QString("t\x01\n") << "t__";
        QTest::newRow("refused characters") << "a*?\"<>|" << "a______";
        QTest::newRow("dots only") << ".." << "__";
        QTest::newRow("plain") << "三年级 数学" << "三年级 数学";
    }
    void courseNameStaysAFileNamePart()
    {
        QFETCH(QString, name);
        QFETCH(QString, part);
        QCOMPARE(SafeFileNamePart(name), part);
    }

    void courseNameCannotLeaveTheFolder()
    {
        m_room.course.name = QStringLiteral("a/../b");
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(live.drawLine(0, 2000));
        QVERIFY(live.clickSave());
        PBoardSaveDialog *dialog = live.canvas->BoardSaveDialog();
        QVERIFY(dialog && dialog->isVisible());
        const QString saved = dialog->widget()->dataFile();
        const QString folder = QDir(PPathManager::getInstance()->joinCacheSubPath(QStringLiteral("bs"), QString()))
                                   .absolutePath();
        QCOMPARE(QFileInfo(saved).absolutePath(), folder);
        QVERIFY(QFileInfo(saved).fileName().startsWith(QStringLiteral("a____b_")));
        QVERIFY(QFileInfo::exists(saved));
        // The cloud name is a sibling of the temporary file.
        const QString cloud = dialog->widget()->getSaveFilePath(0);
        QCOMPARE(QFileInfo(cloud).absolutePath(), folder);
        QVERIFY(cloud.endsWith(QStringLiteral(".bs")));
    }

    void localSaveReportsItsResult()
    {
        QTemporaryDir dir;
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(live.drawLine(0, 2000));
        const QString good = dir.filePath(QStringLiteral("kept.bs"));
        // A folder in which no file can be made, not even by root (the file dialog takes only
        // folders that exist).
        const QString refused = QStringLiteral("/proc/kept.bs");
        FileDialogAnswers answers({refused, good});

        QVERIFY(live.clickSave());
        PBoardSaveDialog *dialog = live.canvas->BoardSaveDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(clickSaveWay(dialog->widget(), 1));
        QCOMPARE(lastToast(live.canvas), ids("IDS_SAVE_BOARD_DATA_FAILED"));
        QVERIFY(!dialog->isVisible());
        // The next dialog proposes the folder this one was given.
        QCOMPARE(dialog->widget()->localDefaultPath(), refused.section('/', 0, -2));

        QVERIFY(live.clickSave());
        QVERIFY(dialog->isVisible());
        QVERIFY(clickSaveWay(dialog->widget(), 1));
        QCOMPARE(lastToast(live.canvas), ids("IDS_SAVE_TO_LOCAL_SUCCESS"));
        // The second dialog opened where the first one pointed.
        PlainBoardView check;
        check.resize(960, 540);
        QCOMPARE(check.loadDataFromFile(good, false), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(savedReports(), QStringList{QStringLiteral("1")}, 10000);
    }

    // A writer killed midway (here by the kernel, at a file-size limit of the child's) leaves the
    // earlier board file whole: the new one goes beside it and is renamed over it when complete.
    void killedWriterKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(live.drawLine(0, 2000));
        const QString path = dir.filePath(QStringLiteral("kept.bs"));
        QVERIFY(live.board()->saveDataToFile(path) > 0);
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        for (int i = 0; i < 40; ++i)
            QVERIFY(live.drawLine(0, 3000 + 50 * i));

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit limit{rlim_t(before.size() + 16), rlim_t(before.size() + 16)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            live.board()->saveDataToFile(path);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the writer was not stopped midway");
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), before);
        PlainBoardView check;
        check.resize(960, 540);
        QCOMPARE(check.loadDataFromFile(path, false), 2000);
    }

    // The canvas's answer to a finished save, each way clicked in the dialog and its file chosen;
    // the cloud disk's answers are the uploads test's.
    void saveResultsToCanvas_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("report");
        QTest::newRow("local") << 1 << "kept.bs" << ids("IDS_SAVE_TO_LOCAL_SUCCESS") << "1";
        QTest::newRow("picture") << 2 << "kept.png" << ids("IDS_SAVE_TO_PIC_SUCCESS") << "2";
        QTest::newRow("picture failed") << 2 << "/proc/kept.png" << ids("IDS_SAVE_BOARD_DATA_FAILED") << QString();
    }
    void saveResultsToCanvas()
    {
        QFETCH(int, way);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, report);
        QTemporaryDir dir;
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(live.drawLine(0, 2000));
        FileDialogAnswers answers({file.startsWith('/') ? file : dir.filePath(file), dir.filePath("after.bs")});
        QVERIFY(live.clickSave());
        QVERIFY(clickSaveWay(live.canvas->BoardSaveDialog()->widget(), way));
        QCOMPARE(lastToast(live.canvas), message);
        if (report.isEmpty()) {
            // A report of a save after it arrives alone.
            QVERIFY(live.clickSave());
            QVERIFY(clickSaveWay(live.canvas->BoardSaveDialog()->widget(), 1));
            QTRY_COMPARE_WITH_TIMEOUT(savedReports(), QStringList{QStringLiteral("1")}, 10000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(savedReports(), QStringList{report}, 10000);
        }
    }
};

QTEST_MAIN(TestBoardSave)
#include "tst_boardsave.moc"
