/*
 * Checks the writer KX::ConvertSyncCmdToJson byte for byte, and the reader
 * KX::ConvertJsonToSyncCmd by feeding it the writer's output. One table of commands drives two
 * tests: texts compares the written text with a literal, and roundTrip writes, reads and writes
 * again. The remaining tests cover an unterminated chat buffer, a null command, awkward UTF-16
 * strings and key order in nested values; the last two take Qt's own compact JSON as the
 * reference. Because texts are compared as bytes, key order, escapes and number format all count.
 * Tests share no mutable state, so they can run in any order.
 */
#include "synctypeconvert.h"

#include <QtTest>

#include <cstring>
#include <functional>

using CmdPtr = std::shared_ptr<KX::BaseCmd>;

namespace {

// T is default-constructed and then handed to fill, so a row lists just the fields that differ
// from their defaults. The return type is the base pointer CmdPtr on purpose: QTest checks the
// type of each streamed value against its column, and a shared_ptr to the derived class would not
// match.
template <typename T>
CmdPtr make(const std::function<void(T &)> &fill = {})
{
    // T has to be named by the caller. With T fixed, a lambda converts to std::function, which
    // could not be deduced from it.
    auto cmd = std::make_shared<T>();
    if (fill)
        fill(*cmd);
    return cmd;
}

// Builds the outer object with to_uid 0 and ver 1; a row that sets either to something else has to
// spell out its whole text. Keys are in sorted order, as Qt's JSON objects emit them. data is
// pasted in unquoted, so it must already be compact JSON: envelope(9, "{}") gives
// {"data":{},"to_uid":0,"type":9,"ver":1}.
QByteArray envelope(int type, const QByteArray &data)
{
    return "{\"data\":" + data + ",\"to_uid\":0,\"type\":" + QByteArray::number(type) + ",\"ver\":1}";
}

// A type 5 text around a detail object, courseware numbers 0.
QByteArray cwText(int cwCmdType, const QByteArray &detail)
{
    // A row with a nonzero cw_id, cw_sync_type or cw_zorder cannot use this helper and calls
    // envelope(5, ...) directly, as the main view row does.
    return envelope(5, "{\"cw_cmd_type\":" + QByteArray::number(cwCmdType)
                           + ",\"cw_id\":0,\"cw_sync_type\":0,\"cw_zorder\":0,\"detail\":" + detail + "}");
}

// A marker made of the four letters null, not a null QByteArray. An empty reread already means
// "same as text", so the case where the reader returns no command needs a value of its own. It
// cannot clash with a real expectation, since those start with a brace.
const QByteArray kReadsNull = "null";

} // namespace

