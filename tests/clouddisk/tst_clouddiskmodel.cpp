// The shared cloud-disk model against the demo service: listings, the name filter, check marks
// and the state pushes, with the main window's notifier beside it. Every case runs in a fresh home.
#include "paccountsessionprovider.h"
#include "pclouddiskmanager.h"
#include "demoserviceprocess.h"
#include "fileitem.h"
#include "filesystemnotifier.h"
#include "filesystemtransstatemsgbox.h"
#include "globalfilesystemmodel.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "mainwindow.h"
#include "ploginmanager.h"
#include "reliable.h"
#include "servicetrust.h"
#include "singleapplication.h"
#include "temphome.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QJsonDocument>
#include <QtTest>

using namespace KX;

namespace {
// The demo's log keeps a request body as JSON text inside the entry, so it has to be parsed a
// second time. A body that is missing or is not a JSON object comes back as an empty object, whose
// fields read as their defaults.
QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

// Searches the rows the model shows now, so a name hidden by the filter gives -1. A row number is
// good only until the next listing or filter change and has to be looked up again after either.
int rowOf(FileSystemTableModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->itemAt(row)->name == name)
            return row;
    return -1;
}
} // namespace

// The model is one shared object that lives through all cases, while windows and the home
// directory are new for each. Whatever a case leaves in the model is still there for the next one,
// unless init() resets it.
class TestCloudDiskModel : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    // Replaced in init() and given up in cleanup() after the windows are gone, so that no window
    // outlives the home it was opened with.
    QScopedPointer<TempHome> m_home;
    // A guarded pointer, because cleanup() deletes the window through the list of top-level
    // widgets and not through this member.
    QPointer<MainWindow> m_window;
    // The shared instance, which the test uses but does not own or delete.
    FileSystemTableModel *m_model = nullptr;

    // Signed in with the main window open: it lists the root and logs in to the push channel.
    void openWindow()
    {
        // The login has to be in PLoginManager before the window is made, since the window lists
        // the root and logs in to the push channel with it.
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        info.nick_name = QStringLiteral("演示老师");
        PLoginManager::getInstance()->setInfo(info);
        // The service's log grows over the whole run. The count is taken before the window exists,
        // so a later and larger count can only come from a login after this point.
        m_pushLogins = m_demo.logEntries(QStringLiteral("100")).size();
        m_window = new MainWindow(nullptr);
        m_window->show();
    }

    bool list(const QString &path, bool isPublic)
    {
        // The spy is set up before the request, so that a quick answer cannot slip past it. Only
        // one signal is waited for: if the listing of another folder comes first, the result is
        // false.
        QSignalSpy listed(m_model, &FileSystemTableModel::pathChanged);
        m_model->requestDir(path, isPublic);
        return listed.wait(15000) && m_model->currentPath() == path;
    }

    // Changes a file's state on the service, which pushes it once the window's push channel
    // has logged in.
    bool pushState(const QJsonObject &change)
    {
        // A push sent before the window has logged in would reach nobody, so the state is changed
        // only after a new login shows in the log.
        if (!QTest::qWaitFor([this] { return m_demo.logEntries(QStringLiteral("100")).size() > m_pushLogins; }, 15000))
            return false;
        const QJsonObject reply = m_demo.control(QStringLiteral("netdisk/state"), change);
        // Success means that the service delivered the push at least once; a changed file alone is
        // not enough.
        return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("delivered")).toInt() > 0;
    }
    // Number of push logins in the service's log before the window of this case was opened.
    int m_pushLogins = 0;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // Names the description file of the demo just started. It is set before the trust, the
        // session provider and the network thread are set up, so nothing begins its work without
        // it.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        // The process id in the name keeps two runs of this test on one machine from taking each
        // other for the same application.
        QVERIFY(SingleApplication::createInstance(
            QStringLiteral("tst_clouddiskmodel-%1").arg(QCoreApplication::applicationPid())));
        m_model = GlobalFileSystemModel::instance();
        // Watches the shared model from here to the end, so a broken row or index signal in any
        // case is reported as a failure of that case. It belongs to the test object and needs no
        // delete.
        new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    }
    // By now the last cleanup() has deleted the windows, so nothing on screen still uses the
    // network thread when it ends.
    void cleanupTestCase()
    {
        SingleApplication::destroyInstance();
        GlobalNetworkManager::instance()->exitThread();
    }
    void init()
    {
        m_home.reset(new TempHome);
        // The filter text survives new listings, as filter() shows, so it would otherwise carry
        // over from one case to the next.
        m_model->setFilter(QString());
        // A switch that names only the path takes back the delay or the failure code an earlier
        // case had set for listings.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}});
    }
    void cleanup()
    {
        // Deleting one window can take others with it. Guarded pointers turn null in that case,
        // where plain ones from topLevelWidgets() would dangle. Dialogs that have a parent are
        // left for that parent to delete.
        QList<QPointer<QWidget>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            windows << widget;
        for (const QPointer<QWidget> &widget : windows)
            if (widget && !widget->parentWidget())
                delete widget.data();
        // Objects that asked for deletion with deleteLater() go now, while the home directory
        // still exists, and not in the middle of the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_home.reset();
    }

    void rootListsFoldersFirst()
    {
        // Set up before the window, because the first listing is asked for by the window itself
        // and not by the test.
        QSignalSpy listed(m_model, &FileSystemTableModel::pathChanged);
        openWindow();
        QVERIFY(listed.wait(15000));
        QCOMPARE(m_model->currentPath(), QStringLiteral("/"));
        QVERIFY(!m_model->isPublic());
        QVERIFY(m_model->rowCount() > 10);
        // Turns true at the first file and stays so. Any folder met afterwards breaks the order,
        // wherever the border between folders and files lies.
        bool filesStarted = false;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const bool folder = m_model->itemAt(row)->isFolderType();
            QVERIFY2(!(folder && filesStarted), "a folder after a file");
            filesStarted = filesStarted || !folder;
        }
        const int shared = rowOf(m_model, QStringLiteral("共享资料"));
        QVERIFY(shared >= 0);
        QCOMPARE(m_model->data(m_model->index(shared, 0), FileSystemTableModel::PublicRole).toBool(), true);
        // A public folder is marked as such and takes no drops, though it is a folder.
        QCOMPARE(m_model->data(m_model->index(shared, 0), FileSystemTableModel::DropTargetRole).toBool(), false);
        const int pdf = rowOf(m_model, QStringLiteral("几何.pdf"));
        // The shown name starts with five spaces, which the item's own name lacks. That is why
        // rowOf() compares names of items and not the display text.
        QCOMPARE(m_model->data(m_model->index(pdf, 1)).toString(), QStringLiteral("     几何.pdf"));
        QCOMPARE(m_model->data(m_model->index(pdf, 4)).toString(), QStringLiteral("1.5MB"));
        // An invalid value, not an empty string: for a file in the private root column 3 has
        // nothing to show.
        QCOMPARE(m_model->data(m_model->index(pdf, 3)), QVariant());
        QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("文件名"));
        // Pushes of another folder pass only while they are failures.
        QCOMPARE(m_model->notifier()->notifiedPath(), QStringLiteral("/"));
        QCOMPARE(m_model->transferringIndexes().size(), 2);
    }

    void olderRepliesAreIgnored()
    {
        // The first answer is held back, so it arrives after the second.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}, {"delay_ms", 800}});
        QSignalSpy listed(m_model, &FileSystemTableModel::pathChanged);
        // The disk's answers, each heard after the model took it.
        int answers = 0;
        // The context object of the connection. It is declared after the counter and so destroyed
        // before it, which ends the connection while the captured counter is still alive.
        QObject listener;
        connect(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, &listener,
                [&answers] { ++answers; });
        // Taken before the first request, so that its arrival at the service can be told from the
        // listings of earlier cases.
        const int asked = m_demo.logEntries(QStringLiteral("/netdisk/dir/cd")).size();
        m_model->requestDir(QStringLiteral("/课件/"), false);
        // The service took the first request, held back, before its second is asked for.
        QTRY_VERIFY_WITH_TIMEOUT(m_demo.logEntries(QStringLiteral("/netdisk/dir/cd")).size() > asked, 15000);
        // The delay is lifted only when the first request is already held. Lifted earlier, the
        // first request might be answered without delay and the two answers would come in the
        // order they were asked for.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}});
        m_model->requestDir(QStringLiteral("/视频/"), false);
        QVERIFY(listed.wait(15000));
        // Without waiting for both answers the count of one listing below could pass simply
        // because the late answer had not come yet.
        QVERIFY(QTest::qWaitFor([&answers] { return answers >= 2; }, 15000)); // the held-back one too
        QCOMPARE(listed.size(), 1);
        QCOMPARE(m_model->currentPath(), QStringLiteral("/视频/"));
        QCOMPARE(m_model->itemAt(0)->name, QStringLiteral("示范课.bin"));
    }

    void filter()
    {
        QVERIFY(list(QStringLiteral("/"), false));
        const int all = m_model->rowCount();
        QSignalSpy changed(m_model, &FileSystemTableModel::filterChanged);
        QSignalSpy empty(m_model, &FileSystemTableModel::filterResultEmpty);
        // Both signals write into one list, so their order can be checked as well as their number.
        QStringList order;
        connect(m_model, &FileSystemTableModel::filterResultEmpty, this, [&] { order << "empty"; });
        connect(m_model, &FileSystemTableModel::filterChanged, this, [&] { order << "changed"; });
        m_model->setFilter(QStringLiteral("失败"));
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(empty.size(), 0);
        m_model->setFilter(QStringLiteral("PDF"));
        QCOMPARE(m_model->rowCount(), 0); // case-sensitive: "几何.pdf" stays out
        // The first filter finds two rows and reports only the change. The second finds none and
        // reports the empty result before the change.
        QCOMPARE(order, QStringList({"changed", "empty", "changed"}));
        m_model->setFilter(QString());
        QCOMPARE(m_model->rowCount(), all);
        // Clearing the filter brings all rows back and reports no empty result, so the count stays
        // at the one from "PDF".
        QCOMPARE(empty.size(), 1);
        // A new listing shows every row although the filter text stays.
        m_model->setFilter(QStringLiteral("失败"));
        QVERIFY(list(QStringLiteral("/课件/"), false));
        QCOMPARE(m_model->filterText(), QStringLiteral("失败"));
        QCOMPARE(m_model->rowCount(), 2);
        // Four calls to setFilter() since the spy was made, four signals. The new listing, which
        // drops the filter's effect, adds none.
        QCOMPARE(changed.size(), 4);
        // The two lambdas write into the local list but hang on the test object, which lives on.
        // They have to be cut off before the list goes out of scope. The model tester is another
        // receiver and stays connected.
        disconnect(m_model, nullptr, this, nullptr);
    }

    void checkMarks()
    {
        QVERIFY(list(QStringLiteral("/"), false));
        QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
        const QModelIndex first = m_model->index(0, 0);
        // Setting the value a row already has succeeds but reports no change.
        QVERIFY(m_model->setData(first, false, FileSystemTableModel::CheckedRole));
        QCOMPARE(changed.size(), 0);
        QVERIFY(m_model->setData(first, true, FileSystemTableModel::CheckedRole));
        QCOMPARE(changed.size(), 1);
        // The second argument of dataChanged is the bottom right index. Column 6 means the report
        // reaches to the end of the row, so the whole row is repainted and not just the check box.
        QCOMPARE(changed.first().at(1).toModelIndex().column(), 6);
        const int failed = rowOf(m_model, QStringLiteral("失败的课件.pptx"));
        // The conversion state is written through column 2 alone. Column 1 accepts the call and
        // leaves the state at 3, column 2 changes it to 1, and column 7, which the table does not
        // have, is refused.
        QVERIFY(m_model->setData(m_model->index(failed, 1), 1, FileSystemTableModel::TransStatusRole));
        QCOMPARE(m_model->itemAt(failed)->transStatus, 3);
        QVERIFY(m_model->setData(m_model->index(failed, 2), 1, FileSystemTableModel::TransStatusRole));
        QCOMPARE(m_model->itemAt(failed)->transStatus, 1);
        QVERIFY(!m_model->setData(m_model->index(failed, 7), 1, FileSystemTableModel::TransStatusRole));

        m_model->setAllChecked(true);
        QCOMPARE(m_model->checkedCount(), m_model->selectableCount());
        // Some rows cannot be selected, and checking all passes over them. The public folder is
        // one, so the number of ticked rows equals the selectable rows and stays below the row
        // count.
        QVERIFY(m_model->selectableCount() < m_model->rowCount());
        QVERIFY(!m_model->itemAt(rowOf(m_model, QStringLiteral("共享资料")))->checked);
        QVector<FileItem *> checked;
        m_model->checkedItems(checked);
        QCOMPARE(checked.size(), m_model->checkedCount());
        m_model->setAllChecked(false);
        QCOMPARE(m_model->checkedCount(), 0);
    }

    void rootIsAlwaysPrivate()
    {
        const int before = m_demo.logEntries(QStringLiteral("/netdisk/dir/cd")).size();
        QSignalSpy listed(m_model, &FileSystemTableModel::pathChanged);
        // An empty path is refused at once. The count of sent requests below shows that it never
        // reached the service.
        QVERIFY(!m_model->cdDir(QString(), false));
        // The root is asked for as public on purpose. The request goes out with public_mode 0 all
        // the same, while the shared folder after it keeps its 1.
        QVERIFY(m_model->cdDir(QStringLiteral("/"), true));
        QVERIFY(listed.wait(15000));
        QVERIFY(m_model->requestDir(QStringLiteral("/共享资料/"), true));
        QVERIFY(listed.wait(15000));
        QVERIFY(m_model->isPublic());
        const QJsonArray sent = m_demo.logEntries(QStringLiteral("/netdisk/dir/cd"));
        QCOMPARE(sent.size(), before + 2);
        // The log is in order of arrival, so the entry at the old count is the first request of
        // this case.
        QCOMPARE(bodyOf(sent.at(before)).value(QStringLiteral("public_mode")).toInt(), 0);
        QCOMPARE(bodyOf(sent.at(before + 1)).value(QStringLiteral("public_mode")).toInt(), 1);
    }

    void failedListingKeepsRows()
    {
        QVERIFY(list(QStringLiteral("/课件/"), false));
        const int rows = m_model->rowCount();
        // From here each listing is answered with an error, until init() of the next case sets the
        // switch back.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}, {"fail_code", 500}, {"fail_msg", "x"}});
        QSignalSpy failed(m_model, &FileSystemTableModel::netError);
        m_model->requestDir(QStringLiteral("/视频/"), false);
        QVERIFY(failed.wait(15000));
        // Rows and path have to stay together: a failed request must not leave the old rows
        // standing under the new folder's path.
        QCOMPARE(m_model->rowCount(), rows);
        QCOMPARE(m_model->currentPath(), QStringLiteral("/课件/"));
    }

    void pushesUpdateTheListedFolder()
    {
        openWindow();
        QVERIFY(list(QStringLiteral("/"), false));
        const int row = rowOf(m_model, QStringLiteral("转码中.pptx"));
        // Ticked so that the effect of the push on the mark can be seen: updating an item clears
        // it.
        QVERIFY(m_model->setData(m_model->index(row, 0), true, FileSystemTableModel::CheckedRole));
        QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
        QVERIFY(pushState({{"path", "/转码中.pptx"}, {"message", 167}, {"trans_status", 2}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->itemAt(row)->transStatus, 2, 15000);
        QVERIFY(!m_model->itemAt(row)->checked);
        QCOMPARE(m_model->data(m_model->index(row, 2)).toString(), QString());
        QVERIFY(!changed.isEmpty());
        // The push reports a finished conversion, and the window opens its box only for failures.
        QCOMPARE(m_window->findChildren<FileSystemTransStateMsgBox *>().size(), 0);
    }

    void failureElsewhereReachesOnlyTheWindow()
    {
        openWindow();
        QVERIFY(list(QStringLiteral("/"), false));
        QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
        // The file lies in "/课件/" while the root is listed, so there is no row to update. Only the
        // failure itself has to get through to the window. Code 1002 stands for page 2.
        QVERIFY(pushState({{"path", "/课件/分数.pdf"}, {"message", 166}, {"trans_status", 3},
                           {"trans_result_code", 1002}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->findChildren<FileSystemTransStateMsgBox *>().size(), 1, 15000);
        FileSystemTransStateMsgBox *box = m_window->findChildren<FileSystemTransStateMsgBox *>().first();
        QCOMPARE(box->text(), QStringLiteral("在转码PPT文件第2页内容时导致转码失败!"));
        QVERIFY(box->nameText().contains(QStringLiteral("分数.pdf")));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_model->currentPath(), QStringLiteral("/"));
        // A non-failure of another folder stops at the model's notifier: a later push for the
        // listed folder is the first change the model makes.
        QVERIFY(pushState({{"path", "/课件/分数.pdf"}, {"message", 166}, {"trans_status", 2}}));
        const int row = rowOf(m_model, QStringLiteral("转码中.pptx"));
        QVERIFY(row >= 0);
        // Another non-failure state than the one the service has for it now.
        const int next = m_model->itemAt(row)->transStatus == 1 ? 2 : 1;
        // The state of that file at each change the model reports.
        QList<int> statusAtChange;
        QObject listener;
        // Reads the file's state at the moment of each report. Had the push for the other folder
        // changed the model, an entry with the old state would be in the list.
        connect(m_model, &QAbstractItemModel::dataChanged, &listener,
                [&] { statusAtChange << m_model->itemAt(row)->transStatus; });
        QVERIFY(pushState({{"path", "/转码中.pptx"}, {"message", 167}, {"trans_status", next}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->itemAt(row)->transStatus, next, 15000);
        QVERIFY(!statusAtChange.isEmpty());
        // Every recorded state has to be the new one; a single older entry makes the two numbers
        // differ.
        QCOMPARE(statusAtChange.count(next), statusAtChange.size());
        // Still the one box from the failure: neither of the two later pushes has opened another.
        QCOMPARE(m_window->findChildren<FileSystemTransStateMsgBox *>().size(), 1);
    }
};

QTEST_MAIN(TestCloudDiskModel)
#include "tst_clouddiskmodel.moc"
