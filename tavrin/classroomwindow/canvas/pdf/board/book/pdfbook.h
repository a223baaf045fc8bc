#pragma once

#include "boardobject.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTimer>

class KXPdfReader;
class QPainter;

namespace KX {

// The pages of a PDF as one vertical strip under the board layers. Every page is drawn at the
// view's width with page 0's aspect; only the pages around the scroll position are asked for.
class PDFBook : public BoardObject
{
    Q_OBJECT
public:
    static constexpr int kRefreshDelayMs = 100;

    explicit PDFBook(KXPdfReader *reader);

    QRectF contentRect() const;
    void paintContent(QPainter *painter);
    QRectF rect() const override { return contentRect(); }
    void paint(QPainter *painter) override { paintContent(painter); }
    void enteredScene(QGraphicsScene *scene) override;

    void adjust(int width);
    void refresh();

    int totalHeight() const { return page_height_ * page_count_; }
    int pageHeight() const { return page_height_; }
    int pageWidth() const { return page_width_; }
    int pageCount() const { return page_count_; }
    int currentPage() const;
    int offsetInPage() const;
    // The page at the top of the view for a scroll position.
    static int pageAt(int position, int pageHeight) { return position / qMax(pageHeight, 1); }

    QTimer *refreshTimer() { return &refresh_timer_; }

public slots:
    void scheduleRefresh(int value);
    void onReadFinished(int page, QSize size);

private:
    int scrollValue(bool *ok) const;
    void updatePageCount();

    KXPdfReader *reader_;
    int current_page_ = 0;
    int page_width_ = 0;
    int page_height_ = 0;
    int page_count_ = 0;
    QSizeF page_size_;
    QTimer refresh_timer_;
};

} // namespace KX
