#include "canvasview.h"

#include "boardcwview.h"
#include "mmvideoplayerqtavview.h"
#include "pdfview.h"
#include "pptwebengineview.h"
#include "coursewarebasewidget.h"
#include "roomkeys.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QResizeEvent>

#include <algorithm>

namespace KX {

namespace {
QMap<int, CanvasView::ViewFactory> &factories()
{
    static QMap<int, CanvasView::ViewFactory> table;
    return table;
}

constexpr quint16 kFirstFreeCoursewareId = 10;
constexpr quint16 kFirstZOrder = 1;

void resetCounters()
{
    SetMaxCoursewareId(kFirstFreeCoursewareId);
    SetMaxZOrder(kFirstZOrder);
}

const CWStateSyncCmd *asState(const std::shared_ptr<BaseCmd> &cmd)
{
    return cmd && cmd->type == 5 ? dynamic_cast<const CWStateSyncCmd *>(cmd.get()) : nullptr;
}

// A board object's command, but not a participant's claim of an id range.
bool isBoardObjectCmd(const CWStateSyncCmd *state)
{
    if (!state || state->cw_cmd_type != 1)
        return false;
    const auto *event = dynamic_cast<const BoardSyncEvent *>(state);
    return event && event->object_type != 0;
}
} // namespace

CanvasView::CanvasView(ClassMode mode, QWidget *parent) : QWidget(parent), mode_(mode)
{
    setObjectName(QStringLiteral("CanvasView"));
    resetCounters();
    // Media and animation triggers inside a deck page travel as control messages.
    connect(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_ctrl_message, this,
            [this](uint, uint, uchar, QByteArray txt) {
                const CmdPtr cmd = ConvertJsonToSyncCmd(txt);
                const auto *trigger = cmd && cmd->type == 30 ? dynamic_cast<const PPTTriggerSyncCommand *>(cmd.get()) : nullptr;
                if (!trigger || trigger->cw_id < 0 || trigger->cw_id > 0xffff)
                    return;
                if (auto *deck = qobject_cast<PPTWebEngineView *>(GetCourseware(quint16(trigger->cw_id))))
                    deck->HandlePPTTriggerCmd(*trigger);
            });
}

CanvasView::~CanvasView() = default;

void CanvasView::SetViewFactory(int type, ViewFactory factory) { factories().insert(type, std::move(factory)); }

CoursewareBaseWidget *CanvasView::CreateCoursewareView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
{
    const auto it = factories().constFind(info.type);
    if (it != factories().constEnd() && *it)
        return (*it)(mode, info, parent);
    if (info.type == CoursewareBoard)
        return new BoardCWView(mode, info, parent);
    if (info.type == CoursewarePdf || info.type == CoursewareDocument)
        return new PDFView(mode, info, parent, false);
    if (info.type == CoursewareAudio || info.type == CoursewareVideo)
        return new MMVideoPlayerQtAVView(mode, info, parent);
    if (info.type == CoursewareSlides)
        return new PPTWebEngineView(mode, info, parent, false);
    return nullptr;
}

void CanvasView::Clear()
{
    const QList<quint16> ids = views_.keys();
    for (quint16 id : ids)
        CloseCourseware(id);
    resetCounters();
}

bool CanvasView::IsLocalOperable() const
{
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    return room->IsLocalTeacher() || room->IsLocalAssistant();
}

bool CanvasView::IsLocalPenOperable() const
{
    return IsLocalOperable() || ZoneFrameWrapper::instance()->IsLocalPenEnabled();
}

CoursewareInfo CanvasView::MakeCoursewareInfo(const CWMetaSyncCmd &meta) const
{
    CoursewareInfo info;
    info.id = quint16(meta.cw_id);
    info.zorder = quint16(meta.cw_zorder);
    info.operable = IsLocalOperable();
    info.pen_operable = IsLocalPenOperable();
    info.flags = meta.cw_flags;
    info.uid = meta.uid;
    info.type = meta.cw_type;
    info.net_path = meta.cw_netpath;
    info.file_name = meta.cw_name;
    info.original_file_url = meta.cw_ori_url;
    info.converted_file_url = meta.cw_conv_url;
    info.zip_file_url = meta.cw_package_url;
    for (const CWBookmark &mark : meta.bookmark)
        info.bookmark_vec.append(CoursewareBookmark{mark.pos, mark.desc});
    return info;
}

CoursewareBaseWidget *CanvasView::OpenCourseware(const CoursewareInfo &record)
{
    CoursewareInfo info = record;
    PreferConvertedMediaUrl(info);
    if (views_.value(info.id))
        return views_.value(info.id);
    CoursewareBaseWidget *view = CreateCoursewareView(mode_, info, this);
    if (!view) {
        LOG_INFO(QStringLiteral("no view for courseware:id=%1,type=%2").arg(info.id).arg(info.type));
        return nullptr;
    }
    views_.insert(info.id, view);
    view->SetOperable(info.operable);
    view->SetPenOperable(info.pen_operable);
    connect(view, &CoursewareBaseWidget::shouldClose, this, [this](short id) { CloseCourseware(quint16(id)); });
    connect(view, &CoursewareBaseWidget::changeToolBarFaded, this, &CanvasView::changeToolBarFaded);
    connect(view, &CoursewareBaseWidget::sigSyncSlideChangedTip, this, &CanvasView::sigSyncSlideChangedTip);
    view->SetViewSize(size());
    view->show();
    restack();
    emit coursewareOpened(info.id);
    return view;
}

void CanvasView::CloseCourseware(quint16 id)
{
    QPointer<CoursewareBaseWidget> view = views_.take(id);
    if (!view)
        return;
    view->CloseContext();
    view->hide();
    view->deleteLater();
    restack();
    emit coursewareClosed(id);
}

CoursewareBaseWidget *CanvasView::GetCourseware(quint16 id) const { return views_.value(id); }

QList<CoursewareBaseWidget *> CanvasView::GetCoursewares() const
{
    QList<CoursewareBaseWidget *> list;
    for (const QPointer<CoursewareBaseWidget> &view : views_) {
        if (view)
            list.append(view);
    }
    return list;
}

CoursewareBaseWidget *CanvasView::GetCurrentCourseware() const
{
    CoursewareBaseWidget *front = nullptr;
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        if (!front || view->GetZOrder() >= front->GetZOrder())
            front = view;
    }
    return front;
}

