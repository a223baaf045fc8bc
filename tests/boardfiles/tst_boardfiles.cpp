// Board files into the class (local and cloud-disk, with the question first), pictures that wait
// for their address, uploaded files opened by type, and files opened on the canvas. The local
// teacher's classroom, opened by the launcher, and a student puppet share one room; the
// classroom's uploads go to the demo service's cloud disk.
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardfilesfixture.h"
#include "classuploadsfixture.h"
#include "boardpictureobject.h"
#include "classroomuploadwidget.h"
#include "classroomwindow.h"
#include "coursewaresourcewidget.h"
#include "answersheetboardview.h"
#include "answersheetmainview.h"
#include "answersheetview.h"
#include "fileitem.h"
#include "filesystemtableview.h"
#include "filesystemwidget.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "pdownloadmanager.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "zoneframewrapper.h"
#include "zoneframefeed.h"
#include "testservice.h"

#include <QClipboard>
#include <QMimeData>
#include <QJsonArray>
#include <QQuickItem>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QtTest>

using namespace KX;
using namespace boardfiles;

namespace {
constexpr quint32 kStudent = 711;
} // namespace

class TestBoardFiles : public QObject
{
    Q_OBJECT
    ClassUploads m_uploads;
    classroomfixture::Classroom m_room;
    quint32 m_local = 0;
    TestService &m_service = m_room.service();
    RoomPuppet *m_student = nullptr;
    QTemporaryDir m_files;

    QString boardFile(const QString &name, int y)
    {
        PlainBoardView source;
        source.resize(960, 540);
        drawLine(&source, 61, 0, y, int(m_local));
        drawLine(&source, 62, 0, y / 2, int(m_local));
        const QString path = m_files.filePath(name);
        return source.saveDataToFile(path) >= 0 ? path : QString();
    }
    QList<qint64> eventIds(int id, QStringList *params = nullptr) const
    {
        QList<qint64> found;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value("event_id").toInt() == id) {
                found << id;
                if (params)
                    *params << body.value("param1").toString();
            }
        }
        return found;
    }
    // Keys the student's room object heard set since the mark.
    int setsSince(int seq) const
    {
        int sets = 0;
        for (const RoomRecord &r : m_student->records(QStringLiteral("on_kv_op_notify"))) {
            if (r.seq > seq && r.args.value(0) == MultiSdk::kv_op_set)
                ++sets;
        }
        return sets;
    }
    int lastSeq() const
    {
        const QList<RoomRecord> all = m_student->records();
        return all.isEmpty() ? -1 : all.last().seq;
    }

    // A cloud-disk record of a file the service serves at that address.
    static QJsonObject diskFile(const QString &name, const QString &url, const QString &id = QString())
    {
        return QJsonObject{{"file_id", id.isEmpty() ? "/" + name : id}, {"file_path", "/" + name}, {"file_url", url},
                           {"trans_status", 0},      {"file_upload_status", 2},  {"public_mode", 0},
                           {"file_size", 2048},      {"dir", "/"}};
    }
    // The cloud disk lists these files.
    void serveDisk(const QJsonArray &files)
    {
        m_service.setReply("/netdisk/dir/cd", classroomfixture::ok({{"path", "/"},
                                                                   {"public_mode", 0},
                                                                   {"files", files},
                                                                   {"dirs", QJsonArray{}}}));
    }
    // The tab bar's add button opens the courseware picker; the file's row is clicked there once
    // the disk's listing shows it at that address.
    static bool pick(const Live &live, const QString &name, const QString &url)
    {
        if (!classroomfixture::click(live.canvas->Tabbar()->addButton()) || !live.canvas->CoursewareSource())
            return false;
        QPointer<FileSystemTableView> table = live.canvas->CoursewareSource()->fileSystemWidget()->tableView();
        int row = -1;
        const bool listed = QTest::qWaitFor(
            [&] {
                for (int r = 0; table && r < table->rowCount(); ++r) {
                    const FileItem *item = table->itemAt(r);
                    if (item && item->getName() == name && item->getUrl() == url)
                        row = r;
                }
                return row >= 0;
            },
            10000);
        if (!listed || !table)
            return false;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 1)).center());
        return true;
    }
    // A tab is clicked once its show animation has made it visible.
    static bool clickTab(const Live &live, short id)
    {
        MainTabView *tab = live.canvas->Tabbar()->tab(id);
        return tab && QTest::qWaitFor([tab] { return tab->tabButton()->isVisible(); }, 5000)
               && classroomfixture::click(tab->tabButton());
    }

