/*
 * Drives the message box opened by KX::ShowCustomMsgBox and the mask frame that lies between a
 * popup and its parent. A box opens as a direct child of the parent and the call returns at once,
 * so a test finds the box among the children, clicks or types, and reads the answer from the
 * callbacks. An answered box is hidden first and deleted later, which is why tests flush the
 * deferred deletes before they check that it is gone. The last tests use the mask through its
 * dialog and panel classes directly, without a message box.
 */
#include "custommsgbox.h"
#include "klocale.h"
#include "masklayerdlg.h"
#include "masklayerwidget.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {
// Lists the boxes in the order of the parent's child list. A box that was answered but not yet
// deleted is still in it, so flush first when the count matters.
QList<KX::CustomMsgBox *> boxesOf(QWidget *parent)
{
    return parent->findChildren<KX::CustomMsgBox *>(QString(), Qt::FindDirectChildrenOnly);
}

// Counts masks that are on screen, not masks that exist. isVisible() is false for every child of a
// hidden parent, so the count only means something because init() shows the parent.
int visibleMasks(QWidget *parent)
{
    int n = 0;
    for (QFrame *f : parent->findChildren<QFrame *>(QStringLiteral("MaskLayerFrame"), Qt::FindDirectChildrenOnly))
        n += f->isVisible() ? 1 : 0;
    return n;
}

// Deferred deletes normally run when control is back in the event loop, which does not happen
// inside a test function. The null receiver sends them for all objects at once.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

// init() and cleanup() run around every test function and every data row, so no box or mask is
// carried from one row to the next.
class TestMsgBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonRow_data();
    void buttonRow();
    void enterPressesDefault_data();
    void enterPressesDefault();
    void escapeAndSpaceDoNothing();
    void emptyCallbacksJustClose();
    void masksFollowTheBoxes();
    void callbackMayAskAgain();
    void customTextsAndNames();
    void longTextDoesNotGrowBox();
    void maskWidgetCoversParentUnderPanel();
    void maskGeometryIgnoresEmptyRect_data();
    void maskGeometryIgnoresEmptyRect();
    void maskDisabledLeavesParentAlone();

private:
    // Created in init() and deleted in cleanup(); valid only between the two.
    QWidget *m_parent = nullptr;
};

// Must come before the first box: buttonRow expects the captions 确定 and 取消 without passing any
// texts.
void TestMsgBox::initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

void TestMsgBox::init()
{
    m_parent = new QWidget;
    // maskWidgetCoversParentUnderPanel computes its expected mask from these numbers.
    m_parent->resize(800, 600);
    m_parent->show();
}

void TestMsgBox::cleanup()
{
    // Runs after a failed test as well. Boxes and masks still open go with the parent as its
    // children; the flush then handles whatever else is waiting for deletion.
    delete m_parent;
    flushDeletes();
}

void TestMsgBox::buttonRow_data()
{
    // A set of bits: 1 shows OK, 2 shows Cancel, and 3 is both together.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("okShown");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("ok only") << 1 << true << false;
    QTest::newRow("cancel only") << 2 << false << true;
    QTest::newRow("both") << 3 << true << true;
}

