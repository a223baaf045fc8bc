#include "coursematewidget.h"

#include <QPointer>

namespace KX {
namespace {
QPointer<CourseMateWidget> g_instance;
}

CourseMateWidget::CourseMateWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CourseMateWidget"));
    hide();
}

CourseMateWidget *CourseMateWidget::createInstance(QWidget *parent)
{
    if (!g_instance)
        g_instance = new CourseMateWidget(parent);
    return g_instance;
}

void CourseMateWidget::destroyInstance() { delete g_instance.data(); }

CourseMateWidget *CourseMateWidget::instance() { return g_instance; }

} // namespace KX
