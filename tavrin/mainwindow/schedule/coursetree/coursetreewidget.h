#pragma once

#include "http_wyx/finishdata.h"

#include <QHash>
#include <QSharedPointer>
#include <QTreeWidget>
#include <QUuid>

class PCourse;
class PCourseCategoryList;

namespace KX {

class CourseTreeLoadingItemWidget;

// The upcoming meetings, one section per category, the next page asked for near the bottom
// and added by increment.
class CourseTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CourseTreeWidget(QWidget *parent = nullptr);

    virtual void populate();
    virtual void init();
    virtual bool isEmpty();
    virtual QSharedPointer<PCourseCategoryList> categoryList();

    void buildTreeByIncrement();
    void addCategory(const QString &categoryName, const QString &displayName,
                     const QList<QSharedPointer<PCourse>> &courses, int index);
    QWidget *createContentWidget(QTreeWidgetItem *topItem, const QString &categoryName,
                                 const QList<QSharedPointer<PCourse>> &courses);
    void addLoadingItem();

    // The loading row, or null.
    CourseTreeLoadingItemWidget *loadingWidget() const;
    QTreeWidgetItem *categoryItem(const QString &name) const { return m_categoryItems.value(name); }
    int builtCount() const { return m_builtCount; }
    virtual bool isLoading() const { return m_loading; }

public slots:
    virtual void onVerScrollBarMoved();
    void onNetError();
    void onRequestFinished(WYXHttp::FinishData data);

protected:
    virtual void buildCategories(int count);
    virtual void initConnections();
    virtual int listType();
    virtual bool isLastPage();
    virtual bool requestNextPage();

    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    bool nearBottom() const;
    // Sends the next page's request when the list has one; the id is null otherwise.
    QUuid sendNextPageRequest();
    void startLoadingRow();

private:
    QTreeWidgetItem *loadingItem() const;
    void takeLoadingItem();

    bool m_loading = false;
    QHash<QString, QTreeWidgetItem *> m_categoryItems;
    int m_builtCount = 0;
    QUuid m_pageRequest;
};

} // namespace KX
