#pragma once

#include <QHeaderView>

namespace KX {

// The in-room table's header: the group column carries a filter icon while the list is
// operable, and a click on its title asks for the group filter.
class UserListHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit UserListHeaderView(QWidget *parent = nullptr);
    int hoveredSection() const { return hovered_section_; }
    // The filter icon section 0 paints now; empty when none.
    QString filterIconPath() const;

signals:
    void filterClicked(int section);

protected:
    bool event(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int hovered_section_ = -1;
};

} // namespace KX
