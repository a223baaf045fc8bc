// The cloud-disk table with the mouse and keys (offscreen) against the demo service: the row
// delegate and its menu, dragging files into folders, the panels, the failure tip.
#include "paccountsessionprovider.h"
#include "demoserviceprocess.h"
#include "fileitem.h"
#include "filesystemtabledelegate.h"
#include "filesystemtabledragdelegate.h"
#include "filesystemtableheaderview.h"
#include "filesystemtablemodel.h"
#include "filesystemtablemsgwidget.h"
#include "filesystemtableview.h"
#include "filesystemtooltip.h"
#include "globalnetworkmanager.h"
#include "httphelperbase.h"
#include "klocale.h"
#include "netstatuslistener.h"
#include "pfilemoremenuwidget.h"
#include "pfilesysteminputdlg.h"
#include "pcustominputwidget.h"
#include "ploginmanager.h"
#include "servicetrust.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace KX;

namespace {
// Looks the text up in the loaded locale, so the checks follow the locale file instead of
// repeating its wording.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The service log keeps a request body as text inside the JSON entry, so it is parsed a second
// time here. A body that is missing or not a JSON object gives an empty object, and the
// comparisons then fail.
QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

// Delivers one mouse event at once, at a position in the target's own coordinates, without moving
// the real cursor. A move names no button as its cause; the buttons argument says which are held
// after the event, so a release passes none.
void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Counts the outcomes of transfers made through the libcurl front end.
class Outcomes : public HttpHelperBase
{
public:
    int replies = 0;
    int netErrors = 0;

protected:
    void handleReply(HttpReply *) override { ++replies; }
    void handleNetError(HttpReply *) override { ++netErrors; }
};
} // namespace

