// Hands arbitrary bytes to a live classroom as participants of its room send them: the low bits
// of the first byte pick the route (a control message, a key set, a key delete or a stroke
// event), the next bit the sender (the teacher or a student), the next four bytes a key, the
// rest is the value. Nothing may read past a value or crash, and the canvas never opens a
// courseware whose meta names a URL that is not http(s).
//
// The classroom is opened once, through the launcher, with its real coursewares; after each
// input the teacher takes back what it set (a key delete, and for a courseware's keys the delete
// that closes it) and puts back the board and main courseware an input closed, so that the next
// input meets the room and the canvas as the first did.
//
// The live classroom keeps caches and queues from one input to the next, so libFuzzer's leak
// check after an input would scan the whole heap after nearly every one; libfuzzer-options turns
// that check off (the leak check at the end of the run stays).
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "fuzzsupport.h"
#include "izoneframe.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "viewsize.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QtEndian>

namespace {
QApplication *g_app = nullptr;
classroomfixture::Classroom *g_room = nullptr;
RoomPuppet *g_teacher = nullptr;
RoomPuppet *g_student = nullptr;
QPointer<KX::ClassroomWindow> g_window;
// The metas of the default whiteboard and the main courseware as the classroom wrote them.
QMap<quint16, QByteArray> g_openedMetas;

bool webOrEmpty(const QString &text)
{
    const QString scheme = QUrl(text).scheme().toLower();
    return text.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The keys an input set, and for a courseware's keys the state key whose delete closes it.
void takeBack(quint32 key)
{
    g_teacher->kvDelete(key);
    const quint8 kind = KX::RoomKey::kindOf(key);
    if (kind <= KX::RoomKey::CoursewareMeta)
        g_teacher->kvDelete(KX::RoomKey::coursewareStateKey(KX::RoomKey::coursewareIdOf(key)));
}
} // namespace

// After the last input of a replay: the classroom and the application go while the process
// still runs whole, so no network thread of the program is setting up a connection when the
// TLS library's exit handler tears that library down.
extern "C" void fuzzTearDown()
{
    if (g_room)
        g_room->end();
    delete g_room;
    g_room = nullptr;
    // Its post routines end the program's network access.
    delete g_app;
    g_app = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::quietLogs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    KX::SetLocalViewSize(1920, 1080);
    // The classroom lives for the whole run: its homes and served files go in the run's own
    // folder, which goes at exit.
    qputenv("TMPDIR", QFile::encodeName(fuzz::scratchDir().path()));
    g_room = new classroomfixture::Classroom;
    if (!g_room->start())
        qFatal("the classroom's service did not start");
    g_room->course.id = QStringLiteral("c-fuzz");
    g_room->course.hostUid = 200;
    g_room->course.room = 9900;
    g_room->serveFile(QStringLiteral("deck.pdf"), classroomfixture::samplePdf(2));
    g_room->course.mainFile = QStringLiteral("deck.pdf");
    g_room->begin(100);
    g_teacher = g_room->addPuppet(200, 9, QStringLiteral("teacher"));
    g_student = g_room->addPuppet(300, 6, QStringLiteral("student"));
    if (!g_teacher || !g_student)
        qFatal("the room's participants did not join");
    g_window = g_room->openLive(6);
    if (!g_window)
        qFatal("the classroom did not open");
    g_room->settle();
    for (const RoomRecord &r : g_teacher->records(QStringLiteral("on_kv_op_notify"))) {
        const quint32 key = quint32(r.args.value(1));
        if (r.args.value(0) == MultiSdk::kv_op_set && KX::RoomKey::kindOf(key) == KX::RoomKey::CoursewareMeta)
            g_openedMetas.insert(KX::RoomKey::coursewareIdOf(key), r.data);
    }
    if (!g_openedMetas.contains(1) || !g_openedMetas.contains(2))
        qFatal("the classroom did not open its board and main courseware");
    return 0;
}

// The classroom as the first input met it: open, its board and main courseware there.
static void restore()
{
    if (!g_window) {
        g_window = g_room->openLive(6);
        if (!g_window)
            qFatal("the classroom did not open again");
    }
    KX::CanvasView *canvas = g_window->GetCanvasView();
    bool put = false;
    for (auto it = g_openedMetas.constBegin(); it != g_openedMetas.constEnd(); ++it) {
        if (canvas && !canvas->GetCourseware(it.key())) {
            g_teacher->kvSet(KX::RoomKey::coursewareMetaKey(it.key()), it.value());
            put = true;
        }
    }
    if (put)
        g_room->settle();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const QByteArray value = fuzz::bytes(data + 5, size - 5);
    const quint32 key = qFromLittleEndian<quint32>(data + 1);
    RoomPuppet *sender = (data[0] & 4) ? g_student : g_teacher;
    bool set = false;
    switch (data[0] % 4) {
    case 0: sender->sendCtrl(0, 0, value); break;
    case 1: set = sender->kvSet(key, value) == 0; break;
    case 2: sender->kvDelete(key); break;
    default: sender->sendGraph(1, value); break;
    }
    g_room->settle();
    if (KX::CanvasView *canvas = g_window ? g_window->GetCanvasView() : nullptr) {
        for (KX::CoursewareBaseWidget *view : canvas->GetCoursewares()) {
            const KX::CoursewareInfo info = view->GetCoursewareInfo();
            fuzz::check(webOrEmpty(info.original_file_url) && webOrEmpty(info.zip_file_url),
                        "a courseware opened from a meta names only web URLs");
        }
    }
    if (set) {
        takeBack(key);
        g_room->settle();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    restore();
    return 0;
}
