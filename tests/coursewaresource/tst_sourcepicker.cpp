// The courseware source picker on the canvas, against a local HTTPS service: the cloud-disk
// rows and their checks, the extension sources and their pages, and what the canvas opens.
// Built twice: as the room's teacher and, with PICKER_AS_STUDENT, as a student the teacher gave
// the board. The launcher opens the class; the picker comes from the tab bar's add button.
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "coursewaresourcetabbar.h"
#include "coursewaresourcewidget.h"
#include "customwebengineview.h"
#include "fileitem.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "filesystemwidget.h"
#include "globalfilesystemmodel.h"
#include "klocale.h"
#include "maintabbarview.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "temphome.h"
#include "toastwidget.h"
#include "webengineexit.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace KX;
using Reply = TestService::Reply;

namespace {
#ifdef PICKER_AS_STUDENT
// The two builds use different rooms. init() makes the case's room from this number, 7439 * 100 +
// 1 = 743901 for the first student case against 743801 for the teacher's, so they stay apart up to
// 99 cases per build.
constexpr bool kTeacher = false;
constexpr quint32 kRoom = 7439;
#else
constexpr bool kTeacher = true;
constexpr quint32 kRoom = 7438;
#endif
// The local user in both builds; the role is decided by whether this id or kHost is named as the
// class's host.
constexpr quint32 kUid = 91;
constexpr quint32 kHost = 92; // the class's teacher when the local user is a student

// Used for expected toasts too. Qt Test builds the data rows after initTestCase() has run, so the
// lookup happens with the class fixture already started.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

Reply ok(const QJsonObject &data)
{
    return Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"data", data}}).toJson());
}

// The path doubles as the file's id, so files with different paths have different ids. The
// defaults describe a fully uploaded private file; only the conversion state must be given.
QJsonObject file(const QString &path, int trans, int upload = 2, int publicMode = 0)
{
    return QJsonObject{{"file_id", path}, {"file_path", path}, {"file_url", "https://cdn.test" + path},
                       {"trans_status", trans}, {"file_upload_status", upload}, {"public_mode", publicMode},
                       {"file_size", 2048}, {"dir", "/"}};
}

// The root holds one folder and a file for each kind of answer rows() needs. Another path must end
// in a slash, as the name is simply appended: "/lessons/" gives "/lessons/inner.pdf".
Reply listing(const QString &path)
{
    QJsonArray files;
    QJsonArray dirs;
    if (path == "/") {
        dirs.append(QJsonObject{{"dir_id", "d1"}, {"dir", "/lessons/"}, {"public_mode", 0}});
        files.append(file("/report.pdf", 0));
        // Listed as converted, yet rows() lets the file info answer with other states for it. The
        // expected toasts follow that fresh answer and not the listing.
        files.append(file("/deck.pptx", 2));
        files.append(file("/movie.mp4", 1));
        // The one public file here, still converting: teacher and student get different results
        // for it.
        files.append(file("/shared.pptx", 1, 2, 1));
        files.append(file("/notes.txt", 0));
    } else {
        files.append(file(path + "inner.pdf", 0));
    }
    return ok(QJsonObject{{"path", path}, {"public_mode", 0}, {"files", files}, {"dirs", dirs}});
}

// An empty string stands for "no toast yet", so callers can poll this while waiting. The check
// also keeps last() away from an empty list, which it does not allow.
QString lastToast(QWidget *dialog)
{
    const QList<ToastWidget *> toasts = dialog->findChildren<ToastWidget *>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

QByteArray icon(QColor color)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the area around the circle would be
    // noise.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 16, 16);
    // The painter has to let go of the image before it is saved below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Does nothing unless the environment names a directory. A failed save marks the running case as
// failed, but the QVERIFY leaves only this function and the caller goes on.
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
}
} // namespace

// A signal spy keeps arguments as variants, so their types must be known to Qt's meta-type system.
// The type is declared here with its namespace; initTestCase() also registers the spelling without
// it.
Q_DECLARE_METATYPE(const KX::FileItem *)

