/*
 * Builds the bar above the classroom and keeps it current. The constructor makes the widgets,
 * wires their clicks and lays them out through buildRow, while resizeEvent places the window
 * buttons, which stay outside the layout. Class time runs on a local one-second counter: server
 * data sets it through applyTiming, the timer advances it and updateClassTime draws it. What is
 * visible depends on the mode and on the local user's role. Most clicks leave as signals for the
 * window; copying the course details and the two-step finish prompt are handled here.
 */
#include "classroomwndtitlebar.h"

#include "custommsgbox.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "psignalmiddleware.h"
#include "puclickewidget.h"
#include "puiconbutton.h"
#include "puser.h"
#include "pusermanager.h"
#include "pwebsocketmanager.h"
#include "wyxlog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

namespace KX {
namespace {

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

const char kRecordIdleNormal[] = ":/image_svg/btn_header_record_nor_normal.svg";
const char kRecordIdleHover[] = ":/image_svg/btn_header_record_nor_hover.svg";
const char kRecordSelected[] = ":/image_svg/btn_header_record_selected_normal.svg";

// NoFocus keeps a click on a window button from taking the keyboard focus away from the classroom
// content.
QPushButton *windowButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A null name leaves the object name unset, so no style rule that selects by name applies to the
// label.
QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    // Course titles and counts come from the service: never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Pads by prefixing a zero and keeping the last two characters: 7 gives "07", 42 goes through
// "042" to "42". It is meant for 0 to 99, as longer numbers keep only their last two digits.
QString twoDigits(int n) { return QStringLiteral("0%1").arg(n).right(2); }

} // namespace

// The order matters: buildRow and updateLocalRecordState use the widgets, so these must exist
// first, and the first timing is applied only once the label and the timer are in place.
ClassroomWndTitlebar::ClassroomWndTitlebar(int mode, QWidget *parent) : QFrame(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("ClassroomWndTitlebar"));
    setFixedHeight(26);

    // The timer is not started here. It runs only after timing for the current course has been
    // applied, below or in onPushCounterDataChanged.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(1000);

    m_titleArea = new PUClickeWidget(this);
    m_titleArea->setFixedHeight(26);
    m_titleArea->setStyleSheetPainted(false);
    m_titleArea->setBackgroundColor(Qt::transparent);
    m_titleArea->setCursor(Qt::PointingHandCursor);
    // The label is a child of the clickable area, so the whole title reacts to a click, and its
    // text is what slotCopyCourseValue later takes apart.
    m_titleLabel = plainLabel(m_titleArea, "ClassroomTitleLabel");
    m_titleLabel->setText(text("IDS_MULTIMEDIA_CLASSROOM"));
    auto *titleLayout = new QHBoxLayout(m_titleArea);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(m_titleLabel);

    m_copyBtn = new PUClickeWidget(this);
    m_copyBtn->setObjectName(QStringLiteral("CourseInfoCopyBtn"));
    m_copyBtn->setFixedSize(20, 20);
    m_copyBtn->setCursor(Qt::PointingHandCursor);
    m_copyBtn->setStyleSheetPainted(false);
    m_copyBtn->setImage(QStringLiteral(":/image_svg/btn_header_copy_normal.svg"));

    m_studentCountIcon = plainLabel(this, "StudentCountIcon");
    m_studentCountIcon->setFixedSize(20, 20);
    m_studentCountIcon->setToolTip(text("IDS_CURRENT_STUDENT_COUNT"));
    // Count, finish and record widgets start hidden, because the local role may not be known yet;
    // showRoleButtons reveals them.
    m_studentCountIcon->hide();
    m_studentCountLabel = plainLabel(this, "StudentCountLabel");
    m_studentCountLabel->setFixedHeight(20);
    m_studentCountLabel->hide();

    // It shares its object name with the student count label, so a style rule for that name
    // changes both.
    m_classTimeLabel = plainLabel(this, "StudentCountLabel");
    m_classTimeLabel->setFixedHeight(20);
    m_classTimeLabel->setAlignment(Qt::AlignCenter);
    m_classTimeLabel->setToolTip(text("IDS_CLASS_TIME_TIP"));

    m_finishBtn = new QPushButton(this);
    m_finishBtn->setObjectName(QStringLiteral("FinishClassBtn"));
    m_finishBtn->setFixedSize(56, 20);
    m_finishBtn->setCursor(Qt::PointingHandCursor);
    m_finishBtn->setFocusPolicy(Qt::ClickFocus);
    m_finishBtn->setText(text("IDS_FINISH_CLASS"));
    m_finishBtn->hide();

