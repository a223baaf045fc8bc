#pragma once

#include "qmlhelper.h"
#include "sharedglcontext.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

namespace KX {

// The host of the program's QML panels. Sources are named relative to ":/Qml/" (which is also
// an import path); the root context carries "helper", a QmlHelper. Load times and QML warnings
// go to Qt's message output at info level.
template <typename QuickWidget, typename ParentWidget>
class QmlView : public QuickWidget
{
public:
    explicit QmlView(ParentWidget *parent = nullptr)
        : QuickWidget((SharedGLContext::ensure(), parent)), m_helper(new QmlHelper(this))
    {
        if (QQmlEngine *engine = this->engine()) {
            engine->addImportPath(QStringLiteral(":/Qml/"));
            if (QQmlContext *context = engine->rootContext())
                context->setContextProperty(QStringLiteral("helper"), m_helper);
            QObject::connect(engine, &QQmlEngine::warnings, this,
                             [this](const QList<QQmlError> &warnings) { logWarnings(warnings); });
        }
    }

    ~QmlView() override = default;

    // Loads "qrc:///Qml/" + name and hooks up the tool tips of its "_tooltip_" items.
    void setSource(const QString &name)
    {
        QElapsedTimer timer;
        timer.start();
        QuickWidget::setSource(QUrl(QStringLiteral("qrc:///Qml/") + name));
        qInfo("[Qml] Loading '%s': %lldms", sourceFileName().constData(), timer.elapsed());
        // A load failure is reported by the component, not the engine: show it the same way.
        if (this->status() == QQuickWidget::Error)
            logWarnings(this->errors());
        const QList<QObject *> tips = findObjects(QStringLiteral("_tooltip_"));
        for (QObject *tip : tips) {
            QObject::connect(tip, SIGNAL(tooltipAboutToShow()), m_helper, SLOT(onTooltipAboutToShow()));
            QObject::connect(tip, SIGNAL(tooltipAboutToHide()), m_helper, SLOT(onTooltipAboutToHide()));
        }
    }

    // Every object under the root object with that object name (none without a root object).
    QList<QObject *> findObjects(const QString &objectName) const
    {
        QQuickItem *root = this->rootObject();
        return root ? root->findChildren<QObject *>(objectName) : QList<QObject *>();
    }

    QmlHelper *helper() const { return m_helper; }

private:
    QByteArray sourceFileName() const { return this->source().fileName().toLocal8Bit(); }

    void logWarnings(const QList<QQmlError> &warnings) const
    {
        for (const QQmlError &error : warnings)
            qInfo("[Qml] Warning '%s': %s", sourceFileName().constData(),
                  error.toString().toLocal8Bit().constData());
    }

    QmlHelper *m_helper;
};

} // namespace KX
