#pragma once

#include <QFrame>

class QStackedWidget;

namespace KX {

// The content area's least form: one page per navigation id 0 to 3; id 4 has none.
class ContentWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ContentWidget(QWidget *parent = nullptr);

    void navTo(int type);
    int currentPage() const;
    QStackedWidget *stack() const { return m_stack; }

signals:
    void deviceDetectedFlagChanged();

private:
    QStackedWidget *m_stack = nullptr;
};

} // namespace KX
