// The upload lists over the one queue: the same rows everywhere, the row buttons, the scroll to
// the newest files, the empty state and when the list reports success and closes.
#include "filesystemtablemsgwidget.h"
#include "filesystemuploadtabledelegate.h"
#include "filesystemuploadtableview.h"
#include "filesystemuploadwidget.h"
#include "mainwindow.h"
#include "plogindialog.h"
#include "reliable.h"
#include "singleapplication.h"
#include "temphome.h"
#include "toastwidget.h"
#include "uploadfixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest>

using namespace KX;
using Model = FileSystemUploadTableModel;

// Drives real list widgets on a host window against the model singleton and checks what a user
// would see. init() empties that model and builds a new host for each test. cleanup() destroys the
// host, and with it the lists, before it clears the model and puts the demo service's answers
// back. The tests press buttons through the delegate's own geometry, so layout, hit area and model
// action are checked together.
class TestUploadLists : public QObject
{
    Q_OBJECT
private:
    UploadFixture m_fx;
    QScopedPointer<TempHome> m_home;
    QScopedPointer<QWidget> m_host;
    // The singleton outlives every test, so rows left in it would show up in the next one; that is
    // why both init() and cleanup() clear it.
    Model *m_model = nullptr;

    // The host owns the list, so the returned pointer must not be used after cleanup() resets
    // m_host.
    FileSystemUploadWidget *openList()
    {
        auto *list = new FileSystemUploadWidget(m_host.data());
        list->show();
        return list;
    }
    // A press where the row's button is, as the user gives it.
    void pressButton(FileSystemUploadTableView *view, int row)
    {
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the view. The row has to be scrolled into sight.
        const QRect cell = view->visualRect(m_model->index(row, Model::ColButton));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          FileSystemUploadTableDelegate::buttonRect(cell).center());
    }
    template <typename T>
    static QList<T *> findTopLevels()
    {
        // The matches are gathered before anything is done with them, so a caller can delete the
        // widgets while it walks the result. T needs Q_OBJECT for the cast.
        QList<T *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *typed = qobject_cast<T *>(widget))
                found << typed;
        return found;
    }
    QStringList toasts() const
    {
        // The search goes down the whole tree under m_host; a toast parented elsewhere would not
        // be found.
        QStringList texts;
        for (ToastWidget *toast : m_host->findChildren<ToastWidget *>())
            texts << toast->text();
        return texts;
    }
    // Rows that stay waiting: no uploader takes them.
    void holdChecks() { QVERIFY(m_fx.blockUploader()); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.setUp(&error), qPrintable(error));
        m_model = Model::getInstance();
        reliable_set_timing(60000, 3, 50, 2000);
        // The process id keeps two runs on one machine from taking each other for the same
        // application.
        QVERIFY(SingleApplication::createInstance(
            QStringLiteral("tst_uploadlists-%1").arg(QCoreApplication::applicationPid())));
    }
    void cleanupTestCase()
    {
        SingleApplication::destroyInstance();
        m_fx.tearDown();
    }
    void init()
    {
        m_home.reset(new TempHome);
        m_model->clear();
        m_host.reset(new QWidget);
        m_host->resize(900, 700);
        m_host->show();
    }
    void cleanup()
    {
        // The views go before the rows they show. Login dialogs are top-level windows and not the
        // host's children, so the loop below removes them separately.
        m_host.reset();
        for (PLoginDialog *dialog : findTopLevels<PLoginDialog>())
            delete dialog;
        m_model->clear();
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"));
        // This runs after tests that never blocked the uploader too, so unblocking has to succeed
        // in that case as well.
        QVERIFY(m_fx.unblockUploader());
        m_home.reset();
    }

    void twoListsShareTheRows()
    {
        holdChecks();
        FileSystemUploadWidget *first = openList();
        FileSystemUploadWidget *second = openList();
        QVERIFY(first->messageWidget()->isVisible());
        first->addUploadFiles(QStringLiteral("/"), {m_fx.makeFile(QStringLiteral("one.txt")), m_fx.makeFile(QStringLiteral("two.txt"))}, false);
        QVERIFY(!first->messageWidget()->isVisible());
        QVERIFY(!second->messageWidget()->isVisible());
        QCOMPARE(first->tableView()->model(), second->tableView()->model());
        QCOMPARE(second->tableView()->model()->rowCount(), 2);

        // A done row's button does nothing; a waiting row's removes it, from every list.
        m_model->setItemProgress(m_model->itemAt(0), 100);
        // Row 0 is two.txt, since the newest file stands first; the line above has just marked it
        // done. Row 1 is one.txt, still waiting.
        pressButton(second->tableView(), 0);
        QCOMPARE(m_model->rowCount(), 2);
        pressButton(second->tableView(), 1);
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->itemAt(0)->netPath(), QStringLiteral("/two.txt"));
        QCOMPARE(first->tableView()->model()->rowCount(), 1);

        // A list opened later shows the rows, not the empty state.
        FileSystemUploadWidget *third = openList();
        QVERIFY(!third->messageWidget()->isVisible());
    }

    void retryButtonChecksAgain()
    {
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"), {{"http_status", 503}});
        FileSystemUploadWidget *list = openList();
        list->addUploadFile(QStringLiteral("/"), m_fx.makeFile(QStringLiteral("retry.txt")), false);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->index(0, 0).data(Model::ActionRole).toInt(), int(Model::ActionRetry), 20000);
        holdChecks();
        pressButton(list->tableView(), 0);
        // The press has to clear the error at once: the row is valid again and its action is back
        // from retry to delete before any new answer counts.
        QVERIFY(m_model->itemAt(0)->isVaild());
        QCOMPARE(m_model->index(0, 0).data(Model::ActionRole).toInt(), int(Model::ActionDelete));
    }

    void newFilesScrollToTheTop()
    {
        holdChecks();
        FileSystemUploadWidget *list = openList();
        QStringList paths;
        for (int i = 0; i < 14; ++i)
            paths << m_fx.makeFile(QStringLiteral("scroll/file-%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        list->addUploadFiles(QStringLiteral("/"), paths, false);
        QScrollBar *bar = list->tableView()->verticalScrollBar();
        // The view lays its rows out later, so the scroll range is awaited. Going to the bottom
        // first matters: a bar already at 0 would pass the check without any scrolling.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        list->addUploadFile(QStringLiteral("/"), m_fx.makeFile(QStringLiteral("scroll/newest.txt")), false);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(m_model->index(0, Model::ColName).data().toString(), QStringLiteral("newest.txt"));
    }

    void emptiedListStaysWithoutToast()
    {
        holdChecks();
        FileSystemUploadWidget *list = openList();
        list->addUploadFiles(QStringLiteral("/"), {m_fx.makeFile(QStringLiteral("gone-1.txt")), m_fx.makeFile(QStringLiteral("gone-2.txt"))}, false);
        pressButton(list->tableView(), 0);
        // Row 0 again, because the second file moved up when the first was removed.
        pressButton(list->tableView(), 0);
        QCOMPARE(m_model->rowCount(), 0);
        QVERIFY(list->messageWidget()->isVisible());
        QCOMPARE(list->messageWidget()->text(), QStringLiteral("空空如也，没有文件哦~"));
        QVERIFY(list->isVisible());
        // The list must tell rows removed by hand from rows uploaded: both leave nothing
        // unfinished, but the success toast belongs to uploads.
        QVERIFY(toasts().isEmpty());
    }

    void uploadedListReportsSuccessAndCloses()
    {
        FileSystemUploadWidget *list = openList();
        QSignalSpy closed(list, &PUDialog::sigClosed);
        list->addUploadFile(QStringLiteral("/成功/"), m_fx.makeFile(QStringLiteral("done.bin"), 96 * 1024), false);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 20000);
        QVERIFY(!list->isVisible());
        QCOMPARE(toasts(), QStringList{QStringLiteral("上传文件成功")});
    }

    void logoutEmptiesTheQueue()
    {
        holdChecks();
        m_model->addLocalFiles(QStringLiteral("/"), m_fx.makeFile(QStringLiteral("logout.txt")), false);
        QCOMPARE(m_model->rowCount(), 1);
        // The QPointer turns null when the window is deleted, and WA_DeleteOnClose ties that to
        // closing, so the wait below proves that the logout closed the window.
        QPointer<MainWindow> window = new MainWindow(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->doLogout(QStringLiteral("账号异常"));
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
        QCOMPARE(m_model->rowCount(), 0);
    }
};

QTEST_MAIN(TestUploadLists)
#include "tst_uploadlists.moc"
