/*
 * Checks the search box, the line edit and the input dialog through simulated keys, clicks and
 * focus changes, watching their signals with spies. Typed text goes from the inner line edit to
 * the box, which reports it at once or after a restartable delay and shows or hides its clear
 * button. The dialog enables OK from its text and answers with signals. The locale file is loaded
 * before any widget is built, because the expected labels are Chinese.
 */
#include "customeditbox.h"
#include "custominputdlg.h"
#include "customlineedit.h"
#include "klocale.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Counts the Enter keys that travel up to it.
class KeyWitness : public QWidget
{
public:
    int enterKeys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            ++enterKeys;
        // The base class ignores the key, so the event goes on as it would without this witness.
        QWidget::keyPressEvent(event);
    }
};

// Collects the first argument of each recorded emission, in order, so one comparison covers both
// the number of signals and their texts.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}
} // namespace

class TestEditBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editsReportedAtOnceWithoutDelay();
    void delayedReportCarriesLastText();
    void clearReportsEmptyAtOnce();
    void programTextShowsClearButtonSilently();
    void enterSignal_data();
    void enterSignal();
    void focusStateStaysActiveOnClearButton();
    void buttonsPlacedAtEdges();
    void noSearchIconRenamesEdit();
    void inputMethodRefusedWhenDisabled();
    void inputDialogOkFollowsText();
    void inputDialogAnswers();
};

void TestEditBoxes::initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

void TestEditBoxes::editsReportedAtOnceWithoutDelay()
{
    KX::CustomEditBox box;
    QCOMPARE(box.lineEdit()->placeholderText(), QStringLiteral("搜索姓名"));
    QSignalSpy edited(&box, &KX::CustomEditBox::signal_textEdited);
    QTest::keyClicks(box.lineEdit(), QStringLiteral("abc"));
    QCOMPARE(texts(edited), (QStringList{"a", "ab", "abc"}));
    // isHidden() is used because the box is never shown: isVisible() would be false for its
    // children in any case.
    QVERIFY(!box.clearButton()->isHidden());
}

void TestEditBoxes::delayedReportCarriesLastText()
{
    KX::CustomEditBox box;
    box.setTextEditedDelay(500);
    QSignalSpy edited(&box, &KX::CustomEditBox::signal_textEdited);
    QTest::keyClicks(box.lineEdit(), QStringLiteral("abc"));
    QCOMPARE(edited.count(), 0);
    // The test emits the timer's signal itself rather than waiting 500 ms.
    QTimer *timer = box.editDelayTimer();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 500);
    QVERIFY(timer->isActive());
    // Each key restarted the timer: only its end reports, with all three letters.
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(texts(edited), QStringList{"abc"});
    // Emitting timeout by hand does not stop a QTimer, so the box has to stop it when it reports.
    QVERIFY(!timer->isActive());

    // A second call only changes the interval of the same timer.
    box.setTextEditedDelay(200);
    // The pointer is unchanged, so a new delay does not leave an older timer running beside it.
    QCOMPARE(box.editDelayTimer(), timer);
    QCOMPARE(timer->interval(), 200);
}

void TestEditBoxes::clearReportsEmptyAtOnce()
{
    KX::CustomEditBox box;
    box.setTextEditedDelay(500);
    QSignalSpy edited(&box, &KX::CustomEditBox::signal_textEdited);
    QTest::keyClicks(box.lineEdit(), QStringLiteral("ab"));
    box.clearButton()->click();
    // One report with the empty text, sent without waiting for the delay. The pending "ab" is
    // never reported.
    QCOMPARE(texts(edited), QStringList{QString()});
    QVERIFY(box.text().isEmpty());
    QVERIFY(box.clearButton()->isHidden());
    // The typing before the clear is not reported after it.
    QVERIFY(!box.editDelayTimer()->isActive());
}

void TestEditBoxes::programTextShowsClearButtonSilently()
{
    KX::CustomEditBox box;
    QSignalSpy edited(&box, &KX::CustomEditBox::signal_textEdited);
    // Text set by the program updates the clear button as typing does, but does not count as an
    // edit.
    box.setText(QStringLiteral("name"));
    QVERIFY(!box.clearButton()->isHidden());
    box.setText(QString());
    QVERIFY(box.clearButton()->isHidden());
    QCOMPARE(edited.count(), 0);
}

