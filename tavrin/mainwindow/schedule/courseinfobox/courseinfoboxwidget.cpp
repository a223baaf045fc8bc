/*
 * Joins the upper and lower parts into one course card and handles what the user does with it.
 * Course data flows down through setCourse() and updateView() into both parts, while the lower
 * part's signals come back up to enter the room or choose a file. Choosing a file is a round trip:
 * the shared chooser reports a path, a request goes to PCourseManager, and the answer is
 * recognised by m_requestUuid. The parts exist only after initCourse(), so nothing that touches
 * them may run earlier.
 */
#include "courseinfoboxwidget.h"

#include "coursedownloadmanager.h"
#include "coursedownloadtag.h"
#include "courseinfoboxbottom.h"
#include "courseinfoboxupper.h"
#include "courseinfohistoryboxwidget.h"
#include "customaroundshadoweffect.h"
#include "coursematewidget.h"
#include "mainwindow.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ppathmanager.h"
#include "puengine.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace KX {

namespace {

// Runs distance and blur together for 150 ms. The group belongs to parent and both animations to
// the group, so nobody has to delete them.
QParallelAnimationGroup *shadowAnimation(CustomAroundShadowEffect *effect, double distanceFrom,
                                         double distanceTo, double blurFrom, double blurTo, QObject *parent)
{
    auto *group = new QParallelAnimationGroup(parent);
    // Properties are named by string, so renaming one in the effect is not caught by the compiler.
    auto *distance = new QPropertyAnimation(effect, "_distance", group);
    distance->setDuration(150);
    distance->setStartValue(distanceFrom);
    distance->setEndValue(distanceTo);
    auto *blur = new QPropertyAnimation(effect, "_blurRadius", group);
    blur->setDuration(150);
    blur->setStartValue(blurFrom);
    blur->setEndValue(blurTo);
    group->addAnimation(distance);
    group->addAnimation(blur);
    return group;
}

} // namespace

CourseInfoBoxWidget *CourseInfoBoxWidget::create(QSharedPointer<PCourse> course, int kind, QWidget *parent)
{
    // Tests a bit, not equality: 2 and 3 give a history card, 0 and 1 a plain one.
    CourseInfoBoxWidget *card = (kind & 2) ? new CourseInfoHistoryBoxWidget(parent) : new CourseInfoBoxWidget(parent);
    card->initCourse(course);
    return card;
}

CourseInfoBoxWidget::CourseInfoBoxWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CourseInfoBoxWidget"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);

    m_shadow = new CustomAroundShadowEffect(this);
    m_shadow->setBlurRadius(4);
    m_shadow->setDistance(0);
    m_shadow->setOffset(0, 2);
    m_shadow->setColor(QColor(PUEngine::getThemeColor(QStringLiteral("#0C000000"))));
    setGraphicsEffect(m_shadow);
    m_shadow->setEnabled(true);

    // The start values repeat the resting blur of 4 and distance of 0 set above; change them
    // together, or the shadow jumps when a hover begins.
    m_hoverIn = shadowAnimation(m_shadow, 0, 3, 4, 20, this);
    m_hoverOut = shadowAnimation(m_shadow, 3, 0, 20, 4, this);
}

void CourseInfoBoxWidget::layoutParts()
{
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_upper);
    layout->addWidget(m_bottom);
}

void CourseInfoBoxWidget::initCourse(QSharedPointer<PCourse> course)
{
    // Both parts must exist before setCourse(), because updateView() uses them unchecked.
    m_upper = new CourseInfoBoxUpper(this);
    m_bottom = new CourseInfoBoxBottom(this);
    layoutParts();
    setCourse(course);

    connect(m_bottom, &CourseInfoBoxBottom::addCoursewarClicked, this, &CourseInfoBoxWidget::onOptionMate);
    connect(m_bottom, &CourseInfoBoxBottom::sigEnterBtnClicked, this, &CourseInfoBoxWidget::enterCourse);
    if (course) {
        // The lambda captures only the card, not the shared pointer, so the connection does not
        // keep the course alive. With the card as context, the connection ends when the card is
        // destroyed.
        connect(course.data(), &PCourse::sigDataChagned, this, [this](int type) {
            if (type == 1 && m_course && m_course->getBaseInfo().course_status != 3)
                updateView();
        });
    }
    PCourseManager *courses = PCourseManager::getInstance();
    connect(courses, &PCourseManager::sigCourseRequestOk, this, &CourseInfoBoxWidget::onCourseRequestOk);
    connect(courses, &PCourseManager::sigCourseRequestError, this, &CourseInfoBoxWidget::onCourseRequestError);
}

void CourseInfoBoxWidget::setCourse(QSharedPointer<PCourse> course)
{
    // A null course is ignored and the card keeps the one it had.
    if (!course)
        return;
    m_course = course;
    updateView();
}

void CourseInfoBoxWidget::updateView()
{
    m_upper->setCourse(m_course);
    m_bottom->setCourse(m_course);
    // Has to follow the lower part's setCourse(), which sets the normal text colours again; before
    // it, the urgent white would be lost.
    updateUrgentStyle();
    tryDownloadTeacherPhoto(m_course);
}

void CourseInfoBoxWidget::setMateLocked(bool locked) { m_mateLocked = locked; }

