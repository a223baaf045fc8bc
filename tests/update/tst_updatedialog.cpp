// The update dialog: its pages, progress and notes, and the checked hand-over of an installer
// from the demo service, also as the start-up step runs it.
#include "demoserviceprocess.h"
#include "fileutility.h"
#include "puengine.h"
#include "klocale.h"
#include "ppathmanager.h"
#include "pupdatedialog.h"
#include "pupdatemanger.h"
#include "pupdatestep.h"
#include "servicetrust.h"
#include "temphome.h"
#include "updatefixture.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Combined with a file's permissions by a bitwise and, this must give nothing: the file is then
// open to its owner alone.
const QFile::Permissions kGroupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;

// Finds a button by its translated caption, so the locale must be loaded first. Hidden buttons are
// found as well, and the result is null when no caption matches.
PUButton *buttonWithText(QWidget *dialog, const QString &textId)
{
    const QString text = KX::Locale::GetInstance().GetStringFromID(textId);
    for (PUButton *b : dialog->findChildren<PUButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Builds a record without asking the service. The other fields stay at their defaults, so it suits
// tests that do not download.
PUpdateManger::UpdateInfo infoWith(const QString &version, const QString &content, int type = 0)
{
    PUpdateManger::UpdateInfo info;
    info.rspUpGradeInfo.version = version;
    info.rspUpGradeInfo.content = content;
    info.rspUpGradeInfo.upgrade_type = type;
    return info;
}

// Acts on the update dialog once it is shown, from inside the event loop that waits for it.
// The poll ends with the returned object.
std::unique_ptr<QTimer> whenDialogShown(const std::function<void(PUpdateDialog *)> &act)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(20);
    // A plain pointer for the lambda, since the owning pointer moves to the caller.
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<PUpdateDialog *>(w);
            if (dialog && dialog->isVisible()) {
                // Stopped before act runs, because act may let the event loop turn and the poll
                // would then act on the same dialog twice.
                timer->stop();
                act(dialog);
                return;
            }
        }
    });
    poll->start();
    return poll;
}
} // namespace

