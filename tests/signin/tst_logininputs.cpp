/*
 * Drives the sign-in input widgets with simulated keys, clicks, focus moves and timer signals,
 * then checks the text, cursor, styles, object names and signals that result. Each test builds its
 * own widgets, so the tests share no widget state and can run alone. The locale table is loaded
 * once before them, because several compare the Chinese texts the widgets show. The two data
 * functions feed the tests of the same name one row at a time. Only the focus test shows a window;
 * the others work on widgets that are never put on screen.
 */
#include "klocale.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "plogintabwidget.h"
#include "ploginverifyeditwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Qt Test finds its tests through the private slots and runs them in the order declared. A new
// test has to be declared there, and a function ending in _data supplies the rows for the slot it
// is named after.
class TestLoginInputs : public QObject
{
    Q_OBJECT
private slots:
    // Has to come before any widget is built, so that rows which take their texts when they are
    // set up find the table loaded.
    void initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void phoneGroupingWhileTyping_data();
    void phoneGroupingWhileTyping();
    void deletedGroupSpaceComesBack();
    void setPhoneText_data();
    void setPhoneText();
    void rowKinds();
    void clearButtonAndTextReports();
    void returnIsReportedOnItsOwn();
    void codeFieldTakesFourDigits();
    void countdownDrivenByTheTimer();
    void focusColoursTheRows();
    void tabModes();
};

// Each row fills either typed or pasted and leaves the other empty. The shown text includes
// trailing spaces, and cursor counts the characters to its left.
void TestLoginInputs::phoneGroupingWhileTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cursor");
    QTest::newRow("one digit") << "1" << QString() << "1" << 1;
    QTest::newRow("two digits") << "13" << QString() << "13" << 2;
    // The space appears as soon as the group is full, but the cursor stays in front of it at 3.
    // The next digit still lands behind it: the row below ends as "138 0" with the cursor at 5.
    QTest::newRow("three digits, space after the cursor") << "138" << QString() << "138 " << 3;
    QTest::newRow("four digits") << "1380" << QString() << "138 0" << 5;
    // The cursor follows the last digit, not the end of the text: "138 001" is 7 characters long,
    // while the field holds 9 with the two spaces.
    QTest::newRow("six digits, two trailing spaces") << "138001" << QString() << "138 001  " << 7;
    QTest::newRow("seven digits") << "1380013" << QString() << "138 0013 " << 8;
    QTest::newRow("eleven digits") << "13800138000" << QString() << "138 0013 8000" << 13;
    QTest::newRow("a twelfth digit is refused") << "138001380001" << QString() << "138 0013 8000" << 13;
    QTest::newRow("letter into an empty field") << "a" << QString() << "" << 0;
    // The refused letter changes neither the text nor the cursor, which stays at 3 as after "138".
    QTest::newRow("letter after the grouping space") << "138a" << QString() << "138 " << 3;
    QTest::newRow("letters among digits") << "138x0y0" << QString() << "138 00" << 6;
    QTest::newRow("eleven bare digits pasted") << QString() << "13800138000" << "138 0013 8000" << 13;
    // Pasting a number that already has its spaces is refused as a whole and the field stays
    // empty. setPhoneText, tested further down, accepts the same text.
    QTest::newRow("grouped number pasted") << QString() << "138 0013 8000" << "" << 0;
}

void TestLoginInputs::phoneGroupingWhileTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, cursor);
    PLoginEditWidget row;
    row.setEditType(PLoginEditWidget::Phone);
    // Keys arrive one at a time, so the grouping runs after every digit, whereas a paste reaches
    // it as one change.
    if (!typed.isEmpty())
        QTest::keyClicks(row.lineEdit(), typed);
    if (!pasted.isEmpty())
        row.lineEdit()->insert(pasted); // the paste path: edited, validated
    QCOMPARE(row.lineEdit()->text(), shown);
    QCOMPARE(row.lineEdit()->cursorPosition(), cursor);
    QCOMPARE(row.textWithoutBlanks(), QString(shown).remove(QLatin1Char(' ')));
}

