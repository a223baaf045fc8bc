/*
 * Builds the course roster page and links its controls to the model, the proxy and the table. Rows
 * run from the table model through the sort and filter proxy to the view; the search box and the
 * column filters change only the proxy, while a refresh goes to the model. The end of a load is
 * reported by PCourseUserManager and decides whether the table or the fail panel is visible. The
 * current course supplies the id label and decides whether column 0 is shown. buildForm() has to
 * run before the rest of the constructor, which fills the widgets it creates.
 */
#include "pclassuserlistwidget.h"

#include "customeditbox.h"
#include "filtergrouplistwidget.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "pclassuserlisttablemodel.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "psignalmiddleware.h"
#include "psortfilterproxymodel.h"
#include "ptablehheaderview.h"
#include "ptableview.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looked up at the time of the call, so a label filled in the constructor keeps the language that
// was active then.
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
// The layout that receives a spacer through addSpacerItem() takes ownership of it, so these bare
// allocations need no delete.
QSpacerItem *fixedSpace(int w, int h) { return new QSpacerItem(w, h, QSizePolicy::Fixed, QSizePolicy::Minimum); }
QSpacerItem *stretchSpace(int w, int h) { return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum); }
const int kAlignLeftCentre = int(Qt::AlignLeft | Qt::AlignVCenter);
} // namespace

PClassUserListWidget::PClassUserListWidget(QWidget *parent) : QWidget(parent)
{
    // Starts without a parent and gets one when it is added to m_verticalLayout below; the model
    // and the proxy are children of this widget from the start.
    m_tableView = new PTableView;
    m_model = new PClassUserListTableModel(this);
    m_proxyModel = new PSortFilterProxyModel(this);
    // A QWidget subclass paints a style sheet background only with this attribute, and the
    // background rule set further down relies on it.
    setAttribute(Qt::WA_StyledBackground);
    buildForm();

    m_labelCourseKey->setText(QStringLiteral("%1:").arg(ids("IDS_COURSE_ID")));
    m_labelOnlineAndAllKey->setText(QStringLiteral("%1/%2:").arg(ids("IDS_ONLINE"), ids("IDS_TOTAL_STUDENT")));
    m_labelOnlineAndAllValue->setText(QString());
    m_labelCourseKey->setObjectName(QStringLiteral("UserListKey"));
    m_labelOnlineAndAllKey->setObjectName(QStringLiteral("UserListKey"));
    m_labelCourseValue->setObjectName(QStringLiteral("UserListValue"));
    m_labelOnlineAndAllValue->setObjectName(QStringLiteral("UserListValue"));
    // The id selector ties the background to this widget alone, so the children are not painted by
    // it. The id must stay equal to the object name set in buildForm().
    setStyleSheet(QStringLiteral("#PClassUserListWidget{background:%1;}").arg(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));

    m_searchEdit = new KX::CustomEditBox(m_widgetSearch);
    m_searchEdit->setAttribute(Qt::WA_StyledBackground);
    m_searchEdit->setPlaceholderText(ids("IDS_SEARCH_STUDENT_NAME"));
    m_vLayoutSearch->addWidget(m_searchEdit);
    m_widgetSearch->setFixedSize(180, 28);
    connect(m_searchEdit, &KX::CustomEditBox::signal_textEdited, this, &PClassUserListWidget::onSearchName);

    m_btnRefresh->setText(QString());
    m_btnRefresh->setCursor(Qt::PointingHandCursor);
    // arg(24) binds to the first literal only and replaces each %1 in it, which pins the minimum
    // and maximum size to 24px. The hover and pressed rules are appended afterwards and hold no
    // place marker.
    m_btnRefresh->setStyleSheet(
        QStringLiteral("QPushButton{border: none;  min-width: %1px; min-height:%1px; max-width: %1px; max-height:%1px;"
                       "border-image: url(:/image_svg/btn_userlist_refresh_normal.svg);}")
            .arg(24)
        + QStringLiteral("QPushButton:hover{border-image: url(:/image_svg/btn_userlist_refresh_hover.svg);}")
        + QStringLiteral("QPushButton:pressed{border-image: url(:/image_svg/btn_userlist_refresh_pressed.svg);}"));
    m_btnRefresh->setToolTip(ids("IDS_REFRESH_TOOLTIP"));
    connect(m_btnRefresh, &QPushButton::clicked, this, &PClassUserListWidget::onResfreshBtnClicked);

    m_tableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setObjectName(QStringLiteral("UserListViewTable"));
    m_verticalLayout->addWidget(m_tableView);
    // Shares the area under the header with the table. A layout gives a hidden widget no space, so
    // whichever of the two is visible fills it.
    m_failPanel = new KX::LoadFailPanel(this);
    m_failPanel->hide();
    m_verticalLayout->addWidget(m_failPanel);
    connect(m_failPanel, &KX::LoadFailPanel::signal_reload, this, &PClassUserListWidget::onResfreshBtnClicked);
    // The result comes from the manager and not from the model, so a load started elsewhere also
    // switches between table and panel.
    connect(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished, this,
            &PClassUserListWidget::onStudentsLoaded);
    m_tableView->setAutoColumnWidth(true);
    m_tableView->setHeaderAlignment(kAlignLeftCentre);
    m_tableView->setItemAlignment(kAlignLeftCentre);
    m_tableView->setHeaderIconOffset(-12);
    m_tableView->setItemLeftMargin(20);
    m_tableView->verticalHeader()->setDefaultSectionSize(42);
    m_tableView->horizontalHeader()->setFixedHeight(30);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setPalette(QPalette(QColor(PUEngine::getThemeColor(QStringLiteral("#F9F9F9")))));

    // Connected before the first refresh, which waits for showEvent(), so the counts of that load
    // reach the label.
    connect(m_model, &PClassUserListTableModel::sigNumberChanged, this, &PClassUserListWidget::onNumberChanged);
    m_proxyModel->setSourceModel(m_model);
    // Column 1 is the one the search box matches; onSearchName() later changes only the pattern
    // and the case rule.
    m_proxyModel->setFilterKeyColumn(1);
    m_tableView->setModel(m_proxyModel);
    m_proxyModel->sort(0, Qt::AscendingOrder);
    // hiddenColumns() returns an empty list, so this loop hides nothing as it stands. The group
    // column is handled apart, in updateGroup().
    for (int column : m_model->hiddenColumns())
        m_tableView->setColumnHidden(column, true);
    connect(m_tableView, &PTableView::sigSectionClicked, this, &PClassUserListWidget::onSectionClicked);

    PCourseManager *courses = PCourseManager::getInstance();
    // Called by hand once, as the signal reports later changes only. It has to follow setModel(),
    // because it ends in updateGroup(), which hides a column of the view.
    onCurrentCourseChanged(courses->getCurrentCourse());
    connect(courses, &PCourseManager::sigCurrentCourseChanged, this, &PClassUserListWidget::onCurrentCourseChanged);

    m_btnCourseCopy->setImage(PUEngine::getSkinPath(QStringLiteral(":/image_svg/btn_header_copy_normal.svg")));
    PUEngine::setObjectNameAndRepolish(m_btnCourseCopy, QStringLiteral("CourseInfoCopyBtn"));
    m_btnCourseCopy->setMouseTracking(true);
    m_btnCourseCopy->setFixedSize(20, 20);
    // Both are drawn by their state pictures, not as framed boxes of the style.
    m_btnCourseCopy->setStyleSheetPainted(false);
    m_btnCourseValue->setStyleSheetPainted(false);
    m_btnCourseCopy->setCursor(Qt::PointingHandCursor);
    connect(m_btnCourseCopy, &PUClickeWidget::sigClicked, this, &PClassUserListWidget::copyCourseId);
    connect(m_btnCourseValue, &PUClickeWidget::sigClicked, this, &PClassUserListWidget::copyCourseId);
}

