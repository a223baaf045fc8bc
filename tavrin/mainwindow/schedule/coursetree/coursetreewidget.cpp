/*
 * Shows a course list as top-level rows, one per category, with a header and a child row of cards,
 * and keeps a loading row last while more pages exist. init builds what the list already holds and
 * then connects the signals. Scrolling near the bottom sends a page request, and the finish signal
 * with the matching id leads to buildTreeByIncrement. m_builtCount and m_categoryItems record the
 * sections built so far and fix where new rows go. Subclasses supply another list and type through
 * the virtual methods.
 */
#include "coursetreewidget.h"

#include "coursetreecontentitemwidget.h"
#include "coursetreeloadingitemwidget.h"
#include "coursetreetoplevelitemwidget.h"
#include "klocale.h"
#include "pcoursecategory.h"
#include "pcoursecategorylist.h"
#include "pcoursemanager.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

namespace KX {

CourseTreeWidget::CourseTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("CourseTreeWidget"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(10);
    setRootIsDecorated(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The user can't fold a section; addCategory expands it from code.
    setItemsExpandable(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(5);
    // Rows must stay in the order of the list, because the loading row is found by its index.
    setSortingEnabled(false);
    setAutoScroll(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void CourseTreeWidget::init()
{
    populate();
    initConnections();
}

// Builds the categories past m_builtCount. Without a list, isLastPage is false, so the tree then
// holds just the loading row. That row is added without a check for an existing one, so this
// belongs at the start of the tree's life.
void CourseTreeWidget::populate()
{
    const auto list = categoryList();
    if (list && m_builtCount < list->getCategoryList().size())
        buildCategories(list->getCategoryList().size());
    if (!isLastPage())
        addLoadingItem();
}

bool CourseTreeWidget::isEmpty()
{
    const auto list = categoryList();
    return !list || list->getCategoryList().isEmpty();
}

QSharedPointer<PCourseCategoryList> CourseTreeWidget::categoryList()
{
    return PCourseManager::getInstance()->getFutureCourseList();
}

int CourseTreeWidget::listType() { return 1; }

bool CourseTreeWidget::isLastPage()
{
    const auto list = categoryList();
    return list && list->isLastPage();
}

void CourseTreeWidget::buildCategories(int count)
{
    if (isEmpty())
        return;
    const auto categories = categoryList()->getCategoryList();
    // addCategory raises m_builtCount, so it moves in step with i and each section lands right
    // after the one before. With 2 built out of 5 categories, the new sections go to indexes 2, 3
    // and 4.
    for (int i = m_builtCount, added = 0; i < categories.size() && added < count; ++i, ++added) {
        const auto &category = categories.at(i);
        addCategory(category->getCategoryName(), category->getDisplayName(), category->getCourseList(), m_builtCount);
    }
}

// Adds a header row and its child row of cards. A negative index means after the known categories.
// Names must be unique in the tree: a repeated one would replace its hash entry, and loadingItem
// takes the number of entries as the number of section rows.
void CourseTreeWidget::addCategory(const QString &categoryName, const QString &displayName,
                                   const QList<QSharedPointer<PCourse>> &courses, int index)
{
    if (index < 0)
        index = m_categoryItems.size();
    auto *header = new CourseTreeTopLevelItemWidget(displayName, listType());
    // The first section has nothing above it for the time line to join.
    if (index == 0)
        header->upperTimeLine()->hide();
    auto *top = new QTreeWidgetItem;
    top->setFlags(Qt::ItemIsEnabled);
    // The item has to be in the tree before it can be given a widget or be expanded.
    insertTopLevelItem(index, top);
    setItemWidget(top, 0, header);
    top->setExpanded(true);
    auto *child = new QTreeWidgetItem(top);
    child->setFlags(Qt::ItemIsEnabled);
    setItemWidget(child, 0, createContentWidget(top, categoryName, courses));
    ++m_builtCount;
    m_categoryItems.insert(categoryName, top);
}

QWidget *CourseTreeWidget::createContentWidget(QTreeWidgetItem *topItem, const QString &categoryName,
                                               const QList<QSharedPointer<PCourse>> &courses)
{
    Q_UNUSED(topItem)
    Q_UNUSED(categoryName)
    return new CourseTreeContentItemWidget(courses, listType(), this);
}

void CourseTreeWidget::addLoadingItem()
{
    auto *item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    addTopLevelItem(item);
    setItemWidget(item, 0, new CourseTreeLoadingItemWidget);
}

// The loading row follows the sections, so with three categories it is looked for at index 3. The
// cast confirms that the row there really holds the loading widget.
QTreeWidgetItem *CourseTreeWidget::loadingItem() const
{
    QTreeWidgetItem *item = topLevelItem(m_categoryItems.size());
    return item && qobject_cast<CourseTreeLoadingItemWidget *>(itemWidget(item, 0)) ? item : nullptr;
}

CourseTreeLoadingItemWidget *CourseTreeWidget::loadingWidget() const
{
    QTreeWidgetItem *item = loadingItem();
    return item ? qobject_cast<CourseTreeLoadingItemWidget *>(itemWidget(item, 0)) : nullptr;
}

void CourseTreeWidget::takeLoadingItem()
{
    // takeTopLevelItem gives the item back to its caller, which then has to delete it.
    if (QTreeWidgetItem *item = loadingItem())
        delete takeTopLevelItem(indexOfTopLevelItem(item));
}

void CourseTreeWidget::initConnections()
{
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &CourseTreeWidget::onVerScrollBarMoved);
    connect(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &CourseTreeWidget::onRequestFinished);
}

// Scrolling is per pixel, so the margin is 60 pixels: with a maximum of 1000 this holds from 940
// on. It also holds when the content fits without scrolling.
bool CourseTreeWidget::nearBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum() - 60;
}

void CourseTreeWidget::startLoadingRow()
{
    if (CourseTreeLoadingItemWidget *row = loadingWidget())
        row->startLoading();
}

// Reached from the slider's release and from wheelEvent. The flag drops further triggers while a
// page is on its way, so that one page isn't asked for twice.
void CourseTreeWidget::onVerScrollBarMoved()
{
    if (!nearBottom() || m_loading)
        return;
    requestNextPage();
    m_loading = true;
    startLoadingRow();
}

// The list's offset tells the server where to go on. An offset of zero or less sends nothing and
// gives a null id.
QUuid CourseTreeWidget::sendNextPageRequest()
{
    const auto list = categoryList();
    if (!list || list->getOffset() <= 0)
        return QUuid();
    return PCourseManager::getInstance()->requestCourseList(listType(), list->getOffset());
}

bool CourseTreeWidget::requestNextPage()
{
    if (isEmpty())
        return true;
    const QUuid id = sendNextPageRequest();
    // A null id leaves the stored one as it was.
    if (!id.isNull())
        m_pageRequest = id;
    return true;
}

// Moves a quarter of the wheel's angle delta: a usual notch of 120 scrolls 30 pixels, and a
// positive delta scrolls up. Setting the bar's value doesn't emit sliderReleased, so the paging
// check is called directly. The event is accepted even without vertical movement, which keeps it
// from the parent widgets.
void CourseTreeWidget::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0) {
        const int dy = qRound(delta.y() * 0.25);
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(qMin(bar->value() - dy, bar->maximum()));
        onVerScrollBarMoved();
    }
    event->accept();
}

void CourseTreeWidget::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    viewport()->update();
}

