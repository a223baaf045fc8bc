#pragma once

#include <QStringList>

// Collects every line that reaches the log call's sink while it lives.
// Only one may exist at a time; it takes the sink over and clears it on destruction.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    QList<int> levels() const;
    bool contains(const QString &text) const;
    void clear();
};
