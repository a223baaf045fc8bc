#pragma once

#include <QPointer>
#include <QTableView>

class PTableHHeaderView;
class PTableItemDelegate;

// Read-only table whose header sections can carry a filter icon; with automatic column width
// the visible columns share the view's width.
class PTableView : public QTableView
{
    Q_OBJECT
public:
    explicit PTableView(QWidget *parent = nullptr);
    ~PTableView() override;

    PTableHHeaderView *tableHeader() const { return m_header.data(); }
    PTableItemDelegate *tableDelegate() const { return m_delegate; }

    void setAutoColumnWidth(bool on);
    bool autoColumnWidth() const { return m_autoColumnWidth; }
    void setHeaderAlignment(int alignment);
    void setHeaderIconOffset(int offset);
    void setItemAlignment(int alignment);
    void setItemLeftMargin(int margin);
    void updateHeaderSection(int section);
    void updateColumeWidth();

signals:
    void sigSectionClicked(int logicalIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A header set later through setHorizontalHeader deletes this one.
    QPointer<PTableHHeaderView> m_header;
    PTableItemDelegate *m_delegate = nullptr;
    bool m_autoColumnWidth = false;
    bool m_busy = false;
    int m_lastWidth = -1;
};
