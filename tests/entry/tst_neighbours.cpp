/*
 * Tests toasts, message boxes, the classroom window tracker, the reaction of windows to a message
 * from a second program copy, and the teardown of two singletons. Widgets are found again through
 * the parent's children or the application's top-level windows, because the calls that show them
 * hand nothing back to the test. Deletion is awaited through QPointer while the event loop runs.
 * The notifier, the guard and the current classroom window are shared by the whole process, so
 * tests close their windows and destroy the guard before they end.
 */
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "custommsgbox.h"
#include "filesystemuploader.h"
#include "klocale.h"
#include "mainwindow.h"
#include "plogindialog.h"
#include "singleapplication.h"
#include "temphome.h"
#include "toastwidget.h"
#include "zoneframewrapper.h"

#include <QtTest>
#include <QtWidgets>

namespace {
// Yields null for no toast and also for two or more, so a caller's null check catches duplicates
// too.
KX::ToastWidget *onlyToast(QWidget *parent)
{
    const auto toasts = parent->findChildren<KX::ToastWidget *>();
    return toasts.size() == 1 ? toasts.first() : nullptr;
}

// Skips hidden boxes, so one that is already closed but not yet deleted is not mistaken for the
// open one.
KX::CustomMsgBox *openBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<KX::CustomMsgBox *>(w))
            if (box->isVisible())
                return box;
    return nullptr;
}
} // namespace