void CourseTreeWidget::onRequestFinished(WYXHttp::FinishData data)
{
    // The manager's signal is shared with other requests, so a finish with a foreign id is
    // ignored.
    if (data.uuid.isNull() || data.uuid != m_pageRequest)
        return;
    if (data.success) {
        buildTreeByIncrement();
        m_loading = false;
    } else {
        onNetError();
    }
}

// Takes the loading row away and lets a later scroll try again. That attempt runs without the row,
// which comes back with a successful page if more are left.
void CourseTreeWidget::onNetError()
{
    m_loading = false;
    takeLoadingItem();
    ToastWidget::showToast(this, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COURSE_PAGED_NET_ERROR")),
                           3000);
}

// Grows the tree without rebuilding it. A page may break inside a category, so the section named
// by getLastCategory gets fresh cards, and the categories after it are added. If the tree shows A
// and B and the list now holds A, B and C with B as that category, B's cards are replaced and C
// goes to index 2.
void CourseTreeWidget::buildTreeByIncrement()
{
    takeLoadingItem();
    const auto list = categoryList();
    if (!list)
        return;
    const QSharedPointer<PCourseCategory> last = list->getLastCategory();
    if (!last)
        return;
    if (QTreeWidgetItem *top = m_categoryItems.value(last->getCategoryName())) {
        LOG_DEBUG(QStringLiteral("lastCategory->getCategoryName()=%1").arg(last->getCategoryName()));
        if (QTreeWidgetItem *child = top->child(0)) {
            // setItemWidget deletes the content widget it replaces.
            setItemWidget(child, 0, createContentWidget(top, last->getCategoryName(), last->getCourseList()));
        }
    }
    QSharedPointer<PCourseCategory> found;
    const int index = list->indexOfCategory(last->getCategoryName(), found);
    // A negative index means the category isn't in the list, and then no section is added.
    if (index >= 0) {
        const auto categories = list->getCategoryList();
        for (int i = index + 1; i < categories.size(); ++i) {
            const auto &category = categories.at(i);
            LOG_DEBUG(QStringLiteral("iter->get()->getDisplayName()=%1").arg(category->getDisplayName()));
            addCategory(category->getCategoryName(), category->getDisplayName(), category->getCourseList(),
                        m_builtCount);
        }
    }
    // The loading row goes in after the new sections, so that it ends up last again.
    if (!isLastPage())
        addLoadingItem();
}

} // namespace KX
