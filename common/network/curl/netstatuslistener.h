#pragma once

#include <QObject>

#include <functional>

namespace KX {

// Calls its owner back when transfers succeed again after a failure it was told about.
class NetStatusListener : public QObject
{
    Q_OBJECT
public:
    NetStatusListener(const std::function<void()> &onReconnected, QObject *parent = nullptr);
    ~NetStatusListener() override;

    void setPendingRefresh() { m_pending = true; }
    bool isPendingRefresh() const { return m_pending; }

signals:
    void httpFatalErrorOccurred();

private slots:
    void slotNetStatusChanged(int stateCode);

private:
    std::function<void()> m_onReconnected;
    bool m_pending = false;
};

} // namespace KX
