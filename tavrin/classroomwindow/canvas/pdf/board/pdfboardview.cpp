/*
 * Places the pages of a PDF under a board view and converts between page positions and scene
 * coordinates. The page strip is a single scene item, and the small accessors forward to it,
 * giving 0 when there is none. Resizing drives the rest: the strip is laid out for the new width,
 * the scene rect follows, the scroll position is scaled, and the first visible pass announces that
 * the view is ready.
 */
#include "pdfboardview.h"

#include "boardscene.h"
#include "pdfbook.h"
#include "wyxlog.h"

#include <QDebug>
#include <QResizeEvent>
#include <QStringList>

namespace KX {

namespace {
template <typename T> QString debugText(const T &value)
{
    // The temporary QDebug writes into the string and ends with the statement, so the text is
    // complete at the return.
    QString out;
    QDebug(&out).nospace() << value;
    return out;
}
} // namespace

PDFBoardView::PDFBoardView(KXPdfReader *reader, QWidget *parent) : BoardView(false, QColor(Qt::white), parent)
{
    // Pages are drawn on white paper whatever the course's board colour.
    setStyleSheet(QStringLiteral("QGraphicsView{ border:none; background-color:#ffffff }"));
    setBackgroundBrush(Qt::white);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a scene book_ stays null, which the other methods check for. addItem hands ownership
    // of the item to the scene.
    if (scene()) {
        book_ = new PDFBook(reader);
        book_->setZValue(0);
        scene()->addItem(book_);
    }
}

QPointF PDFBoardView::toScenePos(const BoardPosition &pos) const
{
    // With 800-pixel pages, y 50 on page 2 becomes 50 + 1600 = 1650.
    return QPointF(pos.point.x(), pos.point.y() + qreal(pageHeight()) * pos.page);
}

BoardPosition PDFBoardView::fromScenePos(const QPointF &point, int page) const
{
    const int height = pageHeight();
    BoardPosition out;
    // Page -1 means derive it from y: 1650 / 800 gives page 2 and leaves y 50. A caller's own page
    // is kept even if y then falls outside it: page 1 leaves 850. Before layout the height is 0,
    // so the page is 0 and the point is unchanged.
    out.page = page != -1 ? page : (height > 0 ? int(point.y() / height) : 0);
    out.point = QPointF(point.x(), point.y() - qreal(height) * out.page);
    return out;
}

int PDFBoardView::currentPage() const { return book_ ? book_->currentPage() : 0; }

int PDFBoardView::pageHeight() const { return book_ ? book_->pageHeight() : 0; }

int PDFBoardView::offsetInPage() const { return book_ ? book_->offsetInPage() : 0; }

void PDFBoardView::refresh()
{
    if (book_)
        book_->refresh();
}

std::optional<QSizeF> PDFBoardView::pagedSceneSize() const
{
    // The pages as the book last laid them out.
    if (!book_ || book_->pageWidth() <= 0 || book_->totalHeight() == 0)
        return QSizeF();
    // Before layout the result is an invalid QSizeF, not an empty optional.
    return QSizeF(book_->pageWidth(), book_->totalHeight());
}

void PDFBoardView::resizeEvent(QResizeEvent *event)
{
    // Both must be read before adjust() changes the page height; they are the basis for the scaled
    // position below.
    const int oldTotal = book_ ? book_->totalHeight() : 0;
    const int oldPosition = scrollPosition();
    QGraphicsView::resizeEvent(event);
    if (width() <= 0 || !book_)
        return;
    book_->adjust(width());
    const int total = book_->totalHeight();
    if (scene() && total != 0) {
        const int rectHeight = total * book_->pageWidth() / width();
        LOG_INFO(QString("PictureSyncEvent:setSceneRect:") +
                 QStringList({QString("event->size()=%1").arg(debugText(event->size())),
                              QString("height=%1").arg(total), QString("this->rect()=%1").arg(debugText(rect())),
                              QString("count=%1").arg(book_->pageCount()), QString("rect_height=%1").arg(rectHeight)})
                     .join(","));
        // Set before the scroll position, since the scroll bar's range comes from the scene rect.
        // Position 1000 of 4000 then becomes 1500 of 6000.
        scene()->setSceneRect(0, 0, width(), rectHeight);
    }
    // An old height of 0 gives a negative position, which leaves the scroll bar alone.
    setScrollPosition(oldTotal != 0 ? int(double(total) * oldPosition / oldTotal) : -1);
    book_->refresh();
    // Emitted once, and last, so listeners find page heights and scroll range in place. A resize
    // while hidden leaves it for a later one.
    if (!is_ready_ && isVisible()) {
        is_ready_ = true;
        emit ready();
    }
}

} // namespace KX
