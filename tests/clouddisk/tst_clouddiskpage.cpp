// The cloud-disk page against the demo service (offscreen): the path trail, folder creation,
// renames, deletes, row clicks and their previews, drops and the refresh after an upload.
#include "classroomlauncher.h"
#include "classroomwindow.h"
#include "clouddiskinput.h"
#include "courseinfoboxbottom.h"
#include "courseinfoboxwidget.h"
#include "coursematewidget.h"
#include "pcourse.h"
#include "puicontexthbutton.h"
#include "pcoursemanager.h"
#include "customeditbox.h"
#include "customlineedit.h"
#include "custommsgbox.h"
#include "demoserviceprocess.h"
#include "fileitem.h"
#include "filesystemoptionwidget.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "filesystemuploadtablemodel.h"
#include "filesystemuploadwidget.h"
#include "filesystempreviews.h"
#include "filesystemwidget.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "paudiopreviewdialog.h"
#include "pcustominputwidget.h"
#include "pdownloadmanager.h"
#include "pfilepreviewdialog.h"
#include "pfilepreviewwidget.h"
#include "ppathmanager.h"
#include "pfilesysteminputdlg.h"
#include "ploginmanager.h"
#include "servicetrust.h"
#include "temphome.h"
#include "toastwidget.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
// Texts to compare with come from the locale table loaded in initTestCase(), which therefore has
// to run before any call.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// A log entry holds the request body as a string of JSON, so it is parsed here once more. Anything
// that is not a JSON object gives an empty one.
QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

// Collects the toasts anywhere below the widget that have not been deleted yet, earlier ones
// included. The checks therefore ask whether a text is among them and not whether it is the only
// one.
QStringList toastTexts(QWidget *w)
{
    QStringList texts;
    for (ToastWidget *toast : w->findChildren<ToastWidget *>())
        texts << toast->text();
    return texts;
}

// Walks the layout and not the child list, because the layout has the order seen on screen. Items
// without a widget, and widgets that are no buttons, are passed over.
QStringList traceTexts(FileSystemTraceWidget *trace)
{
    QStringList texts;
    for (int i = 0; i < trace->traceLayout()->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(trace->traceLayout()->itemAt(i)->widget()))
            texts << button->text();
    return texts;
}

// The same walk as traceTexts(), but it gives the button objects themselves. That lets a test
// click them, and lets trail() tell kept buttons from rebuilt ones by comparing pointers.
QList<QPushButton *> traceButtons(FileSystemTraceWidget *trace)
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < trace->traceLayout()->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(trace->traceLayout()->itemAt(i)->widget()))
            buttons << button;
    return buttons;
}
// The first dialog in the list that still exists, or null. The lists hold guarded pointers, so a
// dialog that has been deleted is a null entry and is skipped.
template <typename T> T *live(const QList<QPointer<T>> &dialogs)
{
    for (const QPointer<T> &d : dialogs)
        if (d)
            return d.data();
    return nullptr;
}
} // namespace

// Each case gets a new page and a new home, but the demo service runs through all of them. Files
// renamed, uploaded or deleted in one case stay so for those after it, which makes the order of
// the cases matter.
class TestCloudDiskPage : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    QScopedPointer<TempHome> m_home;
    QScopedPointer<FileSystemWidget> m_page;
    // The cast holds because init() installs FileSystemPreviews before it makes the page.
    FileSystemPreviews *previews() const { return static_cast<FileSystemPreviews *>(m_page->previewHost()); }

    FileSystemTableView *view() const { return m_page->tableView(); }
    // Row of the first item with this name in the present listing, or -1. The input helpers refuse
    // -1, so a missing file shows up as a failed click.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < view()->rowCount(); ++row)
            if (view()->itemAt(row)->name == name)
                return row;
        return -1;
    }
    bool list(const QString &path)
    {
        // The spy comes before the request so that no answer is missed. The path is compared as
        // well, since the signal alone does not say which folder arrived. Folders are opened as
        // private ones here; a public folder needs cdDir() with true.
        QSignalSpy listed(view()->fsModel(), &FileSystemTableModel::pathChanged);
        view()->cdDir(path, false);
        return listed.wait(15000) && view()->currentPath() == path;
    }
    void click(const QString &name)
    {
        // A failed check leaves this helper and marks the test as failed, but the calling case
        // goes on with its next statement.
        const int row = rowOf(name);
        QVERIFY2(clouddiskinput::clickRow(view(), row), qPrintable(name));
    }
    // Counts from the start of the service, over all cases. It says something only in comparison
    // with a number taken earlier in the same case.
    int requests(const char *path) const { return m_demo.logEntries(QLatin1String(path)).size(); }
    // Body of the newest request for this path, or an empty object if there was none. Wait for the
    // request to be logged first, or the body of an older one is read.
    QJsonObject lastBody(const char *path) const
    {
        const QJsonArray entries = m_demo.logEntries(QLatin1String(path));
        return entries.isEmpty() ? QJsonObject() : bodyOf(entries.last());
    }
    // Presses OK on the confirmation box the page shows on its window.
    void confirm()
    {
        CustomMsgBox *box = nullptr;
        // The box is looked up below the page's window until it appears. Its text is checked
        // before OK is pressed, so another message box cannot be confirmed by mistake.
        QTRY_VERIFY((box = m_page->window()->findChild<CustomMsgBox *>()) != nullptr);
        QCOMPARE(box->text(), ids("IDS_DELETE_FILE_CONFIRM_TIP"));
        box->okButton()->click();
    }

