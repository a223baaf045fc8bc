/*
 * Shows native tool tips for QML items, using the parent widget to turn item positions into screen
 * positions.
 */
#include "qmlhelper.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QToolTip>
#include <QWidget>

namespace KX {

QmlHelper::QmlHelper(QObject *parent) : QObject(parent) {}

bool QmlHelper::sw() const
{
    return QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL);
}

void QmlHelper::onTooltipAboutToShow()
{
    // sender() is set only while a signal runs the slot; a direct call returns here.
    const auto *item = qobject_cast<QQuickItem *>(sender());
    if (!item)
        return;
    const int width = item->property("width").toInt();
    const QString text = item->property("tooltip").toString();
    // For a width of 80 this maps the item's point (80, 0).
    const QPointF scenePoint = item->mapToScene(QPointF(width, 0));
    if (auto *view = qobject_cast<QWidget *>(parent()))
        QToolTip::showText(view->mapToGlobal(scenePoint.toPoint()), text);
}

void QmlHelper::onTooltipAboutToHide()
{
    QToolTip::hideText();
}

} // namespace KX
