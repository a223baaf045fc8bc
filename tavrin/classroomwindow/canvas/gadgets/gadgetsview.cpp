/*
 * Hosts a gadget's QML in a widget and bridges the two sides by object name. Opening and closing
 * start as calls into QML, whose aboutToShow, aboutToClose and aboutToDestroy signals then make
 * the widget appear, report the closing and delete itself. The owner and observer flags live as
 * properties of the QML root, not in the class. Dragging comes from the QML drag object, or from
 * the widget's mouse events for an observer, and both ways end in moveWithin.
 */
#include "gadgetsview.h"

#include "wyxlog.h"

#include <QMouseEvent>
#include <QQuickItem>

namespace KX {

namespace {
const QString kRoot = QStringLiteral("RootObject");
constexpr int kClickDistance = 10;
} // namespace

// Zero until GadgetsManager::setInitialState fills them in.
int GadgetsTimes::raceTotalTime = 0;
int GadgetsTimes::racePrepareTime = 0;
int GadgetsTimes::timerDefaultTime = 0;

GadgetsView::GadgetsView(const QString &qml, GadgetsId id, int placement, QWidget *parent)
    : QmlWidget(qml, parent), m_gadgetId(id), m_placement(placement)
{
    setMouseTracking(true);
    // Shown by the QML's show animation, not before.
    hide();
    // The base constructor must have loaded the QML by now; a name not found is only logged, and
    // that signal then never arrives.
    connectQml(kRoot, SIGNAL(aboutToShow()), SLOT(onAboutToShow()));
    connectQml(kRoot, SIGNAL(aboutToClose()), SLOT(onAboutToClose()));
    connectQml(kRoot, SIGNAL(aboutToDestroy()), SLOT(onAboutToDestroy()));
    connectQml(QStringLiteral("drag"), SIGNAL(dragging(int, int)), SLOT(onDragging(int, int)));
    connectQml(QStringLiteral("drag"), SIGNAL(dragBegun(int, int)), SLOT(onDragBegun(int, int)));
    connectQml(QStringLiteral("drag"), SIGNAL(dragFinished(int, int)), SLOT(onDragFinished(int, int)));
}

QObject *GadgetsView::qmlObject(const QString &name) const
{
    QQuickItem *root = rootObject();
    if (!root)
        return nullptr;
    if (name == kRoot)
        return root;
    return root->findChild<QObject *>(name);
}

QVariant GadgetsView::qmlProperty(const QString &object, const char *name) const
{
    QObject *o = qmlObject(object);
    // A missing object gives an invalid QVariant, which isOwner and isObserver read as false.
    return o ? o->property(name) : QVariant();
}

void GadgetsView::setQmlProperty(const QString &object, const char *name, const QVariant &value)
{
    if (QObject *o = qmlObject(object))
        o->setProperty(name, value);
}

QVariant GadgetsView::invokeQml(const QString &object, const char *method, const QVariantList &args)
{
    QObject *o = qmlObject(object);
    if (!o)
        return QVariant();
    QVariant result;
    bool ok = false;
    // Takes at most two arguments, and further ones are not passed on. They travel as QVariant,
    // the type QML functions expect from C++.
    switch (args.size()) {
    case 0: ok = QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, result)); break;
    case 1: ok = QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.at(0))); break;
    default:
        ok = QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.at(0)),
                                       Q_ARG(QVariant, args.at(1)));
        break;
    }
    if (!ok)
        LOG_WARNING(QStringLiteral("qml call failed:object=%1,method=%2").arg(object, QLatin1String(method)));
    return result;
}

void GadgetsView::connectQml(const QString &object, const char *qmlSignal, const char *member)
{
    QObject *o = qmlObject(object);
    // SIGNAL() puts a code digit before the signature, so + 1 skips it in the log.
    if (!o || !connect(o, qmlSignal, this, member))
        LOG_WARNING(QStringLiteral("qml signal not connected:object=%1,signal=%2").arg(object, QLatin1String(qmlSignal + 1)));
}

void GadgetsView::playShow() { invokeQml(kRoot, "show"); }
void GadgetsView::playClose() { invokeQml(kRoot, "close"); }
void GadgetsView::playShake() { invokeQml(kRoot, "shake"); }

