// Pictures of the teacher's answer-card pages on a real display, in the program's own look:
// the set-up page with two topics, a topic's summary with its chart, the detail table and the
// ended look. Each picture is also checked for what must be in it.
#include "answeranimationstacked.h"
#include "answeroptionbtn.h"
#include "answeroptionsettingwidget.h"
#include "answersettingwidget.h"
#include "answerstatisticscontentwidget.h"
#include "answerstatisticssummary.h"
#include "answerstatisticstableview.h"
#include "answerstatisticswidget.h"
#include "klocale.h"
#include "puengine.h"
#include "pusermanager.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
// Times in the sample card are offsets in milliseconds from this fixed value, so the card's data
// is the same on each run.
const qint64 kStart = 1700000000000;

// The first part of each pair is the gap since the previous answer, not a time of day. For {12000,
// "B"}, {9000, "AC"} the sum in at gives answer times of kStart + 12000 and kStart + 21000.
WYXHttp::CardUserAnswer cardUser(int uid, const QString &nick, const QList<QPair<qint64, QString>> &answers)
{
    WYXHttp::CardUserAnswer user;
    user.uid = uid;
    user.nick_name = nick;
    user.answer_status = 1;
    qint64 at = kStart;
    for (const auto &a : answers) {
        at += a.first;
        WYXHttp::AnswerInfo info;
        info.answer_time = at;
        info.answer_result = a.second;
        user.answer_list.append(info);
    }
    return user;
}

// Options, results and each user's answers are matched by position, so entry 0 belongs to topic 1.
// Topic 1 gets two right answers (B) and one wrong (D), which gives the chart bars of both kinds.
// The server's time lies 95 s after the start.
WYXHttp::RspCardInfo sampleCard(int status)
{
    WYXHttp::RspCardInfo info;
    info.card_status = status;
    info.card_option = QStringList{"ABCD", "ABC"};
    info.card_result = QStringList{"B", "AC"};
    info.start_time = kStart;
    info.server_time = kStart + 95000;
    info.user_answer_list = {cardUser(300, QStringLiteral("小明"), {{12000, "B"}, {9000, "AC"}}),
                             cardUser(301, QStringLiteral("小红"), {{20000, "B"}, {15000, "A"}}),
                             cardUser(302, QStringLiteral("小刚"), {{31000, "D"}, {4000, "AC"}})};
    return info;
}

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage &picture, const QColor &color)
{
    // RGB32 stores one 32-bit value per pixel, which is what the QRgb cast of the scan line below
    // relies on; another format would be misread.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each channel may differ by at most 11. For #EA6100 that means red 223 to 245, green
            // 86 to 108 and blue 0 to 11.
            if (qAbs(qRed(line[x]) - color.red()) < 12 && qAbs(qGreen(line[x]) - color.green()) < 12
                && qAbs(qBlue(line[x]) - color.blue()) < 12)
                ++n;
        }
    }
    return n;
}
} // namespace

// Each test builds its own page on the stack, brings it into the wanted state, saves a picture and
// checks it. The texts, theme, style sheet and users set up in initTestCase are shared by the
// whole process, so they must be in place before the first page is built.
class TestAnswerCardScreens : public QObject
{
    Q_OBJECT
private:
    QString m_dir;

    // A failed write only gives a warning: the returned picture comes from memory, so the pixel
    // checks still run.
    QImage save(QWidget *w, const QString &name)
    {
        w->repaint();
        const QImage picture = w->grab().toImage();
        const QString path = QDir(m_dir).filePath(name + QStringLiteral(".png"));
        if (!picture.save(path))
            qWarning() << "not saved" << path;
        return picture;
    }

