#pragma once

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

namespace KX {

struct PKMetaSyncCmd;

// The two-team contest as the canvas sees it: whether a contest is available, and the room
// traffic it has been handed. The contest's own widgets and scoring come with the contest.
class PKObject : public QObject
{
    Q_OBJECT
public:
    explicit PKObject(QObject *parent = nullptr) : QObject(parent) {}

    // The "available" flag of the last meta command; true until one says otherwise.
    bool isAvailable() const { return m_available; }
    bool isRunning() const { return m_running; }

    // The local teacher starts a contest; the contest ends.
    virtual void start();
    virtual void stop();

protected:
    bool m_available = true;
    bool m_running = false;
};

class PKTeacherObject : public PKObject
{
    Q_OBJECT
public:
    explicit PKTeacherObject(QObject *parent = nullptr) : PKObject(parent) {}

    void handleMetaSync(const PKMetaSyncCmd *cmd);
    // A contest package key, already shifted so that the kind byte has fallen off.
    void handleKVChange(uint key, const QByteArray &data);
    void onParentResized() {}

    uint lastPackageKey() const { return m_lastKey; }
    QByteArray lastPackage() const { return m_lastPackage; }
    int packageCount() const { return m_packages; }

private:
    uint m_lastKey = 0;
    QByteArray m_lastPackage;
    int m_packages = 0;
};

} // namespace KX
