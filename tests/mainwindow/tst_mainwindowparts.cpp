// The main window's size rule, the nick-name rule, the avatar cache names and the cache size
// text, without a service.
#include "avatarcachename.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "nicknamevalidator.h"
#include "nicksettingdialog.h"
#include "ppathmanager.h"
#include "psystemsettingwidget.h"
#include "temphome.h"
#include "toastwidget.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace KX;

// Checks the plain helpers behind the main window one at a time: sizing, nick names, avatar names
// and size text, plus the nick dialog that puts the nick rule to use. QtTest calls initTestCase
// once, then the slots in the order they are declared. A slot with a _data partner runs once for
// each row that partner adds, fetching the columns by name, so column names and QFETCH names must
// match. Most cases pass their inputs as arguments, while scalingStaticsOff goes through a static
// switch.
class TestMainWindowParts : public QObject
{
    Q_OBJECT
private slots:
    // The locale table is loaded before any widget exists, because the dialog tests compare the
    // Chinese placeholder, button and toast texts.
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void scaling_data()
    {
        QTest::addColumn<bool>("enabled");
        // QtTest checks each streamed value against its column's type at run time, so the factors
        // need the f suffix; a double would abort the row.
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("nav");
        QTest::addColumn<int>("limit100");
        QTest::addColumn<bool>("fits");
        const QSize design(1060, 680);
        QTest::newRow("off, factor 1.5") << false << 1.5f << design << 160 << 100 << true;
        // Twice the design size is 2120x1360, larger than the 1920x1040 screen on both axes, so
        // fits is false although the switch is off.
        QTest::newRow("off, factor 2") << false << 2.0f << design << 160 << 100 << false;
        QTest::newRow("on, factor 1") << true << 1.0f << design << 160 << 100 << true;
        // 1060 and 680 times 1.5 give 1590x1020, just inside the screen, so the window, the bar
        // (160 to 240) and the limit (100 to 150) all take the full factor.
        QTest::newRow("on, factor 1.5") << true << 1.5f << QSize(1590, 1020) << 240 << 150 << true;
        // The window stops at the screen's size, yet the bar still doubles to 320, as navWidthFor
        // is given no screen. The limit of 152 agrees with the tighter of the two ratios: 1040 /
        // 680 is about 1.529, so 100 becomes 152.9 and loses its fraction.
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
        // The switch is static and the getters below take no enabled argument, so it has to be set
        // before they are asked.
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

    // The rows fit a weight of 2 for an ideograph and 1 for a letter, with 12 as the highest sum
    // allowed: five ideographs and three letters make 13 and fail.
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
        // A single character is far below the weight limit, so this row can fail only on the
        // character range, one step past its end.
        QTest::newRow("an ideograph beyond U+9FA5") << QString(QChar(0x9FA6)) << false;
        QTest::newRow("a full-width letter") << QStringLiteral("Ａb") << false;
    }
    void nickRule()
    {
        QFETCH(QString, nick);
        QFETCH(bool, valid);
        NickNameValidator validator;
        int pos = 0;
        // The expected state is Invalid rather than Intermediate: a QLineEdit keeps Intermediate
        // text but drops a keystroke that gives Invalid.
        QCOMPARE(validator.validate(nick, pos), valid ? QValidator::Acceptable : QValidator::Invalid);
        QCOMPARE(NickNameValidator::isValidNickName(nick, false), valid);
    }

