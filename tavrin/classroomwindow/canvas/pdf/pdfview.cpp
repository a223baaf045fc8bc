/*
 * Shows a courseware PDF with its board and page bar, and keeps its scroll position in step with
 * the room. Construction waits for a conversion or starts the download; a finished download opens
 * the file and builds the board once. Scroll bar changes go through onScrollValue, which updates
 * the page number and, for the operator, leads to Sync. Room commands come the other way through
 * applySyncCmd, and one that arrives before the file is open waits for the board's ready signal.
 * is_applying_sync_ keeps the two directions from feeding each other.
 */
#include "pdfview.h"

#include "coursewarecachesolver.h"
#include "coursewaretype.h"
#include "kxpdfreader.h"
#include "pagetoolbarview.h"
#include "pdfboardview.h"
#include "roomkeys.h"
#include "viewsize.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QDebug>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>

#include <climits>

namespace KX {

namespace {
// Gives null for a null command, another command type or another cw_cmd_type, so the caller has a
// single pointer to test.
const PDFSyncCommand *asPdfSync(const std::shared_ptr<BaseCmd> &cmd)
{
    auto *state = cmd && cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const PDFSyncCommand *>(cmd.get()) : nullptr;
    return state && state->cw_cmd_type == 4 ? state : nullptr;
}
} // namespace

PDFView::PDFView(ClassMode mode, const CoursewareInfo &info, QWidget *parent, bool preview)
    : CoursewareBaseWidget(mode, info, parent), is_preview_(preview)
{
    // The reader gets no parent here, so the destructor deletes it; the toolbar is a child widget.
    pdf_reader_ = new KXPdfReader();
    page_toolbar_ = new PageToolbarView(this);
    SetBottomBar(page_toolbar_);
    GetCacheSolver()->SetDownloadEnabled(true);
    if (waitsForConversion())
        WaitForConversion();
    else
        StartDownload();
}

PDFView::~PDFView()
{
    // The page edit reports its last text when it loses focus as the widgets go: not to us.
    if (page_toolbar_)
        disconnect(page_toolbar_, nullptr, this, nullptr);
    delete pdf_reader_;
    pdf_reader_ = nullptr;
    // The bar is still alive at this point. With its signals cut, a late value change can't reach
    // onScrollValue.
    if (pdf_board_)
        pdf_board_->verticalScrollBar()->disconnect();
    if (pending_sync_cmd_) {
        qWarning().noquote() << cw_info_.file_name + QStringLiteral(" : pending sync event not processed!!");
        pending_sync_cmd_.reset();
    }
}

QString PDFView::fileUrl() const
{
    return cw_info_.type == CoursewareDocument ? cw_info_.converted_file_url : cw_info_.original_file_url;
}

// Only the document type depends on a conversion; other types use their original file and never
// wait.
bool PDFView::waitsForConversion() const
{
    return cw_info_.type == CoursewareDocument && cw_info_.converted_file_url.isEmpty();
}

void PDFView::SetOperable(bool operable)
{
    // With sync_type 1 the page bar stays usable for participants who are not operating, but the
    // sync button is shown to the operator alone.
    page_toolbar_->setEnabled(cw_info_.sync_type == 1 || operable);
    page_toolbar_->setSyncSlideBtnVisible(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

void PDFView::SetPenOperable(bool pen_operable) { CoursewareBaseWidget::SetPenOperable(pen_operable); }

void PDFView::SetFreeScrollEnabled(bool enabled)
{
    page_toolbar_->setEnabled(cw_info_.operable || enabled);
    CoursewareBaseWidget::SetFreeScrollEnabled(enabled);
}

void PDFView::HandleInitStateCmd(CmdPtr cmd)
{
    CoursewareBaseWidget::HandleInitStateCmd(cmd);
    applyOrQueueSyncCmd(cmd);
    page_toolbar_->setSyncSlideState(IsFollowingScroll());
}

void PDFView::HandleStateCmd(CmdPtr cmd)
{
    CoursewareBaseWidget::HandleStateCmd(cmd);
    applyOrQueueSyncCmd(cmd);
}

// Publishes the top page and the offset inside it under this courseware's key. The offset is
// converted to logical units because views differ in size; applySyncCmd converts it back with
// ToLocalY. A preview publishes nothing.
void PDFView::Sync()
{
    if (is_preview_)
        return;
    PDFSyncCommand cmd;
    cmd.ver = 1;
    cmd.to_uid = 0;
    cmd.cw_id = cw_info_.id;
    cmd.cw_zorder = cw_info_.zorder;
    cmd.cw_sync_type = cw_info_.sync_type;
    if (pdf_board_) {
        cmd.page = pdf_board_->currentPage();
        cmd.offset = ToLogicalY(pdf_board_->offsetInPage());
    }
    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareStateKey(cw_info_.id), &cmd);
}

void PDFView::OnCWConverted(const QString &converted_url)
{
    LOG_INFO(QStringLiteral("convert_url=%1").arg(converted_url));
    CoursewareBaseWidget::OnCWConverted(converted_url);
    GetCacheSolver()->SetCoursewareInfo(&cw_info_);
}

// Downloads directly, where LoadFile goes through StartDownload; a cache miss ends up here. Both
// go back to waiting while a document has no converted URL.
void PDFView::OpenFile()
{
    if (waitsForConversion()) {
        WaitForConversion();
        return;
    }
    const QString url = fileUrl();
    LOG_INFO(QStringLiteral("file_url=%1").arg(url));
    DownloadFile(url);
}

void PDFView::LoadFile()
{
    if (waitsForConversion())
        WaitForConversion();
    else
        StartDownload();
}

void PDFView::OnCacheMiss() { OpenFile(); }

void PDFView::OpenFileOnDownloadSucceed(const QString &file_path)
{
    const bool opened = OpenPDFFile(file_path);
    if (opened) {
        // Stored only after a successful open, because showEvent reopens whatever path is kept
        // here.
        file_path_ = file_path;
        pdf_board_->refresh();
    }
    CoursewareBaseWidget::OpenFileOnDownloadSucceed(file_path);
    // If a later download fails to open after an earlier success, the existing board stays and no
    // failure is shown.
    if (!opened && !is_file_opened_) {
        // No pages to turn: the bar would only say "/0".
        page_toolbar_->hide();
        ShowLoadFailed(file_path);
        return;
    }
    // The new board view was added above the bar.
    page_toolbar_->hide();
    page_toolbar_->show();
    page_toolbar_->raise();
}

bool PDFView::OpenPDFFile(const QString &path)
{
    LOG_INFO(QStringLiteral("file=%1").arg(path));
    if (!pdf_reader_->open(path)) {
        LOG_INFO(QStringLiteral("pdf open failed:") + QStringLiteral(":") + QStringLiteral("file=%1").arg(path));
        return false;
    }
    // A second open of the same view (a retried download) keeps the one board.
    if (!pdf_board_)
        InitBoardView(is_preview_);
    connect(this, &PDFView::scrolled, this, &PDFView::OnScroll, Qt::UniqueConnection);
    // The toolbar counts pages from 1, the view from 0: toolbar page 3 is page 2 here.
    connect(page_toolbar_, &PageToolbarView::currentPageChanged, this, [this](int page) { SetCurrentPage(page - 1); },
            Qt::UniqueConnection);
    connect(page_toolbar_, &PageToolbarView::sigSyncSlideChanged, this,
            [this](int syncType) {
                SetSyncType(syncType);
                Sync();
            },
            Qt::UniqueConnection);
    connect(pdf_board_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PDFView::onScrollValue,
            Qt::UniqueConnection);
    SetOperable(cw_info_.operable);
    SetPenOperable(cw_info_.pen_operable);
    SetFreeScrollEnabled(cw_info_.sync_type == 1);
    page_count_ = pdf_reader_->getPageCount();
    page_toolbar_->setTotalPage(page_count_);
    page_toolbar_->setCurrentPage(current_page_ + 1);
    // Set last: until now incoming commands are queued rather than applied to a half-built view.
    is_file_opened_ = true;
    return true;
}

void PDFView::InitBoardView(bool preview)
{
    pdf_board_ = new PDFBoardView(pdf_reader_, this);
    SetBoardView(pdf_board_);
    if (!preview)
        pdf_board_->setBoardId(qint16(cw_info_.id));
    const QSizeF size = pdf_reader_->getDefaultPageSize();
    QString sizeText;
    QDebug(&sizeText).nospace() << size;
    LOG_INFO(QStringLiteral("pageCount=%1").arg(pdf_reader_->getPageCount()) + QStringLiteral(",") +
             QStringLiteral("pageDefaultSize=%1").arg(sizeText));
    // The second argument is width over height, so a 600 by 800 page gives 0.75. A page without
    // height passes 0 instead of dividing by zero.
    pdf_board_->fitScene(pdf_reader_->getPageCount(), size.height() > 0 ? size.width() / size.height() : 0);
    // The board emits ready once, so both connections are made before it becomes the content
    // widget. Slots run in connection order: the scroll position is applied first, then the
    // waiting board commands.
    connect(pdf_board_, &BoardView::ready, this, &PDFView::ApplyPendingSyncCmd);
    connect(pdf_board_, &BoardView::ready, this, &PDFView::processPendingBoardCommands);
    SetContentWidget(pdf_board_);
}

void PDFView::onScrollValue(int value)
{
    const int height = pdf_board_ ? pdf_board_->pageHeight() : 0;
    // The added 1 lets a position one pixel short of a page count as that page: with 800-pixel
    // pages 1599 gives page 2, 1598 gives page 1. qMax avoids a division by zero before layout.
    current_page_ = (value + 1) / qMax(height, 1);
    page_toolbar_->setCurrentPage(current_page_ + 1);
    // Only the operator's own scrolling is published. A move made by applySyncCmd also lands here
    // and must not be sent back to the room.
    if (cw_info_.operable && !is_applying_sync_)
        emit scrolled();
}

void PDFView::OnScroll() { Sync(); }

// Only the newest command is kept while waiting. Each one holds a full position, so an older one
// has nothing to add.
void PDFView::applyOrQueueSyncCmd(const CmdPtr &cmd)
{
    if (is_file_opened_)
        applySyncCmd(cmd);
    else
        pending_sync_cmd_ = cmd;
}

void PDFView::applySyncCmd(const CmdPtr &cmd)
{
    is_applying_sync_ = true;
    const PDFSyncCommand *pdf = asPdfSync(cmd);
    if (pdf && pdf_board_ && IsFollowingScroll()) {
        // The page and offset come from the room: summed wide, then held to the bar's range.
        const qint64 wide = qint64(ToLocalY(pdf->offset)) + qint64(pdf->page) * pdf_board_->pageHeight();
        const int target = int(qBound<qint64>(INT_MIN, wide, INT_MAX));
        QScrollBar *bar = pdf_board_->verticalScrollBar();
        // The slider reports its new value synchronously, so onScrollValue runs while
        // is_applying_sync_ is still set.
        if (bar && bar->sliderPosition() != target)
            bar->setSliderPosition(target);
    }
    is_applying_sync_ = false;
}

void PDFView::ApplyPendingSyncCmd()
{
    if (!pending_sync_cmd_)
        return;
    // Taken out of the member before it is applied, so it runs once and the destructor finds
    // nothing pending.
    const CmdPtr cmd = std::move(pending_sync_cmd_);
    pending_sync_cmd_.reset();
    applySyncCmd(cmd);
}

// Scrolls to the top of a 0-based page and ignores one out of range. The move goes through
// onScrollValue, so the operator's jump is published like any other scroll.
void PDFView::SetCurrentPage(int page)
{
    LOG_INFO(QStringLiteral("page=%1").arg(page));
    if (page < 0 || page >= page_count_ || !pdf_board_ || !pdf_board_->verticalScrollBar())
        return;
    QScrollBar *bar = pdf_board_->verticalScrollBar();
    const int target = page * pdf_board_->pageHeight();
    if (bar->sliderPosition() != target)
        bar->setSliderPosition(target);
}

// The reader is closed while the view is hidden and showEvent opens the kept path again; page
// count and board stay as they are.
void PDFView::hideEvent(QHideEvent *event)
{
    if (pdf_reader_)
        pdf_reader_->close();
    CoursewareBaseWidget::hideEvent(event);
}

void PDFView::showEvent(QShowEvent *event)
{
    if (pdf_reader_ && !file_path_.isEmpty())
        pdf_reader_->open(file_path_);
    CoursewareBaseWidget::showEvent(event);
    is_first_show_ = false;
}

void PDFView::paintEvent(QPaintEvent *event)
{
    CoursewareBaseWidget::paintEvent(event);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle each way. For a 100
    // by 50 widget the frame is 99 by 49, so its right and bottom edges stay inside.
    const QRect frame(rect().topLeft(), rect().bottomRight() - QPoint(1, 1));
    if (!frame.isValid() || frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#4f5058")));
    painter.setBrush(QColor(QStringLiteral("#3c3c3c")));
    painter.drawRect(frame);
}

} // namespace KX