class TestSourcePicker : public QObject
{
    Q_OBJECT
private slots:
    // init() and cleanup() also run around each data row, so each row gets a class, a room and an
    // open picker of its own.
    void initTestCase();
    void init();
    void cleanup();
    void extensionTabForTeacherOnly();
    void rows_data();
    void rows();
    void chooserColumnAndFolders();
    void sourceListOncePerSwitch();
    void emptySourceListShowsPicture();
    void sourceListFailureShowsServerText();
    void sameTabLoadsOnce();
    void pageMessages_data();
    void pageMessages();
    void onlyOneExtensionCourseware();

private:
    // The tab bar's add button clicked; back once the picker shows the cloud disk's root.
    bool openPicker()
    {
        // The spy has to exist before the click, since opening the picker is what starts the
        // listing.
        QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
        QPushButton *add = m_canvas->Tabbar()->addButton();
        // The button is waited for and not just checked: in the student build init() has only just
        // given the board, and that has to reach the window first.
        if (!QTest::qWaitFor([add] { return add->isVisible(); }, 5000) || !classroomfixture::click(add))
            return false;
        // Held in a QPointer because the picker deletes itself on closing. The cases read a null
        // m_picker as "the picker has closed", and each reopening sets it anew here.
        m_picker = m_canvas->CoursewareSource();
        return m_picker && QTest::qWaitForWindowExposed(m_picker.data()) && listed.wait(10000);
    }
    FileSystemTableView *table() const { return m_picker->fileSystemWidget()->tableView(); }
    FileSystemTableModel *model() const;
    // Rows are found by name, so the cases do not depend on the order in which the table sorts
    // them. -1 means the name is not listed.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < table()->rowCount(); ++row)
            if (table()->itemAt(row)->getName() == name)
                return row;
        return -1;
    }
    // Column 1 opens the row; column 0 is the chooser column, where a click opens nothing. A
    // missing name fails the case but leaves only this function, so the caller still runs on.
    void clickRow(const QString &name, int column = 1)
    {
        const int row = rowOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        // A row outside the visible part has a rectangle outside the viewport, and a click there
        // would miss it.
        table()->scrollTo(table()->model()->index(row, column));
        // An item view receives its mouse events on the viewport, and visualRect() is given in the
        // viewport's coordinates.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualRect(table()->model()->index(row, column)).center());
    }
    // The coursewares open beside the class's board.
    QList<CoursewareBaseWidget *> besideBoard() const
    {
        // The board is on the canvas from the start, so it has to be taken out before "nothing was
        // opened" can be checked as an empty list.
        QList<CoursewareBaseWidget *> found = m_canvas->GetCoursewares();
        found.removeAll(m_board);
        return found;
    }
    QList<CoursewareBaseWidget *> openOfType(int type) const
    {
        QList<CoursewareBaseWidget *> found;
        for (CoursewareBaseWidget *view : m_canvas->GetCoursewares())
            if (view->GetType() == type)
                found << view;
        return found;
    }
    // Sets the answer for all following source requests until the next call. The name "a" leads to
    // src/a, icons/a.png and icons/a_checked.png; the list only names these, and the files are
    // served separately. No names give a valid answer with an empty list.
    void serveSources(const QStringList &names)
    {
        QJsonArray list;
        for (const QString &name : names)
            list.append(QJsonObject{{"name", name}, {"url", m_service.httpUrl() + "src/" + name},
                                    {"normal_icon", m_service.httpsUrl() + "icons/" + name + ".png"},
                                    {"checked_icon", m_service.httpsUrl() + "icons/" + name + "_checked.png"}});
        m_service.setReply("/course/external/source", ok(QJsonObject{{"list", list}}));
    }
    int sourceRequests() const { return m_service.requests("/course/external/source").size(); }
    // The extension tab shows the source "talk", a page that hands the program whatever text it
    // is told to; back once the page can talk to the program.
    bool openTalkingPage()
    {
        serveSources({"talk"});
        // The page keeps the program's channel object in the global ctx, where pageSays() finds it
        // later, and then sets its title. The title is the sign that ctx can be used. The relative
        // script name resolves next to the page, to /src/qwebchannel.js, which the handler below
        // serves.
        m_service.setFile("/src/talk", QByteArray(R"html(<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="qwebchannel.js"></script>
<script>
var ctx = null;
new QWebChannel(qt.webChannelTransport, function (channel) { ctx = channel.objects.context; document.title = "ready"; });
</script></head><body>talk</body></html>)html"),
                          {{"Content-Type", "text/html"}});
        // The web engine's own script.
        m_service.setHandler("/src/qwebchannel.js", [](const TestService::Request &) {
            // Should the resource not open, the page gets a 404, its title stays unset and
            // openTalkingPage() gives up after 20 seconds with false.
            QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            TestService::Reply reply;
            reply.status = script.open(QIODevice::ReadOnly) ? 200 : 404;
            reply.body = script.readAll();
            reply.headers = {{"Content-Type", "application/javascript"}};
            return reply;
        });
        if (!classroomfixture::click(m_picker->rightTab()))
            return false;
        return QTest::qWaitFor(
            [&] {
                // m_picker is tested on each round, as it turns null if the picker closes during
                // the wait.
                return m_picker && m_picker->hasSourceWebView()
                       && m_picker->sourceWebView()->property("title").toString() == QLatin1String("ready");
            },
            20000);
    }
    // The source page sends that text to the program.
    bool pageSays(const QString &text)
    {
        // Casting also covers a picker that has no web view of the expected kind; the caller then
        // sees false instead of a crash.
        auto *view = m_picker ? qobject_cast<QWebEngineView *>(m_picker->sourceWebView()) : nullptr;
        if (!view)
            return false;
        // A JSON document here takes an array or an object but no bare string, so the text travels
        // as the single element of an array and the script takes it out with [0]. The text
        // {"cmd":6} becomes ctx.onMsg(["{\"cmd\":6}"][0]); with its quotes escaped.
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
        // The script runs later in the page's own process. The true returned below means it was
        // handed over, not that the program has received the text, so callers wait for a signal.
        view->page()->runJavaScript(QStringLiteral("ctx.onMsg(%1[0]);").arg(literal));
        return true;
    }

    // Must stay ahead of m_service: members are initialised in the order of declaration, and the
    // reference is taken from this object.
    classroomfixture::Classroom m_room;
    TestService &m_service = m_room.service();
    CanvasView *m_canvas = nullptr; // the window's own
    CoursewareBaseWidget *m_board = nullptr; // the class's board on it
    QPointer<CoursewareSourceWidget> m_picker;
    // Counts data rows as well as plain cases, since init() raises it each time it runs.
    quint32 m_case = 0;
};

