/*
 * Shows the ranking through a chain of model, sort proxy and view, with a delegate for the medals.
 * The constructor wires the chain, fixes the sizes and asks for the current course's ranking; each
 * show event asks again. A model reset sorts the rows and switches between the table and a notice
 * for an empty list, while changed data only sorts. The group column follows the kind of course
 * and is checked again when the local user is added.
 */
#include "praiserankingtableview.h"

#include "klocale.h"
#include "pcoursemanager.h"
#include "praiserankingsortproxy.h"
#include "praiserankingtabledelegate.h"
#include "praiserankingtablemodel.h"
#include "zoneframewrapper.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

namespace KX {

namespace {
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kEmptyImageY = 138;
constexpr int kEmptyTextY = 300;
} // namespace

PraiseRankingTableView::PraiseRankingTableView(QWidget *parent)
    : QTableView(parent),
      m_model(new PraiseRankingTableModel(this)),
      m_proxy(new PraiseRankingSortProxy(this)),
      m_delegate(new PraiseRankingTableDelegate(m_proxy, this))
{
    setObjectName(QStringLiteral("PraiseRankingTableView"));
    m_proxy->setSourceModel(m_model);
    m_model->setProxy(m_proxy);
    setModel(m_proxy);
    setItemDelegate(m_delegate);

    QHeaderView *header = horizontalHeader();
    header->setFixedHeight(30);
    header->setDefaultAlignment(Qt::Alignment(kCentred));
    for (int section = 0; section < 3; ++section)
        header->setSectionResizeMode(section, QHeaderView::Fixed);
    // The last column takes the width that is left, so the 55 given to it below yields to the
    // stretch.
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    QHeaderView *rows = verticalHeader();
    // Minimum and maximum are equal, which pins each row to 60.
    rows->setMinimumSectionSize(60);
    rows->setMaximumSectionSize(60);
    rows->setDefaultSectionSize(60);
    rows->hide();

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    const int widths[] = {80, 150, 150, 55};
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, widths[column]);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_model->request(PCourseManager::getInstance()->getCurrentCourseId());

    // Connected after setSourceModel(), so the proxy, whose own connections are older, has already
    // handled a reset when onModelReset() sorts it.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PraiseRankingTableView::onModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &PraiseRankingTableView::onModelDataChanged);
    connect(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_local_user_add, this,
            &PraiseRankingTableView::OnLocalUserAdded);
    updateGroupColumn();
}

// Only the proxy is sorted. Model rows keep their own order, so a row number in the view must be
// mapped before it is used on the model.
void PraiseRankingTableView::sortRows() { m_proxy->sort(PraiseRankingTableModel::CountColumn, Qt::DescendingOrder); }

void PraiseRankingTableView::updateGroupColumn()
{
    setColumnHidden(PraiseRankingTableModel::GroupColumn, !PCourseManager::getInstance()->isCurrentGroupCourse());
}

void PraiseRankingTableView::onModelReset()
{
    sortRows();
    if (m_model->rowCount() > 0) {
        if (m_emptyImage && m_emptyImage->isVisible())
            m_emptyImage->hide();
        if (m_emptyText && m_emptyText->isVisible())
            m_emptyText->hide();
        return;
    }
    // The two labels are created at the first empty result and reused later, so they are null
    // until then.
    if (!m_emptyImage) {
        m_emptyImage = new QLabel(this);
        const QPixmap picture(QStringLiteral(":/Image/PraiseRanking/icon_empty.png"));
        m_emptyImage->setPixmap(picture);
        m_emptyImage->setScaledContents(true);
        // Shown at half the picture's size: a width of 301 gives 150.5, rounded to 151.
        m_emptyImage->setFixedSize(qRound(picture.width() / 2.0), qRound(picture.height() / 2.0));
    }
    if (!m_emptyText) {
        m_emptyText = new QLabel(this);
        m_emptyText->setObjectName(QStringLiteral("PraiseRankingTableView_emptyText"));
        m_emptyText->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_NOBODY_PRAISED")));
        m_emptyText->adjustSize();
    }
    // Placed anew at each empty reset from the current width: a label 120 wide in a view of 500
    // starts at 190. The heights are fixed.
    m_emptyImage->move((width() - m_emptyImage->width()) / 2, kEmptyImageY);
    m_emptyText->move((width() - m_emptyText->width()) / 2, kEmptyTextY);
    m_emptyImage->show();
    m_emptyText->show();
}

void PraiseRankingTableView::onModelDataChanged() { sortRows(); }

void PraiseRankingTableView::OnLocalUserAdded(MultiSdk::UserInfo) { updateGroupColumn(); }

void PraiseRankingTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Asks again for the course of the last request. The former rows remain visible until the
    // answer arrives.
    m_model->request(m_model->courseId());
}

void PraiseRankingTableView::scrollContentsBy(int dx, int dy) { QTableView::scrollContentsBy(dx, dy); }

} // namespace KX
