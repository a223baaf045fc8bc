#pragma once

// Driving whole programs on a desktop from outside, as a user does: their windows found by
// process, clicks, drags and keys with xdotool, and grabs of what the screen shows.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace Desk {

// What xdotool printed; false when it failed.
bool xdotool(const QStringList &arguments, QByteArray *out = nullptr);

struct Window
{
    QString id;
    QRect rect;
    bool isNull() const { return id.isEmpty(); }
};

QList<Window> visibleWindows(qint64 pid);
// The window raised first: there is no compositor, so only what is on top can be seen.
QImage grab(const Window &w);
void click(const Window &w, QPoint at);
// Presses at `from`, moves in steps through the points and lets go at the last.
void drag(const Window &w, const QList<QPoint> &points);
void type(const Window &w, const QString &text);
void key(const Window &w, const QString &keys);

using Ink = std::function<bool(QRgb)>;
Ink near(const QColor &colour, int tolerance);
int countInk(const QImage &image, const QRect &area, const Ink &ink);
// The bounding boxes of the connected areas of such pixels with at least minPixels.
QList<QRect> blobs(const QImage &image, const QRect &area, const Ink &ink, int minPixels);

// What a page of the answer card shows: its option letters (46-pixel rings, orange when
// checked) in reading order, and its enabled action buttons (98 by 36, orange) left to right.
struct CardPage
{
    QList<QRect> options;
    QList<bool> checked;
    QList<QRect> buttons;
    QString letters() const; // the checked letters, "B", "AC"
};
CardPage readCardPage(const QImage &shot);

// Polls until the check holds, for at most timeout ms.
bool waitFor(const std::function<bool()> &check, int timeout);

// A child process that the kernel ends when the test ends, however the test ends.
class BoundProcess : public QProcess
{
protected:
    void setupChildProcess() override;
};

// One program: its own home (settings, data, cache, runtime folder, the web engine's trust of
// the demo's authority) with the account's stored sign-in, the process and its windows.
class Program
{
public:
    explicit Program(const QString &name);
    ~Program();

    bool prepare(const QString &serviceFile, int account, QString *error);
    void start(const QString &serviceFile, const QString &roomServer);
    void stop();

    QString name() const { return m_name; }
    QString home() const { return m_home; }
    QProcess &process() { return m_process; }
    QByteArray output() const { return m_output; }
    // The program's largest visible window other than the given ones; null while none.
    Window largestWindow(const QStringList &except = QStringList()) const;
    QList<Window> windows() const;
    // A visible window of the program that is none of `before` and whose size lies within the
    // bounds (a dialog of its own); null while none.
    Window newWindow(const QList<Window> &before, const QSize &minimum, const QSize &maximum) const;

private:
    QString m_name;
    QTemporaryDir m_dir;
    QString m_home;
    BoundProcess m_process;
    QByteArray m_output;
};

// The loopback room server in an owner-only folder of its own, admitting the tickets the
// service signs with the given key.
class RoomServer
{
public:
    ~RoomServer();
    // Its rooms are kept in its folder, so that a server started again has them as they were.
    bool start(const QString &ticketKey);
    QString socket() const { return m_dir.filePath(QStringLiteral("room.sock")); }
    // Ends it as a crash does, and starts it again on the same socket.
    void kill();
    bool restart() { return start(m_key); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_key;
};

} // namespace Desk
