#pragma once

#include <QFrame>

namespace KX {

class MovieLabel;

// The row under the last section while a further page exists.
class CourseTreeLoadingItemWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CourseTreeLoadingItemWidget(QWidget *parent = nullptr);

    void startLoading();
    MovieLabel *movieLabel() const { return m_label; }

private:
    MovieLabel *m_label = nullptr;
};

} // namespace KX
