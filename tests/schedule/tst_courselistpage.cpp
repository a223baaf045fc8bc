// The course list page: entrances, typed codes and their patterns, join results, tabs.
#include "klocale.h"
#include "listfixture.h"
#include "pcourselistoperationwidget.h"
#include "pcourselisttabwidget.h"
#include "pcourselistwidget.h"
#include "pcoursemanager.h"
#include "pcustominputdialog.h"
#include "pcustominputwidget.h"
#include "ploginmanager.h"
#include "psignalmiddleware.h"
#include "scheduleviewv2.h"
#include "serverconfig.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace ListFixture;

// Operates the course list page as a user would and compares the requests and dialogs that follow.
// The page reads the login data for its entrances and loads its first list when shown, so init
// sets the reply and the login before creating it. Results of a join or a replay request come back
// on the PSignalMiddleware bus with a number, 2 for join and 3 for replay. The page passes the
// text on to the open dialog, and an empty text closes it.
class TestCourseListPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entrancesByLoginInfo();
    void patterns_data();
    void patterns();
    void typedCodeIsSentWithoutBlanks();
    void emptyInputShowsTip();
    void joinResults();
    void tabsReloadTheirList();

private:
    // Reads the type field of each recorded list request in recorded order, so a comparison checks
    // both order and number. A body without a numeric type counts as 0.
    QList<int> listTypes() const
    {
        QList<int> types;
        for (const auto &r : m_service.requests("/course/list"))
            types << QJsonDocument::fromJson(r.body).object().value("type").toInt();
        return types;
    }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<PCourseListWidget> m_page;
};

void TestCourseListPage::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    // Must be set before any page exists, because a page asks for its list as soon as it is shown.
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
}

void TestCourseListPage::init()
{
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    m_service.clear();
    // Set after clear, which would otherwise drop it, and before the page is shown, which sends
    // the first request.
    m_service.setReply("/course/list", ok(page("A:1", -1)));
    PCourseManager::getInstance()->uninitialize();
    PLoginManager::LoginInfo me;
    me.uid = 7;
    // With this flag and the next one set, all four entrances show. With a default LoginInfo,
    // entrances 2 and 3 are hidden.
    me.monitor = 1;
    me.trial_course_status = 1;
    PLoginManager::getInstance()->setInfo(me);
    m_page = std::make_unique<PCourseListWidget>();
    m_page->resize(900, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    // Waits for the page's own first load, one request of type 1. Clearing the records afterwards
    // lets each test count only what it causes.
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), QList<int>{1}, 10000);
    m_service.clearRequests();
}

void TestCourseListPage::cleanup()
{
    // The page goes first, then whatever its destruction has left to deleteLater, so nothing of it
    // reacts in the next test.
    m_page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCourseListPage::entrancesByLoginInfo()
{
    for (int id = 0; id < 4; ++id)
        QVERIFY(m_page->operationBar()->button(id)->isVisible());
    PLoginManager::LoginInfo plain;
    PLoginManager::getInstance()->setInfo(plain);
    // A new bar is built after the login data has changed, so it starts from the plain login.
    PCourseListOperationWidget bar;
    bar.resize(536, 48);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(bar.button(3)->isHidden());
    QVERIFY(bar.button(2)->isHidden());
    // Measured in the bar's coordinates: with two entrances hidden, the first button starts 10
    // pixels from the left edge.
    QCOMPARE(bar.button(0)->mapTo(&bar, QPoint(0, 0)).x(), 10);
}

void TestCourseListPage::patterns_data()
{
    QTest::addColumn<bool>("replay");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // An invitation code has exactly 7 digits and a replay number exactly 22. Blanks and tabs are
    // accepted around the digits but not between them.
    QTest::newRow("7 digits") << false << "1234567" << true;
    QTest::newRow("7 with blank and tab") << false << " 1234567\t" << true;
    QTest::newRow("6 digits") << false << "123456" << false;
    QTest::newRow("8 digits") << false << "12345678" << false;
    QTest::newRow("inner blank") << false << "123 4567" << false;
    QTest::newRow("22 digits") << true << "1234567890123456789012" << true;
    QTest::newRow("22 with tabs") << true << "\t1234567890123456789012 " << true;
    QTest::newRow("21 digits") << true << "123456789012345678901" << false;
    QTest::newRow("23 digits") << true << "12345678901234567890123" << false;
}

void TestCourseListPage::patterns()
{
    QFETCH(bool, replay);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // The dialog is created by the click, so it can be fetched only afterwards.
    click(m_page->operationBar()->button(replay ? 1 : 0));
    PCustomInputDialog *dialog = replay ? m_page->replayDialog() : m_page->invitationDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    const QValidator *validator = dialog->inputWidget()->lineEdit()->validator();
    QVERIFY(validator);
    int pos = 0;
    // validate takes the text and the position by reference and may change them, so it gets a
    // copy.
    QString input = text;
    // A text that is too short, such as 123456, is Intermediate rather than Invalid. Comparing
    // with Acceptable treats both as refused.
    QCOMPARE(validator->validate(input, pos) == QValidator::Acceptable, accepted);
    QCOMPARE(dialog->inputWidget()->lineEdit()->placeholderText(),
             KX::Locale::GetInstance().GetStringFromID(replay ? "IDS_INPUT_COURSE_ID_TIP"
                                                              : "IDS_PLEASE_ENTER_INVITE_CODE_V2"));
}

void TestCourseListPage::typedCodeIsSentWithoutBlanks()
{
    m_service.setReply("/course/room/connect", refused());
    click(m_page->operationBar()->button(0));
    PCustomInputDialog *dialog = m_page->invitationDialog();
    QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    // Emitting the signal directly goes past the validator, which would refuse the inner blank.
    // The request must still carry 1234567, with the outer and the inner blanks removed.
    emit dialog->sigOK(QStringLiteral(" 123 4567\t"));
    // The refusal comes back over the bus, so once it has been seen there, the request has been
    // recorded as well.
    QVERIFY(bus.wait(10000));
    const auto sent = m_service.requests("/course/room/connect");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(sent.first().body).object().value("invitation_code").toString(),
             QStringLiteral("1234567"));
    // The refusal is the dialog's tip; the dialog stays open.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->inputWidget()->tipLabel()->text(), QStringLiteral("refused"));
}

