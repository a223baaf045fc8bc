#pragma once

#include "coursewarebasewidget.h"

#include <QMap>
#include <QString>

namespace KX {

class CustomWebEngineView;
class H5CWToolbar;
class H5CWUrlInterceptor;
class LayerBoardView;

// An interactive page as courseware: the page in a web view, a transparent board over it, an
// overlay that turns clicks and arrow keys into page steps, a page bar and the page state kept
// in the room. The operable participant drives; everybody else follows the stored state.
class H5CWView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    H5CWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr);
    ~H5CWView() override;

    void SetOperable(bool operable) override;
    void HandleInitStateCmd(CmdPtr cmd) override;
    void HandleStateCmd(CmdPtr cmd) override;
    void Sync() override;
    void CloseContext() override;
    bool IsBoardToolsDisabled() const override;
    virtual void loadCourseware();

    void GotoPage(int page);
    void SendPageState(quint8 flag);

    int totalPages() const { return total_pages_; }
    int currentPage() const { return curr_page_; }
    bool isPageReady() const { return page_ready_; }
    bool hasPendingStateCmd() const { return pending_state_cmd_ != nullptr; }
    CustomWebEngineView *webView() const { return web_view_; }
    H5CWToolbar *toolbar() const { return toolbar_; }
    QWidget *overlay() const { return overlay_; }
    H5CWUrlInterceptor *urlInterceptor() const { return url_interceptor_; }
    LayerBoardView *layerBoardView() const;

    // Only web pages are loaded: the address comes from any participant's meta command.
    static bool IsLoadableUrl(const QUrl &url);

public slots:
    void OnNextClicked();
    void OnPrevClicked();
    void OnPageChanged(int page_num);
    void OnCreateNewClicked();
    void OnCopyClicked();
    void OnUrlRequest(QString type, QMap<QString, QString> param_map);
    void OnLoadFinished();
    void OnStateChange(int total_pages, int curr_page, QString slide_uuid);
    void HandleH5CWSyncCmd(H5CWSyncCommand *h5cw_sync_cmd);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Loads the URL when it is a web page; false (and a log line) otherwise.
    bool LoadPageUrl(const QUrl &url);
    void RunScript(const QString &script);

    int total_pages_ = 0;
    int curr_page_ = 0;
    bool page_ready_ = false;
    bool applying_cmd_ = false;
    CmdPtr pending_state_cmd_;
    CustomWebEngineView *web_view_ = nullptr;
    H5CWUrlInterceptor *url_interceptor_ = nullptr;
    QWidget *overlay_ = nullptr;
    H5CWToolbar *toolbar_ = nullptr;

private:
    void ApplyStateCmd(const CmdPtr &cmd);
    void ApplyPageCommand(const H5CWSyncCommand &cmd);
    void ApplyPendingStateCmd();
    void StorePageState(int total, int current);
};

} // namespace KX