bool GadgetsView::isOwner() const { return qmlProperty(kRoot, "$owner").toBool(); }
bool GadgetsView::isObserver() const { return qmlProperty(kRoot, "$observer").toBool(); }
void GadgetsView::setOwner(bool owner) { setQmlProperty(kRoot, "$owner", owner); }

void GadgetsView::setObserver(bool observer)
{
    setQmlProperty(kRoot, "$observer", observer);
    // Disabling the root cuts off all mouse input to the QML, which is why mouseMoveEvent has to
    // move an observer's panel.
    if (QQuickItem *root = rootObject())
        root->setEnabled(!observer);
}

// Compares the widget's positions at both ends of a drag: a shift of (4, 3) sums to 7 and is still
// a click, while (6, 4) reaches 10 and is not.
bool GadgetsView::isClick() const { return (m_dragBeginPos - m_dragFinishPos).manhattanLength() < kClickDistance; }

void GadgetsView::onAboutToShow()
{
    emit shown();
    show();
}

void GadgetsView::onAboutToClose() { emit closed(); }

// Deferred because the call comes from a signal of the QML this widget owns.
void GadgetsView::onAboutToDestroy() { deleteLater(); }

// The signal's coordinates are ignored in favour of the widget's position, so a press that moves
// nothing measures as zero.
void GadgetsView::onDragBegun(int, int) { m_dragBeginPos = pos(); }

void GadgetsView::onDragFinished(int, int) { m_dragFinishPos = pos(); }

// The arguments are offsets from the current position, not a target.
void GadgetsView::onDragging(int x, int y) { moveWithin(this->x() + x, this->y() + y); }

void GadgetsView::moveWithin(int x, int y)
{
    // Each axis is judged alone. A panel 200 wide in a parent 800 wide asked to go to x = 610
    // would end at 810, so x stays as it is while y may still change.
    if (QWidget *parent = parentWidget()) {
        if (x < 0 || x + width() > parent->width())
            x = this->x();
        if (y < 0 || y + height() > parent->height())
            y = this->y();
    }
    move(x, y);
}

void GadgetsView::showEvent(QShowEvent *event)
{
    QmlWidget::showEvent(event);
    // Placed only once, so a panel the user has dragged keeps its position when shown again.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    QWidget *parent = parentWidget();
    if (m_placement == 2)
        move(15, isOwner() && !isObserver() ? 35 : 15);
    else if (m_placement == 1 && parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    else
        move(0, 0);
}

void GadgetsView::enterEvent(QEvent *event)
{
    // An observer also carries the owner flag, so both are tested to keep the hover state for the
    // real owner.
    if (isOwner() && !isObserver())
        setQmlProperty(kRoot, "$hovered", true);
    QmlWidget::enterEvent(event);
}

void GadgetsView::leaveEvent(QEvent *event)
{
    if (isOwner() && !isObserver())
        setQmlProperty(kRoot, "$hovered", false);
    QmlWidget::leaveEvent(event);
}

void GadgetsView::mousePressEvent(QMouseEvent *event)
{
    raise();
    QmlWidget::mousePressEvent(event);
}

void GadgetsView::mouseMoveEvent(QMouseEvent *event)
{
    // An observer's QML is disabled, so the panel is dragged here instead.
    if ((event->buttons() & Qt::LeftButton) && isObserver()) {
        // The first move only records the distance from cursor to panel. With the panel at (50,
        // 60) and the cursor at (300, 200) it is (-250, -140), so a cursor at (310, 205) puts the
        // panel at (60, 65).
        if (!m_observerOffset)
            m_observerOffset = pos() - event->globalPos();
        else {
            const QPoint to = event->globalPos() + *m_observerOffset;
            moveWithin(to.x(), to.y());
        }
    }
    QmlWidget::mouseMoveEvent(event);
}

void GadgetsView::mouseReleaseEvent(QMouseEvent *event)
{
    // The next drag must measure its own offset, or the panel would jump by the old one.
    m_observerOffset.reset();
    QmlWidget::mouseReleaseEvent(event);
}

} // namespace KX