// The one model every cloud-disk table shows.
FileSystemTableModel *TestSourcePicker::model() const { return GlobalFileSystemModel::instance(); }

void TestSourcePicker::initTestCase()
{
    // Spelled without the namespace, as Qt matches argument types by the text used in the signal.
    qRegisterMetaType<const FileItem *>("const FileItem*");
    QVERIFY(m_room.start());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void TestSourcePicker::init()
{
    m_room.begin(kUid);
    // Reads back the login present after begin() and changes the token alone, so the user's other
    // details stay as they were.
    PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
    login.token = QStringLiteral("picker-token");
    PLoginManager::getInstance()->setInfo(login);
    // A room of its own per case: what a case opened stays in its room's state.
    m_room.course.room = kRoom * 100 + ++m_case;
    m_room.course.hostUid = int(kTeacher ? kUid : kHost);
    // The student build needs somebody else in the room to be its teacher and hand over the board;
    // the teacher build is its own host and has no puppet.
    RoomPuppet *host = kTeacher ? nullptr : m_room.addPuppet(kHost, 9, QStringLiteral("teacher"));
    QVERIFY(kTeacher || host);
    // Has to be in place before openPicker(), which waits for the root's listing.
    m_service.setReply("/netdisk/dir/cd", listing("/"));
    // Pages for the sources "a" and "b", and their icons further down. They are loaded once a case
    // names them through serveSources(), as sameTabLoadsOnce() does.
    for (const char *name : {"a", "b"}) {
        m_service.setFile(QByteArray("/src/") + name,
                          QByteArray("<html><body style='background:#eef3fb'><h3>source ") + name + "</h3></body></html>",
                          {{"Content-Type", "text/html"}});
    }
    for (const char *name : {"a", "b"}) {
        m_service.setFile(QByteArray("/icons/") + name + ".png", icon(QColor("#9aa5b4")));
        m_service.setFile(QByteArray("/icons/") + name + "_checked.png", icon(QColor("#2d7cf6")));
    }
    ClassroomWindow *window = m_room.openLive(kTeacher ? 9 : 6);
    QVERIFY(window);
    m_canvas = window->GetCanvasView();
    window->show();
    // Sizes the window so that the canvas area itself gets 1280x720. With a window of 1400x800
    // around a canvas of 1300x700 the new size is 1380x820, which leaves 1280x720 after the
    // surrounding 100x100. It comes after show(), so that the layout's sizes are real.
    window->resize(QSize(1280, 720) + window->size() - window->canvasBGView()->size());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The board has to be noted while it is the only courseware; besideBoard() relies on that.
    QTRY_VERIFY(m_canvas->GetCoursewares().size() == 1);
    m_board = m_canvas->GetCoursewares().first();
    // A student opens files once the teacher gives the board.
    if (host)
        QCOMPARE(host->setState(MultiSdk::op_set_user_bits, kUid, MultiSdk::auth), 0);
    // Each case starts with the picker open at the cloud disk's root.
    QVERIFY(openPicker());
}

void TestSourcePicker::cleanup()
{
    // The window owns both objects and goes with the class, so the plain pointers are cleared
    // first.
    m_canvas = nullptr;
    m_board = nullptr;
    m_room.end();
    // Widgets waiting for deleteLater() are deleted now, before the next case builds its own
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The shared model stays; the next case starts at the root again.
    model()->cdRoot();
}

// Both roles see the cloud disk first; the extension tab is there for both but enabled for the
// teacher alone.
void TestSourcePicker::extensionTabForTeacherOnly()
{
    QCOMPARE(m_picker->objectName(), QStringLiteral("CoursewareSourceWidget"));
    QVERIFY(m_picker->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(m_picker->leftTab()->isChecked());
    QCOMPARE(m_picker->leftTab()->text(), QStringLiteral("文档云盘"));
    QCOMPARE(m_picker->currentPage(), 0);
    QCOMPARE(m_picker->rightTab()->isEnabled(), kTeacher);
    // Reused while open.
    QVERIFY(classroomfixture::click(m_canvas->Tabbar()->addButton()));
    // A second click on the add button must bring back the same picker and not build another.
    QCOMPARE(m_canvas->CoursewareSource(), m_picker.data());
    QVERIFY(m_picker->isVisible());
    if (kTeacher)
        saveShot(m_picker, QStringLiteral("picker_cloud.png"));
}

// The three info columns describe the fresh file-info answer, the last three what must come of it.
// An upload state of 1 wins over a finished conversion, and a converting public deck opens for the
// teacher but not for a student.
void TestSourcePicker::rows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("infoTrans");  // -1: no file-info answer set
    QTest::addColumn<int>("infoUpload");
    QTest::addColumn<int>("infoStatus"); // HTTP status of the file-info answer
    QTest::addColumn<int>("openedType"); // 0: nothing opens
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("infoRequests");

    QTest::newRow("pdf at once") << "report.pdf" << -1 << 0 << 200 << int(CoursewarePdf) << QString() << 0;
    QTest::newRow("deck after its file info") << "deck.pptx" << 2 << 2 << 200 << int(CoursewareSlides) << QString() << 1;
    QTest::newRow("deck still uploading") << "deck.pptx" << 2 << 1 << 200 << 0 << ids("IDS_HANDLING_OPEN_TIP") << 1;
    QTest::newRow("deck conversion failed") << "deck.pptx" << 3 << 2 << 200 << 0 << ids("IDS_CONVERT_FAILED") << 1;
    QTest::newRow("file info unreachable") << "deck.pptx" << 2 << 2 << 503 << 0 << ids("IDS_FETCH_FILE_NET_ERROR") << 1;
    QTest::newRow("converting video, for everybody") << "movie.mp4" << 1 << 2 << 200 << 0
                                                     << ids("IDS_CONVERTING_OPEN_TIP") << 1;
    QTest::newRow("unsupported type") << "notes.txt" << -1 << 0 << 200 << 0 << ids("IDS_UNSUPPORTED_FILE_TYPE") << 0;
    if (kTeacher)
        QTest::newRow("converting public deck, teacher") << "shared.pptx" << 1 << 2 << 200 << int(CoursewareSlides)
                                                         << QString() << 1;
    else
        QTest::newRow("converting public deck, student") << "shared.pptx" << 1 << 2 << 200 << 0
                                                         << ids("IDS_CANNOT_OPEN_TRANSING_PUBLIC_CW") << 1;
}

// The final count adds the requests of the opened view to the picker's own. For the teacher,
// deck.pptx gives 1 + 1 = 2 and shared.pptx at least 1 + 2 = 3, as polling goes on. A PDF stays at
// 0. After a 503 only "at least one" can be asked.
void TestSourcePicker::rows()
{
    QFETCH(QString, name);
    QFETCH(int, infoTrans);
    QFETCH(int, infoUpload);
    QFETCH(int, infoStatus);
    QFETCH(int, openedType);
    QFETCH(QString, toast);
    QFETCH(int, infoRequests);
    // The listing is left as it is and only the file info changes, so a row can let the two
    // disagree. Rows with -1 set no answer at all.
    if (infoTrans >= 0) {
        const QJsonObject fresh = file("/" + name, infoTrans, infoUpload, name.startsWith("shared") ? 1 : 0);
        m_service.setReply("/netdisk/file/info", infoStatus == 200 ? ok({{"file", fresh}})
                                                                    : Reply::json("{}", infoStatus));
    }
    QSignalSpy selected(m_picker.data(), &CoursewareSourceWidget::fileSelected);
    QSignalSpy opened(m_canvas, &CanvasView::coursewareOpened);
    clickRow(name);
    if (openedType) {
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        // The picker closes itself after a file opens and is deleted with that, which clears the
        // pointer.
        QTRY_VERIFY(!m_picker);
        const QList<CoursewareBaseWidget *> views = openOfType(openedType);
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.first()->GetCoursewareInfo().file_name, name);
        QCOMPARE(views.first()->GetCoursewareInfo().net_path, "/" + name);
        QVERIFY(views.first()->GetId() >= 10);
        QCOMPARE(m_canvas->GetCurrDisplayWidget(), views.first());
    } else {
        // The toast shows that the decision has been made. Only after it do the checks for
        // "nothing selected, nothing opened" mean anything.
        QTRY_COMPARE_WITH_TIMEOUT(lastToast(m_picker), toast, 10000);
        QVERIFY(m_picker->isVisible());
        QVERIFY(selected.isEmpty());
        QVERIFY(besideBoard().isEmpty());
    }
    // A failed answer may be asked for again by the network layer. A deck the teacher opened
    // asks for its own status once more, and again and again while a public one converts.
    if (infoStatus == 200 && kTeacher && openedType == int(CoursewareSlides) && infoTrans == 1)
        QTRY_VERIFY(m_service.requests("/netdisk/file/info").size() >= infoRequests + 2);
    else if (infoStatus == 200 && kTeacher && openedType == int(CoursewareSlides))
        QTRY_COMPARE(m_service.requests("/netdisk/file/info").size(), infoRequests + 1);
    else if (infoStatus == 200)
        QCOMPARE(m_service.requests("/netdisk/file/info").size(), infoRequests);
    else
        QVERIFY(!m_service.requests("/netdisk/file/info").isEmpty());
}

