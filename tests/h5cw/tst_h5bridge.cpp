// The bridge's URL grammar and the page bar, without a page.
#include "customlineedit.h"
#include "h5cwbridge.h"
#include "h5cwtoolbar.h"

#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KX;
using Params = QMap<QString, QString>;

class TestH5Bridge : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void scripts();
    void toolbarStartsEmpty();
    void toolbarValidatorFollowsTotal_data();
    void toolbarValidatorFollowsTotal();
    void toolbarSignals();
};

// "blocked" stands for the prefix being found anywhere in the address, "valid" for a message that
// could be read from it. The parameters are a sorted map, so their order in the address does not
// matter.
void TestH5Bridge::parse_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("type");
    QTest::addColumn<Params>("params");

    QTest::newRow("page state") << "qvm_bridge://SEND_PLAYER_PAGE?totalPage=12&activePage=3&slideId=ab-1" << true
                                << true << "SEND_PLAYER_PAGE"
                                << Params{{"activePage", "3"}, {"slideId", "ab-1"}, {"totalPage", "12"}};
    // Without a question mark the request is still held back, but no type is taken from it. One
    // trailing question mark is enough to make it valid with no parameters.
    QTest::newRow("no question mark") << "qvm_bridge://SEND_PLAYER_INIT" << true << false << "" << Params{};
    QTest::newRow("trailing question mark") << "qvm_bridge://SEND_PLAYER_INIT?" << true << true << "SEND_PLAYER_INIT"
                                            << Params{};
    // The later of two equal names wins, so a becomes 2. A name without an equals sign is dropped,
    // while a value without a name is kept under the empty key.
    QTest::newRow("repeats, bare key, empty key") << "qvm_bridge://T?a=1&a=2&b&=5" << true << true << "T"
                                                  << Params{{"", "5"}, {"a", "2"}};
    // Only the first equals sign separates name and value: k gets "a=b".
    QTest::newRow("value keeps its =") << "qvm_bridge://T?k=a=b" << true << true << "T" << Params{{"k", "a=b"}};
    // A page may treat the bridge address as relative and put its own address in front, so the
    // type has to be read after the prefix, wherever that stands.
    QTest::newRow("resolved against the page") << "https://h.example/a/qvm_bridge://SEND_PLAYER_PAGE?totalPage=2"
                                               << true << true << "SEND_PLAYER_PAGE" << Params{{"totalPage", "2"}};
    QTest::newRow("prefix inside a query") << "https://h.example/x?u=qvm_bridge://EV?z=1" << true << true << "EV"
                                           << Params{{"z", "1"}};
    QTest::newRow("ordinary request") << "https://h.example/page.js?v=1" << false << false << "" << Params{};
    QTest::newRow("other case is no prefix") << "QVM_BRIDGE://T?a=1" << false << false << "" << Params{};
}

void TestH5Bridge::parse()
{
    QFETCH(QString, url);
    QFETCH(bool, blocked);
    QFETCH(bool, valid);
    QFETCH(QString, type);
    QFETCH(Params, params);
    const H5CWBridgeMessage message = ParseH5CWBridgeUrl(url);
    QCOMPARE(message.bridged, blocked);
    QCOMPARE(message.valid, valid);
    QCOMPARE(message.type, type);
    QCOMPARE(message.params, params);
}

void TestH5Bridge::scripts()
{
    // The script is compared to the letter, since the page has to run it as it is. The parameters
    // print in key order, a before b, whatever order they were put in.
    QCOMPARE(H5CWScript::GotoPage(7), QStringLiteral("window.qvm_bridge.sendMessage('HANDLE_CHANGE_PAGE','goto', 7)"));
    QCOMPARE(H5CWParametersText(Params{{"b", "2"}, {"a", "x y"}}), QStringLiteral("QMap((a, x y)(b, 2))"));
    QCOMPARE(H5CWParametersText(Params{}), QStringLiteral("QMap()"));
}

void TestH5Bridge::toolbarStartsEmpty()
{
    H5CWToolbar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("PPTToolbarView"));
    QCOMPARE(bar.size(), QSize(190, 40));
    QCOMPARE(bar.pageLabel()->text(), QStringLiteral("/0"));
    QCOMPARE(bar.pageEdit()->text(), QStringLiteral("0"));
    QCOMPARE(bar.preButton()->objectName(), QStringLiteral("PPTToolbarBtnPre"));
    QCOMPARE(bar.nextButton()->objectName(), QStringLiteral("PPTToolbarBtnNext"));
}

// The accepted range is 1 to the total. With a total of 0 no number fits, not even 1.
void TestH5Bridge::toolbarValidatorFollowsTotal_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("acceptable");

    QTest::newRow("within") << 5 << "4" << true;
    QTest::newRow("last") << 5 << "5" << true;
    QTest::newRow("above") << 5 << "6" << false;
    QTest::newRow("zero") << 5 << "0" << false;
    QTest::newRow("no pages takes nothing") << 0 << "1" << false;
}

void TestH5Bridge::toolbarValidatorFollowsTotal()
{
    QFETCH(int, total);
    QFETCH(QString, typed);
    QFETCH(bool, acceptable);
    H5CWToolbar bar;
    bar.show();
    bar.setTotalPage(total);
    QCOMPARE(bar.pageLabel()->text(), QStringLiteral("/%1").arg(total));
    // This goes past the validator because it is set by code. In the row with no pages 3 is
    // outside the range and still has to show.
    bar.setCurrentPage(3);
    // Set by the program, the number stays even where the validator would refuse it.
    QCOMPARE(bar.pageEdit()->text(), QStringLiteral("3"));
    // Typing adds to the text, so the 3 has to go first or a typed 4 would be judged as 34. Unlike
    // the call above, key presses do pass the validator.
    bar.pageEdit()->clear();
    QTest::keyClicks(bar.pageEdit(), typed);
    QCOMPARE(bar.pageEdit()->hasAcceptableInput(), acceptable);
}

void TestH5Bridge::toolbarSignals()
{
    H5CWToolbar bar;
    bar.show();
    bar.setTotalPage(5);
    QSignalSpy pre(&bar, &H5CWToolbar::signal_preClicked);
    QSignalSpy next(&bar, &H5CWToolbar::signal_nextClicked);
    QSignalSpy page(&bar, &H5CWToolbar::signal_pageChanged);
    QTest::mouseClick(bar.preButton(), Qt::LeftButton);
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    // Setting the text alone sends nothing. The Return key reports the page, so the two presses
    // below give exactly two signals, 4 and then 0.
    bar.pageEdit()->setText(QStringLiteral("4"));
    QTest::keyClick(bar.pageEdit(), Qt::Key_Return);
    // An empty edit asks for page 0 although its validator finds the text incomplete.
    bar.pageEdit()->clear();
    QTest::keyClick(bar.pageEdit(), Qt::Key_Return);
    QCOMPARE(pre.size(), 1);
    QCOMPARE(next.size(), 1);
    QCOMPARE(page.size(), 2);
    QCOMPARE(page.at(0).first().toInt(), 4);
    QCOMPARE(page.at(1).first().toInt(), 0);

    // A disabled bar must swallow both the clicks and the Return key, so the sum stays at the 1 +
    // 1 + 2 signals counted before.
    bar.setEnabled(false);
    QTest::mouseClick(bar.preButton(), Qt::LeftButton);
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    QTest::keyClick(bar.pageEdit(), Qt::Key_Return);
    QCOMPARE(pre.size() + next.size() + page.size(), 4);
}

QTEST_MAIN(TestH5Bridge)
#include "tst_h5bridge.moc"