private slots:
    // No main window is made in this test, so the account is signed in here, once for all cases.
    // Service, environment, trust and network thread come first, since signing in and every later
    // request rest on them.
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install();
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        GlobalNetworkManager::instance()->startThread();
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        PLoginManager::getInstance()->setInfo(info);
    }
    // The pages are gone by now, each deleted in the cleanup() of its case, so the thread ends
    // with no page still waiting for an answer.
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }
    void init()
    {
        m_home.reset(new TempHome);
        // The main window makes every cloud-disk page open its previews.
        FileSystemPreviews::install();
        // Made after the previews are installed, because previews() relies on the page having them
        // as its host.
        m_page.reset(new FileSystemWidget);
        m_page->resize(1000, 640);
        m_page->show();
        // The cases click at real positions in the table, so the page has to be on screen with its
        // layout done before the first click.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.data()));
        // Every case starts in the root with its rows loaded. A case that needs another folder
        // lists it itself.
        QVERIFY(list(QStringLiteral("/")));
    }
    void cleanup()
    {
        // The page goes before the home directory it worked with.
        m_page.reset();
        m_home.reset();
    }

    // The first button is always there and stands for the root. The last one is the folder shown
    // now and cannot be clicked. A path without a leading slash is not split into parts: only the
    // root button is left, and it stays enabled.
    void trail_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("lastEnabled");
        const QString all = QStringLiteral("全部文件");
        QTest::newRow("empty parts dropped") << "/a//b/" << QStringList{all, "a", "b"} << false;
        QTest::newRow("root") << "/" << QStringList{all} << false;
        QTest::newRow("no leading slash") << "a/b" << QStringList{all} << true;
    }
    void trail()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, texts);
        QFETCH(bool, lastEnabled);
        FileSystemTraceWidget trace;
        trace.setPath(path);
        QCOMPARE(traceTexts(&trace), texts);
        QCOMPARE(traceButtons(&trace).last()->isEnabled(), lastEnabled);
        // The same path again builds nothing new.
        const QList<QPushButton *> before = traceButtons(&trace);
        trace.setPath(path);
        // Compares pointers, so buttons with equal texts that were deleted and made anew would not
        // pass. Rebuilding the trail for an unchanged path could also destroy a button in the
        // middle of its own click.
        QCOMPARE(traceButtons(&trace), before);
    }
    void trailClicks()
    {
        FileSystemTraceWidget trace;
        QSignalSpy changed(&trace, &FileSystemTraceWidget::pathChanged);
        // Gives five buttons: the root at 0, then a, b, a, c. Position 3 is therefore the second
        // "a". The path is found by the text of the button, which leads to the first match, "/a/".
        trace.setPath(QStringLiteral("/a/b/a/c/"));
        traceButtons(&trace).at(3)->click(); // the second "a" goes to the first
        QCOMPARE(changed.takeFirst().first().toString(), QStringLiteral("/a/"));
        traceButtons(&trace).first()->click();
        QCOMPARE(changed.takeFirst().first().toString(), QStringLiteral("/"));
        // A folder named like the root: both paths, the root first.
        trace.setPath(QStringLiteral("/全部文件/x/"));
        traceButtons(&trace).at(1)->click();
        // Both earlier signals were taken out of the spy, so these two belong to the one click on
        // the folder whose name equals the root's.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).first().toString(), QStringLiteral("/"));
        QCOMPARE(changed.at(1).first().toString(), QStringLiteral("/全部文件/"));

        auto *count = trace.findChild<QLabel *>(QStringLiteral("FileSystemTrace_count"));
        trace.setFileCount(5);
        // With nothing selected the label shows the total; any other number replaces it with the
        // selected count.
        trace.setSelectedCount(0);
        QCOMPARE(count->text(), QStringLiteral("共有5个文件/文件夹"));
        trace.setSelectedCount(2);
        QCOMPARE(count->text(), QStringLiteral("已选中2个文件/文件夹"));
    }

    void pageFollowsTheListing()
    {
        QVERIFY(list(QStringLiteral("/课件/")));
        QCOMPARE(traceTexts(m_page->traceWidget()), (QStringList{QStringLiteral("全部文件"), QStringLiteral("课件")}));
        // Ticking shows the delete button and the selected count; unticking gives the count back.
        FileSystemOptionWidget *option = m_page->optionWidget();
        // Asks whether the button itself was hidden, which does not depend on the state of the
        // windows around it.
        QVERIFY(option->deleteButton()->isHidden());
        QVERIFY(clouddiskinput::tickRow(view(), 0));
        QTRY_VERIFY(!option->deleteButton()->isHidden());
        // A second click on the same check box takes the tick away again.
        QVERIFY(clouddiskinput::tickRow(view(), 0));
        QTRY_VERIFY(option->deleteButton()->isHidden());
        // A public folder and a name filter both disable upload and new folder.
        QVERIFY(option->uploadButton()->isEnabled());
        // The character is not Latin, so typeInto() delivers it as an input method would. The
        // filter then has to react to committed text and not only to key presses.
        clouddiskinput::typeInto(option->searchBox()->lineEdit(), QStringLiteral("分"));
        QTRY_VERIFY(!option->uploadButton()->isEnabled());
        QVERIFY(!option->newButton()->isEnabled());
        // The filter is cleared before the public folder is opened, so each of the two reasons for
        // disabling the buttons is seen on its own.
        QTest::mouseClick(option->searchBox()->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(option->newButton()->isEnabled());
        QSignalSpy listed(view()->fsModel(), &FileSystemTableModel::pathChanged);
        view()->cdDir(QStringLiteral("/共享资料/"), true);
        QVERIFY(listed.wait(15000));
        QTRY_VERIFY(!option->uploadButton()->isEnabled());
    }

    // Chinese characters, letters and digits pass; spaces and the punctuation tried here are
    // refused. An empty name has a tip of its own. The accepted names differ from each other
    // because the folders stay on the service: a repeated name would be refused already at its
    // first use.
    void folderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip"); // empty: sent
        QTest::newRow("chinese and digits") << "第1课2" << "";
        QTest::newRow("letters") << "Lesson7" << "";
        QTest::newRow("space") << "a b" << "IDS_DIR_NAME_INVALID";
        QTest::newRow("underscore") << "a_b" << "IDS_DIR_NAME_INVALID";
        QTest::newRow("hyphen") << "a-b" << "IDS_DIR_NAME_INVALID";
        QTest::newRow("full stop") << "a.b" << "IDS_DIR_NAME_INVALID";
        QTest::newRow("empty") << "" << "IDS_INPUT_DIR_NAME";
    }
    void folderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QVERIFY(list(QStringLiteral("/课件/")));
        m_page->optionWidget()->newButton()->click();
        PFileSystemInputDlg *dlg = m_page->newDirDialog();
        QVERIFY(dlg && dlg->isVisible());
        // Taken just before submitting, so that a refused name can be shown to have sent nothing.
        const int before = requests("/netdisk/dir/create");
        clouddiskinput::submit(dlg, name);
        if (!tip.isEmpty()) {
            // Read without waiting, because the name is judged on the spot and no answer from the
            // service is involved.
            QCOMPARE(dlg->inputWidget()->tipLabel()->text(), ids(tip.toLatin1().constData()));
            QVERIFY(dlg->inputWidget()->tipLabel()->isVisible());
            QVERIFY(dlg->isVisible());
            QCOMPARE(requests("/netdisk/dir/create"), before);
            return;
        }
        // An accepted name closes the dialog only after the service has answered, hence the wait.
        // By then exactly one request must be in the log.
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(requests("/netdisk/dir/create"), before + 1);
        // The request carries the full path: the listed folder, which ends in a slash, plus the
        // name.
        QCOMPARE(lastBody("/netdisk/dir/create").value(QStringLiteral("path")).toString(), QStringLiteral("/课件/") + name);
        QTRY_VERIFY(toastTexts(m_page.data()).contains(ids("IDS_CREATE_NEW_DIR") + ids("IDS_SUCCEED")));
        // The new folder has to appear in the table without the test asking for a listing.
        QTRY_VERIFY(rowOf(name) >= 0);
        // The same name again: the server refuses and its message becomes the tip.
        m_page->optionWidget()->newButton()->click();
        // It is the same dialog object as before, so a tip from the last use would still be there
        // if opening did not clear it.
        QVERIFY(!dlg->inputWidget()->tipLabel()->isVisible()); // cleared for the new use
        clouddiskinput::submit(dlg, name);
        // This text comes from the service and not from the locale table, which is why it is
        // written out here.
        QTRY_COMPARE(dlg->inputWidget()->tipLabel()->text(), QStringLiteral("文件夹已存在"));
        QVERIFY(dlg->isVisible());
    }

    // The user types a name without its suffix and the dialog puts the last suffix back:
    // "第一课.new.pptx" renamed to "第二课" becomes "第二课.pptx", and ".new" is lost. 100 characters is
    // the longest name accepted. Separators and ".." are refused before anything is sent, since
    // they would turn a name into a path.
    void renames_data()
    {
        QTest::addColumn<QString>("oldPath");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent"); // empty: refused with the tip below
        QTest::addColumn<QString>("tip");
        QTest::newRow("last suffix kept") << "/课件/第一课.new.pptx" << "第二课" << "/课件/第二课.pptx" << "";
        QTest::newRow("no suffix") << "/readme" << "intro" << "/intro" << "";
        QTest::newRow("100 characters") << "/readme" << QString(100, QChar(0x4E00)) << "/" + QString(100, QChar(0x4E00)) << "";
        QTest::newRow("101 characters") << "/readme" << QString(101, QChar(0x4E00)) << "" << "IDS_FILE_NAME_MAX_LEN_TIP";
        QTest::newRow("empty") << "/readme" << "" << "" << "IDS_INPUT_FILE_NAME";
        QTest::newRow("separator") << "/readme" << "a/b" << "" << "IDS_SERVER_INVALID_NAME";
        QTest::newRow("backslash") << "/readme" << "a\\b" << "" << "IDS_SERVER_INVALID_NAME";
        QTest::newRow("parent") << "/readme" << ".." << "" << "IDS_SERVER_INVALID_NAME";
    }
    void renames()
    {
        QFETCH(QString, oldPath);
        QFETCH(QString, name);
        QFETCH(QString, sent);
        QFETCH(QString, tip);
        // A real file opens the dialog, so the way through the row's menu is tested too. It has to
        // be in the root that init() listed.
        const int row = rowOf(QStringLiteral("几何.pdf"));
        QVERIFY(clouddiskinput::chooseRename(view(), row));
        PFileSystemInputDlg *dlg = m_page->renameDialog();
        QVERIFY(dlg && dlg->isVisible());
        // The field starts with the name without its suffix, which matches the rule that the
        // suffix is not the user's to type.
        QCOMPARE(dlg->inputWidget()->lineEdit()->text(), QStringLiteral("几何"));
        // A copy with another path and an id the service does not know. Names can be tried on it
        // freely, while the real file keeps its name and the other cases still find it.
        FileItem item = *view()->itemAt(row);
        item.path = oldPath;
        item.id = QStringLiteral("f-none");
        dlg->setItem(&item);
        const int before = requests("/netdisk/rename");
        clouddiskinput::submit(dlg, name);
        if (sent.isEmpty()) {
            // The tip is there at once for a refused name, and the unchanged count shows that the
            // refusal came before any request.
            QCOMPARE(dlg->inputWidget()->tipLabel()->text(), ids(tip.toLatin1().constData()));
            QCOMPARE(requests("/netdisk/rename"), before);
            return;
        }
        QTRY_COMPARE(requests("/netdisk/rename"), before + 1);
        const QJsonObject body = lastBody("/netdisk/rename");
        QCOMPARE(body.value(QStringLiteral("path")).toString(), sent);
        // Mode 1 marks a file; deleteTickedRows() shows 0 for a folder.
        QCOMPARE(body.value(QStringLiteral("file_mode")).toInt(), 1);
        // No such file at the service: its message is the tip and the dialog stays.
        QTRY_COMPARE(dlg->inputWidget()->tipLabel()->text(), QStringLiteral("文件不存在"));
        QVERIFY(dlg->isVisible());
    }

    // The whole way with a real file: the typed name gets its ".txt" back, and the new name shows
    // up in the table. The file stays renamed on the service, so no later case can look for the
    // old name.
    void renameReachesTheListing()
    {
        QVERIFY(list(QStringLiteral("/课件/练习/")));
        QVERIFY(clouddiskinput::chooseRename(view(), rowOf(QStringLiteral("口算.txt"))));
        clouddiskinput::submit(m_page->renameDialog(), QStringLiteral("心算"));
        QTRY_VERIFY(!m_page->renameDialog()->isVisible());
        QTRY_VERIFY(rowOf(QStringLiteral("心算.txt")) >= 0);
        QVERIFY(toastTexts(m_page.data()).contains(ids("IDS_RENAME") + ids("IDS_SUCCEED")));
    }

    // Files that cannot be opened, each with the reason shown. A failed video gets the same tip as
    // one still converting, while a failed document has a failure tip of its own.
    void rowClicks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toast");
        QTest::newRow("zip") << "资料包.zip" << "IDS_COURSE_MATE_NOT_CW_TYPE";
        QTest::newRow("no type") << "说明" << "IDS_COURSE_MATE_NOT_CW_TYPE";
        QTest::newRow("failed video") << "失败的视频.mp4" << "IDS_CONVERTING_OPEN_TIP";
        QTest::newRow("failed document") << "失败的课件.pptx" << "IDS_COURSE_MATE_TRANS_FAILED_ERROR";
        QTest::newRow("still processed") << "处理中.pdf" << "IDS_COURSE_MATE_UPLOADING_ERROR";
    }
    void rowClicks()
    {
        QFETCH(QString, name);
        QFETCH(QString, toast);
        click(name);
        // Checked without waiting: the page decides from the item it already has, within the click
        // itself.
        QVERIFY(toastTexts(m_page.data()).contains(ids(toast.toLatin1().constData())));
        QVERIFY(previews()->filePreviews().isEmpty());
        QVERIFY(previews()->audioPreviews().isEmpty());
    }

    void convertingVideoIsRefused()
    {
        // The state is changed at the service, behind the page's back, so the listing shown now
        // does not have it yet.
        m_demo.control(QStringLiteral("netdisk/state"),
                       {{"path", "/示范课.mp4"}, {"public_mode", 0}, {"trans_status", 1}, {"message", 166}});
        // Going to another folder and back fetches the root anew, this time with the changed
        // state. The check on the item makes sure of it before the click.
        QVERIFY(list(QStringLiteral("/课件/")));
        QVERIFY(list(QStringLiteral("/")));
        QCOMPARE(view()->itemAt(rowOf(QStringLiteral("示范课.mp4")))->transStatus, 1);
        click(QStringLiteral("示范课.mp4"));
        QVERIFY(toastTexts(m_page.data()).contains(ids("IDS_CONVERTING_OPEN_TIP")));
        // Puts the video back to converted, because the service keeps the state for all later
        // cases.
        m_demo.control(QStringLiteral("netdisk/state"),
                       {{"path", "/示范课.mp4"}, {"public_mode", 0}, {"trans_status", 2}, {"message", 166}});
    }

    void classroomOpenRefusesPreviews()
    {
        {
            // It is enough that the classroom window exists; it is not shown. The block ends its
            // life before the second click, so that click is refused for the other reason, the
            // page being used as a chooser.
            ClassroomWindow classroom;
            click(QStringLiteral("几何.pdf"));
            QVERIFY(toastTexts(m_page.data()).contains(ids("IDS_PLEASE_LEAVE_CLASS")));
            QVERIFY(previews()->filePreviews().isEmpty());
        }
        // A chooser never previews.
        m_page->setPreviewOnClick(false);
        click(QStringLiteral("几何.pdf"));
        QVERIFY(previews()->filePreviews().isEmpty());
    }

    void previewsOnePerFile()
    {
        click(QStringLiteral("朗读.mp3"));
        QCOMPARE(previews()->audioPreviews().size(), 1);
        QPointer<PAudioPreviewDialog> audio = live(previews()->audioPreviews());
        QVERIFY(audio && audio->isVisible());
        // Kept for comparison: a second click on the same file must bring up the same dialog with
        // the same local file, not begin a new one.
        const QString local = audio->localPath();
        click(QStringLiteral("朗读.mp3"));
        QCOMPARE(previews()->audioPreviews().size(), 1);
        QCOMPARE(live(previews()->audioPreviews()), audio.data());
        QCOMPARE(audio->localPath(), local); // not started again
        // A minimized preview has to come back when its file is clicked again, or the click would
        // seem to do nothing.
        audio->showMinimized();
        click(QStringLiteral("朗读.mp3"));
        QTRY_VERIFY(!audio->isMinimized());

        click(QStringLiteral("介绍.html"));
        // Audio files and other files are kept in two lists, so the web page is the first entry of
        // its own list.
        QCOMPARE(previews()->filePreviews().size(), 1);
        QPointer<PFilePreviewDialog> page = live(previews()->filePreviews());
        QVERIFY(page && page->isVisible());
        click(QStringLiteral("介绍.html"));
        QCOMPARE(previews()->filePreviews().size(), 1);

        // Entering a class closes every preview the page opened.
        ClassroomLauncher launcher;
        QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
        // The launch gets a course with an id. The other course fields are left out here.
        course->updateCourseInfo(QJsonObject{{"course_base_info", QJsonObject{{"course_id", "c-1001"}}}});
        // The call only reports that the launch has begun. The window comes later, hence the wait
        // that follows.
        QCOMPARE(launcher.launch(course, WYXHttp::ENTER_ROOM_DEFAULT), ClassroomLauncher::LAUNCH_STARTED);
        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 15000);
        // These pointers turn null only when the dialogs are really deleted; hiding them would not
        // be enough.
        QTRY_VERIFY(!audio);
        QTRY_VERIFY(!page);
        QVERIFY(previews()->filePreviews().isEmpty());
        QVERIFY(previews()->audioPreviews().isEmpty());
        QPointer<ClassroomWindow> classroom = ClassroomWindow::currentWindow();
        // The classroom has to be gone before the case ends, since an open one makes the page
        // refuse every preview in the cases that follow.
        classroom->close();
        QTRY_VERIFY(!classroom);
    }

    void boardFileFetchedOnce()
    {
        click(QStringLiteral("板书.bs"));
        QPointer<PFilePreviewDialog> first = live(previews()->filePreviews());
        QVERIFY(first);
        // The first time the board file has to be fetched, so the view comes only after the
        // download.
        QTRY_VERIFY_WITH_TIMEOUT(first->previewWidget()->boardView(), 15000);
        const FileItem *item = view()->itemAt(rowOf(QStringLiteral("板书.bs")));
        // The cache name is built from the file's address and its size text, with ".bs" added. The
        // test makes the same key from the listed item, so both sides have to use the same two
        // values.
        const QString cached = PPathManager::getInstance()->joinCacheSubPath(
            QStringLiteral("bs"), PFilePreviewWidget::cacheKey(item->url, item->sizeText) + QStringLiteral(".bs"));
        QVERIFY(QFileInfo::exists(cached));
        first->close();
        // Waits until the dialog is deleted. While it exists, a click on the same file would bring
        // it back and nothing would be read from the cache.
        QTRY_VERIFY(!first);
        // The second preview reads the cache at once: no download is started.
        QSignalSpy downloads(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged);
        click(QStringLiteral("板书.bs"));
        QPointer<PFilePreviewDialog> second = live(previews()->filePreviews());
        QTRY_VERIFY(second->previewWidget()->boardView());
        QCOMPARE(PDownloadManager::getInstance()->downloadCount(), 0);
        // Neither a running download nor any change of state since the spy was made, so a download
        // that had started and already ended would be noticed too.
        QCOMPARE(downloads.count(), 0);
        second->close();
        QTRY_VERIFY(!second);

        // A web page has no view of its own: the window stays empty.
        click(QStringLiteral("介绍.html"));
        QPointer<PFilePreviewDialog> web = live(previews()->filePreviews());
        QVERIFY(web);
        QVERIFY(!web->previewWidget()->currentView());
        web->close();
    }

    void drops()
    {
        // Text alone is no file and must be turned down when the drag enters, before any drop can
        // happen.
        QMimeData plain;
        plain.setText(QStringLiteral("x"));
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_page.data(), &refused);
        QVERIFY(!refused.isAccepted());

        // Placed in the temporary home, so the file disappears together with it after the case.
        const QString file = m_home->path() + QStringLiteral("/drop.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dropped");
        f.close();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent accepted(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        // Enter and drop are sent by hand in the order a real drag has, the drop only after the
        // enter event was accepted.
        QApplication::sendEvent(m_page.data(), &accepted);
        QVERIFY(accepted.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_page.data(), &drop);
        QVERIFY(m_page->uploadWidget()->isVisible());
        // The upload's end at the service lists the folder again, the new file in it.
        const int before = requests("/netdisk/dir/cd");
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(QStringLiteral("drop.txt")) >= 0, 20000);
        QVERIFY(requests("/netdisk/dir/cd") > before);
        // The upload list is one shared object that outlives the page, so this upload would
        // otherwise still be in it for the next case.
        FileSystemUploadTableModel::getInstance()->clear();
    }

    void chooser()
    {
        QWidget host;
        host.resize(1000, 700);
        host.show();
        CourseMateWidget *chooser = CourseMateWidget::createInstance(&host);
        // There is one chooser at a time: a second call returns the existing one. It therefore has
        // to be destroyed at the end of a case, or the next case would get one belonging to a host
        // that is gone.
        QCOMPARE(CourseMateWidget::createInstance(&host), chooser);
        FileSystemTableView *table = chooser->table();
        // Set up before the chooser is opened, since opening it is what starts the listing.
        QSignalSpy listed(table->fsModel(), &FileSystemTableModel::pathChanged);
        chooser->openForCourse(QStringLiteral("c-1001"));
        QVERIFY(listed.wait(15000));
        QVERIFY(chooser->isVisible());
        QCOMPARE(table->objectName(), QStringLiteral("FileSystemTableViewInClass"));
        QSignalSpy chosen(chooser, &CourseMateWidget::signal_fileSelected);
        // Same search as rowOf(), but in the chooser's table and not in the page's.
        auto row = [table](const QString &name) {
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->itemAt(r)->name == name)
                    return r;
            return -1;
        };
        // Refused files, each with its reason; the chooser stays open.
        const QList<QPair<QString, const char *>> refused{
            {QStringLiteral("黑板.png"), "IDS_ADD_MAIN_CW_TYPE_NOT_SUPPORT"},
            {QStringLiteral("介绍.html"), "IDS_ADD_MAIN_CW_TYPE_NOT_SUPPORT"},
            {QStringLiteral("板书.bs"), "IDS_ADD_MAIN_CW_TYPE_NOT_SUPPORT"},
            {QStringLiteral("资料包.zip"), "IDS_ADD_MAIN_CW_TYPE_NOT_SUPPORT"},
            {QStringLiteral("失败的视频.mp4"), "IDS_CONVERTING_OPEN_TIP"},
            {QStringLiteral("处理中.pdf"), "IDS_COURSE_MATE_UPLOADING_ERROR"},
            {QStringLiteral("失败的课件.pptx"), "IDS_COURSE_MATE_TRANS_FAILED_ERROR"},
            {QStringLiteral("说明"), "IDS_COURSE_MATE_NOT_CW_TYPE"}};
        // Web pages, pictures and board files can be previewed or stored but not be used as main
        // courseware, so they are refused here with a reason of their own.
        for (const auto &r : refused) {
            QVERIFY2(clouddiskinput::clickRow(table, row(r.first)), qPrintable(r.first));
            QVERIFY2(toastTexts(chooser).contains(ids(r.second)), qPrintable(r.first));
        }
        // Checked once after all refused files: none of them may have been announced or have
        // closed the chooser.
        QCOMPARE(chosen.count(), 0);
        QVERIFY(chooser->isVisible());
        // A folder opens and announces nothing.
        QVERIFY(clouddiskinput::clickRow(table, row(QStringLiteral("课件"))));
        QVERIFY(listed.wait(15000));
        QCOMPARE(table->currentPath(), QStringLiteral("/课件/"));
        QCOMPARE(chosen.count(), 0);
        // Back to the root, where the slide deck for the next step lies.
        table->cdDir(QStringLiteral("/"), false);
        QVERIFY(listed.wait(15000));
        // A slide deck still converting can be chosen: the choice closes the chooser.
        QVERIFY(clouddiskinput::clickRow(table, row(QStringLiteral("转码中.pptx"))));
        // The signal is sent within the click, so no waiting is needed. It carries the course id
        // given on opening and the full path of the file.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).toString(), QStringLiteral("c-1001"));
        QCOMPARE(chosen.first().at(1).toString(), QStringLiteral("/转码中.pptx"));
        QVERIFY(!chooser->isVisible());
        // The id is cleared with the choice, so a later opening cannot act for the old course.
        QVERIFY(chooser->courseId().isEmpty());
        // What the course card then sends reaches the service.
        QSignalSpy ok(PCourseManager::getInstance(), &PCourseManager::sigCourseRequestOk);
        const QUuid id = PCourseManager::getInstance()->requestUpdateCourseware(1, QStringLiteral("c-1001"),
                                                                               QStringLiteral("/转码中.pptx"), false);
        // Other course requests report through the same signal, so the answer is picked out by the
        // id this request was given.
        QTRY_VERIFY(std::any_of(ok.begin(), ok.end(), [id](const QList<QVariant> &a) { return a.first().toUuid() == id; }));
        QCOMPARE(lastBody("/course/courseware/update").value(QStringLiteral("path")).toString(), QStringLiteral("/转码中.pptx"));
        // Done while the host still exists; instance() must then give null, which lets the next
        // createInstance() begin afresh.
        CourseMateWidget::destroyInstance();
        QVERIFY(!CourseMateWidget::instance());
    }

    // The host's way: the card's courseware item, the chooser, a click on a row, the request.
    void chooserFromACourseCard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("toast");
        QTest::newRow("running PDF chosen") << "/几何.pdf" << "";
        QTest::newRow("running audio refused") << "/朗读.mp3" << "IDS_CONVERTING_OPEN_TIP";
    }
    void chooserFromACourseCard()
    {
        QFETCH(QString, path);
        QFETCH(QString, toast);
        // Sets the file's conversion state at the service. A reply without a code reads as -1 and
        // counts as a failure, so a broken reply is not taken for success.
        auto state = [this, &path](int trans) {
            return m_demo.control(QStringLiteral("netdisk/state"),
                                  {{"path", path}, {"public_mode", 0}, {"trans_status", trans}, {"message", 166}})
                       .value(QStringLiteral("code"))
                       .toInt(-1) == 0;
        };
        // Both files are put into the running state before the chooser lists them. For the PDF
        // this is no obstacle, the audio file is refused until it is done.
        QVERIFY(state(1));
        QWidget host;
        host.resize(1000, 700);
        auto *list = new QWidget(&host);
        list->setGeometry(0, 0, 1000, 700);
        CourseMateWidget *chooser = CourseMateWidget::createInstance(&host);
        auto course = QSharedPointer<PCourse>::create();
        // The host of the course is the account signed in above, uid 10001 with the same phone
        // number, because choosing courseware is the host's action.
        course->updateCourseInfo(QJsonObject{
            {"course_base_info", QJsonObject{{"course_id", "c-1002"}, {"course_name", "语文：古诗两首"},
                                             {"course_status", 0}, {"host_uid", 10001},
                                             {"host_phone", m_demo.account().value(QStringLiteral("phone"))}}}});
        CourseInfoBoxWidget *card = CourseInfoBoxWidget::create(course, 0, list);
        card->move(20, 20);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        PUIconTextHButton *item = card->bottom()->coursewareItem();
        // If the item took no clicks, the click below would do nothing and the case would fail
        // later, far from the cause.
        QVERIFY(item->isClickable());

        FileSystemTableView *table = chooser->table();
        QSignalSpy listed(table->fsModel(), &FileSystemTableModel::pathChanged);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->courseId(), QStringLiteral("c-1002"));
        QVERIFY(listed.wait(15000));
        // The files lie in the root, so the name is the path without its leading slash.
        const QString name = path.mid(1);
        QModelIndex index;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->itemAt(r)->name == name)
                index = table->fsModel()->index(r, 1);
        QVERIFY2(index.isValid(), qPrintable(name));
        // Makes sure that the listing already has the running state; with a finished file both
        // rows would test something else.
        QCOMPARE(table->itemAt(index.row())->transStatus, 1);
        const int before = requests("/course/courseware/update");
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());

        if (toast.isEmpty()) {
            // The chooser closes and forgets its course at once, while the card changes only after
            // the service has answered.
            QVERIFY(!chooser->isVisible());
            QVERIFY(chooser->courseId().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(card->bottom()->coursewareItem()->text().startsWith(name), 15000);
            // One choice must lead to one request, not to one from the chooser and another from
            // the card.
            QCOMPARE(requests("/course/courseware/update"), before + 1);
            const QJsonObject body = lastBody("/course/courseware/update");
            QCOMPARE(body.value(QStringLiteral("course_id")).toString(), QStringLiteral("c-1002"));
            QCOMPARE(body.value(QStringLiteral("path")).toString(), path);
        } else {
            QVERIFY(toastTexts(chooser).contains(ids(toast.toLatin1().constData())));
            QVERIFY(chooser->isVisible());
            // After a refusal the chooser stays open for the same course, so the user can pick
            // another file.
            QCOMPARE(chooser->courseId(), QStringLiteral("c-1002"));
            QCOMPARE(requests("/course/courseware/update"), before);
            chooser->close();
        }
        // The chooser and the card live below the local host, so the single instance is given up
        // before the host is destroyed.
        CourseMateWidget::destroyInstance();
        // Sets the file back to converted for the cases that follow.
        QVERIFY(state(2));
    }

    // Last: these change the demo's tree.
    void deleteOneRow()
    {
        // Qt Test runs the cases in the order they are declared. This file is still clicked in
        // rowClicks() and chooser(), so it can be deleted only after them.
        const int row = rowOf(QStringLiteral("资料包.zip"));
        // Read before the delete, because the row and its item are gone afterwards.
        const QString id = view()->itemAt(row)->id;
        const int before = requests("/netdisk/del");
        QVERIFY(clouddiskinput::chooseDelete(view(), row));
        confirm();
        QTRY_COMPARE(requests("/netdisk/del"), before + 1);
        const QJsonArray list = lastBody("/netdisk/del").value(QStringLiteral("list")).toArray();
        QCOMPARE(list.size(), 1);
        // A single row deleted from its menu is named by its id. The ticked rows in the next case
        // are sent without one.
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("id")).toString(), id);
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("file_mode")).toInt(), 1);
        QTRY_VERIFY(toastTexts(m_page.data()).contains(ids("IDS_DELETE") + ids("IDS_SUCCEED")));
        // Waits for the listing to follow; the toast alone does not show that the table was
        // updated.
        QTRY_COMPARE(rowOf(QStringLiteral("资料包.zip")), -1);
    }
    void deleteTickedRows()
    {
        FileSystemTableModel *model = view()->fsModel();
        // One folder and one file, so that both modes are seen in the same request.
        QVERIFY(clouddiskinput::tickRow(view(), rowOf(QStringLiteral("空文件夹"))));
        QVERIFY(clouddiskinput::tickRow(view(), rowOf(QStringLiteral("说明"))));
        QVERIFY(model->itemAt(rowOf(QStringLiteral("说明")))->checked);
        const int before = requests("/netdisk/del");
        // The key goes to the table, which takes it as deleting all ticked rows and asks for
        // confirmation first.
        QTest::keyClick(view(), Qt::Key_Delete);
        confirm();
        QTRY_COMPARE(requests("/netdisk/del"), before + 1);
        const QJsonArray list = lastBody("/netdisk/del").value(QStringLiteral("list")).toArray();
        // Both rows travel in one request, as the count above shows, and not in one request each.
        QCOMPARE(list.size(), 2);
        for (const QJsonValue &v : list) {
            const QJsonObject entry = v.toObject();
            // These entries have an empty id and are told apart by their path, so the path is what
            // the check of the mode goes by: 0 for the folder, 1 for the file.
            QCOMPARE(entry.value(QStringLiteral("id")).toString(), QString());
            const bool folder = entry.value(QStringLiteral("path")).toString().contains(QStringLiteral("空文件夹"));
            QCOMPARE(entry.value(QStringLiteral("file_mode")).toInt(), folder ? 0 : 1);
        }
        QTRY_COMPARE(rowOf(QStringLiteral("说明")), -1);
        QTRY_COMPARE(rowOf(QStringLiteral("空文件夹")), -1);
    }
};

QTEST_MAIN(TestCloudDiskPage)
#include "tst_clouddiskpage.moc"