// Creates the bare frame: a header strip with two rows, and the main layout to which the
// constructor later adds the table and the fail panel. Texts, most styling and the signal
// connections follow in the constructor.
void PClassUserListWidget::buildForm()
{
    setObjectName(QStringLiteral("PClassUserListWidget"));
    resize(655, 347);
    setWindowTitle(QStringLiteral("Form"));
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_widget2 = new QWidget(this);
    m_widget2->setObjectName(QStringLiteral("widget_2"));
    // Room for both rows: a minimum of 40 from the course label, 40 from the spare widget and the
    // bottom margin of 7 make 87, which leaves 3 for the expanding spacer at the end.
    m_widget2->setFixedHeight(90);
    m_verticalLayout->addWidget(m_widget2);
    auto *area = new QVBoxLayout(m_widget2);
    area->setObjectName(QStringLiteral("verticalLayout_2"));
    area->setSpacing(0);
    area->setContentsMargins(20, 0, 17, 7);

    auto *row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    row1->setSpacing(0);
    m_labelCourseKey = new QLabel(m_widget2);
    m_labelCourseKey->setMinimumHeight(40);
    row1->addWidget(m_labelCourseKey);
    row1->addSpacerItem(fixedSpace(5, 2));
    m_btnCourseValue = new PUClickeWidget(m_widget2);
    m_btnCourseValue->setObjectName(QStringLiteral("btn_course_value"));
    // The label lies inside the clickable widget. A plain text QLabel passes mouse presses on to
    // its parent, so a click on the number itself can trigger the copy.
    auto *valueLayout = new QVBoxLayout(m_btnCourseValue);
    valueLayout->setObjectName(QStringLiteral("verticalLayout_6"));
    valueLayout->setSpacing(0);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    m_labelCourseValue = new QLabel(m_btnCourseValue);
    valueLayout->addWidget(m_labelCourseValue);
    row1->addWidget(m_btnCourseValue);
    row1->addSpacerItem(fixedSpace(8, 20));
    auto *copyArea = new QWidget(m_widget2);
    copyArea->setObjectName(QStringLiteral("widget_copy"));
    auto *copyLayout = new QVBoxLayout(copyArea);
    copyLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    copyLayout->setContentsMargins(0, 0, 0, 0);
    // This expanding spacer and its twin below the button share the spare height equally, which
    // keeps the small icon vertically centred in the row.
    copyLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_btnCourseCopy = new PUClickeWidget(copyArea);
    m_btnCourseCopy->setObjectName(QStringLiteral("btn_course_copy"));
    copyLayout->addWidget(m_btnCourseCopy);
    copyLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row1->addWidget(copyArea);
    row1->addSpacerItem(stretchSpace(13, 2));
    m_widgetSearch = new QWidget(m_widget2);
    m_widgetSearch->setObjectName(QStringLiteral("widget_search"));
    m_widgetSearch->setMinimumWidth(180);
    auto *searchOuter = new QVBoxLayout(m_widgetSearch);
    searchOuter->setObjectName(QStringLiteral("verticalLayout_4"));
    searchOuter->setSpacing(0);
    searchOuter->setContentsMargins(0, 0, 0, 0);
    // Left empty here; the constructor puts the search box into it.
    m_vLayoutSearch = new QVBoxLayout;
    m_vLayoutSearch->setObjectName(QStringLiteral("vLayoutSearch"));
    searchOuter->addLayout(m_vLayoutSearch);
    row1->addWidget(m_widgetSearch);
    row1->addSpacerItem(fixedSpace(3, 20));
    area->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    row2->setSpacing(0);
    m_labelOnlineAndAllKey = new QLabel(m_widget2);
    row2->addWidget(m_labelOnlineAndAllKey);
    row2->addSpacerItem(fixedSpace(5, 2));
    m_labelOnlineAndAllValue = new QLabel(m_widget2);
    row2->addWidget(m_labelOnlineAndAllValue);
    row2->addSpacerItem(stretchSpace(40, 20));
    // Has no content, but its minimum height of 40 keeps the second row as tall as the first,
    // where the refresh button alone would need only 24.
    auto *spare = new QWidget(m_widget2);
    spare->setObjectName(QStringLiteral("widget"));
    spare->setMinimumSize(66, 40);
    row2->addWidget(spare);
    m_btnRefresh = new QPushButton(m_widget2);
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_btnRefresh->setFixedWidth(24);
    m_btnRefresh->setIconSize(QSize(24, 24));
    row2->addWidget(m_btnRefresh);
    area->addLayout(row2);
    area->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Puts the caption and the number on two lines, so a caption "ID:" with the value 1234 gives
// "ID:", a line break and 1234. Both texts go into one arg() call, so a percent sign in the first
// is not taken for a place marker. The middleware signal then announces the copy to the rest of
// the program.
void PClassUserListWidget::copyCourseId()
{
    QApplication::clipboard()->setText(QStringLiteral("%1\n%2").arg(m_labelCourseKey->text(), m_labelCourseValue->text()));
    emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_COPIED_TO_CLIPBOARD, QString());
}

