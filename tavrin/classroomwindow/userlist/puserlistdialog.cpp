/*
 * Wraps one PUserListWidget in a fixed-size dialog and shows that widget's tab bar in the title
 * row. Calls about the room's users go straight to the in-room page, and the dialog holds no user
 * data itself.
 */
#include "puserlistdialog.h"

#include "phtabbar.h"
#include "proomuserlistwidget.h"
#include "pudialogtitlebar.h"
#include "puserlistwidget.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QHBoxLayout>

namespace {
QString sizeText(const QSize &size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }
QString pointText(const QPoint &point) { return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y()); }
} // namespace

PUserListDialog::PUserListDialog(QWidget *parent) : PUContentDialog(parent)
{
    m_widget = new PUserListWidget;
    auto *layout = new QHBoxLayout(contentWidget());
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);
    setObjectName(QStringLiteral("UserListView"));
    setDialogFixedSize(820, 430);
    // The widget's constructor has already created the tab bar, so it can be handed over here.
    titleBar()->addWidget(m_widget->tabBar());
}

void PUserListDialog::clearRoomUsers() { m_widget->roomUserListWidget()->clearRoomUsers(); }

void PUserListDialog::setOperable(bool operable) { m_widget->roomUserListWidget()->setOperable(operable); }

void PUserListDialog::centerToParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Centred, then raised by 40: in a 1000x700 parent the 820x430 dialog gets (90, 95). A parent
    // smaller than the dialog gives negative offsets.
    const QPoint point((parent->width() - width()) / 2, (parent->height() - height()) / 2 - 40);
    const QPoint global = PUUtils::mapToScreen(parent, point);
    move(global);
    LOG_INFO(QStringLiteral("size=%1").arg(sizeText(parent->size())) + QStringLiteral(",")
             + QStringLiteral("this->size()=%1").arg(sizeText(size())));
    LOG_INFO(QStringLiteral("point=%1").arg(pointText(point)) + QStringLiteral(",")
             + QStringLiteral("gPoint=%1").arg(pointText(global)));
}