// The service runs once for the whole class, while each test gets a new home, window and table
// listing the root. What a test changes in the service therefore stays: dragIntoFolder moves
// 几何.pdf out of the root for good, so the tests that need it there are declared earlier, and later
// ones must not count on it.
class TestCloudDiskView : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    QScopedPointer<TempHome> m_home;
    QScopedPointer<QWidget> m_host;
    // A child of m_host, made again by init for each test and deleted with the host.
    FileSystemTableView *m_view = nullptr;

    FileSystemTableModel *model() const { return m_view->fsModel(); }

    // The first row with exactly this name, or -1. A listing, a filter or a move changes the rows,
    // so the number is looked up again each time and not kept.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < m_view->rowCount(); ++row)
            if (m_view->itemAt(row)->name == name)
                return row;
        return -1;
    }
    // In viewport coordinates. For a cell that is scrolled out of sight the point lies outside the
    // viewport, so scroll to the cell first where that can happen.
    QPoint center(int row, int column) const { return m_view->visualRect(model()->index(row, column)).center(); }

    // Succeeds only if a listing arrives within 15 seconds and the table then names exactly this
    // path. An empty path would fail the comparison, since the table turns it into "/".
    bool list(const QString &path, bool isPublic)
    {
        QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
        m_view->cdDir(path, isPublic);
        return listed.wait(15000) && m_view->currentPath() == path;
    }

    // Counts every move request since the service started, including those of earlier tests, so
    // callers compare it with a value taken beforehand.
    int moves() const { return m_demo.logEntries(QStringLiteral("/netdisk/file/move")).size(); }

    // Press on one row, move past the threshold over another, release there.
    void drag(int from, int to)
    {
        QWidget *port = m_view->viewport();
        const QPoint start = center(from, 1);
        const QPoint end = center(to, 1);
        send(port, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The short step of 8 pixels turns the press into a drag while still near the start; the
        // next move then carries it over the target row.
        send(port, QEvent::MouseMove, start + QPoint(8, 0), Qt::LeftButton);
        send(port, QEvent::MouseMove, end, Qt::LeftButton);
        send(port, QEvent::MouseButtonRelease, end, Qt::NoButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // The thread serves all the tests and is ended once, in cleanupTestCase.
        GlobalNetworkManager::instance()->startThread();
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        PLoginManager::getInstance()->setInfo(info);
    }
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }
    void init()
    {
        m_home.reset(new TempHome);
        m_host.reset(new QWidget);
        m_host->resize(730, 560);
        m_view = new FileSystemTableView(m_host.data());
        m_view->setGeometry(0, 0, 730, 560);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.data()));
        // Puts the normal listing back in case an earlier test stopped while it was switched to
        // fail; otherwise the listing below would fail for each test that follows.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}});
        QVERIFY(list(QStringLiteral("/"), false));
    }
    void cleanup()
    {
        // The window and its table go first, while the temporary home they ran in still exists.
        m_host.reset();
        m_home.reset();
    }

    void layout()
    {
        QCOMPARE(model()->columnCount(), 7);
        // The share of the 730-pixel width comes to 330. The product is cut down to an int, not
        // rounded.
        QCOMPARE(m_view->columnWidth(1), int(730 * 0.4520548f));
        QCOMPARE(m_view->verticalHeader()->defaultSectionSize(), 42);
        QCOMPARE(m_view->failureTip()->windowFlags(), Qt::WindowFlags(0x2000080D));
        QVERIFY(!m_view->loadingLabel()->isVisible());
    }

    void publicRows()
    {
        const int shared = rowOf(QStringLiteral("共享资料"));
        // A public row has no more button, so the delegate returns a null rectangle for it.
        QVERIFY(m_view->fsDelegate()->optionRect(shared).isNull());
        const QRect check = FileSystemTableDelegate::checkRect(m_view->visualRect(model()->index(shared, 0)));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
        // The click on the check box is refused, and a toast gives the reason.
        QVERIFY(!m_view->itemAt(shared)->checked);
        QStringList texts;
        // Gathers the texts of all the toasts below the view, so the check does not depend on how
        // many there are or in which order.
        for (ToastWidget *toast : m_view->findChildren<ToastWidget *>())
            texts << toast->text();
        QVERIFY(texts.contains(ids("IDS_PUBLIC_FILE_CANNOT_OPERATE")));
        // A private row's check box toggles.
        const int pdf = rowOf(QStringLiteral("几何.pdf"));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          FileSystemTableDelegate::checkRect(m_view->visualRect(model()->index(pdf, 0))).center());
        QVERIFY(m_view->itemAt(pdf)->checked);
    }

    // A folder's menu offers no renaming and is 38 high; a file's has the rename button too and is
    // 72 high. A checked row does not open the menu at all.
    void menus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("height");
        QTest::newRow("folder") << "课件" << false << true << 38;
        QTest::newRow("file") << "几何.pdf" << false << true << 72;
        QTest::newRow("checked file") << "几何.pdf" << true << false << 0;
    }
    void menus()
    {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(bool, opens);
        QFETCH(int, height);
        const int row = rowOf(name);
        // Set through the model, so the row is checked without a click that could change something
        // else.
        model()->setData(model()->index(row, 0), checked, FileSystemTableModel::CheckedRole);
        PFileMoreMenuWidget *menu = m_view->fsDelegate()->moreMenu();
        // Connected before the press, because the menu opens during it.
        QSignalSpy shown(m_view->fsDelegate(), &FileSystemTableDelegate::sigMenuShow);
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_view->fsDelegate()->optionRect(row).center());
        QCOMPARE(menu->isVisible(), opens);
        QCOMPARE(shown.size(), opens ? 1 : 0);
        if (!opens)
            return;
        QCOMPARE(menu->frame()->height(), height);
        QCOMPARE(menu->renameButton()->isVisible(), height == 72);
        // Opening the menu also takes the hover away from the row.
        QCOMPARE(model()->hoverRow(), -1);
        QSignalSpy deleted(m_view, &FileSystemTableView::deleteRowClicked);
        // The menu has to remember the row it was opened for, since the hover is already gone. The
        // table only reports the request, and the file is still there for the tests below.
        menu->deleteButton()->click();
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().first().toInt(), row);
        QVERIFY(!menu->isVisible());
    }

    void inputDialog()
    {
        PFileSystemInputDlg dlg(m_host.data());
        QSignalSpy ok(&dlg, &PFileSystemInputDlg::sigOK);
        dlg.setText(QStringLiteral("新文件夹"));
        dlg.setTipText(QStringLiteral("已存在"), true);
        // The item comes from the current listing, which is replaced a few lines down.
        dlg.setItem(m_view->itemAt(rowOf(QStringLiteral("几何.pdf"))));
        dlg.show();
        QVERIFY(dlg.inputWidget()->tipLabel()->isVisible());
        QVERIFY(list(QStringLiteral("/课件/"), false)); // the copy outlives the listing
        QCOMPARE(dlg.item().name, QStringLiteral("几何.pdf"));
        // Cancelling closes the dialog without sending sigOK.
        dlg.inputWidget()->cancelButton()->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(ok.size(), 0);
    }

    // Follows a drop to its end: the request in the service log, the fresh listing without the
    // file, and the file in its new folder.
    void dragIntoFolder()
    {
        const int before = moves();
        drag(rowOf(QStringLiteral("几何.pdf")), rowOf(QStringLiteral("视频")));
        // The request leaves after the drop has returned, so the log is asked again and again
        // until the count goes up by one.
        QTRY_COMPARE_WITH_TIMEOUT(moves(), before + 1, 15000);
        const QJsonObject body = bodyOf(m_demo.logEntries(QStringLiteral("/netdisk/file/move")).last());
        QCOMPARE(body.value(QStringLiteral("src_path")).toString(), QStringLiteral("/几何.pdf"));
        // The destination is the folder's path with the file's own name added, not the folder
        // alone.
        QCOMPARE(body.value(QStringLiteral("dest_path")).toString(), QStringLiteral("/视频/几何.pdf"));
        QCOMPARE(body.value(QStringLiteral("dest_public")).toInt(), 0);
        // The folder is listed again, without the moved file.
        QTRY_COMPARE_WITH_TIMEOUT(rowOf(QStringLiteral("几何.pdf")), -1, 15000);
        QVERIFY(list(QStringLiteral("/视频/"), false));
        QVERIFY(rowOf(QStringLiteral("几何.pdf")) >= 0);
    }

    void failedMoveKeepsTheRows()
    {
        // The service now refuses moves with this code and message, until the call further down
        // switches it back.
        m_demo.control(QStringLiteral("switch"),
                       {{"path", "/netdisk/file/move"}, {"fail_code", 1302}, {"fail_msg", "目标文件已存在"}});
        QSignalSpy finished(m_view->dragDelegate(), &TableDragDelegate::sigDragFinished);
        // beginCdDir marks the start of a listing, so a count of 0 shows that a failed move does
        // not refresh the table.
        QSignalSpy asked(model(), &FileSystemTableModel::beginCdDir);
        drag(rowOf(QStringLiteral("讲义.docx")), rowOf(QStringLiteral("课件")));
        QVERIFY(finished.wait(15000));
        // Switched back before the comparisons, so a failing one does not leave moves broken for
        // later tests; init resets only the listing switch.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/file/move"}});
        // The signal carries success first and then the service's code.
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toInt(), 1302);
        QCOMPARE(asked.size(), 0); // not listed again
        QVERIFY(rowOf(QStringLiteral("讲义.docx")) >= 0);
    }

    // Where forbidden is true the drag starts and shows its sign over the target. False means only
    // that nothing is checked while the button is held: dropping a file on itself, or trying to
    // drag a folder or a public file.
    void dragsThatMoveNothing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("onto a file") << "/" << "讲义.docx" << "朗读.mp3" << true;
        QTest::newRow("onto itself") << "/" << "讲义.docx" << "讲义.docx" << false;
        QTest::newRow("onto a public folder") << "/" << "讲义.docx" << "共享资料" << true;
        QTest::newRow("a folder") << "/" << "课件" << "视频" << false;
        QTest::newRow("a public file") << "/共享资料/" << "公开课.pdf" << "教案" << false;
    }
    void dragsThatMoveNothing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, forbidden);
        // Only the last row starts elsewhere, in a shared folder that is listed as public; init
        // has already listed the root for the others.
        if (folder != QLatin1String("/"))
            QVERIFY(list(folder, true));
        const int before = moves();
        const int src = rowOf(from);
        const int dst = rowOf(to);
        // Without this a mistyped name would give row -1, nothing would be dragged and the test
        // would pass for the wrong reason.
        QVERIFY(src >= 0 && dst >= 0);
        QWidget *port = m_view->viewport();
        // The steps of drag() are written out here because the drag picture has to be looked at
        // before the release.
        send(port, QEvent::MouseButtonPress, center(src, 1), Qt::LeftButton);
        send(port, QEvent::MouseMove, center(src, 1) + QPoint(8, 0), Qt::LeftButton);
        send(port, QEvent::MouseMove, center(dst, 1), Qt::LeftButton);
        FileSystemTableDragDelegate *drag = m_view->dragDelegate();
        if (forbidden) {
            QVERIFY(drag->display() && drag->display()->isVisible());
            QVERIFY(drag->showsForbidden());
        }
        send(port, QEvent::MouseButtonRelease, center(dst, 1), Qt::NoButton);
        // The picture may not exist at all if no drag began, so both no picture and a hidden one
        // are accepted.
        QVERIFY(!drag->display() || !drag->display()->isVisible());
        // A listing asked for after the drop is answered: a move sent by the drop would have
        // reached the service before it.
        QVERIFY(list(QStringLiteral("/课件/"), false));
        QCOMPARE(moves(), before);
    }

    void headerAndPanels()
    {
        QVERIFY(list(QStringLiteral("/空文件夹/"), false));
        QVERIFY(m_view->msgWidget() && m_view->msgWidget()->isVisible());
        QCOMPARE(m_view->msgWidget()->text(), ids("IDS_EMPTY_FOLDER"));
        // A listing clears the box even when the folder is empty; it is the recount on the next
        // line that ticks it, since 0 of 0 counts as all.
        QVERIFY(!m_view->header()->checkAllBox()->isChecked());
        m_view->slotDataChanged(); // 0 checked of 0 selectable
        QVERIFY(m_view->header()->checkAllBox()->isChecked());
        QVERIFY(list(QStringLiteral("/"), false));
        QVERIFY(!m_view->msgWidget()->isVisible());
        // Going back to a folder with rows clears the box that the empty folder had ticked.
        QVERIFY(!m_view->header()->checkAllBox()->isChecked());
        m_view->header()->checkAllBox()->click();
        // Compared with the selectable rows and not with all of them, because the root also holds
        // a public row that cannot be checked.
        QCOMPARE(model()->checkedCount(), model()->selectableCount());
    }

    // The delete key is only reported by a signal, even with nothing selected. Return does nothing
    // without a selection or on a file, and on a folder the keypad's Enter opens it.
    void keys()
    {
        QSignalSpy deleteKey(m_view, &FileSystemTableView::deleteKeyPressed);
        QTest::keyClick(m_view, Qt::Key_Delete);
        QCOMPARE(deleteKey.size(), 1);
        QSignalSpy asked(model(), &FileSystemTableModel::beginCdDir);
        QTest::keyClick(m_view, Qt::Key_Return); // nothing selected
        m_view->selectRow(rowOf(QStringLiteral("讲义.docx")));
        QTest::keyClick(m_view, Qt::Key_Return);
        // Covers both presses above, the one with nothing selected and the one on a file.
        QCOMPARE(asked.size(), 0);
        m_view->selectRow(rowOf(QStringLiteral("课件")));
        QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
        QTest::keyClick(m_view, Qt::Key_Enter);
        QVERIFY(listed.wait(15000));
        QCOMPARE(m_view->currentPath(), QStringLiteral("/课件/"));
    }

    void doubleClicks()
    {
        // Set so that the last check can show that opening a folder clears the filter. The
        // folder's name contains the text, so its row stays in the list.
        m_view->setFilter(QStringLiteral("课"));
        const int folder = rowOf(QStringLiteral("课件"));
        QSignalSpy asked(model(), &FileSystemTableModel::beginCdDir);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, center(folder, 0));
        // Column 0 holds the check box, so a double click there must not open the folder.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, center(folder, 0));
        QCOMPARE(asked.size(), 0);
        QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
        QSignalSpy doubled(m_view, &QAbstractItemView::doubleClicked);
        // An item view reports a double click only if the press before it fell on the same cell,
        // hence the single click first.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, center(folder, 1));
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, center(folder, 1));
        QCOMPARE(doubled.size(), 1);
        QVERIFY(listed.wait(15000));
        QCOMPARE(m_view->currentPath(), QStringLiteral("/课件/"));
        QCOMPARE(model()->filterText(), QString());
    }

    // A failed listing leaves a refresh pending. The refresh is made when the network state
    // changes to connected, not when the service recovers, so the test mends the service first and
    // then drives the state with two transfers of its own.
    void failedListingListsAgainWhenTheNetworkIsBack()
    {
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}, {"http_status", 502}});
        QSignalSpy failed(model(), &FileSystemTableModel::netError);
        m_view->refresh();
        QVERIFY(failed.wait(15000));
        QVERIFY(m_view->msgWidget()->isVisible());
        QCOMPARE(m_view->msgWidget()->text(), ids("IDS_FS_LOAD_FAILED"));
        QCOMPARE(m_view->msgWidget()->iconName(), QStringLiteral("FileSystemTableMsgWidget_errorIcon"));
        QVERIFY(m_view->netListener()->isPendingRefresh());
        // The service answers normally from here on, yet nothing is listed until the network is
        // reported as back.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}});
        // The front end learns of the network from its own transfers: one whose connection is
        // dropped, then one that gets through.
        TestService net;
        QVERIFY2(net.start(), qPrintable(net.errorString()));
        net.setReply("/down", TestService::Reply::dropped());
        net.setReply("/up", TestService::Reply::json("{}"));
        QSignalSpy state(GlobalNetworkManager::instance(), &GlobalNetworkManager::netWorkStateChanged);
        // Lives on the stack and is handed to both transfers. Each is seen to finish before the
        // test ends, so neither outlasts it on a passing run.
        Outcomes outcomes;
        GlobalNetworkManager::getUrlRequest(net.httpUrl() + QStringLiteral("down"), &outcomes);
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.netErrors, 1, 15000);
        // One dropped connection gives exactly one state change.
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.first().first().value<GlobalNetworkManager::HttpState>(), GlobalNetworkManager::Disconnected);
        QVERIFY(m_view->netListener()->isPendingRefresh()); // a broken network lists nothing
        // Connected before the transfer that brings the network back, because the listing follows
        // from it without another call.
        QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
        GlobalNetworkManager::getUrlRequest(net.httpUrl() + QStringLiteral("up"), &outcomes);
        QVERIFY(listed.wait(15000));
        QCOMPARE(outcomes.replies, 1);
        // Two changes in all, one down and one up.
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.last().first().value<GlobalNetworkManager::HttpState>(), GlobalNetworkManager::Connected);
        QVERIFY(!m_view->msgWidget()->isVisible());
        // The refresh was used up by the listing, so a later change of state has nothing left to
        // repeat.
        QVERIFY(!m_view->netListener()->isPendingRefresh());
    }

    void chooserFiltersAndLimits()
    {
        // Done without list(), which would compare the new path with the empty one asked for.
        QSignalSpy listed(model(), &FileSystemTableModel::pathChanged);
        m_view->cdDir(QString(), true); // the root, as private
        // The label appears within the call to cdDir and goes when the answer arrives.
        QVERIFY(m_view->loadingLabel()->isVisible());
        QVERIFY(listed.wait(15000));
        QVERIFY(!m_view->loadingLabel()->isVisible());
        QCOMPARE(m_view->currentPath(), QStringLiteral("/"));
        QVERIFY(!m_view->isCurrentPublic());

        // A limit of 0 is not taken literally; the model ends up with 230.
        m_view->setNameWidthLimit(0);
        QCOMPARE(model()->nameWidthLimit(), 230);
        // Ten pixels are too few for a name, so the first row must report that its name is cut.
        m_view->setNameWidthLimit(10);
        QVERIFY(model()->data(model()->index(0, 1), FileSystemTableModel::NameCutRole).toBool());

        m_view->setChooserMode(true);
        QVERIFY(!m_view->fsDelegate()->showCheck());
        // Without check boxes the first column shrinks to 20 pixels.
        QCOMPARE(m_view->columnWidth(0), 20);

        m_view->setFilterType(3);
        // The type filter leaves folders in the list, so that the user can still go into them.
        for (int row = 0; row < m_view->rowCount(); ++row)
            QVERIFY(m_view->itemAt(row)->type == 3 || m_view->itemAt(row)->isFolderType());
        // Either name will do: 几何.pdf is no longer in the root once dragIntoFolder has run, but it
        // is there when this test runs alone.
        QVERIFY(rowOf(QStringLiteral("几何.pdf")) >= 0 || rowOf(QStringLiteral("处理中.pdf")) >= 0);

        m_view->setFilterType(0); // ignored: the chooser keeps its type
        QVERIFY(rowOf(QStringLiteral("讲义.docx")) < 0);
        // The model itself does accept 0, which removes the filter and brings the other types
        // back.
        model()->setTypeFilter(0);
        QVERIFY(rowOf(QStringLiteral("讲义.docx")) >= 0);
        model()->setHoverRow(3);
        m_view->clearHoverRow();
        QCOMPARE(model()->hoverRow(), -1);
    }

    void scrollingMovesTheHover()
    {
        const QPoint at = center(2, 1);
        // The real cursor is placed as well, because scrolling brings no mouse event and the row
        // under the pointer has to be found without one.
        QCursor::setPos(m_view->viewport()->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
        QCOMPARE(model()->hoverRow(), 2);
        // The scroll bar counts in rows here: three steps move row 5 to where row 2 was, under a
        // pointer that has not moved.
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() + 3);
        QCOMPARE(model()->hoverRow(), 5);
        // Moves the cursor away so that it does not hover over the windows of later tests.
        QCursor::setPos(0, 0);
    }

    void failureTip()
    {
        // The mouse moving into a cell.
        auto hover = [this](int row, int column) {
            // The row may lie below the visible part, and the position of its centre is only
            // usable once it is in view.
            m_view->scrollTo(model()->index(row, column));
            send(m_view->viewport(), QEvent::MouseMove, center(row, column), Qt::NoButton);
        };
        const int failed = rowOf(QStringLiteral("失败的课件.pptx"));
        for (int column : {2, 3}) {
            // Hidden before each column, so that the second cannot pass on a tip left over from
            // the first.
            m_view->failureTip()->hide();
            hover(failed, column);
            QVERIFY(m_view->failureTip()->isVisible());
            // Only the beginning is compared, down to the heading of the possible reasons; the
            // page number in it comes from the failed file.
            QVERIFY(m_view->failureTip()->text().startsWith(QStringLiteral("在转码PPT文件第5页内容时导致转码失败!\n\n可能失败原因:")));
        }
        // The tip is still up from the loop, so this shows that moving to a file without a failure
        // hides it. The step after it does the same with the name column of the failed row.
        hover(rowOf(QStringLiteral("讲义.docx")), 2);
        QVERIFY(!m_view->failureTip()->isVisible());
        hover(failed, 1);
        QVERIFY(!m_view->failureTip()->isVisible());
        // Brings the tip back first; otherwise the last check would find it hidden already and
        // prove nothing.
        hover(failed, 3);
        QVERIFY(m_view->failureTip()->isVisible());
        hover(failed, 4); // any other column hides it
        QVERIFY(!m_view->failureTip()->isVisible());
    }
};

QTEST_MAIN(TestCloudDiskView)
#include "tst_clouddiskview.moc"