// Shared by the refresh button, the fail panel's reload and showEvent(). While the model reports a
// running request the call does nothing, so quick repeated clicks do not stack up loads.
void PClassUserListWidget::onResfreshBtnClicked()
{
    WYX_AUTO_TIMER();
    if (!m_model->isRequesting())
        m_model->refreshData();
}

// Both widgets follow the same flag in opposite ways, so after a finished load exactly one of them
// is set visible.
void PClassUserListWidget::onStudentsLoaded(bool ok)
{
    // A failed load says so and offers another, instead of an empty or stale table.
    m_failPanel->setVisible(!ok);
    m_tableView->setVisible(ok);
}

// Opens the value filter for columns 0 and 3 only; a click on another header is logged and
// dropped. With no values in the column there is nothing to choose from, so no popup appears.
void PClassUserListWidget::onSectionClicked(int logicalIndex)
{
    LOG_INFO(QStringLiteral("logicalIndex=%1").arg(logicalIndex));
    if (logicalIndex != 0 && logicalIndex != 3)
        return;
    const QList<WYXFilter::Data> values = m_proxyModel->columnValues(logicalIndex);
    if (values.isEmpty())
        return;
    // reset() deletes the popup of an earlier click, so at most one exists. onSelectFinished()
    // leaves the pointer alone, which means the popup is not destroyed while it is still emitting
    // its signal.
    m_filterWidget.reset(new KX::FilterGroupListWidget(values, this));
    // Set slightly off the pointer: a cursor at (400, 300) gives (405, 310).
    m_filterWidget->move(QCursor::pos() + QPoint(5, 10));
    // The column number travels with the popup as its id, and onSelectFinished() reads it back to
    // know which column to filter.
    m_filterWidget->setId(logicalIndex);
    connect(m_filterWidget.data(), &KX::FilterGroupListWidget::sigSelectFinished, this,
            &PClassUserListWidget::onSelectFinished);
    m_filterWidget->show();
}