class TestNeighbours : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots; msgBoxButtons compares captions that come
    // from this table.
    void initTestCase()
    {
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    }

    void toastPlacement_data()
    {
        QTest::addColumn<QSize>("parentSize");
        QTest::addColumn<QString>("text");
        QTest::newRow("centred") << QSize(600, 400) << QStringLiteral("saved");
        // Both offsets would be negative here, for example (20 - 37) / 2 = -8 vertically, so the
        // toast has to be clamped to 0, 0.
        QTest::newRow("parent too small") << QSize(10, 20) << QStringLiteral("a rather long notice text");
        QTest::newRow("empty text") << QSize(300, 300) << QString();
    }
    void toastPlacement()
    {
        QFETCH(QSize, parentSize);
        QFETCH(QString, text);
        QWidget parent;
        parent.resize(parentSize);
        // The long lifetime keeps the toast from expiring while its geometry is being checked.
        KX::ToastWidget::showToast(&parent, text, 100000);
        KX::ToastWidget *toast = onlyToast(&parent);
        QVERIFY(toast);
        QCOMPARE(toast->objectName(), QStringLiteral("ToastWidget"));
        QCOMPARE(toast->height(), 37);
        const int labelWidth = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel"))->sizeHint().width();
        QCOMPARE(toast->width(), labelWidth + 20);
        // Centred with integer division: in a parent 400 high, y is (400 - 37) / 2 = 181.
        QCOMPARE(toast->pos(), QPoint(qMax(0, (parentSize.width() - toast->width()) / 2),
                                      qMax(0, (parentSize.height() - 37) / 2)));
        // The parent is never shown, so isVisible() would be false whatever the toast does;
        // isHidden() looks at the toast's own state.
        QVERIFY(!toast->isHidden());
    }

    void toastGoesAway()
    {
        QWidget parent;
        parent.resize(400, 300);
        KX::ToastWidget::showToastAt(&parent, QStringLiteral("notice"), 140, 30);
        // QPointer turns null when the toast is deleted, which is how the test sees that it went
        // away rather than just hid.
        QPointer<KX::ToastWidget> toast = onlyToast(&parent);
        QVERIFY(toast);
        QCOMPARE(toast->y(), 140);
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 2000);

        // With false as the last argument the toast must only hide when its time is up: it lives
        // on the stack, so deleting itself would be invalid.
        KX::ToastWidget kept(&parent, QStringLiteral("kept"), 10, false);
        kept.show();
        QTRY_VERIFY_WITH_TIMEOUT(kept.isHidden(), 2000);
    }

    void msgBoxButtons_data()
    {
        // Works as a bit mask: 1 is OK, 2 is cancel, and 1 + 2 = 3 shows both.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("okShown");
        QTest::addColumn<bool>("cancelShown");
        QTest::newRow("ok only") << 1 << true << false;
        QTest::newRow("cancel only") << 2 << false << true;
        QTest::newRow("both") << 3 << true << true;
    }
    void msgBoxButtons()
    {
        QFETCH(int, buttons);
        QFETCH(bool, okShown);
        QFETCH(bool, cancelShown);
        QWidget parent;
        parent.resize(800, 600);
        // A child counts as visible only when its parent is, so the mask check below needs a shown
        // parent.
        parent.show();
        int ok = 0;
        int cancel = 0;
        KX::ShowCustomMsgBox(&parent, QStringLiteral("title"), QStringLiteral("text"), [&ok] { ++ok; },
                             [&cancel] { ++cancel; }, buttons);
        QPointer<KX::CustomMsgBox> box = openBox();
        QVERIFY(box);
        QCOMPARE(box->size(), QSize(430, 210));
        QCOMPARE(box->okButton()->isVisible(), okShown);
        QCOMPARE(box->cancelButton()->isVisible(), cancelShown);
        QCOMPARE(box->okButton()->text(), QString::fromUtf8("确定"));
        QCOMPARE(box->cancelButton()->text(), QString::fromUtf8("取消"));
        QCOMPARE(box->okButton()->objectName(), QStringLiteral("CommonBtn1"));
        QFrame *mask = parent.findChild<QFrame *>(QStringLiteral("MaskLayerFrame"));
        QVERIFY(mask && mask->isVisible());

        // Escape must leave the box open; only a button may answer it here.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(box->isVisible());
        // With both buttons shown OK is clicked, so the cancel counter must stay 0; only the
        // "cancel only" row expects 1.
        QPushButton *shown = okShown ? box->okButton() : box->cancelButton();
        QTest::mouseClick(shown, Qt::LeftButton);
        QCOMPARE(ok, okShown ? 1 : 0);
        QCOMPARE(cancel, okShown ? 0 : 1);
        // The mask has to be hidden as soon as the click returns, whereas box and mask are deleted
        // later, once events are processed.
        QVERIFY(!mask->isVisible());
        QTRY_VERIFY(box.isNull());
        QVERIFY(!parent.findChild<QFrame *>(QStringLiteral("MaskLayerFrame")));
    }

    void msgBoxEnterAndCustomTexts()
    {
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        int cancel = 0;
        // The final true makes Return run the cancel callback, even though both buttons are
        // present.
        KX::ShowCustomMsgBox(&parent, QString(), QString(), nullptr, [&cancel] { ++cancel; }, 3,
                             QStringLiteral("Yes"), QString(), QRect(), QStringLiteral("MyOk"), QString(), true);
        QPointer<KX::CustomMsgBox> box = openBox();
        QVERIFY(box);
        QCOMPARE(box->okButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(box->okButton()->objectName(), QStringLiteral("MyOk"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(cancel, 1);
        QTRY_VERIFY(box.isNull());

        // An empty callback just closes the box.
        KX::ShowCustomMsgBox(&parent, QString(), QString(), nullptr, nullptr, 1);
        box = openBox();
        QVERIFY(box);
        // Key_Enter is the keypad key, distinct from the Key_Return sent above, so both are
        // covered.
        QTest::keyClick(box, Qt::Key_Enter);
        QTRY_VERIFY(box.isNull());
    }

    void classroomWindowTracking()
    {
        KX::ClassroomWindowNotifier *notifier = KX::ClassroomWindowNotifier::getInstance();
        QSignalSpy opened(notifier, &KX::ClassroomWindowNotifier::currentClassroomWindowChanged);
        QSignalSpy closed(notifier, &KX::ClassroomWindowNotifier::classroomWindowClosed);
        // Holds only if no earlier test left a classroom window behind.
        QVERIFY(!KX::ClassroomWindow::hasCurrentWindow());
        auto *window = new KX::ClassroomWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Watching starts before show() so that the opening is counted.
        notifier->watchWindow(window);
        window->show();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(KX::ClassroomWindow::currentWindow(), window);
        QVERIFY(KX::ClassroomWindow::hasCurrentWindow());
        window->close();
        // The close must be reported during close() itself, as no events are processed in between;
        // window is not used after this point because it deletes itself.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!KX::ClassroomWindow::hasCurrentWindow());
    }

    void windowsComeForwardOnAppShow()
    {
        TempHome home;
        KX::SingleApplication *guard = KX::SingleApplication::createInstance(QStringLiteral("neighbours"));
        // A second copy of the program started in the same home passes its message on.
        KX::SingleApplication second(QStringLiteral("neighbours"));
        QVERIFY(second.isRunning());
        QSignalSpy heard(guard, &KX::SingleApplication::messageAvailable);
        // Succeeds only if the message is sent and the guard then emits it within five seconds;
        // wait() runs the event loop that delivery needs.
        const auto appShow = [&] { return second.sendMessage(QStringLiteral("app_show")) && heard.wait(5000); };
        auto *login = new PLoginDialog;
        QPointer<PLoginDialog> guardLogin = login;
        login->showMinimized();
        QVERIFY(login->isMinimized());
        QVERIFY(appShow());
        QVERIFY(!login->isMinimized());
        QVERIFY(login->isVisible());
        login->close();
        // Waits until the dialog is really gone, so it cannot answer the next app_show in place of
        // the other windows.
        QTRY_VERIFY(guardLogin.isNull());

        KX::MainWindow main;
        auto *classroom = new KX::ClassroomWindow;
        classroom->setAttribute(Qt::WA_DeleteOnClose);
        KX::ClassroomWindowNotifier::getInstance()->watchWindow(classroom);
        // While a classroom window is open, it alone comes forward and the main window stays
        // hidden; once it is closed, the same message shows the main window.
        QVERIFY(appShow());
        QVERIFY(classroom->isVisible());
        QVERIFY(!main.isVisible());
        classroom->close();
        QVERIFY(appShow());
        QVERIFY(main.isVisible());
        main.doLogout(QStringLiteral("bye"));
        QVERIFY(main.isLoggedOut());
        QCOMPARE(main.logoutDetail(), QStringLiteral("bye"));
        QVERIFY(!main.isVisible());
        // The guard is not tied to this scope, so it has to be released by hand, before the
        // temporary home goes.
        KX::SingleApplication::destroyInstance();
    }

    void shutDownSingletons()
    {
        KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
        QCOMPARE(KX::ZoneFrameWrapper::instance(), wrapper);
        wrapper->Uninit();
        QVERIFY(!wrapper->isInited());
        KX::ZoneFrameWrapper::deleteInstance();
        // The repeated call checks that deleting is harmless when no instance is left.
        KX::ZoneFrameWrapper::deleteInstance();

        // Clears any uploader left from before, so the next line has to create a new one.
        KX::FileSystemUploader::deleteInstance();
        QVERIFY(KX::FileSystemUploader::getInstance());
        QVERIFY(KX::FileSystemUploader::hasInstance());
        KX::FileSystemUploader::deleteInstance();
        QVERIFY(!KX::FileSystemUploader::hasInstance());
    }
};

// Creates the QApplication that widgets need before the slots run.
QTEST_MAIN(TestNeighbours)
#include "tst_neighbours.moc"