    m_networkLabel = plainLabel(this, nullptr);
    m_networkLabel->setFixedSize(20, 20);
    m_networkLabel->hide();

    m_penBtn = new PUIconButton(this);
    m_penBtn->setFixedSize(20, 20);
    m_penBtn->setToolTip(text("IDS_PEN_NOT_CONNECTED"));
    m_penBtn->setIconPath(QStringLiteral(":/image_svg/btn_header_pen_disconnected_normal.svg"));

    m_deviceBtn = new PUIconButton(this);
    m_deviceBtn->setFixedSize(20, 20);
    m_deviceBtn->setCursor(Qt::PointingHandCursor);
    m_deviceBtn->setIconPath(QStringLiteral(":/image_svg/btn_header_equipment_normal.svg"));
    m_deviceBtn->setToolTip(text("IDS_DEVICE"));

    m_recordBtn = new PUClickeWidget(this);
    m_recordBtn->setFixedSize(20, 20);
    m_recordBtn->setCursor(Qt::PointingHandCursor);
    m_recordBtn->setMouseTracking(true);
    m_recordBtn->setToolTip(text("IDS_LOCAL_RECORD"));
    m_recordBtn->setStyleSheetPainted(false);
    m_recordBtn->hide();
    // Sets the idle pictures and m_recordIcon together, so that recordIconPath() is valid from the
    // start.
    updateLocalRecordState(false);

    m_closeBtn = windowButton(this, "CommonWndCloseBtn");
    m_minBtn = windowButton(this, "CommonWndMinBtn");
    m_fullScreenBtn = windowButton(this, "WndFullScreenBtn");
    m_fullScreenBtn->setToolTip(text("IDS_ENTER_FULLSCREEN"));
    m_leaveFullScreenBtn = windowButton(this, "WndLeaveFullScreenBtn");
    m_leaveFullScreenBtn->setToolTip(text("IDS_LEAVE_FULLSCREEN"));
    // Both stay hidden until the window reports its state through setFullScreenState, which then
    // shows exactly one of them.
    m_fullScreenBtn->hide();
    m_leaveFullScreenBtn->hide();

    // Mode 1 has no device or pen button; updateClassTimeVisible keeps the class time hidden in
    // that mode as well.
    if (m_mode == 1) {
        m_deviceBtn->hide();
        m_penBtn->hide();
    }

    // The local user may arrive after construction, when the check made in buildRow has already
    // hidden the class time.
    connect(PUserManager::getInstance(), &PUserManager::sigLocalUserAdded, this,
            &ClassroomWndTitlebar::updateClassTimeVisible);
    connect(m_tickTimer, &QTimer::timeout, this, &ClassroomWndTitlebar::onTimeout);
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigPushCounterDataChanged, this,
            &ClassroomWndTitlebar::onPushCounterDataChanged);
    connect(m_closeBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::signal_closeClicked);
    connect(m_minBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::signal_minimizeClicked);
    // Both full screen buttons send the same signal. The bar does not switch its own look on a
    // click but waits for setFullScreenState.
    connect(m_fullScreenBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::signal_maximizeClicked);
    connect(m_leaveFullScreenBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::signal_maximizeClicked);
    // The position is relative to this bar, since the button is its direct child; a receiver must
    // map it before using it on the screen. The hover look is cleared after the emit, so directly
    // connected handlers have run by then.
    connect(m_deviceBtn, &PUClickedWidget::sigClicked, this, [this] {
        emit signal_devSelectClicked(m_deviceBtn->pos(), m_deviceBtn->size());
        m_deviceBtn->clearHover();
        m_deviceBtn->update();
    });
    connect(m_penBtn, &PUClickedWidget::sigClicked, this, [this] {
        emit signal_blePenClicked(m_penBtn->pos(), m_penBtn->size());
        m_penBtn->clearHover();
        m_penBtn->update();
    });
    connect(m_finishBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::slotFinishClassClicked);
    connect(m_titleArea, &PUClickeWidget::sigClicked, this, &ClassroomWndTitlebar::slotCopyCourseValue);
    connect(m_copyBtn, &PUClickeWidget::sigClicked, this, &ClassroomWndTitlebar::slotCopyCourseValue);
    connect(m_recordBtn, &PUClickeWidget::sigClicked, this, &ClassroomWndTitlebar::slotLocalRecordBtnClicked);

    buildRow();

    // Seeds the clock from the course data already held. Without this the label would have no text
    // and the timer would stand still until the first push for this course.
    PCourseManager *courses = PCourseManager::getInstance();
    const WYXHttp::PushCounterData timing = courses->getCurrentCourse()->getBaseInfo().toPushCounterData();
    if (courses->isCurrentCourse(timing.course_id)) {
        m_tickTimer->stop();
        applyTiming(timing);
        updateClassTime();
        m_tickTimer->start();
    }
}