// That a click does nothing cannot be waited for directly, so a second click with a visible result
// follows it.
void TestSourcePicker::chooserColumnAndFolders()
{
    clickRow("report.pdf", 0);
    QVERIFY(m_picker && m_picker->isVisible());

    // The folder opened after it, through the service, proves that click handled: it opened nothing.
    m_service.setReply("/netdisk/dir/cd", listing("/lessons/"));
    // The folder's listing replaced the root's answer just above; it must be set before the click
    // that requests it.
    QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
    clickRow("lessons");
    QVERIFY(listed.wait(10000));
    QVERIFY(besideBoard().isEmpty());
    QCOMPARE(model()->currentPath(), QStringLiteral("/lessons/"));
    QVERIFY(rowOf("inner.pdf") >= 0);
    QVERIFY(m_picker->isVisible());
}

// Each switch to the extension tab sends one request for the list, and going back to the cloud
// disk sends none: one after the first switch, two after the second.
void TestSourcePicker::sourceListOncePerSwitch()
{
    if (!kTeacher)
        QSKIP("only the teacher reaches the extension page");
    // A source no other case loads: its page requests cannot leak into another case.
    serveSources({"z"});
    // The class's own requests finish through the same course model: the tabs tell this answer.
    m_picker->rightTab()->click();
    // The page changes with the click itself; the tabs follow when the answer arrives, hence the
    // wait below.
    QCOMPARE(m_picker->currentPage(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(int(m_picker->tabBar()->tabs().size()), 1, 10000);
    QCOMPARE(sourceRequests(), 1);
    m_picker->leftTab()->click();
    QCOMPARE(m_picker->currentPage(), 0);
    m_picker->rightTab()->click();
    QTRY_COMPARE_WITH_TIMEOUT(sourceRequests(), 2, 10000);
}

// An empty list after a filled one shows the picture but leaves the old tabs in place, so the tab
// pointer taken before must still match.
void TestSourcePicker::emptySourceListShowsPicture()
{
    if (!kTeacher)
        QSKIP("only the teacher reaches the extension page");
    // A source no other case loads: its page requests cannot leak into another case.
    serveSources({"z"});
    m_picker->rightTab()->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(m_picker->tabBar()->tabs().size()), 1, 10000);
    TabWidget *before = m_picker->tabBar()->tabs().front();

    serveSources({});
    m_picker->leftTab()->click();
    m_picker->rightTab()->click();
    QLabel *picture = m_picker->noResourcesLabel();
    QTRY_VERIFY_WITH_TIMEOUT(picture->isVisible(), 10000);
    QCOMPARE(sourceRequests(), 2);
    QCOMPARE(picture->size(), QSize(160, 140));
    // The picture is centred: half of 160x140 is 80x70. In a picker of 800x600 it would sit at
    // (320, 230).
    QCOMPARE(picture->pos(), QPoint(m_picker->width() / 2 - 80, m_picker->height() / 2 - 70));
    QCOMPARE(m_picker->tabBar()->tabs().front(), before);

    // The picture belongs to the extension page and must not stay over the cloud disk's table.
    m_picker->leftTab()->click();
    QVERIFY(!picture->isVisible());
}

// The service answers properly but with a code other than 0. Its own text goes to the user
// unchanged, and no tab is made.
void TestSourcePicker::sourceListFailureShowsServerText()
{
    if (!kTeacher)
        QSKIP("only the teacher reaches the extension page");
    m_service.setReply("/course/external/source", Reply::json(R"({"code":3001,"msg":"来源暂不可用"})"));
    m_picker->rightTab()->click();
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(m_picker), QStringLiteral("来源暂不可用"), 10000);
    QVERIFY(m_picker->tabBar()->tabs().empty());
    // No longer pending: the next switch asks again.
    m_picker->leftTab()->click();
    m_picker->rightTab()->click();
    QTRY_COMPARE_WITH_TIMEOUT(sourceRequests(), 2, 10000);
}

