// Reads arbitrary bytes as a board file loaded into a board (without sending anything): whatever
// the counts and kinds say, the load ends, allocates nothing from an unchecked count and every
// stroke and object it put on the board has its undo command.
#include "boardeventhandler.h"
#include "boardscene.h"
#include "boardwritinglayer.h"
#include "fuzzsupport.h"
#include "plainboardview.h"
#include "viewsize.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace {
QApplication *g_app = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::quietLogs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    fuzz::scratchDir(); // made before the first input, removed at exit
    KX::SetLocalViewSize(1920, 1080);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchDir().filePath("input.bs");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzz::bytes(data, size));
    }
    auto view = std::make_unique<KX::PlainBoardView>();
    view->resize(1920, 1080);
    const int result = view->loadDataFromFile(path, false);
    fuzz::check(result >= -1, "a load answers -1 or a lowest point");
    KX::BoardEventHandler *handler = view->eventHandler();
    // Hover segments in a file are kept but draw nothing: never more strokes than commands.
    fuzz::check(view->boardScene()->writingLayer()->units().size() + handler->objectIds().size()
                    <= handler->undoStack()->count(),
                "every loaded stroke and object has its command");
    return 0;
}
