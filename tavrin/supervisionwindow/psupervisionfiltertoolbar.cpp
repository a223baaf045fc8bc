/*
 * Turns the selectors and the search box into one filter record and sends it when it changes. Each
 * handler compares its new value with m_filterData, stores it and goes through emitFilterData, so
 * repeated input sends nothing. setFilterInfo loads an organisation's configuration, puts the
 * controls back to their defaults and sends the reset record if it differs. The department comes
 * from a separate pop-up, rebuilt with each configuration, which an event filter opens from the
 * department box. The organisation is outside the record and has its own signal.
 */
#include "psupervisionfiltertoolbar.h"

#include "customeditbox.h"
#include "customlineedit.h"
#include "klocale.h"
#include "pcombobox.h"
#include "pselectdepartmentwidget.h"
#include "puutils.h"
#include "supervisionstyle.h"
#include "wyxlog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 15;
constexpr int kLabelGap = 6;

QString text(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PSupervisionFilterToolbar::PSupervisionFilterToolbar(QWidget *parent) : QWidget(parent)
{
    // The filter data may cross to receivers on queued connections.
    qRegisterMetaType<KX::SupervisionFilteredData::Data>("KX::SupervisionFilteredData::Data");
    buildForm();

    m_labelDept->setText(text("IDS_DEPT"));
    m_labelGrade->setText(text("IDS_GRADE"));
    m_labelOrg->setText(text("IDS_ORG"));
    m_labelSubject->setText(text("IDS_SUBJECT"));
    m_labelTeacher->setText(text("IDS_MAIN_SPEAKER"));

    m_searchBox->setPlaceholderText(QStringLiteral("%1/%2").arg(text("IDS_NAME"), text("IDS_PHONE_NUM")));
    m_searchBox->setAttribute(Qt::WA_StyledBackground);
    m_searchBox->setEditObjectName(QStringLiteral("PSupervisionFilterToolbarSearchLineEdit"));
    m_searchBox->setFixedWidth(160);
    connect(m_searchBox, &KX::CustomEditBox::signal_textEdited, this, &PSupervisionFilterToolbar::onSearchTextChagned);
    connect(m_searchBox, &KX::CustomEditBox::signal_search, this, &PSupervisionFilterToolbar::onSearchNeeded);

    // The filter takes the mouse release on this box and opens the department picker in place of a
    // list.
    m_comboBoxDept->installEventFilter(this);
    connect(m_comboBoxGrade, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PSupervisionFilterToolbar::onGradeIndexChanged);
    connect(m_comboBoxSubject, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PSupervisionFilterToolbar::onSubjectIndexChanged);
    connect(m_comboBoxOrg, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PSupervisionFilterToolbar::onOrgIndexChanged);
}

// The picker is a parentless pop-up: it goes with the bar.
PSupervisionFilterToolbar::~PSupervisionFilterToolbar() { delete m_picker.data(); }

PComboBox *PSupervisionFilterToolbar::newSelector()
{
    auto *box = new PComboBox(this);
    box->setObjectName(QStringLiteral("PComboBoxV2"));
    box->setMinimumSize(160, 32);
    box->setMaximumWidth(160);
    auto *list = new QListView(box);
    list->setObjectName(QStringLiteral("comboBoxListViewV2"));
    box->setView(list);
    return box;
}

void PSupervisionFilterToolbar::fitToContent()
{
    // Placed by position, the bar is not sized by a layout: narrower than its row, its fixed
    // gaps give way and each caption runs into the selector before it.
    m_layout->activate();
    // A caption and its control take 30 + 6 + 160 = 196. Subject, grade and search alone need 3 *
    // 196 + 2 * 15 = 618, plus the 40 of the trailing spacer: 658. With organisation and
    // department shown the hint is 5 * 196 + 4 * 15 + 40 = 1080, cut to the maximum of 1050; the
    // trailing spacer can shrink, so the 1040 of the pairs still fit.
    const int wanted = qBound(minimumWidth(), m_layout->sizeHint().width(), maximumWidth());
    if (width() != wanted)
        resize(wanted, height());
}

QLabel *PSupervisionFilterToolbar::newLabel(const char *objectName)
{
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFixedWidth(30);
    return label;
}

QSpacerItem *PSupervisionFilterToolbar::addSpacer(int width)
{
    auto *spacer = new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->addItem(spacer);
    return spacer;
}

void PSupervisionFilterToolbar::buildForm()
{
    setObjectName(QStringLiteral("PSupervisionFilterToolbar"));
    resize(877, 38);
    setMinimumWidth(630);
    setMaximumWidth(1050);
    setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF;font-size:14px;}") + KX::supervisionStyleSheet());

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_labelSubject = newLabel("labelSubject");
    m_comboBoxSubject = newSelector();
    m_labelGrade = newLabel("labelGrade");
    m_comboBoxGrade = newSelector();
    m_labelOrg = newLabel("labelOrg");
    m_comboBoxOrg = newSelector();
    m_labelDept = newLabel("labelDept");
    m_comboBoxDept = newSelector();
    m_labelTeacher = newLabel("labelTeacher");

    m_widgetSearch = new QWidget(this);
    m_widgetSearch->setObjectName(QStringLiteral("widget_search"));
    m_widgetSearch->setAttribute(Qt::WA_StyledBackground);
    m_widgetSearch->setFixedWidth(160);
    m_widgetSearch->setMinimumHeight(32);
    auto *vLayoutSearch = new QVBoxLayout(m_widgetSearch);
    vLayoutSearch->setObjectName(QStringLiteral("vLayoutSearch"));
    vLayoutSearch->setContentsMargins(0, 0, 0, 0);
    vLayoutSearch->setSpacing(0);
    m_searchBox = new KX::CustomEditBox(nullptr);
    vLayoutSearch->addWidget(m_searchBox);

    m_layout->addWidget(m_labelSubject);
    addSpacer(kLabelGap);
    m_layout->addWidget(m_comboBoxSubject);
    addSpacer(kGap);
    m_layout->addWidget(m_labelGrade);
    addSpacer(kLabelGap);
    m_layout->addWidget(m_comboBoxGrade);
    m_spacerBeforeOrg = addSpacer(kGap);
    m_layout->addWidget(m_labelOrg);
    m_spacerOrg = addSpacer(kLabelGap);
    m_layout->addWidget(m_comboBoxOrg);
    m_spacerBeforeDept = addSpacer(kGap);
    m_layout->addWidget(m_labelDept);
    m_spacerDept = addSpacer(kLabelGap);
    m_layout->addWidget(m_comboBoxDept);
    addSpacer(kGap);
    m_layout->addWidget(m_labelTeacher);
    addSpacer(kLabelGap);
    m_layout->addWidget(m_widgetSearch);
    // Takes the width left over, so the pairs stay packed at the left.
    m_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Nothing to choose from before the first configuration.
    showPair(m_labelOrg, m_comboBoxOrg, m_spacerBeforeOrg, m_spacerOrg, false);
    showPair(m_labelDept, m_comboBoxDept, m_spacerBeforeDept, m_spacerDept, false);
}

