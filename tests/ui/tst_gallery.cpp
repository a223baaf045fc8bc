#include "gallerywindow.h"
#include "pixelcheck.h"
#include "pudialogtitlebar.h"
#include "putitlebuttonwidget.h"
#include "puiconbutton.h"

#include <QApplication>
#include <QtTest>

// Takes a picture of the kit on a real X display and writes it into the build folder.
class TestGallery : public QObject
{
    Q_OBJECT
private slots:
    void grabToPng();
};

namespace {
using PixelCheck::countNear;
using PixelCheck::near;
} // namespace

void TestGallery::grabToPng()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
    GalleryWindow::applyAppLook();
    GalleryWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(605, 475));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvane会议"));

    const QImage raw = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(raw.devicePixelRatio(), 1.0);
    // Frameless and translucent: the shadow margin is nearly clear, the content white.
    QVERIFY(qAlpha(raw.pixel(0, 200)) < 10);
    QVERIFY(qAlpha(raw.pixel(4, 200)) > 0);
    QCOMPARE(QColor::fromRgba(raw.pixel(300, 20)), QColor(Qt::white));
    // The title bar's buttons are at its top right, drawn grey.
    PUTitleButtonWidget *buttons = window.titleBar()->buttons();
    const QRect close = buttons->closeButton()->geometry().translated(
        buttons->mapTo(&window, QPoint()));
    QCOMPARE(close.size(), QSize(26, 26));
    QVERIFY(close.right() > 605 - 30);
    QVERIFY(countNear(raw, close, QColor(QStringLiteral("#666666")), 30) > 10);
    // Theme 1's accent shows on the buttons.
    QVERIFY(countNear(raw, raw.rect(), QColor(QStringLiteral("#FF8000")), 12) > 200);

    const QImage picture = window.snapshot();
    const QString path = QStringLiteral(GALLERY_PNG);
    QVERIFY(picture.save(path));
    qInfo().noquote() << "gallery picture:" << path;
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
