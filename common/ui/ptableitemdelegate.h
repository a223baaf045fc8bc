#pragma once

#include <QItemDelegate>

// Cell painter of PTableView: the text alone, in the model's colour and font, cut with "..."
// when it does not fit. No background, focus or selection is painted.
class PTableItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit PTableItemDelegate(QObject *parent = nullptr);

    void setAlignment(int alignment) { m_alignment = alignment; }
    int alignment() const { return m_alignment; }
    void setLeftMargin(int margin) { m_leftMargin = margin; }
    int leftMargin() const { return m_leftMargin; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // text, or its longest prefix that fits rect with "..." appended, or "..." alone.
    static QString fittedText(QPainter *painter, const QRect &rect, int alignment,
                              const QString &text);

private:
    int m_alignment = Qt::AlignCenter;
    int m_leftMargin = 0;
};
