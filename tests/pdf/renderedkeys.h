#pragma once

#include "kxkey.h"
#include "kxpdfmanager.h"
#include "kxpdfreaderthread.h"

#include <QList>
#include <QObject>

// The render thread's reports, received on the test's thread as the readers receive them
// (queued): a signal spy would record them on the render thread, racing with the test.
class RenderedKeys
{
public:
    RenderedKeys()
    {
        QObject::connect(KXPdfManager::getInstance()->readerThread(),
                         &KXPdfReaderThread::sigReadFinished, &m_context,
                         [this](const KXKey &key) { keys << key; });
    }
    int count() const { return keys.size(); }
    KXKey last() const { return keys.last(); }

    QList<KXKey> keys;

private:
    QObject m_context;
};
