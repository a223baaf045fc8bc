/*
 * Shows one course's main file on a clickable item and, once the card is urgent, an enter button
 * beside it. setCourse() works out whether the logged-in user hosts the course and passes that
 * with the file path to setCourseware(), which picks icon, text, colour and clickability.
 * setUrgent() then recolours the result, so it has to run after setCourse(). Clicks leave as
 * signals; nothing here changes the course.
 */
#include "courseinfoboxbottom.h"

#include "coursewaretype.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "pcourse.h"
#include "ploginmanager.h"
#include "puicontexthbutton.h"
#include "puutils.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStyle>

namespace KX {

namespace {

const char *const kAddIcon = ":/image_svg/btn_card_courseware_add_normal.svg";
const char *const kAddWhiteIcon = ":/image_svg/btn_card_courseware_add_white_normal.svg";

// An empty result means there is no icon for the type; the caller then leaves the current one in
// place.
QString typeIcon(int type)
{
    switch (type) {
    case 2: return QStringLiteral("://image_svg_invariable/icon_document_pdf.svg");
    case 3: return QStringLiteral("://image_svg_invariable/icon_document_word.svg");
    case 4: return QStringLiteral("://image_svg_invariable/icon_document_ppt.svg");
    case 5: return QStringLiteral("://image_svg_invariable/icon_document_audio.svg");
    case 6: return QStringLiteral("://image_svg_invariable/icon_document_video.svg");
    default: return QString();
    }
}

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

} // namespace

CourseInfoBoxBottom::CourseInfoBoxBottom(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseInfoBox_btm"));
    setFixedHeight(40);
    setMinimumWidth(MainWindowScalingSupport::courseInfoBoxWidth());

    m_courseware = new PUIconTextHButton(7, QString(), QLatin1String(kAddIcon));
    m_courseware->setParent(this);
    // onItemClicked() tells the two buttons apart by these ids, 0 here and 1 for enter.
    m_courseware->setId(0);
    m_courseware->setMinimumWidth(305);
    m_courseware->setCursor(Qt::PointingHandCursor);
    m_courseware->setClickable(false);
    QFont f = m_courseware->textFont();
    f.setPixelSize(13);
    m_courseware->setTextFont(f);

    m_enter = new PUIconTextHButton(4, ids("IDS_ENTERCASS"), QString());
    m_enter->setParent(this);
    m_enter->setId(1);
    m_enter->setCursor(Qt::PointingHandCursor);
    m_enter->setFixedSize(56, 24);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(20, 0, 20, 0);
    m_layout->addWidget(m_courseware);
    m_layout->addStretch(1);
    m_layout->addWidget(m_enter);
    m_courseware->hide();
    m_enter->hide();

    connect(m_courseware, &PUClickedWidget::sigClicked, this, &CourseInfoBoxBottom::onItemClicked);
    connect(m_enter, &PUClickedWidget::sigClicked, this, &CourseInfoBoxBottom::onItemClicked);
}

int CourseInfoBoxBottom::scaledLength(int length) const
{
    // Never less than the minimum, so a length asked for before the first layout is not worked out
    // from a smaller width.
    const int partWidth = qMax(width(), minimumWidth());
    return qRound(PUUtils::scaled(MainWindowScalingSupport::courseInfoBoxWidth(), partWidth, length));
}

void CourseInfoBoxBottom::onItemClicked(PUClickedWidget::ID id)
{
    if (id.id == 0)
        emit addCoursewarClicked();
    else if (id.id == 1)
        emit sigEnterBtnClicked();
}

void CourseInfoBoxBottom::setCourse(QSharedPointer<PCourse> course)
{
    if (!course)
        return;
    // The constructor's 305 scaled to the current width. The item stays hidden until there is a
    // course to describe.
    m_courseware->setFixedWidth(scaledLength(305));
    m_courseware->show();
    const bool notHost = PLoginManager::getInstance()->getInfo().phone != course->getBaseInfo().host_phone;
    setCourseware(course->getCoursewareInfo().file_path, notHost);
}

void CourseInfoBoxBottom::setCourseware(const QString &filePath, bool notHost)
{
    if (!filePath.isEmpty()) {
        // Only the last suffix counts: "a.b.pdf" is looked up as "pdf".
        const QString icon = typeIcon(GetCoursewareTypeFromFile(QFileInfo(filePath).suffix()));
        if (!icon.isEmpty()) {
            m_courseware->setIconPath(icon);
            m_iconPath = icon;
        }
        const QString name = QFileInfo(filePath).fileName() + QStringLiteral(" >");
        // Cutting in the middle keeps the start of the name and its suffix readable. The limit of
        // 287 is 18 less than the item's 305, both before scaling, which leaves room beside the
        // text.
        m_courseware->setText(QFontMetrics(font()).elidedText(name, Qt::ElideMiddle, scaledLength(287)));
        if (notHost)
            m_courseware->setCursor(Qt::ArrowCursor);
        m_courseware->setTextColors(PUStatusColor(notHost ? QStringLiteral("#999999") : QStringLiteral("#666666")));
        m_courseware->setClickable(!notHost);
    } else if (notHost) {
        m_courseware->setIconPath(QString());
        m_courseware->setCursor(Qt::ArrowCursor);
        m_courseware->setTextColors(PUStatusColor(QStringLiteral("#999999")));
        m_courseware->setClickable(false);
        m_courseware->setText(ids("IDS_NO_CW"));
    } else {
        // setUrgent() may have run already, so the add icon follows m_urgent here too.
        m_courseware->setIconPath(QLatin1String(m_urgent ? kAddWhiteIcon : kAddIcon));
        m_courseware->setTextColors(PUStatusColor(QStringLiteral("#03B5AD")));
        m_courseware->setClickable(true);
        m_courseware->setText(ids("IDS_ADD_CW"));
    }
    // Kept for setUrgent(), which must not put an add icon on the card of a user who cannot add.
    m_notHost = notHost;
}

void CourseInfoBoxBottom::setUrgent()
{
    m_urgent = true;
    m_enter->show();
    m_courseware->setTextColors(PUStatusColor(QStringLiteral("#FFFFFF")));
    // Only the add offer changes its icon: m_iconPath is filled once a file of a known type has
    // been shown, and that icon stays.
    if (!m_notHost && m_iconPath.isEmpty())
        m_courseware->setIconPath(QLatin1String(kAddWhiteIcon));
    // Style sheet rules that test a property are matched again on a repolish, so the property is
    // set first.
    setProperty("urgent", true);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

} // namespace KX