void TestEditBoxes::enterSignal_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void TestEditBoxes::enterSignal()
{
    QFETCH(bool, enabled);
    // The witness must be the parent of the box, because a key left unhandled travels up from
    // child to parent.
    KeyWitness parent;
    auto *box = new KX::CustomEditBox(&parent);
    box->setEnterSignalEnabled(enabled);
    QSignalSpy search(box, &KX::CustomEditBox::signal_search);
    QSignalSpy enter(box, &KX::CustomEditBox::enterKeyPressed);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // The search signal does not depend on the setting. What depends on it is enterKeyPressed and
    // whether the key reaches the parent.
    QCOMPARE(search.count(), 1);
    QCOMPARE(enter.count(), enabled ? 1 : 0);
    QCOMPARE(parent.enterKeys, enabled ? 1 : 0);
}

void TestEditBoxes::focusStateStaysActiveOnClearButton()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new KX::CustomEditBox(&window);
    auto *other = new QPushButton(QStringLiteral("other"), &window);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    // Focus events are delivered in the active window, so the test waits for activation first.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Starts with the focus elsewhere, so that box->setFocus() below is a real change and emits
    // focusIn.
    other->setFocus();
    QSignalSpy focusIn(box, &KX::CustomEditBox::focusIn);
    QSignalSpy focusOut(box, &KX::CustomEditBox::focusOut);

    box->setFocus();
    QCOMPARE(box->lineEdit()->property("state").toString(), QStringLiteral("active"));
    QCOMPARE(focusIn.count(), 1);
    // Typing brings up the clear button; a hidden widget could not take the focus.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("x"));
    box->clearButton()->setFocus(Qt::MouseFocusReason);
    QCOMPARE(box->lineEdit()->property("state").toString(), QStringLiteral("active"));
    // Moving from the edit to the clear button stays inside the box, so it is not reported as
    // losing focus.
    QCOMPARE(focusOut.count(), 0);

    // Back into the edit first, so the next step leaves the box from there.
    box->setFocus();
    other->setFocus();
    QCOMPARE(box->lineEdit()->property("state").toString(), QStringLiteral("normal"));
    QCOMPARE(focusOut.count(), 1);
}

void TestEditBoxes::buttonsPlacedAtEdges()
{
    KX::CustomEditBox box;
    box.resize(200, 30);
    box.show();
    box.setText(QStringLiteral("x"));
    QCOMPARE(box.searchButton()->pos(), QPoint(10, 9));
    // The clear button is 16 wide and keeps 10 pixels to the right edge: x = 174.
    QCOMPARE(box.clearButton()->pos(), QPoint(200 - 16 - 10, 7));
    box.goButton()->show();
    box.setText(QStringLiteral("xy"));
    // The go button is 20 wide and takes the place at the edge: x = 170.
    QCOMPARE(box.goButton()->pos(), QPoint(200 - 20 - 10, 5));
    // The clear button moves to the left of the go button with a gap of 7: x = 147.
    QCOMPARE(box.clearButton()->pos(), QPoint(170 - 16 - 7, 7));
}

void TestEditBoxes::noSearchIconRenamesEdit()
{
    KX::CustomEditBox box;
    box.setText(QStringLiteral("x"));
    box.setNoSearchIcon();
    QVERIFY(box.searchButton()->isHidden());
    // The clear button is hidden although the box still has text; the next key typed brings it
    // back.
    QVERIFY(box.clearButton()->isHidden());
    QCOMPARE(box.lineEdit()->objectName(), QStringLiteral("CustomEditBoxLineEditNoPaddingLeft"));
    QTest::keyClicks(box.lineEdit(), QStringLiteral("y"));
    QVERIFY(!box.clearButton()->isHidden());

    box.setRegExpValidator(QStringLiteral("[0-9]*"));
    // The "xy" left from above does not match the digits pattern, so the box is emptied before
    // typing.
    box.clear();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("1a2"));
    // The letter is refused on its own, and the digits on either side of it are kept.
    QCOMPARE(box.text(), QStringLiteral("12"));
}

