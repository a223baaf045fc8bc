/*
 * Checks how received JSON becomes a sync command: which input gives no command, which defaults
 * and integer limits apply, which class is made, which URLs are rewritten and what is logged. Most
 * cases are table rows that pass bytes through ConvertJsonToSyncCmd and compare what
 * ConvertSyncCmdToJson writes from the result, byte for byte. Commands or details that the written
 * text cannot show are cast to their class with readAs() and checked field by field. Log checks
 * need a LogCapture that exists before the call under test.
 */
#include "logcapture.h"
#include "synctypeconvert.h"
#include "wyxlog.h"

#include <QtTest>

using CmdPtr = std::shared_ptr<KX::BaseCmd>;

namespace {

// The host macros must expand to plain string literals, since QStringLiteral turns its argument
// into a UTF-16 literal while compiling.
const QString kLegacy1 = QStringLiteral(LEGACY_HOST_1);
const QString kLegacy2 = QStringLiteral(LEGACY_HOST_2);
const QString kCurrent = QStringLiteral(CURRENT_HOST);

// Builds the expected text of a written command with to_uid 0. The keys stand in alphabetical
// order because the comparison is on exact bytes; a row that needs another to_uid spells out its
// text in full.
QByteArray envelope(int type, const QByteArray &data, int ver = 0)
{
    return "{\"data\":" + data + ",\"to_uid\":0,\"type\":" + QByteArray::number(type)
           + ",\"ver\":" + QByteArray::number(ver) + "}";
}

// Expected text of a type 5 command whose cw_id, cw_sync_type and cw_zorder are all 0; only the
// sub-type and the detail vary.
QByteArray cwText(int cwCmdType, const QByteArray &detail)
{
    return envelope(5, "{\"cw_cmd_type\":" + QByteArray::number(cwCmdType)
                           + ",\"cw_id\":0,\"cw_sync_type\":0,\"cw_zorder\":0,\"detail\":" + detail + "}");
}

// Input, not expected output: a received type 5 message of cw_cmd_type 1 that leaves out ver,
// to_uid and the cw numbers, so the reader must fill them in.
QByteArray board(const QByteArray &detail)
{
    return "{\"type\":5,\"data\":{\"cw_cmd_type\":1,\"detail\":" + detail + "}}";
}

// Gives null both when no command was read and when it is of another class, so a QVERIFY on the
// result covers both. T may also be a base class of the command made.
template <typename T>
std::shared_ptr<T> readAs(const QByteArray &bytes)
{
    const CmdPtr cmd = KX::ConvertJsonToSyncCmd(bytes);
    return std::dynamic_pointer_cast<T>(cmd);
}

QStringList linesWith(const LogCapture &capture, const QString &text)
{
    return capture.lines().filter(text);
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table, and the slot
// of the same name without the ending runs once for each row.
class TestSyncRead : public QObject
{
    Q_OBJECT
private slots:
    void noCommand_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("type=2");
        // A good command followed by one stray byte: the reader must refuse the whole input, not
        // use the part that parses.
        QTest::newRow("trailing bytes") << QByteArray("{\"type\":2}x");
        // The element would be a good command by itself, so the row shows that the outer value has
        // to be an object.
        QTest::newRow("array") << QByteArray("[{\"type\":2}]");
        QTest::newRow("number") << QByteArray("2");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no type") << QByteArray("{\"data\":{\"uid\":1}}");
        QTest::newRow("type as text") << QByteArray("{\"type\":\"2\"}");
        // A fraction is refused, not rounded to 2; the row "type 2.0" in reads_data() shows that a
        // whole number written with a decimal point is accepted.
        QTest::newRow("type not whole") << QByteArray("{\"type\":2.5}");
        QTest::newRow("type 0") << QByteArray("{\"type\":0}");
        QTest::newRow("type 14") << QByteArray("{\"type\":14,\"data\":{\"uid\":1}}");
        QTest::newRow("type 47") << QByteArray("{\"type\":47,\"data\":{}}");
        // Cut to 32 bits this would be 4294967298 - 4294967296 = 2, a known type, so the range
        // must be checked before narrowing.
        QTest::newRow("type 2^32+2") << QByteArray("{\"type\":4294967298}");
        QTest::newRow("cw_cmd_type missing") << QByteArray("{\"type\":5,\"data\":{\"detail\":{}}}");
        QTest::newRow("cw_cmd_type 0") << QByteArray("{\"type\":5,\"data\":{\"cw_cmd_type\":0}}");
        QTest::newRow("cw_cmd_type 8") << QByteArray("{\"type\":5,\"data\":{\"cw_cmd_type\":8,\"detail\":{\"pos\":1}}}");
        QTest::newRow("object_type 9") << board("{\"object_type\":9}");
        QTest::newRow("object_type -1") << board("{\"object_type\":-1}");
        // 255 and -1 share the same low 8 bits; both rows make sure that neither slips through as
        // a narrowed value.
        QTest::newRow("object_type 255") << board("{\"object_type\":255}");
    }
    void noCommand()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!KX::ConvertJsonToSyncCmd(bytes));
    }

    // Each row: received bytes and the text the command read from them writes.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");

        // With everything but the type missing, ver, to_uid and the fields of data all read as 0,
        // and the command is still made.
        QTest::newRow("only type: ver 0") << QByteArray("{\"type\":2}") << envelope(2, "{\"uid\":0}");
        QTest::newRow("envelope values") << QByteArray("{\"type\":2,\"ver\":3,\"to_uid\":9,\"data\":{\"uid\":4}}")
                                         << QByteArray("{\"data\":{\"uid\":4},\"to_uid\":9,\"type\":2,\"ver\":3}");
        QTest::newRow("type 2.0") << QByteArray("{\"type\":2.0,\"ver\":1}") << envelope(2, "{\"uid\":0}", 1);
        // Numbers written as text are not converted: "1" and "9" both read as 0, but the command
        // is not refused.
        QTest::newRow("envelope as texts") << QByteArray("{\"type\":2,\"ver\":\"1\",\"to_uid\":\"9\"}")
                                           << envelope(2, "{\"uid\":0}");
        // A data value of the wrong kind acts like a missing one; only the type decides whether
        // there is a command.
        QTest::newRow("data not an object") << QByteArray("{\"type\":2,\"data\":[1]}") << envelope(2, "{\"uid\":0}");

        // The integer rule, on one field.
        QTest::newRow("int text") << QByteArray("{\"type\":7,\"data\":{\"uid\":\"12\"}}") << envelope(7, "{\"uid\":0}");
        QTest::newRow("int fraction") << QByteArray("{\"type\":7,\"data\":{\"uid\":1.5}}") << envelope(7, "{\"uid\":0}");
        // One above the largest int, 2147483647. It reads as 0, neither wrapped to a negative
        // number nor held at the maximum.
        QTest::newRow("int 2^31") << QByteArray("{\"type\":7,\"data\":{\"uid\":2147483648}}")
                                  << envelope(7, "{\"uid\":0}");
        // The lowest int still fits, so the range includes this end.
        QTest::newRow("int -2^31") << QByteArray("{\"type\":7,\"data\":{\"uid\":-2147483648}}")
                                   << envelope(7, "{\"uid\":-2147483648}");
        // The value counts, not the spelling: 1e3 is the whole number 1000.
        QTest::newRow("int exponent") << QByteArray("{\"type\":7,\"data\":{\"uid\":1e3}}")
                                      << envelope(7, "{\"uid\":1000}");
        QTest::newRow("int bool") << QByteArray("{\"type\":7,\"data\":{\"uid\":true}}") << envelope(7, "{\"uid\":0}");
        QTest::newRow("unsigned 2^32-1") << QByteArray("{\"type\":13,\"data\":{\"uid\":4294967295}}")
                                         << envelope(13, "{\"item_url\":\"\",\"uid\":4294967295,\"user_name\":\"\"}");
        // One above the largest unsigned value reads as 0, as the signed field does past its own
        // limit.
        QTest::newRow("unsigned 2^32") << QByteArray("{\"type\":13,\"data\":{\"uid\":4294967296}}")
                                       << envelope(13, "{\"item_url\":\"\",\"uid\":0,\"user_name\":\"\"}");
        // Negative input is accepted for this unsigned field and wraps: 4294967296 - 5 =
        // 4294967291.
        QTest::newRow("unsigned negative keeps bits") << QByteArray("{\"type\":13,\"data\":{\"uid\":-5}}")
                                                      << envelope(13, "{\"item_url\":\"\",\"uid\":4294967291,\"user_name\":\"\"}");
        QTest::newRow("int null") << QByteArray("{\"type\":7,\"data\":{\"uid\":null}}") << envelope(7, "{\"uid\":0}");

        // Narrow fields keep their low bits.
        QTest::newRow("dice 257") << QByteArray("{\"type\":21,\"data\":{\"number\":257}}")
                                  << envelope(21, "{\"number\":1}");
        // 511 is 256 + 255, so the low 8 bits give 255, while uid beside it is wide enough to stay
        // 3.
        QTest::newRow("race student 511") << QByteArray("{\"type\":22,\"data\":{\"student\":511,\"uid\":3}}")
                                          << envelope(22, "{\"student\":255,\"uid\":3}");
        // The widths and signs differ by field. In 16 bits, object_id is signed (40000 - 65536 =
        // -25536), while width is unsigned (70000 - 65536 = 4464) and so is height (-1 gives
        // 65535). In 8 signed bits, font_size becomes 200 - 256 = -56 and color -1. z keeps its
        // 70000.
        QTest::newRow("text narrow fields")
            << board("{\"object_type\":1,\"object_id\":40000,\"page\":65537,\"width\":70000,\"height\":-1,"
                     "\"font_size\":200,\"color\":255,\"z\":70000}")
            << cwText(1, "{\"color\":-1,\"creator_id\":0,\"font_size\":-56,\"height\":65535,\"object_id\":-25536,"
                         "\"object_type\":1,\"page\":1,\"pos_x\":0,\"pos_y\":0,\"value\":\"\",\"width\":4464,"
                         "\"z\":70000}");

        // The number 1 is not taken as true: is_on accepts only a JSON boolean and otherwise reads
        // false.
        QTest::newRow("booleans") << QByteArray("{\"type\":10,\"data\":{\"is_on\":1,\"time\":12}}")
                                  << envelope(10, "{\"is_on\":false,\"time\":12}");

        // Lists and their elements.
        QTest::newRow("bookmark non-object") << QByteArray("{\"type\":4,\"data\":{\"bookmark\":[1,{\"pos\":2}]}}")
                                             << envelope(4, "{\"bookmark\":[{\"desc\":\"\",\"pos\":0},{\"desc\":\"\",\"pos\":2}],"
                                                            "\"cw_conv_url\":\"\",\"cw_flags\":0,\"cw_id\":0,\"cw_name\":\"\","
                                                            "\"cw_netpath\":\"\",\"cw_ori_url\":\"\",\"cw_package_url\":\"\","
                                                            "\"cw_type\":0,\"cw_zorder\":0,\"uid\":0}");
        // An element that is not text becomes an empty one and keeps its place, so the positions
        // of the others do not shift. A value that is not a list gives an empty list.
        QTest::newRow("strings non-strings")
            << QByteArray("{\"type\":12,\"data\":{\"options\":[1,\"B\",null],\"results\":\"A\",\"type\":3}}")
            << envelope(12, "{\"options\":[\"\",\"B\",\"\"],\"results\":[],\"type\":3}");
        // position has two fallbacks: -1 when the key is missing, as for uid 1 and for the element
        // 7, which is no object, but 0 when the key is there with null or text. Changing the
        // default must not merge the two.
        QTest::newRow("camera list under data.data")
            << QByteArray("{\"type\":9,\"data\":{\"data\":[{\"uid\":1},{\"uid\":2,\"position\":null},"
                          "{\"position\":\"3\"},7]}}")
            << envelope(9, "{\"data\":[{\"height\":0,\"index\":0,\"position\":-1,\"state\":0,\"uid\":1,\"width\":0,"
                           "\"x\":0,\"y\":0},{\"height\":0,\"index\":0,\"position\":0,\"state\":0,\"uid\":2,"
                           "\"width\":0,\"x\":0,\"y\":0},{\"height\":0,\"index\":0,\"position\":0,\"state\":0,"
                           "\"uid\":0,\"width\":0,\"x\":0,\"y\":0},{\"height\":0,\"index\":0,\"position\":-1,"
                           "\"state\":0,\"uid\":0,\"width\":0,\"x\":0,\"y\":0}]}");
        // The list has to sit one level deeper, under data.data; placed directly at data it is
        // ignored and the written list is empty.
        QTest::newRow("camera list at data") << QByteArray("{\"type\":9,\"data\":[{\"uid\":1}]}")
                                             << envelope(9, "{\"data\":[]}");
        // available starts as true here, unlike is_on above, so an empty message means available.
        QTest::newRow("contest empty data") << QByteArray("{\"type\":44,\"data\":{}}")
                                            << envelope(44, "{\"available\":true,\"groups\":[],\"user_info_length\":0}");
        // A group's id falls back to -1 both when it is missing and when it is text, unlike
        // position in the camera list, where a wrong kind gives 0. praise_count falls back to 0.
        QTest::newRow("contest groups")
            << QByteArray("{\"type\":44,\"data\":{\"available\":false,\"groups\":[{\"praise_count\":2},"
                          "{\"id\":\"3\"},{\"id\":4,\"praise_count\":5}],\"user_info_length\":7}}")
            << envelope(44, "{\"available\":false,\"groups\":[{\"id\":-1,\"praise_count\":2},"
                            "{\"id\":-1,\"praise_count\":0},{\"id\":4,\"praise_count\":5}],\"user_info_length\":7}");
        // 0 is not a JSON boolean, so the default true stays; reading it as false would change the
        // meaning of the message.
        QTest::newRow("contest available not bool") << QByteArray("{\"type\":44,\"data\":{\"available\":0}}")
                                                    << envelope(44, "{\"available\":true,\"groups\":[],\"user_info_length\":0}");

        // Type 5.
        QTest::newRow("cw numbers inside detail ignored")
            << QByteArray("{\"type\":5,\"data\":{\"cw_cmd_type\":2,\"detail\":{\"pos\":1,\"cw_id\":5,\"cw_zorder\":6,"
                          "\"cw_sync_type\":7}}}")
            << cwText(2, "{\"pos\":1}");
        // These three numbers are read beside detail, not inside it; this row is the counterpart
        // of the one before.
        QTest::newRow("cw numbers from data")
            << QByteArray("{\"type\":5,\"data\":{\"cw_cmd_type\":4,\"cw_id\":5,\"cw_zorder\":6,\"cw_sync_type\":7,"
                          "\"detail\":{\"page\":3}}}")
            << envelope(5, "{\"cw_cmd_type\":4,\"cw_id\":5,\"cw_sync_type\":7,\"cw_zorder\":6,"
                           "\"detail\":{\"offset\":0,\"page\":3}}");
        // The whole detail is absent here, and the command is still made with each of its fields
        // at 0.
        QTest::newRow("slides missing keys read 0")
            << QByteArray("{\"type\":5,\"data\":{\"cw_cmd_type\":3}}") << cwText(3, "{\"flag\":0,\"slide\":0,\"step\":0}");
        // Object type 3 uses point1 and point2 only: the missing point2 is written as zeros, and
        // the points list leaves no trace in the output.
        QTest::newRow("shape with point1 only")
            << board("{\"object_type\":3,\"point1\":{\"p\":1,\"x\":2,\"y\":3},\"points\":[{\"x\":9}]}")
            << cwText(1, "{\"color\":0,\"creator_id\":0,\"object_id\":0,\"object_type\":3,\"page\":0,"
                         "\"point1\":{\"p\":1,\"x\":2,\"y\":3},\"point2\":{\"p\":0,\"x\":0,\"y\":0},\"style\":0,"
                         "\"type\":0,\"width\":0,\"z\":0}");
        // The reverse of the shape row: type 4 uses the points list only. The element 5 is no
        // object and becomes a point of zeros, so the number of points stays 2.
        QTest::newRow("polyline ignores point keys")
            << board("{\"object_type\":4,\"point1\":{\"x\":9},\"points\":[{\"x\":1},5]}")
            << cwText(1, "{\"color\":0,\"creator_id\":0,\"object_id\":0,\"object_type\":4,\"page\":0,"
                         "\"points\":[{\"p\":0,\"x\":1,\"y\":0},{\"p\":0,\"x\":0,\"y\":0}],\"style\":0,\"type\":0,"
                         "\"width\":0,\"z\":0}");
        // A missing object_type reads as 0, which is a valid kind, so this makes a tag, while the
        // unknown values in noCommand_data() give no command.
        QTest::newRow("missing object_type is a tag") << board("{\"base\":5}")
                                                      << cwText(1, "{\"base\":5,\"creator_id\":0,\"limit\":0,\"object_id\":0,"
                                                                   "\"object_type\":0,\"page\":0,\"z\":0}");
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        const CmdPtr cmd = KX::ConvertJsonToSyncCmd(bytes);
        // Must come before the conversion below, which is given the raw pointer.
        QVERIFY(cmd);
        QCOMPARE(KX::ConvertSyncCmdToJson(cmd.get()), text);
    }

    // The matching row in reads_data() sees only the written text; this one makes sure that the
    // class is right and that the fields themselves hold 0.
    void handUpOfOnlyType()
    {
        const auto cmd = readAs<KX::HandupCmd>("{\"type\":2}");
        QVERIFY(cmd);
        QCOMPARE(cmd->uid, 0);
        QCOMPARE(cmd->to_uid, 0);
        QCOMPARE(cmd->ver, 0);
    }

    // Only a number equal to zero makes the flag false. Everything else counts as necessary,
    // including a missing key, null, the text "0" and even the JSON value false, which is no
    // number.
    void necessary_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("necessary");
        // An empty value stands for leaving the key out, which necessary() does when it builds the
        // detail.
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("0") << QByteArray("0") << false;
        // Negative zero compares equal to zero, so it gives false like the plain 0.
        QTest::newRow("-0.0") << QByteArray("-0.0") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("2") << QByteArray("2") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << true;
        QTest::newRow("text 0") << QByteArray("\"0\"") << true;
        QTest::newRow("null") << QByteArray("null") << true;
    }
    void necessary()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, necessary);
        QByteArray detail = "{\"pos\":1";
        // Adding the key with an empty value would make the JSON invalid, and the row would then
        // test a refused message and not a missing key.
        if (!value.isEmpty())
            detail += ",\"necessary\":" + value;
        detail += "}";
        const auto cmd =
            readAs<KX::MediaSyncCommand>("{\"type\":5,\"data\":{\"cw_cmd_type\":5,\"detail\":" + detail + "}}");
        QVERIFY(cmd);
        QCOMPARE(cmd->necessary, necessary);
    }

    // Types 43 and 45 are only received, so their fields are checked here, not by writing.
    void stateBits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<quint32>("bits");
        // The top bit is set, so a reader that went through a signed int would lose the value.
        QTest::newRow("max unsigned") << QByteArray("4294967295") << 4294967295u;
        QTest::newRow("number") << QByteArray("5") << 5u;
        // Here numeric text is converted, in contrast to the integer rule in reads_data(), where
        // "12" reads as 0. Text that is no number still gives 0.
        QTest::newRow("numeric text") << QByteArray("\"123\"") << 123u;
        QTest::newRow("text") << QByteArray("\"x\"") << 0u;
        QTest::newRow("null") << QByteArray("null") << 0u;
    }
    void stateBits()
    {
        QFETCH(QByteArray, value);
        QFETCH(quint32, bits);
        const auto cmd = readAs<KX::UserDeviceAuthorizationStateCmd>(
            "{\"type\":45,\"data\":{\"state_bits\":" + value + "}}");
        QVERIFY(cmd);
        QCOMPARE(cmd->state_bits, bits);
    }

    void afkState()
    {
        const auto cmd = readAs<KX::UserAFKStateChangedCmd>("{\"type\":43,\"data\":{\"uid\":5,\"state\":1}}");
        QVERIFY(cmd);
        QCOMPARE(cmd->uid, 5);
        QCOMPARE(cmd->state, 1);
        // Writing this type leaves data empty although uid and state are set, so a comparison of
        // written text would not notice a wrong field.
        QCOMPARE(KX::ConvertSyncCmdToJson(cmd.get()), envelope(43, "{}"));
    }

    // The message is kept as at most 255 bytes of UTF-8, counted in bytes and not in characters.
    // Each row gives the text sent, the bytes that stay and the text they decode to.
    void chatCut_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QString>("shown");
        const QString ascii(300, QLatin1Char('x'));
        QTest::newRow("300 ascii") << ascii << ascii.left(255).toLatin1() << ascii.left(255);
        // The last character takes two bytes, C3 A9, so the text has 254 + 2 = 256 bytes. The cut
        // falls between the two, and the lone C3 decodes to the replacement character U+FFFD.
        const QString split = QString(254, QLatin1Char('a')) + QChar(0x00E9);
        QTest::newRow("cut inside a character")
            << split << (QByteArray(254, 'a') + '\xC3') << (QString(254, QLatin1Char('a')) + QChar(0xFFFD));
        // One letter fewer gives 253 + 2 = 255 bytes, the longest text that is kept whole.
        const QString fits = QString(253, QLatin1Char('a')) + QChar(0x00E9);
        QTest::newRow("255 bytes fit") << fits << fits.toUtf8() << fits;
    }
    void chatCut()
    {
        QFETCH(QString, sent);
        QFETCH(QByteArray, kept);
        QFETCH(QString, shown);
        QJsonObject data{{"uid", 3}, {"msg", sent}};
        const QByteArray bytes = QJsonDocument(QJsonObject{{"type", 1}, {"data", data}}).toJson();
        const auto chat = readAs<KX::ChatEvent>(bytes);
        QVERIFY(chat);
        QCOMPARE(chat->uid, 3);
        // The array is read up to its first zero byte, so this also shows that the kept text is
        // terminated.
        QCOMPARE(QByteArray(chat->msg), kept);
        // The rest of the array must be zero up to its end, not just the one byte after the text,
        // so no leftover memory stays in the command.
        QVERIFY(std::all_of(chat->msg + kept.size(), chat->msg + sizeof(chat->msg), [](char c) { return c == 0; }));
        QCOMPARE(QString::fromUtf8(chat->msg), shown);
    }

    void replaceUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        const QString path = QStringLiteral("https://%1/course/a.pdf");
        QTest::newRow("first") << path.arg(kLegacy1) << path.arg(kCurrent);
        QTest::newRow("second") << path.arg(kLegacy2) << path.arg(kCurrent);
        // Both old hosts appear, in the host part and again after the question mark, two of them
        // without a gap; each must be replaced, not only the first.
        QTest::newRow("every occurrence") << (path.arg(kLegacy1) + QStringLiteral("?b=") + kLegacy2 + kLegacy1)
                                          << (path.arg(kCurrent) + QStringLiteral("?b=") + kCurrent + kCurrent);
        // The match is case-sensitive: the same host in capitals is left as it is.
        QTest::newRow("case differs") << path.arg(kLegacy1.toUpper()) << path.arg(kLegacy1.toUpper());
        QTest::newRow("other host") << path.arg(QStringLiteral("example.org")) << path.arg(QStringLiteral("example.org"));
        QTest::newRow("empty") << QString() << QString();
    }
    void replaceUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, result);
        LogCapture capture;
        // replaceUrl() changes its argument in place, so the text from before is kept for the log
        // check.
        const QString original = url;
        KX::replaceUrl(url);
        QCOMPARE(url, result);
        const QStringList lines = linesWith(capture, QStringLiteral("replaceUrl:"));
        // An unchanged URL must log nothing; a changed one logs a single line, however many hosts
        // were replaced in it.
        if (result == original) {
            QVERIFY(lines.isEmpty());
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().contains(
                QStringLiteral("replaceUrl:originalUrl=%1,url=%2").arg(original, result)));
            // The lists of lines and levels run in parallel, so the index of the line found also
            // gives its level.
            QCOMPARE(capture.levels().at(capture.lines().indexOf(lines.first())), int(WYX::LOG_LEVEL_INFO));
        }
    }

    // Which URL fields the reader rewrites and which it leaves as read.
    void urlFields()
    {
        const QString legacy = QStringLiteral("https://%1/f").arg(kLegacy1);
        const QString current = QStringLiteral("https://%1/f").arg(kCurrent);
        const QByteArray l = legacy.toUtf8();

        // Each field gets the same old URL, so a difference in the result can only come from how
        // the reader treats that field. cw_netpath and cw_name must come through as sent, though
        // they hold a URL here.
        const auto meta = readAs<KX::CWMetaSyncCmd>("{\"type\":4,\"data\":{\"cw_ori_url\":\"" + l + "\",\"cw_conv_url\":\""
                                                    + l + "\",\"cw_package_url\":\"" + l + "\",\"cw_netpath\":\"" + l
                                                    + "\",\"cw_name\":\"" + l + "\"}}");
        QVERIFY(meta);
        QCOMPARE(meta->cw_ori_url, current);
        QCOMPARE(meta->cw_conv_url, current);
        QCOMPARE(meta->cw_package_url, current);
        QCOMPARE(meta->cw_netpath, legacy);
        QCOMPARE(meta->cw_name, legacy);

        // Created after the first read, so that its three replacements do not count towards the
        // single line expected below.
        LogCapture capture;
        const auto score = readAs<KX::ScoreSyncCmd>("{\"type\":13,\"data\":{\"item_url\":\"" + l + "\",\"user_name\":\""
                                                    + l + "\"}}");
        QVERIFY(score);
        QCOMPARE(score->item_url, current);
        QCOMPARE(score->user_name, legacy);
        // Only item_url is rewritten, so one line is right; two would mean that user_name went
        // through the replacement as well.
        QCOMPARE(linesWith(capture, QStringLiteral("replaceUrl:")).size(), 1);

        // The three kinds share a base class that holds url and name, so one cast serves them all.
        for (int kind : {5, 6, 7}) {
            const auto media = readAs<KX::BoardMultimediaSyncEvent>(
                board("{\"object_type\":" + QByteArray::number(kind) + ",\"url\":\"" + l + "\",\"name\":\"" + l
                      + "\",\"icon\":\"" + l + "\"}"));
            QVERIFY(media);
            QCOMPARE(media->url, current);
            QCOMPARE(media->name, legacy);
            // Only kind 6 is cast further. The static cast does no check of its own and relies on
            // this kind making a BoardVideoSyncEvent, which boardClasses() verifies.
            if (kind == 6)
                QCOMPARE(std::static_pointer_cast<KX::BoardVideoSyncEvent>(media)->icon, legacy);
        }
        const auto picture = readAs<KX::BoardPictureSyncEvent>(board("{\"object_type\":2,\"path\":\"" + l + "\"}"));
        QVERIFY(picture);
        // The picture's path is left alone, unlike the url of the media kinds.
        QCOMPARE(picture->path, legacy);
    }

    // Covers each kind from 0 to 8, the numbers just outside being refused in noCommand_data().
    // Kinds 3 and 4 share one class and differ only in which point keys they use.
    void boardClasses_data()
    {
        QTest::addColumn<int>("objectType");
        QTest::addColumn<QString>("className");
        QTest::newRow("0") << 0 << "BoardTagSyncEvent";
        QTest::newRow("1") << 1 << "BoardTextSyncEvent";
        QTest::newRow("2") << 2 << "BoardPictureSyncEvent";
        QTest::newRow("3") << 3 << "BoardShapeSyncEvent";
        QTest::newRow("4") << 4 << "BoardShapeSyncEvent";
        QTest::newRow("5") << 5 << "BoardAudioSyncEvent";
        QTest::newRow("6") << 6 << "BoardVideoSyncEvent";
        QTest::newRow("7") << 7 << "BoardPlayerSyncEvent";
        QTest::newRow("8") << 8 << "BoardStickerSyncEvent";
    }
    void boardClasses()
    {
        QFETCH(int, objectType);
        QFETCH(QString, className);
        const CmdPtr cmd = KX::ConvertJsonToSyncCmd(board("{\"object_type\":" + QByteArray::number(objectType) + "}"));
        const auto *event = dynamic_cast<const KX::BoardSyncEvent *>(cmd.get());
        // Guards the uses of event and *cmd below: the cast of a null command gives null too.
        QVERIFY(event);
        QCOMPARE(int(event->object_type), objectType);
        QCOMPARE(event->cw_cmd_type, 1);
        QVERIFY(!event->incremental);
        const KX::BaseCmd &ref = *cmd;
        // typeid on a reference to a polymorphic object gives its real class, not BaseCmd. The
        // compiler may decorate the name, so the test looks for the class name inside it.
        QVERIFY2(QString::fromLatin1(typeid(ref).name()).contains(className), typeid(ref).name());
    }

    void tagLogLine()
    {
        LogCapture capture;
        // The keys are deliberately not in alphabetical order, so the log check below passes only
        // if the line quotes the received bytes and not a text written anew from the command.
        const QByteArray bytes = "{\"ver\":1,\"type\":5,\"to_uid\":0,\"data\":{\"cw_cmd_type\":1,\"cw_id\":3,"
                                 "\"detail\":{\"object_type\":0,\"base\":100,\"limit\":10099,\"creator_id\":7,"
                                 "\"object_id\":100}}}";
        const auto tag = readAs<KX::BoardTagSyncEvent>(bytes);
        QVERIFY(tag);
        QCOMPARE(tag->base, 100);
        QCOMPARE(tag->limit, 10099);
        QCOMPARE(tag->creator_id, 7);
        QCOMPARE(tag->cw_id, 3);
        const QStringList lines = linesWith(capture, QStringLiteral("TEST_WB"));
        // Reading one tag must log exactly one line with this marker.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("[C:TEST_WB:event->base=100,event->limit=10099,"
                                                       "event->creatorId=7,json_data=%1]")
                                            .arg(QString::fromUtf8(bytes))),
                 qPrintable(lines.first()));
        QCOMPARE(capture.levels().at(capture.lines().indexOf(lines.first())), int(WYX::LOG_LEVEL_INFO));

        // Other board kinds log nothing.
        capture.clear();
        // The command must really be made here; a refused message could leave the log empty too
        // and prove nothing.
        QVERIFY(KX::ConvertJsonToSyncCmd(board("{\"object_type\":1}")));
        QVERIFY(capture.lines().isEmpty());
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncRead)
#include "tst_syncread.moc"