void CourseInfoBoxWidget::updateUrgentStyle()
{
    const int status = m_course ? m_course->getBaseInfo().course_status : 0;
    if (status == 1 || status == 2) {
        m_upper->setUrgent();
        m_bottom->setUrgent();
    }
}

void CourseInfoBoxWidget::enterCourse()
{
    if (MainWindow *window = MainWindow::instance())
        window->EnterRoom(m_course, WYXHttp::ENTER_ROOM_COURSE_CARD);
}

void CourseInfoBoxWidget::onOptionMate()
{
    CourseMateWidget *chooser = CourseMateWidget::instance();
    if (m_mateLocked || !chooser || !m_course)
        return;
    chooser->openForCourse(m_course->getBaseInfo().course_id);
    // The chooser is shared and may be opened many times from one card. Without the unique
    // connection, each opening would add another call of the slot per selection.
    connect(chooser, &CourseMateWidget::signal_fileSelected, this, &CourseInfoBoxWidget::slotMateSelected,
            Qt::UniqueConnection);
}

void CourseInfoBoxWidget::slotMateSelected(QString ownerId, QString netPath, bool isPublic)
{
    if (!m_course)
        return;
    const QString courseId = m_course->getBaseInfo().course_id;
    // Every card that has opened the chooser hears every selection, so the course id decides whose
    // it is.
    if (ownerId != courseId)
        return;
    // Choosing nothing, or the file already in use, sends no request.
    if (netPath.isEmpty() || netPath == m_course->getCoursewareInfo().file_path)
        return;
    // Only the latest request is remembered; an answer to an earlier one no longer matches.
    m_requestUuid = PCourseManager::getInstance()->requestUpdateCourseware(1, courseId, netPath, isPublic ? 1 : 0);
}

void CourseInfoBoxWidget::onCourseRequestOk(QUuid id, QVariant value)
{
    // The manager's answers reach all cards. A null id is refused first, so it can't match a card
    // that has not asked for anything.
    if (id.isNull() || id != m_requestUuid)
        return;
    // The false marks the user as host: the item that starts a change is clickable for the host
    // only.
    m_bottom->setCourseware(value.toString(), false);
}

void CourseInfoBoxWidget::onCourseRequestError(QUuid id, int code, QString msg)
{
    Q_UNUSED(code)
    if (id.isNull() || id != m_requestUuid)
        return;
    ToastWidget::showToast(toastHost(), msg, 3000);
}

// Prefers the grandparent, then the parent, then the card itself, so a toast has a host at any
// nesting depth.
QWidget *CourseInfoBoxWidget::toastHost()
{
    QWidget *parent = parentWidget();
    if (parent && parent->parentWidget())
        return parent->parentWidget();
    return parent ? parent : this;
}

void CourseInfoBoxWidget::tryDownloadTeacherPhoto(QSharedPointer<PCourse> course)
{
    if (!course)
        return;
    const QString url = course->getBaseInfo().host_photo;
    if (url.isEmpty())
        return;
    // The name depends on the url alone: cards with the same photo share one cached file, and a
    // new url leads to a new file. MD5 serves as a file name here, 32 hex digits plus ".png".
    const QString name = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString localFile = PPathManager::getInstance()->joinCachePath(QStringLiteral("%1.png").arg(name));
    const bool exists = QFileInfo::exists(localFile);
    LOG_DEBUG(QStringList({QStringLiteral("exists=%1").arg(exists ? "true" : "false"),
                           QStringLiteral("localPath=%1").arg(localFile), QStringLiteral("photoUrl=%1").arg(url)})
                  .join(QStringLiteral(",")));
    if (exists) {
        m_upper->setTeacherPhoto(localFile);
        return;
    }
    // updateView() can come back here while the download runs and get the same tag, so the
    // connection is unique. A failed download is not listened for; the photo stays as it was and
    // the next update tries again.
    if (CourseDownloadTag *tag = CourseDownloadManager::instance()->download(url, localFile))
        connect(tag, &CourseDownloadTag::downloadFinished, this, &CourseInfoBoxWidget::slotPhotoDownloadFinished,
                Qt::UniqueConnection);
}

void CourseInfoBoxWidget::slotPhotoDownloadFinished()
{
    // The tag is known only through sender(), so this works as a slot and does nothing when called
    // directly.
    auto *tag = qobject_cast<CourseDownloadTag *>(sender());
    if (!tag)
        return;
    LOG_DEBUG(QStringLiteral("tag->local_path=%1").arg(tag->localPath));
    m_upper->setTeacherPhoto(tag->localPath);
}

void CourseInfoBoxWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    enterCourse();
}

void CourseInfoBoxWidget::enterEvent(QEvent *event)
{
    // The shadow is enabled before the animation starts, since a disabled effect would not show
    // it.
    m_shadow->setEnabled(true);
    m_hoverIn->start();
    QWidget::enterEvent(event);
}

void CourseInfoBoxWidget::leaveEvent(QEvent *event)
{
    m_shadow->setEnabled(true);
    m_hoverOut->start();
    QWidget::leaveEvent(event);
}

void CourseInfoBoxWidget::showEvent(QShowEvent *event) { QWidget::showEvent(event); }

} // namespace KX
