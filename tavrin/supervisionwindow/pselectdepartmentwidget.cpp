/*
 * Builds a department tree from a flat list and shows it as columns in a pop-up. createModel turns
 * the list into linked nodes under one root, and the constructor gives the model to the view and
 * opens the root. From then on the model's current index is the one record of the choice: the
 * clicks and the OK button send sigDeptSelected with currentDeptInfo, and getSelectedIds asks the
 * same model for the ids. Without a root there is no model, and both return empty results.
 */
#include "pselectdepartmentwidget.h"
#include "putranslucency.h"

#include "klocale.h"
#include "pcolumnmodel.h"
#include "pcolumnsnoteitemdelegate.h"
#include "pcolumnview.h"
#include "puengine.h"
#include "supervisionstyle.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QVBoxLayout>

namespace {
// Linking a node below one of its own descendants would make the tree a loop.
bool isAncestorOrSelf(const PColumnNode *node, const PColumnNode *of)
{
    // The walk starts at the node itself, so a department that names itself as parent is refused
    // as well. If 5 has been put below 6, then 6 asking for parent 5 is found on the way up from 5
    // and stays unlinked.
    for (const PColumnNode *p = of; p; p = p->parent)
        if (p == node)
            return true;
    return false;
}

QString tr_(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PSelectDepartmentWidget::PSelectDepartmentWidget(const QList<WYXHttp::DeptInfo> &depts, QWidget *parent)
    : QWidget(parent)
{
    buildForm();

    m_view = new PColumnView(m_widgetBg);
    m_view->setItemDelegate(new PColumnsNoteItemDelegate(m_view));
    m_view->setResizeGripsVisible(false);
    m_view->setColumnWidth(180);
    m_view->setMaximumHeight(140);
    m_view->setStyleSheet(
        QStringLiteral("border:0px solid %1;").arg(PUEngine::getThemeColor(QStringLiteral("#FF0000"))));
    m_widgetBg->layout()->addWidget(m_view);

    adjustSize();
    PUTranslucency::setTranslucentWindow(this, QColor(QStringLiteral("#FFFFFF")));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget{background:transparent}") + KX::supervisionStyleSheet());
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);

    connect(m_view, &PColumnView::sigColumnChanged, this, &PSelectDepartmentWidget::onColumnChanged);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &PSelectDepartmentWidget::onColumnViewItemDoubleClicked);
    connect(m_view, &QAbstractItemView::clicked, this, &PSelectDepartmentWidget::onIndexClicked);

    m_model = createModel(depts);
    if (m_model) {
        m_model->setParent(this);
        m_view->setModel(m_model);
        // Nobody outside can be connected to sigDeptSelected while the constructor runs, so an
        // owner that wants the initial choice has to read currentDeptInfo afterwards.
        m_view->clickIndex(m_model->currentIndex());
    }

    m_btnOk->setText(tr_("IDS_CONFIRM"));
    m_btnCancel->setText(tr_("IDS_CANCEL"));
    m_widgetBtn->hide();
}

void PSelectDepartmentWidget::buildForm()
{
    setObjectName(QStringLiteral("PSelectDepartmentWidget"));
    resize(445, 151);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_widgetBg = new QWidget(this);
    m_widgetBg->setObjectName(QStringLiteral("widget_bg"));
    m_widgetBg->setAttribute(Qt::WA_StyledBackground);
    auto *bgLayout = new QVBoxLayout(m_widgetBg);
    bgLayout->setContentsMargins(0, 0, 0, 0);
    bgLayout->setSpacing(0);
    layout->addWidget(m_widgetBg);

    m_widgetBtn = new QWidget(this);
    m_widgetBtn->setObjectName(QStringLiteral("widget_btn"));
    m_widgetBtn->setAttribute(Qt::WA_StyledBackground);
    m_widgetBtn->setFixedHeight(40);
    auto *btnLayout = new QHBoxLayout(m_widgetBtn);
    btnLayout->addStretch();
    m_btnCancel = new QPushButton(m_widgetBtn);
    m_btnCancel->setObjectName(QStringLiteral("btn_cancel"));
    m_btnOk = new QPushButton(m_widgetBtn);
    m_btnOk->setObjectName(QStringLiteral("btn_ok"));
    btnLayout->addWidget(m_btnCancel);
    btnLayout->addWidget(m_btnOk);
    layout->addWidget(m_widgetBtn);

    connect(m_btnCancel, &QPushButton::clicked, this, &PSelectDepartmentWidget::on_btn_cancel_clicked);
    connect(m_btnOk, &QPushButton::clicked, this, &PSelectDepartmentWidget::on_btn_ok_clicked);
}

