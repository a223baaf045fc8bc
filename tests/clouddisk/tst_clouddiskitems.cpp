// Cloud-disk rows without a service: type codes, size and time texts, state texts, the first
// line of a conversion failure, item updates, and the conversion-failure box.
#include "commontitlebar.h"
#include "fileitem.h"
#include "filesystemtransstatemsgbox.h"
#include "klocale.h"

#include <QLabel>
#include <QtTest>

using namespace KX;

namespace {
// Expected texts are read from the loaded locale table, so rows built on this helper follow the
// table and do not repeat its wording. The table has to be loaded first: before initTestCase() has
// run there is nothing to look up.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// A finished file: upload status 2 with conversion status 2 is the pair stateTexts() expects to
// have no state text. A case changes just the field it is about, such as trans_status = 3 for a
// failure. The default 4096 bytes shows as "4.0KB".
WYXHttp::FileInfo record(const QString &path, int size = 4096)
{
    WYXHttp::FileInfo info;
    info.file_id = QStringLiteral("f-1");
    info.file_path = path;
    info.file_url = QStringLiteral("https://files.example.org/a");
    info.file_size = size;
    info.file_create_time = 1765000000;
    info.file_upload_status = 2;
    info.trans_status = 2;
    return info;
}
} // namespace

// Items, texts and the failure box are checked here with hand-made records, so no service is
// started and no login is needed.
class TestCloudDiskItems : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the first data function. stateTexts_data() already calls ids() while it builds
    // its rows, so loading the table inside the tests would be too late.
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    // Only the last suffix counts and its case does not: ".ZIP" gives 10 and ".Mp3" gives 6, while
    // "/a.tar.gz" is judged by "gz" and gives 0. Code 0 serves both a name without a suffix and a
    // suffix that has no code of its own, such as txt.
    void typeCodes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("no suffix") << "/a/readme" << 0;
        QTest::newRow("txt") << "/a/notes.txt" << 0;
        QTest::newRow("upper-case zip") << "/a.ZIP" << 10;
        QTest::newRow("tar.gz is gz") << "/a.tar.gz" << 0;
        QTest::newRow("docx") << "/x/讲义.docx" << 2;
        QTest::newRow("pdf") << "/x.pdf" << 3;
        QTest::newRow("pptm") << "/x.pptm" << 4;
        QTest::newRow("mp4") << "/x.mp4" << 5;
        QTest::newRow("mp3") << "/x.Mp3" << 6;
        QTest::newRow("jpeg") << "/x.jpeg" << 7;
        QTest::newRow("html") << "/x.html" << 8;
        QTest::newRow("board") << "/x.bs" << 9;
        QTest::newRow("dot in folder only") << "/v1.2/readme" << 0;
    }
    void typeCodes()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QCOMPARE(fileTypeCodeOf(path), code);
    }

    // In the KB range the fraction is dropped: 3584 bytes is 3.5 KB and shows "3.0KB". From MB on
    // one decimal is kept: 1572864 bytes shows "1.5MB". A size moves to MB only above 1024 KB, so
    // 1048576 bytes still shows "1024.0KB". Type 1, the folder, shows "-" where an empty file
    // shows "0KB".
    void sizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file") << qint64(0) << 3 << "0KB";
        QTest::newRow("empty folder") << qint64(0) << 1 << "-";
        QTest::newRow("1023 bytes") << qint64(1023) << 3 << "1.0KB";
        QTest::newRow("2048 bytes") << qint64(2048) << 3 << "2.0KB";
        QTest::newRow("3584 bytes drop the half") << qint64(3584) << 3 << "3.0KB";
        QTest::newRow("1024 KB stays in KB") << qint64(1048576) << 3 << "1024.0KB";
        QTest::newRow("1025 KB") << qint64(1025 * 1024) << 3 << "1.0MB";
        QTest::newRow("1.5 MB") << qint64(1572864) << 3 << "1.5MB";
        QTest::newRow("negative") << qint64(-5000) << 3 << "1.0KB";
        // The cast on the first factor makes the whole product 64-bit. Plain int factors would
        // overflow at 3 * 1024 * 1024 * 1024.
        QTest::newRow("3 GB") << qint64(3) * 1024 * 1024 * 1024 << 5 << "3.0GB";
        QTest::newRow("beyond GB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << 5 << "";
    }
    void sizes()
    {
        QFETCH(qint64, size);
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(formatFileSize(size, type), text);
    }

    void times()
    {
        QCOMPARE(formatFileTime(0), QStringLiteral("-"));
        QCOMPARE(formatFileTime(-1), QStringLiteral("-"));
        // This moment is 6 December 2025 in UTC, days away from either end of the month, so the
        // year and month prefix holds in every time zone.
        QVERIFY(formatFileTime(1765000000).startsWith(QStringLiteral("2025/12/")));
        // Past the 32-bit end of time: the 64-bit record value is kept.
        QVERIFY2(formatFileTime(4102444800LL).startsWith(QStringLiteral("2100/01/01")),
                 qPrintable(formatFileTime(4102444800LL)));
    }

    // The upload state is looked at first: with upload 1 even a failed conversion (3) shows the
    // handling text. With upload 2 the conversion state decides, and 0 and 2 both give an empty
    // text.
    void stateTexts_data()
    {
        QTest::addColumn<int>("upload");
        QTest::addColumn<int>("trans");
        QTest::addColumn<QString>("text");
        QTest::newRow("processing wins") << 1 << 3 << ids("IDS_FILE_HANDLING");
        QTest::newRow("converting") << 2 << 1 << ids("IDS_FILE_CONVERTING");
        QTest::newRow("failed") << 2 << 3 << ids("IDS_CONVERT_FAILED");
        QTest::newRow("converted") << 2 << 2 << QString();
        QTest::newRow("none") << 2 << 0 << QString();
    }
    // The two states are set straight on a bare item, so the text is checked apart from how a
    // record is turned into an item.
    void stateTexts()
    {
        QFETCH(int, upload);
        QFETCH(int, trans);
        QFETCH(QString, text);
        FileItem item;
        item.uploadStatus = upload;
        item.transStatus = trans;
        QCOMPARE(item.stateText(), text);
    }

    // Codes above 1000 carry the page, 1001 being page 1, and that line says PPT even for "a.pdf".
    // Code 1000 is not page 0: it falls back to a line chosen by the suffix, whatever its case.
    // The page line ends in an ASCII "!", the other two in a full-width one, and the comparison is
    // exact.
    void firstLines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("1001 is page 1") << 1001 << "a.pdf" << QStringLiteral("在转码PPT文件第1页内容时导致转码失败!");
        QTest::newRow("1000 slide deck") << 1000 << "课.PPTX" << QStringLiteral("PPT文件转码失败！");
        QTest::newRow("1000 PDF") << 1000 << "a.pdf" << QStringLiteral("文件转码失败！");
    }
    void firstLines()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, line);
        QCOMPARE(makeConvertFailedFirstLine(code, name), line);
    }

    // The numbers are the codes from typeCodes_data(): 2 docx, 3 pdf, 4 pptm, 5 mp4, 6 mp3, 7
    // jpeg, 8 html, 9 board. Code 1 is the folder, which building() shows on an item made from a
    // DirInfo.
    void classifiers()
    {
        QVERIFY(isConvertibleFileType(2) && isConvertibleFileType(4) && isConvertibleFileType(5)
                && isConvertibleFileType(6));
        QVERIFY(!isConvertibleFileType(3) && !isConvertibleFileType(7) && !isConvertibleFileType(1));
        QVERIFY(isCoursewareType(1) && isCoursewareType(6) && isCoursewareType(8));
        QVERIFY(!isCoursewareType(7) && !isCoursewareType(0) && !isCoursewareType(9));
    }

    void building()
    {
        // An empty record must still give a usable item: no name, type 0, not public. The factory
        // returns a new object that the caller owns, hence the scoped pointer.
        QScopedPointer<FileItem> empty(FileItem::fromFileInfo(WYXHttp::FileInfo()));
        QVERIFY(empty->name.isEmpty());
        QCOMPARE(empty->type, 0);
        QVERIFY(!empty->bPublic);

        WYXHttp::DirInfo dir;
        dir.dir_id = QStringLiteral("d-1");
        // The trailing slash must not lead to an empty name: the last non-empty part, "练习", is
        // taken.
        dir.dir = QStringLiteral("/课件/练习/");
        dir.public_mode = 1;
        QScopedPointer<FileItem> folder(FileItem::fromDirInfo(dir));
        QCOMPARE(folder->name, QStringLiteral("练习"));
        QCOMPARE(folder->type, 1);
        QCOMPARE(folder->sizeText, QStringLiteral("-"));
        QVERIFY(folder->timeText.isEmpty());
        // A folder counts as uploaded at once. The item says it is not courseware although
        // isCoursewareType(1) is true, so the two answers cannot stand in for each other where
        // folders are concerned.
        QVERIFY(folder->isUploadDone() && folder->isPublic() && !folder->isCourseware());

        WYXHttp::FileInfo video = record(QStringLiteral("/视频/课.mp4"));
        // Status 1 is a conversion still running. It makes the video not ready, yet the item stays
        // courseware, because that answer does not wait for the conversion.
        video.trans_status = 1;
        QScopedPointer<FileItem> file(FileItem::fromFileInfo(video));
        QCOMPARE(file->name, QStringLiteral("课.mp4"));
        QCOMPARE(file->sizeText, QStringLiteral("4.0KB"));
        QVERIFY(file->isMediaNotReady() && file->isCourseware());
    }

    void updatesAndCopies()
    {
        QScopedPointer<FileItem> item(FileItem::fromFileInfo(record(QStringLiteral("/a.pdf"))));
        // Ticked beforehand, so the check after the update shows that new file information clears
        // the mark.
        item->checked = true;
        WYXHttp::FileInfo failed = record(QStringLiteral("/a.pdf"));
        failed.trans_status = 3;
        failed.trans_result_code = 1004;
        item->updateFromFileInfo(failed);
        QVERIFY(!item->checked);
        QCOMPARE(item->transStatus, 3);
        QCOMPARE(item->fileInfo().trans_result_code, 1004);

        // The target starts with values that differ from the source: ticked, public, and an id of
        // its own. The source is unticked by now, so copying one field too many would show in the
        // checks below.
        FileItem target;
        target.checked = true;
        target.bPublic = true;
        target.info.file_id = QStringLiteral("kept");
        target.copyDisplayFields(*item);
        QCOMPARE(target.path, item->path);
        QCOMPARE(target.transResultCode, 1004);
        QVERIFY(target.checked);
        QVERIFY(target.bPublic);
        QCOMPARE(target.info.file_id, QStringLiteral("kept"));
    }

    // A message from the server is used as it is, even with a page code beside it. Without one the
    // code and name decide as in firstLines_data(): 1005 names page 5, and 31, which is no page
    // code, falls back to the slide deck line.
    void box_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("server message wins") << "课.pptx" << 1005 << "格式不支持" << "格式不支持";
        QTest::newRow("1005 names page 5") << "课.pptx" << 1005 << "" << "在转码PPT文件第5页内容时导致转码失败!";
        QTest::newRow("slide deck") << "课.pptx" << 31 << "" << "PPT文件转码失败！";
    }
    void box()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, firstLine);
        QWidget host;
        host.resize(800, 600);
        // Made with new because the box deletes itself when closed. It is never closed here, so
        // the host deletes it as its child at the end of the case.
        auto *box = new FileSystemTransStateMsgBox(name, code, msg, &host);
        QCOMPARE(box->text(), firstLine);
        QCOMPARE(box->nameText(), QStringLiteral("\"%1\" 转码失败").arg(name));
        QCOMPARE(box->titleBar()->title(), ids("IDS_TIP"));
        QCOMPARE(box->size(), QSize(420, 420));
        QCOMPARE(box->findChildren<QLabel *>(QStringLiteral("FileSystemTransStateMsgBox_12px")).size(), 7);
        QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    }

    void boxCutsLongNamesInTheMiddle()
    {
        QWidget host;
        const QString name = QStringLiteral("很长的文件名").repeated(20) + QStringLiteral("结尾.pptx");
        // A box on the stack is fine as long as nobody closes it, since closing would delete it.
        // Being declared after the host, it is destroyed first and leaves the host's child list by
        // itself.
        FileSystemTransStateMsgBox box(name, 3, QString(), &host);
        const QString text = box.nameText();
        QVERIFY(text.startsWith(QStringLiteral("\"很长")));
        // The ellipsis has to stand in the middle: the start and the end of the name both survive,
        // so the suffix can still be read.
        QVERIFY(text.contains(QChar(0x2026)));
        QVERIFY(text.endsWith(QStringLiteral("结尾.pptx\" 转码失败")));
        auto *label = box.findChild<QLabel *>(QStringLiteral("FileSystemTransStateMsgBox_16px"));
        // Takes the name out of its quotes. In "abc" followed by a space, the closing quote is at
        // 4, so 4 - 1 = 3 characters from position 1 give abc.
        const QString shown = text.mid(1, text.indexOf(QStringLiteral("\" ")) - 1);
        // Measured with the label's own font, since the limit is 240 pixels of width and not a
        // number of characters.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= 240);
    }
};

QTEST_MAIN(TestCloudDiskItems)
#include "tst_clouddiskitems.moc"
