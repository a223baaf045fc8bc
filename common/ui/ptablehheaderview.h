#pragma once

#include <QHeaderView>

// Horizontal header of PTableView: draws a filter icon in sections the model marks filterable
// (header role 260) and reports a left click that starts and ends on the same section.
class PTableHHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit PTableHHeaderView(QWidget *parent = nullptr);

    void setAlignment(int alignment) { m_alignment = alignment; }
    int alignment() const { return m_alignment; }
    void setIconOffset(int offset) { m_iconOffset = offset; }
    int iconOffset() const { return m_iconOffset; }
    int hoveredSection() const { return m_hoveredSection; }
    void repaintSection(int section) { updateSection(section); }

    // Where paintSection puts the filter icon of a section with this text.
    QRect iconRect(const QRect &sectionRect, const QString &text, const QSize &iconSize) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isFilterable(int section) const;

    int m_hoveredSection = -1;
    int m_pressedSection = -1;
    int m_alignment = Qt::AlignCenter;
    int m_iconOffset = 0;
};
