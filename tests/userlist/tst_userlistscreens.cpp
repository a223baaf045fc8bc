// Pictures of the participants dialog on the shared X display: the teacher's in-room page with
// rows in several states and the rotation bar, the group filter, the roster page, the dialog.
// Saved in the folder named by TAVRIN_SCREENSHOT_DIR.
#include "appinit.h"
#include "filtergrouplistwidget.h"
#include "klocale.h"
#include "pclassuserlistwidget.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "ppinyinengine.h"
#include "pplatformutils.h"
#include "proomuserlistwidget.h"
#include "pstagemanager.h"
#include "puengine.h"
#include "puserlistdialog.h"
#include "puserlistwidget.h"
#include "pusermanager.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testcertificates.h"
#include "testservice.h"
#include "userlistitemmodel.h"
#include "userlistview.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
// Uid the test itself joins the room with. initTestCase waits until the local user carries it, so
// the puppets must use other uids.
const quint32 kLocal = 100;

// A plain function, because setStringLookup takes its address. It forwards each lookup to the
// loaded locale.
QString stringText(const QString &id) { return KX::Locale::GetInstance().GetStringFromID(id); }

// Counts distinct colours on every third pixel of every third row, enough to tell a drawn page
// from a blank one. An 820 by 380 picture gives 274 x 127 = 34798 samples at a pixel ratio of 1.
int shades(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

// Builds one entry of the member list reply. The nickname is derived from the name and the
// identity is always 6, so rows differ only in the arguments; an empty group is allowed.
QJsonObject member(int uid, const QString &name, int online, const QString &group, int duration, int client)
{
    return QJsonObject{{"uid", uid}, {"name", name}, {"nick_name", name + QStringLiteral("同学")}, {"identity", 6},
                       {"online_status", online}, {"group_name", group}, {"online_duration", duration},
                       {"device_info", QJsonObject{{"client_type", client}, {"brand", "HW"}, {"model", "M5"},
                                                   {"net_type", 5}, {"ver", "3.2.0"}}}};
}
} // namespace

// The slots share one room, one course and one stub reply, all prepared by initTestCase. The
// picture slots only open widgets over that state, so each can run without the others.
class TestUserListScreens : public QObject
{
    Q_OBJECT
    QString m_dir;
    QScopedPointer<TempHome> m_home;
    QTemporaryDir m_folder;
    TestService m_service;
    // The other participants. They stay joined for all the pictures and are destroyed in
    // cleanupTestCase, before the wrapper is shut down.
    std::vector<std::unique_ptr<RoomPuppet>> m_puppets;