PColumnModel *PSelectDepartmentWidget::createModel(const QList<WYXHttp::DeptInfo> &depts)
{
    WYX_AUTO_TIMER();
    QHash<int, PColumnNode *> byId;
    QList<PColumnNode *> nodes;
    PColumnNode *root = nullptr;
    for (const WYXHttp::DeptInfo &dept : depts) {
        LOG_INFO(QStringLiteral("obj=%1").arg(WYX::debugString(dept)));
        auto *node = new PColumnNode(dept.dept_id, dept.dept_name);
        nodes.append(node);
        // With a repeated id the later node takes the entry, and children are linked to that one.
        byId.insert(dept.dept_id, node);
        // A later root replaces an earlier one: with 10 and 20 both at parent_id 0, 20 becomes the
        // root, and 10 with what hangs below it falls outside the tree and is deleted.
        if (dept.parent_id == 0 || dept.parent_id == 1) {
            // Only the root that wins stays current: a stale flag further down would be taken
            // for the user's choice.
            if (root)
                root->checked = false;
            node->checked = true;
            root = node;
        }
    }
    // Linking needs its own pass, since a department may come before its parent in the list.
    for (int i = 0; i < depts.size(); ++i) {
        PColumnNode *parent = byId.value(depts.at(i).parent_id);
        if (parent && !isAncestorOrSelf(nodes.at(i), parent)) {
            parent->appendChild(nodes.at(i));
        } else {
            // The root lands here too when its parent_id matches no department, so this line in
            // the log is not by itself a sign of bad data.
            LOG_INFO(QStringList({QStringLiteral("depat parent is invalid"),
                                  QStringLiteral("obj=%1").arg(WYX::debugString(depts.at(i)))})
                         .join(QLatin1Char(':')));
        }
    }
    if (!root) {
        qDeleteAll(nodes);
        return nullptr;
    }
    LOG_INFO(QStringLiteral("====") + QLatin1Char(':')
             + QStringLiteral("rootNode->children.count()=%1").arg(root->children.count()));
    // The model owns the tree below the root; nodes outside it are ours to free.
    QSet<PColumnNode *> inTree;
    QList<PColumnNode *> walk{root};
    while (!walk.isEmpty()) {
        PColumnNode *n = walk.takeLast();
        if (inTree.contains(n))
            continue;
        inTree.insert(n);
        walk.append(n->children);
    }
    for (PColumnNode *n : qAsConst(nodes))
        if (!inTree.contains(n))
            delete n;
    // The root has no parent in the model, whatever the list said.
    root->parent = nullptr;
    root->row = 0;
    // Created without a QObject parent: the caller of this static method owns the result, as the
    // constructor does through setParent.
    return new PColumnModel(root, nullptr);
}

WYXHttp::DeptInfo PSelectDepartmentWidget::currentDeptInfo() const
{
    WYXHttp::DeptInfo info;
    if (!m_model)
        return info;
    const QModelIndex index = m_model->currentIndex();
    info.dept_id = index.data(PColumnModel::ValueRole).toInt();
    info.dept_name = index.data(Qt::DisplayRole).toString();
    return info;
}

QList<int> PSelectDepartmentWidget::getSelectedIds() const
{
    QList<int> ids;
    if (m_model)
        for (const QVariant &v : m_model->currentSubtreeValues())
            ids.append(v.toInt());
    QStringList text;
    for (int id : ids)
        text << QString::number(id);
    LOG_INFO(QStringLiteral("ids=%1").arg(text.join(QLatin1Char(','))));
    return ids;
}

// The pop-up stays open after a single click, so that the user can go on into the sub-departments.
void PSelectDepartmentWidget::onIndexClicked(QModelIndex) { emit sigDeptSelected(currentDeptInfo()); }

// The first click of a double click has normally reported this department already; the second
// signal finds the same ids, and the filter bar drops it.
void PSelectDepartmentWidget::onColumnViewItemDoubleClicked(QModelIndex)
{
    close();
    emit sigDeptSelected(currentDeptInfo());
}

void PSelectDepartmentWidget::on_btn_ok_clicked()
{
    close();
    emit sigDeptSelected(currentDeptInfo());
}

// Closing does not undo a click: the model keeps its current index, and a department already
// reported stands.
void PSelectDepartmentWidget::on_btn_cancel_clicked() { close(); }

void PSelectDepartmentWidget::onColumnChanged(int)
{
    // SetFixedSize ties the pop-up to its layout's size hint, so it follows the view as columns
    // come and go.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}
