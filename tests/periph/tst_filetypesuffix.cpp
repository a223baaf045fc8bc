/*
 * Checks the suffix sets that sort files into kinds. One table holds the sets with their names;
 * the first test looks up sample paths in all of them, the second walks every entry to check the
 * rules that such a lookup depends on.
 */
#include "filetypesuffix.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// Points to the global set, so the tests read the real data and not a copy.
struct NamedSet
{
    const char *name;
    const QSet<QString> *set;
};

const QList<NamedSet> &allSets()
{
    // Both tests run over this list, so a set that isn't entered here is not checked.
    static const QList<NamedSet> sets{
        {"audio", &AUDIO_SUFFIXES}, {"html", &HTML_SUFFIXES},   {"image", &IMAGE_SUFFIXES},
        {"pdf", &PDF_SUFFIXES},     {"ppt", &PPT_SUFFIXES},     {"video", &VIDEO_SUFFIXES},
        {"board", &BOARD_SUFFIXES}, {"doc", &DOC_SUFFIXES},     {"zip", &ZIP_SUFFIXES},
    };
    return sets;
}

// Every set the file's suffix belongs to, the way callers test it.
QStringList setsOf(const QString &path)
{
    // Only the part after the last dot of the file name counts, so "pack.tar.zip" gives "zip".
    // Lowering the case is needed because the sets hold lower-case entries.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QStringList names;
    for (const NamedSet &s : allSets()) {
        if (s.set->contains(suffix))
            names << QString::fromLatin1(s.name);
    }
    return names;
}

} // namespace

class TestFileTypeSuffix : public QObject
{
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void setsAreDisjointAndLowerCase();
};

void TestFileTypeSuffix::classify_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");

    QTest::newRow("mp3") << "song.mp3" << "audio";
    QTest::newRow("oga is audio") << "voice.oga" << "audio";
    QTest::newRow("ogg is video") << "clip.ogg" << "video";
    QTest::newRow("opus") << "a.opus" << "audio";
    QTest::newRow("upper MP4") << "LESSON.MP4" << "video";
    QTest::newRow("mixed case Jpeg") << "photo.Jpeg" << "image";
    QTest::newRow("h264") << "raw.h264" << "video";
    QTest::newRow("3g2") << "phone.3g2" << "video";
    QTest::newRow("html") << "page.html" << "html";
    QTest::newRow("pdf in folder") << "/home/u/docs.v2/book.pdf" << "pdf";
    QTest::newRow("pptm") << "deck.pptm" << "ppt";
    QTest::newRow("board") << "lesson." + BOARD_FILE_SUFFIX << "board";
    QTest::newRow("doc") << "letter.doc" << "doc";
    QTest::newRow("zip last dot") << "pack.tar.zip" << "zip";
    // An empty kind means that no set may contain the suffix.
    QTest::newRow("htm") << "page.htm" << "";
    QTest::newRow("gif") << "anim.gif" << "";
    QTest::newRow("xls") << "sheet.xls" << "";
    QTest::newRow("txt") << "notes.txt" << "";
    QTest::newRow("no dot") << "README" << "";
    // The dot belongs to the folder, and QFileInfo looks only at the file name.
    QTest::newRow("dot folder, no suffix") << "/tmp/a.mp4/file" << "";
    QTest::newRow("trailing dot") << "name." << "";
}

void TestFileTypeSuffix::classify()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    const QStringList sets = setsOf(path);
    // Comparing the whole list also catches a suffix found in two sets.
    QCOMPARE(sets, kind.isEmpty() ? QStringList() : QStringList{kind});
}

void TestFileTypeSuffix::setsAreDisjointAndLowerCase()
{
    // Collects across all sets, so a repeat in a later set is noticed.
    QSet<QString> seen;
    for (const NamedSet &s : allSets()) {
        for (const QString &suffix : *s.set) {
            QVERIFY2(!seen.contains(suffix), qPrintable(suffix));
            QCOMPARE(suffix, suffix.toLower());
            // QFileInfo::suffix returns no dot, so an entry with one could never match.
            QVERIFY(!suffix.startsWith(QLatin1Char('.')));
            seen.insert(suffix);
        }
    }
    QCOMPARE(BOARD_FILE_SUFFIX, QStringLiteral("bs"));
    QVERIFY(BOARD_SUFFIXES.contains(BOARD_FILE_SUFFIX));
}

QTEST_GUILESS_MAIN(TestFileTypeSuffix)
#include "tst_filetypesuffix.moc"
