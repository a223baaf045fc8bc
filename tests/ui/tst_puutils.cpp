/*
 * Checks the helper functions of PUUtils one by one: time and number formatting, scaling, layout
 * factories, fixed sizes, screen lookup, centring, fonts and splitting text into lines. Expected
 * positions and line widths are computed from the actual screen and font metrics, so they do not
 * depend on one display or font. Null widgets, a null painter, empty text and a zero line limit
 * are passed as well, to pin down what the helpers do with them.
 */
#include "puutils.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

class TestPUUtils : public QObject
{
    Q_OBJECT
private slots:
    void formatSeconds_data();
    void formatSeconds();
    void scaled();
    void layouts();
    void fixedSizes();
    void screenOf();
    void centerOnScreen();
    void makeFont();
    void splitWraps();
    void splitElidesLastLine();
    void splitTooNarrow();

private:
    // Gives the painters of the split tests a device, which they need for font metrics. Its size
    // does not limit the widths being measured.
    QImage m_canvas{10, 10, QImage::Format_ARGB32};
};

void TestPUUtils::formatSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00:00";
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    QTest::newRow("3725") << 3725 << "01:02:05";
    QTest::newRow("59") << 59 << "00:00:59";
    QTest::newRow("one day") << 86399 << "23:59:59";
    // 360000 seconds are 100 hours; two digits of that leave 00, as twoDigits(123) leaves 23.
    QTest::newRow("100 hours keeps two digits") << 360000 << "00:00:00";
}

void TestPUUtils::formatSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(PUUtils::formatSeconds(seconds), text);
    QCOMPARE(PUUtils::twoDigits(7), QStringLiteral("07"));
    QCOMPARE(PUUtils::twoDigits(123), QStringLiteral("23"));
}

void TestPUUtils::scaled()
{
    // The result is the second value times the third, divided by the first: 1280 * 96 / 1920 = 64.
    QCOMPARE(PUUtils::scaled(1920.f, 1280.f, 96.f), 64.f);
    QCOMPARE(PUUtils::scaled(3.f, 1.f, 1.f), float(1.0 / 3.0));
}

void TestPUUtils::layouts()
{
    QWidget w;
    // The layout is not installed on a widget, so the test owns it. Declared after w, it is
    // destroyed before it.
    std::unique_ptr<QHBoxLayout> h(PUUtils::newCenteredHBoxLayout(&w));
    QCOMPARE(h->contentsMargins(), QMargins());
    QCOMPARE(h->spacing(), 0);
    // Stretch, widget, stretch: the equal factors at both ends keep the widget in the middle.
    QCOMPARE(h->count(), 3);
    QVERIFY(h->itemAt(0)->spacerItem());
    QCOMPARE(h->itemAt(1)->widget(), &w);
    QCOMPARE(h->stretch(0), 1);
    QCOMPARE(h->stretch(2), 1);
    std::unique_ptr<QVBoxLayout> v(PUUtils::newVBoxLayout());
    QCOMPARE(v->contentsMargins(), QMargins());
    QCOMPARE(v->spacing(), 0);
    QVERIFY(!v->parent());
}

void TestPUUtils::fixedSizes()
{
    QWidget w;
    w.resize(100, 100);
    PUUtils::setFixedSquareSize(&w, 40);
    QCOMPARE(w.size(), QSize(40, 40));
    QCOMPARE(w.maximumSize(), QSize(40, 40));
    // Width and height are set separately, and each call must leave the other dimension alone.
    // Minimum and maximum both have to move, or shrinking would stop at the old minimum and
    // growing at the old maximum.
    PUUtils::setFixedWidth(&w, 20); // shrinking
    PUUtils::setFixedHeight(&w, 80); // growing
    QCOMPARE(w.size(), QSize(20, 80));
    QCOMPARE(w.minimumSize(), QSize(20, 80));
    PUUtils::setFixedSize(&w, QSize(30, 10));
    QCOMPARE(w.size(), QSize(30, 10));
    // A null widget is accepted and ignored by each of the four setters.
    PUUtils::setFixedHeight(nullptr, 10);
    PUUtils::setFixedWidth(nullptr, 10);
    PUUtils::setFixedSize(nullptr, QSize(1, 1));
    PUUtils::setFixedSquareSize(nullptr, 1);
}

