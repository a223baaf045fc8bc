// Palette, width and exact-width codes, the pen event, the robot pen model table and the board's
// constant tables.
#include "boardcolor.h"
#include "boardconstants.h"
#include "logcapture.h"
#include "penevent.h"
#include "robotpenmodels.h"

#include <QDomDocument>
#include <QFile>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace KX;

namespace {
// Two different functions, so that a mix-up of x and y shows: (1, 2) becomes (2, 12), while
// swapped functions would give (11, 4).
double twice(double v) { return v * 2; }
double plusTen(double v) { return v + 10; }
} // namespace

class TestBoardCodes : public QObject
{
    Q_OBJECT
private slots:
    void colorRoundTrip_data();
    void colorRoundTrip();
    void colorOffPaletteLogs_data();
    void colorOffPaletteLogs();
    void colorOutOfRangeIsBlack_data();
    void colorOutOfRangeIsBlack();
    void penWidths_data();
    void penWidths();
    void exactWidths_data();
    void exactWidths();

    void penEventEffect_data();
    void penEventEffect();
    void penEventCopies();

    void robotPenModels_data();
    void robotPenModels();
    void robotPenRecordTooShort();

    void constantTables();
    void stickerDrawings_data();
    void stickerDrawings();
};

// The position in the list is the code, so the order matters. Each row is used in both directions.
void TestBoardCodes::colorRoundTrip_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const char *texts[] = {"#000000", "#EC3450", "#3381FF", "#1D1E20", "#48BD32",
                           "#A429CA", "#D8D8D8", "#FFCC01", "#FF8787"};
    for (int code = 0; code < 9; ++code)
        QTest::addRow("%d", code) << code << QString::fromLatin1(texts[code]);
}

void TestBoardCodes::colorRoundTrip()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(castToColor(code), QColor(text));
    LogCapture log;
    // Black is both code 0 and the fallback for unknown colours, so the returned code cannot tell
    // a match from a miss. The empty log does.
    QCOMPARE(castFromColor(QColor(text)), code);
    QVERIFY(log.lines().isEmpty());
}

void TestBoardCodes::colorOffPaletteLogs_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("logged");
    // Blue is 254 here and 255 in the palette's #3381FF: a colour has to match exactly, and the
    // nearest entry is not taken.
    QTest::newRow("one step off blue") << QColor(QStringLiteral("#3381FE"))
                                       << QStringLiteral("(name=#ff3381fe,r=51,g=129,b=254,a=255)");
    QColor red(QStringLiteral("#EC3450"));
    // The red, green and blue values are those of code 1. Alpha 128, hex 80 in the logged name, is
    // enough to make it a different colour.
    red.setAlpha(128);
    QTest::newRow("red at half alpha") << red << QStringLiteral("(name=#80ec3450,r=236,g=52,b=80,a=128)");
}

void TestBoardCodes::colorOffPaletteLogs()
{
    QFETCH(QColor, color);
    QFETCH(QString, logged);
    LogCapture log;
    // A colour outside the palette falls back to code 0, and the single log line is the only sign
    // of it.
    QCOMPARE(castFromColor(color), 0);
    QCOMPARE(log.lines().size(), 1);
    // The three escaped bytes are a full-width colon in UTF-8, so the literal must go through
    // fromUtf8(). The plain colon after them also ends the last escape; a hex digit there would be
    // read as part of it.
    const QString expected = QString::fromUtf8("use black color,color\xEF\xBC\x9A:color=") + logged;
    QVERIFY2(log.lines().first().contains(expected), qPrintable(log.lines().first()));
    QCOMPARE(colorToLogString(color), logged);
}

void TestBoardCodes::colorOutOfRangeIsBlack_data()
{
    QTest::addColumn<int>("code");
    // The palette ends at code 8, so 9 is the first value past it.
    QTest::newRow("9") << 9;
    QTest::newRow("-1") << -1;
    QTest::newRow("1000") << 1000;
}

void TestBoardCodes::colorOutOfRangeIsBlack()
{
    QFETCH(int, code);
    QCOMPARE(castToColor(code), QColor(Qt::black));
}

// Rows in the table are checked in both directions. In the others, code and width are separate
// inputs that need not belong together, and 0 is the answer for each.
void TestBoardCodes::penWidths_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("inTable");
    QTest::newRow("1 is 2") << 1 << 2 << true;
    QTest::newRow("2 is 4") << 2 << 4 << true;
    QTest::newRow("3 is 8") << 3 << 8 << true;
    QTest::newRow("4 is 14") << 4 << 14 << true;
    QTest::newRow("code 5") << 5 << 0 << false;
    QTest::newRow("code 0") << 0 << 0 << false;
    // Width 6 lies between the table's 4 and 8 and is not rounded to either.
    QTest::newRow("width 6") << 0 << 6 << false;
}

