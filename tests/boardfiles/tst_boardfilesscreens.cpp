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
#include <QSet>
#include <QtTest>

using namespace KX;
using namespace boardfiles;

namespace {
constexpr quint32 kRoom = 4704;
constexpr quint32 kLocal = 730;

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
    TempHome m_home;

    void save(QWidget *widget, const QString &name)
    {
        QTest::qWait(50);
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        QVERIFY2(shades(picture.toImage()) >= 3, qPrintable(name));
    }
    void toolbar(const QString &name)
    {
        QWidget strip;
        strip.setObjectName(QStringLiteral("strip"));
        strip.setStyleSheet(QStringLiteral("#strip{background:#F6F6F6;}"));
        strip.resize(320, 40);
        auto *bar = new PageToolbarView(&strip);
        bar->setTotalPage(50);
        bar->setCurrentPage(3);
        bar->setSyncSlideBtnVisible(true);
        bar->move((strip.width() - bar->width()) / 2, 5);
        // As under the pointer.
        bar->opacityEffect()->setOpacity(1.0);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        save(&strip, name);
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR",
                                     QDir::currentPath() + QStringLiteral("/screenshots/classroom/board"));
        QVERIFY(QDir().mkpath(m_dir));
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
        useCourse(QStringLiteral("三年级数学"));
        QVERIFY(BoardTest::joinLocal(kRoom, kLocal, 9));
        localAs(kLocal, 9);
    }

    void saveDialogWithPreview()
    {
        QTemporaryDir dir;
        PlainBoardView source;
        source.resize(960, 540);
        drawLine(&source, 71, 0, 6000, int(kLocal));
        drawLine(&source, 72, 1, 3000, int(kLocal));
        const QString path = dir.filePath(QStringLiteral("board.bs"));
        QVERIFY(source.saveDataToFile(path) > 0);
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
        PlainBoardView source;
        source.resize(960, 540);
        drawLine(&source, 73, 0, 3000, int(kLocal));
        const QString path = dir.filePath(QStringLiteral("lesson.bs"));
        QVERIFY(source.saveDataToFile(path) > 0);
        Live live;
        QVERIFY(QTest::qWaitForWindowExposed(&live.background));
        live.canvas->doLoadDataFromFile(path);
        CustomMsgBox *box = questionBox(&live.background);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        save(box->isWindow() ? static_cast<QWidget *>(box) : &live.background, QStringLiteral("board_load_question"));
        questionBox(&live.background)->cancelButton()->click();
    }

    void teacherPageToolbar() { toolbar(QStringLiteral("page_toolbar_teacher")); }

    void studentPageToolbar()
    {
        QVERIFY(ZoneFrameWrapper::instance()->GetZoneFrame()->leave_room() == 0);
        QVERIFY(BoardTest::joinLocal(kRoom + 1, kLocal, 6));
        localAs(kLocal, 6);
        toolbar(QStringLiteral("page_toolbar_student"));
    }
};

QTEST_MAIN(TestBoardFilesScreens)
#include "tst_boardfilesscreens.moc"