void TestSourcePicker::sameTabLoadsOnce()
{
    if (!kTeacher)
        QSKIP("only the teacher reaches the extension page");
    serveSources({"a", "b"});
    m_picker->rightTab()->click();
    // The first source loads without a click on its tab, so this single request comes from the
    // switch alone.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/src/a").size(), 1, 15000);
    QVERIFY(m_picker->hasSourceWebView());
    const std::vector<TabWidget *> tabs = m_picker->tabBar()->tabs();
    QCOMPARE(int(tabs.size()), 2);
    // Clicks the tab already shown. That nothing is reloaded can be told only later, once the
    // request for the other source has come through.
    QTest::mouseClick(tabs.at(0), Qt::LeftButton);
    QCOMPARE(m_picker->currentSource().path(), QStringLiteral("/src/a"));
    auto *sourceView = qobject_cast<QWebEngineView *>(m_picker->sourceWebView());
    QVERIFY(sourceView);
    QSignalSpy loaded(sourceView, &QWebEngineView::loadFinished);
    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/src/b").size(), 1, 15000);
    // The end of the first page's load may still reach the spy, so the address is checked together
    // with the signal.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && sourceView->url().path() == "/src/b", 15000);
    // Had the click on the shown source reloaded it, that request would have come first.
    QCOMPARE(m_service.requests("/src/a").size(), 1);
    // The icons are fetched separately from the pages and may come later; the picture below needs
    // them.
    QTRY_VERIFY_WITH_TIMEOUT(!tabs.at(1)->icon().isNull(), 10000);
    saveShot(m_picker, QStringLiteral("picker_extension.png"));
}