// Lays out the row from left to right: count, time, title and copy button, then a stretch that
// pushes the remaining buttons to the right. Call it once, after all the widgets it adds exist.
void ClassroomWndTitlebar::buildRow()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(30);
    row->addWidget(m_studentCountIcon);
    row->addWidget(m_studentCountLabel);
    row->addWidget(m_classTimeLabel);
    updateClassTimeVisible(PUserManager::getInstance()->getLocalUser());
    row->addWidget(m_titleArea);
    row->addWidget(m_copyBtn);
    row->addStretch();
    row->addWidget(m_finishBtn);
    // The spacers before the finish and record buttons start with no width, so a hidden button
    // leaves no gap of its own. The layout owns them; the members are kept only to resize them
    // later.
    m_finishSpacer = new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addItem(m_finishSpacer);
    row->addWidget(m_networkLabel, 0, Qt::AlignVCenter);
    row->addSpacing(14);
    row->addWidget(m_penBtn);
    row->addSpacing(14);
    row->addWidget(m_deviceBtn, 0, Qt::AlignVCenter);
    m_recordSpacer = new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addItem(m_recordSpacer);
    row->addWidget(m_recordBtn, 0, Qt::AlignVCenter);
    // Keeps the right end free for the window buttons, which resizeEvent places by hand and the
    // layout knows nothing about.
    row->addSpacing(120);
}

// The clickable area is fixed to the text's preferred width, so it covers just the title and the
// copy button follows directly behind it.
void ClassroomWndTitlebar::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    m_titleLabel->adjustSize();
    m_titleArea->setFixedWidth(m_titleLabel->sizeHint().width());
}

void ClassroomWndTitlebar::setStudentCount(int count) { m_studentCountLabel->setText(QString::number(count)); }

