// The renderer module: KXPdfDocument on poppler-qt5.
#include "kxpdfdocument.h"

#include <QColor>
#include <QIODevice>

#include <poppler-qt5.h>

#include <memory>

namespace {

class PopplerDocument : public KXPdfDocument
{
public:
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}

    int pageCount() const override { return m_document->numPages(); }

    QSizeF pageSize(int page) const override
    {
        std::unique_ptr<Poppler::Page> p(m_document->page(page));
        return p ? p->pageSizeF() : QSizeF();
    }

    QImage render(int page, const QSize &pixels, const std::atomic<bool> *abort) const override
    {
        try {
            std::unique_ptr<Poppler::Page> p(m_document->page(page));
            if (!p)
                return QImage();
            const QSizeF points = p->pageSizeF();
            if (points.width() <= 0 || points.height() <= 0 || pixels.isEmpty())
                return QImage();
            // The resolution that maps the page onto exactly the asked pixels. Poppler asks the
            // abort callback between drawing operations, so a heavy page can be left midway.
            const QImage image = p->renderToImage(
                72.0 * pixels.width() / points.width(), 72.0 * pixels.height() / points.height(), 0, 0,
                pixels.width(), pixels.height(), Poppler::Page::Rotate0, nullptr, nullptr,
                abort ? &shouldAbort : nullptr,
                QVariant::fromValue(const_cast<void *>(static_cast<const void *>(abort))));
            // A page left midway is no page.
            if (abort && abort->load())
                return QImage();
            return image;
        } catch (...) {
            return QImage();
        }
    }

private:
    static bool shouldAbort(const QVariant &closure)
    {
        return static_cast<const std::atomic<bool> *>(closure.value<void *>())->load();
    }

    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace

extern "C" __attribute__((visibility("default"))) KXPdfDocument *kxpdf_load_document(QIODevice *file)
{
    try {
        std::unique_ptr<Poppler::Document> document(Poppler::Document::load(file));
        // A document that wants a password to be read is as good as none.
        if (!document || document->isLocked())
            return nullptr;
        document->setPaperColor(Qt::white);
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        return new PopplerDocument(std::move(document));
    } catch (...) {
        return nullptr;
    }
}