// url, name and gameType are what the signal must carry, and opens is what the canvas makes of it.
// A message that opens nothing still emits the signal, with empty values for whatever could not be
// read.
void TestSourcePicker::pageMessages_data()
{
    QTest::addColumn<QString>("text"); // what the page sends
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("gameType");
    QTest::addColumn<bool>("opens");
    const QString page = QStringLiteral("https://cw.example/game/1");

    QTest::newRow("pick") << R"({"cmd":6,"url":"https://cw.example/game/1","name":"拼图"})" << page
                          << QStringLiteral("拼图") << 0 << true;
    QTest::newRow("pick without url") << R"({"cmd":6,"name":"x"})" << "" << "x" << 0 << false;
    QTest::newRow("pick without anything") << R"({"cmd":6})" << "" << "" << 0 << false;
    // A text that is no JSON object carries no command: it is read as a course message.
    QTest::newRow("no JSON") << "not json" << "" << "" << 0 << false;
    // This command takes its name from courseName and passes gameType on, whereas the pick above
    // uses name and leaves the type at 0.
    QTest::newRow("course message") << R"({"cmd":3,"url":"https://cw.example/game/1","courseName":"c","gameType":2})"
                                    << page << "c" << 2 << true;
    // A game type that is no number counts as 0 and does not keep the courseware from opening.
    QTest::newRow("course message, bad game type")
        << R"({"cmd":3,"url":"https://cw.example/game/1","courseName":"c","gameType":"two"})" << page << "c" << 0
        << true;
    // Fields are read in order. The url is an object here, so name and type stay empty although
    // the message holds both.
    QTest::newRow("course message, bad url stops the reading")
        << R"({"cmd":3,"url":{"a":1},"courseName":"c","gameType":2})" << "" << "" << 0 << false;
    QTest::newRow("JSON that is no object") << "[]" << "" << "" << 0 << false;
    // The raw string has its own delimiter j because the text contains )" after alert(1, which
    // would end a plain one. The address reaches the signal unchanged, but the canvas opens
    // nothing for it.
    QTest::newRow("script address") << R"j({"cmd":6,"url":"javascript:alert(1)","name":"x"})j"
                                    << "javascript:alert(1)" << "x" << 0 << false;
    QTest::newRow("file address") << R"({"cmd":6,"url":"file:///etc/passwd","name":"x"})" << "file:///etc/passwd"
                                  << "x" << 0 << false;
}

