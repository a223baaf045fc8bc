/*
 * Takes pictures of the media control layer over a painted background, for a person to look at,
 * and checks only that each file is written and not blank. Each test makes a Picture, lays an
 * MMMaskLayer over it as its child, puts the layer into a state and hands the Picture to save(),
 * which grabs both together. initTestCase must have loaded the texts, theme and style sheet first,
 * since the pictures show them.
 */
#include "appinit.h"
#include "klocale.h"
#include "mmmasklayer.h"
#include "mmtoolbarview.h"
#include "pmmspeedwidget.h"
#include "puengine.h"
#include "puispeedbutton.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

namespace {

// A stand-in for the picture under the layer: a soft gradient with a few shapes.
class Picture : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor("#1F4E79"));
        g.setColorAt(1, QColor("#7A9CC6"));
        p.fillRect(rect(), g);
        p.setBrush(QColor("#F2C14E"));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(width() / 3, height() / 3), height() / 6, height() / 6);
    }
};

// Counts the distinct colours at every seventh pixel both ways; a picture of 960 x 540 gives 138 x
// 78 = 10764 samples.
int shades(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

} // namespace

class TestMediaShots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/media"));
        QVERIFY(QDir().mkpath(m_dir));
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
    }

    void speedChooser()
    {
        Picture picture;
        picture.resize(1392, 783);
        // Owned by the picture and destroyed with it at the end of the test.
        auto *layer = new KX::MMMaskLayer(false, &picture, true);
        layer->resize(picture.size());
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        layer->SetDuration(3725);
        layer->SetPosition(1234);
        // Ahead of the position 1234, so mark and handle are seen apart.
        layer->SetKeyTime(2000);
        save(picture, QStringLiteral("media_controls"));

        QTest::mouseClick(layer->findChild<QPushButton *>(QStringLiteral("MMToolbarSpeedBtn")), Qt::LeftButton);
        QVERIFY(layer->speedWidget()->isVisible());
        save(picture, QStringLiteral("speed_chooser"));

        QTest::mouseClick(layer->speedWidget()->button(77), Qt::LeftButton);
        // Opening the chooser has hidden the bar; it is shown by hand so that the new speed can be
        // seen on its button.
        layer->toolbar()->show();
        save(picture, QStringLiteral("speed_chosen_1_25"));
    }

    void pausedLook()
    {
        Picture picture;
        picture.resize(960, 540);
        auto *layer = new KX::MMMaskLayer(true, &picture, false);
        layer->resize(picture.size());
        layer->SetDuration(180);
        layer->SetPosition(75);
        layer->SetState(KX::MMMaskLayer::Paused);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        save(picture, QStringLiteral("media_paused"));
        // Set before the state changes, so the text is in place when the tip shows.
        layer->SetEndTip(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_VIDEO_END_TIP")));
        layer->SetState(KX::MMMaskLayer::Ended);
        save(picture, QStringLiteral("media_ended_tip"));
    }

private:
    void save(QWidget &widget, const QString &name)
    {
        // Lets pending layout and paint events run before the grab.
        QApplication::processEvents();
        const QPixmap shot = widget.grab();
        QVERIFY(!shot.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(shot.save(path), qPrintable(path));
        QVERIFY2(shades(shot.toImage()) > 20, qPrintable(name));
    }

    QString m_dir;
};

QTEST_MAIN(TestMediaShots)
#include "tst_mediashots.moc"