    // The validator has to accept empty text, or a user could not clear the field. isValidNickName
    // leaves that choice to its second argument, and the empty row of dialogOk expects OK to
    // refuse it.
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
        // Keys arrive one by one and each is judged on the text it would produce. "ab1" is refused
        // and leaves "ab", then "c" is added to that, so the digits, space and underscore vanish
        // without stopping the typing.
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
        // A QPointer turns null when the dialog is destroyed, which lets the accepted case detect
        // that the dialog has gone without touching a dangling pointer.
        QPointer<NickSettingDialog> dialog = new NickSettingDialog(&parent);
        dialog->show();
        // setNickName bypasses the validator, as a stored name may break the rule.
        dialog->setNickName(text);
        // The selection equals the whole text, so the first key a user types replaces the stored
        // name.
        QCOMPARE(dialog->lineEdit()->selectedText(), text);
        // The spy has to be connected before the click, since it records only later signals.
        QSignalSpy ok(dialog.data(), &NickSettingDialog::ok);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (accepted) {
            QCOMPARE(ok.size(), 1);
            QCOMPARE(ok.first().first().toString(), text);
            // Deletion on close is deferred to the event loop, so the check has to keep processing
            // events until the pointer clears.
            QTRY_VERIFY(dialog.isNull());
        } else {
            QCOMPARE(ok.size(), 0);
            QVERIFY(dialog && dialog->isVisible());
            // The toast is looked for among the dialog's own descendants, so it must be parented
            // inside the dialog to be found.
            const auto toasts = dialog->findChildren<ToastWidget *>();
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first()->text(), QStringLiteral("请输入符合条件的昵称"));
            delete dialog.data();
        }
    }

    // The dialog is never shown here, so these sizes and positions must already be set when the
    // constructor returns. The parent on the stack deletes it.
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

    // No URL names a file outside the cache folder; plain names and uploaded keys stay readable.
    void avatarCacheName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << "https://img.example/photos/avatar_ab12.png" << "avatar_ab12.png";
        // The name is taken after percent-decoding: the six encoded bytes are UTF-8 for two
        // characters.
        QTest::newRow("encoded plain name") << "https://img.example/p/%E5%A4%B4%E5%83%8F.jpg" << "头像.jpg";
        // Anything that is no plain file name is named by the digest of the whole URL.
        QTest::newRow("ends in a slash") << "https://img.example/photos/" << "d311d06916868a92486dd98cf8a0dd3e";
        QTest::newRow("no path") << "https://img.example" << "e30d76899a3706dbaed357e844bef7e9";
        QTest::newRow("dot dot") << "https://img.example/photos/.." << "ddc697b1fad9959ef30b80de081d002a";
        QTest::newRow("dot") << "https://img.example/photos/." << "e35be94697b6157127b26587af85e0dd";
        QTest::newRow("encoded slash") << "https://img.example/photos/%2F" << "e4bc5c33fdf8352cb1f47681942e1fbb";
        // Decoded, the last part reads ../../userdata.png and would climb two folders. The digest
        // replaces the stem, while the .png suffix is kept.
        QTest::newRow("encoded climb") << "https://img.example/p/..%2F..%2Fuserdata.png"
                                       << "37c81331ec51464a2c6ab5f00f726e0e.png";
        // A backslash separates folders on Windows, so it rules out a plain name just as a slash
        // does.
        QTest::newRow("encoded backslash") << "https://img.example/p/..%5Cx.jpg" << "d9a80456069b81ddd2c4aa53bf0a21db.jpg";
    }
    void avatarCacheName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        const QString got = KX::avatarCacheName(url);
        QCOMPARE(got, name);
        TempHome home;
        PPathManager paths;
        paths.setUserId(QStringLiteral("10001"));
        const QString path = paths.joinCachePath(got);
        // The joined path must lie directly in the cache folder; a name with a folder part, such
        // as a/b.png, would give a different parent and fail.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(paths.getCachePath()).absoluteFilePath());
    }

    void avatarSettingName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        QTest::newRow("uploaded key") << "/c/cache/avatar_5f3a.png" << "5f3a";
        // The key runs from the marker to the last dot, so a.b.jpg gives a.b and not a.
        QTest::newRow("key with dots before the suffix") << "/c/cache/avatar_a.b.jpg" << "a.b";
        QTest::newRow("no marker: base name") << "/c/cache/face.png" << "face";
        QTest::newRow("marker, nothing before the dot") << "/c/cache/avatar_.png" << "";
    }
    void avatarSettingName()
    {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QCOMPARE(KX::avatarSettingName(path), stored);
    }

    void cacheSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("negative") << qint64(-5) << "0.0B";
        // A unit is left only above 1024 of it: 1025 bytes is the first size shown in KB, and
        // 1048576 bytes is still 1024.0KB.
        QTest::newRow("1024") << qint64(1024) << "0.0B";
        QTest::newRow("1025") << qint64(1025) << "1.0KB";
        QTest::newRow("1536") << qint64(1536) << "1.5KB";
        QTest::newRow("1048576") << qint64(1048576) << "1024.0KB";
        // 1049600 is 1025 * 1024, the first whole KB count past the limit; divided down it is
        // about 1.001, shown as 1.0MB.
        QTest::newRow("1049600") << qint64(1049600) << "1.0MB";
        QTest::newRow("1572864") << qint64(1572864) << "1.5MB";
        QTest::newRow("1024 MB") << qint64(1024) * 1024 * 1024 << "1024.0MB";
        QTest::newRow("1025 MB") << qint64(1025) * 1024 * 1024 << "1.0GB";
        // GB is the largest unit, so 5 * 1024 gives 5120.0GB. The leading qint64 makes the whole
        // product 64-bit; in int it would overflow.
        QTest::newRow("five terabytes") << qint64(5) * 1024 * 1024 * 1024 * 1024 << "5120.0GB";
    }
    void cacheSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(PSystemSettingWidget::formatSize(bytes), shown);
    }
};

// Supplies main with a QApplication, which the widget tests need before they create a line edit or
// dialog.
QTEST_MAIN(TestMainWindowParts)
#include "tst_mainwindowparts.moc"
