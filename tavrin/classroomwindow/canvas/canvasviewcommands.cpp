// The canvas's side of the room's commands: courseware metas and states, the first full
// sync, deleted keys, the slide trigger, the enlarged tiles and the contest.
#include "canvasview.h"

#include "boardglobaldata.h"
#include "answercard.h"
#include "answersheetview.h"
#include "boardview.h"
#include "coursewarebasewidget.h"
#include "coursewaretype.h"
#include "klocale.h"
#include "logbounds.h"
#include "pcoursemanager.h"
#include "pkmainwidget.h"
#include "pkobject.h"
#include "ploginmanager.h"
#include "maintabbarview.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "puengine.h"
#include "webmodule.h"
#include "praiserankingwidget.h"
#include "roomkeys.h"
#include "toastwidget.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QUrl>

#include <algorithm>

namespace KX {

namespace {

// ApplyCWStateBatch keeps board objects without a courseware widget only from this id up; lower
// ones are dropped.
constexpr quint16 kFirstAnswerSheetBoard = 1000;
// Compared with the low 24 bits of a deleted key in OnKVDelete; other answer-sheet keys leave the
// sheet open.
constexpr quint32 kAnswerSheetViewKey = 0x3E9;
constexpr int kPKButton = 601;

// Checks the type tag before the cast, so a null command, another type, or a tag that does not
// match the object's class all give null. The pointer is borrowed from cmd and must not outlive
// it.
template <typename T>
const T *as(const CanvasView::CmdPtr &cmd, SyncCmdType type)
{
    return cmd && cmd->type == type ? dynamic_cast<const T *>(cmd.get()) : nullptr;
}

bool isWebUrl(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// One address with another scheme refuses the whole meta, so both callers ask this before they
// build a CoursewareInfo from it.
bool CanvasView::HasSafeUrls(const CWMetaSyncCmd &meta)
{
    return isWebUrl(meta.cw_ori_url) && isWebUrl(meta.cw_conv_url) && isWebUrl(meta.cw_package_url);
}

// Applies one live command. A meta updates the courseware with its id or creates one; a state goes
// to the widget it names, or to the answer sheet when there is none. Other command types are
// ignored.
void CanvasView::HandleCWCmd(const CmdPtr &cmd)
{
    if (!cmd)
        return;
    if (const auto *meta = as<CWMetaSyncCmd>(cmd, SyncCmdType::CWMetaSyncCmd)) {
        if (!HasSafeUrls(*meta)) {
            LOG_WARNING_LIMITED(QStringLiteral("cw meta refused, not a web url:cw_id=%1").arg(meta->cw_id));
            return;
        }
        CoursewareInfo info = MakeCoursewareInfo(*meta);
        PreferConvertedMediaUrl(info);
        // A known id is updated in place, so a repeated meta does not make a second widget.
        if (CoursewareBaseWidget *known = GetCourseware(info.id)) {
            known->UpdateMetaData(info);
            // A courseware everybody opens on entering (the board, the main courseware) may be
            // open here already when the teacher's meta brings it to the front: the highest
            // z-order is in front, as for a new one.
            if (info.zorder > GetMaxZOrder()) {
                SetMaxZOrder(info.zorder);
                SetCurrDisplayWidget(known);
            }
            return;
        }
        CoursewareBaseWidget *view = CreateCWWidget(info);
        if (view)
            emit coursewareOpened(info.id);
        if (info.id > GetMaxCoursewareId())
            SetMaxCoursewareId(info.id);
        else
            LOG_WARNING_LIMITED(QStringLiteral("Handle cw meta data exception, cw id not max!!,id=%1,max=%2")
                            .arg(info.id)
                            .arg(GetMaxCoursewareId()));
        // Only a strictly higher z-order comes to the front: with a maximum of 7, a new courseware
        // at 8 is shown and makes 8 the maximum, while one at 7 stays behind and is logged.
        if (info.zorder > GetMaxZOrder()) {
            SetMaxZOrder(info.zorder);
            SetCurrDisplayWidget(view);
        } else {
            LOG_WARNING_LIMITED(QStringLiteral("Handle cw meta data exception, zorder id not max!!,zorder=%1,max=%2")
                            .arg(info.zorder)
                            .arg(GetMaxZOrder()));
        }
        return;
    }
    const auto *state = as<CWStateSyncCmd>(cmd, SyncCmdType::CWStateSyncCmd);
    if (!state)
        return;
    // The range is checked before the cast, since 65537 would otherwise wrap to 1 and reach the
    // wrong courseware.
    CoursewareBaseWidget *view = state->cw_id >= 0 && state->cw_id <= 0xFFFF ? GetCourseware(quint16(state->cw_id)) : nullptr;
    if (!view) {
        // Answer-sheet boards have no courseware widget; the sheet takes their commands itself.
        if (RouteToAnswerSheet(cmd))
            return;
        LOG_DEBUG(QStringLiteral("state for no courseware dropped:cw_id=%1,cw_cmd_type=%2")
                      .arg(state->cw_id)
                      .arg(state->cw_cmd_type));
        return;
    }
    if (state->cw_cmd_type == 1) {
        // A board object never changes which courseware is in front.
        view->HandleBoardCmd(cmd);
        return;
    }
    view->HandleStateCmd(cmd);
    // The state is applied whatever its z-order. A higher one also brings the courseware to the
    // front, which is how a switch made by another participant shows here.
    if (state->cw_zorder > int(GetMaxZOrder())) {
        SetMaxZOrder(quint16(state->cw_zorder));
        SetCurrDisplayWidget(view);
    }
}

// Raises the highest known id and never lowers it: a total of 4 leaves a maximum of 6 alone. A
// null or different command does nothing, so HandleCWSyncBatch can pass its total unchecked.
void CanvasView::HandleCWTotalStateCmd(const CmdPtr &cmd)
{
    const auto *total = as<CWTotalStateSyncCmd>(cmd, SyncCmdType::CWTotalStateSyncCmd);
    if (total && total->max_id >= 0 && total->max_id <= 0xFFFF && quint16(total->max_id) >= GetMaxCoursewareId())
        SetMaxCoursewareId(quint16(total->max_id));
}

// Creates the widgets of the first sync. Unlike HandleCWCmd it leaves open coursewares as they are
// and does not touch the front widget or the maxima; HandleCWSyncBatch settles those afterwards.
void CanvasView::CreateCoursewaresFromMeta(const std::vector<CmdPtr> &metas)
{
    // The pointers borrow from metas, which stays alive for the whole call.
    std::vector<const CWMetaSyncCmd *> sorted;
    for (const CmdPtr &cmd : metas) {
        if (const auto *meta = as<CWMetaSyncCmd>(cmd, SyncCmdType::CWMetaSyncCmd))
            sorted.push_back(meta);
    }
    // Ids are compared in the 16 bits used for lookup. The sort is stable, so of two metas with
    // one id the earlier is created and the later is skipped below as already open.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CWMetaSyncCmd *a, const CWMetaSyncCmd *b) { return quint16(a->cw_id) < quint16(b->cw_id); });
    for (const CWMetaSyncCmd *meta : sorted) {
        if (!HasSafeUrls(*meta)) {
            LOG_WARNING_LIMITED(QStringLiteral("cw meta refused, not a web url:cw_id=%1").arg(meta->cw_id));
            continue;
        }
        CoursewareInfo info = MakeCoursewareInfo(*meta);
        PreferConvertedMediaUrl(info);
        if (GetCourseware(info.id))
            continue;
        if (CoursewareBaseWidget *view = CreateCWWidget(info)) {
            view->show();
            emit coursewareOpened(info.id);
        }
    }
}

// Needs the widgets from CreateCoursewaresFromMeta. Ordinary states are delivered at once, in
// arrival order; board objects are collected per courseware and handed over together after the
// loop.
void CanvasView::ApplyCWStateBatch(const std::vector<CmdPtr> &states)
{
    const qint32 local = PLoginManager::getInstance()->getInfo().uid;
    // Both stay at -1 when the batch holds no board object made by the local user.
    int maxId = -1;
    int maxLimit = -1;
    std::map<quint16, std::vector<CmdPtr>> boards;
    for (const CmdPtr &cmd : states) {
        const auto *state = as<CWStateSyncCmd>(cmd, SyncCmdType::CWStateSyncCmd);
        if (!state || state->cw_id < 0 || state->cw_id > 0xFFFF)
            continue;
        const quint16 id = quint16(state->cw_id);
        if (state->cw_cmd_type == 1) {
            boards[id].push_back(cmd);
            const auto *event = dynamic_cast<const BoardSyncEvent *>(state);
            // Only the local user's own objects count. If they have ids 12 and 30 and a tag with
            // limit 50, the range becomes 30 and 50; somebody else's object 90 changes nothing.
            if (event && event->creator_id == local) {
                maxId = std::max(maxId, int(event->object_id));
                if (const auto *tag = event->object_type == 0 ? dynamic_cast<const BoardTagSyncEvent *>(event) : nullptr)
                    maxLimit = std::max(maxLimit, int(tag->limit));
            }
            continue;
        }
        if (CoursewareBaseWidget *view = GetCourseware(id))
            view->HandleInitStateCmd(cmd);
    }
    BoardGlobalData::getInstance()->setIdRange(maxId, maxLimit);
    // A teacher whose earlier objects gave no range has to ask the room for a block of object ids;
    // other roles do not ask here.
    if (ZoneFrameWrapper::instance()->IsLocalTeacher() && !BoardGlobalData::getInstance()->hasIdRange())
        ZoneFrameWrapper::instance()->RequestBoardObjectIdBlock();
    for (auto &entry : boards) {
        if (CoursewareBaseWidget *view = GetCourseware(entry.first)) {
            view->HandleInitBoardCmds(entry.second);
        } else if (entry.first >= kFirstAnswerSheetBoard) {
            // Ascending ids: the highest answer-sheet board is the one kept.
            m_answerSheetBoardId = entry.first;
            m_answerSheetBoardData = std::move(entry.second);
        }
    }
}

// Order matters here: metas create the widgets, states fill them, and only then can the front one
// be chosen. The missing board or main courseware is added last, once it is known what the room
// already has.
void CanvasView::HandleCWSyncBatch(const std::vector<CmdPtr> &metas, const std::vector<CmdPtr> &states,
                                   const CmdPtr &total)
{
    m_synced = true;
    CreateCoursewaresFromMeta(metas);
    ApplyCWStateBatch(states);
    const QList<CoursewareBaseWidget *> views = GetCoursewares();
    // Creation left the new widgets shown, so they are all hidden before the top one is made
    // current. Its z-order becomes the maximum that later commands must exceed to come to the
    // front.
    if (!views.isEmpty()) {
        for (CoursewareBaseWidget *view : views)
            view->hide();
        CoursewareBaseWidget *top = GetTopCourseware();
        SetCurrDisplayWidget(top);
        SetMaxZOrder(top->GetZOrder());
    }
    HandleCWTotalStateCmd(total);
    // A replay shows what was recorded, so it gets no board or main courseware of its own.
    if (mode_ == ClassModeReplay)
        return;
    bool haveBoard = false;
    bool haveMain = false;
    for (const CmdPtr &cmd : metas) {
        if (const auto *meta = as<CWMetaSyncCmd>(cmd, SyncCmdType::CWMetaSyncCmd)) {
            // The two low bits are independent: flags of 3 mark both a board and a main
            // courseware, flags of 0 neither.
            haveBoard = haveBoard || (meta->cw_flags & 0x1);
            haveMain = haveMain || (meta->cw_flags & 0x2);
        }
    }
    if (!haveBoard)
        CreateBlankBoard();
    if (haveMain)
        ReloadMainCourseware();
    else
        CreateMainCW();
}

// Undoes what a room key stood for once the key is gone. The kind is read from the key itself, and
// kinds not listed are ignored.
void CanvasView::OnKVDelete(uint key)
{
    switch (RoomKey::kindOf(key)) {
    case RoomKey::CoursewareState: RemoveCoursewareWidget(RoomKey::coursewareIdOf(key), nullptr); break;
    case RoomKey::LegacyBoardObject:
        // The legacy key packs two numbers: low 24 bits of 0x005003 mean courseware 3 (low 12
        // bits) and object 5 (next 12 bits).
        if (CoursewareBaseWidget *view = GetCourseware(quint16(key & 0xFFF)))
            view->RemoveBoardPageData(int((key >> 12) & 0xFFF));
        break;
    case RoomKey::UserCamera:
        // No enlarged videos any more: the layout goes and every big tile returns to its place.
        PCourseManager::getInstance()->resetBigViewLayout();
        DropBigViews();
        break;
    case RoomKey::PraiseRanking:
        if (m_praiseRankingWidget)
            m_praiseRankingWidget->close();
        break;
    case RoomKey::AnswerSheet:
        // Deletion waits for the event loop, so a sheet whose own code is still running is not
        // destroyed under it.
        if ((key & 0xFFFFFF) == kAnswerSheetViewKey && m_answerSheetView)
            m_answerSheetView->deleteLater();
        break;
    case RoomKey::PKMeta:
        if (m_pkObject && m_pkObject->isAvailable())
            StopPK();
        break;
    case RoomKey::BoardObject: {
        const int objectId = int(key & 0xFFFFFF);
        // This key holds an object id but no courseware id, so each open courseware is asked to
        // remove the object. The answer sheet gets the whole key, not the masked id.
        for (CoursewareBaseWidget *view : GetCoursewares())
            view->RemoveBoardPageData(objectId);
        if (KX::AnswerSheetView *sheet = GetAnswerSheet())
            sheet->applyBoardData(2, int(key), nullptr);
        break;
    }
    default: break;
    }
}

// Finds the widget by id and leaves the trigger to the web module. If either is missing, or the
// module does not take it, the trigger is logged and dropped, not kept for later.
void CanvasView::HandlePPTTriggerCmd(const CmdPtr &cmd)
{
    const auto *trigger = as<PPTTriggerSyncCommand>(cmd, SyncCmdType::PPTTriggerSyncCommand);
    if (!trigger)
        return;
    CoursewareBaseWidget *view = trigger->cw_id >= 0 && trigger->cw_id <= 0xFFFF ? GetCourseware(quint16(trigger->cw_id)) : nullptr;
    if (!view) {
        LOG_WARNING_LIMITED(QStringLiteral("not found,cw_id=%1").arg(trigger->cw_id));
        return;
    }
    WebModule *web = WebModule::instance();
    if (!web || !web->handleSlidesTrigger(view, *trigger))
        LOG_WARNING_LIMITED(QStringLiteral("Can't find the target ppt view for ppt trigger cmd: %1").arg(trigger->cw_id));
}

// Each command carries the full layout: a fresh list replaces the stored one, so a tile absent
// from the new data is absent from the store as well.
void CanvasView::HandleUserCameraStateCmd(const CmdPtr &cmd)
{
    const auto *layout = as<UserCameraStateCmd>(cmd, SyncCmdType::UserCameraStateCmd);
    if (!layout)
        return;
    auto entries = QSharedPointer<PBigViewLayout>::create();
    for (const BigViewState &s : layout->data)
        entries->append(PBigViewEntry{s.uid, s.x, s.y, s.index, s.state, s.width, s.height, s.position});
    PCourseManager::getInstance()->setBigViewLayout(entries);
    // Tiles made later take their place from the stored layout; the big ones move now.
    ApplyBigViewRecords(layout->data);
    LOG_DEBUG(QStringLiteral("big view layout stored:count=%1").arg(entries->size()));
}

// The arrival of the command is the signal; its contents are not passed on.
void CanvasView::HandlePraiseRankingData(const CmdPtr &cmd)
{
    if (cmd && cmd->type == SyncCmdType::PraiseRankingData)
        ShowPraiseRanking();
}

void CanvasView::OnSyncAnswerCard(AnswerCardSyncCmd cmd)
{
    if (m_answerCard)
        m_answerCard->onSyncCommand(cmd);
    else
        LOG_DEBUG(QStringLiteral("answer card not shown, no answer card:state=%1").arg(cmd.state));
}

PKObject *CanvasView::GetPKObject() const { return m_pkObject.data(); }

// Makes the contest object once and returns at once when it exists. The local role is read only at
// creation, so it decides between the teacher's and the student's object for that object's whole
// life.
void CanvasView::EnsurePKObject()
{
    if (m_pkObject)
        return;
    if (ZoneFrameWrapper::instance()->IsLocalTeacher())
        m_pkObject = new PKTeacherObject(this);
    else
        m_pkObject = new PKStudentObject(this);
    if (PKMainWidget *panel = m_pkObject->mainWidget()) {
        // The panel and the tab bar share screen space: a click or folding out puts the panel
        // above, folding in puts the tab bar above.
        connect(panel, &PKMainWidget::clicked, this, &CanvasView::RaisePKOverTabbar);
        connect(panel, &PKMainWidget::signalOnToggleOut, this, &CanvasView::RaisePKOverTabbar);
        connect(panel, &PKMainWidget::signalOnToggleIn, this, &CanvasView::RaiseTabbarOverPK);
    }
    RaisePKOverTabbar();
}

// stackUnder moves the tab bar directly beneath the panel, which Qt does only for siblings.
// Nothing moves while the contest is not available.
void CanvasView::RaisePKOverTabbar()
{
    PKMainWidget *panel = m_pkObject ? m_pkObject->mainWidget() : nullptr;
    if (panel && m_tabbar && m_pkObject->isAvailable())
        m_tabbar->stackUnder(panel);
}

void CanvasView::RaiseTabbarOverPK()
{
    PKMainWidget *panel = m_pkObject ? m_pkObject->mainWidget() : nullptr;
    if (panel && m_tabbar && m_pkObject->isAvailable())
        panel->stackUnder(m_tabbar);
}

// The state is stored even without a toolbar. The button's look hangs on its object name, so the
// style has to be applied again after the name changes.
void CanvasView::UpdatePKButton(bool on)
{
    m_pkButtonOn = on;
    if (m_toolbar) {
        if (QWidget *button = m_toolbar->button(kPKButton)) {
            PUEngine::setObjectNameAndRepolish(button, on ? QStringLiteral("ToolPKEndButton") : QStringLiteral("ToolPKButton"));
            button->setToolTip(Locale::GetInstance().GetStringFromID(on ? QStringLiteral("IDS_CLOSE_PK")
                                                                        : QStringLiteral("IDS_START_UP_PK")));
        }
    }
    LOG_DEBUG(QStringLiteral("pk button:on=%1").arg(on));
}

// The object must exist before the meta can be handled, and only the handling tells whether the
// contest is available, so the button is switched on last.
void CanvasView::HandlePKMetaCmd(const CmdPtr &cmd)
{
    const auto *meta = as<PKMetaSyncCmd>(cmd, SyncCmdType::PKMetaSyncCmd);
    if (!meta || mode_ == ClassModeReplay)
        return;
    EnsurePKObject();
    m_pkObject->handleMetaSync(*meta);
    if (m_pkObject->isAvailable())
        UpdatePKButton(true);
}

// Packages may come before any meta, so the object is ensured here too.
void CanvasView::HandlePKPackage(int number, const QByteArray &data)
{
    if (mode_ == ClassModeReplay)
        return;
    EnsurePKObject();
    m_pkObject->handleKVChange(number, data);
}

// Works as a toggle for the teacher: a running contest is stopped, otherwise a new one starts if
// the checks below pass. The running case comes first, so the student count cannot block stopping.
void CanvasView::StartPK()
{
    if (mode_ == ClassModeReplay || !ZoneFrameWrapper::instance()->IsLocalTeacher())
        return;
    if (m_pkObject && m_pkObject->isAvailable()) {
        StopPK();
        return;
    }
    const int students = ZoneFrameWrapper::instance()->GetStudentCount(false);
    const int y = this->y() + 20;
    const auto toast = [this, y](const char *id) {
        ToastWidget::showToastAt(this, Locale::GetInstance().GetStringFromID(QLatin1String(id)), y, 3000);
    };
    // From 2 to 100 students are accepted, both ends included; 1 and 101 each get their own toast.
    if (students < 2) {
        toast("IDS_PK_LOWER_BOUND");
        return;
    }
    if (students > 100) {
        toast("IDS_PK_UPPER_BOUND");
        return;
    }
    // A running contest has returned above, so an object found here is one that is already over,
    // and a second contest is refused.
    if (m_pkObject && !m_pkObject->isAvailable()) {
        toast("IDS_ONCE_PK_IN_CLASS");
        return;
    }
    EnsurePKObject();
    m_pkObject->startPK();
    UpdatePKButton(true);
}

void CanvasView::StopPK()
{
    if (mode_ == ClassModeReplay)
        return;
    if (m_pkObject) {
        m_pkObject->closePK();
        // An object that closePK leaves unavailable is kept, and StartPK reads it as a contest
        // already held. One still available is deleted, which empties the pointer and allows a new
        // start.
        if (m_pkObject->isAvailable())
            delete m_pkObject.data();
    }
    UpdatePKButton(false);
}

// Publishes the courseware under the key made from its id. Participants receive these fields in
// HandleCWCmd, or in the first sync if they enter later.
void CanvasView::SyncCoursewareMeta(const CoursewareInfo &info)
{
    CWMetaSyncCmd meta;
    meta.ver = 1;
    meta.to_uid = 0;
    meta.cw_id = info.id;
    meta.cw_zorder = info.zorder;
    meta.cw_type = info.type;
    meta.cw_flags = info.flags;
    meta.uid = info.uid;
    meta.cw_name = info.file_name;
    meta.cw_netpath = info.net_path;
    meta.cw_ori_url = info.original_file_url;
    meta.cw_conv_url = info.converted_file_url;
    // Only a slide deck travels with its package.
    if (info.type == CoursewareSlides)
        meta.cw_package_url = info.zip_file_url;
    for (const CoursewareBookmark &mark : info.bookmark_vec)
        meta.bookmark.append(CWBookmark{mark.pos, mark.desc});
    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareMetaKey(info.id), &meta);
}

// Opens the courseware here first, then publishes its meta and the highest id. The caller must
// have filled in id and zorder, since both are sent as they stand.
void CanvasView::OpenAndSyncCW(const CoursewareInfo &info)
{
    LOG_INFO(QStringLiteral("open courseware:file_name=%1").arg(info.file_name));
    CoursewareBaseWidget *view = CreateCWWidget(info);
    if (view)
        emit coursewareOpened(info.id);
    SetCurrDisplayWidget(view);
    SyncCoursewareMeta(info);
    CWTotalStateSyncCmd total;
    total.ver = 1;
    total.to_uid = 0;
    // Receivers use this in HandleCWTotalStateCmd to lift their own highest id.
    total.max_id = GetMaxCoursewareId();
    ZoneFrameWrapper::instance()->KVSet(RoomKey::kCoursewareTotalKey, &total);
}

} // namespace KX
