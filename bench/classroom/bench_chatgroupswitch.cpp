// Switching the chat list to a group that holds 500 stored messages, beside appending the same
// 500 prepared rows to a bare QML list model from C++, in one run.
#include "chatdisplayview.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 500;
constexpr int kRounds = 20;

// Takes its own copy, so sorting leaves the caller's samples in round order. The list must not be
// empty; with 20 samples the result is index 10, the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::printf("usage: bench_chatgroupswitch\n"
                    "  Switches the chat list to a group that holds 500 stored messages and, in the same\n"
                    "  run, appends the same 500 prepared rows to a bare QML list model from C++; prints\n"
                    "  the median time of each and their ratio.\n");
        return 0;
    }
    // The platform plugin is chosen while QApplication is constructed, so the default has to be in
    // the environment before that. A value the caller has set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // Qt wants this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    qmlRegisterType<KX::ChatDisplayView>("Classroom", 1, 0, "ChatDisplayView");
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));

    PCourseManager::getInstance()->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", "bench"}, {"course_type", 3}}}});

    QWidget host;
    host.resize(300, 300);
    auto *chat = new KX::ChatDisplayView(&host);
    QQuickWidget bare(&host);
    bare.setSource(QUrl(QStringLiteral("qrc:/bench/BareList.qml")));
    QObject *bareRoot = bare.rootObject();
    if (!bareRoot || !chat->rootObject()) {
        std::fprintf(stderr, "QML did not load\n");
        return 1;
    }
    host.show();

    // The same 500 lines, stored in group 5 and prepared as the rows the list shows.
    std::vector<QVariantList> prepared;
    for (int i = 0; i < kRows; ++i) {
        // The emotion number cycles through 1 to 48: row 0 gets 1, row 47 gets 48 and row 48 gets
        // 1 again.
        const QString text = QStringLiteral("line %1 with an emotion [:%2:] and <text>").arg(i).arg(i % 48 + 1);
        const int uid = 1000 + i % 7;
        chat->insertMessage(uid, KX::ChatDisplayView::PeerChatMessage, text, 5, false);
        // Name, identity and display HTML are worked out here, outside the timed part, so the bare
        // side later pays only for handing over finished rows.
        prepared.push_back({uid, int(KX::ChatDisplayView::PeerChatMessage), KX::GetChatUserName(uid),
                            KX::ChatDisplayView::toDisplayHtml(text), KX::GetChatIdentity(uid)});
    }

    std::vector<double> switchMs;
    std::vector<double> bareMs;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // From the second round on, group 5 is still the one shown, so passing through another
        // group makes each round a real switch. Both calls count towards the time.
        chat->showGroup(0); // empty group: clears the list
        chat->showGroup(5);
        // The time is taken before events run, so work that the switch leaves to the event loop is
        // in neither figure; the bare side below is measured the same way.
        switchMs.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();

        timer.restart();
        // Clearing is inside the timed span because the chat side's figure includes emptying its
        // list too.
        QMetaObject::invokeMethod(bareRoot, "clearRows");
        for (const QVariantList &row : prepared)
            QMetaObject::invokeMethod(bareRoot, "appendRow", Q_ARG(QVariant, row[0]), Q_ARG(QVariant, row[1]),
                                      Q_ARG(QVariant, row[2]), Q_ARG(QVariant, row[3]), Q_ARG(QVariant, row[4]));
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    QVariant count;
    QMetaObject::invokeMethod(bareRoot, "rowCount", Q_RETURN_ARG(QVariant, count));
    // Each round clears and then appends, so exactly 500 rows must remain; had clearing done
    // nothing, 20 rounds would leave 10000. A failed rowCount call leaves the variant empty, which
    // reads as 0 and is caught here as well.
    if (count.toInt() != kRows) {
        std::fprintf(stderr, "bare model holds %d rows\n", count.toInt());
        return 1;
    }

    const double s = median(switchMs);
    const double b = median(bareMs);
    std::printf("group switch to %d stored messages: %.3f ms (median of %d)\n", kRows, s, kRounds);
    std::printf("bare ListModel append of %d prepared rows: %.3f ms (median of %d)\n", kRows, b, kRounds);
    // A bare median of zero would make the division meaningless, so the ratio is printed as 0.00
    // then.
    std::printf("ratio switch/bare: %.2f\n", b > 0 ? s / b : 0.0);
    return 0;
}
