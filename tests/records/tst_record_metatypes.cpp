/*
 * Checks that record types work with Qt's meta-type system: found by name, carried between threads
 * and stored in a QVariant. A Sender living in a worker thread emits records, and a Receiver in
 * the test's own thread copies each one and counts it for the test to poll. initTestCase() has to
 * come first, because it takes the ids by name before another use can register the types.
 */
#include "http_wyx/wyxhttpdefines.h"

#include <QThread>
#include <QtTest>

using namespace WYXHttp;

class Sender : public QObject
{
    Q_OBJECT
signals:
    // The namespace is spelled out because moc keeps parameter types as written, and string-based
    // matching and lookup by name depend on that spelling.
    void sigFile(const WYXHttp::FileInfo &file);
    void sigMonitor(const WYXHttp::MonitorCourseInfo &course);
    void sigCounter(const WYXHttp::PushCounterData &counter);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    FileInfo file;
    MonitorCourseInfo course;
    PushCounterData counter;
    QThread *fileThread = nullptr;
    // Raised last in each slot, so once the test sees the count, the record is already stored.
    int received = 0;

public slots:
    void onFile(const WYXHttp::FileInfo &f)
    {
        file = f;
        fileThread = QThread::currentThread();
        ++received;
    }
    void onMonitor(const WYXHttp::MonitorCourseInfo &c)
    {
        course = c;
        ++received;
    }
    void onCounter(const WYXHttp::PushCounterData &c)
    {
        counter = c;
        ++received;
    }
};

class TestRecordMetaTypes : public QObject
{
    Q_OBJECT
    QHash<QByteArray, int> m_idsByName;

private slots:
    void initTestCase()
    {
        // Looked up by name before anything else can have registered the types as a side effect.
        WYXHttp::registerMetaTypes();
        // QMetaType::type() returns 0 for an unknown name, so an unregistered type is stored as 0
        // and later fails the comparison with its real id.
        for (const char *name : {"WYXHttp::FileInfo", "WYXHttp::MonitorCourseInfo",
                                 "WYXHttp::PushCounterData"})
            m_idsByName.insert(name, QMetaType::type(name));
    }

    void registeredByName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("id");
        // qMetaTypeId() registers the type as it is called, which is why the ids by name were
        // taken earlier.
        QTest::newRow("file") << QByteArray("WYXHttp::FileInfo") << qMetaTypeId<FileInfo>();
        QTest::newRow("monitor") << QByteArray("WYXHttp::MonitorCourseInfo")
                                 << qMetaTypeId<MonitorCourseInfo>();
        QTest::newRow("counter") << QByteArray("WYXHttp::PushCounterData")
                                 << qMetaTypeId<PushCounterData>();
    }
    void registeredByName()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, id);
        QCOMPARE(m_idsByName.value(name), id);
    }

    // Signals from a worker thread arrive queued on the GUI thread with their values intact;
    // the invokeMethod path looks the argument types up by their registered names.
    void travelThroughQueuedConnections()
    {
        Receiver receiver;
        Sender sender;
        QThread worker;
        sender.moveToThread(&worker);
        connect(&sender, &Sender::sigFile, &receiver, &Receiver::onFile, Qt::QueuedConnection);
        // The string form matches signature text at run time, while the other two connections are
        // checked by the compiler.
        connect(&sender, SIGNAL(sigMonitor(WYXHttp::MonitorCourseInfo)), &receiver,
                SLOT(onMonitor(WYXHttp::MonitorCourseInfo)), Qt::QueuedConnection);
        connect(&sender, &Sender::sigCounter, &receiver, &Receiver::onCounter, Qt::QueuedConnection);
        worker.start();

        FileInfo file;
        file.file_id = "f1";
        file.file_create_time = 1700000000123;
        file.trans_result_msg = "kept in memory";
        MonitorCourseInfo course;
        course.course_id = "c1";
        course.dept_id = 4;
        PushCounterData counter;
        counter.course_id = "c1";
        counter.server_time = 99;

        // The lambda runs in the worker, where sender lives, while this thread waits for it, so
        // the captured references stay valid. The slots have not run yet: their calls are queued
        // here until QTRY_COMPARE processes events.
        QMetaObject::invokeMethod(&sender, [&] {
            emit sender.sigFile(file);
            emit sender.sigMonitor(course);
            emit sender.sigCounter(counter);
        }, Qt::BlockingQueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received, 3, 2000);
        QCOMPARE(receiver.fileThread, QThread::currentThread());
        QCOMPARE(receiver.file.file_id, QStringLiteral("f1"));
        QCOMPARE(receiver.file.file_create_time, qint64(1700000000123));
        QCOMPARE(receiver.file.trans_result_msg, QStringLiteral("kept in memory"));
        QCOMPARE(receiver.course.toJson(), course.toJson());
        QCOMPARE(receiver.counter.server_time, qint64(99));

        // The slot is found by name, and the type text in Q_ARG has to match its signature,
        // otherwise invokeMethod() returns false.
        QVERIFY(QMetaObject::invokeMethod(&receiver, "onCounter", Qt::QueuedConnection,
                                          Q_ARG(WYXHttp::PushCounterData, counter)));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received, 4, 2000);

        // The thread must have ended before the locals are destroyed, because destroying a running
        // QThread aborts the program.
        worker.quit();
        QVERIFY(worker.wait(2000));
    }

    void travelInVariants()
    {
        FileInfo file;
        file.dir = "d";
        const QVariant v = QVariant::fromValue(file);
        QCOMPARE(QByteArray(v.typeName()), QByteArray("WYXHttp::FileInfo"));
        QCOMPARE(v.value<FileInfo>().dir, QStringLiteral("d"));
        QCOMPARE(QByteArray(QVariant::fromValue(RspCDInfo()).typeName()),
                 QByteArray("WYXHttp::RspCDInfo"));
        // The list's type name contains the element's name, namespace included.
        QCOMPARE(QByteArray(QVariant::fromValue(QList<ExternalSource>()).typeName()),
                 QByteArray("QList<WYXHttp::ExternalSource>"));
        // A variant of another record does not pass for a file record.
        QVERIFY(!QVariant::fromValue(RspUploadInfo()).canConvert<FileInfo>());
    }
};

QTEST_GUILESS_MAIN(TestRecordMetaTypes)
#include "tst_record_metatypes.moc"
