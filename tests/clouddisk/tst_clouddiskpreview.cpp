// The cloud-disk previews without a service: the picture viewer and its tool bar, the cache
// names of fetched files, the audio window's names and the ID3 cover reader, and an MP3 made
// here with ffmpeg played from the cache with its cover.
#include "imagebudget.h"
#include "klocale.h"
#include "paudiopreviewdialog.h"
#include "pfilepreviewwidget.h"
#include "pimagepreview.h"
#include "ppathmanager.h"
#include "puclickewidget.h"
#include "pumediatoolbar.h"
#include "temphome.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

namespace {
// Clicks the middle of the button. Qt drops mouse events sent to a disabled widget, so the loops
// below may go on clicking after a button has switched itself off at its limit.
void clickButton(PUClickeWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// The suffix in the name selects the format that QImage writes. A failed save returns an empty
// path, which callers hand straight to the viewer, so the failure shows up in the checks that
// follow.
QString writePicture(const QString &dir, const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// A PNG of any declared size in a few kilobytes: one-bit grey rows of zeros, deflated as they go.
QString writeHugePng(const QString &path, int width, int height)
{
    // One PNG chunk: the length counts the body alone, while the checksum covers the four type
    // letters and the body. An empty body, as in IEND, therefore still has length 0 and a checksum
    // over its type.
    auto chunk = [](const char *type, const QByteArray &body) {
        QByteArray out(4, 0);
        qToBigEndian(quint32(body.size()), reinterpret_cast<uchar *>(out.data()));
        const QByteArray typed = QByteArray(type, 4) + body;
        QByteArray crc(4, 0);
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))),
                     reinterpret_cast<uchar *>(crc.data()));
        return out + typed + crc;
    };
    // The 13 header bytes hold width and height as big-endian numbers, then five single-byte
    // fields. Only the bit depth is set; the others stay at the zero they were filled with.
    QByteArray header(13, 0);
    qToBigEndian(quint32(width), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian(quint32(height), reinterpret_cast<uchar *>(header.data() + 4));
    header[8] = 1; // bit depth; colour type 0 (grey), no interlace
    z_stream z = {};
    // A zeroed z_stream makes zlib use its own allocator; deflateEnd below frees what is allocated
    // here.
    deflateInit(&z, Z_BEST_COMPRESSION);
    // A row is one filter byte and then the pixels, eight to a byte, rounded up: a width of 30000
    // gives 1 + 3750 = 3751 bytes. The same row serves the whole picture, so memory use does not
    // grow with the height.
    const QByteArray row(1 + (width + 7) / 8, 0);
    QByteArray idat;
    QByteArray out(64 * 1024, Qt::Uninitialized);
    // Runs height + 1 times. The extra pass brings no input and only finishes the stream; without
    // it the compressed data would lack its end.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        // Set again on each pass because deflate moves the pointer forward as it reads. zlib takes
        // a non-const pointer here but does not write through it.
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = last ? 0 : uInt(row.size());
        // A completely filled output buffer means that more output may be waiting, so deflate is
        // called again until it leaves room. Just the part it filled is appended.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out.constData(), out.size() - int(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // This form of write stops at a NUL byte. The eight signature bytes contain none, so they are
    // written whole.
    file.write("\x89PNG\r\n\x1a\n");
    file.write(chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", QByteArray()));
    return path;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Seven bits to a byte, highest group first, as ID3 stores sizes: 200 is 1 * 128 + 72 and becomes
// 0, 0, 1, 72. Four such bytes hold 28 bits, and higher bits are dropped.
QByteArray syncsafe(quint32 n)
{
    QByteArray b(4, 0);
    for (int i = 3; i >= 0; --i) {
        b[i] = char(n & 0x7F);
        n >>= 7;
    }
    return b;
}

// One ID3 frame: id, size, two zero flag bytes, body. Version 4 writes the size with seven bits to
// a byte, other versions as a plain big-endian number, so 200 ends in 1, 72 in the first form and
// in 200 in the second. A declared size of zero or more replaces the real one, which lets a test
// write a frame that lies about its length.
QByteArray frame(const char *id, const QByteArray &body, int version, qint64 declared = -1)
{
    const quint32 size = quint32(declared < 0 ? body.size() : declared);
    QByteArray sizeBytes(4, 0);
    if (version == 4)
        sizeBytes = syncsafe(size);
    else
        qToBigEndian(size, reinterpret_cast<uchar *>(sizeBytes.data()));
    return QByteArray(id, 4) + sizeBytes + QByteArray(2, 0) + body;
}

// The body of a picture frame: text encoding, MIME type with its closing NUL, picture type, an
// empty description that is just its NUL, then the image bytes. The NUL after the MIME type is
// added by hand because QByteArray(mime) does not count it.
QByteArray apic(const QByteArray &picture, const char *mime)
{
    return QByteArray(1, 0) + QByteArray(mime) + QByteArray(1, 0) + QByteArray(1, 3) + QByteArray(1, 0) + picture;
}

// The ten-byte tag header and its frames. The tag size leaves out the header itself and uses seven
// bits to a byte for every version, unlike the frame sizes.
QByteArray tag(const char *magic, int version, const QByteArray &frames)
{
    return QByteArray(magic, 3) + char(version) + char(0) + char(0) + syncsafe(quint32(frames.size())) + frames;
}
} // namespace

// Every test builds its own viewer or dialog on the stack and writes its files below a fresh
// temporary home, so no test depends on another. The viewer tests use 710 by 400 throughout, and
// their expected sizes, offsets and positions are worked out from it.
class TestCloudDiskPreview : public QObject
{
    Q_OBJECT
private:
    // Set by init and dropped by cleanup around each test row. Qt Test calls the _data functions
    // outside that pair, so they must not use it.
    QScopedPointer<TempHome> m_home;

private slots:
    void initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }
    void init() { m_home.reset(new TempHome); }
    // The widgets of a test are gone by now, as they live in the test function, so the folder is
    // removed after its users.
    void cleanup() { m_home.reset(); }

    void zoomAndRotate()
    {
        PImagePreview preview;
        preview.resize(710, 400);
        preview.show();
        preview.setImage(writePicture(m_home->path(), QStringLiteral("wide.png"), QSize(2000, 1000)));
        PImagePreviewTool *tool = preview.tool();
        // Read before the first click, while the tool bar is still at rest.
        QCOMPARE(tool->opacityEffect()->opacity(), 0.2);
        // Twenty clicks are meant to be more than the limit needs; the surplus shows that the zoom
        // stays at 2.0. QCOMPARE allows for tiny rounding differences in floating-point values, so
        // the sum of many small steps still matches.
        for (int i = 0; i < 20; ++i)
            clickButton(tool->zoomInButton());
        QCOMPARE(preview.zoom(), 2.0);
        QVERIFY(!tool->zoomInButton()->isEnabled());
        // A single step back from the limit has to be enough to enable the other button again.
        clickButton(tool->zoomOutButton());
        QVERIFY(tool->zoomInButton()->isEnabled());
        for (int i = 0; i < 40; ++i)
            clickButton(tool->zoomOutButton());
        QCOMPARE(preview.zoom(), 0.5);
        QVERIFY(!tool->zoomOutButton()->isEnabled());
        // Three quarter turns make 270; the fourth must wrap round to 0 and not read 360.
        for (int i = 0; i < 3; ++i)
            clickButton(tool->rotateButton());
        QCOMPARE(preview.rotation(), 270);
        clickButton(tool->rotateButton());
        QCOMPARE(preview.rotation(), 0);
        // A new picture starts afresh.
        preview.setImage(writePicture(m_home->path(), QStringLiteral("again.png"), QSize(20, 20)));
        // The old picture was left at 0.5 with zooming out switched off, so both checks fail if
        // setImage keeps anything of that state.
        QCOMPARE(preview.zoom(), 1.0);
        QVERIFY(tool->zoomOutButton()->isEnabled());
        // Works out to (295, 358): centred across the width, with 10 pixels left below the bar.
        QCOMPARE(tool->pos(), QPoint((710 - 120) / 2, 400 - 32 - 10));
    }

    // The smaller of the two ratios decides. For 2000 x 1000 they are 0.355 and 0.4, giving 710 x
    // 355; for 300 x 1200 the height gives a third, so 100 x 400. A picture that already fits is
    // not enlarged.
    void fitting_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("narrow keeps its size") << QSize(100, 300) << QSize(100, 300);
        QTest::newRow("wide shrinks to the width") << QSize(2000, 1000) << QSize(710, 355);
        QTest::newRow("tall shrinks to the height") << QSize(300, 1200) << QSize(100, 400);
    }
    void fitting()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        PImagePreview preview;
        preview.resize(710, 400);
        preview.setImage(writePicture(m_home->path(), QStringLiteral("p.png"), picture));
        QCOMPARE(preview.fittedSize(preview.size()), shown);
    }

    // The offset is measured from the middle of the viewer and is held within half its size, 355
    // across and 200 down, less 5 on the right and at the bottom.
    void dragClamps()
    {
        PImagePreview preview;
        preview.resize(710, 400);
        preview.setImage(writePicture(m_home->path(), QStringLiteral("p.png"), QSize(200, 200)));
        // Delivers the event directly and at once, without moving the real cursor.
        auto send = [&preview](QEvent::Type type, QPoint pos) {
            QMouseEvent event(type, pos, preview.mapToGlobal(pos), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&preview, &event);
        };
        // Far to the left: the centre stops half the width left of the middle.
        for (int i = 0; i < 5; ++i) {
            // One drag from 700 to 10 is 690 pixels, already past the limit of 355. Repeating it
            // shows that the surplus does not build up.
            send(QEvent::MouseButtonPress, QPoint(700, 200));
            send(QEvent::MouseMove, QPoint(0, 200)); // taken as x 10
        }
        // Grabbing paints the viewer at once, so the offset is read after a paint.
        preview.grab();
        QCOMPARE(preview.offset().x(), -355);
        // Down and to the right: 5 pixels earlier on both axes.
        for (int i = 0; i < 5; ++i) {
            // From -355 one drag of 690 reaches only 335, short of the expected 350, so a single
            // drag would not touch the right-hand limit.
            send(QEvent::MouseButtonPress, QPoint(10, 10));
            send(QEvent::MouseMove, QPoint(700, 390));
        }
        preview.grab();
        QCOMPARE(preview.offset(), QPoint(355 - 5, 200 - 5));
        // This ends the drag. The move sent after it still reports the left button as held,
        // because send clears that only for a release, so the viewer has to remember the release
        // itself.
        send(QEvent::MouseButtonRelease, QPoint(700, 390));
        // Without a held button a move does nothing.
        send(QEvent::MouseMove, QPoint(20, 20));
        preview.grab();
        QCOMPARE(preview.offset(), QPoint(355 - 5, 200 - 5));
    }

    // A picture whose decoding would pass the pixel budget is refused, whatever its small file
    // says; a JPEG decodes straight to a smaller size and is shown.
    void picturesWithinThePixelBudget_data()
    {
        // In pixels the rows are 900 million and 108 million, both refused, then 24 million,
        // shown. The JPEG has 81 million and is shown because it can be decoded at a reduced size.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shown");
        QTest::newRow("PNG 30000 x 30000") << "png" << QSize(30000, 30000) << false;
        QTest::newRow("PNG 12000 x 9000") << "png" << QSize(12000, 9000) << false;
        QTest::newRow("PNG 6000 x 4000") << "png" << QSize(6000, 4000) << true;
        QTest::newRow("JPEG 9000 x 9000") << "jpg" << QSize(9000, 9000) << true;
    }
    void picturesWithinThePixelBudget()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(bool, shown);
        const QString path = m_home->path() + QStringLiteral("/huge.") + kind;
        if (kind == QLatin1String("png")) {
            QVERIFY(!writeHugePng(path, size.width(), size.height()).isEmpty());
            // Keeps the file small, so that a refusal can only come from the declared dimensions
            // and not from the size on disk.
            QVERIFY(QFileInfo(path).size() < 1024 * 1024);
        } else {
            // One byte a pixel keeps this source image at 81 MB, a quarter of what a 32-bit format
            // would take.
            QImage grey(size, QImage::Format_Grayscale8);
            grey.fill(90);
            QVERIFY(grey.save(path, "JPG"));
        }
        // The reader takes the size from the header without decoding the pixels. This shows that
        // the header is readable, so a refusal below is not caused by a malformed one.
        QCOMPARE(QImageReader(path).size(), size);
        PImagePreview preview;
        preview.resize(710, 400);
        preview.setImage(path);
        QCOMPARE(!preview.image().isNull(), shown);
        // A refused picture says so rather than leaving the viewer blank.
        const auto *message = preview.findChild<QLabel *>(QStringLiteral("PImagePreviewMessage"));
        QVERIFY(message);
        // The preview is never shown in this test, so isVisible would be false for any child.
        // isVisibleTo asks whether the label would appear if the preview did.
        QCOMPARE(message->isVisibleTo(&preview), !shown);
        QCOMPARE(message->text(), QStringLiteral("图片加载失败"));
        // Multiplied in 64 bits, since width and height are ints and a large picture could
        // overflow their product.
        if (shown)
            QVERIFY(qint64(preview.image().width()) * preview.image().height() <= KX::kImagePixelBudget);
        QVERIFY(!preview.grab().isNull());
    }

    void unreadablePicture()
    {
        PImagePreview preview;
        preview.resize(710, 400);
        preview.setImage(m_home->path() + QStringLiteral("/missing.png"));
        QVERIFY(preview.image().isNull());
        // The tool bar stays in place even when there is no picture to work on.
        QVERIFY(!preview.tool()->isHidden());
        const auto *message = preview.findChild<QLabel *>(QStringLiteral("PImagePreviewMessage"));
        QVERIFY(message && message->isVisibleTo(&preview));
        // A widget that has not been shown puts off its resize event, and grab delivers it. The
        // geometry check after this line therefore sees the label laid out for 710 by 400.
        QVERIFY(!preview.grab().isNull());
        QCOMPARE(message->geometry(), preview.rect());
        // The next picture that reads takes the text away again.
        const QString good = m_home->path() + QStringLiteral("/good.png");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(good));
        // The same viewer is used again on purpose: the label is already up and has to be taken
        // down.
        preview.setImage(good);
        QVERIFY(!preview.image().isNull());
        QVERIFY(!message->isVisibleTo(&preview));
    }

    // The expected keys are written out, so a change in how they are formed fails here; such a
    // change would also leave files already in a cache unfound under their old names.
    void cacheNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("suffix");
        // An address of the same length and the same letters elsewhere: never the same file.
        QTest::addColumn<QString>("twin");
        QTest::newRow("png") << "https://h/disk/a.png" << "a0eb2e100985c9b7cce648249c96b438" << ".png" << "https://h/disk/b.png";
        QTest::newRow("no dot") << "https://h/disk/picture" << "43ae4c25a077909301392c474f4ae368" << "" << "https://h/disk/pictura";
        // The text after the last dot is ".png?next=/x/y". It contains a slash and could not be
        // part of a file name, so the suffix is left empty. The next row does the same with a
        // backslash.
        QTest::newRow("slash after the dot") << "https://h/a.png?next=/x/y" << "4da1db276c88439e977597c219a3e0fd" << "" << "https://h/a.png?next=/x/z";
        QTest::newRow("backslash after the dot") << "https://h/a.x\\..\\y" << "13136a855a48b71173061b61327f6129" << "" << "https://h/a.x\\..\\z";
        QTest::newRow("Chinese names") << "https://h/课件/一.png" << "cedab180262cd07d8eaeaf8cd1885e4c" << ".png" << "https://h/试卷/二.png";
    }
    void cacheNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, suffix);
        QFETCH(QString, twin);
        QCOMPARE(PFilePreviewWidget::cacheKey(url, QStringLiteral("2KB")), key);
        QCOMPARE(PFilePreviewWidget::pictureFileName(key, url), key + suffix);
        // The size text is part of the key, so a file that changes its size at the same address
        // gets a new cache entry instead of the old content.
        QVERIFY(PFilePreviewWidget::cacheKey(url, QStringLiteral("3KB")) != key);
        QVERIFY(PFilePreviewWidget::cacheKey(twin, QStringLiteral("2KB")) != key);
    }

    // The folder goes, and then only the last suffix: "lesson.one.mp3" keeps its first dot. A dot
    // at the very start does not begin a suffix, or ".hidden" would end up with no name at all.
    void audioNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("last suffix dropped") << "/课件/lesson.one.mp3" << "lesson.one";
        QTest::newRow("only a leading dot") << "/.hidden" << ".hidden";
        QTest::newRow("no suffix") << "/朗读" << "朗读";
    }
    void audioNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(PAudioPreviewDialog::displayName(path), name);
        // 205 seconds are 3 minutes and 25 seconds. This check and the next do not use the row and
        // simply repeat for each one.
        QCOMPARE(PAudioPreviewDialog::durationText(205), QStringLiteral("时间: 00:03:25"));
        // Half of 201 is 100.5 and is rounded up to 101.
        QCOMPARE(KX::scaleSize(QSize(201, 100), 2), QSize(101, 50));
    }

    void covers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("cover");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QByteArray jpeg = encoded(picture, "JPG");
        const QByteArray png = encoded(picture, "PNG");
        // The length is given because the text begins with a NUL, the encoding byte; without it
        // QByteArray would stop there and the body would be empty.
        const QByteArray title = frame("TIT2", QByteArray("\0title", 6), 3);
        // The title comes first, so the reader has to step over a frame by its size to reach the
        // picture.
        QTest::newRow("v2.3 jpeg") << tag("ID3", 3, title + frame("APIC", apic(jpeg, "image/jpeg"), 3)) << true;
        QTest::newRow("v2.4 png, syncsafe size") << tag("ID3", 4, frame("APIC", apic(png, "image/png"), 4)) << true;
        QTest::newRow("lower-case magic") << tag("id3", 3, frame("APIC", apic(jpeg, "image/jpeg"), 3)) << true;
        // Everything but the version byte is as in a readable tag, so the version alone decides
        // the refusal. The next row does the same with 5.
        QTest::newRow("v2.2") << tag("ID3", 2, frame("APIC", apic(jpeg, "image/jpeg"), 3)) << false;
        QTest::newRow("v5") << tag("ID3", 5, frame("APIC", apic(jpeg, "image/jpeg"), 3)) << false;
        // The 64 zero bytes stand where the next frame would begin. The reader has to end there
        // without a picture.
        QTest::newRow("padding, no picture") << tag("ID3", 3, title + QByteArray(64, 0)) << false;
        // The frame claims about two thousand million bytes, far more than the tag holds. Adding
        // an offset of 16 or more to that number would overflow a signed 32-bit int.
        QTest::newRow("frame beyond the tag") << tag("ID3", 3, frame("APIC", apic(jpeg, "image/jpeg"), 3, 0x7FFFFFF0)) << false;
        // Four bytes only: the file ends inside the tag header, before its size.
        QTest::newRow("short file") << QByteArray("ID3\3") << false;
    }
    void covers()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, cover);
        const QString path = m_home->path() + QStringLiteral("/tag.mp3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closing flushes the bytes, which the reader needs because it opens the file by its path.
        f.close();
        const QImage image = parseMP3ID3v23(path);
        QCOMPARE(!image.isNull(), cover);
        if (cover)
            QCOMPARE(image.size(), QSize(40, 30));
    }

    void playsFromTheCache()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QFAIL("ffmpeg is needed to make the test's audio");
        const QString coverPath = writePicture(m_home->path(), QStringLiteral("cover.jpg"), QSize(64, 64));
        // The cached file name below belongs to this url, as the localPath check at the end
        // confirms; change one and the other must change with it.
        const QString url = QStringLiteral("https://127.0.0.1:1/disk/lesson.one.mp3");
        PAudioPreviewDialog dialog;
        // The file of this url is in the cache already: nothing is fetched.
        const QString cached = PPathManager::getInstance()->joinCacheSubPath(
            QStringLiteral("media"), QStringLiteral("4e959d122ed586e9824216bcba3ca5ab.media"));
        QProcess make;
        // One second of a 440 Hz tone as MP3, with the picture attached in an ID3 v2.3 tag. The
        // output format is named explicitly because ffmpeg cannot tell it from the suffix
        // ".media".
        make.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-i", coverPath,
                            "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "mjpeg", "-id3v2_version", "3",
                            "-disposition:v", "attached_pic", "-f", "mp3", cached});
        // This is also false when ffmpeg could not be started, so the exit code is read only after
        // a real run.
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        QVERIFY(!parseMP3ID3v23(cached).isNull());

        // Made before playback begins, so that an early stop is recorded too.
        QSignalSpy stopped(dialog.player(), &QtAV::AVPlayer::stopped);
        dialog.setFileInfo(url, QStringLiteral("/课件/lesson.one.mp3"));
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("lesson.one"));
        // No event loop has run since setFileInfo, so the page must change within that call. For a
        // file that is not in the cache, leftoverTemporaryIsRemoved expects page 0.
        QCOMPARE(dialog.currentPage(), 1);
        QVERIFY(dialog.hasCover());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.infoLabel()->text() == QStringLiteral("时间: 00:00:01"), 15000);
        // The one-second tone may have ended while the line above was still waiting. The spy then
        // sees no new signal, and the player's state answers instead.
        QVERIFY(stopped.wait(15000) || dialog.player()->state() == QtAV::AVPlayer::StoppedState);
        // The same url again only refreshes the names.
        dialog.setFileInfo(url, QStringLiteral("/课件/lesson.two.mp3"));
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("lesson.two"));
        QCOMPARE(dialog.localPath(), cached);
        QVERIFY(dialog.rejectOnClose());
        QCOMPARE(dialog.currentPage(), 0);
        QVERIFY(dialog.url().isEmpty());
    }

    // An interrupted download leaves a ".tmp" file beside the final name. It must neither be taken
    // for the finished file nor keep its old content.
    void leftoverTemporaryIsRemoved()
    {
        const QString url = QStringLiteral("https://127.0.0.1:1/disk/new.mp3");
        const QString cached = PPathManager::getInstance()->joinCacheSubPath(
            QStringLiteral("media"), QStringLiteral("a7dc64b5abf87c74e27eea5be4d19613.media"));
        // The temporary home is new, so the media folder may not exist yet, and QFile does not
        // create folders.
        QVERIFY(QDir().mkpath(QFileInfo(cached).absolutePath()));
        QFile leftover(cached + QStringLiteral(".tmp"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half of an earlier download");
        leftover.close();
        PAudioPreviewDialog dialog;
        dialog.setFileInfo(url, QStringLiteral("/new.mp3"));
        QCOMPARE(dialog.currentPage(), 0);
        // Both outcomes pass: the file is gone, or a new download has already opened it again and
        // it is still empty.
        QVERIFY(!QFileInfo(cached + QStringLiteral(".tmp")).exists() || QFileInfo(cached + QStringLiteral(".tmp")).size() == 0);
        QVERIFY(!dialog.hasCover());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestCloudDiskPreview)
#include "tst_clouddiskpreview.moc"
