/*
 * Declares the courseware view that joins a PDF reader, a board over the pages and a page toolbar.
 * Downloads and room commands enter through the overridden handlers, while local scrolling leaves
 * through scrolled() and Sync(). The state flags decide whether a command is applied now or held
 * back.
 */
#pragma once

#include "coursewarebasewidget.h"

#include <memory>

class KXPdfReader;

namespace KX {

class PageToolbarView;
class PDFBoardView;

// A PDF or a document the service converted to PDF, with a board over its pages. The operating
// participant's page and offset are kept in the room; the others scroll to them.
class PDFView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    PDFView(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr, bool preview = false);
    ~PDFView() override;

    void SetOperable(bool operable) override;
    void SetPenOperable(bool pen_operable) override;
    void SetFreeScrollEnabled(bool enabled) override;
    void HandleInitStateCmd(CmdPtr cmd) override;
    void HandleStateCmd(CmdPtr cmd) override;
    void Sync() override;
    void OnCWConverted(const QString &converted_url) override;
    void OpenFile() override;
    void OpenFileOnDownloadSucceed(const QString &file_path) override;
    void LoadFile() override;

    // Returns false if the reader can't open the path. May be called again; the board is then
    // kept.
    bool OpenPDFFile(const QString &path);
    void InitBoardView(bool preview);
    // Takes a 0-based page.
    void SetCurrentPage(int page);

    PDFBoardView *GetPDFBoardView() const { return pdf_board_; }
    PageToolbarView *GetPageToolbar() const { return page_toolbar_; }
    KXPdfReader *GetReader() const { return pdf_reader_; }
    bool IsFileOpened() const { return is_file_opened_; }
    bool IsPreview() const { return is_preview_; }
    int PageCount() const { return page_count_; }
    int CurrentPage() const { return current_page_; }

signals:
    void scrolled();

public slots:
    void OnScroll();
    void OnCacheMiss();
    void ApplyPendingSyncCmd();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyOrQueueSyncCmd(const CmdPtr &cmd);
    void applySyncCmd(const CmdPtr &cmd);
    void onScrollValue(int value);
    QString fileUrl() const;
    bool waitsForConversion() const;

    bool is_file_opened_ = false;
    // True only while a room position is being set on the scroll bar; suppresses scrolled().
    bool is_applying_sync_ = false;
    bool is_first_show_ = true;
    int page_count_ = 0;
    // 0-based, updated from the scroll bar; the toolbar shows it plus 1.
    int current_page_ = 0;
    // Empty until a file has opened successfully.
    QString file_path_;
    PageToolbarView *page_toolbar_ = nullptr;
    // Owned; deleted in the destructor.
    KXPdfReader *pdf_reader_ = nullptr;
    // The latest command received before the file was open, or null.
    CmdPtr pending_sync_cmd_;
    bool is_preview_ = false;
    // Null until the first successful open.
    PDFBoardView *pdf_board_ = nullptr;
};

} // namespace KX
