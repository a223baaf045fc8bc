#include "contentwidget.h"

#include "pcourselistwidget.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace KX {

ContentWidget::ContentWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ContentWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_stack->addWidget(new PCourseListWidget(m_stack));
    const QStringList titles{QStringLiteral("我的班级"), QStringLiteral("云盘"), QStringLiteral("设备检测")};
    for (const QString &title : titles) {
        auto *page = new QLabel(title, m_stack);
        page->setObjectName(QStringLiteral("ContentPage"));
        page->setAlignment(Qt::AlignCenter);
        m_stack->addWidget(page);
    }
}

void ContentWidget::navTo(int type)
{
    if (type >= 0 && type < m_stack->count())
        m_stack->setCurrentIndex(type);
}

int ContentWidget::currentPage() const { return m_stack->currentIndex(); }

} // namespace KX
