/*
 * Builds the user table, its header and its model, and keeps the model in step with the room. Room
 * signals arrive at the slots here, which forward them to the model unless the local user observes
 * a group course; for such an observer the list is kept empty. The constructor wires everything
 * first, then loads the users already present and applies the local user's role. That role decides
 * whether the model is operable and whether the list starts narrowed to the user's own group. The
 * header's filter click opens a popup whose selection returns as the model's group filter.
 */
#include "userlistview.h"

#include "filtergrouplistwidget.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "puengine.h"
#include "pusermanager.h"
#include "toastwidget.h"
#include "userlistheaderview.h"
#include "userlistitemmodel.h"
#include "userlisttable.h"
#include "zoneframewrapper.h"

#include <QCursor>
#include <QVBoxLayout>

#include <list>

namespace KX {

UserListView::UserListView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UserListView"));
    table_ = new UserListTable(this);
    header_ = new UserListHeaderView(table_);
    connect(header_, &UserListHeaderView::filterClicked, this, &UserListView::onFilterClicked);
    // The custom header goes in before setUserModel, which sets the column resize modes on
    // whatever header the table has at that moment.
    table_->setHorizontalHeader(header_);
    model_ = new UserListItemModel(this);
    table_->setUserModel(model_);

    header_->setFixedHeight(30);
    table_->setAlternatingRowColors(true);
    table_->setPalette(QPalette(QColor(PUEngine::getThemeColor(QStringLiteral("#F9F9F9")))));

    // parentWidget() is looked up when the signal arrives, so a toast follows the view if it has
    // been given another parent since.
    connect(model_, &UserListItemModel::sigAdminClickSpeak, this, [this] {
        ToastWidget::showToast(parentWidget(), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_ADMIN_OP_SPEAK_TIP")),
                               3000);
    });
    connect(model_, &UserListItemModel::sigItemErrorOper, this,
            [this](const QString &text) { ToastWidget::showToast(parentWidget(), text, 3000); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_);

    // Connected before the initial load, so that an event raised while loading still reaches the
    // slots.
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    connect(room, &ZoneFrameWrapper::signal_on_local_user_add, this, &UserListView::OnLocalUserAdded);
    connect(room, &ZoneFrameWrapper::signal_on_remote_user_add, this, &UserListView::OnUserAdd);
    connect(room, &ZoneFrameWrapper::signal_on_del_user, this, &UserListView::OnUserLeave);
    connect(room, &ZoneFrameWrapper::signal_on_user_mic_state_change, this, &UserListView::OnUserMicStateChange);
    connect(room, &ZoneFrameWrapper::signal_on_user_stage_state_change, this, &UserListView::OnUserStageStateChange);
    connect(room, &ZoneFrameWrapper::signal_on_user_head_state_change, this, &UserListView::OnUserBigHeadStateChange);
    connect(room, &ZoneFrameWrapper::signal_on_user_chat_state_change, this, &UserListView::OnUserChatStateChange);
    connect(room, &ZoneFrameWrapper::signal_on_user_kick_state_change, this, &UserListView::OnUserKickStateChange);
    connect(room, &ZoneFrameWrapper::signal_on_user_auth_state_change, this, &UserListView::OnUserAuthStateChange);

    loadRoomUsers();
    updateLocalRole();
}

// False both without a frame and when the lookup returns non-zero, so info counts only after true.
bool UserListView::localRecord(MultiSdk::UserInfo *info) const
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    return frame && frame->get_local_user(info) == 0;
}

void UserListView::loadRoomUsers()
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    if (!frame)
        return;
    MultiSdk::UserInfo local;
    if (frame->get_local_user(&local) == 0) {
        OnUserAdd(local);
        table_->setOperable(local.identity == MultiSdk::identity_teacher);
    }
    std::list<unsigned int> ids;
    if (frame->get_user_ids(&ids) != 0)
        return;
    // A uid whose record cannot be fetched is skipped and the rest still load.
    for (unsigned int uid : ids) {
        MultiSdk::UserInfo info;
        if (frame->get_user(uid, &info) == 0)
            OnUserAdd(info);
    }
}

// Asked afresh on each call and not cached, so a change of course or observer status counts from
// the next event on.
bool UserListView::isObserverInGroupCourse() const
{
    return PCourseManager::getInstance()->isCurrentGroupCourse() && PUserManager::getInstance()->isLocalObserver();
}

