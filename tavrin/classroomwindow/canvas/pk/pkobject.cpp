/*
 * Runs a contest from start to result by linking the key-value handler to the panel. Incoming meta
 * and packages pass through handleMetaSync and handleKVChange into the handler, whose signals fill
 * the panel's tables. The teacher's object also writes: it pushes the teams at the start, counts
 * likes and deletes the keys at the end. The student's object adds a team label that follows the
 * panel. Panel and label are children of the canvas, so they are held by QPointer and may vanish
 * first.
 */
#include "pkobject.h"

#include "canvasview.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pkkvhandler.h"
#include "pkmainwidget.h"
#include "pkprogresswidget.h"
#include "pkresultwidget.h"
#include "pkteammap.h"
#include "puengine.h"
#include "pusermanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>

namespace KX {

namespace {

QString vectorText(const QVector<int> &uids)
{
    QString out;
    // The temporary QDebug has finished writing into the string by the end of this statement, so
    // the text is complete when returned.
    QDebug(&out).nospace().noquote() << uids;
    return out;
}

QList<quint32> uidList(const QVector<int> &uids)
{
    QList<quint32> out;
    for (int uid : uids)
        out.append(quint32(uid));
    return out;
}

} // namespace

PKObject::PKObject(QWidget *canvas)
    : QObject(canvas), handler_(new PKKVHandler(this)), mainWidget_(new PKMainWidget(canvas))
{
    mainWidget_->hide();
    connect(handler_, &PKKVHandler::newPackageAdded, mainWidget_.data(), &PKMainWidget::onNewPackage);
    connect(handler_, &PKKVHandler::userInfoUpdated, mainWidget_.data(), &PKMainWidget::onUserInfoUpdated);
}

// The panel belongs to the canvas, not to this object, so it has to be deleted here; the pointer
// is null if the canvas has already destroyed it.
PKObject::~PKObject()
{
    if (mainWidget_)
        mainWidget_->deleteLater();
}

PKMainWidget *PKObject::mainWidget() const { return mainWidget_.data(); }

QLabel *PKStudentObject::teamLabel() const { return teamLabel_.data(); }

bool PKObject::isAvailable() const { return handler_->isAvailable(); }

void PKObject::startPK() { startTime_ = QDateTime::currentDateTime(); }

// Likes count for nothing here; PKTeacherObject overrides this.
void PKObject::onUserPraised(uint) {}

void PKObject::placeMainWidget()
{
    QWidget *canvas = mainWidget_ ? mainWidget_->parentWidget() : nullptr;
    if (!canvas)
        return;
    // On a canvas 1000 wide, a panel 400 wide goes to x = 500 - 200 = 300. A negative y is kept so
    // that a resize does not open a collapsed panel.
    const int y = mainWidget_->y() < 0 ? mainWidget_->y() : PKMainWidget::kShownY;
    mainWidget_->move(canvas->width() / 2 - mainWidget_->width() / 2, y);
}

void PKObject::showMainWidget()
{
    if (!mainWidget_ || !qobject_cast<CanvasView *>(mainWidget_->parentWidget()))
        return;
    placeMainWidget();
    mainWidget_->show();
    mainWidget_->raise();
}

// The meta is stored first, so the check below sees the new availability. An unavailable meta is
// still kept, but the panel is left as it is.
void PKObject::handleMetaSync(const PKMetaSyncCmd &cmd)
{
    handler_->setMeta(cmd);
    if (!isAvailable())
        return;
    if (mainWidget_)
        mainWidget_->updateUI(cmd);
    showMainWidget();
}

void PKObject::handleKVChange(int number, const QByteArray &bytes)
{
    if (isAvailable())
        handler_->handlePackage(number, bytes);
}

void PKObject::onParentResized()
{
    // A hidden panel can be skipped, because showMainWidget places it before showing it.
    if (mainWidget_ && qobject_cast<CanvasView *>(mainWidget_->parentWidget()) && mainWidget_->isVisible())
        placeMainWidget();
}

void PKObject::closePK()
{
    auto *canvas = qobject_cast<CanvasView *>(parent());
    if (canvas) {
        const int red = handler_->groupPraiseCount(0);
        const int blue = handler_->groupPraiseCount(1);
        // Here 0 means red won, 1 blue won and 2 a draw, while each team's own result is 1 for a
        // win, 2 for a loss and 0 for a draw. At 7 to 5, result is 0, redResult 1 and blueResult
        // 2; at 4 to 4 they are 2, 0 and 0.
        const int result = red > blue ? 0 : (red < blue ? 1 : 2);
        const int redResult = result == 0 ? 1 : (result == 1 ? 2 : 0);
        const int blueResult = result == 1 ? 1 : (result == 0 ? 2 : 0);
        const QVector<int> redUids = handler_->uidsOfTeam(0);
        const QVector<int> blueUids = handler_->uidsOfTeam(1);
        LOG_INFO(QStringList({QStringLiteral("result=%1").arg(result), QStringLiteral("redScore=%1").arg(red),
                              QStringLiteral("blueScore=%1").arg(blue),
                              QStringLiteral("uids_red=%1").arg(vectorText(redUids)),
                              QStringLiteral("uids_bule=%1").arg(vectorText(blueUids))})
                     .join(QLatin1Char(',')));
        // Only the teacher's side sends the result, so one contest is not reported again by each
        // student.
        if (PUserManager::getInstance()->isLocalTeacher()) {
            PCourseManager *courses = PCourseManager::getInstance();
            WYXHttp::PKResultInfo info;
            info.course_id = courses->getCurrentCourseId();
            // The start time is set by startPK alone; without it -1 is sent.
            info.start_time = startTime_.isValid() ? startTime_.toSecsSinceEpoch() : -1;
            info.end_time = QDateTime::currentSecsSinceEpoch();
            WYXHttp::PKResultGroupInfo redGroup;
            redGroup.group_id = 0;
            redGroup.group_name = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RED_TEAM"));
            redGroup.pk_result = redResult;
            redGroup.user_list = uidList(redUids);
            WYXHttp::PKResultGroupInfo blueGroup;
            blueGroup.group_id = 1;
            blueGroup.group_name = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_BLUE_TEAM"));
            blueGroup.pk_result = blueResult;
            blueGroup.user_list = uidList(blueUids);
            info.group_list = {redGroup, blueGroup};
            courses->requestPk(info);
        }
        auto *panel = new PKResultWidget(result, red, blue, canvas);
        // Scales an offset of 172 on a 1920 wide screen: a width of 1366 gives 122. The product is
        // formed in 64 bits so that it cannot overflow.
        const int y = int(qint64(PKProgressWidget::screenWidthOf(canvas)) * 172 / 1920);
        panel->move(canvas->width() / 2 - panel->width() / 2, y);
        panel->show();
    }
    // Runs even without a CanvasView, so that no teams carry over into the next contest.
    PKTeamMap::instance().clear();
}

PKTeacherObject::PKTeacherObject(QWidget *canvas) : PKObject(canvas)
{
    connect(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_user_praised, this,
            &PKTeacherObject::onUserPraised);
}

void PKTeacherObject::startPK()
{
    // This fills the tables through newPackageAdded before the panel is shown.
    handler_->pushUserInfo();
    showMainWidget();
    PKObject::startPK();
}

void PKTeacherObject::closePK()
{
    // The base reads scores and members from the handler, so it must run before clearAll resets
    // them.
    PKObject::closePK();
    handler_->clearAll();
}

void PKTeacherObject::onUserPraised(uint uid)
{
    // The member's table row is refreshed by the handler's signal; the team totals need the
    // updateUI call below.
    handler_->addPraise(uid);
    if (mainWidget_)
        mainWidget_->updateUI(handler_->meta());
}

PKStudentObject::PKStudentObject(QWidget *canvas) : PKObject(canvas)
{
    // Lets the label follow each move of the panel, including the steps of its slide. The base
    // constructor has already created the panel.
    mainWidget_->installEventFilter(this);
    connect(handler_, &PKKVHandler::localUserInfoUpdated, this, &PKStudentObject::onLocalUserInfoUpdated);
}

PKStudentObject::~PKStudentObject()
{
    if (teamLabel_)
        teamLabel_->deleteLater();
}

void PKStudentObject::onLocalUserInfoUpdated(PKUserInfo info)
{
    // The object name also records the team: placeTeamLabel reads it to choose the side.
    const QString name = info.team == 0 ? QStringLiteral("PKRedTeamLabel") : QStringLiteral("PKBlueTeamLabel");
    if (teamLabel_) {
        PUEngine::setObjectNameAndRepolish(teamLabel_, name);
        teamLabel_->update();
    } else {
        teamLabel_ = new QLabel(qobject_cast<QWidget *>(parent()));
        teamLabel_->setObjectName(name);
        teamLabel_->setFixedSize(34, 34);
    }
    // With no visible panel there is nothing to stand beside. The label stays ready, and a later
    // move of the panel shows it through the event filter.
    if (!mainWidget_ || !mainWidget_->isVisible()) {
        teamLabel_->hide();
        return;
    }
    placeTeamLabel(mainWidget_->pos(), mainWidget_->width());
    mainWidget_->updateTeamMessage(int(info.team));
}

// Red stands left of the panel and blue right, each with a gap of 10. For a panel at x = 300 that
// is 400 wide, the 34 wide label goes to 300 - 44 = 256 or to 300 + 400 + 10 = 710.
void PKStudentObject::placeTeamLabel(const QPoint &panelPos, int panelWidth)
{
    if (!teamLabel_)
        return;
    if (teamLabel_->objectName() == QLatin1String("PKRedTeamLabel")) {
        teamLabel_->move(panelPos.x() - (teamLabel_->width() + 10), panelPos.y());
    } else if (teamLabel_->objectName() == QLatin1String("PKBlueTeamLabel")) {
        teamLabel_->move(panelPos.x() + panelWidth + 10, panelPos.y());
    } else {
        teamLabel_->hide();
        return;
    }
    teamLabel_->show();
    teamLabel_->raise();
}

bool PKStudentObject::eventFilter(QObject *watched, QEvent *event)
{
    if (teamLabel_ && mainWidget_ && watched == mainWidget_.data() && event->type() == QEvent::Move)
        placeTeamLabel(mainWidget_->pos(), mainWidget_->width());
    // The move is only observed; the base filter returns false, so the panel still receives the
    // event.
    return PKObject::eventFilter(watched, event);
}

} // namespace KX
