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
#include "guispy.h"
#include "filesystemtableview.h"
#include "filesystemwidget.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "pudialogtitlebar.h"
#include "puiconbutton.h"
#include "putitlebuttonwidget.h"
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

#include <algorithm>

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
        SourceBoard source;
        if (!drawLine(&source.view, 0, y) || !drawLine(&source.view, 0, y / 2))
            return QString();
        const QString path = m_files.filePath(name);
        return source.view.saveDataToFile(path) >= 0 ? path : QString();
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
    // What the student's room object heard of that kind since the mark.
    int recordsSince(const QString &kind, int seq) const
    {
        int found = 0;
        for (const RoomRecord &r : m_student->records(kind)) {
            if (r.seq > seq)
                ++found;
        }
        return found;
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

    // The organisation's one extension source: a page of three entries, each a band 100 pixels
    // high that names its pick to the program when clicked.
    void serveSourcePage()
    {
        const QString page = m_service.httpUrl() + QStringLiteral("src/games");
        m_service.setReply("/course/external/source",
                           classroomfixture::ok({{"list", QJsonArray{QJsonObject{{"name", "games"}, {"url", page}}}}}));
        m_service.setFile("/src/games", QByteArray(R"html(<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="qwebchannel.js"></script>
<style>body{margin:0} div{height:100px;font:20px sans-serif}</style>
<script>
var ctx = null;
function pick(url, name) {
  if (ctx) ctx.onMsg(JSON.stringify({cmd: 3, url: url, courseName: name, gameType: 2}));
}
new QWebChannel(qt.webChannelTransport, function (channel) { ctx = channel.objects.context; document.title = "ready"; });
</script></head><body>
<div onclick="pick('https://cw.example/game/1', 'one')">one</div>
<div onclick="pick('https://cw.example/game/2', 'two')">two</div>
<div onclick="pick('file:///etc/passwd', 'local')">local</div>
</body></html>)html"),
                          {{"Content-Type", "text/html"}});
        // The web engine's own script, there once the engine is loaded.
        m_service.setHandler("/src/qwebchannel.js", [](const TestService::Request &) {
            QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            TestService::Reply reply;
            reply.status = script.open(QIODevice::ReadOnly) ? 200 : 404;
            reply.body = script.readAll();
            reply.headers = {{"Content-Type", "application/javascript"}};
            return reply;
        });
    }
    // The tab bar's add button opens the picker, its extension tab shows the source page; back
    // once the page can talk to the program.
    static bool openSourcePage(const Live &live)
    {
        if (!classroomfixture::click(live.canvas->Tabbar()->addButton()))
            return false;
        QPointer<CoursewareSourceWidget> picker = live.canvas->CoursewareSource();
        if (!picker || !QTest::qWaitForWindowExposed(picker) || !classroomfixture::click(picker->rightTab()))
            return false;
        return QTest::qWaitFor(
            [&] {
                return picker && picker->hasSourceWebView()
                       && picker->sourceWebView()->property("title").toString() == QLatin1String("ready");
            },
            20000);
    }
    // The entry of that row on the shown source page, clicked.
    static bool clickSourceEntry(const Live &live, int row)
    {
        CoursewareSourceWidget *picker = live.canvas->CoursewareSource();
        QWidget *page = picker && picker->hasSourceWebView() ? picker->sourceWebView()->focusProxy() : nullptr;
        if (!page)
            return false;
        const QPoint at(60, 50 + 100 * row);
        QTest::mousePress(page, Qt::LeftButton, {}, at);
        QTest::mouseRelease(page, Qt::LeftButton, {}, at);
        return true;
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
        QVERIFY(live.drawLine(0, 1200));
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
        QTRY_COMPARE(live.canvas->GetCurrDisplayWidget()->GetType(), int(CoursewarePdf));
        // Drawn on the board's page, then back to the courseware.
        const short pdf = short(live.canvas->GetCurrDisplayWidget()->GetId());
        QVERIFY(clickTab(live, 1));
        QVERIFY(live.drawLine(0, 800));
        const qint16 drawn = live.board()->eventHandler()->objectIds().value(0);
        QVERIFY(clickTab(live, pdf));
        QCOMPARE(live.canvas->GetCurrDisplayWidget()->GetType(), int(CoursewarePdf));
        QVERIFY(m_student->settle());
        const int mark = lastSeq();

        FileDialogAnswers answers({file});
        QVERIFY(live.clickLoad());
        CustomMsgBox *box = questionBox(live.window);
        QVERIFY(box);
        QVERIFY(classroomfixture::click(box->okButton()));
        QCOMPARE(live.canvas->GetCurrDisplayWidget(), live.canvas->GetCourseware(1));
        // The board was cleared and holds the file's two strokes.
        QVERIFY(!live.board()->eventHandler()->objectIds().contains(drawn));
        QCOMPARE(contentCount(live.board()), 2);
        // The student hears the line go and gets the loaded strokes.
        QTRY_VERIFY_WITH_TIMEOUT(recordsSince(QStringLiteral("on_kv_op_notify"), mark) >= 1
                                     && recordsSince(QStringLiteral("on_graph_data"), mark) >= 2,
                                 10000);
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
        const QString pdf = m_room.fileUrl(QStringLiteral("other.pdf"));
        m_service.setFile("/files/cloud.bs", source.readAll());
        m_service.setFile("/files/other.pdf", classroomfixture::samplePdf(1));
        // The file is not there until the case puts it there.
        bool served = false;
        m_service.setFileHook("/files/cloud.bs", [&served](const TestService::Request &, TestService::Reply &reply) {
            if (!served) {
                reply.status = 404;
                reply.body = "not found";
            }
        });
        serveDisk({diskFile(QStringLiteral("cloud.bs"), url), diskFile(QStringLiteral("other.pdf"), pdf)});
        // Named by the address and the size the disk shows.
        QCOMPARE(QFileInfo(CanvasView::BoardFileCachePath(QStringLiteral("https://files.example/cloud.bs"),
                                                           QStringLiteral("2KB")))
                     .fileName(),
                 QStringLiteral("1a02cbd2010aafd0c6deafedc0dda2e2.bs"));
        Live live(m_room);
        QVERIFY(live.isOpen());
        const QString folder = QDir(PPathManager::getInstance()->joinCacheSubPath("bs", QString())).absolutePath();
        // Connected after the canvas: a download's end is here once the canvas has had it.
        GuiSpy ends(static_cast<PDownloadService *>(PDownloadManager::getInstance()), &PDownloadService::sigDownloadStatusChanged);
        const auto ended = [&ends](const QString &of, bool success) {
            return std::any_of(ends.begin(), ends.end(), [&](const QVariantList &call) {
                const auto status = call.value(0).value<WYXHttp::DownloadStatusData>();
                return status.finished && status.success == success && status.id.url == of;
            });
        };

        // A failed download of this file loads nothing.
        QVERIFY(pick(live, QStringLiteral("cloud.bs"), url));
        const QString cached = live.canvas->DownloadingBoardFile();
        QCOMPARE(QFileInfo(cached).absolutePath(), folder);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.bs$")).match(QFileInfo(cached).fileName()).hasMatch(),
                 qPrintable(cached));
        QVERIFY(QTest::qWaitFor([&] { return ended(url, false); }, 15000));
        QVERIFY(!questionBox(live.window));
        QVERIFY(!QFileInfo::exists(cached));

        // Nor does another download's end: the PDF picked meanwhile is fetched and opened.
        QVERIFY(pick(live, QStringLiteral("other.pdf"), pdf));
        QVERIFY(QTest::qWaitFor([&] { return ended(pdf, true); }, 15000));
        QVERIFY(!questionBox(live.window));
        QCOMPARE(live.canvas->GetCurrDisplayWidget()->GetType(), int(CoursewarePdf));

        // Picked again once it is there, the real download ends: asked, then loaded.
        served = true;
        QVERIFY(pick(live, QStringLiteral("cloud.bs"), url));
        QTRY_VERIFY_WITH_TIMEOUT(questionBox(live.window), 15000);
        QVERIFY(QFileInfo::exists(cached));
        QVERIFY(classroomfixture::click(questionBox(live.window)->okButton()));
        QCOMPARE(contentCount(live.board()), 2);

        // Cached now: asked at once.
        QTRY_VERIFY(!questionBox(live.window));
        QVERIFY(pick(live, QStringLiteral("cloud.bs"), url));
        QVERIFY(questionBox(live.window));
        QVERIFY(live.canvas->DownloadingBoardFile().isEmpty());
        m_service.clear();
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
        serveSourcePage();
        Live live(m_room);
        QVERIFY(live.isOpen());
        const int before = live.canvas->GetCoursewares().size();
        QVERIFY(openSourcePage(live));
        QVERIFY(clickSourceEntry(live, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!live.canvas->CoursewareSource(), 10000);
        CoursewareBaseWidget *web = live.canvas->GetCurrDisplayWidget();
        QCOMPARE(web->GetType(), int(CoursewareWeb));
        QCOMPARE(web->GetCoursewareInfo().source_kind, 2);
        QCOMPARE(web->GetCoursewareInfo().original_file_url, QStringLiteral("https://cw.example/game/1"));
        QCOMPARE(live.canvas->GetCoursewares().size(), before + 1);

        // A second one is refused where it was picked.
        QVERIFY(openSourcePage(live));
        QPointer<CoursewareSourceWidget> picker = live.canvas->CoursewareSource();
        QVERIFY(clickSourceEntry(live, 1));
        QTRY_COMPARE_WITH_TIMEOUT(lastToast(picker), ids("IDS_WEB_COURSEWARE_CAN_ONLY_ONE"), 10000);
        QVERIFY(picker->isVisible());
        QCOMPARE(live.canvas->GetCoursewares().size(), before + 1);
        QVERIFY(classroomfixture::click(picker->titleBar()->buttons()->closeButton()));
        QTRY_VERIFY(!live.canvas->CoursewareSource());

        // With the game closed, a page's local address opens nothing: the game picked after it
        // opens alone.
        MainTabView *tab = live.canvas->Tabbar()->tab(short(web->GetId()));
        QVERIFY(tab);
        QVERIFY(classroomfixture::click(tab->closeButton()));
        QTRY_COMPARE(live.canvas->GetCoursewares().size(), before);
        QVERIFY(openSourcePage(live));
        QVERIFY(clickSourceEntry(live, 2));
        QVERIFY(clickSourceEntry(live, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!live.canvas->CoursewareSource(), 10000);
        QCOMPARE(live.canvas->GetCoursewares().size(), before + 1);
        QCOMPARE(live.canvas->GetCurrDisplayWidget()->GetCoursewareInfo().original_file_url,
                 QStringLiteral("https://cw.example/game/1"));
    }
};

QTEST_MAIN(TestBoardFiles)
#include "tst_boardfiles.moc"