// Reduces the popup's entries to the values that are ticked and hands them to the proxy for that
// column. Three entries with the first and last ticked give a list of two values.
void PClassUserListWidget::onSelectFinished(QVariant id, QList<WYXFilter::Data> itemDatas)
{
    const int section = id.toInt();
    LOG_INFO(QStringLiteral("section=%1").arg(section));
    QList<QVariant> values;
    for (const WYXFilter::Data &item : qAsConst(itemDatas)) {
        if (item.checked)
            values << item.value;
    }
    m_proxyModel->doFilter(section, values, true);
    // Comes after doFilter(), so the header section is updated when the proxy already has its new
    // filter.
    m_tableView->updateHeaderSection(section);
}

void PClassUserListWidget::onSearchName()
{
    const QString text = m_searchEdit->text();
    LOG_INFO(QStringLiteral("text=%1").arg(text));
    m_proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A fixed string is matched literally, so a typed dot or bracket has no pattern meaning. An
    // empty text is an empty pattern, which excludes no row by name.
    m_proxyModel->setFilterFixedString(text);
}

// The chained arg() calls fill the lowest marker first: 3 online of 25 becomes "3/25".
void PClassUserListWidget::onNumberChanged(int onlineCount, int total)
{
    LOG_INFO(QStringLiteral("onlineCount=%1").arg(onlineCount) + QStringLiteral(",") + QStringLiteral("total=%1").arg(total));
    m_labelOnlineAndAllValue->setText(QStringLiteral("%1/%2").arg(onlineCount).arg(total));
}

// Also runs with a null course, which clears the id label and, through updateGroup(), hides the
// group column.
void PClassUserListWidget::onCurrentCourseChanged(QSharedPointer<PCourse> courseObj)
{
    QString courseId;
    if (courseObj) {
        // The same course can be announced more than once; UniqueConnection keeps its signal from
        // reaching the slot twice. Connections to earlier courses stay, which does no harm to the
        // result because updateGroup() asks for the current course itself.
        connect(courseObj.data(), &PCourse::sigDataChagned, this, &PClassUserListWidget::onCourseDataChagned,
                Qt::UniqueConnection);
        courseId = courseObj->getBaseInfo().course_id;
    }
    m_labelCourseValue->setText(courseId);
    // Wide enough for the whole number in the style sheet's font.
    m_labelCourseValue->ensurePolished();
    // The metrics are right only after ensurePolished() has applied the style sheet's font. A
    // number 70 pixels wide gets a minimum width of 72.
    m_labelCourseValue->setMinimumWidth(m_labelCourseValue->fontMetrics().horizontalAdvance(courseId) + 2);
    LOG_INFO(QStringLiteral("PCourse") + QStringLiteral(":") + QStringLiteral("courseId=%1").arg(courseId));
    updateGroup();
}

// Type 0 alone leads to a new look at the group column; other types are just logged.
void PClassUserListWidget::onCourseDataChagned(int type)
{
    LOG_INFO(QStringLiteral("type=%1").arg(type));
    if (type == 0)
        updateGroup();
}

// Shows column 0 only if there is a current course and it is a group course. It reads the course
// afresh from the manager, so callers need not pass one.
void PClassUserListWidget::updateGroup()
{
    WYX_AUTO_TIMER();
    const QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
    const bool hidden = !(course && course->getInfo().isGroupCourse());
    m_tableView->setColumnHidden(0, hidden);
    LOG_INFO(QStringLiteral("hidden=%1").arg(hidden ? QStringLiteral("true") : QStringLiteral("false")));
}

// Loads the roster on the first show and on the first show after each hide, since hideEvent() sets
// the flag again. Clearing the flag before the refresh means a further show event without a hide
// between does not load again.
void PClassUserListWidget::showEvent(QShowEvent *event)
{
    LOG_INFO(QStringLiteral("m_firstShow=%1").arg(m_firstShow ? QStringLiteral("true") : QStringLiteral("false")));
    QWidget::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        onResfreshBtnClicked();
    }
}

// Arms the next show, so that coming back to the page fetches the roster anew.
void PClassUserListWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    LOG_INFO(QStringLiteral("m_firstShow=%1").arg(m_firstShow ? QStringLiteral("true") : QStringLiteral("false")));
    m_firstShow = true;
}