void PSupervisionFilterToolbar::showPair(QLabel *label, PComboBox *box, QSpacerItem *before, QSpacerItem *between,
                                         bool shown)
{
    label->setVisible(shown);
    box->setVisible(shown);
    // Hidden widgets take no room in a layout, but spacers do, so both gaps shrink to 0 with the
    // pair. Qt applies changeSize only once the layout is invalidated.
    before->changeSize(shown ? kGap : 0, shown ? 20 : 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    between->changeSize(shown ? kLabelGap : 0, shown ? 20 : 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->invalidate();
}

void PSupervisionFilterToolbar::setFilterInfo(const WYXHttp::RspOrgConfig &config)
{
    // Filling an empty combo box moves its current index from -1 to 0 and would fire the change
    // handler. With the signals blocked, loading a configuration is not taken for the user
    // choosing another organisation, and the same goes for subject and grade below.
    QSignalBlocker orgBlock(m_comboBoxOrg);
    {
        QSignalBlocker block(m_comboBoxSubject);
        m_comboBoxSubject->clear();
        // Item data 0 equals the default subject_id of the filter record, so this entry sets no
        // limit in the sense of matchesEverything().
        m_comboBoxSubject->addItem(text("IDS_ALL_SUBJECT"), 0);
        for (const WYXHttp::SubjectInfo &s : config.subject_list)
            m_comboBoxSubject->addItem(s.subject_name, s.subject_id);
    }
    {
        QSignalBlocker block(m_comboBoxGrade);
        m_comboBoxGrade->clear();
        m_comboBoxGrade->addItem(text("IDS_ALL_GRADE"), 0);
        for (const WYXHttp::GradeInfo &g : config.grade_list)
            m_comboBoxGrade->addItem(g.grade_name, g.grade_id);
    }
    showPair(m_labelDept, m_comboBoxDept, m_spacerBeforeDept, m_spacerDept, !config.dept_list.isEmpty());

    // The organisations are filled in once. After that a new configuration leaves the entries and
    // the current one alone; as long as there were fewer than two, the count is still 0 and the
    // next configuration is looked at again.
    if (m_comboBoxOrg->count() == 0) {
        const bool several = config.org_list.size() > 1;
        if (several) {
            m_comboBoxOrg->clear();
            for (const WYXHttp::OrgInfo &org : config.org_list) {
                m_comboBoxOrg->addItem(org.org_name, org.org_id);
                m_comboBoxOrg->setItemData(m_comboBoxOrg->count() - 1, org.org_name, Qt::ToolTipRole);
            }
            // An org_id missing from the list gives -1, and the first entry stays current.
            const int current = m_comboBoxOrg->findData(config.org_id);
            if (current >= 0)
                m_comboBoxOrg->setCurrentIndex(current);
        }
        showPair(m_labelOrg, m_comboBoxOrg, m_spacerBeforeOrg, m_spacerOrg, several);
    }

    m_searchBox->clear();
    fitToContent();

    // The applied filter follows what the controls now show: all subjects, all grades, no text.
    const KX::SupervisionFilteredData::Data before = m_filterData;
    // dept_id_list is not reset with the others: onDeptSelected compares it with the new picker's
    // ids to tell whether the department changed.
    m_filterData.subject_id = 0;
    m_filterData.grade_id = 0;
    m_filterData.content.clear();

    delete m_picker.data();
    m_picker = new PSelectDepartmentWidget(config.dept_list, nullptr);
    connect(m_picker.data(), &PSelectDepartmentWidget::sigDeptSelected, this,
            &PSupervisionFilterToolbar::onDeptSelected);
    const int emittedBefore = m_emitted;
    onDeptSelected(m_picker->currentDeptInfo());
    // onDeptSelected has already sent the reset record if the department ids differ. If they are
    // the same, another reset may still be unsent: grade 3 going back to 0 leaves m_emitted as it
    // was but m_filterData unlike before, so it goes out here. If nothing differs, nothing is
    // sent.
    if (m_emitted == emittedBefore && m_filterData != before)
        emitFilterData();
}

void PSupervisionFilterToolbar::emitFilterData()
{
    // setFilterInfo compares this count to learn whether a call has sent anything, so a filter
    // change must go out through this method and not by emitting the signal directly.
    ++m_emitted;
    emit sigFilterDataChanged(m_filterData);
}

void PSupervisionFilterToolbar::onDeptSelected(WYXHttp::DeptInfo info)
{
    // The ids come from the picker's current department and those below it; info supplies just the
    // caption and the log text.
    const QList<int> ids = m_picker ? m_picker->getSelectedIds() : QList<int>();
    QStringList idText;
    for (int id : ids)
        idText << QString::number(id);
    LOG_INFO(QStringList({QStringLiteral("dept_id_list=%1").arg(idText.join(QLatin1Char(','))),
                          QStringLiteral("info=%1").arg(WYX::debugString(info))})
                 .join(QLatin1Char(',')));
    if (ids == m_filterData.dept_id_list)
        return;
    m_filterData.dept_id_list = ids;
    m_comboBoxDept->clear();
    m_comboBoxDept->addItem(info.dept_name);
    // The box only displays the name. Disabled, it ignores the mouse itself, but the event filter
    // sees the release first and opens the picker.
    m_comboBoxDept->setEnabled(false);
    emitFilterData();
}

void PSupervisionFilterToolbar::onSubjectIndexChanged(int index)
{
    // An index of -1 has no item data and becomes 0, the same as all subjects.
    const int id = m_comboBoxSubject->itemData(index, Qt::UserRole).toInt();
    LOG_INFO(QStringList({QStringLiteral("m_filterData=%1").arg(m_filterData.toLogString()),
                          QStringLiteral("id=%1").arg(id)})
                 .join(QLatin1Char(',')));
    if (id == m_filterData.subject_id)
        return;
    m_filterData.subject_id = id;
    emitFilterData();
}

void PSupervisionFilterToolbar::onGradeIndexChanged(int index)
{
    const int id = m_comboBoxGrade->itemData(index, Qt::UserRole).toInt();
    LOG_INFO(QStringList({QStringLiteral("m_filterData=%1").arg(m_filterData.toLogString()),
                          QStringLiteral("id=%1").arg(id)})
                 .join(QLatin1Char(',')));
    if (id == m_filterData.grade_id)
        return;
    m_filterData.grade_id = id;
    emitFilterData();
}

void PSupervisionFilterToolbar::onSearchTextChagned(QString searchText)
{
    LOG_INFO(QStringList({QStringLiteral("m_filterData=%1").arg(m_filterData.toLogString()),
                          QStringLiteral("text=%1").arg(searchText)})
                 .join(QLatin1Char(',')));
    // Starting a search after typing arrives with text that was already sent, and ends here.
    if (searchText == m_filterData.content)
        return;
    m_filterData.content = searchText;
    emitFilterData();
}

void PSupervisionFilterToolbar::onSearchNeeded() { onSearchTextChagned(m_searchBox->text()); }

void PSupervisionFilterToolbar::onOrgIndexChanged(int index)
{
    emit sigOrgChanged(m_comboBoxOrg->itemData(index, Qt::UserRole).toInt());
}

bool PSupervisionFilterToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_comboBoxDept && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_picker) {
            // rect().bottomLeft() is the last pixel row inside the box, so for a height of 32 the
            // pop-up starts 31 + 5 = 36 below the top of the box.
            m_picker->move(PUUtils::mapToScreen(m_comboBoxDept, m_comboBoxDept->rect().bottomLeft()) + QPoint(0, 5));
            // show() does nothing on a widget that is already visible; hiding it first makes the
            // pop-up open afresh.
            m_picker->hide();
            m_picker->show();
        }
        // Releases of the other buttons on this box are swallowed too; other event types go on to
        // the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