void TestMsgBox::buttonRow()
{
    QFETCH(int, buttons);
    QFETCH(bool, okShown);
    QFETCH(bool, cancelShown);
    KX::ShowCustomMsgBox(m_parent, QStringLiteral("提示"), QStringLiteral("text"), {}, {}, buttons);
    QCOMPARE(boxesOf(m_parent).size(), 1);
    KX::CustomMsgBox *box = boxesOf(m_parent).first();
    QVERIFY(box->isVisible());
    QCOMPARE(box->size(), QSize(430, 210));
    QCOMPARE(box->text(), QStringLiteral("text"));
    QCOMPARE(box->okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(box->cancelButton()->text(), QStringLiteral("取消"));
    QCOMPARE(box->okButton()->objectName(), QStringLiteral("CommonBtn1"));
    QCOMPARE(box->cancelButton()->objectName(), QStringLiteral("CommonBtn2"));
    QCOMPARE(box->okButton()->isVisible(), okShown);
    QCOMPARE(box->cancelButton()->isVisible(), cancelShown);
    QCOMPARE(box->okButton()->size(), QSize(98, 28));
    QWidget *row = box->okButton()->parentWidget();
    if (okShown && cancelShown) {
        // QRect::right() is x + width - 1, hence the extra 1. With OK at x 100 and 98 wide,
        // right() is 197, and Cancel at 228 leaves 228 - 197 - 1 = 30.
        QCOMPARE(box->cancelButton()->x() - box->okButton()->geometry().right() - 1, 30);
        QCOMPARE(box->okButton()->y(), box->cancelButton()->y());
    } else {
        QPushButton *only = okShown ? box->okButton() : box->cancelButton();
        // One pixel of tolerance for integer halves: a 98 px button in a 98 px row has its centre
        // at 97 / 2 = 48, while the row's half is 49.
        QVERIFY(qAbs(only->geometry().center().x() - row->width() / 2) <= 1);
    }
    // At least 20 px below the buttons; the fixed box leaves a little slack around the rows.
    QPushButton *any = okShown ? box->okButton() : box->cancelButton();
    QVERIFY(row->height() - any->geometry().bottom() - 1 >= 20);
    QVERIFY(any->y() >= box->contentLabel()->geometry().bottom());
}

// Key_Return is the main key and Key_Enter the one on the keypad; both have to press the default
// button. The last row moves the default to Cancel, so the key must follow the default and not
// simply mean OK.
void TestMsgBox::enterPressesDefault_data()
{
    QTest::addColumn<bool>("defaultCancel");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");
    QTest::newRow("return, ok default") << false << int(Qt::Key_Return) << "ok";
    QTest::newRow("enter, ok default") << false << int(Qt::Key_Enter) << "ok";
    QTest::newRow("return, cancel default") << true << int(Qt::Key_Return) << "cancel";
}

void TestMsgBox::enterPressesDefault()
{
    QFETCH(bool, defaultCancel);
    QFETCH(int, key);
    QFETCH(QString, answer);
    QStringList answers;
    // The empty strings and the empty rectangle only fill the places before defaultCancel, the
    // last argument.
    KX::ShowCustomMsgBox(
        m_parent, QStringLiteral("提示"), QStringLiteral("Leave?"), [&] { answers << "ok"; },
        [&] { answers << "cancel"; }, 3, QString(), QString(), QRect(), QString(), QString(),
        defaultCancel);
    // The box is destroyed during the test. QPointer turns null by itself then, where a plain
    // pointer would dangle and could not be checked.
    QPointer<KX::CustomMsgBox> box = boxesOf(m_parent).first();
    QCOMPARE(box->cancelButton()->isDefault(), defaultCancel);
    QCOMPARE(box->okButton()->isDefault(), !defaultCancel);
    QTest::keyClick(box.data(), Qt::Key(key));
    // The answer comes after the box is hidden, and the box goes on the next loop turn.
    QCOMPARE(answers, QStringList{answer});
    // The box may still be used here, since its deletion waits for flushDeletes().
    QVERIFY(!box->isVisible());
    QCOMPARE(visibleMasks(m_parent), 0);
    flushDeletes();
    QVERIFY(box.isNull());
}

// A plain QDialog rejects on Escape and a focused push button is clicked by Space; this box must
// do neither. Both callbacks raise the same counter, so an answer of either kind would show.
void TestMsgBox::escapeAndSpaceDoNothing()
{
    int calls = 0;
    KX::ShowCustomMsgBox(m_parent, QStringLiteral("提示"), QStringLiteral("text"), [&] { ++calls; },
                         [&] { ++calls; });
    KX::CustomMsgBox *box = boxesOf(m_parent).first();
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::keyClick(box, Qt::Key_Space);
    // Keys typed while a button would hold the focus reach the box too: the buttons take none.
    QCOMPARE(box->okButton()->focusPolicy(), Qt::NoFocus);
    QVERIFY(box->isVisible());
    QCOMPARE(calls, 0);
    // Proves that the counter is connected, so that the zero above means silence and not a lost
    // callback.
    box->cancelButton()->click();
    QCOMPARE(calls, 1);
}

void TestMsgBox::emptyCallbacksJustClose()
{
    // Both callbacks are empty and have nothing to call, so a click must only close the box.
    KX::ShowCustomMsgBox(m_parent, QString(), QStringLiteral("text"), {}, {});
    QPointer<KX::CustomMsgBox> box = boxesOf(m_parent).first();
    box->okButton()->click();
    QVERIFY(!box->isVisible());
    flushDeletes();
    QVERIFY(box.isNull());
    // The mask went with it.
    QVERIFY(m_parent->findChildren<QFrame *>(QStringLiteral("MaskLayerFrame")).isEmpty());
}

// Every box brings its own mask, and closing a box hides only that one: two boxes give two visible
// masks, then one, then none.
void TestMsgBox::masksFollowTheBoxes()
{
    KX::ShowCustomMsgBox(m_parent, QString(), QStringLiteral("one"), {}, {});
    QCOMPARE(visibleMasks(m_parent), 1);
    QFrame *mask = m_parent->findChild<QFrame *>(QStringLiteral("MaskLayerFrame"));
    // The parent has no layout here, so there are no margins and the mask takes its whole
    // rectangle.
    QCOMPARE(mask->geometry(), m_parent->rect());
    KX::ShowCustomMsgBox(m_parent, QString(), QStringLiteral("two"), {}, {});
    QCOMPARE(visibleMasks(m_parent), 2);
    boxesOf(m_parent).last()->okButton()->click();
    QCOMPARE(visibleMasks(m_parent), 1);
    // Nothing was flushed since the other box closed, so that one may still be listed; first() is
    // the box that is still open.
    boxesOf(m_parent).first()->cancelButton()->click();
    QCOMPARE(visibleMasks(m_parent), 0);
}

// The callback opens a new box while the first is still being closed. The new box and its mask
// must outlive the deletion of the first.
void TestMsgBox::callbackMayAskAgain()
{
    bool secondAnswered = false;
    KX::ShowCustomMsgBox(m_parent, QString(), QStringLiteral("first"), [&] {
        KX::ShowCustomMsgBox(m_parent, QString(), QStringLiteral("second"),
                             [&] { secondAnswered = true; }, {}, 1);
    }, {});
    boxesOf(m_parent).first()->okButton()->click();
    // Removes the first box, which would otherwise still be counted as a child next to the second.
    flushDeletes();
    QCOMPARE(boxesOf(m_parent).size(), 1);
    KX::CustomMsgBox *second = boxesOf(m_parent).first();
    QCOMPARE(second->text(), QStringLiteral("second"));
    QVERIFY(second->isVisible());
    QCOMPARE(visibleMasks(m_parent), 1);
    second->okButton()->click();
    QVERIFY(secondAnswered);
}

void TestMsgBox::customTextsAndNames()
{
    // The order is OK text, Cancel text, rectangle, OK name, Cancel name. The two names are the
    // defaults seen in buttonRow exchanged, so a box that ignored them would fail.
    KX::ShowCustomMsgBox(m_parent, QStringLiteral("T"), QStringLiteral("x"), {}, {}, 3,
                         QStringLiteral("Leave"), QStringLiteral("Stay"), QRect(),
                         QStringLiteral("CommonBtn2"), QStringLiteral("CommonBtn1"));
    KX::CustomMsgBox *box = boxesOf(m_parent).first();
    QCOMPARE(box->okButton()->text(), QStringLiteral("Leave"));
    QCOMPARE(box->cancelButton()->text(), QStringLiteral("Stay"));
    QCOMPARE(box->okButton()->objectName(), QStringLiteral("CommonBtn2"));
    QCOMPARE(box->cancelButton()->objectName(), QStringLiteral("CommonBtn1"));
    QCOMPARE(box->objectName(), QStringLiteral("CustomMsgBox"));
}

void TestMsgBox::longTextDoesNotGrowBox()
{
    // 400 letters without a blank give word wrap no place to break, the case most likely to push a
    // label and its box wider.
    KX::ShowCustomMsgBox(m_parent, QString(), QString(400, QLatin1Char('w')), {}, {});
    KX::CustomMsgBox *box = boxesOf(m_parent).first();
    QVERIFY(box->contentLabel()->wordWrap());
    QCOMPARE(box->contentLabel()->size(), QSize(420, 100));
    QCOMPARE(box->size(), QSize(430, 210));
}

void TestMsgBox::maskWidgetCoversParentUnderPanel()
{
    auto *layout = new QVBoxLayout(m_parent);
    layout->setContentsMargins(10, 20, 30, 40);
    auto *button = new QPushButton(QStringLiteral("under"), m_parent);
    layout->addWidget(button);
    auto *panel = new KX::MaskLayerWidget(m_parent);
    panel->setGeometry(100, 100, 200, 100);
    QFrame *mask = panel->maskFrame();
    // The mask keeps inside the layout's margins of 10, 20, 30 and 40: it starts at (10, 20), is
    // 800 - 10 - 30 = 760 wide and 600 - 20 - 40 = 540 high.
    QCOMPARE(mask->geometry(), QRect(10, 20, 800 - 40, 600 - 60));
    QVERIFY(!mask->isVisible());
    panel->show();
    QVERIFY(mask->isVisible());
    // The mask lies over the parent's widgets and under the panel.
    QCOMPARE(m_parent->childAt(400, 500), mask);
    // This point is inside both the panel (100 to 299 across, 100 to 199 down) and the mask, so it
    // tells which of them is on top.
    QCOMPARE(m_parent->childAt(150, 150), panel);
    panel->hide();
    QVERIFY(!mask->isVisible());
    // The mask is not a child of the panel, as it reaches beyond it, so Qt's parent ownership does
    // not remove it here; the panel has to.
    delete panel;
    QVERIFY(m_parent->findChildren<QFrame *>(QStringLiteral("MaskLayerFrame")).isEmpty());
}

void TestMsgBox::maskGeometryIgnoresEmptyRect_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("dialog") << true;
    QTest::newRow("panel") << false;
}

