/*
 * Builds a pop-up list with one row per filter value and an all row above them, and reports the
 * choice once, on OK. Each row sends its clicks to onCheckedChanged, which keeps the all row and
 * the value rows in agreement: the all row sets the others, and a value row makes the all row be
 * worked out again. The check states live in the rows themselves, so OK reads them from there. The
 * id is only carried along and handed back with the result.
 */
#include "filtergrouplistwidget.h"
#include "putranslucency.h"

#include "filtergrouplistitemwidget.h"
#include "klocale.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
const int kRowHeight = 26;
const int kWidth = 128;
} // namespace

FilterGroupListWidget::FilterGroupListWidget(const QList<WYXFilter::Data> &items, QWidget *parent) : QWidget(parent)
{
    // Registering the types by name lets them travel as arguments of queued signals.
    qRegisterMetaType<WYXFilter::Data>("WYXFilter::Data");
    qRegisterMetaType<QList<WYXFilter::Data>>("QList<WYXFilter::Data>");
    setObjectName(QStringLiteral("FilterGroupListWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("widget_bg"));
    background->setStyleSheet(
        QStringLiteral("QWidget#widget_bg,QWidget#listWidget{\nbackground:#ffffff;\nborder-radius:8px;\n}\n\n"));
    outer->addWidget(background);
    auto *inner = new QVBoxLayout(background);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 3, 0, 11);
    m_list = new QListWidget(background);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width:10px;background:#666666;border:none;margin:0px;}"
        "QScrollBar::handle:vertical{background:#ffffff;min-height:10px;border-radius:5px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}"));
    inner->addWidget(m_list);
    inner->addSpacerItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(0);
    buttons->addSpacerItem(new QSpacerItem(2, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_cancel = new QPushButton(background);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setStyleSheet(QStringLiteral("max-width: 50px;\nmin-width: 50px;\nheight: 20px;\nbackground: #E3E3E3;\n"
                                           "border-radius: 2px;\nfont-size: 10px;\ncolor:#333333;"));
    buttons->addWidget(m_cancel);
    buttons->addSpacerItem(new QSpacerItem(8, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_ok = new QPushButton(background);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addWidget(m_ok);
    buttons->addSpacerItem(new QSpacerItem(2, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(buttons);
    // Connects on_btnOK_clicked and on_btnCancel_clicked by the buttons' object names. It has to
    // come after the buttons exist and are named, and renaming a button or its slot breaks the
    // link without a compile error.
    QMetaObject::connectSlotsByName(this);

    // Set before any row is added, because addRow takes the row size from width().
    setFixedWidth(kWidth);
    m_list->clear();
    // One more row than there are items, for the all row: 3 items give 4 * 26 = 104 pixels. From 6
    // items on, 182 is cut to 180 and the list scrolls.
    m_list->setFixedHeight(qMin(kRowHeight * (items.size() + 1), 180));
    for (const WYXFilter::Data &item : items)
        addRow(0, item, false);
    WYXFilter::Data all;
    all.text = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_ALL"));
    // The value rows must be in the list by now, as isAllChecked reads them; the all row is then
    // put in at the top.
    all.checked = isAllChecked();
    addRow(1, all, true);

    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    adjustSize();
    m_cancel->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_CANCEL")));
    m_ok->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_CONFIRM")));
    PUTranslucency::setTranslucentWindow(this, QColor(QStringLiteral("#FFFFFF")));
    setAttribute(Qt::WA_StyledBackground);
    // The dot limits the rule to objects that are exactly QWidget, so the list, the buttons and
    // the rows are not matched. The background widget is, but its own style sheet takes
    // precedence.
    setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
}

void FilterGroupListWidget::addRow(int type, const WYXFilter::Data &item, bool atTop)
{
    auto *entry = new QListWidgetItem;
    // Made without a parent; setItemWidget below hands it over to the list.
    auto *row = new FilterGroupListItemWidget(type, item);
    row->setFixedSize(width(), kRowHeight);
    // The item does not take its size from the widget placed on it, so it is given the same size
    // here.
    entry->setSizeHint(QSize(width(), kRowHeight));
    if (atTop)
        m_list->insertItem(0, entry);
    else
        m_list->addItem(entry);
    m_list->setItemWidget(entry, row);
    connect(row, &FilterGroupListItemWidget::sigCheckedChanged, this, &FilterGroupListWidget::onCheckedChanged);
}

int FilterGroupListWidget::rowCount() const { return m_list->count(); }

FilterGroupListItemWidget *FilterGroupListWidget::row(int index) const
{
    // An index outside the list has no item and gives null, which callers check for.
    return qobject_cast<FilterGroupListItemWidget *>(m_list->itemWidget(m_list->item(index)));
}

// True when there is at least one value row and each is checked. An empty list gives false, so the
// all row is not ticked over nothing.
bool FilterGroupListWidget::isAllChecked() const
{
    bool any = false;
    for (int i = 0; i < m_list->count(); ++i) {
        FilterGroupListItemWidget *r = row(i);
        // The all row is left out, or its own old state would count in the result.
        if (!r || r->type() != 0)
            continue;
        if (!r->isChecked())
            return false;
        any = true;
    }
    return any;
}

void FilterGroupListWidget::onCheckedChanged(int type, bool checked)
{
    if (type == 1) {
        // Starts at 1 to pass over the all row. setChecked on a row emits no sigCheckedChanged, so
        // this loop does not call the handler again.
        for (int i = 1; i < m_list->count(); ++i) {
            if (FilterGroupListItemWidget *r = row(i))
                r->setChecked(checked);
        }
        return;
    }
    if (FilterGroupListItemWidget *all = row(0)) {
        const QSignalBlocker blocker(all);
        // With three values checked, unchecking one clears the all row, and checking it again
        // ticks it.
        all->setChecked(isAllChecked());
    }
}

void FilterGroupListWidget::on_btnOK_clicked()
{
    QList<WYXFilter::Data> checked;
    for (int i = 0; i < m_list->count(); ++i) {
        FilterGroupListItemWidget *r = row(i);
        // The all row is never part of the result; with it ticked the list simply holds each value
        // row.
        if (r && r->type() == 0 && r->isChecked())
            checked << r->data();
    }
    // With nothing checked this still emits, with an empty list, unlike Cancel, which emits
    // nothing.
    emit sigSelectFinished(m_id, checked);
    close();
}

void FilterGroupListWidget::on_btnCancel_clicked() { close(); }

} // namespace KX
