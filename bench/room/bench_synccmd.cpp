// Reads and writes a mix of room sync commands, and in the same run parses and serialises the
// same bytes with bare QJsonDocument, then prints both rates and the ratios ours/bare.
//
//   bench_synccmd [--count N] [--rounds R]

#include "synctypeconvert.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using CmdPtr = std::shared_ptr<KX::BaseCmd>;

// Command i of the mix: what a busy classroom sends, board objects and courseware states most.
CmdPtr makeCommand(int i)
{
    // The sixteen kinds come round in a fixed order, so every 16 commands in a row hold one of
    // each, with 15 falling to the default. The default count of 100000 gives 6250 of each kind; a
    // count below 16 leaves the later kinds out. Only i feeds the values, so two runs with the
    // same count measure the same mix.
    switch (i % 16) {
    case 0: {
        auto c = std::make_shared<KX::ChatEvent>();
        // The ids stay between 1000 and 1049: command 16 gets 1016, and command 64 gets 1014.
        c->uid = 1000 + i % 50;
        qstrcpy(c->msg, "Could you show the last slide again, please?");
        return c;
    }
    case 1: {
        auto c = std::make_shared<KX::HandupCmd>();
        c->uid = 1000 + i % 50;
        return c;
    }
    case 2: {
        auto c = std::make_shared<KX::CWMetaSyncCmd>();
        c->cw_id = i % 4096;
        c->cw_zorder = i % 100;
        c->cw_type = 3;
        c->uid = 1000;
        c->cw_name = QStringLiteral("lesson-%1.pdf").arg(i);
        c->cw_netpath = QStringLiteral("/course/77/lesson-%1.pdf").arg(i);
        c->cw_ori_url = QStringLiteral("https://files.example.org/course/77/lesson-%1.pdf").arg(i);
        c->cw_conv_url = QStringLiteral("https://files.example.org/course/77/lesson-%1/").arg(i);
        // Together with the four texts above, this nested list makes the command one of the
        // wordier ones in the mix.
        c->bookmark = {{1, QStringLiteral("start")}, {12, QStringLiteral("exercise")}};
        return c;
    }
    case 3: {
        auto c = std::make_shared<KX::PDFSyncCommand>();
        c->cw_id = i % 4096;
        c->page = i % 30;
        c->offset = i % 1000;
        return c;
    }
    case 4: {
        auto c = std::make_shared<KX::PPTSyncCommand>();
        c->cw_id = i % 4096;
        c->slide = i % 40;
        c->step = i % 5;
        return c;
    }
    case 5: {
        auto c = std::make_shared<KX::MediaSyncCommand>();
        c->cw_id = i % 4096;
        c->pos = i * 40;
        c->flag = 1;
        return c;
    }
    case 6: {
        auto c = std::make_shared<KX::BoardTextSyncEvent>();
        c->cw_id = 1;
        // The cast wraps past 32767, which a default run does reach: command 32774 gets -32762.
        // Ids are therefore neither unique nor always positive here, and nothing in the benchmark
        // looks a command up by them.
        c->object_id = static_cast<qint16>(i);
        c->creator_id = 1000;
        c->z = i;
        c->pos_x = i % 19200;
        c->pos_y = i % 10800;
        c->width = 2400;
        c->height = 600;
        c->color = 2;
        c->font_size = 24;
        c->value = QStringLiteral("x = %1").arg(i);
        return c;
    }
    case 7: {
        auto c = std::make_shared<KX::BoardShapeSyncEvent>(4);
        c->cw_id = 1;
        c->object_id = static_cast<qint16>(i);
        c->creator_id = 1000;
        c->type = 5;
        c->width = 2;
        c->style = 1;
        // Twelve points make the list inside the command long enough to weigh on reading and
        // writing. Command 7 has {0, 307, 150} as its point for p = 3.
        for (int p = 0; p < 12; ++p)
            c->points.append({0, 100 * p + i % 100, 50 * p});
        return c;
    }
    case 8: {
        auto c = std::make_shared<KX::BoardShapeSyncEvent>(3);
        c->cw_id = 1;
        c->object_id = static_cast<qint16>(i);
        // Only two points, against the twelve of the case above, so a short list of the same type
        // is in the mix too. Command 8 gets {0, 8, 10} and {0, 500, 8}.
        c->points = {{0, i % 19200, 10}, {0, 500, i % 10800}};
        return c;
    }
    case 9: {
        auto c = std::make_shared<KX::BoardPictureSyncEvent>();
        c->cw_id = 1;
        c->object_id = static_cast<qint16>(i);
        c->pos_x = 10;
        c->pos_y = 20;
        c->width = 4000;
        c->height = 3000;
        c->path = QStringLiteral("https://files.example.org/img/%1.png").arg(i);
        return c;
    }
    case 10: {
        auto c = std::make_shared<KX::BoardVideoSyncEvent>();
        c->cw_id = 1;
        c->object_id = static_cast<qint16>(i);
        c->pos = i;
        c->time = 60000;
        c->play = true;
        c->name = QStringLiteral("clip.mp4");
        c->url = QStringLiteral("https://files.example.org/media/clip-%1.mp4").arg(i);
        c->icon = QStringLiteral("clip.png");
        return c;
    }
    case 11: {
        auto c = std::make_shared<KX::UserCameraStateCmd>();
        // The second id stays between 1001 and 1040, so it never repeats the 1000 of the first
        // entry.
        c->data = {{1000, 10, 20, 0, 1, 640, 360, 0}, {1001 + i % 40, 700, 20, 1, 1, 640, 360, 1}};
        return c;
    }
    case 12: {
        auto c = std::make_shared<KX::AnswerCardSyncCmd>();
        c->options = {QStringLiteral("ABCD"), QStringLiteral("ABC")};
        c->results = {QStringLiteral("A"), QStringLiteral("BC")};
        c->state = i % 4;
        return c;
    }
    case 13: {
        auto c = std::make_shared<KX::PKMetaSyncCmd>();
        c->groups = {{1, i % 30}, {2, i % 17}};
        return c;
    }
    case 14: {
        auto c = std::make_shared<KX::RotateStageData>();
        c->is_on = i % 2;
        c->time = 12;
        return c;
    }
    default: {
        auto c = std::make_shared<KX::PPTTriggerSyncCommand>();
        c->cw_id = i % 4096;
        c->element_id = QStringLiteral("shape-%1").arg(i % 20);
        c->flag = 1;
        return c;
    }
    }
}