    // Lets a slide of the page stacks end (250 ms each).
    void waitSlides(AnswerAnimationStacked *stack)
    {
        // A picture taken before the stack is idle again could catch the pages half way through
        // the slide.
        QTRY_COMPARE_WITH_TIMEOUT(stack->direction(), int(AnswerAnimationStacked::Idle), 5000);
    }

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // The environment variable chooses the folder; without it the pictures go to "screenshots"
        // under the current directory.
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::current().filePath(QStringLiteral("screenshots")));
        QVERIFY(QDir().mkpath(m_dir));
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        QByteArray sheets;
        for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/style/skin.css"),
                                    QStringLiteral(":/all.css")}) {
            QFile file(path);
            // A sheet that cannot be opened is skipped. The order counts, because between equally
            // specific rules the later one wins, and the newline keeps one file's last line apart
            // from the next file's first.
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
        PUserManager *users = PUserManager::getInstance();
        users->uninitialize();
        MultiSdk::UserInfo local;
        local.uid = 100;
        local.identity = 9;
        users->on_local_user_add(local);
        MultiSdk::UserInfo waiting;
        // This uid is not among the sample card's users, so she is the student who has not
        // answered and the fourth row in detailTable.
        waiting.uid = 303;
        waiting.identity = 6;
        waiting.nick_name = "小芳";
        users->on_remote_user_add(waiting);
    }

    void settingTwoTopics()
    {
        AnswerSettingWidget page(nullptr);
        // The page lives on the stack, so closing it must not make Qt delete it.
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Each topic needs a checked letter before the start button is enabled: topic 1 gets its
        // second option here, topic 2 its first and third below.
        page.topicPage(0)->buttons().at(1)->click();
        page.addOne();
        waitSlides(page.pages());
        page.topicPage(1)->buttons().at(0)->click();
        page.topicPage(1)->buttons().at(2)->click();
        const QImage picture = save(&page, QStringLiteral("setting_two_topics"));
        // The grab is measured in device pixels and the widget in logical ones; at a ratio of 2 a
        // page 400 wide gives a picture 800 wide.
        QCOMPARE(picture.size(), page.size() * picture.devicePixelRatio());
        // The checked topic button and the start button are orange.
        QVERIFY(pixelsNear(picture, QColor("#EA6100")) > 200);
    }

    void summaryWithChart()
    {
        AnswerStatisticsWidget page(sampleCard(1));
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Called by hand so that the time label is in the picture without waiting for the
        // one-second timer.
        page.updateTiming();
        const QImage picture = save(&page, QStringLiteral("statistics_summary"));
        // Both bar colours of the chart are drawn.
        QVERIFY(pixelsNear(picture, QColor(PUEngine::getThemeColor("#21C995"))) > 50);
        // This is the colour of the wrong answers; in topic 1 the bar comes from the D of user
        // 302.
        QVERIFY(pixelsNear(picture, QColor(PUEngine::getThemeColor("#A1C9EE"))) > 50);
    }

    void detailTable()
    {
        AnswerStatisticsWidget page(sampleCard(1));
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        AnswerStatisticsContentWidget *topic = page.topicPage(0);
        topic->summary()->detailButton()->click();
        // The topic widget is itself a page stack, with the summary and the detail table as its
        // pages, so the slide to wait for is its own.
        waitSlides(topic);
        QVERIFY(topic->detailTable()->isVisible());
        // Three rows come from the card's users and one from student 303, who is in the room but
        // not on the card.
        QCOMPARE(topic->detailTable()->model()->rowCount(), 4);
        const QImage picture = save(&page, QStringLiteral("statistics_detail"));
        QVERIFY(pixelsNear(picture, QColor("#EEF1F5")) > 1000); // the header row
    }

    void endedLook()
    {
        AnswerStatisticsWidget page(sampleCard(1));
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.updateTiming();
        // Both steps are called directly: first the request to end, then the ended look, which
        // puts the restart button in place of the end button.
        page.onEndAnswerClicked();
        page.showEnded();
        QVERIFY(page.restartButton()->isVisible());
        save(&page, QStringLiteral("statistics_ended"));
    }
};

// The test class is declared in this .cpp, so its moc output has to be included below; without it
// the program would not link.
QTEST_MAIN(TestAnswerCardScreens)
#include "tst_answercardscreens.moc"
