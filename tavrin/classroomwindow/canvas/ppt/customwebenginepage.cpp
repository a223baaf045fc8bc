/*
 * Adds a viewport meta tag to the page after a successful load, logs its console output at two
 * levels and empties the profile's HTTP cache when destroyed.
 */
#include "customwebenginepage.h"

#include "wyxlog.h"

#include <QWebEngineProfile>

namespace KX {

CustomWebEnginePage::CustomWebEnginePage(QObject *parent) : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent)
{
    // Each load brings a new document without the tag added before, so the script has to run
    // again.
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            runJavaScript(viewportScript());
    });
}

// The profile is the shared default one, so the cache is emptied for other pages on it too.
CustomWebEnginePage::~CustomWebEnginePage()
{
    // Deck pages change with every conversion; a stale cached copy would show the old deck.
    profile()->clearHttpCache();
}

QString CustomWebEnginePage::viewportScript()
{
    return QStringLiteral(
        "var meta = document.createElement('meta'); \t\tmeta.setAttribute('name', 'viewport'); "
        "\t\tmeta.setAttribute('content', 'width=device-width, initial-scale=1.0, maximum-scale=1.0, "
        "user-scalable=no');\t    document.getElementsByTagName('head')[0].appendChild(meta);");
}

void CustomWebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                                   int lineNumber, const QString &sourceID)
{
    // Every message goes to the debug log; only warnings and errors go on to the info log below.
    // The parts are formatted apart and joined, so a %1 inside a message is not filled with a
    // later value.
    LOG_DEBUG(QStringLiteral("level=%1").arg(int(level)) + QLatin1Char(',') + QStringLiteral("message=%1").arg(message)
              + QLatin1Char(',') + QStringLiteral("lineNumber=%1").arg(lineNumber) + QLatin1Char(',')
              + QStringLiteral("sourceID=%1").arg(sourceID));
    QString previous;
    if (level == WarningMessageLevel)
        previous = QStringLiteral("[JS CONSOLE MESSAGE][WARNING][LINE %1] [SOURCE %2]: ").arg(lineNumber).arg(sourceID);
    else if (level == ErrorMessageLevel)
        previous = QStringLiteral("[JS CONSOLE MESSAGE][ERROR][LINE %1] [SOURCE %2]: ").arg(lineNumber).arg(sourceID);
    else
        return;
    LOG_INFO(QStringLiteral("previous=%1").arg(previous) + QLatin1Char(',') + QStringLiteral("message=%1").arg(message));
}

} // namespace KX