void TestSourcePicker::pageMessages()
{
    if (!kTeacher)
        QSKIP("only the teacher reaches the extension page");
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(int, gameType);
    QFETCH(bool, opens);
    QVERIFY(openTalkingPage());
    QSignalSpy selected(m_picker.data(), &CoursewareSourceWidget::webCoursewareSelected);
    QVERIFY(pageSays(text));
    QTRY_COMPARE_WITH_TIMEOUT(selected.size(), 1, 10000);
    // Compares the complete argument list, so the order url, name, game type is checked as well.
    QCOMPARE(selected.first(), (QList<QVariant>{url, name, gameType}));
    // There is no further wait here: the check relies on the canvas having handled the signal by
    // the time the spy's count is seen.
    const QList<CoursewareBaseWidget *> web = openOfType(CoursewareWeb);
    QCOMPARE(web.size(), opens ? 1 : 0);
    if (opens) {
        QCOMPARE(web.first()->GetCoursewareInfo().original_file_url, url);
        QCOMPARE(web.first()->GetCoursewareInfo().source_kind, gameType);
        QCOMPARE(web.first()->GetCoursewareInfo().uid, int(kUid)); // the class's host
        // The picker closes after a page that opened and stays open after a refused one, so the
        // user can choose again.
        QTRY_VERIFY(!m_picker);
    } else {
        QVERIFY(m_picker && m_picker->isVisible());
    }
}

