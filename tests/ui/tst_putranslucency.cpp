// Translucent windows and the compositing manager: where one runs they are see-through with their
// shadow margin; where none runs they are opaque in their own colour to their edges, without the
// margin; and they follow one that starts or stops while they are open.
#include "pudialog.h"
#include "putranslucency.h"
#include "shadowdlg.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// A pop-up as the program builds them: a rounded panel in a window that is clear around it.
std::unique_ptr<QWidget> roundedPopup()
{
    auto popup = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    PUTranslucency::setTranslucentWindow(popup.get(), QColor(0x12, 0x34, 0x56));
    auto *panel = new QWidget(popup.get());
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#panel{background:rgba(18,52,86,200);border-radius:12px;}"));
    auto *layout = new QVBoxLayout(popup.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    popup->resize(200, 120);
    return popup;
}

std::unique_ptr<QWidget> kitDialog()
{
    auto dialog = std::make_unique<PUDialog>();
    dialog->setDialogFixedSize(300, 200);
    return dialog;
}

std::unique_ptr<QWidget> shadowDialog()
{
    auto dialog = std::make_unique<KX::ShadowDlg>();
    dialog->resize(300, 200);
    return dialog;
}

using Make = std::function<std::unique_ptr<QWidget>()>;

// The four corner pixels of the window's own picture.
QList<QRgb> corners(QWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect r = image.rect();
    return {image.pixel(r.topLeft()), image.pixel(r.topRight()), image.pixel(r.bottomLeft()), image.pixel(r.bottomRight())};
}

// What the screen shows at the window's corners (there is no compositor: its own pixels).
QList<QRgb> screenCorners(QWidget *w)
{
    const QRect g = w->frameGeometry();
    const QImage root = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return {root.pixel(g.topLeft()), root.pixel(g.topRight()), root.pixel(g.bottomLeft()), root.pixel(g.bottomRight())};
}

// Takes the compositing manager's selection of screen 0, as a compositor does when it starts,
// and lets it go (by closing its connection) as one that stops.
class FakeCompositor
{
    static constexpr const char *kSelection = "_NET_WM_CM_S0";

public:
    bool start()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        const xcb_window_t window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(strlen(kSelection)), kSelection), nullptr);
        if (!atom)
            return false;
        xcb_set_selection_owner(m_conn, window, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        xcb_flush(m_conn);
        return true;
    }
    void stop()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
        m_conn = nullptr;
    }
    ~FakeCompositor() { stop(); }

private:
    xcb_connection_t *m_conn = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Make)

class TestPUTranslucency : public QObject
{
    Q_OBJECT
private slots:
    // Offscreen the state comes from TAVRIN_COMPOSITING (or counts as composited without it):
    // each state is one run of this test.
    void windowsFollowTheState_data();
    void windowsFollowTheState();
    // On a display of its own, without a compositor, while one starts and stops.
    void followsACompositorThatStartsAndStops();
};

void TestPUTranslucency::windowsFollowTheState_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QRgb>("own");   // the window's colour at its corners without a compositor
    QTest::addColumn<int>("margin"); // its shadow margin where one runs
    QTest::newRow("kit dialog") << Make(kitDialog) << qRgb(255, 255, 255) << 5;
    QTest::newRow("shadow dialog") << Make(shadowDialog) << qRgb(255, 255, 255) << 5;
    QTest::newRow("rounded pop-up") << Make(roundedPopup) << qRgb(0x12, 0x34, 0x56) << 0;
}

void TestPUTranslucency::windowsFollowTheState()
{
    QFETCH(Make, make);
    QFETCH(QRgb, own);
    QFETCH(int, margin);
    const bool composited = PUTranslucency::isComposited();
    QCOMPARE(composited, qgetenv("TAVRIN_COMPOSITING") != "off");
    std::unique_ptr<QWidget> w = make();
    if (auto *dialog = qobject_cast<PUDialog *>(w.get())) {
        QCOMPARE(dialog->shadowWidth(), composited ? margin : 0);
        QCOMPARE(dialog->size(), QSize(300, 200) + (composited ? QSize(margin, margin) : QSize(0, 0)));
    }
    if (auto *dialog = qobject_cast<KX::ShadowDlg *>(w.get())) {
        QCOMPARE(dialog->shadowWidth(), composited ? margin : 0);
        QCOMPARE(dialog->layout()->contentsMargins(), composited ? QMargins(margin, margin, margin, margin) : QMargins());
    }
    for (QRgb p : corners(w.get())) {
        if (composited) {
            // See-through: the shadow's fading edge or nothing at all.
            QVERIFY2(qAlpha(p) < 200, qPrintable(QString::number(p, 16)));
        } else {
            QCOMPARE(QString::number(p, 16), QString::number(own | 0xff000000u, 16));
        }
    }
}

void TestPUTranslucency::followsACompositorThatStartsAndStops()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X server of its own that ctest starts");
    QVERIFY2(!PUTranslucency::isComposited(), "the display runs a compositor already");
    PUDialog dialog;
    dialog.setDialogFixedSize(300, 200);
    dialog.move(100, 100);
    KX::ShadowDlg shadow;
    shadow.setGeometry(500, 100, 300, 200);
    auto popup = roundedPopup();
    popup->move(900, 100);
    for (QWidget *w : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(&shadow), popup.get()}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    // Opaque on the screen, to the corners.
    const auto opaqueOnScreen = [&] {
        const QList<QRgb> a = screenCorners(&dialog), b = screenCorners(&shadow), c = screenCorners(popup.get());
        return std::all_of(a.begin(), a.end(), [](QRgb p) { return (p & 0xffffff) == 0xffffff; })
               && std::all_of(b.begin(), b.end(), [](QRgb p) { return (p & 0xffffff) == 0xffffff; })
               && std::all_of(c.begin(), c.end(), [](QRgb p) { return (p & 0xffffff) == 0x123456; });
    };
    QTRY_VERIFY(opaqueOnScreen());

    QSignalSpy spy(PUTranslucency::instance(), &PUTranslucency::compositedChanged);
    FakeCompositor compositor;
    QVERIFY(compositor.start());
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.takeFirst().value(0).toBool(), true);
    QVERIFY(PUTranslucency::isComposited());
    QCOMPARE(dialog.shadowWidth(), 5);
    QCOMPARE(dialog.size(), QSize(305, 205));
    QCOMPARE(shadow.layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    // Re-drawn see-through: with nobody composing, the clear corners reach the screen as they are.
    QTRY_VERIFY(!opaqueOnScreen());

    compositor.stop();
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.takeFirst().value(0).toBool(), false);
    QCOMPARE(dialog.shadowWidth(), 0);
    QCOMPARE(dialog.size(), QSize(300, 200));
    QCOMPARE(shadow.layout()->contentsMargins(), QMargins());
    QTRY_VERIFY(opaqueOnScreen());
}

QTEST_MAIN(TestPUTranslucency)
#include "tst_putranslucency.moc"
