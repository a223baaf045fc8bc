/*
 * Lays out the course's facts and fills them from the course's base info. The constructor builds
 * empty labels; setCourse() writes the texts and fits the widths to the part's current size.
 * Because that size may not be final when the course arrives, showEvent() runs setCourse() again
 * with the stored m_course. setUrgent() touches only colours, icons and style properties, which
 * setCourse() leaves alone, so the two can run in either order here.
 */
#include "courseinfoboxupper.h"

#include "elidedtextlabel.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "pcourse.h"
#include "puicontexthbutton.h"
#include "puutils.h"
#include "roundimglabel.h"
#include "timecalibrator.h"
#include "wyxlog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace KX {

namespace {

// Makes the style sheet look at the widget afresh. Setting a dynamic property alone does not
// re-evaluate the rules that select on it.
void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace

CourseInfoBoxUpper::CourseInfoBoxUpper(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseInfoBox_upper"));
    setFixedHeight(90);
    setMinimumWidth(MainWindowScalingSupport::courseInfoBoxWidth());

    auto makeNameLine = [this]() {
        auto *label = new QLabel(this);
        label->setFixedHeight(18);
        label->setMinimumWidth(305);
        // Both lines carry the same object name, so one style sheet rule covers them.
        label->setObjectName(QStringLiteral("CourseInfoBox_courseNameLabel"));
        return label;
    };
    m_nameLine1 = makeNameLine();
    m_nameLine2 = makeNameLine();

    m_photo = new RoundImgLabel(this);
    m_photo->setFixedSize(18, 18);
    // Half of the 18 px side, which rounds the square into a circle.
    m_photo->setRadius(9, 9);

    m_hostName = new ElidedTextLabel(this);
    m_hostName->setObjectName(QStringLiteral("CourseInfoBox_teacherNameLabel"));
    m_hostName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hostName->setFontPixelSize(13);

    m_duration = makeItem(QStringLiteral("://image_svg_invariable/icon_card_time.svg"));
    m_invitation = makeItem(QStringLiteral("://image_svg_invariable/icon_card_invitation.svg"));

    m_startTime = new QLabel(this);
    m_startTime->setObjectName(QStringLiteral("CourseInfoBox_time"));
    m_startTime->setFixedHeight(26);

    m_separator = new QLabel(this);
    m_separator->setFixedHeight(1);
    m_separator->setMinimumWidth(370);
    m_separator->setStyleSheet(QStringLiteral("background-color: #EEEEEE;"));

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(0);
    nameColumn->addWidget(m_nameLine1);
    nameColumn->addWidget(m_nameLine2);

    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(0);
    infoRow->addWidget(m_photo);
    infoRow->addSpacing(4);
    infoRow->addWidget(m_hostName);
    infoRow->addSpacing(8);
    infoRow->addWidget(m_duration);
    infoRow->addSpacing(8);
    infoRow->addWidget(m_invitation);
    // Takes up the spare width, so the items stay packed to the left.
    infoRow->addStretch();

    auto *leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 10, 0, 0);
    leftColumn->addLayout(nameColumn);
    leftColumn->addStretch();
    leftColumn->addLayout(infoRow);

    auto *timeColumn = new QVBoxLayout;
    timeColumn->setContentsMargins(0, 10, 0, 0);
    timeColumn->addWidget(m_startTime);
    timeColumn->addStretch();

