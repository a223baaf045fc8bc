// Hands arbitrary bytes to the classroom window's dispatch as the room would: the first byte
// picks the route (a control message, a key set, a key delete or a stroke event), the next four
// a sender or key, the rest is the value. Nothing may read past a value or crash, and the canvas
// never opens a courseware whose meta names a URL that is not http(s).
#include "canvasview.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "fuzzsupport.h"
#include "izoneframe.h"
#include "viewsize.h"

#include <QApplication>
#include <QUrl>
#include <QtEndian>

namespace {
QApplication *g_app = nullptr;
KX::ClassroomWindow *g_window = nullptr;

bool webOrEmpty(const QString &text)
{
    const QString scheme = QUrl(text).scheme().toLower();
    return text.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

KX::CoursewareBaseWidget *plainView(KX::ClassMode mode, const KX::CoursewareInfo &info, QWidget *parent)
{
    return new KX::CoursewareBaseWidget(mode, info, parent);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::quietLogs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    KX::SetLocalViewSize(1920, 1080);
    // Plain views for every type: no downloads or players start from a fuzzed meta.
    for (int type = 1; type <= 8; ++type)
        KX::CanvasView::SetViewFactory(type, plainView);
    g_window = new KX::ClassroomWindow(KX::ClassModeLive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const QByteArray value = fuzz::bytes(data + 5, size - 5);
    const quint32 word = qFromLittleEndian<quint32>(data + 1);
    switch (data[0] % 4) {
    case 0: g_window->OnCtrlMessage(word, 0, 0, value); break;
    case 1: g_window->OnKVOpNotify(MultiSdk::kv_op_set, word, value); break;
    case 2: g_window->OnKVOpNotify(MultiSdk::kv_op_delete, word, value); break;
    default: g_window->OnGraphData(word, value); break;
    }
    if (KX::CanvasView *canvas = g_window->GetCanvasView()) {
        for (KX::CoursewareBaseWidget *view : canvas->GetCoursewares()) {
            const KX::CoursewareInfo info = view->GetCoursewareInfo();
            fuzz::check(webOrEmpty(info.original_file_url) && webOrEmpty(info.zip_file_url),
                        "a courseware opened from a meta names only web URLs");
        }
        // Each input starts from an empty canvas.
        canvas->ClearCanvas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
