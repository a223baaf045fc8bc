// Reads arbitrary bytes as the stroke records a board receives from the room: every 34 bytes a
// drawing record (a segment and its author), or, when the first byte of a piece is 12, a 12-byte
// erase record. Whatever arrives, a stroke once erased never comes back and every drawn stroke
// stays under its own unique id.
#include "boardscene.h"
#include "boardwritinglayer.h"
#include "fuzzsupport.h"
#include "plainboardview.h"
#include "viewsize.h"

#include <QApplication>
#include <QtEndian>

#include <memory>

namespace {
QApplication *g_app = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::quietLogs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    KX::SetLocalViewSize(1920, 1080);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One board per input, so that no input depends on the ones before it.
    auto view = std::make_unique<KX::PlainBoardView>();
    view->resize(1920, 1080);
    KX::BoardScene *scene = view->boardScene();
    KX::BoardWritingLayer *layer = scene->writingLayer();
    const QByteArray bytes = fuzz::bytes(data, size);
    int at = 0;
    while (at < bytes.size()) {
        if (quint8(bytes.at(at)) == 12) {
            const QByteArray record = bytes.mid(at, 12);
            scene->applyEraseEvent(record, false);
            if (record.size() == 12) {
                const quint64 id = qFromLittleEndian<quint64>(reinterpret_cast<const uchar *>(record.constData()) + 4);
                fuzz::check(!layer->unit(id), "an erased stroke is gone");
            }
            at += 12;
            continue;
        }
        const QByteArray record = bytes.mid(at, 34);
        scene->applyWritingEvent(record, true);
        if (record.size() == 34) {
            const auto *raw = reinterpret_cast<const uchar *>(record.constData());
            const quint64 id = (quint64(qFromLittleEndian<quint32>(raw + 8)) << 32) | qFromLittleEndian<quint32>(raw + 30);
            if (layer->isErased(id))
                fuzz::check(!layer->unit(id), "an erased stroke is never drawn again");
            else if (!(raw[4] & KX::BoardWritingData::HoverOnly))
                fuzz::check(layer->unit(id) && layer->unit(id)->uniqueId() == id, "a drawn stroke has its id");
        }
        at += 34;
    }
    return 0;
}