    MultiSdk::IZoneFrame *frame() const { return KX::ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // Lets the puppets finish first, then drains the local frame's callbacks, then runs the Qt
    // events these may have queued. A change made by a puppet needs all three stages before the
    // widgets can show it.
    void settle()
    {
        for (const auto &p : m_puppets)
            p->settle();
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
    }

    // The short wait runs the event loop so that pending layout and paint work is done before the
    // grab. A failed check returns from this helper only, so callers use it as their last step.
    void save(QWidget *widget, const QString &name)
    {
        QTest::qWait(50);
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        // Checked after saving, so a picture that fails is still on disk to look at. A widget
        // filled with one flat colour has one shade and fails the minimum of 4.
        QVERIFY2(shades(picture.toImage()) >= 4, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/userlist"));
        QVERIFY(QDir().mkpath(m_dir));
        // The service has to be running before its address is handed to ServerConfig below.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // The locale text is loaded just before this, so lookups made through the callback find
        // their strings.
        PPlatformUtils::setStringLookup(&stringText);
        QVERIFY(PPinYinEngine::getInstance()->init(QStringLiteral(":/Locales/pinyin.txt")));
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
        QVERIFY(KX::ZoneFrameWrapper::instance()->Init(m_folder.path()));
        PUserManager::getInstance()->init();
        PStageManager::getInstance()->init();
        m_home.reset(new TempHome);

        PCourseManager *manager = PCourseManager::getInstance();
        // The course is given type 3 and four stages before its id is made current; both calls use
        // the id 482913.
        manager->getCurrentCourse()->updateCourseInfo(
            QJsonObject{{"course_base_info", QJsonObject{{"course_id", "482913"}, {"course_type", 3}}},
                        {"course_config_info", QJsonObject{{"stage_count", 4}}}});
        manager->setCurrentCourseId(QStringLiteral("482913"));
        manager->setCurrentCourseEnterType(true);
        // The reply is registered here, long before rosterPage asks for it. Its four members mix
        // online and offline, short and long durations, different client types, and one member
        // with no group.
        m_service.setReply("/course/member/list",
                           TestService::Reply::json(QJsonDocument(QJsonObject{
                               {"code", 0}, {"msg", "ok"},
                               {"data", QJsonObject{{"member_list", QJsonArray{
                                   member(1, QStringLiteral("李明"), 1, QStringLiteral("一组"), 1260, 1),
                                   member(2, QStringLiteral("王芳"), 0, QStringLiteral("二组"), 59, 5),
                                   member(3, QStringLiteral("张伟"), 1, QStringLiteral("一组"), 3600, 2),
                                   member(4, QStringLiteral("ALIX"), 0, QString(), 0, 0)}}}}}).toJson()));

        const quint32 room = 9700;
        MultiSdk::JoinParameters params =
            RoomPuppet::joinParameters(room, kLocal, 9, QStringLiteral("王老师"), 0);
        // Zero only means the join was accepted. The local user appears later through callbacks,
        // which is why the next check polls, testing for null before it reads the uid.
        QCOMPARE(frame()->join_room(&params), 0);
        QTRY_VERIFY(PUserManager::getInstance()->getLocalUser()
                    && PUserManager::getInstance()->getLocalUser()->getUid() == kLocal);
        // One assistant (identity 12) and three students (identity 6). Only 301 is in group 2.
        const struct { quint32 uid; int identity; quint32 group; const char *nick; } people[] = {
            {210, 12, 1, "助教小林"}, {300, 6, 1, "李明"}, {301, 6, 2, "王芳"}, {302, 6, 1, "张伟"}};
        for (const auto &p : people) {
            m_puppets.push_back(std::make_unique<RoomPuppet>(room, p.uid, p.identity, QString::fromUtf8(p.nick), p.group));
            QVERIFY(m_puppets.back()->join());
        }
        // Delivers the joins first, because the state changes below address these users by uid.
        settle();
        KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
        // Gives the rows different states: 300 has stage, microphone and auth, 302 has the stage
        // alone, and 301 only gets its chat state changed.
        wrapper->SetUserCtlValue(300, QList<MultiSdk::UserStateFlag>{MultiSdk::stage, MultiSdk::mic, MultiSdk::auth}, true);
        wrapper->SetUserCtlValue(302, MultiSdk::stage, true);
        wrapper->SetUserChatState(301, true);
        settle();
    }

    void cleanupTestCase()
    {
        // Leave first and drain the resulting callbacks while the puppets, the user manager and
        // the wrapper still exist. Only then are they taken down, in that order.
        frame()->leave_room();
        settle();
        m_puppets.clear();
        PUserManager::getInstance()->uninitialize();
        KX::ZoneFrameWrapper::instance()->Uninit();
    }

    void roomPage()
    {
        PRoomUserListWidget page;
        page.resize(820, 380);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Rows are polled for, as they may arrive after the page is shown. Four equals the number
        // of puppets; counting the local teacher would make five.
        QTRY_COMPARE(page.userListView()->model()->rowCount(), 4);
        save(&page, QStringLiteral("room_page_teacher"));
    }

    void filterPopup()
    {
        // The middle entry has the opposite flag to its neighbours, so one picture holds both
        // forms.
        const QList<WYXFilter::Data> items{{QStringLiteral("group1"), QStringLiteral("group1"), true},
                                           {QStringLiteral("group2"), QStringLiteral("group2"), false},
                                           {QStringLiteral("group3"), QStringLiteral("group3"), true}};
        KX::FilterGroupListWidget popup(items);
        popup.move(100, 100);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        save(&popup, QStringLiteral("group_filter"));
    }

    void rosterPage()
    {
        // The spy exists before the page does, so a request started by the constructor or by
        // showing cannot finish unseen.
        QSignalSpy done(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished);
        PClassUserListWidget page;
        page.resize(820, 380);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Waits up to ten seconds for the reply, so the checks and the picture below see the page
        // after its request has ended.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
        // The meeting number is shown whole.
        QLabel *number = nullptr;
        // The label is recognised by its own object name together with its parent's, since the
        // name alone may match several value labels.
        for (QLabel *label : page.findChildren<QLabel *>(QStringLiteral("UserListValue")))
            if (label->parentWidget() && label->parentWidget()->objectName() == QLatin1String("btn_course_value"))
                number = label;
        QVERIFY(number && !number->text().isEmpty());
        // The text's advance in the label's own font must fit the label, and the label must fit
        // its parent; either one too narrow would cut the number.
        QVERIFY2(number->width() >= number->fontMetrics().horizontalAdvance(number->text()),
                 qPrintable(QStringLiteral("%1 < %2").arg(number->width()).arg(number->fontMetrics().horizontalAdvance(number->text()))));
        QVERIFY(number->parentWidget()->width() >= number->width());
        // The search box's hint is drawn faint, as a hint, not in the text's colour.
        QLineEdit *search = nullptr;
        for (QLineEdit *edit : page.findChildren<QLineEdit *>())
            if (!edit->placeholderText().isEmpty())
                search = edit;
        QVERIFY(search && search->text().isEmpty());
        const QColor hint = search->palette().color(QPalette::PlaceholderText);
        // Alpha runs from 0 to 255, so the hint must be less than half opaque: 127 passes and 128
        // fails.
        QVERIFY2(hint.alpha() < 128, qPrintable(hint.name(QColor::HexArgb)));
        save(&page, QStringLiteral("roster_page"));
    }

    void dialog()
    {
        QWidget parent;
        parent.setObjectName(QStringLiteral("shotBackground"));
        // The selector names this one object, so the background colour does not cascade into the
        // dialog, which is a child of the widget.
        parent.setStyleSheet(QStringLiteral("QWidget#shotBackground{background:#DDE3EA;}"));
        parent.resize(1280, 800);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Declared after its parent, so it is destroyed first and the parent never deletes a stack
        // object.
        PUserListDialog dialog(&parent);
        dialog.setOperable(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(&dialog, QStringLiteral("participants_dialog"));
    }
};

QTEST_MAIN(TestUserListScreens)
#include "tst_userlistscreens.moc"