// A teacher gets the record button, the finish button and the student count; an assistant gets the
// same without the finish button. Other roles see no change. Call it once the local role is known.
void ClassroomWndTitlebar::showRoleButtons()
{
    PUserManager *users = PUserManager::getInstance();
    const bool teacher = users->isLocalTeacher();
    const bool assistant = users->isLocalAssistant();
    if (teacher || assistant) {
        m_recordSpacer->changeSize(14, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_recordBtn->show();
    }
    if (teacher) {
        m_finishSpacer->changeSize(14, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_finishBtn->show();
    }
    if (teacher || assistant) {
        m_studentCountIcon->show();
        m_studentCountLabel->show();
    }
    // A layout does not notice changeSize on a spacer it already holds, so it must be invalidated
    // for the 14-pixel gaps to appear.
    if (layout())
        layout()->invalidate();
}

// Any value other than 0 counts as full screen.
void ClassroomWndTitlebar::setFullScreenState(int state)
{
    m_fullScreenState = state;
    if (state == 0) {
        // The event is posted, not sent, so it is handled from the event loop after this method
        // returns. It has to be on the heap, as Qt deletes posted events itself.
        m_fullScreenBtn->show();
        // The button was under the pointer when the window left full screen: drop its hover look.
        QCoreApplication::postEvent(m_fullScreenBtn, new QEvent(QEvent::Leave));
        m_leaveFullScreenBtn->hide();
    } else {
        m_fullScreenBtn->hide();
        m_leaveFullScreenBtn->show();
    }
}

// Idle has a normal and a hover picture, recording a single one. m_recordIcon holds the path of
// the picture without hover, for callers that ask which state is shown.
void ClassroomWndTitlebar::updateLocalRecordState(bool isRecording)
{
    LOG_INFO(QStringLiteral("isRecording=%1").arg(isRecording));
    if (isRecording) {
        m_recordIcon = QLatin1String(kRecordSelected);
        m_recordBtn->setImage(m_recordIcon);
    } else {
        m_recordIcon = QLatin1String(kRecordIdleNormal);
        m_recordBtn->setStatusImages(QLatin1String(kRecordIdleNormal), QLatin1String(kRecordIdleHover), QString(),
                                     QString());
    }
    m_recordBtn->update();
}

void ClassroomWndTitlebar::setPenConnected(bool connected)
{
    if (connected) {
        m_penBtn->setToolTip(text("IDS_PEN_CONNECTED"));
        m_penBtn->setIconPath(QStringLiteral(":/image_svg/btn_header_pen_connected_normal.svg"));
    } else {
        m_penBtn->setToolTip(text("IDS_PEN_NOT_CONNECTED"));
        m_penBtn->setIconPath(QStringLiteral(":/image_svg/btn_header_pen_disconnected_normal.svg"));
    }
    m_penBtn->update();
}

// Either value alone can lower the grade. For example loss 25 with rtt 100 is level 2, because 25
// reaches 20 although the delay is good; loss 10 with rtt 300 is level 3. The worse limits are
// tested first, so the order of the branches matters.
void ClassroomWndTitlebar::updateNetworkState(int loss, int rtt)
{
    // isHidden tells whether this label itself was hidden, even while the bar is not on screen
    // yet; isVisible would not.
    if (m_networkLabel->isHidden())
        m_networkLabel->show();
    int level = 1;
    const char *icon = ":/Image/Title/icon_internet_good.png";
    if (loss >= 80 || rtt >= 300) {
        level = 3;
        icon = ":/Image/Title/icon_internet_poor.png";
    } else if (loss >= 20 || rtt >= 150) {
        level = 2;
        icon = ":/Image/Title/icon_internet_general.png";
    }
    // The picture is loaded only when the grade changes, as reports can repeat it. The stored
    // level starts at 0, which no report yields, so the first call always loads one.
    if (level != m_networkLevel) {
        m_networkLevel = level;
        QPixmap pixmap(QString::fromLatin1(icon));
        // Two image pixels count as one logical pixel, so a 40-pixel picture fills the 20-pixel
        // label.
        pixmap.setDevicePixelRatio(2);
        m_networkLabel->setPixmap(pixmap);
    }
    // The tip is renewed on every call, as the numbers move within one grade. Loss becomes whole
    // percent by integer division: 25 shows as 2. The delay is filled in first, so it takes the
    // lowest-numbered place in the text.
    m_networkLabel->setToolTip(text("IDS_DELAY_LOSS_TIP").arg(rtt).arg(loss / 10));
}

// Sets the counter only; call updateClassTime afterwards to show it.
void ClassroomWndTitlebar::setClassSeconds(qint64 seconds) { m_classSeconds = int(seconds); }

// Hours appear only from one hour on: 125 seconds give "02:05", 3725 give "01:02:05". The width
// follows the number of parts, 18 pixels each plus 2, so 38 and 56 here, which keeps the row from
// shifting on each tick.
void ClassroomWndTitlebar::updateClassTime()
{
    // Only the displayed value is clamped. A negative counter stays negative and keeps counting
    // up, so the label shows 00:00 until the start is reached.
    const int s = qMax(0, m_classSeconds);
    QStringList parts;
    if (s / 3600 > 0)
        parts << twoDigits(s / 3600);
    parts << twoDigits(s % 3600 / 60) << twoDigits(s % 60);
    m_classTimeLabel->setText(parts.join(QLatin1Char(':')));
    m_classTimeLabel->setFixedWidth(18 * parts.size() + 2);
}

// The time shows only outside mode 1, outside a replay, and for a teacher, assistant or student. A
// null user hides it.
void ClassroomWndTitlebar::updateClassTimeVisible(QSharedPointer<PUser> user)
{
    const bool member = user && (user->isAssistant() || user->isStudent() || user->isTeacher());
    m_classTimeLabel->setVisible(m_mode != 1 && !PCourseManager::getInstance()->isCurrentCourseReplay() && member);
}

// Elapsed time is the server's clock minus the later of the two course times: with 1000, 900 and
// 940 the class is 60 seconds old. Using the server's clock keeps a wrong local clock out of the
// result.
void ClassroomWndTitlebar::applyTiming(const WYXHttp::PushCounterData &info)
{
    setClassSeconds(info.server_time - qMax(info.course_time, info.course_real_time));
}

void ClassroomWndTitlebar::onPushCounterDataChanged(WYXHttp::PushCounterData info)
{
    // Pushes for another course must not reset this clock.
    if (!PCourseManager::getInstance()->isCurrentCourse(info.course_id))
        return;
    // Restarting the timer puts the next tick a full second after the fresh value; otherwise a
    // tick already due could add a second at once.
    m_tickTimer->stop();
    applyTiming(info);
    updateClassTime();
    m_tickTimer->start();
}

void ClassroomWndTitlebar::onTimeout()
{
    ++m_classSeconds;
    updateClassTime();
}

// Puts the course name, and the invite code if the title holds one, on the clipboard as labelled
// lines. Both come from the displayed title, so the format written by the window and the offsets
// here must change together.
void ClassroomWndTitlebar::slotCopyCourseValue()
{
    const QString title = m_titleLabel->text();
    const QString inviteWord = text("IDS_INVITE_CODE");
    const QString nameWord = text("IDS_COURSE_NAME");
    // Searching for an empty word would match at index 0, so a missing translation is treated as
    // no invite code.
    const int i = inviteWord.isEmpty() ? -1 : title.indexOf(inviteWord);
    QString clip;
    if (i >= 0) {
        // The window writes "<name> 【<invite word>：<code>】": drop the blank before the bracket,
        // the word with its colon and the closing bracket.
        const QString name = title.left(qMax(0, i - 1));
        // Skips a word of three characters and its colon. With the word at 6 in a title of 15
        // characters, the code starts at 10 and takes four characters, leaving out the bracket at
        // 14. A title that ends too early gives an empty code.
        const int from = i + 4;
        const QString code = from < title.size() - 1 ? title.mid(from, title.size() - 1 - from) : QString();
        // Passing both values in one arg call fills the places in a single pass, so a "%1" or "%2"
        // inside a course name stays plain text.
        clip = QStringLiteral("%1\n%2")
                   .arg(QStringLiteral("%1:%2").arg(nameWord, name), QStringLiteral("%1:%2").arg(inviteWord, code));
    } else {
        clip = QStringLiteral("%1:%2").arg(nameWord, title);
    }
    QApplication::clipboard()->setText(clip);
    emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_COPIED_TO_CLIPBOARD,
                                                           QVariant(QString()));
}

// Asks twice before the class ends: the second box is opened from the first one's callback, and
// signal_finishClass leaves only from the second.
void ClassroomWndTitlebar::slotFinishClassClicked()
{
    QWidget *top = window();
    // The rectangle lies 5 pixels inside the window on each side: 1000 by 700 gives 990 by 690 at
    // (5, 5).
    const QRect mask(5, 5, top->width() - 10, top->height() - 10);
    // The button takes the focus on a click; with the focus kept, the space key would press it
    // again.
    m_finishBtn->clearFocus();
    // The bar may be destroyed while a box is open. The callbacks hold a QPointer, which turns
    // null then, and test it before touching a member.
    QPointer<ClassroomWndTitlebar> self(this);
    ShowCustomMsgBox(
        top, text("IDS_FINISH_CLASS"), text("IDS_FINISH_CLASS_TIP"),
        [self, top, mask] {
            if (!self)
                return;
            self->m_finishBtn->clearFocus();
            ShowCustomMsgBox(
                top, text("IDS_FINISH_CLASS"), text("IDS_FINISH_CLASS_TIP2"),
                [self] {
                    if (self)
                        emit self->signal_finishClass();
                },
                {}, 3, text("IDS_CONFIRM") + text("IDS_FINISH"), QString(), mask, QStringLiteral("FinishBtn"),
                QString(), true);
        },
        {}, 3, text("IDS_FINISH"), QString(), mask, QStringLiteral("FinishBtn"), QString(), true);
}

// Unlike the device and pen signals, this one carries screen coordinates.
void ClassroomWndTitlebar::slotLocalRecordBtnClicked()
{
    emit signal_localRecordClicked(m_recordBtn->mapToGlobal(QPoint(0, 0)), m_recordBtn->size());
}

void ClassroomWndTitlebar::mouseDoubleClickEvent(QMouseEvent *event)
{
    QFrame::mouseDoubleClickEvent(event);
    emit signal_maximizeClicked();
}

// Places the window buttons from the right edge inwards. With a width of 1000 and buttons 20 wide,
// close is at 965, full screen at 935 and minimize at 907. The two full screen buttons share one
// place, since only one of them is shown at a time.
void ClassroomWndTitlebar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w = width();
    const int closeW = m_closeBtn->width();
    const int fullW = m_fullScreenBtn->width();
    const int minW = m_minBtn->width();
    auto centredY = [this](QWidget *button) { return (height() - button->height()) / 2; };
    m_closeBtn->move(w - closeW - 15, centredY(m_closeBtn));
    m_fullScreenBtn->move(w - closeW - fullW - 25, centredY(m_fullScreenBtn));
    m_leaveFullScreenBtn->move(w - closeW - fullW - 25, centredY(m_leaveFullScreenBtn));
    m_minBtn->move(w - closeW - fullW - minW - 33, centredY(m_minBtn));
}

} // namespace KX