void TestLoginInputs::deletedGroupSpaceComesBack()
{
    PLoginEditWidget row;
    row.setEditType(PLoginEditWidget::Phone);
    QTest::keyClicks(row.lineEdit(), QStringLiteral("138"));
    // After typing, the cursor is at 3, before the space. Moving to the end puts it at 4, so that
    // Backspace hits the space and not the 8. The grouping then puts the space back and leaves the
    // cursor at 3.
    row.lineEdit()->end(false);
    QCOMPARE(row.lineEdit()->cursorPosition(), 4);
    QTest::keyClick(row.lineEdit(), Qt::Key_Backspace);
    QCOMPARE(row.lineEdit()->text(), QStringLiteral("138 "));
    QCOMPARE(row.lineEdit()->cursorPosition(), 3);
}

// Unlike typing, setting the text leaves no trailing space: "1380013" gives "138 0013" here but
// "138 0013 " when typed.
void TestLoginInputs::setPhoneText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("eleven") << int(PLoginEditWidget::Phone) << "13800138000" << "138 0013 8000";
    QTest::newRow("eleven, grouped already") << int(PLoginEditWidget::Phone) << "138 0013 8000" << "138 0013 8000";
    QTest::newRow("seven") << int(PLoginEditWidget::Phone) << "1380013" << "138 0013";
    QTest::newRow("four") << int(PLoginEditWidget::Phone) << "1380" << "138 0";
    QTest::newRow("three, no trailing space") << int(PLoginEditWidget::Phone) << "138" << "138";
    // The call has no effect on a row of another kind; its field stays empty.
    QTest::newRow("password row unchanged") << int(PLoginEditWidget::Password) << "13800138000" << "";
}

void TestLoginInputs::setPhoneText()
{
    QFETCH(int, kind);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    PLoginEditWidget row;
    row.setEditType(kind);
    row.setPhoneText(given);
    QCOMPARE(row.lineEdit()->text(), shown);
}