void TestBoardCodes::penWidths()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(bool, inTable);
    if (inTable) {
        QCOMPARE(castToPenWidth(code), width);
        QCOMPARE(castFromPenWidth(width), code);
    } else {
        QCOMPARE(castToPenWidth(code), 0);
        QCOMPARE(castFromPenWidth(width), 0);
    }
}

void TestBoardCodes::exactWidths_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("decoded");
    // One step is 0.08: 3.3 / 0.08 is 41.25, stored as 41, which reads back as 41 * 0.08 = 3.28.
    // The width loses up to a step's fraction on the way.
    QTest::newRow("3.3") << 3.3 << 41 << 3.28;
    QTest::newRow("4.0") << 4.0 << 50 << 4.0;
    // 127 is the largest value of a signed byte, so 127 * 0.08 = 10.16 is the widest line that
    // survives the round trip.
    QTest::newRow("largest") << 10.16 << 127 << 10.16;
    // 16.0 / 0.08 is 200, which as a signed byte is 200 - 256 = -56, and -56 * 0.08 gives -4.48.
    QTest::newRow("200 stored") << 16.0 << 200 << -4.48;
}

void TestBoardCodes::exactWidths()
{
    QFETCH(double, width);
    QFETCH(int, code);
    QFETCH(double, decoded);
    QCOMPARE(castFromExactWidth(width), code);
    // The caller keeps the low 8 bits; they read back signed.
    QVERIFY(std::abs(castToExactWidth(qint8(quint8(code))) - decoded) < 1e-9);
}

// Kinds 1 and 2 have an effect even without movement. Kinds 3 and 4 need a distance above a small
// tolerance.
void TestBoardCodes::penEventEffect_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("effect");
    QTest::newRow("up at origin") << 1 << QPointF() << QPointF() << true;
    QTest::newRow("down at origin") << 2 << QPointF() << QPointF() << true;
    QTest::newRow("writing in place") << 3 << QPointF(5, 5) << QPointF(5, 5) << false;
    // This row and the next enclose the tolerance: 1e-13 still counts as standing still and 1e-11
    // as movement.
    QTest::newRow("hover within tolerance") << 4 << QPointF(0, 0) << QPointF(1e-13, 0) << false;
    QTest::newRow("writing past tolerance") << 3 << QPointF(0, 0) << QPointF(1e-11, 0) << true;
    QTest::newRow("hover move") << 4 << QPointF(1, 2) << QPointF(3, 4) << true;
}

void TestBoardCodes::penEventEffect()
{
    QFETCH(int, kind);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, effect);
    const PenEvent event(kind, from, to, 7, 0.5);
    // Qt reserves the event numbers below 1000 for itself, so 1001 is in the range for custom
    // events.
    QCOMPARE(int(event.type()), 1001);
    QCOMPARE(event.hasEffect(), effect);
    // isMove() depends on the kind alone: a kind 3 event that stays in place is still a move,
    // though it has no effect.
    QCOMPARE(event.isMove(), kind == 3 || kind == 4);
}

void TestBoardCodes::penEventCopies()
{
    const PenEvent source(3, QPointF(1, 2), QPointF(4, 6), 200, 0.75);
    // From (1, 2) to (4, 6) is 3 across and 4 down, hence 5.
    QCOMPARE(source.length(), 5.0);

    const PenEvent same = source.translated(0, 0);
    QCOMPARE(same.type(), source.type());
    QCOMPARE(same.kind(), source.kind());
    QCOMPARE(same.from(), source.from());
    QCOMPARE(same.to(), source.to());
    QCOMPARE(same.line(), source.line());
    QCOMPARE(same.flag(), source.flag());
    QCOMPARE(same.pressure(), source.pressure());

    const PenEvent moved = source.translated(10, -2);
    QCOMPARE(moved.from(), QPointF(11, 0));
    // The line has to follow the moved end points; one copied from the source would still start at
    // (1, 2).
    QCOMPARE(moved.line(), QLineF(moved.from(), moved.to()));
    QCOMPARE(moved.pressure(), 0.75);

    // With either function missing, neither coordinate is mapped: x stays 1 although its function
    // was given.
    const PenEvent oneNull = source.mapped(&twice, nullptr);
    QCOMPARE(oneNull.from(), source.from());
    QCOMPARE(oneNull.line(), source.line());

    const PenEvent mapped = source.mapped(&twice, &plusTen);
    // The first function takes x and the second y: 1 * 2 = 2 and 2 + 10 = 12.
    QCOMPARE(mapped.from(), QPointF(2, 12));
    QCOMPARE(mapped.to(), QPointF(8, 16));
    QCOMPARE(mapped.line(), QLineF(mapped.from(), mapped.to()));
    QCOMPARE(mapped.flag(), 200u);

    // Flag and pressure may be left out and are then 0.
    const PenEvent up(1, QPointF(), QPointF());
    QCOMPARE(up.flag(), 0u);
    QCOMPARE(up.pressure(), 0.0);
}

