/*
 * Checks how an input dialog behaves around the panel it hosts: which keystrokes the line edit
 * keeps, when the entered text is reported, and what becomes of the dialog on OK, Cancel and
 * close. The tests drive the panel's own buttons and line edit with synthetic input and watch the
 * signals through spies. Some use the panel alone, without a dialog. Each test builds its own
 * widgets, so nothing carries over to the next one. Deletion of a closed dialog is deferred, so
 * pending deletes have to be flushed before checking that the object is gone.
 */
#include "pcustominputdialog.h"
#include "pcustominputwidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Blanks and tabs are allowed only at the two ends, not between digits; the anchors make the whole
// text count.
const char *const kInviteCode = "^[ \t]*[0-9]{7}[ \t]*$";
const char *const kCourseNumber = "^[ \t]*[0-9]{22}[ \t]*$";

// Carries out pending deleteLater() calls for all objects, which is what the null receiver means.
// The tests do not return to an event loop, so without this a closed dialog would still exist when
// its pointer is checked.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

class TestInputDialog : public QObject
{
    Q_OBJECT
private slots:
    void patternShapesTyping_data();
    void patternShapesTyping();
    void okKeepsDialogOpen();
    void enterReportsOnce();
    void cancelClosesAndDeletes();
    void closingTheDialogClosesThePanel();
    void clearButtonAndUnderline();
    void tipWithAndWithoutIcon();
    void setTextLeavesNothingSelected();
    void placedAboveParentCentre();
};

void TestInputDialog::patternShapesTyping_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("seven digits") << kInviteCode << "1234567" << "1234567";
    QTest::newRow("an eighth digit refused") << kInviteCode << "12345678" << "1234567";
    QTest::newRow("letters refused") << kInviteCode << "12a3b" << "123";
    QTest::newRow("blanks around") << kInviteCode << " 1234567 " << " 1234567 ";
    // The blank comes after three digits, where the pattern has room only for another digit. It is
    // dropped and typing goes on, so seven digits remain.
    QTest::newRow("a blank inside refused") << kInviteCode << "123 4567" << "1234567";
    QTest::newRow("course number") << kCourseNumber << QString(23, QLatin1Char('9'))
                                   << QString(22, QLatin1Char('9'));
}

void TestInputDialog::patternShapesTyping()
{
    QFETCH(QString, pattern);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    auto *dlg = new PCustomInputDialog;
    dlg->setRegExp(pattern);
    QLineEdit *edit = dlg->inputWidget()->lineEdit();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
    // Only the characters that can still lead to a match get in; a partial code can still be
    // confirmed and the owner decides.
    QSignalSpy ok(dlg, &PCustomInputDialog::sigOK);
    dlg->inputWidget()->okButton()->click();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(ok.first().first().toString(), kept);
    delete dlg;
}

void TestInputDialog::okKeepsDialogOpen()
{
    QPointer<PCustomInputDialog> dlg = new PCustomInputDialog;
    dlg->setRegExp(kInviteCode);
    dlg->show();
    QSignalSpy ok(dlg.data(), &PCustomInputDialog::sigOK);
    QTest::keyClicks(dlg->inputWidget()->lineEdit(), QStringLiteral("123"));
    dlg->inputWidget()->okButton()->click();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(ok.first().first().toString(), QStringLiteral("123"));
    // Had OK scheduled a delete, this flush would carry it out and the guarded pointer would turn
    // null.
    flushDeletes();
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    dlg->close();
    flushDeletes();
    QVERIFY(dlg.isNull());
}

// Return and keypad Enter are different key codes. Counting after each press catches a single key
// press that is reported twice, say by the line edit and again by the default button.
void TestInputDialog::enterReportsOnce()
{
    QPointer<PCustomInputDialog> dlg = new PCustomInputDialog;
    dlg->show();
    QSignalSpy ok(dlg.data(), &PCustomInputDialog::sigOK);
    QLineEdit *edit = dlg->inputWidget()->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("folder"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(ok.count(), 1);
    QTest::keyClick(edit, Qt::Key_Enter);
    QCOMPARE(ok.count(), 2);
    QVERIFY(dlg->isVisible());
    delete dlg;
}

void TestInputDialog::cancelClosesAndDeletes()
{
    QPointer<PCustomInputDialog> dlg = new PCustomInputDialog;
    dlg->show();
    QSignalSpy ok(dlg.data(), &PCustomInputDialog::sigOK);
    dlg->inputWidget()->cancelButton()->click();
    QVERIFY(!dlg->isVisible());
    flushDeletes();
    QVERIFY(dlg.isNull());
    // The spy keeps its own record, so it can be read after the dialog is gone.
    QCOMPARE(ok.count(), 0);
}

void TestInputDialog::closingTheDialogClosesThePanel()
{
    QPointer<PCustomInputDialog> dlg = new PCustomInputDialog;
    dlg->show();
    PCustomInputWidget *panel = dlg->inputWidget();
    QVERIFY(panel->isVisible());
    QSignalSpy closed(dlg.data(), &PUDialog::sigClosed);
    dlg->close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dlg->isVisible());
    flushDeletes();
    QVERIFY(dlg.isNull());
}

