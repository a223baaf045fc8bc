#pragma once

#include <QFrame>
#include <QList>
#include <QSharedPointer>

class PCourse;
class QGridLayout;

namespace KX {

// The cards of one category section, two per row; card widths follow the section's width.
class CourseTreeContentItemWidget : public QFrame
{
    Q_OBJECT
public:
    CourseTreeContentItemWidget(const QList<QSharedPointer<PCourse>> &courses, int listType, QWidget *parent = nullptr);

    QList<QWidget *> cards() const { return m_cards; }
    int cardCount() const { return m_cardCount; }
    // The width every card gets in a section this wide.
    static int cardWidthFor(int sectionWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QGridLayout *m_layout = nullptr;
    QList<QWidget *> m_cards;
    int m_cardCount = 0;
};

} // namespace KX
