// Pictures of the cloud-disk page and its previews on the shared display, against the demo
// service and its sample files, in TAVRIN_SCREENSHOT_DIR: the page with rows and trail, the
// new-folder and rename dialogs with a tip, the picture viewer, a PDF preview, the audio
// preview with its cover and the main courseware chooser.
#include "appinit.h"
#include "clouddiskinput.h"
#include "convertingpanel.h"
#include "coursewarebasewidget.h"
#include "loadfailpanel.h"
#include "coursematewidget.h"
#include "demoserviceprocess.h"
#include "fileitem.h"
#include "filesystemoptionwidget.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "filesystempreviews.h"
#include "filesystemwidget.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "paudiopreviewdialog.h"
#include "pfilepreviewdialog.h"
#include "pfilepreviewwidget.h"
#include "pfilesysteminputdlg.h"
#include "pimagepreview.h"
#include "ploginmanager.h"
#include "servicetrust.h"
#include "temphome.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
// Counts the distinct colours on a grid of every third pixel, as a cheap sign that something was
// drawn. A plain one-colour picture gives 1, and a null pixmap gives 0 because the loops never
// run. Detail thinner than the grid step can be missed, so the result only suits rough thresholds.
int shades(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    QSet<QRgb> seen;
    // For an image of 1000 by 660 pixels this reads 334 x 220 = 73480 points instead of 660000.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return seen.size();
}
// A QPointer turns null once its object is destroyed, so entries left by closed dialogs are passed
// over. If several dialogs still exist, the earliest in the list wins, so a test must be sure the
// previous one is gone. Returns nullptr when none is left.
template <typename T> T *live(const QList<QPointer<T>> &dialogs)
{
    for (const QPointer<T> &d : dialogs)
        if (d)
            return d.data();
    return nullptr;
}
} // namespace