void TestPUUtils::screenOf()
{
    QCOMPARE(PUUtils::screenOf(nullptr), nullptr);
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect s = screen->geometry();
    QWidget w;
    w.setGeometry(s.left() + 10, s.top() + 10, 100, 100);
    QCOMPARE(PUUtils::screenOf(&w), screen);
    // Centre off the screen, a corner still on it.
    w.setGeometry(s.right() - 20, s.bottom() - 20, 400, 400);
    // The window is 400 wide and starts 20 pixels before the right edge, so its centre is about
    // 180 pixels past it. The lookup therefore cannot depend on the centre alone.
    QCOMPARE(PUUtils::screenOf(&w), screen);
    w.setGeometry(s.right() + 100, s.bottom() + 100, 50, 50);
    QCOMPARE(PUUtils::screenOf(&w), nullptr);
}

void TestPUUtils::centerOnScreen()
{
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    QWidget reference;
    reference.setGeometry(s.left() + 5, s.top() + 5, 10, 10);
    QWidget w;
    w.resize(200, 100);
    PUUtils::centerOnScreenOf(&reference, &w);
    // Half of the space left over, shifted by the screen's origin: a 1920x1080 screen at (0, 0)
    // gives (860, 490).
    QCOMPARE(w.pos(), QPoint((s.width() - 200) / 2 + s.x(), (s.height() - 100) / 2 + s.y()));
    reference.move(s.right() + 500, 0); // no screen: nothing moves
    w.move(1, 2);
    PUUtils::centerOnScreenOf(&reference, &w);
    QCOMPARE(w.pos(), QPoint(1, 2));
    // Nothing is compared here; the call just has to return with a null reference.
    PUUtils::centerOnScreenOf(nullptr, &w);
}

void TestPUUtils::makeFont()
{
    const QFont bold = PUUtils::makeFont(18, true);
    QCOMPARE(bold.pixelSize(), 18);
    QVERIFY(bold.bold());
}

void TestPUUtils::splitWraps()
{
    QPainter p(&m_canvas);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog");
    // A third of the text plus 5 pixels forces at least three lines. For a text 240 wide the limit
    // is 85, and two lines would hold no more than 170.
    const int width = p.fontMetrics().horizontalAdvance(text) / 3 + 5;
    const QStringList lines = PUUtils::splitTextToLines(&p, text, width, 10);
    QVERIFY(lines.size() >= 3);
    // Joining without a separator restores the text, so spaces at the breaks must stay in the
    // lines.
    QCOMPARE(lines.join(QString()), text);
    for (const QString &line : lines)
        QVERIFY(p.boundingRect(QRect(0, 0, 3 * width, 36), Qt::AlignCenter, line).width() < width);
    // Fits in one line: returned as it is.
    QCOMPARE(PUUtils::splitTextToLines(&p, QStringLiteral("fox"), 500, 2), QStringList{"fox"});
    // Empty text gives an empty list, not a list with one empty line.
    QVERIFY(PUUtils::splitTextToLines(&p, QString(), 500, 2).isEmpty());
}

void TestPUUtils::splitElidesLastLine()
{
    QPainter p(&m_canvas);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    // Half the text's width, so one line cannot hold it and the last permitted line has to be
    // shortened.
    const int width = p.fontMetrics().horizontalAdvance(text) / 2;
    const QStringList one = PUUtils::splitTextToLines(&p, text, width, 1);
    QCOMPARE(one.size(), 1);
    QVERIFY(one.first().endsWith(QStringLiteral("...")));
    // Without its three dots, the line is an unchanged beginning of the text.
    QVERIFY(text.startsWith(one.first().chopped(3)));
    // The dots count towards the width. The rectangle measured in is three times wider, so it does
    // not limit the result.
    QVERIFY(p.boundingRect(QRect(0, 0, 3 * width, 36), Qt::AlignCenter, one.first()).width() <= width);

    // The doubled text is about four times the width, so two lines cannot hold it; just the second
    // may end in dots.
    const QStringList two = PUUtils::splitTextToLines(&p, text + text, width, 2);
    QCOMPARE(two.size(), 2);
    QVERIFY(!two.first().endsWith(QStringLiteral("...")));
    QVERIFY(two.last().endsWith(QStringLiteral("...")));
    QVERIFY(PUUtils::splitTextToLines(&p, text, width, 0).isEmpty());
}

void TestPUUtils::splitTooNarrow()
{
    QPainter p(&m_canvas);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    // Two pixels cannot hold even one W, so the result is empty rather than an overflowing line.
    QVERIFY(PUUtils::splitTextToLines(&p, QStringLiteral("WWW"), 2, 3).isEmpty());
    QVERIFY(PUUtils::splitTextToLines(nullptr, QStringLiteral("WWW"), 100, 3).isEmpty());
}

QTEST_MAIN(TestPUUtils)
#include "tst_puutils.moc"
