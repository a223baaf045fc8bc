/*
 * Paints a PDF as one column of equally tall pages, drawing only those near the scroll position.
 * adjust() has to set the page size from a width before page numbers mean anything. A scroll
 * records the current page at once and repaints after a delay; painting asks the reader for
 * images, and the reader's finished signal triggers another paint for pages close by.
 */
#include "pdfbook.h"

#include "boardview.h"
#include "kxpdfreader.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QVector>

#include <cmath>

namespace KX {

namespace {
const QPen &bookPen()
{
    static const QPen pen(QColor(PUEngine::getThemeColor(QStringLiteral("#808080"))));
    return pen;
}
} // namespace

PDFBook::PDFBook(KXPdfReader *reader) : BoardObject(nullptr), reader_(reader)
{
    if (reader_) {
        connect(reader_, &KXPdfReader::sigReadFinished, this, &PDFBook::onReadFinished);
        page_count_ = reader_->getPageCount();
        page_size_ = reader_->getDefaultPageSize();
    }
    refresh_timer_.setInterval(kRefreshDelayMs);
    refresh_timer_.setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, &PDFBook::refresh);
}

QRectF PDFBook::contentRect() const { return QRectF(0, 0, page_width_, qreal(page_height_) * page_count_); }

// Scroll tracking needs a view, so a scene without one gets no connection, and only the first view
// is followed.
void PDFBook::enteredScene(QGraphicsScene *scene)
{
    BoardObject::enteredScene(scene);
    if (!scene || scene->views().isEmpty())
        return;
    connect(scene->views().first()->verticalScrollBar(), &QScrollBar::valueChanged, this, &PDFBook::scheduleRefresh);
}

void PDFBook::adjust(int width)
{
    WYX::AutoTimer timer(QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), QString::number(__LINE__));
    // Qt requires this before an item's bounds change, and the sizes set below feed contentRect().
    prepareGeometryChange();
    if (reader_ && reader_->isOpen())
        page_size_ = reader_->getDefaultPageSize();
    page_width_ = width;
    // A 600 by 800 page at width 900 becomes 1200 high; a page without a width gets height 0.
    page_height_ = page_size_.width() > 0 ? int(std::trunc(page_size_.height() * width / page_size_.width())) : 0;
    refresh();
}

void PDFBook::refresh() { update(); }

int PDFBook::scrollValue(bool *ok) const
{
    const BoardView *view = boardView();
    const QScrollBar *bar = view ? view->verticalScrollBar() : nullptr;
    *ok = bar != nullptr;
    return bar ? bar->value() : 0;
}

int PDFBook::currentPage() const
{
    bool ok = false;
    const int value = scrollValue(&ok);
    return ok ? pageAt(value, page_height_) : 0;
}

// On page 2 with pages 1200 high, a scroll value of 2500 gives 2500 - 2400 = 100.
int PDFBook::offsetInPage() const
{
    bool ok = false;
    const int value = scrollValue(&ok);
    return ok ? value - currentPage() * page_height_ : 0;
}

// Each call restarts the single shot timer, so this repaint waits until scrolling pauses, while
// paints in between already use the new page.
void PDFBook::scheduleRefresh(int value)
{
    current_page_ = pageAt(value, page_height_);
    refresh_timer_.start();
}

// Only the current page and its direct neighbours lead to a repaint.
void PDFBook::onReadFinished(int page, QSize size)
{
    Q_UNUSED(size)
    if (std::abs(page - current_page_) < 2 && isVisible())
        refresh();
}

void PDFBook::updatePageCount()
{
    if (reader_ && reader_->isOpen())
        page_count_ = reader_->getPageCount();
}

void PDFBook::paintContent(QPainter *painter)
{
    painter->setPen(bookPen());
    updatePageCount();
    if (!reader_)
        return;
    const BoardView *view = boardView();
    const bool viewShown = view && view->isVisible();
    const int position = view ? view->scrollPosition() : 0;
    const int viewHeight = view ? view->height() : 0;
    const qreal ratio = qApp->devicePixelRatio();
    QVector<int> readAhead;
    for (int d = current_page_ - 1; d <= current_page_ + 2; ++d) {
        if (d < 0 || d >= page_count_)
            continue;
        // With pages 1200 high, position 1000 and a view 800 high, pages 0 and 1 pass, as 1800
        // reaches beyond 1200, and page 2 at 2400 does not.
        const bool visible = viewShown && position + viewHeight >= d * page_height_ &&
                             (d + 1) * page_height_ >= position;
        const QRectF rect(0, qreal(d) * page_height_, page_width_, page_height_);
        // Images are asked for in device pixels: 900 wide at a ratio of 2 means 1800.
        const QSize pixels(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
        if (visible) {
            const QImage image = reader_->getPagePixmap(d, pixels, true);
            if (!image.isNull())
                painter->drawImage(rect, image, QRectF(image.rect()));
        } else if (d > current_page_) {
            readAhead.append(d);
        }
    }
    // The farthest page goes first, so the one nearest to the current page is the latest request
    // the reader gets.
    for (int i = readAhead.size() - 1; i >= 0; --i)
        reader_->getPagePixmap(readAhead.at(i), QSize(qRound(page_width_ * ratio), qRound(page_height_ * ratio)), false);
}

} // namespace KX
