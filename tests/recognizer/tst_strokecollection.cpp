// Collection mode: with an AI.txt beside the program, every finished stroke is kept as a
// picture in the folder of the chosen line, and strokes are held a full second before they
// would be recognised.
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardscene.h"
#include "boardstrokerecognition.h"
#include "boardwritinglayer.h"
#include "classroomfixture.h"
#include "plainboardview.h"
#include "viewsize.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace KX;

class TestStrokeCollection : public QObject
{
    Q_OBJECT
    classroomfixture::Classroom m_room;

private slots:
    void initTestCase()
    {
        SetLocalViewSize(1920, 1080);
        QVERIFY(m_room.start());
    }
    void cleanupTestCase() { m_room.end(); }

    void finishedStrokeSavedUnderTheChosenLine()
    {
        m_room.begin(1351);
        m_room.course.room = 7351;
        m_room.course.hostUid = 1351;
        QTest::ignoreMessage(QtCriticalMsg, "[Plugin] Recognizer Module Initialization Failed!");
        auto *view = qobject_cast<PlainBoardView *>(m_room.openBoard(9, QSize(1280, 720)));
        QVERIFY(view);
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        BoardGlobalData *global = BoardGlobalData::getInstance();
        // A line of blanks in the file is an empty label.
        QCOMPARE(global->getAIList(), (QStringList{QStringLiteral("circle"), QStringLiteral("a/../b"), QString()}));
        BoardWritingLayer *layer = view->boardScene()->writingLayer();
        QTRY_VERIFY(layer->canvas());
        QVERIFY(classroomfixture::chooseTool(window->GetCanvasView(), view, 2, BoardActionPen));
        // The layer's own recognition holds strokes the longer time of collection mode.
        BoardStrokeRecognition &recognition = *layer->recognition();
        QVERIFY(recognition.timer());
        QCOMPARE(recognition.timer()->interval(), 1000);
        QWidget *port = view->viewport();
        const QDir tavrin(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Tavrin"));
        QVERIFY(tavrin.absolutePath().startsWith(m_room.home()->path()));
        const auto folders = [&] { return tavrin.entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
        const auto pictures = [&](const QString &name) { return QDir(tavrin.filePath(name)).entryList(QDir::Files); };

        // Until the user picks a line, the file's first one is chosen.
        BoardInput::drag(view, {view->mapFromScene({300, 300}), view->mapFromScene({400, 300})});
        QCOMPARE(folders(), QStringList{QStringLiteral("circle")});
        QCOMPARE(pictures(QStringLiteral("circle")).size(), 1);

        // The next line picked in the window's list of lines, as its user picks it with the keyboard.
        auto *lines = window->findChild<QComboBox *>();
        QVERIFY(lines);
        QCOMPARE(lines->currentText(), QStringLiteral("circle"));
        QTest::keyClick(lines, Qt::Key_Down);
        QCOMPARE(lines->currentText(), QStringLiteral("a/../b"));

        const QList<QPointF> points{{100, 100}, {180, 100}, {180, 160}};
        BoardInput::mouse(port, QEvent::MouseButtonPress, view->mapFromScene(points[0]), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < points.size(); ++i) {
            BoardInput::mouse(port, QEvent::MouseMove, view->mapFromScene(points[i]), Qt::NoButton, Qt::LeftButton);
            QVERIFY(recognition.timer()->isActive()); // the layer restarts the hold on each move
        }
        const QPainterPath path = layer->canvas()->currentPath();
        const QRectF bounds = path.boundingRect();
        // The release ends the stroke: the layer saves its picture.
        BoardInput::mouse(port, QEvent::MouseButtonRelease, view->mapFromScene(points.last()), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!recognition.timer()->isActive());

        // The line's name made safe for a folder.
        QCOMPARE(folders(), (QStringList{QStringLiteral("a_.._b"), QStringLiteral("circle")}));
        const QDir folder(tavrin.filePath(QStringLiteral("a_.._b")));
        QCOMPARE(pictures(QStringLiteral("a_.._b")).size(), 1);
        const QImage image(folder.filePath(pictures(QStringLiteral("a_.._b")).first()));
        QCOMPARE(image.size(), bounds.adjusted(-25, -25, 25, 25).size().toSize());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The stroke is drawn 25 units in from the picture's edges.
        const QPoint onStroke = (path.pointAtPercent(0.5) - bounds.topLeft() + QPointF(25, 25)).toPoint();
        QCOMPARE(image.pixelColor(onStroke).rgb(), global->writingColor().rgb());

        // With the empty label picked nothing more is saved.
        QTest::keyClick(lines, Qt::Key_Down);
        QCOMPARE(lines->currentText(), QString());
        BoardInput::drag(view, {view->mapFromScene({300, 400}), view->mapFromScene({400, 400})});
        QCOMPARE(folders().size(), 2);
        QCOMPARE(pictures(QStringLiteral("a_.._b")).size(), 1);
        QCOMPARE(pictures(QStringLiteral("circle")).size(), 1);
    }
};

QTEST_MAIN(TestStrokeCollection)
#include "tst_strokecollection.moc"
