/*
 * Sets up a table without grid, selection or editing, using its own header and delegate, and
 * forwards header clicks as sigSectionClicked. The setters pass their values on to those two
 * objects. With automatic width on, each resize leads to updateColumeWidth, where m_lastWidth and
 * m_busy prevent needless or nested layouts.
 */
#include "ptableview.h"

#include "ptablehheaderview.h"
#include "ptableitemdelegate.h"
#include "wyxlog.h"

PTableView::PTableView(QWidget *parent)
    : QTableView(parent), m_delegate(new PTableItemDelegate(this))
{
    m_header = new PTableHHeaderView(this);
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    setObjectName(QStringLiteral("PraiseRankingTableView"));
    setGridStyle(Qt::NoPen);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The view does not take ownership of a delegate; this one is deleted as the view's child.
    setItemDelegate(m_delegate);
    connect(m_header.data(), &QHeaderView::sectionClicked, this, &PTableView::sigSectionClicked);
}

PTableView::~PTableView() = default;

void PTableView::setAutoColumnWidth(bool on)
{
    if (on == m_autoColumnWidth)
        return;
    m_autoColumnWidth = on;
    // Lays out at once, as no resize may follow.
    if (on)
        updateColumeWidth();
}

void PTableView::setHeaderAlignment(int alignment)
{
    // The pointer turns null when the header is deleted, and the call then does nothing.
    if (m_header)
        m_header->setAlignment(alignment);
}

void PTableView::setHeaderIconOffset(int offset)
{
    if (m_header)
        m_header->setIconOffset(offset);
}

void PTableView::setItemAlignment(int alignment) { m_delegate->setAlignment(alignment); }

void PTableView::setItemLeftMargin(int margin) { m_delegate->setLeftMargin(margin); }

void PTableView::updateHeaderSection(int section)
{
    if (m_header)
        m_header->repaintSection(section);
}

void PTableView::updateColumeWidth()
{
    if (m_busy)
        return;
    // The floor of 10 keeps the shares positive in a tiny view. Since m_lastWidth starts at -1,
    // the first call gets past the check below.
    const int w = qMax(width(), 10);
    if (w == m_lastWidth)
        return;

    // Setting column widths resizes again; the flag keeps that from laying out twice.
    m_busy = true;
    LOG_INFO(QStringLiteral("m_adjuestWidth=%1,width=%2").arg(m_lastWidth).arg(w));
    m_lastWidth = w;
    const QAbstractItemModel *itemModel = model();
    const int n = itemModel ? itemModel->columnCount() : 0;
    if (n > 0) {
        int visible = 0;
        for (int column = 0; column < n; ++column)
            if (!isColumnHidden(column))
                ++visible;
        if (visible > 0) {
            // Integer division loses the remainder, so the last column takes what is left plus 2
            // px: at width 301 with three visible columns the widths are 100, 100 and 103.
            const int each = w / visible;
            int sum = 0;
            for (int column = 0; column < n - 1; ++column) {
                if (isColumnHidden(column))
                    continue;
                setColumnWidth(column, each);
                sum += each;
            }
            setColumnWidth(n - 1, w - sum + 2);
        }
    }
    m_busy = false;
}

void PTableView::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first, then the columns are fitted to it.
    QTableView::resizeEvent(event);
    if (m_autoColumnWidth && width() != m_lastWidth)
        updateColumeWidth();
}
