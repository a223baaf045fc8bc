// Collection mode: with an AI.txt beside the program, every finished stroke is kept as a
// picture in the folder of the chosen line, and strokes are held a full second before they
// would be recognised.
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardscene.h"
#include "boardstrokerecognition.h"
#include "boardtestsupport.h"
#include "boardwritinglayer.h"
#include "plainboardview.h"
#include "temphome.h"
#include "viewsize.h"

#include <QDir>
#include <QImage>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KX;

class TestStrokeCollection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(BoardTest::joinLocal(7351, 1351, 9));
        SetLocalViewSize(1920, 1080);
    }

    void finishedStrokeSavedUnderTheChosenLine()
    {
        TempHome home;
        BoardGlobalData *global = BoardGlobalData::getInstance();
        global->reset();
        QCOMPARE(global->getAIList(), (QStringList{QStringLiteral("circle"), QStringLiteral("a/../b")}));
        global->setAIChoice(QStringLiteral("a/../b"));

        PlainBoardView view;
        view.resize(1280, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        BoardWritingLayer *layer = view.boardScene()->writingLayer();
        QTRY_VERIFY(layer->canvas());
        view.setAction(BoardActionPen);
        // The layer's own recognition, set up again now that collection mode is chosen.
        BoardStrokeRecognition &recognition = *layer->recognition();
        recognition.teardown();
        QTest::ignoreMessage(QtCriticalMsg, "[Plugin] Recognizer Module Initialization Failed!");
        recognition.setupRecognition();
        QVERIFY(recognition.timer());
        QCOMPARE(recognition.timer()->interval(), 1000);

        QWidget *port = view.viewport();
        const QList<QPointF> points{{100, 100}, {180, 100}, {180, 160}};
        BoardInput::mouse(port, QEvent::MouseButtonPress, view.mapFromScene(points[0]), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < points.size(); ++i) {
            BoardInput::mouse(port, QEvent::MouseMove, view.mapFromScene(points[i]), Qt::NoButton, Qt::LeftButton);
            QVERIFY(recognition.timer()->isActive()); // the layer restarts the hold on each move
        }
        const QPainterPath path = layer->canvas()->currentPath();
        const QRectF bounds = path.boundingRect();
        // The release ends the stroke: the layer saves its picture.
        BoardInput::mouse(port, QEvent::MouseButtonRelease, view.mapFromScene(points.last()), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!recognition.timer()->isActive());

        const QDir tavrin(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Tavrin"));
        QVERIFY(tavrin.absolutePath().startsWith(home.path()));
        const QStringList folders = tavrin.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders, QStringList{QStringLiteral("a_.._b")});
        const QDir folder(tavrin.filePath(folders.first()));
        const QStringList pictures = folder.entryList(QDir::Files);
        QCOMPARE(pictures.size(), 1);
        const QImage image(folder.filePath(pictures.first()));
        QCOMPARE(image.size(), bounds.adjusted(-25, -25, 25, 25).size().toSize());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The stroke is drawn 25 units in from the picture's edges.
        const QPoint onStroke = (path.pointAtPercent(0.5) - bounds.topLeft() + QPointF(25, 25)).toPoint();
        QCOMPARE(image.pixelColor(onStroke).rgb(), global->writingColor().rgb());

        // Without a choice nothing more is saved.
        global->setAIChoice(QString());
        BoardInput::drag(&view, {view.mapFromScene({300, 300}), view.mapFromScene({400, 300})});
        BoardInput::mouse(port, QEvent::MouseButtonPress, view.mapFromScene({300, 400}), Qt::LeftButton, Qt::LeftButton);
        BoardInput::mouse(port, QEvent::MouseMove, view.mapFromScene({400, 400}), Qt::NoButton, Qt::LeftButton);
        recognition.strokeEnded();
        QCOMPARE(tavrin.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        QCOMPARE(folder.entryList(QDir::Files).size(), 1);
    }
};

QTEST_MAIN(TestStrokeCollection)
#include "tst_strokecollection.moc"
