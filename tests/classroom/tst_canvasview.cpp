// The canvas's courseware registry: which courseware is on top and shown, closing, rights and the
// reset of the courseware counters.
#include "canvasview.h"
#include "classroomfixture.h"
#include "coursewarebasewidget.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QtTest>

using namespace KX;
using namespace classroomfixture;

namespace {
CoursewareBaseWidget *plainView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
{
    return new CoursewareBaseWidget(mode, info, parent);
}

CoursewareInfo record(quint16 id, quint16 zorder, int type = CoursewarePdf)
{
    CoursewareInfo info;
    info.id = id;
    info.zorder = zorder;
    info.type = type;
    info.original_file_url = QStringLiteral("https://files/%1.pdf").arg(id);
    return info;
}
} // namespace

class TestCanvasView : public QObject
{
    Q_OBJECT
    TestService m_service;
    QScopedPointer<TempHome> m_home;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        m_service.setReply("/event/report", ok({}));
        CanvasView::SetViewFactory(CoursewarePdf, plainView);
        CanvasView::SetViewFactory(CoursewareWeb, plainView);
    }

    void init() { m_home.reset(new TempHome); }
    void cleanup() { m_home.reset(); }

    void topCourseware_data()
    {
        QTest::addColumn<QList<int>>("idsAndZ"); // id, z-order pairs
        QTest::addColumn<int>("top");
        QTest::newRow("equal z-orders: the lower id") << QList<int>{12, 3, 11, 3, 5, 2} << 11;
        QTest::newRow("highest z-order") << QList<int>{11, 2, 12, 7, 13, 4} << 12;
        QTest::newRow("one") << QList<int>{2, 1} << 2;
        QTest::newRow("none") << QList<int>{} << 0;
    }

    void topCourseware()
    {
        QFETCH(QList<int>, idsAndZ);
        QFETCH(int, top);
        CanvasView canvas(ClassModeLive);
        for (int i = 0; i + 1 < idsAndZ.size(); i += 2)
            QVERIFY(canvas.CreateCWWidget(record(quint16(idsAndZ[i]), quint16(idsAndZ[i + 1]))));
        CoursewareBaseWidget *found = canvas.GetTopCourseware();
        QCOMPARE(found ? int(found->GetId()) : 0, top);
        // Created widgets wait hidden for the caller.
        for (CoursewareBaseWidget *w : canvas.GetCoursewares())
            QVERIFY(w->isHidden());
    }

    void typesWithoutAViewCreateNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("unknown 0") << int(CoursewareUnknown);
        QTest::newRow("picture") << int(CoursewarePicture);
        QTest::newRow("out of range") << 99;
    }

    void typesWithoutAViewCreateNothing()
    {
        QFETCH(int, type);
        CanvasView canvas(ClassModeLive);
        QVERIFY(!canvas.CreateCWWidget(record(11, 2, type)));
        QVERIFY(canvas.GetCoursewares().isEmpty());
        QVERIFY(!canvas.GetTopCourseware());
    }

    void closingTheShownCoursewareShowsTheTopOne()
    {
        CanvasView canvas(ClassModeLive);
        canvas.resize(320, 180);
        SetMaxZOrder(5);
        CoursewareBaseWidget *low = canvas.CreateCWWidget(record(11, 2));
        CoursewareBaseWidget *mid = canvas.CreateCWWidget(record(13, 4));
        CoursewareBaseWidget *high = canvas.CreateCWWidget(record(12, 5));
        canvas.SetCurrDisplayWidget(high);
        QVERIFY(high->isVisibleTo(&canvas));
        QVERIFY(!mid->isVisibleTo(&canvas));
        canvas.SetCurrDisplayWidget(nullptr);
        QCOMPARE(canvas.GetCurrDisplayWidget(), high);

        m_service.clearRequests();
        canvas.CloseCourseware(12);
        QVERIFY(!canvas.GetCourseware(12));
        QCOMPARE(canvas.GetCurrDisplayWidget(), mid);
        QVERIFY(mid->isVisibleTo(&canvas));
        QVERIFY(!low->isVisibleTo(&canvas));
        // Raised above every z-order given so far.
        QCOMPARE(mid->GetZOrder(), quint16(6));

        QTRY_COMPARE(m_service.requests("/event/report").size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_service.requests("/event/report").first().body).object();
        QCOMPARE(body.value("event_id").toInt(), 10021);
        QCOMPARE(body.value("param1").toString(), QStringLiteral("https://files/12.pdf"));

        // A web page closes without the event; an unknown id changes nothing.
        CoursewareInfo web = record(14, 1, CoursewareWeb);
        QVERIFY(canvas.CreateCWWidget(web));
        canvas.CloseCourseware(14);
        canvas.CloseCourseware(77);
        QCOMPARE(canvas.GetCurrDisplayWidget(), mid);
        QTest::qWait(100);
        QCOMPARE(m_service.requests("/event/report").size(), 1);
    }

    void rightsChangeOnlyWithBars_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replay") << int(ClassModeReplay);
    }

    void rightsChangeOnlyWithBars()
    {
        QFETCH(int, mode);
        CanvasView canvas{ClassMode(mode)};
        CoursewareBaseWidget *view = canvas.CreateCWWidget(record(11, 2));
        canvas.SetOperable(0x50, true);
        canvas.SetOperable(0x50, false);
        QVERIFY(!canvas.IsOperable());
        QVERIFY(!canvas.IsPenOperable());
        QVERIFY(!view->GetCoursewareInfo().operable);
    }

    void clearCanvasRestartsTheCounters()
    {
        CanvasView canvas(ClassModeLive);
        for (int i = 0; i < 3; ++i)
            canvas.SetCurrDisplayWidget(canvas.CreateCWWidget(record(NextCoursewareId(), NextZOrder())));
        QCOMPARE(GetMaxCoursewareId(), quint16(13));
        QSignalSpy closed(&canvas, &CanvasView::coursewareClosed);
        canvas.ClearCanvas();
        QVERIFY(canvas.GetCoursewares().isEmpty());
        QVERIFY(!canvas.GetCurrDisplayWidget());
        QCOMPARE(closed.size(), 3);
        QCOMPARE(NextCoursewareId(), quint16(11));
        QCOMPARE(NextZOrder(), quint16(2));
    }
};

QTEST_MAIN(TestCanvasView)
#include "tst_canvasview.moc"
