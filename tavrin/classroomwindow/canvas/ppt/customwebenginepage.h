#pragma once

#include <QWebEnginePage>

namespace KX {

// A deck page on the default profile: fixes the viewport of every loaded page and copies the
// page's console warnings and errors into the log.
class CustomWebEnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit CustomWebEnginePage(QObject *parent = nullptr);
    ~CustomWebEnginePage() override;

    static QString viewportScript();

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
};

} // namespace KX