// The slots run in the order they are declared and share one window, one page and one running demo
// service. Each test that opens a dialog closes it again, and the page is left at the root folder,
// where the later tests look for their rows.
class TestCloudDiskPageScreens : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    DemoServiceProcess m_demo;
    QString m_dir;
    QScopedPointer<QWidget> m_window;
    // Owned by m_window as its child widget, so this pointer is no longer valid once the window is
    // reset.
    FileSystemWidget *m_page = nullptr;
    // The cast is not checked at run time; it relies on FileSystemPreviews::install() having run
    // before the page was built.
    FileSystemPreviews *previews() const { return static_cast<FileSystemPreviews *>(m_page->previewHost()); }

    FileSystemTableView *view() const { return m_page->tableView(); }
    // Searches only the folder listed at the moment, by exact name. Gives -1 when the name is
    // absent, and callers pass that on unchanged.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < view()->rowCount(); ++row)
            if (view()->itemAt(row)->name == name)
                return row;
        return -1;
    }
    // A failed QVERIFY2 returns from this helper only, and the calling test carries on. That is
    // why callers check the dialog they expect right afterwards.
    void click(const QString &name) { QVERIFY2(clouddiskinput::clickRow(view(), rowOf(name)), qPrintable(name)); }
    // Refuses a null or nearly blank picture before writing it: five sampled colours pass, four
    // fail. As in click(), a failure here marks the test failed but does not leave the caller.
    void save(const QPixmap &picture, const QString &name)
    {
        QVERIFY(!picture.isNull());
        QVERIFY2(shades(picture) > 4, qPrintable(name));
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        // The variable must be set, since a failure here keeps the test slots from running. A
        // folder that already exists is fine for mkpath().
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        QVERIFY(!m_dir.isEmpty());
        QVERIFY(QDir().mkpath(m_dir));
        qApp->setStyleSheet(ApplicationStyleSheet());
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install();
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        GlobalNetworkManager::instance()->startThread();
        // The token comes from signing in to the running demo service, so this has to follow its
        // start and precede the first listing.
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        PLoginManager::getInstance()->setInfo(info);

        m_window.reset(new QWidget);
        m_window->setObjectName(QStringLiteral("ContentWidget"));
        m_window->setGeometry(30, 30, 1000, 660);
        // The main window makes every cloud-disk page open its previews.
        FileSystemPreviews::install();
        m_page = new FileSystemWidget(m_window.data());
        m_page->setGeometry(m_window->rect());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
        // wait() needs a signal that arrives after it begins, so this counts on the listing being
        // answered through the event loop and not inside cdDir().
        QSignalSpy listed(view()->fsModel(), &FileSystemTableModel::pathChanged);
        view()->cdDir(QStringLiteral("/"), false);
        QVERIFY(listed.wait(15000));
    }
    void cleanupTestCase()
    {
        // The window, and the page with it, is destroyed while the network thread still runs; the
        // thread is ended only afterwards.
        m_window.reset();
        GlobalNetworkManager::instance()->exitThread();
    }

    void page()
    {
        QSignalSpy listed(view()->fsModel(), &FileSystemTableModel::pathChanged);
        view()->cdDir(QStringLiteral("/课件/"), false);
        QVERIFY(listed.wait(15000));
        save(m_window->grab(), QStringLiteral("page"));
        // Back to the root for the tests that follow. The same spy serves twice because wait()
        // looks for a further signal, not for a total.
        view()->cdDir(QStringLiteral("/"), false);
        QVERIFY(listed.wait(15000));
    }

    void dialogs()
    {
        m_page->optionWidget()->newButton()->click();
        PFileSystemInputDlg *newDir = m_page->newDirDialog();
        // The dialog has to stay open after this submit, or the exposure check and the picture of
        // the tip would fail.
        clouddiskinput::submit(newDir, QStringLiteral("a b"));
        QVERIFY(QTest::qWaitForWindowExposed(newDir));
        save(newDir->grab(), QStringLiteral("new_folder_tip"));
        newDir->close();
        QVERIFY(clouddiskinput::chooseRename(view(), rowOf(QStringLiteral("几何.pdf"))));
        PFileSystemInputDlg *rename = m_page->renameDialog();
        // A name of 101 copies of one character, which takes 303 bytes in UTF-8.
        clouddiskinput::submit(rename, QString(101, QChar(0x8BFE)));
        QVERIFY(QTest::qWaitForWindowExposed(rename));
        save(rename->grab(), QStringLiteral("rename_tip"));
        rename->close();
    }

    void pictureViewer()
    {
        click(QStringLiteral("黑板.png"));
        // The click must have opened the dialog by the time it returns, as nothing waits for it
        // here; only the image is waited for below.
        PFilePreviewDialog *dialog = live(previews()->filePreviews());
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->previewWidget()->imagePreview()
                                     && !dialog->previewWidget()->imagePreview()->image().isNull(), 15000);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        save(dialog->grab(), QStringLiteral("picture_viewer"));
        // With the pointer over it the tool bar shows its three buttons' icons (white on the
        // dark bar), not three dark squares.
        PImagePreviewTool *tool = dialog->previewWidget()->imagePreview()->tool();
        // A made-up enter event spares the test from moving the real pointer. sendEvent() delivers
        // it before returning, so a fade it starts is already running when the loop looks for it.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(tool, &enter);
        // Jumps each running fade to its end, so the grab does not catch the tool bar half faded.
        for (QPropertyAnimation *fade : tool->findChildren<QPropertyAnimation *>())
            if (fade->state() == QAbstractAnimation::Running)
                fade->setCurrentTime(fade->duration());
        // One grab serves both the pixel checks and the saved file, so the picture shows exactly
        // what was checked.
        const QImage shot = dialog->grab().toImage();
        for (const char *name : {"btnZoomIn", "btnZoomOut", "btnRotate"}) {
            QWidget *button = tool->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(button);
            // The button's rectangle in dialog coordinates, used directly as pixel positions in
            // the grab; this needs one image pixel per widget unit. QRect::bottom() is top +
            // height - 1, hence the <= below: top 10 and height 24 cover rows 10 to 33.
            const QRect area(button->mapTo(dialog, QPoint()), button->size());
            // White has a grey value of 255 and counts, while a uniformly dark button gives 0. At
            // least 16 light pixels are needed.
            int light = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    light += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
            QVERIFY2(light > 15, name);
        }
        save(QPixmap::fromImage(shot), QStringLiteral("picture_viewer_tools"));
        dialog->close();
    }

    void pdfPreview()
    {
        // The picture viewer from the test before may still await deletion, and live() would
        // return it instead of the new dialog.
        QTRY_VERIFY(previews()->filePreviews().isEmpty() || !live(previews()->filePreviews()));
        click(QStringLiteral("几何.pdf"));
        PFilePreviewDialog *dialog = live(previews()->filePreviews());
        QVERIFY(dialog && dialog->previewWidget()->currentView());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The pages are drawn once the file has arrived and been read.
        QTRY_VERIFY_WITH_TIMEOUT(shades(dialog->grab()) > 40, 30000);
        // The wait above asks for more than 40 colours, far above the limit in save(), because the
        // dialog's frame and controls count towards the total too.
        save(dialog->grab(), QStringLiteral("pdf_preview"));
        dialog->close();
    }

    void audioPreview()
    {
        click(QStringLiteral("朗读.mp3"));
        PAudioPreviewDialog *dialog = live(previews()->audioPreviews());
        // Both conditions below are needed: page 1 alone could be reached before the cover is
        // there, and the cover belongs in the picture.
        QVERIFY(dialog);
        // The demo makes the file with ffmpeg at its start.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->currentPage() == 1 && dialog->hasCover(), 30000);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        save(dialog->grab(), QStringLiteral("audio_preview"));
        dialog->close();
    }

    // Files that can never come: the failure panel with its reload, never a spinner for ever
    // or a blank page.
    void previewThatCannotCome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileUrl");
        QTest::addColumn<int>("transStatus");
        // Not part of the file record; it only tells the test which course to expect. Both rows
        // carry the same transStatus.
        QTest::addColumn<bool>("converting");
        // Marked converted, yet the service gave no converted address.
        QTest::newRow("document converted without address") << QStringLiteral("/课件/讲义.docx")
            << QStringLiteral("docs/讲义.docx") << 2 << true;
        // A picture under a PDF's name: fetched, but nothing can read it.
        QTest::newRow("pdf that is not one") << QStringLiteral("/课件/假的.pdf")
            << QStringLiteral("photos/avatar_demo.png") << 2 << false;
    }
    // Goes through failure twice: wait for a failure panel, press its button, then wait for the
    // failure to return, which shows that the retry really ran and ended.
    void previewThatCannotCome()
    {
        QFETCH(QString, path);
        QFETCH(QString, fileUrl);
        QFETCH(int, transStatus);
        QFETCH(bool, converting);
        WYXHttp::FileInfo record;
        record.file_path = path;
        record.file_url = m_demo.filesUrl() + fileUrl;
        record.file_size = 2048;
        record.trans_status = transStatus;
        // The dialog is handed a bare pointer, so the item is kept in this scope until the dialog
        // has been deleted at the end.
        QScopedPointer<FileItem> item(FileItem::fromFileInfo(record));
        // Made on the heap because WA_DeleteOnClose deletes it; the QPointer lets the test see
        // that happen.
        QPointer<PFilePreviewDialog> dialog = new PFilePreviewDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(910, 550);
        dialog->setFileItem(item.data());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        PFilePreviewWidget *preview = dialog->previewWidget();
        QVERIFY(preview->currentView());
        auto *watch = preview->findChild<QTimer *>(QStringLiteral("previewWatch"));
        QVERIFY(watch && watch->isActive());
        // Calling the timer's signal by hand ends the wait at once instead of sitting through the
        // interval. The conversion panel must show first, and never together with the failure
        // panel.
        if (converting) {
            QTRY_VERIFY(preview->currentView()->GetConvertingPanel()
                        && preview->currentView()->GetConvertingPanel()->isVisible());
            QVERIFY(!preview->failPanel() || !preview->failPanel()->isVisible());
            // The wait is over: nothing more will come.
            QMetaObject::invokeMethod(watch, "timeout");
        }
        // The preview's own panel, or the view's when the view itself says it could not open it;
        // either offers its retry.
        const auto failurePanel = [preview]() -> QWidget * {
            // Hidden panels do not count, as they may exist before or after a failure. The current
            // view is asked for on every call, so the lambda still works once a reload has
            // replaced the view.
            if (preview->failPanel() && preview->failPanel()->isVisible())
                return preview->failPanel();
            if (CoursewareBaseWidget *view = preview->currentView())
                for (LoadFailPanel *own : view->findChildren<LoadFailPanel *>())
                    if (own->isVisible())
                        return own;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(failurePanel(), 30000);
        // Emitting timeout by hand does not stop a QTimer, so in the converting case this checks
        // that the preview's own handling did.
        QVERIFY(!watch->isActive());
        // The row "pdf that is not one" is saved as preview_failed_pdf_that_is_not_one.png.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        save(dialog->grab(), QStringLiteral("preview_failed_") + name);

        // Its button tries the file again; the preview's own makes a fresh view.
        QPointer<CoursewareBaseWidget> first = preview->currentView();
        QWidget *panel = failurePanel();
        // Decides what the reload must do: only the preview's own panel is expected to destroy the
        // old view, while a view's panel may retry in place.
        const bool previewsOwn = panel == preview->failPanel();
        auto *reload = panel->findChild<QPushButton *>();
        QVERIFY(reload);
        QTest::mouseClick(reload, Qt::LeftButton);
        if (previewsOwn) {
            QTRY_VERIFY(first.isNull());
            QVERIFY(!preview->failPanel()->isVisible());
        }
        QVERIFY(preview->currentView());
        // The reload starts a new wait for the conversion, which is cut short in the same way. The
        // timer found earlier is used again, so it must outlive the replaced view.
        if (converting)
            QMetaObject::invokeMethod(watch, "timeout");
        QTRY_VERIFY_WITH_TIMEOUT(failurePanel(), 30000);
        dialog->close();
        // Deletion on close is deferred to the event loop, so it has to be waited for.
        QTRY_VERIFY(dialog.isNull());
    }

    // A file the server no longer has: the download panel says the file is missing.
    void previewOfMissingFile()
    {
        WYXHttp::FileInfo record;
        record.file_path = QStringLiteral("/课件/丢失.pdf");
        record.file_url = m_demo.filesUrl() + QStringLiteral("docs/no-such-file.pdf?sig=abc");
        record.file_size = 4096;
        QScopedPointer<FileItem> item(FileItem::fromFileInfo(record));
        QPointer<PFilePreviewDialog> dialog = new PFilePreviewDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(910, 550);
        dialog->setFileItem(item.data());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        CoursewareBaseWidget *view = dialog->previewWidget()->currentView();
        QVERIFY(view);
        // Found by object name, as is the retry button below, so renaming either widget breaks
        // this test.
        auto *status = view->findChild<QLabel *>(QStringLiteral("DownloadViewStatusLabel"));
        QVERIFY(status);
        // The expected text comes from the locale loaded in initTestCase(), so rewording the
        // translation does not break the check.
        const QString missing = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SERVER_FILE_NOT_EXIST"));
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible() && status->text().contains(missing), 30000);
        auto *retry = view->findChild<QPushButton *>(QStringLiteral("DownloadViewRetryBtn"));
        QVERIFY(retry && retry->isVisible());
        save(dialog->grab(), QStringLiteral("preview_missing_file"));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void chooser()
    {
        CourseMateWidget *chooser = CourseMateWidget::createInstance(m_window.data());
        // The spy is attached before openForCourse() starts the listing; as in initTestCase(), the
        // signal must arrive through the event loop.
        QSignalSpy listed(chooser->table()->fsModel(), &FileSystemTableModel::pathChanged);
        chooser->openForCourse(QStringLiteral("c-1001"));
        QVERIFY(listed.wait(15000));
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        save(chooser->grab(), QStringLiteral("chooser"));
        chooser->close();
        // Done while m_window, the chooser's parent, still exists.
        CourseMateWidget::destroyInstance();
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCloudDiskPageScreens)
#include "tst_clouddiskpagescreens.moc"