void UserListView::updateLocalRole()
{
    MultiSdk::UserInfo local;
    const bool known = localRecord(&local);
    const bool teacherOrAssistant =
        known && (local.identity == MultiSdk::identity_teacher || local.identity == MultiSdk::identity_assistant);
    // Set ahead of the observer return below, so the group column follows the course type for
    // observers too.
    table_->setColumnHidden(UserListItemModel::GroupColumn, !PCourseManager::getInstance()->isCurrentGroupCourse());
    if (isObserverInGroupCourse()) {
        // Both lists are checked because a search or filter can leave no shown rows while users
        // are still held. An already empty model is spared a reset.
        if (model_->rowCount() > 0 || !model_->users().isEmpty())
            model_->clearUsers();
        return;
    }
    model_->setOperable(teacherOrAssistant);
    if (teacherOrAssistant)
        return;
    // Everyone but teachers and assistants is narrowed to their own group by the same path the
    // popup uses: group "A" gives the filter [A]. An empty group name is dropped there and gives
    // an empty list. This runs again on each local user add and then replaces a filter picked by
    // hand.
    WYXFilter::Data own;
    own.value = QString::fromStdString(local.group_name);
    own.text = own.value.toString();
    own.checked = true;
    onFilterGroupSelectFinished(QVariant(), {own});
}

void UserListView::OnUserAdd(MultiSdk::UserInfo user_info)
{
    // Rows may have been added before the user became an observer, so they are cleared here as
    // well as the new one being refused.
    if (isObserverInGroupCourse()) {
        if (!model_->users().isEmpty())
            model_->clearUsers();
        return;
    }
    model_->OnUserAdd(user_info);
}

void UserListView::OnLocalUserAdded(MultiSdk::UserInfo user_info)
{
    OnUserAdd(user_info);
    // The role is read from the room's own record, not from user_info.
    updateLocalRole();
}

void UserListView::OnUserLeave(MultiSdk::UserInfo user_info)
{
    // An observer's list holds no rows to update, so this event and the state changes below are
    // dropped, not queued.
    if (!isObserverInGroupCourse())
        model_->OnUserLeave(user_info);
}

void UserListView::OnUserMicStateChange(uint uid, bool set)
{
    if (!isObserverInGroupCourse())
        model_->OnUserMicStateChange(uid, set);
}

void UserListView::OnUserStageStateChange(uint uid, bool set)
{
    if (!isObserverInGroupCourse())
        model_->OnUserStageStateChange(uid, set);
}

void UserListView::OnUserBigHeadStateChange(uint uid, bool set)
{
    if (!isObserverInGroupCourse())
        model_->OnUserBigHeadStateChange(uid, set);
}

void UserListView::OnUserChatStateChange(uint uid, bool set)
{
    if (!isObserverInGroupCourse())
        model_->OnUserChatStateChange(uid, set);
}

void UserListView::OnUserKickStateChange(uint uid, bool set)
{
    if (!isObserverInGroupCourse())
        model_->OnUserKickStateChange(uid, set);
}

void UserListView::OnUserAuthStateChange(uint uid, bool set)
{
    if (!isObserverInGroupCourse())
        model_->OnUserAuthStateChange(uid, set);
}

void UserListView::OnSearchTextChanged(QString text)
{
    if (!isObserverInGroupCourse())
        model_->setSearchText(text);
}

void UserListView::onFilterClicked(int)
{
    // A student may widen the own-group filter too: every group's rows are in the model already.
    QStringList groups;
    // Walks all users, not just the shown ones, so groups hidden by the current filter can still
    // be chosen. Students in A, B, A and one without a group give [A, B], in order of first
    // appearance.
    for (const MultiSdk::UserInfo &row : model_->users()) {
        const QString name = QString::fromStdString(row.group_name);
        if (row.identity == MultiSdk::identity_student && !name.isEmpty() && !groups.contains(name))
            groups << name;
    }
    QList<WYXFilter::Data> items;
    const QStringList current = model_->groupFilter();
    for (const QString &name : qAsConst(groups))
        items << WYXFilter::Data{name, name, current.contains(name)};
    // The popup gets no Qt parent here; the shared pointer owns it, and reset lets go of the one
    // from the previous click.
    filter_popup_.reset(new FilterGroupListWidget(items));
    connect(filter_popup_.data(), &FilterGroupListWidget::sigSelectFinished, this,
            &UserListView::onFilterGroupSelectFinished);
    const QPoint pos = QCursor::pos();
    // Centred on the pointer and 3 pixels above it: width 200 with the pointer at (500, 300) gives
    // (400, 297).
    filter_popup_->move(pos - QPoint(filter_popup_->width() / 2, 3));
    filter_popup_->show();
}

void UserListView::onFilterGroupSelectFinished(QVariant, QList<WYXFilter::Data> values)
{
    QStringList groups;
    // The checked flag is not read, so values must hold just the chosen groups. Texts A, empty, A,
    // B become [A, B].
    for (const WYXFilter::Data &item : qAsConst(values)) {
        if (!item.text.isEmpty() && !groups.contains(item.text))
            groups << item.text;
    }
    model_->setGroupFilter(groups);
}

} // namespace KX
