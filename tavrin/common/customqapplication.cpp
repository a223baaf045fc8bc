/*
 * Sets up application-wide widget behaviour and steps into event delivery before widgets see the
 * events. The constructor registers the QML types, then installs the style and turns off tool tip
 * animation. notify sees events on their way to any receiver and deals with gestures and the
 * context menus of line edits itself. event turns the tablet proximity events sent to the
 * application into the flag that IsTabletEntered reads.
 */
#include "customqapplication.h"
#include "puengine.h"
#include "putranslucency.h"

#include "chatdisplayview.h"
#include "customproxystyle.h"
#include "klocale.h"
#include "tabletproximity.h"
#include "timergadgetsview.h"
#include "wyxlog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QtQml>

namespace KX {

CustomQApplication::CustomQApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    RegisterQmlTypes();
    setStyle(new CustomProxyStyle);
    setEffectEnabled(Qt::UI_FadeTooltip, false);
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
}

// The flag lives outside this object, so it is reset here rather than left set after the
// application ends.
CustomQApplication::~CustomQApplication() { TabletProximity::setEntered(false); }

void CustomQApplication::RegisterQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<ChatDisplayView>("Classroom", 1, 0, "ChatDisplayView");
    registerTimerGadgetType();
}

bool CustomQApplication::event(QEvent *event)
{
    if (event->type() == QEvent::TabletEnterProximity || event->type() == QEvent::TabletLeaveProximity) {
        const bool entered = event->type() == QEvent::TabletEnterProximity;
        TabletProximity::setEntered(entered);
        LOG_DEBUG(QStringLiteral("m_isTabletEntered=%1").arg(entered ? "true" : "false"));
        return true;
    }
    return QApplication::event(event);
}

bool CustomQApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto *lineEdit = qobject_cast<QLineEdit *>(receiver);
        auto *menuEvent = dynamic_cast<QContextMenuEvent *>(event);
        // Any policy but Qt::NoContextMenu gets the reduced menu; other receivers and disabled
        // edits take the normal path.
        if (lineEdit && menuEvent && lineEdit->isEnabled()
            && lineEdit->contextMenuPolicy() != Qt::NoContextMenu) {
            showLineEditContextMenu(lineEdit, menuEvent);
            return true;
        }
    } else if (event->type() == QEvent::NativeGesture || event->type() == QEvent::Gesture) {
        return true;
    }
    return QApplication::notify(receiver, event);
}

bool CustomQApplication::IsTabletEntered()
{
    // dynamic_cast, because the class has no Q_OBJECT for qobject_cast to work with; a missing
    // application gives null and so false.
    auto *app = dynamic_cast<CustomQApplication *>(QCoreApplication::instance());
    return app && TabletProximity::entered();
}

void CustomQApplication::showLineEditContextMenu(QLineEdit *lineEdit, QContextMenuEvent *event)
{
    const Locale &locale = Locale::GetInstance();
    const QString cutText = locale.GetStringFromID(QStringLiteral("IDS_CUT"));
    const QString copyText = locale.GetStringFromID(QStringLiteral("IDS_COPY"));
    const QString pasteText = locale.GetStringFromID(QStringLiteral("IDS_PASTE"));
    const QString selectAllText = locale.GetStringFromID(QStringLiteral("IDS_SELECT_ALL"));

    // The menu is a child of the line edit, and exec runs a nested event loop. If the edit is
    // destroyed meanwhile, the QPointer turns null and the final delete does nothing.
    QPointer<QMenu> menu = lineEdit->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("CustomLineEdit_menu"));
    menu->setWindowFlags(menu->windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    PUTranslucency::setTranslucentWindow(menu, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));

    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        const QString text = action->text();
        QString replacement;
        if (!action->isSeparator()) {
            // Looks for part of Qt's English caption, since a mnemonic or shortcut can surround
            // the word: "&Copy" followed by a tab and "Ctrl+C" still matches "Copy".
            if (text.contains(QLatin1String("Cu&t")))
                replacement = cutText;
            else if (text.contains(QLatin1String("Copy")))
                replacement = copyText;
            else if (text.contains(QLatin1String("Paste")))
                replacement = pasteText;
            else if (text.contains(QLatin1String("Select All")))
                replacement = selectAllText;
        }
        // Undo, redo, delete and separators match nothing and leave the menu. Only actions the
        // menu owns are deleted here. The loop walks a copied list, so removal does not disturb
        // it.
        if (replacement.isNull()) {
            menu->removeAction(action);
            if (action->parent() == menu)
                delete action;
        } else {
            action->setText(replacement);
        }
    }

    menu->exec(event->globalPos());
    delete menu.data();
}

} // namespace KX
