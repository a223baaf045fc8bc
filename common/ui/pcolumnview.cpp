/*
 * Turns a change of the current item into a pick in the model and fits the view's width to the
 * number of open columns. currentChanged is the centre: it works out the column count, resizes
 * through updateWidth, moves the checked flag and lets the base class open the next column when
 * there are children. The column count and width are the shared state, and updateWidth derives all
 * sizes from them.
 */
#include "pcolumnview.h"

#include "pcolumnsnoteitemdelegate.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QMouseEvent>
#include <QScrollBar>

PColumnView::PColumnView(QWidget *parent) : QColumnView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new PColumnsNoteItemDelegate(this));
}

PColumnView::~PColumnView() = default;

void PColumnView::setColumnWidth(int width)
{
    // Zero, negative and unchanged widths are ignored, so the sizes are not worked out again for
    // nothing.
    if (width <= 0 || width == m_columnWidth)
        return;
    m_columnWidth = width;
    updateWidth();
}

void PColumnView::clickIndex(const QModelIndex &index)
{
    // The index only decides whether a press happens; the press itself goes to the fixed point
    // (20, 20).
    if (!index.isValid())
        return;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
}

QSize PColumnView::sizeHint() const
{
    const QSize size = QColumnView::sizeHint();
    LOG_INFO(QStringLiteral("size=%1").arg(WYX::debugString(size)));
    return size;
}

QAbstractItemView *PColumnView::createColumn(const QModelIndex &index)
{
    QAbstractItemView *column = QColumnView::createColumn(index);
    // Equal minimum and maximum pin the column to the width that updateWidth counts with.
    column->setMinimumWidth(m_columnWidth);
    column->setMaximumWidth(m_columnWidth);
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->setStyleSheet(QStringLiteral("QWidget{border-right: 1px solid %1;padding-top:10px;}")
                              .arg(PUEngine::getThemeColor(QStringLiteral("#666666"))));
    return column;
}

void PColumnView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemModel *itemModel = model();
    if (!itemModel)
        return;

    const QString currentText = current.data(Qt::DisplayRole).toString();
    const QString previousText = previous.data(Qt::DisplayRole).toString();
    const bool hasC = itemModel->hasChildren(current);
    // Counts the columns needed: one per level down to the current node, plus one for its
    // children. The root with children gives 2, and a leaf directly under the root also gives 2.
    int level = 1;
    for (QModelIndex p = current.parent(); p.isValid(); p = p.parent())
        ++level;
    if (hasC)
        ++level;

    QStringList widths;
    const QList<int> sizes = columnWidths();
    for (int w : sizes)
        widths << QString::number(w);
    LOG_INFO(QStringLiteral("columnWidths()=%1")
                 .arg(QStringLiteral("c%1(%2)").arg(sizes.size()).arg(widths.join(QLatin1Char(',')))));
    LOG_INFO(QStringList({QStringLiteral("currentText=%1").arg(currentText),
                          QStringLiteral("previousText=%1").arg(previousText),
                          QStringLiteral("hasC=%1").arg(hasC),
                          QStringLiteral("level=%1").arg(level)})
                 .join(QLatin1Char(',')));

    bool countChanged = false;
    if (level != m_columnCount) {
        m_columnCount = level;
        countChanged = true;
        updateWidth();
    }

    // The old node is cleared before the new one is set, so one flag remains, and it survives even
    // if both indexes are the same. An invalid previous index, as on the first pick, is refused by
    // setData without effect.
    itemModel->setData(previous, false, Qt::EditRole);
    itemModel->setData(current, true, Qt::EditRole);

    setHorizontalScrollBarPolicy(m_columnCount > kMaxVisibleColumns ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);

    if (hasC) {
        QColumnView::currentChanged(current, previous);
        if (countChanged)
            emit sigColumnChanged(level);
    }
    // For a leaf no preview column opens; the model's own dataChanged repaints the two items.
}

// Swallows key presses that reach the view, so the keyboard does not move the current item and
// with it the pick.
void PColumnView::keyPressEvent(QKeyEvent *) {}

void PColumnView::updateWidth()
{
    // With 5 columns of 120, n is 3: the view becomes 360 wide and hiddenWidth is 2 * 120 = 240.
    // With 3 or fewer columns hiddenWidth is 0.
    const int n = qMin(m_columnCount, kMaxVisibleColumns);
    setColumnWidths(QList<int>::fromVector(QVector<int>(n, m_columnWidth)));
    QScrollBar *bar = horizontalScrollBar();
    const int oldMaximum = bar->maximum();
    const int hiddenWidth = (m_columnCount - n) * m_columnWidth;
    LOG_INFO(QStringLiteral("maximum=%1,minimum=%2,value=%3,hiddenWidth=%4,n=%5")
                 .arg(oldMaximum)
                 .arg(bar->minimum())
                 .arg(bar->value())
                 .arg(hiddenWidth)
                 .arg(n));
    setMinimumWidth(n * m_columnWidth);
    setMaximumWidth(n * m_columnWidth);
    adjustSize();
    // The scroll range is only ever lowered here: a maximum of 300 drops to 240, while one of 200
    // stays.
    if (hiddenWidth < oldMaximum)
        bar->setMaximum(hiddenWidth);
}