void TestEditBoxes::inputMethodRefusedWhenDisabled()
{
    KX::CustomLineEdit allowed;
    // The first argument set to true is what turns the input method off.
    KX::CustomLineEdit refused(true, nullptr);
    // The platform asks through a query event, as for any IME composition.
    const auto imeEnabled = [](QWidget *w) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(w, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    QVERIFY(imeEnabled(&allowed));
    QVERIFY(!imeEnabled(&refused));
    QVERIFY(!refused.testAttribute(Qt::WA_MacShowFocusRect));
    QSignalSpy released(&refused, &KX::CustomLineEdit::signal_mouseReleaseEvent);
    QTest::mouseClick(&refused, Qt::LeftButton);
    QCOMPARE(released.count(), 1);
}

void TestEditBoxes::inputDialogOkFollowsText()
{
    QWidget parent;
    parent.resize(800, 600);
    KX::CustomInputDlg dlg(&parent);
    // The size is the dialog's own and does not follow the 800x600 parent.
    QCOMPARE(dlg.size(), QSize(420, 200));
    QVERIFY(dlg.closeButton());
    QVERIFY(!dlg.minimizeButton());
    QCOMPARE(dlg.okButton()->text(), QStringLiteral("确定"));
    QVERIFY(!dlg.okButton()->isEnabled());
    // Both labels stay hidden until they are given a text.
    QVERIFY(dlg.contentLabel()->isHidden());
    QVERIFY(dlg.tipLabel()->isHidden());
    QCOMPARE(dlg.lineEdit()->maxLength(), 100);

    QTest::keyClick(dlg.lineEdit(), Qt::Key_A);
    QVERIFY(dlg.okButton()->isEnabled());
    QTest::keyClick(dlg.lineEdit(), Qt::Key_B);
    QVERIFY(dlg.okButton()->isEnabled());
    // Two characters were typed, so it takes two Backspaces to empty the text and disable OK
    // again.
    QTest::keyClick(dlg.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(dlg.lineEdit(), Qt::Key_Backspace);
    QVERIFY(!dlg.okButton()->isEnabled());

    // A validator keeps refused characters out, so they never enable OK.
    auto *digits = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{0,3}")), &dlg);
    // The dialog is the validator's parent, so the two are destroyed together.
    dlg.setValidator(digits);
    QTest::keyClick(dlg.lineEdit(), Qt::Key_Q);
    QVERIFY(!dlg.okButton()->isEnabled());
    QTest::keyClicks(dlg.lineEdit(), QStringLiteral("12345"));
    // The pattern allows at most three digits, so 4 and 5 are refused as they are typed.
    QCOMPARE(dlg.lineEdit()->text(), QStringLiteral("123"));

    dlg.setContentText(QStringLiteral("Name"));
    dlg.setTipText(QStringLiteral("At most 3 digits"));
    QVERIFY(!dlg.contentLabel()->isHidden());
    QVERIFY(!dlg.tipLabel()->isHidden());
    dlg.setTipText(QString());
    // An empty tip hides its label again, so no blank line remains.
    QVERIFY(dlg.tipLabel()->isHidden());
}

void TestEditBoxes::inputDialogAnswers()
{
    QWidget parent;
    parent.resize(800, 600);
    // The parent has to be shown, because isVisible() below is false for a child of a hidden
    // window.
    parent.show();
    KX::CustomInputDlg dlg(&parent);
    QSignalSpy ok(&dlg, &KX::CustomInputDlg::ok);
    QSignalSpy cancel(&dlg, &KX::CustomInputDlg::cancel);
    dlg.show();

    // Enter with an empty text presses the disabled OK: nothing.
    QTest::keyClick(dlg.lineEdit(), Qt::Key_Return);
    // OK is disabled while the text is empty, so Enter has nothing to trigger.
    QCOMPARE(ok.count(), 0);
    QTest::keyClicks(dlg.lineEdit(), QStringLiteral("Kim"));
    QTest::keyClick(dlg.lineEdit(), Qt::Key_Return);
    dlg.okButton()->click();
    // Enter and the OK button each send the text once.
    QCOMPARE(texts(ok), (QStringList{"Kim", "Kim"}));
    // Answering does not close the dialog; it and its mask stay up, and closing is left to the
    // receiver.
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.maskFrame()->isVisible());

    dlg.closeButton()->click();
    // The title bar's close button counts as cancel, and hides the mask together with the dialog.
    QCOMPARE(cancel.count(), 1);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.maskFrame()->isVisible());

    // A cancelled dialog is hidden, not destroyed, so the same object can be shown again and the
    // spies keep counting.
    dlg.show();
    dlg.cancelButton()->click();
    QCOMPARE(cancel.count(), 2);
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(TestEditBoxes)
#include "tst_editboxes.moc"