// The demo service is shared by all tests, while init() gives each test and data row a home of its
// own.
class TestUpdateDialog : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    std::unique_ptr<TempHome> m_home;

    // Written in the demo's folder and not in the home, so a new home does not clear it; init()
    // removes it by hand.
    QString runRecord() const { return m_demo.folder() + QStringLiteral("/installer-ran.log"); }
    // Asked for at every call and not stored, as init() changes the home between rows.
    QString updateFolder() const { return PPathManager::getInstance()->getAppCachePath() + QStringLiteral("/update"); }
    // Lists plain files only. The result is also empty when the folder does not exist.
    QStringList updateFiles() const { return QDir(updateFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // Places the offer and fetches it through a real check. If either step fails the record comes
    // back empty, and an empty version is not newer, so the caller's needUpdate() check stops the
    // test.
    PUpdateManger::UpdateInfo offered(const QJsonObject &request)
    {
        PUpdateManger::UpdateInfo info;
        if (UpdateFixture::setOffer(m_demo, request).isEmpty() || !UpdateFixture::check(&info))
            return {};
        return info;
    }
    void screenshot(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // QVERIFY returns from this helper only: the test is marked as failed, but its remaining
        // steps still run.
        QVERIFY(w->grab().save(QStringLiteral(SCREENSHOT_DIR "/") + name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(KX::InstallServiceTrust());
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // The program's own style sheets, as the start applies them, so the pictures show its looks.
        qApp->setStyleSheet(QString::fromUtf8(KX::FileUtility::ReadFiles(
            {QStringLiteral(":/skin.css"), PUEngine::getSkinPath(QStringLiteral(":/style/skin.css")),
             QStringLiteral(":/widgetkit.css"), PUEngine::getSkinPath(QStringLiteral(":/all.css"))})));
    }
    void init()
    {
        // Assigning alone would build the new home before the old one is destroyed. The reset
        // keeps the two from existing at the same time.
        m_home.reset();
        m_home = std::make_unique<TempHome>();
        // Otherwise the record of an earlier row would look like an installer run in this one.
        QFile::remove(runRecord());
    }

    // An unknown size of 0 gives 0 percent whatever has arrived, and more than the size stays at
    // 100. In the last row, half of the largest 64-bit number is just under 50 percent and rounds
    // down to 49; multiplying it by 100 first would overflow.
    void percent_data()
    {
        QTest::addColumn<qulonglong>("complete");
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<int>("percent");
        QTest::newRow("0 of 0") << 0ull << 0ull << 0;
        QTest::newRow("0 of 3") << 0ull << 3ull << 0;
        QTest::newRow("5 of unknown") << 5ull << 0ull << 0;
        QTest::newRow("1 of 3") << 1ull << 3ull << 33;
        QTest::newRow("2 of 3 rounds down") << 2ull << 3ull << 66;
        QTest::newRow("all") << 3ull << 3ull << 100;
        QTest::newRow("above the size") << 7ull << 3ull << 100;
        QTest::newRow("near the 64-bit limit") << (~0ull / 2) << ~0ull << 49;
    }
    void percent()
    {
        QFETCH(qulonglong, complete);
        QFETCH(qulonglong, size);
        QFETCH(int, percent);
        PUpdateDialog dialog(infoWith(QStringLiteral("V2.3.3"), QString()));
        // Called directly, with no download and without showing the dialog.
        dialog.onProcessUpdated(complete, size);
        QCOMPARE(dialog.progressValue(), percent);
        // arg() replaces %1 and leaves the last percent sign alone, so 66 becomes 66%.
        QCOMPARE(dialog.percentText(), QStringLiteral("%1%").arg(percent));
    }

    // An empty line makes no block of its own; it gives the next line a top margin of 10. So
    // "a\n\nb" has two blocks with margins 0 and 10, and a leading empty line puts the 10 on the
    // first block.
    void notes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<int>>("topMargins"); // of the line blocks, in order
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty notes: the heading only") << "" << QList<int>{} << "升级内容";
        QTest::newRow("two lines") << "a\nb" << QList<int>{0, 0} << "升级内容\na\nb";
        QTest::newRow("an empty line between") << "a\n\nb" << QList<int>{0, 10} << "升级内容\na\nb";
        QTest::newRow("begins with an empty line") << "\na" << QList<int>{10} << "升级内容\na";
        QTest::newRow("markup is rendered") << "<b>bold</b>" << QList<int>{0} << "升级内容\nbold";
    }
    void notes()
    {
        QFETCH(QString, content);
        QFETCH(QList<int>, topMargins);
        QFETCH(QString, plain);
        const QString html = PUpdateDialog::notesHtml(content, QStringLiteral("#666666"));
        QList<int> margins;
        // Collects the margin of each line block in order. Empty notes expect none, so the heading
        // must not carry a margin in this form.
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("margin-top: (\\d+)px")).globalMatch(html);
        while (it.hasNext())
            margins << it.next().captured(1).toInt();
        QCOMPARE(margins, topMargins);
        // The colour passed in belongs in the outer div, where it applies to the heading and the
        // lines alike.
        QVERIFY(html.startsWith(QStringLiteral("<div style=\"color: #666666;font-weight:500;font-size: 14px;")));
        PUpdateDialog dialog(infoWith(QStringLiteral("V2.3.3"), content));
        QCOMPARE(dialog.notesText(), plain);
    }

    // Slashes, backslashes and blanks are dropped, while dots, dashes and underscores stay.
    // V2.3/../../3 loses its three slashes and becomes V2.3....3; without a separator the dots
    // cannot lead out of the update folder.
    void installerNames_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("kept as received") << "V2.3.3" << "v_V2.3.3.run";
        QTest::newRow("slashes dropped") << "V2.3/../../3" << "v_V2.3....3.run";
        QTest::newRow("backslash and blanks dropped") << "2.3\\4 beta" << "v_2.34beta.run";
        QTest::newRow("dash and underscore kept") << "2.3.3-rc_1" << "v_2.3.3-rc_1.run";
    }
    void installerNames()
    {
        QFETCH(QString, version);
        QFETCH(QString, name);
        QCOMPARE(PUpdateDialog::installerFileName(version), name);
        QCOMPARE(PUpdateDialog::installerPath(version), updateFolder() + QLatin1Char('/') + name);
    }

    // Only type 1 is forced. An unknown value such as 2 leaves the user the choice.
    void forcedHidesNotNow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("notNow");
        QTest::newRow("optional") << 0 << true;
        QTest::newRow("forced") << 1 << false;
        QTest::newRow("other value is optional") << 2 << true;
    }
    void forcedHidesNotNow()
    {
        QFETCH(int, type);
        QFETCH(bool, notNow);
        PUpdateDialog dialog(infoWith(QStringLiteral("V2.3.3"), QStringLiteral("x"), type));
        dialog.show();
        QCOMPARE(dialog.notNowVisible(), notNow);
        QCOMPARE(dialog.currentPage(), int(PUpdateDialog::PAGE_OFFER));
        // Not now, where offered, closes with no update.
        if (notNow) {
            QSignalSpy finished(&dialog, &PUpdateDialog::sigUpdateFinished);
            QTest::mouseClick(buttonWithText(&dialog, QStringLiteral("IDS_NOT_UPDATE")), Qt::LeftButton);
            // The click is handled before mouseClick() returns, so there is nothing to wait for.
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first().toBool(), false);
            QVERIFY(!dialog.isVisible());
        }
    }

    void goodInstallerIsHandedOver()
    {
        const PUpdateManger::UpdateInfo info = offered({{"kind", "forced"}});
        QVERIFY(info.needUpdate());
        PUpdateDialog dialog(info);
        dialog.show();
        QSignalSpy finished(&dialog, &PUpdateDialog::sigUpdateFinished);
        QTest::mouseClick(buttonWithText(&dialog, QStringLiteral("IDS_UPDATE_NOW")), Qt::LeftButton);
        // Covers the whole way from the download through the digest check to the start of the
        // script.
        QVERIFY(finished.wait(15000));
        QVERIFY(dialog.successful());
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!dialog.isVisible());

        const QString installer = PUpdateDialog::installerPath(info.rspUpGradeInfo.version);
        QFile script(PUpdateDialog::scriptPath());
        QVERIFY(script.open(QIODevice::ReadOnly));
        // The script waits one second and then exec puts the installer in place of the shell. The
        // quotes keep a path with blanks in one piece, and encodeName() gives the bytes the file
        // system uses.
        QCOMPARE(script.readAll(), "#!/bin/sh\nsleep 1\nexec '" + QFile::encodeName(installer) + "'\n");
        // The script, the installer and their folder must all be closed to group and others; the
        // script and the installer must also be executable by the owner.
        QCOMPARE(script.permissions() & kGroupOrOther, QFile::Permissions());
        QVERIFY(script.permissions() & QFile::ExeOwner);
        QCOMPARE(QFile(installer).permissions() & kGroupOrOther, QFile::Permissions());
        QVERIFY(QFile(installer).permissions() & QFile::ExeOwner);
        QCOMPARE(QFile(updateFolder()).permissions() & kGroupOrOther, QFile::Permissions());
        // The demo's installer records that the detached script ran it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runRecord()), 10000);
        QFile record(runRecord());
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The recorded path shows that the copy in the update folder is the one that ran.
        QVERIFY(record.readAll().contains(QFile::encodeName(installer)));
    }

    void refusedInstaller_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        // CI runs as root, so modes prove nothing: a plain file where the update folder should be,
        // or a folder where the script should be written.
        QTest::addColumn<QString>("blocker");
        QTest::newRow("wrong digest") << QJsonObject{{"kind", "forced"}, {"digest", "wrong"}} << "";
        QTest::newRow("no digest") << QJsonObject{{"kind", "optional"}, {"digest", "none"}} << "";
        QTest::newRow("http URL") << QJsonObject{{"kind", "forced"}, {"scheme", "http"}} << "";
        QTest::newRow("update folder unusable") << QJsonObject{{"kind", "forced"}} << "folder";
        QTest::newRow("script cannot be written") << QJsonObject{{"kind", "forced"}} << "script";
    }
    void refusedInstaller()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, blocker);
        const PUpdateManger::UpdateInfo info = offered(offer);
        // The check still accepts these offers; the refusal comes only after the user has asked
        // for the update.
        QVERIFY(info.needUpdate());
        if (blocker == QLatin1String("folder")) {
            // The folder has to go first, since a file cannot be created under a name that a
            // folder holds. With a file there, the update folder cannot be made.
            QDir(updateFolder()).removeRecursively();
            QFile file(updateFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (blocker == QLatin1String("script")) {
            // A folder at the script's own path cannot be opened for writing. updateFiles() lists
            // plain files, so this blocker is not counted as a leftover.
            QVERIFY(QDir().mkpath(PUpdateDialog::scriptPath()));
        }
        PUpdateDialog dialog(info);
        dialog.show();
        QSignalSpy finished(&dialog, &PUpdateDialog::sigUpdateFinished);
        QTest::mouseClick(buttonWithText(&dialog, QStringLiteral("IDS_UPDATE_NOW")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.currentPage(), int(PUpdateDialog::PAGE_FAILED), 15000);
        QVERIFY(!dialog.successful());
        // Reaching the failure page reports nothing yet; the signal comes only when the user
        // leaves with Exit.
        QCOMPARE(finished.count(), 0);
        // With this blocker the update folder is itself a file, so there is no folder to list.
        if (blocker != QLatin1String("folder"))
            QCOMPARE(updateFiles(), QStringList());
        // isFile() and not exists(), because in the script row a folder stands at this path on
        // purpose.
        QVERIFY(!QFileInfo(PUpdateDialog::scriptPath()).isFile());
        // Exit leaves with no update.
        QTest::mouseClick(buttonWithText(&dialog, QStringLiteral("IDS_EXIT")), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QTest::qWait(0);
        QVERIFY(!QFileInfo::exists(runRecord()));
    }

    // The dialog follows hover moves between press and release. Pressed at (30, 30) and hovered to
    // (70, 55), it moves by (40, 25); the move after the release must change nothing.
    void dragMovesTheDialog()
    {
        PUpdateDialog dialog(infoWith(QStringLiteral("V2.3.3"), QString()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        const QPoint press(30, 30);
        QMouseEvent down(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Sent straight to the dialog, so the real pointer and the window system have no part in
        // the result.
        QApplication::sendEvent(&dialog, &down);
        QHoverEvent hover(QEvent::HoverMove, press + QPoint(40, 25), press);
        QApplication::sendEvent(&dialog, &hover);
        QCOMPARE(dialog.pos(), start + QPoint(40, 25));
        QMouseEvent up(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &up);
        QHoverEvent after(QEvent::HoverMove, press + QPoint(90, 90), press);
        QApplication::sendEvent(&dialog, &after);
        QCOMPARE(dialog.pos(), start + QPoint(40, 25));
    }

    void startUpStep_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("action"); // what the user does in the dialog
        QTest::addColumn<bool>("endsProgram");
        QTest::addColumn<bool>("installerRuns");
        QTest::newRow("forced, updated") << QJsonObject{{"kind", "forced"}} << "update" << true << true;
        QTest::newRow("forced, failed and left") << QJsonObject{{"kind", "forced"}, {"digest", "wrong"}} << "update"
                                                 << true << false;
        QTest::newRow("forced, window closed") << QJsonObject{{"kind", "forced"}} << "close" << true << false;
        QTest::newRow("optional, not now") << QJsonObject{{"kind", "optional"}} << "notnow" << false << false;
        QTest::newRow("optional, failed and left") << QJsonObject{{"kind", "optional"}, {"scheme", "http"}}
                                                   << "update" << false << false;
        QTest::newRow("forced flag on a version not newer")
            << QJsonObject{{"kind", "forced"}, {"version", "V2.3.2.2"}} << "none" << false << false;
        QTest::newRow("no offer") << QJsonObject{{"kind", "none"}} << "none" << false << false;
    }
    void startUpStep()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, action);
        QFETCH(bool, endsProgram);
        QFETCH(bool, installerRuns);
        QVERIFY(!UpdateFixture::setOffer(m_demo, offer).isEmpty());
        bool shown = false;
        // runUpdateStep() does not return while its dialog is open, so the user's part is set up
        // beforehand and runs from a timer. The pointer must be kept until the step is over, as
        // the poll ends with it.
        const std::unique_ptr<QTimer> poll = whenDialogShown([&](PUpdateDialog *dialog) {
            shown = true;
            if (action == QLatin1String("close")) {
                dialog->close();
            } else if (action == QLatin1String("notnow")) {
                QTest::mouseClick(buttonWithText(dialog, QStringLiteral("IDS_NOT_UPDATE")), Qt::LeftButton);
            } else {
                QTest::mouseClick(buttonWithText(dialog, QStringLiteral("IDS_UPDATE_NOW")), Qt::LeftButton);
                // A failure page waits for exit.
                auto *exitWhenFailed = new QTimer(dialog);
                // The dialog owns this timer, so when the update succeeds and the dialog is
                // destroyed, the timer goes too.
                connect(exitWhenFailed, &QTimer::timeout, dialog, [dialog, exitWhenFailed] {
                    if (dialog->currentPage() == PUpdateDialog::PAGE_FAILED) {
                        // Stopped first, so that Exit is clicked only once.
                        exitWhenFailed->stop();
                        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("IDS_EXIT")), Qt::LeftButton);
                    }
                });
                exitWhenFailed->start(20);
            }
        });
        QCOMPARE(KX::runUpdateStep({}, QTime::currentTime()), endsProgram);
        // Catches a dialog that appeared where none was due, and one that never came.
        QCOMPARE(shown, action != QLatin1String("none"));
        if (installerRuns)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runRecord()), 10000);
        else
            QVERIFY(!QFileInfo::exists(runRecord()));
    }

    // A forced offer is waiting, so without the option a dialog would open and block. The
    // unchanged log shows that no request was sent, not merely that the reply was ignored.
    void noCheckUpdateSkipsTheCheck()
    {
        QVERIFY(!UpdateFixture::setOffer(m_demo, {{"kind", "forced"}}).isEmpty());
        const int before = m_demo.logEntries(QStringLiteral("/client/upgrade/check")).size();
        // The option has an empty value; its presence is enough.
        QCOMPARE(KX::runUpdateStep({{QStringLiteral("noCheckUpdate"), QString()}}, QTime::currentTime()), false);
        QCOMPARE(m_demo.logEntries(QStringLiteral("/client/upgrade/check")).size(), before);
    }

    void screenshots()
    {
        // The wrong digest lets one dialog go through all three pages: offer, download and
        // failure.
        const PUpdateManger::UpdateInfo info = offered({{"kind", "optional"}, {"digest", "wrong"}});
        QVERIFY(info.needUpdate());
        PUpdateDialog dialog(info);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        screenshot(&dialog, QStringLiteral("offer.png"));
        QTest::mouseClick(buttonWithText(&dialog, QStringLiteral("IDS_UPDATE_NOW")), Qt::LeftButton);
        // Checked right after the click, as the page changes before any of the download is
        // handled.
        QCOMPARE(dialog.currentPage(), int(PUpdateDialog::PAGE_DOWNLOAD));
        // Sets a fixed 42 percent for the picture, taken before the event loop can bring in real
        // progress.
        dialog.onProcessUpdated(42, 100);
        screenshot(&dialog, QStringLiteral("download.png"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.currentPage(), int(PUpdateDialog::PAGE_FAILED), 15000);
        screenshot(&dialog, QStringLiteral("failed.png"));
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