void TestBoardCodes::robotPenModels_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("deviceType");
    // Here the type is 6 although the low byte of the model is 2. In the other supported rows it
    // equals the low byte, as in 0x4A = 74, so the type must come from the table and cannot be
    // computed.
    QTest::newRow("0x6002") << 0x6002 << 6;
    QTest::newRow("0x600D") << 0x600D << 13;
    QTest::newRow("0x600E") << 0x600E << 14;
    QTest::newRow("0x6021") << 0x6021 << 33;
    QTest::newRow("0x602A") << 0x602A << 42;
    QTest::newRow("0x6030") << 0x6030 << 48;
    QTest::newRow("0x604A") << 0x604A << 74;
    QTest::newRow("0x6003 unsupported") << 0x6003 << -1;
    // 0x600D with its bytes exchanged. It is not a known model, so reading the id in the wrong
    // order cannot pass unnoticed.
    QTest::newRow("byte order swapped") << 0x0D60 << -1;
}

void TestBoardCodes::robotPenModels()
{
    QFETCH(int, model);
    QFETCH(int, deviceType);
    // The rest of the record is filled with 0xAB, so a read from other offsets would give a wrong
    // model id.
    std::vector<unsigned char> record(RobotPenModels::kDeviceRecordSize, 0xAB);
    // The id is stored low byte first: 0x600D puts 0x0D at offset 522 and 0x60 at 523.
    record[522] = quint8(model & 0xFF);
    record[523] = quint8(model >> 8);
    quint16 read = 0;
    QVERIFY(RobotPenModels::modelIdOf(record.data(), int(record.size()), &read));
    QCOMPARE(int(read), model);
    QCOMPARE(RobotPenModels::deviceType(read), deviceType);
    QCOMPARE(RobotPenModels::isSupported(read), deviceType != -1);
}

void TestBoardCodes::robotPenRecordTooShort()
{
    // With 523 bytes the last index is 522, so the id's high byte is just missing.
    std::vector<unsigned char> record(523, 0x60);
    quint16 read = 0x1234;
    QVERIFY(!RobotPenModels::modelIdOf(record.data(), int(record.size()), &read));
    // On failure the output keeps its old value, so a caller has to look at the return value.
    QCOMPARE(read, quint16(0x1234));
    // Seven entries, the same number as the supported rows in robotPenModels_data(); a model added
    // to the table needs a row there too.
    QCOMPARE(RobotPenModels::table().size(), size_t(7));
}

void TestBoardCodes::constantTables()
{
    QCOMPARE(BoardConstants::arrowHeadSize(2), 10);
    QCOMPARE(BoardConstants::arrowHeadSize(8), 28);
    QCOMPARE(BoardConstants::arrowHeadSize(14), 42);
    // Widths 3 and 6 get the same head size as width 2; nothing is interpolated between the
    // entries for 2 and 8.
    QCOMPARE(BoardConstants::arrowHeadSize(3), 10);
    QCOMPARE(BoardConstants::arrowHeadSize(6), 10);
    QCOMPARE(BoardConstants::currentShapeColor, QColor(QStringLiteral("#FF1919")));
    QCOMPARE(BoardConstants::stickers().value(3).colouredAttribute, QStringLiteral("stroke"));
    QCOMPARE(BoardConstants::stickers().value(1).colouredAttribute, QStringLiteral("fill"));
    QCOMPARE(BoardConstants::stickers().value(2).resource, QStringLiteral(":/Sticker/Heart.svg"));
    // The point is the top left corner of the 25 by 25 area, not its centre.
    QCOMPARE(BoardConstants::eraserArea(QPointF(10, 20)), QRectF(10, 20, 25, 25));
}

void TestBoardCodes::stickerDrawings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::newRow("star") << 1 << QSize(100, 95);
    QTest::newRow("heart") << 2 << QSize(60, 50);
    QTest::newRow("cloud") << 3 << QSize(187, 127);
}

void TestBoardCodes::stickerDrawings()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    const BoardConstants::Sticker sticker = BoardConstants::stickers().value(type);
    QFile file(sticker.resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    // The sticker recolours the first group's first child, the group whose id is "main".
    const QDomElement main = document.elementsByTagName(QStringLiteral("g")).at(0).firstChildElement();
    QCOMPARE(main.tagName(), QStringLiteral("g"));
    QCOMPARE(main.attribute(QStringLiteral("id")), QStringLiteral("main"));
    // This must come before the recolouring, because setAttribute() would create a missing
    // attribute and so hide that the drawing lacks it.
    QVERIFY(main.hasAttribute(sticker.colouredAttribute));
    // A QDomElement refers to the document's own node, so changing this copy changes what
    // toByteArray() writes below.
    main.toElement().setAttribute(sticker.colouredAttribute, QStringLiteral("#48BD32"));
    QSvgRenderer renderer(document.toByteArray(1));
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), size);
}

QTEST_MAIN(TestBoardCodes)
#include "tst_boardcodes.moc"