private slots:
    void initTestCase()
    {
        // The demo first: the server settings read its service file once.
        QString error;
        QVERIFY2(m_uploads.setUp(&error), qPrintable(error));
        m_local = m_uploads.uid();
        QVERIFY(m_room.start());
        m_room.course.id = QStringLiteral("C-7");
        m_room.course.name = QStringLiteral("物理");
        m_room.serveFile(QStringLiteral("讲义.pdf"), classroomfixture::samplePdf(2));
    }
    void cleanupTestCase()
    {
        // Web pages closed by the last tests go now, while the application and its web engine
        // are still there, not in the teardown after them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_uploads.fx.tearDown();
    }
    void init()
    {
        FileSystemUploadTableModel::getInstance()->clear();
        m_room.begin(m_local, QStringLiteral("local"), m_uploads.phone());
        m_uploads.begin(m_room);
        m_room.course.room = nextRoom();
        m_room.course.mainFile.clear();
        m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(m_student);
    }
    void cleanup()
    {
        zedur::hold_atomic_ids(m_room.frame(), false);
        m_room.end();
        FileSystemUploadTableModel::getInstance()->clear();
        m_student = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- loading ----

    void cancelledLoadKeepsTheBoard()
    {
        const QString file = boardFile("kept.bs", 3000);
        const QString documents = PPathManager::getInstance()->standardLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        Live live(m_room);
        QVERIFY(live.isOpen());
        drawLine(live.board(), 63, 0, 1200, int(m_local));
        FileDialogAnswers answers({QString(), file});
        QVERIFY(live.clickLoad());
        QCOMPARE(answers.asked(), 1);
        QVERIFY(!questionBox(live.window));
        QCOMPARE(answers.directories.value(0), QDir(documents).absolutePath());
        QCOMPARE(answers.filters.value(0), QStringLiteral("Data (*.bs)"));
        QCOMPARE(answers.titles.value(0), ids("IDS_LOAD_DATA"));

        QVERIFY(live.clickLoad());
        QCOMPARE(answers.asked(), 2);
        CustomMsgBox *box = questionBox(live.window);
        QVERIFY(box);
        QCOMPARE(box->text(), ids("IDS_LOAD_CLEAR_DATA_TOOLTIP"));
        QCOMPARE(box->okButton()->text(), ids("IDS_CLEAR_LOAD"));
        // Asked once: the next dialog starts in the documents folder again.
        QVERIFY(live.canvas->LoadDefaultPath().isEmpty());
        QVERIFY(classroomfixture::click(box->cancelButton()));
        QTRY_VERIFY(!questionBox(live.window));
        QCOMPARE(live.board()->eventHandler()->objectIds().size(), 1);
    }

    void clearAndLoadSwitchesToTheBoard()
    {
        const QString file = boardFile("lesson.bs", 4000);
        // The course's own courseware is in front when the class opens.
        m_room.course.mainFile = QStringLiteral("讲义.pdf");
        Live live(m_room);
        QVERIFY(live.isOpen());
        drawLine(live.board(), 64, 0, 800, int(m_local));
        QTRY_COMPARE(live.canvas->GetCurrDisplayWidget()->GetType(), int(CoursewarePdf));
        QVERIFY(m_student->settle());
        const int mark = lastSeq();

        FileDialogAnswers answers({file});
        QVERIFY(live.clickLoad());
        CustomMsgBox *box = questionBox(live.window);
        QVERIFY(box);
        QVERIFY(classroomfixture::click(box->okButton()));
        QCOMPARE(live.canvas->GetCurrDisplayWidget(), live.canvas->GetCourseware(1));
        // The board was cleared and holds the file's content.
        QVERIFY(!live.board()->eventHandler()->objectIds().contains(64));
        QVERIFY(!live.board()->eventHandler()->objectIds().isEmpty());
        // The student's board gets the loaded objects.
        QTRY_VERIFY_WITH_TIMEOUT(setsSince(mark) >= 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!eventIds(10044).isEmpty(), 10000);
    }

    // The cloud disk's board file, picked in the courseware picker the tab bar's add button opens:
    // downloaded into the board files' cache, then asked about and loaded.
    void cloudBoardFileLoadsOnceItIsHere()
    {
        const QString file = boardFile("cloud.bs", 5000);
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString url = m_room.fileUrl(QStringLiteral("cloud.bs"));
        m_service.setFile("/files/cloud.bs", source.readAll());
        serveDisk({diskFile(QStringLiteral("cloud.bs"), url)});
        // Named by the address and the size the disk shows.
        QCOMPARE(QFileInfo(CanvasView::BoardFileCachePath(QStringLiteral("https://files.example/cloud.bs"),
                                                           QStringLiteral("2KB")))
                     .fileName(),
                 QStringLiteral("1a02cbd2010aafd0c6deafedc0dda2e2.bs"));
        Live live(m_room);
        QVERIFY(live.isOpen());
        const QString folder = QDir(PPathManager::getInstance()->joinCacheSubPath("bs", QString())).absolutePath();

        // Another download's end, or a failed one of this file, loads nothing.
        QVERIFY(pick(live, QStringLiteral("cloud.bs"), url));
        const QString cached = live.canvas->DownloadingBoardFile();
        QCOMPARE(QFileInfo(cached).absolutePath(), folder);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.bs$")).match(QFileInfo(cached).fileName()).hasMatch(),
                 qPrintable(cached));
        WYXHttp::DownloadStatusData other;
        other.finished = true;
        other.id = WYXHttp::PDownloadId(url + "?other", cached);
        emit PDownloadManager::getInstance()->sigDownloadStatusChanged(other);
        WYXHttp::DownloadStatusData failed;
        failed.finished = true;
        failed.success = false;
        failed.id = WYXHttp::PDownloadId(url, cached);
        emit PDownloadManager::getInstance()->sigDownloadStatusChanged(failed);
        QVERIFY(!questionBox(live.window));

        // The real download ends: asked, then loaded.
        QTRY_VERIFY_WITH_TIMEOUT(questionBox(live.window), 15000);
        QVERIFY(QFileInfo::exists(cached));
        QVERIFY(classroomfixture::click(questionBox(live.window)->okButton()));
        QVERIFY(!live.board()->eventHandler()->objectIds().isEmpty());

        // Cached now: asked at once.
        QTRY_VERIFY(!questionBox(live.window));
        QVERIFY(pick(live, QStringLiteral("cloud.bs"), url));
        QVERIFY(questionBox(live.window));
        QVERIFY(live.canvas->DownloadingBoardFile().isEmpty());
    }

    // ---- pictures ----

    void pastedPictureGetsItsAddress()
    {
        Live live(m_room);
        QVERIFY(live.isOpen());
        // A picture on the clipboard, pasted on the canvas.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        // Shown at once from the local file, uploaded into the screenshot folder under its own
        // name.
        QCOMPARE(pictures(live.board()).size(), 1);
        QCOMPARE(live.canvas->UploadingPictures().size(), 1);
        const QString name = live.canvas->UploadingPictures().keys().first();
        QVERIFY2(name.startsWith(ids("IDS_PICTURE") + "-") && name.endsWith(".png"), qPrintable(name));
        ClassRoomUploadWidget *uploads = live.canvas->UploadWidget();
        QVERIFY(uploads);
        ClassUploads::holdPolls(uploads);
        const QString netPath = "/" + ids("IDS_SCREEN_SHOT") + "/" + name;
        QVERIFY(uploads->uploadingPaths().contains(netPath));
        QCOMPARE(live.canvas->UploadingPictures().value(name).second, 1);

        QVERIFY(m_student->settle());
        const int mark = lastSeq();
        WYXHttp::FileInfo done;
        QVERIFY(m_uploads.finish(uploads, netPath, &done));
        QCOMPARE(done.file_path, netPath);
        QVERIFY(live.canvas->UploadingPictures().isEmpty());
        // The board's picture has its address now; the board stores it for the others.
        QCOMPARE(pictures(live.board()).first()->url(), done.file_url);
        const auto heardAddress = [&] {
            for (const RoomRecord &r : m_student->records(QStringLiteral("on_kv_op_notify")))
                if (r.seq > mark && r.args.value(0) == MultiSdk::kv_op_set && r.data.contains(done.file_url.toUtf8()))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(heardAddress(), 10000);
    }

    // Pasted right after joining, before the room has granted the teacher's block of object ids:
    // the picture waits on the board, takes the first id of the block when it comes, and reaches
    // the room under that id once its address is known.
    void pastedBeforeTheIdsArriveWaitsForThem()
    {
        MultiSdk::IZoneFrame *frame = m_room.frame();
        QCOMPARE(zedur::hold_atomic_ids(frame, true), 0);
        Live live(m_room, false);
        QVERIFY(live.isOpen());
        BoardGlobalData *global = BoardGlobalData::getInstance();
        QVERIFY(!global->hasIdRange());

        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(live.canvas->UploadingPictures().size(), 1);
        QVERIFY(live.canvas->UploadWidget());
        ClassUploads::holdPolls(live.canvas->UploadWidget());
        QVERIFY(pictures(live.board()).isEmpty());

        // The room's answer to the block asked for on joining.
        QVERIFY(zedur::hold_atomic_ids(frame, false) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(global->hasIdRange(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pictures(live.board()).size(), 1, 10000);
        BoardPictureObject *picture = pictures(live.board()).first();
        QVERIFY(picture->objectId() != 0);
        QCOMPARE(live.board()->eventHandler()->object(qint16(picture->objectId())), picture);

        QVERIFY(m_student->settle());
        const int mark = lastSeq();
        const QString name = live.canvas->UploadingPictures().keys().first();
        WYXHttp::FileInfo done;
        QVERIFY(m_uploads.finish(live.canvas->UploadWidget(), "/" + ids("IDS_SCREEN_SHOT") + "/" + name, &done));
        QCOMPARE(picture->url(), done.file_url);
        const qint64 key = 0x64000000 + picture->objectId();
        const auto heard = [&] {
            for (const RoomRecord &r : m_student->records(QStringLiteral("on_kv_op_notify")))
                if (r.seq > mark && r.args.value(0) == MultiSdk::kv_op_set && r.args.value(1) == key
                    && r.data.contains(done.file_url.toUtf8()))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard(), 10000);
    }

    // A picture pasted while the teacher's running sheet is open goes on the sheet's board, and its
    // address to that board's picture.
    void sheetTakesThePicture()
    {
        QJsonArray students{QJsonObject{{"uid", int(kStudent)}, {"nick_name", "student"}, {"group_name", ""}}};
        m_service.setReply("/course/tool/sheet/info",
                           classroomfixture::ok(QJsonObject{{"max_online_count", 50}, {"user_list", students}}));
        for (const char *path : {"/course/tool/sheet/start", "/course/tool/sheet/end", "/course/tool/destroy"})
            m_service.setReply(path, classroomfixture::ok({}));
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(classroomfixture::clickBoxItem(live.canvas->Toolbar(), 100, QStringLiteral("AnswerSheet")));
        QTRY_VERIFY_WITH_TIMEOUT(live.canvas->GetAnswerSheet(), 10000);
        AnswerSheetView *sheet = live.canvas->GetAnswerSheet();
        AnswerSheetMainView *panel = sheet->mainView();
        QVERIFY(panel);
        QQuickItem *start = nullptr;
        QTRY_VERIFY((start = classroomfixture::boxItem(panel->rootObject(), QStringLiteral("startButton")))
                    && start->isVisible());
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                          start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
        QTRY_VERIFY(sheet->boardView());
        const int sheetBoard = sheet->boardId();
        QVERIFY(sheetBoard >= 0);

        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(live.canvas->UploadingPictures().size(), 1);
        const QString name = live.canvas->UploadingPictures().keys().first();
        QVERIFY(live.canvas->UploadWidget());
        ClassUploads::holdPolls(live.canvas->UploadWidget());
        const QPair<int, int> entry = live.canvas->UploadingPictures().value(name);
        QCOMPARE(entry.second, sheetBoard);
        QVERIFY(entry.first != -1);
        QVERIFY(pictures(live.board()).isEmpty());
        QCOMPARE(pictures(sheet->boardView()).size(), 1);

        WYXHttp::FileInfo done;
        QVERIFY(m_uploads.finish(live.canvas->UploadWidget(), "/" + ids("IDS_SCREEN_SHOT") + "/" + name, &done));
        QVERIFY(live.canvas->UploadingPictures().isEmpty());
        QCOMPARE(pictures(sheet->boardView()).first()->url(), done.file_url);
    }

    void uploadedFilesOpenByType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("transStatus");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("tabType");
        QTest::newRow("picture") << "dropped.png" << 0 << QString() << 1 << 0;
        QTest::newRow("web page") << "page.html" << 0 << ids("IDS_UNSUPPORTED_FILE_TYPE") << 0 << 0;
        QTest::newRow("unknown suffix") << "notes.xyz" << 0 << ids("IDS_UNSUPPORTED_FILE_TYPE") << 0 << 0;
        QTest::newRow("no suffix") << "README" << 0 << ids("IDS_UNSUPPORTED_FILE_TYPE") << 0 << 0;
        QTest::newRow("video converting") << "movie.mp4" << 1 << ids("IDS_CONVERTING_OPEN_TIP") << 0 << 0;
        QTest::newRow("pdf") << "讲义.pdf" << 2 << QString() << 0 << int(CoursewarePdf);
    }
    void uploadedFilesOpenByType()
    {
        QFETCH(QString, name);
        QFETCH(int, transStatus);
        QFETCH(QString, toast);
        QFETCH(int, pictures);
        QFETCH(int, tabType);
        // The file as the user has it: a real picture, a real PDF, bytes of its own otherwise.
        QString path = m_uploads.fx.makeFile(name);
        if (name.endsWith(QLatin1String(".png"))) {
            QImage image(24, 16, QImage::Format_ARGB32);
            image.fill(Qt::yellow);
            QVERIFY(image.save(path, "PNG"));
        } else if (name.endsWith(QLatin1String(".pdf"))) {
            QFile pdf(path);
            QVERIFY(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            pdf.write(classroomfixture::samplePdf(1));
        }
        Live live(m_room);
        QVERIFY(live.isOpen());
        const int before = live.canvas->GetCoursewares().size();
        // Dragged onto the canvas and dropped: uploaded into the cloud disk's top folder, opened
        // once ready.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint centre = live.canvas->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(live.canvas, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(live.canvas, &drop);
        QVERIFY(drop.isAccepted());
        ClassRoomUploadWidget *uploads = live.canvas->UploadWidget();
        QVERIFY(uploads);
        ClassUploads::holdPolls(uploads);
        WYXHttp::FileInfo done;
        QVERIFY(m_uploads.finish(uploads, "/" + name, &done, {{"trans_status", transStatus}}));
        QCOMPARE(done.file_path, "/" + name);
        QCOMPARE(lastToast(live.canvas), toast);
        QCOMPARE(::pictures(live.board()).size(), pictures);
        if (tabType) {
            QCOMPARE(live.canvas->GetCoursewares().size(), before + 1);
            const CoursewareInfo open = live.canvas->GetCurrDisplayWidget()->GetCoursewareInfo();
            QCOMPARE(open.type, tabType);
            QCOMPARE(open.net_path, done.file_path);
            QCOMPARE(open.original_file_url, done.file_url);
            QCOMPARE(open.is_public, done.isPublic());
        } else {
            QCOMPARE(live.canvas->GetCoursewares().size(), before);
        }
    }

    // ---- opening ----

    // A file of no courseware type is refused where it is picked and never reported as opened;
    // the PDF picked after it is, so the refused one had its chance to be reported first.
    void unsupportedTypeIsRefusedAndNotReported()
    {
        const QString notes = m_room.fileUrl(QStringLiteral("notes.txt"));
        const QString pdf = m_room.fileUrl(QStringLiteral("a.pdf"));
        m_service.setFile("/files/a.pdf", classroomfixture::samplePdf(1));
        serveDisk({diskFile(QStringLiteral("notes.txt"), notes), diskFile(QStringLiteral("a.pdf"), pdf)});
        Live live(m_room);
        QVERIFY(live.isOpen());
        const int open = live.canvas->GetCoursewares().size();
        QVERIFY(pick(live, QStringLiteral("notes.txt"), notes));
        QPointer<CoursewareSourceWidget> picker = live.canvas->CoursewareSource();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(lastToast(picker), ids("IDS_UNSUPPORTED_FILE_TYPE"));
        QCOMPARE(live.canvas->GetCoursewares().size(), open);

        QVERIFY(pick(live, QStringLiteral("a.pdf"), pdf));
        auto params = [this] {
            QStringList values;
            eventIds(10020, &values);
            return values;
        };
        QTRY_VERIFY_WITH_TIMEOUT(params().contains(pdf), 10000);
        QVERIFY(!params().contains(notes));
        QCOMPARE(live.canvas->GetCoursewares().size(), open + 1);
    }

    // A file picked again is switched to; the same file at another address replaces the open one.
    void sameFileSwitchesAnotherUrlReplaces()
    {
        m_service.setFile("/files/b1.pdf", classroomfixture::samplePdf(1));
        m_service.setFile("/files/b2.pdf", classroomfixture::samplePdf(2));
        const QString first1 = m_room.fileUrl(QStringLiteral("b1.pdf"));
        const QString second = m_room.fileUrl(QStringLiteral("b2.pdf"));
        // The file and, uploaded again into the same place, its new record at a new address.
        serveDisk({diskFile(QStringLiteral("b.pdf"), first1), diskFile(QStringLiteral("b.pdf"), second, QStringLiteral("f-2"))});
        Live live(m_room);
        QVERIFY(live.isOpen());
        QSignalSpy opened(live.canvas, &CanvasView::coursewareOpened);
        QVERIFY(pick(live, QStringLiteral("b.pdf"), first1));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QPointer<CoursewareBaseWidget> first = live.canvas->GetCurrDisplayWidget();
        QVERIFY(first);
        QCOMPARE(first->GetType(), int(CoursewarePdf));
        QCOMPARE(first->GetCoursewareInfo().original_file_url, m_room.fileUrl(QStringLiteral("b1.pdf")));
        QVERIFY(clickTab(live, 1));
        QCOMPARE(live.canvas->GetCurrDisplayWidget(), live.canvas->GetCourseware(1));

        const int open = live.canvas->GetCoursewares().size();
        QVERIFY(pick(live, QStringLiteral("b.pdf"), first1));
        QTRY_COMPARE_WITH_TIMEOUT(live.canvas->GetCurrDisplayWidget(), first.data(), 10000);
        QCOMPARE(live.canvas->GetCoursewares().size(), open);

        QVERIFY(pick(live, QStringLiteral("b.pdf"), second));
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
        QCOMPARE(live.canvas->GetCoursewares().size(), open);
        QCOMPARE(live.canvas->GetCurrDisplayWidget()->GetCoursewareInfo().original_file_url,
                 m_room.fileUrl(QStringLiteral("b2.pdf")));
    }

    void oneWebCoursewareAtATime()
    {
        Live live(m_room);
        QVERIFY(live.isOpen());
        CoursewareSourceWidget *picker = live.canvas->ShowCoursewareSource();
        QVERIFY(picker);
        live.canvas->OpenExtensionCourseware(QStringLiteral("https://cw.example/game/1"), QStringLiteral("one"), 2);
        QTRY_VERIFY(!live.canvas->CoursewareSource());
        QCOMPARE(live.canvas->GetCurrDisplayWidget()->GetCoursewareInfo().source_kind, 2);
        QCOMPARE(live.canvas->GetCurrDisplayWidget()->GetType(), int(CoursewareWeb));
        picker = live.canvas->ShowCoursewareSource();
        const int open = live.canvas->GetCoursewares().size();
        live.canvas->OpenExtensionCourseware(QStringLiteral("https://cw.example/game/2"), QStringLiteral("two"), 2);
        QCOMPARE(lastToast(picker), ids("IDS_WEB_COURSEWARE_CAN_ONLY_ONE"));
        QCOMPARE(live.canvas->GetCoursewares().size(), open);
        // Not a web address: nothing opens.
        live.canvas->CloseCourseware(live.canvas->GetCurrDisplayWidget()->GetId());
        live.canvas->OpenExtensionCourseware(QStringLiteral("file:///etc/passwd"), QStringLiteral("x"), 2);
        QCOMPARE(live.canvas->GetCoursewares().size(), open - 1);
    }
};

QTEST_MAIN(TestBoardFiles)
#include "tst_boardfiles.moc"
