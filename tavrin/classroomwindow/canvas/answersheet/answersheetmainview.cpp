/*
 * Hosts a QML panel and joins it to C++ in both directions. Signals of named QML children are
 * passed on as this widget's own signals, while page, action and user names are pushed into the
 * QML side. A child that is not found is skipped, so the rest of the panel keeps working.
 */
#include "answersheetmainview.h"

#include <QQuickItem>

namespace KX {

namespace {
// Null without a root, or when no descendant has that objectName.
QObject *child(QQuickItem *root, const char *name)
{
    return root ? root->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
}
} // namespace

AnswerSheetMainView::AnswerSheetMainView(QWidget *parent)
    : QmlWidget(QStringLiteral("AnswerSheet/AnswerSheetMainView.qml"), parent)
{
    setObjectName(QStringLiteral("AnswerSheetMainView"));
    QQuickItem *root = rootObject();
    // Connected by signature text, because signals declared in QML have no C++ member to point at.
    if (QObject *drag = child(root, "drag"))
        connect(drag, SIGNAL(dragging(int, int)), this, SLOT(onDragging(int, int)));
    if (QObject *button = child(root, "closeButton"))
        connect(button, SIGNAL(clicked()), this, SIGNAL(closeButtonClicked()));
    if (QObject *button = child(root, "startButton"))
        connect(button, SIGNAL(clicked()), this, SIGNAL(startButtonClicked()));
    if (QObject *button = child(root, "checkButton"))
        connect(button, SIGNAL(clicked()), this, SIGNAL(checkButtonClicked()));
    if (QObject *button = child(root, "finishButton"))
        connect(button, SIGNAL(clicked()), this, SIGNAL(finishButtonClicked()));
    if (QObject *list = child(root, "userListView"))
        connect(list, SIGNAL(userChanged(int)), this, SIGNAL(userChanged(int)));
}

void AnswerSheetMainView::setPage(int page)
{
    if (QQuickItem *root = rootObject())
        root->setProperty("page", page);
}

void AnswerSheetMainView::setAction(int action)
{
    if (QQuickItem *root = rootObject())
        root->setProperty("action", action);
}

// Passes nick names alone, one call per user in list order; uid, page and group stay behind.
void AnswerSheetMainView::setUsers(const AnswerSheetUserList &users)
{
    QObject *model = child(rootObject(), "userListModel");
    if (!model)
        return;
    // The sheet may hand its users again: the list starts over.
    QMetaObject::invokeMethod(model, "clear");
    for (const AnswerSheetUser &user : users)
        QMetaObject::invokeMethod(model, "insertUser", Q_ARG(QVariant, user.nick_name));
}

void AnswerSheetMainView::onDragging(int x, int y)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // The axes are tested apart, so a drag along an edge still slides: at left 0, a step of (-5,
    // 3) drops the x part and moves 3 down.
    QPoint to = pos();
    const int left = to.x() + x;
    if (left >= 0 && left + width() <= parent->width())
        to.setX(left);
    const int top = to.y() + y;
    if (top >= 0 && top + height() <= parent->height())
        to.setY(top);
    move(to);
}

} // namespace KX
