#pragma once

#include <QObject>
#include <QVariant>

#include <type_traits>

// A signal's calls, recorded on the thread that made the spy. The room object emits from its
// own threads; a QSignalSpy appends there while the test reads the list. Connected as the
// program connects: direct when emitted on the spy's thread, queued otherwise.
class GuiSpy : public QObject, public QList<QVariantList>
{
public:
    template <typename Sender, typename... Args>
    GuiSpy(const Sender *sender, void (Sender::*signal)(Args...))
    {
        connect(sender, signal, this,
                [this](Args... args) { append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...}); });
    }
};
