#pragma once

#include "boardview.h"

class KXPdfReader;

namespace KX {

class PDFBook;

// A board over a PDF: the scene is as tall as all pages, which lie in one column under the board
// layers; board positions are counted per page.
class PDFBoardView : public BoardView
{
    Q_OBJECT
public:
    PDFBoardView(KXPdfReader *reader, QWidget *parent = nullptr);

    bool isReady() const override { return is_ready_; }
    QPointF toScenePos(const BoardPosition &pos) const override;
    BoardPosition fromScenePos(const QPointF &point, int page = -1) const override;

    int currentPage() const;
    int pageHeight() const;
    int offsetInPage() const;
    void refresh();
    PDFBook *book() const { return book_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    std::optional<QSizeF> pagedSceneSize() const override;

private:
    bool is_ready_ = false;
    PDFBook *book_ = nullptr;
};

} // namespace KX