// The dialog and the panel share one mask: an empty rectangle leaves it where it was.
void TestMsgBox::maskGeometryIgnoresEmptyRect()
{
    QFETCH(bool, dialog);
    // Deletes the popup when the function ends. It leaves the parent's child list at that moment,
    // so cleanup() does not delete it again.
    QScopedPointer<QWidget> popup;
    std::function<void(const QRect &)> setRect;
    QFrame *mask = nullptr;
    if (dialog) {
        auto *dlg = new KX::MaskLayerDlg(m_parent);
        popup.reset(dlg);
        setRect = [dlg](const QRect &r) { dlg->setMaskGeometry(r); };
        mask = dlg->maskFrame();
    } else {
        auto *panel = new KX::MaskLayerWidget(m_parent);
        popup.reset(panel);
        setRect = [panel](const QRect &r) { panel->setMaskGeometry(r); };
        mask = panel->maskFrame();
    }
    setRect(QRect(5, 6, 100, 80));
    QCOMPARE(mask->geometry(), QRect(5, 6, 100, 80));
    setRect(QRect());
    // Width 0 makes this rectangle empty although its height is 50, so testing for a default QRect
    // alone would not be enough.
    setRect(QRect(0, 0, 0, 50));
    QCOMPARE(mask->geometry(), QRect(5, 6, 100, 80));
}

void TestMsgBox::maskDisabledLeavesParentAlone()
{
    KX::MaskLayerDlg dlg(m_parent);
    dlg.setMaskEnabled(false);
    dlg.show();
    QVERIFY(!dlg.maskFrame()->isVisible());
    dlg.hide();
    // Switched while the dialog is hidden, so the next show() has to bring the mask up again.
    dlg.setMaskEnabled(true);
    dlg.show();
    QVERIFY(dlg.maskFrame()->isVisible());

    QWidget other;
    other.resize(300, 200);
    dlg.setParentWidget(&other);
    QCOMPARE(dlg.maskFrame()->parentWidget(), &other);
    QCOMPARE(dlg.maskFrame()->size(), QSize(300, 200));
    // QWidget::setParent() without flags turns a window into an embedded child; the dialog must
    // stay a window after the move.
    QVERIFY(dlg.isWindow());
    // other is declared after dlg and is therefore destroyed first. If dlg were still its child,
    // other would delete an object that lives on the stack.
    dlg.setParentWidget(nullptr);
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