void TestInputDialog::clearButtonAndUnderline()
{
    PCustomInputWidget panel;
    QCOMPARE(panel.clearButton()->objectName(), QStringLiteral("PLoginEditClearBtn"));
    QCOMPARE(panel.clearButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(panel.okButton()->objectName(), QStringLiteral("CommonBtn1"));
    QCOMPARE(panel.cancelButton()->objectName(), QStringLiteral("CommonBtn2"));
    QCOMPARE(panel.lineEdit()->objectName(), QStringLiteral("lineEditInputWidget"));
    QCOMPARE(panel.underline()->objectName(), QStringLiteral("PLabelSpliter"));
    QCOMPARE(panel.underline()->styleSheet(), QStringLiteral("border: 1px solid #CCCCCC;"));
    QVERIFY(panel.okButton()->isDefault());
    // The panel is not shown in this test, so isVisible() would be false for every child;
    // isHidden() tells whether the icon itself was hidden.
    QVERIFY(panel.errorIcon()->isHidden());

    QTest::keyClicks(panel.lineEdit(), QStringLiteral("name"));
    QCOMPARE(panel.underline()->styleSheet(), QStringLiteral("border: 1px solid #03B5AD;"));
    panel.clearButton()->click();
    QVERIFY(panel.lineEdit()->text().isEmpty());
    // The accent stays: nothing returns the underline to grey.
    QCOMPARE(panel.underline()->styleSheet(), QStringLiteral("border: 1px solid #03B5AD;"));
}

void TestInputDialog::tipWithAndWithoutIcon()
{
    PCustomInputWidget panel;
    panel.setTipText(QStringLiteral("输入邀请码进入会议"), true);
    QVERIFY(!panel.errorIcon()->isHidden());
    QCOMPARE(panel.tipLabel()->text(), QStringLiteral("输入邀请码进入会议"));
    panel.setTipText(QString(), false);
    QVERIFY(panel.errorIcon()->isHidden());
    QVERIFY(panel.tipLabel()->text().isEmpty());
}

void TestInputDialog::setTextLeavesNothingSelected()
{
    PCustomInputWidget panel;
    QSignalSpy closeSpy(&panel, &PCustomInputWidget::sigClose);
    panel.setText(QStringLiteral("Notes"));
    QCOMPARE(panel.lineEdit()->text(), QStringLiteral("Notes"));
    // The cursor sits after the fifth character with no selection, so the next key appends instead
    // of replacing the name.
    QCOMPARE(panel.lineEdit()->cursorPosition(), 5);
    QVERIFY(!panel.lineEdit()->hasSelectedText());
    panel.setLabelText(QStringLiteral("New folder"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("labelTitle"))->text(), QStringLiteral("New folder"));
    panel.cancelButton()->click();
    QCOMPARE(closeSpy.count(), 1);
}

void TestInputDialog::placedAboveParentCentre()
{
    QWidget parent;
    parent.setGeometry(100, 50, 1000, 700);
    auto *dlg = new PCustomInputDialog(&parent);
    dlg->setFixedSize(358, 246);
    dlg->centerToParent();
    // Centred, the offsets would be (1000 - 358) / 2 = 321 and (700 - 246) / 2 = 227; the expected
    // 187 is 40 pixels higher. The dialog's position is in screen coordinates, hence
    // mapToGlobal().
    QCOMPARE(dlg->pos(), parent.mapToGlobal(QPoint(321, 187)));

    // Without a parent there is nothing to centre on, and the position stays.
    PCustomInputDialog orphan;
    orphan.move(7, 9);
    orphan.centerToParent();
    QCOMPARE(orphan.pos(), QPoint(7, 9));
}

QTEST_MAIN(TestInputDialog)
#include "tst_inputdialog.moc"
