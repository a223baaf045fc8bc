// The answer statistics from a card info as the service sends it: the figures, the option counts
// and the detail rows of every topic. Clock values, letters and list sizes are the service's, so
// nothing may overflow, wrap a time or index past a list.
#include "answerstatisticssummary.h"
#include "answerstatisticstablemodel.h"
#include "answertime.h"
#include "fuzzsupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QApplication *g_app = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::quietLogs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!doc.isObject())
        return 0;
    const WYXHttp::RspCardInfo info = WYXHttp::RspCardInfo::fromJson(doc.object());
    const int topics = std::min(info.card_option.size() + 1, 8);
    for (int t = -1; t < topics; ++t) {
        const QTime average = KX::AnswerStatisticsSummary::averageTime(t, info);
        fuzz::check(average.isValid(), "average time valid");
        const QMap<QString, int> counts = KX::AnswerStatisticsSummary::countOptions(t, info);
        for (int n : counts)
            fuzz::check(n >= 0, "counts not negative");
        KX::AnswerStatisticsTableModel model;
        model.setCardInfo(t, &info);
        for (const KX::AnswerStatisticsRow &row : model.rows()) {
            fuzz::check(row.time.isValid(), "row time valid");
            if (row.committed)
                fuzz::check(row.time >= QTime(0, 0, 1) && row.time <= QTime(1, 39, 59), "row time clamped");
        }
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                (void)model.index(r, c).data();
        }
        KX::AnswerStatisticsSummary summary(t, &info);
        fuzz::check(summary.answered() <= summary.total(), "answered within total");
        fuzz::check(summary.correct() <= summary.answered(), "correct within answered");
    }
    return 0;
}
