#pragma once

#include "kxkey.h"

#include <QObject>

class KXPdfReaderThread;

// The process-wide owner of the render thread, made on first use and kept until the process ends.
class KXPdfManager : public QObject
{
    Q_OBJECT
public:
    static KXPdfManager *getInstance();

    KXPdfReaderThread *readerThread() const { return m_thread; }
    void addWork(const KXKey &key);

private:
    KXPdfManager();

    KXPdfReaderThread *m_thread = nullptr;
};