    auto *topRow = new QHBoxLayout;
    topRow->addLayout(leftColumn);
    topRow->addLayout(timeColumn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->addLayout(topRow);
    layout->addSpacing(10);
    layout->addWidget(m_separator);
}

// Builds a display-only icon and text item. The fixed 70 px is a starting width; setCourse()
// widens the invitation item when its code needs more.
PUIconTextHButton *CourseInfoBoxUpper::makeItem(const QString &icon)
{
    auto *item = new PUIconTextHButton(7, QString(), icon);
    item->setParent(this);
    item->setFixedSize(70, 16);
    item->setHoverable(false);
    item->setClickable(false);
    // Mouse events pass through to the widget below, so a click on the item still counts as a
    // click on the card.
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    item->setTextColors(PUStatusColor(QStringLiteral("#666666")));
    QFont f = item->textFont();
    f.setPixelSize(13);
    item->setTextFont(f);
    return item;
}

int CourseInfoBoxUpper::scaledLength(int length) const
{
    // Before the first layout a child still has Qt's placeholder size.
    const int partWidth = qMax(width(), minimumWidth());
    return qRound(PUUtils::scaled(MainWindowScalingSupport::courseInfoBoxWidth(), partWidth, length));
}

void CourseInfoBoxUpper::setDurationSeconds(qint64 seconds)
{
    // Rounds up to whole minutes: 60 s gives 119 / 60 = 1, 61 s gives 120 / 60 = 2, and 0 stays 0.
    const qint64 minutes = (seconds + 59) / 60;
    m_duration->setText(QString::number(minutes)
                        + Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_MINUTE")));
}

void CourseInfoBoxUpper::setCourse(QSharedPointer<PCourse> course)
{
    // Stored even when null, which showEvent() relies on being harmless: a null course returns
    // below and leaves the labels as they were.
    m_course = course;
    if (!course)
        return;
    const WYXHttp::CourseBaseInfo info = course->getBaseInfo();

    // The break is measured with this font, so its 16 px has to agree with the size the name
    // labels are drawn in, or the first line is cut too early or too late.
    QFont nameFont = font();
    nameFont.setPixelSize(16);
    const QFontMetrics metrics(nameFont);
    const int available = scaledLength(305);
    const QString name = info.course_name;
    if (metrics.horizontalAdvance(name) > available) {
        // Finds the longest prefix that fits by adding one character at a time. If 20 characters
        // fit and 21 do not, fit stops at 20: the first line gets those 20 and the second line the
        // rest, elided. The break ignores word boundaries.
        int fit = 0;
        while (fit < name.size() && metrics.horizontalAdvance(name.left(fit + 1)) <= available)
            ++fit;
        m_nameLine1->setText(name.left(fit));
        m_nameLine2->setText(metrics.elidedText(name.mid(fit), Qt::ElideRight, 305));
        m_nameLine2->show();
    } else {
        m_nameLine1->setText(name);
        // A card can be filled more than once, so the second line left from a longer name has to
        // be hidden again.
        m_nameLine2->hide();
    }

    if (info.course_invitation_code.isEmpty()) {
        m_invitation->hide();
    } else {
        m_invitation->setText(info.course_invitation_code);
        // Seven-digit codes do not fit the item's 70 px: the code is never cut.
        const int needed = m_invitation->leftMargin() + m_invitation->iconSize().width() + m_invitation->spacing()
                           + QFontMetrics(m_invitation->textFont()).horizontalAdvance(info.course_invitation_code) + 2;
        // The item never gets narrower than 70: parts of 4 + 16 + 4 + 50 + 2 make 76 and win,
        // while a sum of 60 leaves it at 70.
        m_invitation->setFixedWidth(qMax(70, needed));
        m_invitation->show();
    }

    setDurationSeconds(info.course_duration);

    m_startTime->setText(TimeCalibrator::dateTimeFromSecs(info.course_time).toString(QStringLiteral("hh:mm")));
    m_startTime->setAlignment(Qt::AlignCenter);

    // The fixed width holds the label's place in the row, and the same value is passed as the
    // limit for the text.
    const int hostWidth = scaledLength(52);
    m_hostName->setFixedWidth(hostWidth);
    m_hostName->setMaxWidth(hostWidth);
    m_hostName->setFontPixelSize(13);
    m_hostName->setFullText(info.host_name);
}

void CourseInfoBoxUpper::showEvent(QShowEvent *event)
{
    // Asks for unhinted glyphs. The font is read back from the label, so its other attributes are
    // kept.
    QFont f = m_startTime->font();
    f.setHintingPreference(QFont::PreferNoHinting);
    m_startTime->setFont(f);
    // The name and host widths follow the shown size.
    setCourse(m_course);
    QFrame::showEvent(event);
}

void CourseInfoBoxUpper::setTeacherPhoto(const QString &path)
{
    // The base info serves the log line only; without a course the names are logged empty and the
    // photo is still set.
    WYXHttp::CourseBaseInfo info;
    if (m_course)
        info = m_course->getBaseInfo();
    LOG_DEBUG(QStringList({QStringLiteral("path=%1").arg(path),
                           QStringLiteral("m_info->getCourseBaseInfo().host_name=%1").arg(info.host_name),
                           QStringLiteral("m_info->getCourseBaseInfo().course_name=%1").arg(info.course_name)})
                  .join(QStringLiteral(",")));
    m_photo->setImageFile(path);
}

void CourseInfoBoxUpper::setUrgent()
{
    const PUStatusColor white(QStringLiteral("#FFFFFF"));
    m_duration->setTextColors(white);
    m_invitation->setTextColors(white);
    m_invitation->setIconPath(QStringLiteral("://image_svg_invariable/icon_card_invitation_white.svg"));
    m_duration->setIconPath(QStringLiteral("://image_svg_invariable/icon_card_time_white.svg"));
    for (QWidget *w : {static_cast<QWidget *>(m_startTime), static_cast<QWidget *>(m_nameLine1),
                       static_cast<QWidget *>(m_nameLine2), static_cast<QWidget *>(m_hostName)}) {
        // The property comes before the repolish, which is what reads it.
        w->setProperty("urgent", true);
        repolish(w);
    }
    // Qt reads eight digits as alpha first: 66 is 102 of 255, so the line is white at 40 percent.
    m_separator->setStyleSheet(QStringLiteral("background-color: #66FFFFFF;"));
    setProperty("urgent", true);
    repolish(this);
    update();
}

} // namespace KX
