/*
 * Makes the files the PDF tests read and records Qt's log messages for them. The ordinary sample
 * is painted through QPdfWriter, while the unusual documents are put together as text by
 * writeRaw(), which works out the byte offsets a reader needs. The writers report failure by
 * returning false. QtMessages keeps its records in file-level variables, because a Qt message
 * handler is a plain function without an object, and a mutex guards the list since messages can
 * come from several threads.
 */
#include "pdffixtures.h"

#include <QFile>
#include <QList>
#include <mutex>
#include <QPageSize>
#include <QPainter>
#include <QPair>
#include <QPdfWriter>
#include <QRandomGenerator>

namespace PdfFixtures {

QColor fillColour()
{
    return QColor(30, 144, 90);
}

bool writeSample(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the coordinates below match the 595 x
    // 842 page. With no margins the fill on page 2 reaches the edges of the paper.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QRect page(0, 0, writer.width(), writer.height());
    painter.setFont(QFont(QStringLiteral("Sans"), 14));
    painter.drawText(page.adjusted(60, 60, -60, -60), Qt::TextWordWrap,
                     QStringLiteral("First page: a short text in the middle of white paper."));
    writer.newPage();
    painter.fillRect(page, fillColour());
    writer.newPage();
    painter.drawText(page.adjusted(60, 60, -60, -60), QStringLiteral("Third page"));
    return painter.end();
}

bool writeRandomBytes(const QString &path, int size)
{
    // Left uninitialised because the loop overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

// A one-page document written by hand: the objects in order, then the cross-reference table.
bool writeRaw(const QString &path, const QList<QByteArray> &objects, const QByteArray &trailer)
{
    // The object at index i gets the number i + 1, and references such as "2 0 R" in the callers
    // count on that. The catalog has to come first, as the trailer names object 1 as the root.
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte. The header
        // is 9 bytes long, so the first entry reads 0000000009.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = out.size();
    // Entry 0 heads the list of free objects, so the table has one entry more than there are
    // objects: three objects give "0 4". An entry must be exactly 20 bytes, which is why there is
    // a space before the newline.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " +
           trailer + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace

bool writeZeroSizePage(const QString &path)
{
    return writeRaw(path,
                    {"<< /Type /Catalog /Pages 2 0 R >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0 0] >>"},
                    QByteArray());
}

bool writeLocked(const QString &path)
{
    // The standard handler with values that match no empty user password: the reader has to ask.
    const QByteArray o = QByteArray(32, '\x5a').toHex();
    const QByteArray u = QByteArray(32, '\x3c').toHex();
    // The fourth object is the encryption dictionary. No page refers to it; the reader finds it
    // through /Encrypt in the trailer.
    return writeRaw(path,
                    {"<< /Type /Catalog /Pages 2 0 R >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                     "<< /Filter /Standard /V 1 /R 2 /O <" + o + "> /U <" + u + "> /P -4 >>"},
                    "/Encrypt 4 0 R /ID [<0123456789abcdef0123456789abcdef> "
                    "<0123456789abcdef0123456789abcdef>]");
}

bool writeHeavyPage(const QString &path, int strokes)
{
    // Wide, half-transparent strokes across the whole page: each one blends millions of pixels
    // at a large render size, and there are thousands of them.
    QByteArray content = "/GS0 gs 60 w 1 J\n";
    for (int i = 0; i < strokes; ++i) {
        // Both heights stay within 0 to 841, inside the page. Stroke 1 runs from 37 on the left
        // edge to 53 on the right, stroke 23 from 9 to 377, and each then goes on to the bottom
        // edge.
        const int a = (i * 37) % 842;
        const int b = (i * 53) % 842;
        content += QByteArray::number((i % 7) / 7.0, 'f', 2) + " 0.3 0.6 RG 0 " + QByteArray::number(a) + " m 595 "
                   + QByteArray::number(b) + " l 300 0 l S\n";
    }
    // /Length counts the content alone, without the newline before endstream.
    return writeRaw(path,
                    {"<< /Type /Catalog /Pages 2 0 R >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                     "/Resources << /ExtGState << /GS0 << /CA 0.5 >> >> >> >>",
                     "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"},
                    QByteArray());
}

} // namespace PdfFixtures

namespace {
std::mutex g_messagesLock;
QList<QPair<QtMsgType, QString>> g_messages;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        // The lock covers just the append. It is released before the previous handler is called,
        // so the mutex is not held while other code runs.
        std::lock_guard<std::mutex> locker(g_messagesLock);
        g_messages.append({type, text});
    }
    if (g_previous)
        g_previous(type, context, text);
}
} // namespace

// Only one instance may live at a time: a second would store collect() itself as the previous
// handler, and collect() would then call itself.
QtMessages::QtMessages()
{
    g_previous = qInstallMessageHandler(collect);
}

QtMessages::~QtMessages()
{
    // The earlier handler goes back in before the pointer and the list are reset.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    clear();
}

QStringList QtMessages::lines() const
{
    std::lock_guard<std::mutex> locker(g_messagesLock);
    QStringList out;
    for (const auto &m : qAsConst(g_messages))
        out << m.second;
    return out;
}

int QtMessages::count(QtMsgType type, const QString &text) const
{
    std::lock_guard<std::mutex> locker(g_messagesLock);
    int n = 0;
    // The comparison adds 1 or 0. The text matches as a case-sensitive part of the message, and an
    // empty text counts all messages of the type.
    for (const auto &m : qAsConst(g_messages))
        n += m.first == type && m.second.contains(text);
    return n;
}

void QtMessages::clear()
{
    std::lock_guard<std::mutex> locker(g_messagesLock);
    g_messages.clear();
}