// QTest runs each private slot as a test, except that a slot whose name ends in _data fills the
// table for the slot of the same name and runs before it.
class TestSyncWrite : public QObject
{
    Q_OBJECT
private slots:
    // Each row: the command, its exact compact text and, where the reader does not give the
    // same command back, what writing the read command gives (kReadsNull: nothing is read).
    void texts_data()
    {
        // Each row must stream three values in this order and with exactly these types, which is
        // why a command built without make is wrapped in CmdPtr(...) and an unused reread is still
        // given as QByteArray().
        QTest::addColumn<CmdPtr>("cmd");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("reread");

        QTest::newRow("1 chat") << make<KX::ChatEvent>([](KX::ChatEvent &c) {
            c.uid = 7;
            qstrcpy(c.msg, u8"hi \u00e9");
        }) << envelope(1, u8"{\"msg\":\"hi \u00e9\",\"uid\":7}") << QByteArray();
        // The one row whose to_uid and ver differ from envelope's fixed values, which shows that
        // both are taken from the command and survive reading.
        QTest::newRow("2 hand-up, envelope values") << make<KX::HandupCmd>([](KX::HandupCmd &c) {
            c.uid = 3;
            c.to_uid = 5;
            c.ver = 2;
        }) << QByteArray("{\"data\":{\"uid\":3},\"to_uid\":5,\"type\":2,\"ver\":2}") << QByteArray();
        QTest::newRow("3 window state") << make<KX::WindowStateSyncCmd>([](KX::WindowStateSyncCmd &c) {
            c.state = 2;
        }) << envelope(3, "{\"state\":2}") << QByteArray();
        // Each field gets its own value so that two swapped keys would show up. The second
        // bookmark has a null QString, which is written as an empty string and not as JSON null,
        // and a negative position.
        QTest::newRow("4 courseware meta") << make<KX::CWMetaSyncCmd>([](KX::CWMetaSyncCmd &c) {
            c.cw_id = 3;
            c.cw_zorder = 4;
            c.cw_type = 5;
            c.cw_flags = 6;
            c.uid = 7;
            c.cw_name = QStringLiteral("n");
            c.cw_netpath = QStringLiteral("np");
            c.cw_ori_url = QStringLiteral("o");
            c.cw_conv_url = QStringLiteral("c");
            c.cw_package_url = QStringLiteral("p");
            c.bookmark = {{1, QStringLiteral("d")}, {-2, QString()}};
        }) << envelope(4, "{\"bookmark\":[{\"desc\":\"d\",\"pos\":1},{\"desc\":\"\",\"pos\":-2}],"
                          "\"cw_conv_url\":\"c\",\"cw_flags\":6,\"cw_id\":3,\"cw_name\":\"n\","
                          "\"cw_netpath\":\"np\",\"cw_ori_url\":\"o\",\"cw_package_url\":\"p\","
                          "\"cw_type\":5,\"cw_zorder\":4,\"uid\":7}")
                              << QByteArray();
        QTest::newRow("6 total state") << make<KX::CWTotalStateSyncCmd>([](KX::CWTotalStateSyncCmd &c) {
            c.max_id = 9;
        }) << envelope(6, "{\"max_id\":9}") << QByteArray();
        QTest::newRow("7 praise") << make<KX::PraiseCmd>([](KX::PraiseCmd &c) { c.uid = 4; })
                                  << envelope(7, "{\"uid\":4}") << QByteArray();
        QTest::newRow("8 report echo") << make<KX::ReportEchoCmd>([](KX::ReportEchoCmd &c) { c.uid = 4; })
                                       << envelope(8, "{\"uid\":4}") << QByteArray();
        // The braces follow the struct's member order, not the text's key order: {1, 2, 3, 4, 5,
        // 6, 7, -1} comes out as uid 1, x 2, y 3, index 4, state 5, width 6, height 7, position
        // -1. Reordering the struct's members would change what these rows mean.
        QTest::newRow("9 camera state") << make<KX::UserCameraStateCmd>([](KX::UserCameraStateCmd &c) {
            c.data = {{1, 2, 3, 4, 5, 6, 7, -1}, {8, 0, 0, 0, 0, 0, 0, 2}};
        }) << envelope(9, "{\"data\":[{\"height\":7,\"index\":4,\"position\":-1,\"state\":5,\"uid\":1,"
                          "\"width\":6,\"x\":2,\"y\":3},{\"height\":0,\"index\":0,\"position\":2,"
                          "\"state\":0,\"uid\":8,\"width\":0,\"x\":0,\"y\":0}]}")
                              << QByteArray();
        QTest::newRow("10 rotate stage") << make<KX::RotateStageData>([](KX::RotateStageData &c) {
            c.is_on = true;
            c.time = 12;
        }) << QByteArray("{\"data\":{\"is_on\":true,\"time\":12},\"to_uid\":0,\"type\":10,\"ver\":1}")
                                         << QByteArray();
        QTest::newRow("11 praise ranking") << make<KX::PraiseRankingData>() << envelope(11, "{}") << QByteArray();
        // A plain BaseCmd carrying number 11 gives the same text as the PraiseRankingData row
        // above, since that command has no data fields to write.
        QTest::newRow("11 plain BaseCmd") << CmdPtr(std::make_shared<KX::BaseCmd>(11)) << envelope(11, "{}")
                                          << QByteArray();
        // The member state is written under the key type inside data. That inner type is 2 here,
        // while the envelope's type stays 12, so the two must not be mixed up when reading.
        QTest::newRow("12 answer card") << make<KX::AnswerCardSyncCmd>([](KX::AnswerCardSyncCmd &c) {
            c.options = {QStringLiteral("ABCD"), QStringLiteral("B")};
            c.results = {QStringLiteral("A"), QStringLiteral("BC")};
            c.state = 2;
        }) << envelope(12, "{\"options\":[\"ABCD\",\"B\"],\"results\":[\"A\",\"BC\"],\"type\":2}")
                                        << QByteArray();
        // 4000000000 fits an unsigned 32-bit number but not a signed one. Passed through a signed
        // int it would come out as 4000000000 - 4294967296 = -294967296.
        QTest::newRow("13 score, uid above 2^31") << make<KX::ScoreSyncCmd>([](KX::ScoreSyncCmd &c) {
            c.uid = 4000000000u;
            c.user_name = QStringLiteral("u");
            c.item_url = QStringLiteral("x");
        }) << envelope(13, "{\"item_url\":\"x\",\"uid\":4000000000,\"user_name\":\"u\"}")
                                                  << QByteArray();
        QTest::newRow("13 score") << make<KX::ScoreSyncCmd>([](KX::ScoreSyncCmd &c) { c.uid = 77; })
                                  << envelope(13, "{\"item_url\":\"\",\"uid\":77,\"user_name\":\"\"}")
                                  << QByteArray();
        // c.type sets the type inside data. The envelope is still expected to carry 20, the
        // command's own number.
        QTest::newRow("20 gadget destroy") << make<KX::GadgetDestroyCmd>([](KX::GadgetDestroyCmd &c) {
            c.type = 2;
        }) << envelope(20, "{\"type\":2}") << QByteArray();
        QTest::newRow("21 dice") << make<KX::DiceGadgetPlayCmd>([](KX::DiceGadgetPlayCmd &c) {
            c.number = 250;
        }) << envelope(21, "{\"number\":250}") << QByteArray();
        QTest::newRow("22 race start") << make<KX::RaceGadgetStartCmd>([](KX::RaceGadgetStartCmd &c) {
            c.uid = 8;
            c.student = 1;
        }) << envelope(22, "{\"student\":1,\"uid\":8}") << QByteArray();
        QTest::newRow("23 race finish") << make<KX::RaceGadgetFinishCmd>([](KX::RaceGadgetFinishCmd &c) {
            c.uid = 8;
        }) << envelope(23, "{\"uid\":8}") << QByteArray();
        QTest::newRow("24 timer") << make<KX::TimerGadgetStartCmd>([](KX::TimerGadgetStartCmd &c) {
            c.time = 60;
        }) << envelope(24, "{\"time\":60}") << QByteArray();
        // cw_id is left alone, so the -1 in the text pins the default of this command; the
        // courseware states below start from 0 instead.
        QTest::newRow("30 trigger, default cw_id") << make<KX::PPTTriggerSyncCommand>(
            [](KX::PPTTriggerSyncCommand &c) {
                c.element_id = QStringLiteral("e1");
                c.flag = 1;
                c.value = 2;
            }) << envelope(30, "{\"cw_id\":-1,\"element_id\":\"e1\",\"flag\":1,\"value\":2}")
                                                   << QByteArray();
        QTest::newRow("40 sheet user") << make<KX::AnswerSheetUserCmd>([](KX::AnswerSheetUserCmd &c) {
            c.id = 1;
            c.page = 2;
            c.nick_name = QStringLiteral("n");
            c.group_name = QStringLiteral("g");
        }) << envelope(40, "{\"group_name\":\"g\",\"id\":1,\"nick_name\":\"n\",\"page\":2}") << QByteArray();
        QTest::newRow("41 sheet board") << make<KX::AnswerSheetBoardCmd>([](KX::AnswerSheetBoardCmd &c) {
            c.boardId = 77;
        }) << envelope(41, "{\"boardId\":77}") << QByteArray();
        QTest::newRow("42 sheet action") << make<KX::AnswerSheetActionCmd>([](KX::AnswerSheetActionCmd &c) {
            c.page = 1;
            c.action = 3;
        }) << envelope(42, "{\"action\":3,\"page\":1}") << QByteArray();
        // Both fields are set, yet data is expected to be empty: the writer leaves them out.
        // Nonzero values are used so that a writer that began to emit them would fail this row.
        QTest::newRow("43 afk, only received") << make<KX::UserAFKStateChangedCmd>(
            [](KX::UserAFKStateChangedCmd &c) {
                c.uid = 5;
                c.state = 1;
            }) << envelope(43, "{}") << QByteArray();
        // The second group is default-constructed and pins id -1 with count 0. user_info_length is
        // expected as 7 although nothing here sets it.
        QTest::newRow("44 contest meta") << make<KX::PKMetaSyncCmd>([](KX::PKMetaSyncCmd &c) {
            c.available = false;
            c.groups = {{1, 3}, KX::PKGroupScore()};
        }) << envelope(44, "{\"available\":false,\"groups\":[{\"id\":1,\"praise_count\":3},"
                           "{\"id\":-1,\"praise_count\":0}],\"user_info_length\":7}")
                                         << QByteArray();
        QTest::newRow("45 device rights, only received") << make<KX::UserDeviceAuthorizationStateCmd>(
            [](KX::UserDeviceAuthorizationStateCmd &c) { c.state_bits = 5; }) << envelope(45, "{}")
                                                         << QByteArray();
        QTest::newRow("46 pre-open camera") << make<KX::PreOpenCameraCmd>() << envelope(46, "{}") << QByteArray();
        // The writer puts out whatever number a plain BaseCmd holds, with empty data. The reader
        // has no class for 14 and returns a null pointer.
        QTest::newRow("14 names no class") << CmdPtr(std::make_shared<KX::BaseCmd>(14)) << envelope(14, "{}")
                                           << kReadsNull;
        // The reader chooses the class from the number. Text 2 with empty data becomes a command
        // that does have a uid, and the absent key reads as 0, so the second writing has one field
        // more than the first.
        QTest::newRow("2 as a plain BaseCmd") << CmdPtr(std::make_shared<KX::BaseCmd>(2)) << envelope(2, "{}")
                                              << envelope(2, "{\"uid\":0}");

        // Courseware states.
        QTest::newRow("5/2 main view") << make<KX::MainViewSyncCommand>([](KX::MainViewSyncCommand &c) {
            c.cw_id = 3;
            c.cw_zorder = 2;
            c.cw_sync_type = 1;
            c.pos = 40;
        }) << envelope(5, "{\"cw_cmd_type\":2,\"cw_id\":3,\"cw_sync_type\":1,\"cw_zorder\":2,"
                          "\"detail\":{\"pos\":40}}")
                                       << QByteArray();
        // No fill function is passed, so this pins the defaults: slide and step are -1, flag is 0.
        QTest::newRow("5/3 slides, defaults") << make<KX::PPTSyncCommand>()
                                              << cwText(3, "{\"flag\":0,\"slide\":-1,\"step\":-1}") << QByteArray();
        QTest::newRow("5/4 pdf") << make<KX::PDFSyncCommand>([](KX::PDFSyncCommand &c) {
            c.page = 4;
            c.offset = -20;
        }) << cwText(4, "{\"offset\":-20,\"page\":4}") << QByteArray();
        QTest::newRow("5/5 media, necessary false reads back true")
            << make<KX::MediaSyncCommand>([](KX::MediaSyncCommand &c) {
                   c.pos = 10;
                   c.flag = 1;
                   c.necessary = false;
               })
            << cwText(5, "{\"flag\":1,\"necessary\":false,\"pos\":10}")
            << cwText(5, "{\"flag\":1,\"necessary\":true,\"pos\":10}");
        QTest::newRow("5/6 interactive page") << make<KX::H5CWSyncCommand>([](KX::H5CWSyncCommand &c) {
            c.total_page = 5;
            c.curr_page = 2;
            c.flag = 1;
        }) << cwText(6, "{\"curr_page\":2,\"flag\":1,\"total_page\":5}") << QByteArray();
        // data is a string that happens to contain JSON, not a nested object. Its quotes are
        // therefore escaped once in the output, and that escape is escaped again in the C++
        // literal.
        QTest::newRow("5/7 interactive data") << make<KX::RcCWSyncCommand>([](KX::RcCWSyncCommand &c) {
            c.data = QStringLiteral("{\"a\":1}");
        }) << cwText(7, "{\"data\":\"{\\\"a\\\":1}\"}") << QByteArray();
        // The base courseware state has cw_cmd_type 0 and an empty detail. It can be written, but
        // the reader finds no subclass for 0 and returns null.
        QTest::newRow("5/0 no subclass") << CmdPtr(std::make_shared<KX::CWStateSyncCmd>()) << cwText(0, "{}")
                                         << kReadsNull;

        // Board sync events.
        QTest::newRow("5/1/0 tag") << make<KX::BoardTagSyncEvent>([](KX::BoardTagSyncEvent &c) {
            c.base = 100;
            c.limit = 10099;
            c.creator_id = 7;
            c.object_id = 100;
        }) << cwText(1, "{\"base\":100,\"creator_id\":7,\"limit\":10099,\"object_id\":100,"
                        "\"object_type\":0,\"page\":0,\"z\":0}")
                                   << QByteArray();
        // Some fields go out as signed numbers. 0x9C40 is 40000, which as a qint16 is 40000 -
        // 65536 = -25536; font_size 0xC8 is 200, which as a signed byte is 200 - 256 = -56. width
        // is unsigned and keeps 65535. Reading must restore the same bits, or the second text
        // would differ.
        QTest::newRow("5/1/1 text, signed bytes and id") << make<KX::BoardTextSyncEvent>(
            [](KX::BoardTextSyncEvent &c) {
                c.object_id = static_cast<qint16>(0x9C40);
                c.font_size = 0xC8;
                c.color = 3;
                c.pos_x = 100;
                c.pos_y = 200;
                c.width = 65535;
                c.height = 300;
                c.value = QStringLiteral("hello");
                c.z = 5;
                c.page = 2;
                c.creator_id = 9;
            })
                                                         << cwText(1, "{\"color\":3,\"creator_id\":9,\"font_size\":-56,\"height\":300,"
                                                                      "\"object_id\":-25536,\"object_type\":1,\"page\":2,\"pos_x\":100,"
                                                                      "\"pos_y\":200,\"value\":\"hello\",\"width\":65535,\"z\":5}")
                                                         << QByteArray();
        QTest::newRow("5/1/2 picture") << make<KX::BoardPictureSyncEvent>([](KX::BoardPictureSyncEvent &c) {
            c.pos_x = 1;
            c.pos_y = 2;
            c.width = 30;
            c.height = 40;
            c.path = QStringLiteral("p.png");
            c.angle = 90;
        }) << cwText(1, "{\"angle\":90,\"creator_id\":0,\"height\":40,\"object_id\":0,\"object_type\":2,"
                        "\"page\":0,\"path\":\"p.png\",\"pos_x\":1,\"pos_y\":2,\"width\":30,\"z\":0}")
                                       << QByteArray();
        // Points are given as p, x, y. For object_type 3, which this class has by default, exactly
        // two points are written under the separate keys point1 and point2.
        QTest::newRow("5/1/3 two-point shape") << make<KX::BoardShapeSyncEvent>([](KX::BoardShapeSyncEvent &c) {
            c.type = 1;
            c.width = 2;
            c.style = 1;
            c.color = 4;
            c.points = {{0, 10, 20}, {1, 30, 40}};
        }) << cwText(1, "{\"color\":4,\"creator_id\":0,\"object_id\":0,\"object_type\":3,\"page\":0,"
                        "\"point1\":{\"p\":0,\"x\":10,\"y\":20},\"point2\":{\"p\":1,\"x\":30,\"y\":40},"
                        "\"style\":1,\"type\":1,\"width\":2,\"z\":0}")
                                               << QByteArray();
        // With object_type 3 and a point count other than two, here three, the writer leaves out
        // point1 and point2 altogether. The reader then fills both with zeros, so the reread
        // command holds two points and its text gains the two keys.
        QTest::newRow("5/1/3 shape with three points") << make<KX::BoardShapeSyncEvent>(
            [](KX::BoardShapeSyncEvent &c) {
                c.type = 1;
                c.width = 2;
                c.style = 1;
                c.color = 4;
                c.points = {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}};
            })
                                                       << cwText(1, "{\"color\":4,\"creator_id\":0,\"object_id\":0,\"object_type\":3,"
                                                                    "\"page\":0,\"style\":1,\"type\":1,\"width\":2,\"z\":0}")
                                                       << cwText(1, "{\"color\":4,\"creator_id\":0,\"object_id\":0,\"object_type\":3,"
                                                                    "\"page\":0,\"point1\":{\"p\":0,\"x\":0,\"y\":0},"
                                                                    "\"point2\":{\"p\":0,\"x\":0,\"y\":0},\"style\":1,\"type\":1,"
                                                                    "\"width\":2,\"z\":0}");
        // The same class with object_type set to 4 writes a points list of any length in place of
        // point1 and point2, keeping the order of the points.
        QTest::newRow("5/1/4 polyline") << make<KX::BoardShapeSyncEvent>([](KX::BoardShapeSyncEvent &c) {
            c.object_type = 4;
            c.points = {{0, 1, 2}, {0, 3, 4}, {1, 5, 6}};
        }) << cwText(1, "{\"color\":0,\"creator_id\":0,\"object_id\":0,\"object_type\":4,\"page\":0,"
                        "\"points\":[{\"p\":0,\"x\":1,\"y\":2},{\"p\":0,\"x\":3,\"y\":4},{\"p\":1,\"x\":5,\"y\":6}],"
                        "\"style\":0,\"type\":0,\"width\":0,\"z\":0}")
                                        << QByteArray();
        QTest::newRow("5/1/5 audio") << make<KX::BoardAudioSyncEvent>([](KX::BoardAudioSyncEvent &c) {
            c.key = 1;
            c.pos = 2;
            c.time = 3;
            c.loop = true;
            c.name = QStringLiteral("a.mp3");
            c.url = QStringLiteral("u");
            c.pos_x = 4;
            c.pos_y = 5;
        }) << cwText(1, "{\"creator_id\":0,\"key\":1,\"loop\":true,\"name\":\"a.mp3\",\"object_id\":0,"
                        "\"object_type\":5,\"page\":0,\"play\":false,\"pos\":2,\"pos_x\":4,\"pos_y\":5,"
                        "\"time\":3,\"url\":\"u\",\"z\":0}")
                                     << QByteArray();
        // Fields left unset are still written, as 0, false or an empty string; a default value
        // does not make a key disappear.
        QTest::newRow("5/1/6 video") << make<KX::BoardVideoSyncEvent>([](KX::BoardVideoSyncEvent &c) {
            c.play = true;
            c.icon = QStringLiteral("i.png");
        }) << cwText(1, "{\"creator_id\":0,\"icon\":\"i.png\",\"key\":0,\"loop\":false,\"name\":\"\","
                        "\"object_id\":0,\"object_type\":6,\"page\":0,\"play\":true,\"pos\":0,\"pos_x\":0,"
                        "\"pos_y\":0,\"time\":0,\"url\":\"\",\"z\":0}")
                                     << QByteArray();
        QTest::newRow("5/1/7 player") << make<KX::BoardPlayerSyncEvent>([](KX::BoardPlayerSyncEvent &c) {
            c.mid = 3;
            c.max = true;
            c.width = 640;
            c.height = 360;
        }) << cwText(1, "{\"creator_id\":0,\"height\":360,\"key\":0,\"loop\":false,\"max\":true,\"mid\":3,"
                        "\"name\":\"\",\"object_id\":0,\"object_type\":7,\"page\":0,\"play\":false,\"pos\":0,"
                        "\"pos_x\":0,\"pos_y\":0,\"time\":0,\"url\":\"\",\"width\":640,\"z\":0}")
                                      << QByteArray();
        // color is written as a signed byte: 0xFE is 254, and 254 - 256 = -2.
        QTest::newRow("5/1/8 sticker") << make<KX::BoardStickerSyncEvent>([](KX::BoardStickerSyncEvent &c) {
            c.type = 3;
            c.color = 0xFE;
            c.width = 50;
            c.height = 60;
            c.pos_x = 7;
            c.pos_y = 8;
        }) << cwText(1, "{\"color\":-2,\"creator_id\":0,\"height\":60,\"object_id\":0,\"object_type\":8,"
                        "\"page\":0,\"pos_x\":7,\"pos_y\":8,\"type\":3,\"width\":50,\"z\":0}")
                                       << QByteArray();
        // A bare BoardSyncEvent has object_type -1 and writes the five keys that all board events
        // have. The reader knows no such kind and returns null; the next row does the same with 9,
        // one past the last kind that has a class here.
        QTest::newRow("5/1 kind not set") << CmdPtr(std::make_shared<KX::BoardSyncEvent>())
                                          << cwText(1, "{\"creator_id\":0,\"object_id\":0,\"object_type\":-1,"
                                                       "\"page\":0,\"z\":0}")
                                          << kReadsNull;
        QTest::newRow("5/1 kind 9") << CmdPtr(std::make_shared<KX::BoardSyncEvent>(9))
                                    << cwText(1, "{\"creator_id\":0,\"object_id\":0,\"object_type\":9,"
                                                 "\"page\":0,\"z\":0}")
                                    << kReadsNull;
        // The object claims kind 1 but is not the text class, so the writer can put out just the
        // five common keys. The reader goes by the number, builds the text event and leaves its
        // own fields at 0 or empty, which the second writing then shows.
        QTest::newRow("5/1/1 kind without its class") << CmdPtr(std::make_shared<KX::BoardSyncEvent>(1))
                                                      << cwText(1, "{\"creator_id\":0,\"object_id\":0,"
                                                                   "\"object_type\":1,\"page\":0,\"z\":0}")
                                                      << cwText(1, "{\"color\":0,\"creator_id\":0,\"font_size\":0,"
                                                                   "\"height\":0,\"object_id\":0,\"object_type\":1,"
                                                                   "\"page\":0,\"pos_x\":0,\"pos_y\":0,\"value\":\"\","
                                                                   "\"width\":0,\"z\":0}");
    }
    // Looks at the writer alone, so a failure here points to the writer, while a failure in
    // roundTrip with this test passing points to the reader. The row keeps ownership; the
    // converter gets a raw pointer.
    void texts()
    {
        QFETCH(CmdPtr, cmd);
        QFETCH(QByteArray, text);
        QCOMPARE(KX::ConvertSyncCmdToJson(cmd.get()), text);
    }

    // Writing what was read gives the same text: every written field survives the reader.
    void roundTrip_data() { texts_data(); }
    // Covers just what reaches the text. A member that the writer skips, such as the uid of the
    // afk command, may be lost without this test noticing.
    void roundTrip()
    {
        QFETCH(CmdPtr, cmd);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, reread);
        const CmdPtr read = KX::ConvertJsonToSyncCmd(KX::ConvertSyncCmdToJson(cmd.get()));
        if (reread == kReadsNull) {
            QVERIFY(!read);
            return;
        }
        // Must come before the comparisons below: QVERIFY leaves the function on failure, so a
        // null pointer is not dereferenced.
        QVERIFY(read);
        // Compares the number, not the C++ class. A plain BaseCmd(11) may come back as another
        // class with the same number and text.
        QCOMPARE(read->type, cmd->type);
        QCOMPARE(KX::ConvertSyncCmdToJson(read.get()), reread.isEmpty() ? text : reread);
    }

    // A message that fills the buffer leaves no room for a terminator, so the writer has to stop
    // at the buffer's size instead of searching on for a zero byte.
    void chatBufferWithoutNul()
    {
        KX::ChatEvent chat;
        std::memset(chat.msg, 'a', sizeof(chat.msg));
        const QJsonObject data =
            QJsonDocument::fromJson(KX::ConvertSyncCmdToJson(&chat)).object().value("data").toObject();
        // The expected length is 256, the size of msg. Changing the size of that buffer means
        // changing this number too.
        QCOMPARE(data.value("msg").toString(), QString(256, QLatin1Char('a')));
    }

    void nullCommand() { QVERIFY(KX::ConvertSyncCmdToJson(nullptr).isEmpty()); }

    // Any text a field holds is written in the document's own compact form (what parsing and
    // writing it again gives) and reads back as it was.
    void fieldTexts_data()
    {
        QTest::addColumn<QString>("value");
        QString units;
        // The counter is wider than 16 bits on purpose: a ushort would wrap from 0xFFFF to 0 and
        // the loop would not end. The string has 65536 units, starts with a zero unit, and its
        // surrogates are unpaired except where 0xDBFF meets 0xDC00.
        for (uint u = 0; u <= 0xFFFF; ++u)
            units.append(QChar(ushort(u)));
        QTest::newRow("every UTF-16 unit") << units;
        // JSON requires escapes for units below 0x20, the quote and the backslash; the slash and
        // 0x7f may stand as they are. Take care when editing: a \x escape in C++ swallows every
        // hex digit that follows it.
        QTest::newRow("controls, quote, backslash") << QStringLiteral("\x01\t\n\r\b\f\x1f\"\\/\x7f");
        // U+1F600 is the pair 0xD83D 0xDE00: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits are
        // 0x3D and lower ten bits 0x200. The rows below reuse these two units in broken
        // arrangements.
        QTest::newRow("pair") << QString::fromUcs4(U"\U0001F600 ok");
        // A writer that looks at the next unit to complete a pair has to check for the end of the
        // string first.
        QTest::newRow("lone high at the end") << QString(QChar(0xD83D));
        QTest::newRow("low before high") << (QString(QChar(0xDE00)) + QChar(0xD83D) + QLatin1Char('x'));
        // The first high unit stands alone and the second one pairs with the low unit, so a failed
        // match must not use up the unit after it.
        QTest::newRow("two highs, one low") << (QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00));
        QTest::newRow("empty") << QString();
    }
    // user_name serves as the carrier for the value. Two things are checked: the bytes equal what
    // Qt writes for the parsed document, and the parsed string equals the input. Either could fail
    // without the other, for instance with a valid but different escape.
    void fieldTexts()
    {
        QFETCH(QString, value);
        KX::ScoreSyncCmd score;
        score.user_name = value;
        const QByteArray text = KX::ConvertSyncCmdToJson(&score);
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        // fromJson returns a null document for text it cannot parse, so this separates broken JSON
        // from a mere difference in form.
        QVERIFY(doc.isObject());
        QCOMPARE(doc.toJson(QJsonDocument::Compact), text);
        QCOMPARE(doc.object().value("data").toObject().value("user_name").toString(), value);
    }

    // Keys of nested lists and objects come in the document's order too, whatever order the
    // writer meets them in.
    void nestedOrder()
    {
        KX::CWMetaSyncCmd meta;
        meta.cw_name = QStringLiteral("n");
        meta.bookmark = {{3, QStringLiteral("a")}, {-1, QString()}};
        KX::UserCameraStateCmd cams;
        cams.data = {{1, 2, 3, 4, 5, 6, 7, 8}};
        KX::PKMetaSyncCmd pk;
        pk.groups = {{2, 9}};
        // The element type is spelled out because the three addresses have different pointer
        // types, from which no common list type would be deduced.
        for (const KX::BaseCmd *cmd : std::initializer_list<const KX::BaseCmd *>{&meta, &cams, &pk}) {
            const QByteArray text = KX::ConvertSyncCmdToJson(cmd);
            // No literal is needed here: Qt keeps object keys sorted, so parsing and writing again
            // puts every level in order, and any key the writer placed elsewhere makes the texts
            // differ.
            QCOMPARE(QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact), text);
        }
    }
};

// Creates a core application without a GUI, so the tests need no display. The .moc include below
// is required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestSyncWrite)
#include "tst_syncwrite.moc"