// The first pick opens and closes the picker. The second comes from a new picker with a page
// loaded afresh, still emits its signal, and is turned down with a toast because one web
// courseware is already there.
void TestSourcePicker::onlyOneExtensionCourseware()
{
    if (!kTeacher)
        QSKIP("only the teacher reaches the extension page");
    QVERIFY(openTalkingPage());
    const QString one = R"({"cmd":6,"url":"https://cw.example/game/1","name":"one"})";
    QVERIFY(pageSays(one));
    QTRY_VERIFY_WITH_TIMEOUT(!m_picker, 10000);
    QVERIFY(openPicker());
    QVERIFY(openTalkingPage());
    // Has to be made after openPicker(), since m_picker now points to a new widget.
    QSignalSpy selected(m_picker.data(), &CoursewareSourceWidget::webCoursewareSelected);
    const QString two = R"({"cmd":6,"url":"https://cw.example/game/2","name":"two"})";
    QVERIFY(pageSays(two));
    QTRY_COMPARE_WITH_TIMEOUT(selected.size(), 1, 10000);
    QCOMPARE(lastToast(m_picker), ids("IDS_WEB_COURSEWARE_CAN_ONLY_ONE"));
    QVERIFY(m_picker->isVisible());
    QCOMPARE(openOfType(CoursewareWeb).size(), 1);
}

// Order matters throughout. The temporary home is there before the application and outlasts it,
// shared OpenGL contexts must be requested before the application is built, and the inner block
// destroys the test and the application before the home goes.
int main(int argc, char **argv)
{
    TempHome home;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestSourcePicker test;
        result = QTest::qExec(&test, argc, argv);
        // Called while the application still exists, after the last case has closed its pages.
        letClosedPagesGo();
    }
    return result;
}

#include "tst_sourcepicker.moc"