// One measurement: the time of a single pass and the number of commands that pass handled.
struct Rate
{
    // 0 means that nothing has been measured yet; best() relies on this for its first round, and
    // perSecond() then gives 0 instead of dividing by it.
    qint64 nanoseconds = 0;
    int count = 0;
    // 100000 commands in 250000000 ns come to 400000 per second. Multiplying by 1e9 first makes
    // the sum a double, so no digits are lost to integer division.
    double perSecond() const { return nanoseconds > 0 ? count * 1e9 / nanoseconds : 0.0; }
};

// The best of several rounds: the least disturbed by other work on the machine.
Rate best(int rounds, int count, const std::function<void()> &pass)
{
    // With this call the pass runs rounds + 1 times, so anything it adds up outside itself grows
    // by one pass more than was timed.
    pass(); // warm-up
    Rate result;
    result.count = count;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        pass();
        const qint64 ns = timer.nsecsElapsed();
        // The first round is taken whatever it took, later ones only when shorter: 52, 48 and 50
        // ms leave 48 ms.
        if (result.nanoseconds == 0 || ns < result.nanoseconds)
            result.nanoseconds = ns;
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_synccmd"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads and writes a mix of room sync commands and, on the same bytes, parses and "
        "serialises bare JSON documents; prints both rates and the ratios ours/bare."));
    parser.addHelpOption();
    QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("Commands per pass"),
                                   QStringLiteral("n"), QStringLiteral("100000"));
    QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Timed passes; the best counts"),
                                    QStringLiteral("r"), QStringLiteral("3"));
    parser.addOption(countOption);
    parser.addOption(roundsOption);
    // On --help or an unknown option this call prints its text and ends the process itself, so the
    // lines below see only options the parser knows.
    parser.process(app);
    bool ok = false;
    const int count = parser.value(countOption).toInt(&ok);
    bool roundsOk = false;
    const int rounds = parser.value(roundsOption).toInt(&roundsOk);
    // toInt() clears the flag for text that is no number or does not fit an int. Zero has to be
    // refused as well: without commands or timed rounds each rate would be 0 and the ratios would
    // mean nothing.
    if (!ok || count <= 0 || !roundsOk || rounds <= 0) {
        std::fprintf(stderr, "--count and --rounds take positive numbers\n");
        return 2;
    }

    // The commands are built before any clock runs, so the cost of makeCommand() is in none of the
    // rates. This vector owns them, and the raw pointers handed to the writer stay valid for as
    // long as it lives.
    std::vector<CmdPtr> commands;
    commands.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        commands.push_back(makeCommand(i));

    // What our writer produces here becomes the input of both our reader and the bare parser, so
    // those two rates are for exactly the same bytes.
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        texts[size_t(i)] = KX::ConvertSyncCmdToJson(commands[size_t(i)].get());
        bytes += texts[size_t(i)].size();
    }
    // Parsed ahead of time, so that the bare serialising pass below times toJson() alone.
    std::vector<QJsonDocument> documents(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        documents[size_t(i)] = QJsonDocument::fromJson(texts[size_t(i)]);

    // Every pass leaves a result that the next line looks at, so no pass is optimised away.
    qint64 sink = 0;
    // This pass starts from the typed commands, while its bare counterpart starts from finished
    // documents. The writer's ratio therefore includes the work of turning fields into JSON.
    const Rate write = best(rounds, count, [&] {
        for (const CmdPtr &cmd : commands)
            sink += KX::ConvertSyncCmdToJson(cmd.get()).size();
    });
    // A text that yields no command adds 0 and does not stop the pass, so its time still counts
    // towards the rate.
    const Rate read = best(rounds, count, [&] {
        for (const QByteArray &text : texts)
            sink += KX::ConvertJsonToSyncCmd(text) ? 1 : 0;
    });
    // Each document is a temporary that dies at the end of its statement, so freeing it is part of
    // the time measured, just as parsing it is.
    const Rate parse = best(rounds, count, [&] {
        for (const QByteArray &text : texts)
            sink += QJsonDocument::fromJson(text).isObject() ? 1 : 0;
    });
    // Compact leaves out indentation and line breaks, which would otherwise add bytes and time to
    // the bare side.
    const Rate serialise = best(rounds, count, [&] {
        for (const QJsonDocument &doc : documents)
            sink += doc.toJson(QJsonDocument::Compact).size();
    });
    // All four passes add to the same sum, so it is 0 only if none of them gave anything. This
    // does not show that every single command was read. The exit code 1 keeps the case apart from
    // the 2 for wrong arguments.
    if (sink == 0) {
        std::fprintf(stderr, "nothing was read or written\n");
        return 1;
    }

    std::printf("%d mixed commands, %lld bytes of JSON, best of %d rounds\n", count,
                static_cast<long long>(bytes), rounds);
    std::printf("reader (ConvertJsonToSyncCmd):     %12.0f commands/s\n", read.perSecond());
    std::printf("bare QJsonDocument::fromJson:      %12.0f commands/s\n", parse.perSecond());
    std::printf("writer (ConvertSyncCmdToJson):     %12.0f commands/s\n", write.perSecond());
    std::printf("bare QJsonDocument::toJson:        %12.0f commands/s\n", serialise.perSecond());
    // The ratios divide rates, not times, so a higher one is better for our side: 200000 against
    // 400000 commands per second prints 0.50, meaning that our reader takes twice as long as the
    // bare parser.
    std::printf("ratio reader/bare parse:     %.2f\n", parse.perSecond() > 0 ? read.perSecond() / parse.perSecond() : 0.0);
    std::printf("ratio writer/bare serialise: %.2f\n",
                serialise.perSecond() > 0 ? write.perSecond() / serialise.perSecond() : 0.0);
    return 0;
}
