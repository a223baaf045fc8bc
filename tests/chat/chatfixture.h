#pragma once

#include "chatdisplayview.h"
#include "customqapplication.h"
#include "pcourse.h"
#include "pcoursemanager.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVariant>

namespace chatfixture {

// The program's own registration of its QML types, which its application object makes.
inline void registerTypes() { KX::CustomQApplication::RegisterQmlTypes(); }

// Makes a course current: a group course (type 3) when asked, with the local user in group 3.
inline void makeCourse(bool group)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    QJsonObject base{{"course_id", "c-chat"}, {"course_name", "Chat"}, {"room_id", 7300}};
    if (group)
        base.insert("course_type", 3);
    manager->getCurrentCourse()->updateCourseInfo(QJsonObject{{"course_base_info", base}});
    manager->getCurrentCourse()->updateCourseUserInfo(QJsonObject{{"group_id", 3}, {"group_name", "G3"}});
}

// Types the text one character at a time, as a keyboard (or an input method) would.
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Items by object name below the item, through the visual tree (delegates have no QObject parent).
inline QList<QQuickItem *> findItems(QQuickItem *item, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (!item)
        return found;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == objectName)
            found << child;
        found += findItems(child, objectName);
    }
    return found;
}

inline QObject *messageView(QQuickWidget *view)
{
    return view && view->rootObject() ? view->rootObject()->findChild<QObject *>(QStringLiteral("chatMessageView"))
                                      : nullptr;
}

// The rows the QML list shows, each as its role map.
inline QList<QVariantMap> shownRows(QQuickWidget *view)
{
    QList<QVariantMap> rows;
    QObject *list = messageView(view);
    if (!list)
        return rows;
    auto *model = qobject_cast<QAbstractItemModel *>(list->property("model").value<QObject *>());
    if (!model)
        return rows;
    const QHash<int, QByteArray> roles = model->roleNames();
    for (int i = 0; i < model->rowCount(); ++i) {
        QVariantMap map;
        for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
            map.insert(QString::fromLatin1(it.value()), model->data(model->index(i, 0), it.key()));
        rows << map;
    }
    return rows;
}

inline QStringList shownMessages(QQuickWidget *view)
{
    QStringList texts;
    for (const QVariantMap &row : shownRows(view))
        texts << row.value(QStringLiteral("message")).toString();
    return texts;
}

} // namespace chatfixture