void TestCourseListPage::emptyInputShowsTip()
{
    click(m_page->operationBar()->button(1));
    PCustomInputDialog *dialog = m_page->replayDialog();
    emit dialog->sigOK(QString());
    QCOMPARE(dialog->inputWidget()->tipLabel()->text(),
             KX::Locale::GetInstance().GetStringFromID("IDS_INPUT_COURSE_ID_TIP"));
    QVERIFY(dialog->isVisible());
    // The empty text is stopped in the page before any request goes out.
    QVERIFY(m_service.requests("/course/record/info").isEmpty());
}

void TestCourseListPage::joinResults()
{
    PSignalMiddleware *bus = PSignalMiddleware::getInstance();
    click(m_page->operationBar()->button(0));
    // The dialog may be deleted after it closes; the guarded pointer turns null then instead of
    // dangling.
    QPointer<PCustomInputDialog> dialog = m_page->invitationDialog();
    // A replay result is not the join dialog's.
    emit bus->sigPublicSignal(3, QStringLiteral("other"));
    QVERIFY(dialog->inputWidget()->tipLabel()->text().isEmpty());
    // Number 2 is a join result, and its text becomes the dialog's tip as it is.
    emit bus->sigPublicSignal(2, QStringLiteral("已在会议,请先退出当前会议"));
    QCOMPARE(dialog->inputWidget()->tipLabel()->text(), QStringLiteral("已在会议,请先退出当前会议"));
    // An empty text means success: the page lets go of the dialog at once, while the widget itself
    // may take a little longer to disappear.
    emit bus->sigPublicSignal(2, QString());
    QVERIFY(!m_page->invitationDialog());
    QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());

    // A result that comes after the user closed the dialog changes nothing.
    click(m_page->operationBar()->button(0));
    QPointer<PCustomInputDialog> closed = m_page->invitationDialog();
    click(closed->inputWidget()->cancelButton());
    QTRY_VERIFY(closed.isNull() || !closed->isVisible());
    emit bus->sigPublicSignal(2, QStringLiteral("late"));
    emit bus->sigPublicSignal(2, QString());
    // The closed dialog may or may not be deleted by now. If it still exists, the late text must
    // not have reached it.
    if (closed)
        QVERIFY(closed->inputWidget()->tipLabel()->text().isEmpty());
}

void TestCourseListPage::tabsReloadTheirList()
{
    PCourseListTabWidget *tabs = m_page->tabBar();
    QCOMPARE(tabs->currentTab(), 1);
    click(tabs->tab(2));
    QCOMPARE(m_page->viewStack()->currentWidget(), m_page->historyView());
    QCOMPARE(m_page->currentView(), m_page->historyView());
    // A dirty view loads on show and every tab click reloads: two requests for the first visit.
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), (QList<int>{2, 2}), 10000);
    click(tabs->tab(1));
    click(tabs->tab(1));
    // The records were not cleared, so the first two entries are still there. Returning to the
    // loaded view adds one request per click. The extra parentheses keep the macro from splitting
    // the braces at their commas.
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), (QList<int>{2, 2, 1, 1}), 10000);
    QCOMPARE(m_page->viewStack()->currentWidget(), m_page->futureView());
}

QTEST_MAIN(TestCourseListPage)
#include "tst_courselistpage.moc"
