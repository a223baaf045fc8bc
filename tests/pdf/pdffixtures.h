#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Sample files made at test time.
namespace PdfFixtures {

// The colour page 2 (index 1) is filled with.
QColor fillColour();

// Three pages of 595 x 842 points: text on pages 1 and 3, page 2 filled with fillColour().
bool writeSample(const QString &path);
bool writeRandomBytes(const QString &path, int size = 4096);
// A document whose page 0 declares a media box of 0 x 0.
bool writeZeroSizePage(const QString &path);
// One page of thousands of wide, half-transparent strokes: seconds to render at a large size.
bool writeHeavyPage(const QString &path, int strokes = 6000);
// A document that asks for a user password.
bool writeLocked(const QString &path);

} // namespace PdfFixtures

// Collects Qt's log messages while it lives (the library logs through Qt's message logger).
class QtMessages
{
public:
    QtMessages();
    ~QtMessages();
    QtMessages(const QtMessages &) = delete;
    QtMessages &operator=(const QtMessages &) = delete;

    QStringList lines() const;
    int count(QtMsgType type, const QString &text) const;
    void clear();
};
