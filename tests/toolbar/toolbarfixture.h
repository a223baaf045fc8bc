#pragma once

#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pusermanager.h"

#include <QJsonObject>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

namespace toolbarfixture {

// Makes a course current whose board is dark when boardMode is non-zero.
inline void useCourse(int boardMode)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    const QJsonObject config{{"theme", QJsonObject{{"board_mode", boardMode}}}};
    manager->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", "C-1"}, {"room_id", 4100}}}, {"course_config_info", config}});
}

// The local participant with a room identity: 6 student, 9 teacher, 12 assistant.
inline void joinAs(int identity)
{
    PUserManager::getInstance()->uninitialize();
    MultiSdk::UserInfo info;
    info.uid = 500;
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = "local";
    PUserManager::getInstance()->on_local_user_add(info);
}

// Searched through the visual tree: repeated and loaded items are not QObject children of the root.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *qmlItem(QQuickWidget *view, const QString &name)
{
    return findItem(view->rootObject(), name);
}

inline void dumpItems(QQuickItem *item, int depth = 0)
{
    if (!item)
        return;
    qDebug("%*s%s %s (%g,%g %gx%g) visible=%d", depth * 2, "", item->metaObject()->className(),
           qPrintable(item->objectName()), item->x(), item->y(), item->width(), item->height(), item->isVisible());
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        dumpItems(child, depth + 1);
}

// The centre of a QML item in the view's widget coordinates.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A left click on a QML item, as the mouse gives it.
inline bool clickItem(QQuickWidget *view, const QString &name)
{
    QQuickItem *item = qmlItem(view, name);
    if (!item || !item->isVisible())
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

inline void loadStrings()
{
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

} // namespace toolbarfixture
