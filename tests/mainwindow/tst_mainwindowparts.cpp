// The main window's size rule and the nick-name rule, without a service.
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "nicknamevalidator.h"
#include "nicksettingdialog.h"
#include "toastwidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace KX;

class TestMainWindowParts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void scaling_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("nav");
        QTest::addColumn<int>("limit100");
        QTest::addColumn<bool>("fits");
        const QSize design(1060, 680);
        QTest::newRow("off, factor 1.5") << false << 1.5f << design << 160 << 100 << true;
        QTest::newRow("off, factor 2") << false << 2.0f << design << 160 << 100 << false;
        QTest::newRow("on, factor 1") << true << 1.0f << design << 160 << 100 << true;
        QTest::newRow("on, factor 1.5") << true << 1.5f << QSize(1590, 1020) << 240 << 150 << true;
        QTest::newRow("on, factor 2 clamped to the screen") << true << 2.0f << QSize(1920, 1040) << 320 << 152 << false;
    }
    void scaling()
    {
        QFETCH(bool, enabled);
        QFETCH(float, factor);
        QFETCH(QSize, window);
        QFETCH(int, nav);
        QFETCH(int, limit100);
        QFETCH(bool, fits);
        const QSize screen(1920, 1040);
        QCOMPARE(MainWindowScalingSupport::mainWindowSizeFor(enabled, factor, screen), window);
        QCOMPARE(MainWindowScalingSupport::navWidthFor(enabled, factor), nav);
        QCOMPARE(MainWindowScalingSupport::limitToScreenFor(enabled, factor, screen, 100), limit100);
        // The fit is asked before the switch is turned on, so it ignores the switch.
        QCOMPARE(MainWindowScalingSupport::scaledSizeFits(factor, screen), fits);
    }

    // Off, the static functions give the design values whatever the screen; the factor is read once.
    void scalingStaticsOff()
    {
        MainWindowScalingSupport::setEnabled(false);
        QCOMPARE(MainWindowScalingSupport::mainWindowSize(), QSize(1060, 680));
        QCOMPARE(MainWindowScalingSupport::navWidth(), 160);
        QCOMPARE(MainWindowScalingSupport::limitToScreen(77), 77);
        QCOMPARE(MainWindowScalingSupport::titleBarHeight(), 64);
        QCOMPARE(MainWindowScalingSupport::courseInfoBoxWidth(), 410);
        const float first = MainWindowScalingSupport::scalingFactor();
        QVERIFY(first > 0.0f);
        QCOMPARE(MainWindowScalingSupport::scalingFactor(), first);
    }

    void nickRule_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two ideographs, three letters: weight 7") << QStringLiteral("小明Tom") << true;
        QTest::newRow("six ideographs: weight 12") << QStringLiteral("一二三四五六") << true;
        QTest::newRow("twelve letters") << QStringLiteral("abcdefghijkL") << true;
        QTest::newRow("seven ideographs: weight 14") << QStringLiteral("一二三四五六七") << false;
        QTest::newRow("thirteen letters") << QStringLiteral("abcdefghijklm") << false;
        QTest::newRow("five ideographs and three letters: weight 13") << QStringLiteral("一二三四五abc") << false;
        QTest::newRow("a digit") << QStringLiteral("Tom1") << false;
        QTest::newRow("a space") << QStringLiteral("To m") << false;
        QTest::newRow("an underscore") << QStringLiteral("To_m") << false;
        QTest::newRow("an ideograph beyond U+9FA5") << QString(QChar(0x9FA6)) << false;
        QTest::newRow("a full-width letter") << QStringLiteral("Ａb") << false;
    }
    void nickRule()
    {
        QFETCH(QString, nick);
        QFETCH(bool, valid);
        NickNameValidator validator;
        int pos = 0;
        QCOMPARE(validator.validate(nick, pos), valid ? QValidator::Acceptable : QValidator::Invalid);
        QCOMPARE(NickNameValidator::isValidNickName(nick, false), valid);
    }

    void emptyNick()
    {
        NickNameValidator validator;
        QString empty;
        int pos = 0;
        QCOMPARE(validator.validate(empty, pos), QValidator::Acceptable);
        QVERIFY(NickNameValidator::isValidNickName(QString(), true));
        QVERIFY(!NickNameValidator::isValidNickName(QString(), false));
    }

    void lineEditRefusesADigit()
    {
        QLineEdit edit;
        NickNameValidator validator;
        edit.setValidator(&validator);
        QTest::keyClicks(&edit, QStringLiteral("ab1c 2_d"));
        QCOMPARE(edit.text(), QStringLiteral("abcd"));
    }

    void dialogOk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("breaks the rule") << QStringLiteral("一二三四五六七") << false;
        QTest::newRow("keeps the rule") << QStringLiteral("小明") << true;
    }
    void dialogOk()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QWidget parent;
        parent.resize(600, 400);
        parent.show();
        QPointer<NickSettingDialog> dialog = new NickSettingDialog(&parent);
        dialog->show();
        // setNickName bypasses the validator, as a stored name may break the rule.
        dialog->setNickName(text);
        QCOMPARE(dialog->lineEdit()->selectedText(), text);
        QSignalSpy ok(dialog.data(), &NickSettingDialog::ok);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (accepted) {
            QCOMPARE(ok.size(), 1);
            QCOMPARE(ok.first().first().toString(), text);
            QTRY_VERIFY(dialog.isNull());
        } else {
            QCOMPARE(ok.size(), 0);
            QVERIFY(dialog && dialog->isVisible());
            const auto toasts = dialog->findChildren<ToastWidget *>();
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first()->text(), QStringLiteral("请输入符合条件的昵称"));
            delete dialog.data();
        }
    }

    void dialogLayout()
    {
        QWidget parent;
        auto *dialog = new NickSettingDialog(&parent);
        QCOMPARE(dialog->size(), QSize(300, 196));
        QCOMPARE(dialog->lineEdit()->objectName(), QStringLiteral("NickSettingDialogLineEdit"));
        QCOMPARE(dialog->lineEdit()->geometry(), QRect(37, 55, 227, 30));
        QCOMPARE(dialog->lineEdit()->placeholderText(), QStringLiteral("请输入你的昵称"));
        QCOMPARE(dialog->okButton()->geometry(), QRect(155, 148, 108, 28));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("取消"));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }
};

QTEST_MAIN(TestMainWindowParts)
#include "tst_mainwindowparts.moc"
