// Pictures of the board save dialog with a preview, the question before a load and the page tool
// bar of a teacher and of a student, written to TAVRIN_SCREENSHOT_DIR.
#include "appinit.h"
#include "boardfilesfixture.h"
#include "pagetoolbarview.h"
#include "pboardsavedialog.h"
#include "pboardsavewidget.h"
#include "plainboardview.h"
#include "puengine.h"
#include "temphome.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

using namespace KX;
using namespace boardfiles;

namespace {
// The user id the room begins every test with; kLocal + 1, which is 731, goes to the teacher
// puppet in the student's row.
constexpr quint32 kLocal = 730;

// Counts the distinct colours on a grid of every third pixel, enough to tell a drawn picture from
// a blank one. A plain 30 by 30 image is sampled at 100 points and gives 1, and a null image gives
// 0, so both fail the callers' minimum of 3.
int shades(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return seen.size();
}
} // namespace

class TestBoardFilesScreens : public QObject
{
    Q_OBJECT
    QString m_dir;
    // Declared ahead of m_room, so it is constructed first and destroyed last.
    TempHome m_home;
    classroomfixture::Classroom m_room;

    // A failed QVERIFY in here returns from this helper only; the calling test is marked failed
    // but carries on with its next line.
    void save(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        QVERIFY2(shades(picture.toImage()) >= 3, qPrintable(name));
    }
    // The main board's page bar, on page 3 of its 50 after two clicks on its next arrow, under
    // the pointer; the picture is the bar on a strip of the board around it.
    void toolbar(KX::ClassroomWindow *window, const QString &name)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *board = qobject_cast<PlainBoardView *>(window->GetCanvasView()->GetMainBoardView());
        QVERIFY(board);
        PageToolbarView *bar = board->pageToolbar();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->totalPage(), 50);
        // The bar starts on page 1. Each click waits for its page to be reached before the next,
        // so a slow page turn can't swallow one.
        for (int page = 2; page <= 3; ++page) {
            QVERIFY(classroomfixture::click(bar->nextButton()));
            QTRY_COMPARE(bar->currentPage(), page);
        }
        QCOMPARE(bar->pageEdit()->text(), QStringLiteral("3"));
        // The enter event is sent straight to the bar, so the result doesn't hang on where the
        // real pointer is. The picture has to wait until the fade reaches full opacity.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(bar, &enter);
        QTRY_COMPARE(bar->opacityEffect()->opacity(), 1.0);
        QCoreApplication::processEvents();
        // Widens the strip to about 320 pixels whatever the bar's width: a bar of 200 gets 60 on
        // each side, one of 201 gets 59 and a strip of 319.
        const int side = (320 - bar->width()) / 2;
        const QRect around = QRect(bar->mapTo(window, QPoint()), bar->size()).adjusted(-side, -5, side, 5);
        // The whole window drawn, as the bar's fade is drawn only with its surroundings.
        const QPixmap picture = window->grab().copy(around);
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        QVERIFY2(shades(picture.toImage()) >= 3, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        // The default folder applies only when the variable is unset; one set to an empty string
        // is taken as it is.
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR",
                                     QDir::currentPath() + QStringLiteral("/screenshots/classroom/board"));
        QVERIFY(QDir().mkpath(m_dir));
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
        QVERIFY(m_room.start());
        m_room.course.name = QStringLiteral("三年级数学");
    }
    void init()
    {
        // Runs before each test and each data row, so the teacher and the student rows get a room
        // number of their own.
        m_room.begin(kLocal);
        m_room.course.room = nextRoom();
    }
    // Qt Test calls this even after a failed check has cut the test short, so every begin is
    // paired with an end.
    void cleanup() { m_room.end(); }

    void saveDialogWithPreview()
    {
        // Outlives the dialog, which is declared later and so destroyed first; the board file is
        // still there as long as the dialog is.
        QTemporaryDir dir;
        SourceBoard source;
        QVERIFY(drawLine(&source.view, 0, 6000));
        QVERIFY(drawLine(&source.view, 1, 3000));
        const QString path = dir.filePath(QStringLiteral("board.bs"));
        QVERIFY(source.view.saveDataToFile(path) > 0);
        PBoardSaveDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setCourseName(QStringLiteral("三年级数学"));
        dialog.setBackgroundColor(QColor(QStringLiteral("#FFFFFF")));
        dialog.setDataFile(path);
        save(&dialog, QStringLiteral("board_save_dialog"));
    }

    void loadQuestion()
    {
        QTemporaryDir dir;
        SourceBoard source;
        QVERIFY(drawLine(&source.view, 0, 3000));
        const QString path = dir.filePath(QStringLiteral("lesson.bs"));
        QVERIFY(source.view.saveDataToFile(path) > 0);
        Live live(m_room);
        QVERIFY(live.isOpen());
        // Set up before the click on load, with the saved board's path as its one answer.
        FileDialogAnswers answers({path});
        QVERIFY(live.clickLoad());
        CustomMsgBox *box = questionBox(live.window);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // The question may be a window of its own or a child inside the classroom window; in the
        // second case the whole window is pictured. The cast gives both branches one pointer type.
        save(box->isWindow() ? static_cast<QWidget *>(box) : live.window, QStringLiteral("board_load_question"));
        // Looks the box up again and answers with cancel, so the question isn't left open when the
        // test ends.
        QVERIFY(classroomfixture::click(questionBox(live.window)->cancelButton()));
    }

    // The bar as the room's teacher and one of its students have it, in a class each.
    void pageToolbar_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<QString>("name");
        QTest::newRow("teacher") << 9 << "page_toolbar_teacher";
        QTest::newRow("student") << 6 << "page_toolbar_student";
    }
    void pageToolbar()
    {
        QFETCH(int, identity);
        QFETCH(QString, name);
        RoomPuppet *teacher = nullptr;
        // A student needs a teacher in the class, so the puppet joins and becomes host before the
        // local window opens. With identity 9 the local user is the teacher and no puppet is
        // added.
        if (identity != 9) {
            teacher = m_room.addPuppet(kLocal + 1, 9, QStringLiteral("teacher"));
            QVERIFY(teacher);
            m_room.course.hostUid = int(kLocal + 1);
        }
        KX::ClassroomWindow *window = m_room.openLive(identity);
        QVERIFY(window);
        // A student pages the board the teacher gave them.
        if (teacher)
            QCOMPARE(teacher->setState(3, kLocal, MultiSdk::auth), 0);
        toolbar(window, name);
    }
};

// Supplies the main function with the QApplication that the widgets and the style sheet need. The
// moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBoardFilesScreens)
#include "tst_boardfilesscreens.moc"