void TestLoginInputs::rowKinds()
{
    PLoginEditWidget phone, password, newPassword;
    phone.setEditType(PLoginEditWidget::Phone);
    password.setEditType(PLoginEditWidget::Password);
    newPassword.setEditType(PLoginEditWidget::NewPassword);

    QCOMPARE(phone.lineEdit()->placeholderText(), QStringLiteral("请输入手机号码"));
    // Eleven digits and the two grouping spaces.
    QCOMPARE(phone.lineEdit()->maxLength(), 13);
    // The rows are never shown, so isVisible() would be false for every button. isHidden() still
    // tells a hidden button from one that would appear with its row.
    QVERIFY(phone.visibleButton()->isHidden());
    QVERIFY(newPassword.visibleButton()->isHidden());
    // The text is masked as in the password row, but the button that would reveal it is hidden.
    QCOMPARE(newPassword.lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(newPassword.lineEdit()->maxLength(), 32);
    QVERIFY(newPassword.lineEdit()->placeholderText().isEmpty());
    QVERIFY(!phone.lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    // Style sheets and findChild can select by object name, so a rename can break them without a
    // compile error.
    QCOMPARE(phone.lineEdit()->objectName(), QStringLiteral("PLoginEdit"));
    QCOMPARE(phone.clearButton()->objectName(), QStringLiteral("PLoginEditClearBtn"));

    QCOMPARE(password.lineEdit()->placeholderText(), QStringLiteral("请输入密码"));
    QCOMPARE(password.lineEdit()->maxLength(), 32);
    QVERIFY(!password.visibleButton()->isHidden());
    QCOMPARE(password.visibleButton()->toolTip(), QStringLiteral("显示密码"));
    QCOMPARE(password.lineEdit()->echoMode(), QLineEdit::Password);
    // The button toggles: the first click shows the text, the second masks it again.
    QTest::mouseClick(password.visibleButton(), Qt::LeftButton);
    QCOMPARE(password.lineEdit()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(password.visibleButton(), Qt::LeftButton);
    QCOMPARE(password.lineEdit()->echoMode(), QLineEdit::Password);

    // The password keeps tabs in textWithoutSpaces, loses them in textWithoutBlanks.
    password.lineEdit()->setText(QStringLiteral(" a\tb c "));
    QCOMPARE(password.textWithoutSpaces(), QStringLiteral("a\tbc"));
    QCOMPARE(password.textWithoutBlanks(), QStringLiteral("abc"));

    // The underline follows the focus state in the theme's colours.
    phone.setUnderlineActive(true);
    QVERIFY(phone.underline()->styleSheet().contains(QStringLiteral("#03B5AD"), Qt::CaseInsensitive));
    phone.setUnderlineActive(false);
    QVERIFY(phone.underline()->styleSheet().contains(QStringLiteral("#CCCCCC"), Qt::CaseInsensitive));
}

void TestLoginInputs::clearButtonAndTextReports()
{
    PLoginEditWidget row;
    row.setEditType(PLoginEditWidget::Password);
    // The tests look at the last report and not at the number of reports, so a row may send more
    // than one for a change as long as the final one carries the current text.
    QSignalSpy reports(&row, &PLoginEditWidget::sigTextChanged);
    QVERIFY(row.clearButton()->isHidden());
    // The font size depends on whether the field has text: 14px when empty, 20px once something is
    // typed, and 14px again after clearing. The clear button appears and disappears with it.
    QVERIFY(row.lineEdit()->styleSheet().contains(QStringLiteral("14px")));
    QTest::keyClicks(row.lineEdit(), QStringLiteral("ab"));
    QVERIFY(!row.clearButton()->isHidden());
    QVERIFY(row.lineEdit()->styleSheet().contains(QStringLiteral("20px")));
    QCOMPARE(reports.last().first().toString(), QStringLiteral("ab"));

    QTest::mouseClick(row.clearButton(), Qt::LeftButton);
    QVERIFY(row.lineEdit()->text().isEmpty());
    QVERIFY(row.clearButton()->isHidden());
    QVERIFY(row.lineEdit()->styleSheet().contains(QStringLiteral("14px")));
    QCOMPARE(reports.last().first().toString(), QString());
}

// Both the main Return key and the keypad's Enter raise enterKeyPress, and the base class's
// returnPressed stays silent. Code that connects to returnPressed on this field would never be
// called. The "x" shows that ordinary keys still get through.
void TestLoginInputs::returnIsReportedOnItsOwn()
{
    PLoginEdit edit;
    QSignalSpy enter(&edit, &PLoginEdit::enterKeyPress);
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QCOMPARE(enter.count(), 2);
    QCOMPARE(returned.count(), 0);
    QCOMPARE(edit.text(), QStringLiteral("x"));
}

void TestLoginInputs::codeFieldTakesFourDigits()
{
    PLoginVerifyEditWidget row;
    QCOMPARE(row.lineEdit()->placeholderText(), QStringLiteral("请输入验证码"));
    QSignalSpy reports(&row, &PLoginVerifyEditWidget::sigTextChanged);
    // The letter and the space are refused without using up a place, so 1, 2, 3 and 4 fill the
    // field and 5 and 6 are dropped.
    QTest::keyClicks(row.lineEdit(), QStringLiteral("1a2 3456"));
    QCOMPARE(row.lineEdit()->text(), QStringLiteral("1234"));
    QCOMPARE(reports.last().first().toString(), QStringLiteral("1234"));
    QVERIFY(!row.clearButton()->isHidden());
    QTest::mouseClick(row.clearButton(), Qt::LeftButton);
    QVERIFY(row.lineEdit()->text().isEmpty());
    QVERIFY(row.clearButton()->isHidden());
    QCOMPARE(reports.last().first().toString(), QString());
}

// The timer's signal is raised by hand, so a full minute's countdown takes no real time. The test
// does not return to the event loop during the count, so the timer's own ticks cannot mix in.
void TestLoginInputs::countdownDrivenByTheTimer()
{
    PLoginVerifyEditWidget row;
    QPushButton *fetch = row.fetchButton();
    QSignalSpy fetched(&row, &PLoginVerifyEditWidget::sigFetchMsgCode);
    QCOMPARE(fetch->text(), QStringLiteral("获取验证码"));
    QVERIFY(fetch->isEnabled());
    QTest::mouseClick(fetch, Qt::LeftButton);
    // A click only raises the signal. Whoever handles it has to call startCountdown() to begin the
    // wait.
    QCOMPARE(fetched.count(), 1);
    // The row does not count down by itself.
    QVERIFY(!row.countdownTimer()->isActive());

    row.startCountdown();
    QTimer *timer = row.countdownTimer();
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    QVERIFY(!fetch->isEnabled());
    // Starting already takes off the first second: the text shows 59 before any tick has come.
    QCOMPARE(fetch->text(), QStringLiteral("重新获取(59)"));

    // A page asking for the button while counting changes nothing.
    row.setFetchEnabled(true);
    QVERIFY(!fetch->isEnabled());

    // Fifty-nine ticks bring 59 down to 0, and at 0 the button is still disabled. It takes one
    // more tick, the sixtieth, to restore the text, enable the button, stop the timer and set the
    // remaining seconds back to 60.
    for (int tick = 1; tick <= 59; ++tick)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(fetch->text(), QStringLiteral("重新获取(0)"));
    QVERIFY(!fetch->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(fetch->text(), QStringLiteral("获取验证码"));
    QVERIFY(fetch->isEnabled());
    QVERIFY(!timer->isActive());
    QCOMPARE(row.remainingSeconds(), 60);

    // A second run starts from 59 again; a reset ends it at once.
    row.startCountdown();
    QCOMPARE(fetch->text(), QStringLiteral("重新获取(59)"));
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(fetch->text(), QStringLiteral("重新获取(58)"));
    row.resetCountdown();
    QVERIFY(!timer->isActive());
    QVERIFY(fetch->isEnabled());
    QCOMPARE(fetch->text(), QStringLiteral("获取验证码"));
    // With no countdown running, the same call that was ignored above takes effect in both
    // directions.
    row.setFetchEnabled(false);
    QVERIFY(!fetch->isEnabled());
    row.setFetchEnabled(true);
    QVERIFY(fetch->isEnabled());
}

void TestLoginInputs::focusColoursTheRows()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Created without a parent; adding them to the layout makes them children of the window, which
    // deletes them when it goes out of scope.
    auto *phone = new PLoginEditWidget;
    phone->setEditType(PLoginEditWidget::Phone);
    auto *code = new PLoginVerifyEditWidget;
    layout->addWidget(phone);
    layout->addWidget(code);
    window.show();
    window.activateWindow();
    // Focus events are delivered only in an active window, so the focus moves below would not
    // arrive without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The spies are set up after activation, so focus changes caused by showing the window are not
    // counted.
    QSignalSpy in(code, &PLoginVerifyEditWidget::sigFocusIn);
    QSignalSpy out(code, &PLoginVerifyEditWidget::sigFocusOut);

    phone->lineEdit()->setFocus();
    QTRY_VERIFY(phone->underline()->styleSheet().contains(QStringLiteral("#03B5AD"), Qt::CaseInsensitive));
    code->lineEdit()->setFocus();
    QTRY_COMPARE(in.count(), 1);
    // Needs no wait of its own: Qt tells the old widget that it has lost focus before it tells the
    // new one, so the phone row has changed by the time the code row reports.
    QVERIFY(phone->underline()->styleSheet().contains(QStringLiteral("#CCCCCC"), Qt::CaseInsensitive));
    // The state is set on both the row and its field, and both must go back to "normal" when the
    // focus leaves.
    QCOMPARE(code->property("state").toString(), QStringLiteral("active"));
    QCOMPARE(code->lineEdit()->property("state").toString(), QStringLiteral("active"));
    phone->lineEdit()->setFocus();
    QTRY_COMPARE(out.count(), 1);
    QCOMPARE(code->property("state").toString(), QStringLiteral("normal"));
    QCOMPARE(code->lineEdit()->property("state").toString(), QStringLiteral("normal"));
}

void TestLoginInputs::tabModes()
{
    PLoginTabWidget tab;
    QSignalSpy change(&tab, &PLoginTabWidget::sigChangeLoginTab);
    // The button is hidden before any mode is set, stays hidden for a password reset, and appears
    // in the other modes tested.
    QVERIFY(tab.switchButton()->isHidden());
    tab.setTabMode(PLoginTabWidget::ResetPasswordMode);
    QCOMPARE(tab.label()->objectName(), QStringLiteral("PLoginTabWidgetResetPwd"));
    QVERIFY(tab.switchButton()->isHidden());
    tab.setTabMode(PLoginTabWidget::VerifyMode);
    QCOMPARE(tab.label()->objectName(), QStringLiteral("PLoginTabWidgetVerify"));
    QCOMPARE(tab.switchButton()->objectName(), QStringLiteral("PLoginTabWidgetVerifyNextBtn"));
    QVERIFY(!tab.switchButton()->isHidden());
    // Seven is neither of the modes set above; the tab takes its account look for it.
    tab.setTabMode(7);
    QCOMPARE(tab.label()->objectName(), QStringLiteral("PLoginTabWidgetAccount"));
    QCOMPARE(tab.switchButton()->objectName(), QStringLiteral("PLoginTabWidgetAccountNextBtn"));
    QTest::mouseClick(tab.switchButton(), Qt::LeftButton);
    QCOMPARE(change.count(), 1);
}

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(TestLoginInputs)
#include "tst_logininputs.moc"