void CanvasView::restack()
{
    QList<CoursewareBaseWidget *> list = GetCoursewares();
    std::stable_sort(list.begin(), list.end(), [](CoursewareBaseWidget *a, CoursewareBaseWidget *b) {
        return a->GetZOrder() < b->GetZOrder();
    });
    for (CoursewareBaseWidget *view : list)
        view->raise();
}

void CanvasView::raiseCounters(const CWMetaSyncCmd &meta)
{
    const quint16 id = quint16(meta.cw_id);
    const quint16 z = quint16(meta.cw_zorder);
    if (id > GetMaxCoursewareId())
        SetMaxCoursewareId(id);
    else
        LOG_INFO(QStringLiteral("Handle cw meta data exception, cw id not max!!"));
    if (z > GetMaxZOrder())
        SetMaxZOrder(z);
    else
        LOG_INFO(QStringLiteral("Handle cw meta data exception, zorder id not max!!"));
}

void CanvasView::handleMeta(const CWMetaSyncCmd &meta)
{
    const CoursewareInfo info = MakeCoursewareInfo(meta);
    if (CoursewareBaseWidget *view = GetCourseware(info.id)) {
        CoursewareInfo updated = info;
        PreferConvertedMediaUrl(updated);
        view->UpdateMetaData(updated);
        restack();
        return;
    }
    raiseCounters(meta);
    OpenCourseware(info);
}

void CanvasView::HandleFullSync(const std::vector<CmdPtr> &metas, const std::vector<CmdPtr> &states, const CmdPtr &total)
{
    if (const auto *t = total && total->type == 6 ? dynamic_cast<const CWTotalStateSyncCmd *>(total.get()) : nullptr) {
        if (quint16(t->max_id) > GetMaxCoursewareId())
            SetMaxCoursewareId(quint16(t->max_id));
    }
    for (const CmdPtr &cmd : metas) {
        if (const auto *meta = cmd && cmd->type == 4 ? dynamic_cast<const CWMetaSyncCmd *>(cmd.get()) : nullptr)
            handleMeta(*meta);
    }
    // One batch of board commands per board, in the order the room gave them.
    QMap<quint16, std::vector<CmdPtr>> boards;
    for (const CmdPtr &cmd : states) {
        const CWStateSyncCmd *state = asState(cmd);
        if (!state)
            continue;
        if (state->cw_cmd_type == 1) {
            if (isBoardObjectCmd(state))
                boards[quint16(state->cw_id)].push_back(cmd);
            continue;
        }
        if (CoursewareBaseWidget *view = GetCourseware(quint16(state->cw_id)))
            view->HandleInitStateCmd(cmd);
    }
    for (auto it = boards.constBegin(); it != boards.constEnd(); ++it) {
        if (CoursewareBaseWidget *view = GetCourseware(it.key()))
            view->HandleInitBoardCmds(it.value());
    }
    restack();
}

void CanvasView::HandleKVSet(uint key, const CmdPtr &cmd)
{
    Q_UNUSED(key)
    if (!cmd)
        return;
    if (cmd->type == 4) {
        if (const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get()))
            handleMeta(*meta);
        return;
    }
    if (cmd->type == 6) {
        if (const auto *t = dynamic_cast<const CWTotalStateSyncCmd *>(cmd.get())) {
            if (quint16(t->max_id) > GetMaxCoursewareId())
                SetMaxCoursewareId(quint16(t->max_id));
        }
        return;
    }
    const CWStateSyncCmd *state = asState(cmd);
    if (!state)
        return;
    CoursewareBaseWidget *view = GetCourseware(quint16(state->cw_id));
    if (!view)
        return;
    if (state->cw_cmd_type == 1) {
        if (isBoardObjectCmd(state))
            view->HandleBoardCmd(cmd);
        return;
    }
    view->HandleStateCmd(cmd);
    restack();
}

void CanvasView::HandleKVDelete(uint key)
{
    switch (RoomKey::kindOf(key)) {
    case RoomKey::BoardObject: {
        const int objectId = RoomKey::boardObjectIdOf(key);
        for (CoursewareBaseWidget *view : GetCoursewares())
            view->RemoveBoardPageData(objectId);
        break;
    }
    case RoomKey::CoursewareState:
    case RoomKey::CoursewareMeta: CloseCourseware(RoomKey::coursewareIdOf(key)); break;
    default: break;
    }
}

void CanvasView::onSnapshotToBeUploaded(int snapshot_id, int cw_id, QString icon_path)
{
    LOG_INFO(QStringLiteral("snapshot not uploaded, no uploader:snapshot_id=%1,cw_id=%2,icon=%3")
                 .arg(snapshot_id)
                 .arg(cw_id)
                 .arg(icon_path));
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    SetLocalViewSize(event->size().width(), event->size().height());
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->SetViewSize(event->size());
    QWidget::resizeEvent(event);
}

} // namespace KX
