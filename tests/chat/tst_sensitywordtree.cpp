// The word tree on its own: where words sit in the text, words that overlap or nest, wide
// characters, folding, and the words that must never match.
#include "sensitywordtree.h"

#include <QtTest>

using Base::SensityWordTree;

// Checks what ContainSensityWord returns for a given set of added words: the matching word in the
// spelling it was added with, or an empty string when nothing matches. Qt Test runs contains()
// once for every row of contains_data(), while the other slots build their cases in code. Each run
// fills a tree of its own, so no words carry over from one case to the next.
class TestSensityWordTree : public QObject
{
    Q_OBJECT
private slots:
    void contains_data();
    void contains();
    void treeWithoutWords();
    void wordsAddedAfterAQuery();
    void agreesWithNaiveScan();
};

void TestSensityWordTree::contains_data()
{
    // contains() fetches these columns by name and type, so both must stay in step with it. An
    // empty "expected" means that no word may be found.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QStringList basic{QStringLiteral("赌博"), QStringLiteral("加微信"), QStringLiteral("scam")};
    QTest::newRow("at the start") << basic << QStringLiteral("赌博网站了解一下") << QStringLiteral("赌博");
    QTest::newRow("in the middle") << basic << QStringLiteral("同学们加微信领资料") << QStringLiteral("加微信");
    QTest::newRow("at the end") << basic << QStringLiteral("this is a scam") << QStringLiteral("scam");
    QTest::newRow("whole text") << basic << QStringLiteral("赌博") << QStringLiteral("赌博");
    QTest::newRow("no word") << basic << QStringLiteral("老师好，今天讲第三章") << QString();
    QTest::newRow("empty text") << basic << QString() << QString();
    // The text shares two characters with "加微信" and then leaves it; reaching the inside of a word
    // is not a match.
    QTest::newRow("part of a word only") << basic << QStringLiteral("加微博") << QString();
    QTest::newRow("prefix cut at the end") << basic << QStringLiteral("sca") << QString();
    // "abcd" fails at "e" after "abc"; the failure link must carry on with "bce".
    QTest::newRow("overlapping, second one") << QStringList{"abcd", "bce"} << QStringLiteral("xabcex")
                                             << QStringLiteral("bce");
    // "abc" is complete at the third character and "bcd" only at the fourth, so the word that ends
    // first is reported.
    QTest::newRow("overlapping, first ends first") << QStringList{"abc", "bcd"} << QStringLiteral("abcd")
                                                   << QStringLiteral("abc");
    // "her" is found through "she"'s failure chain, not only at the root.
    QTest::newRow("inside another, via suffix") << QStringList{"sher", "he"} << QStringLiteral("shed")
                                                << QStringLiteral("he");
    // The walk follows "刷单兼" and breaks at "差", which is in no word; the search must go on to find
    // "兼职" behind it.
    QTest::newRow("inside another, longer missing") << QStringList{"刷单兼职", "兼职"}
                                                    << QStringLiteral("刷单兼差兼职") << QStringLiteral("兼职");
    // Both words end on the last character, and the one that starts earlier is expected.
    QTest::newRow("same end, longest wins") << QStringList{"单", "刷单"} << QStringLiteral("来刷单")
                                            << QStringLiteral("刷单");
    // On the third and fourth "a" the walk must keep two matched letters instead of starting over,
    // or the final "b" would not complete "aab".
    QTest::newRow("repeated prefix") << QStringList{"aab"} << QStringLiteral("aaaab") << QStringLiteral("aab");
    QTest::newRow("CJK beside Latin") << QStringList{"网赌", "casino"} << QStringLiteral("online casino网站")
                                      << QStringLiteral("casino");
    QTest::newRow("CJK and Latin in one word") << QStringList{"加QQ群"} << QStringLiteral("快加QQ群123")
                                               << QStringLiteral("加QQ群");
    // Each of these characters takes two units in a QString, and one or two in a std::wstring
    // depending on the platform's wchar_t.
    QTest::newRow("outside the basic plane") << QStringList{QString::fromUcs4(U"\U0001F4B0\U0001F4B0")}
                                             << QString::fromUcs4(U"x\U0001F4B0\U0001F4B0y")
                                             << QString::fromUcs4(U"\U0001F4B0\U0001F4B0");
    QTest::newRow("Latin case folds, word as listed") << QStringList{"Casino"} << QStringLiteral("CASINO night")
                                                      << QStringLiteral("Casino");
    QTest::newRow("full-width folds") << QStringList{"qq"} << QStringLiteral("加ＱＱ吧") << QStringLiteral("qq");
    // Here the listed word is the full-width one, so folding has to apply to added words as well
    // as to the text.
    QTest::newRow("full-width word") << QStringList{"ＶＩＰ"} << QStringLiteral("vip群") << QStringLiteral("ＶＩＰ");
    QTest::newRow("other letters do not fold") << QStringList{"ä"} << QStringLiteral("Ä") << QString();
    QTest::newRow("empty word ignored") << QStringList{"", "赌博"} << QStringLiteral("你好") << QString();
    QTest::newRow("empty word, others still found") << QStringList{"", "赌博"} << QStringLiteral("去赌博")
                                                    << QStringLiteral("赌博");
    // Both spellings fold to the same word; the one added first is returned.
    QTest::newRow("word listed twice") << QStringList{"Scam", "scam"} << QStringLiteral("a scam")
                                       << QStringLiteral("Scam");
}

void TestSensityWordTree::contains()
{
    QFETCH(QStringList, words);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    SensityWordTree tree;
    for (const QString &w : words)
        tree.AddSensityWord(w.toStdWString());
    // QString comparison treats null and empty as equal, so rows with QString() match an empty
    // result.
    QCOMPARE(QString::fromStdWString(tree.ContainSensityWord(text.toStdWString())), expected);
}

void TestSensityWordTree::treeWithoutWords()
{
    SensityWordTree tree;
    // A query must also work before any word has been added.
    QVERIFY(tree.ContainSensityWord(L"anything").empty());
    tree.AddSensityWord(std::wstring());
    QCOMPARE(tree.WordCount(), size_t(0));
    QVERIFY(tree.ContainSensityWord(L"").empty());
    QVERIFY(tree.ContainSensityWord(L"anything").empty());
}

// The links are rebuilt when words come after they were first built.
void TestSensityWordTree::wordsAddedAfterAQuery()
{
    SensityWordTree tree;
    tree.AddSensityWord(L"abcd");
    QVERIFY(tree.ContainSensityWord(L"xbcx").empty());
    tree.AddSensityWord(L"bc");
    QCOMPARE(tree.ContainSensityWord(L"xbcx"), std::wstring(L"bc"));
    // The walk goes down "abcd" as far as "abc", whose failure link must now lead to "bc", a word
    // that did not exist at the first query.
    QCOMPARE(tree.ContainSensityWord(L"abce"), std::wstring(L"bc"));
}

// Many random short words over a small alphabet make deep failure chains; every text's verdict
// must be what a plain search for each word gives.
void TestSensityWordTree::agreesWithNaiveScan()
{
    // The fixed seed gives the same words and texts on each run, so a failure can be repeated.
    QRandomGenerator rng(67);
    const std::wstring alphabet = L"ab赌c";
    auto randomText = [&](int minLen, int maxLen) {
        std::wstring s;
        // The upper bound of bounded() is exclusive, hence the + 1 to let maxLen itself occur.
        const int n = rng.bounded(minLen, maxLen + 1);
        for (int i = 0; i < n; ++i)
            s += alphabet[size_t(rng.bounded(int(alphabet.size())))];
        return s;
    };
    std::vector<std::wstring> words;
    SensityWordTree tree;
    for (int i = 0; i < 60; ++i) {
        words.push_back(randomText(3, 6));
        tree.AddSensityWord(words.back());
    }
    for (int i = 0; i < 2000; ++i) {
        const std::wstring text = randomText(0, 12);
        bool naive = false;
        for (const std::wstring &w : words)
            naive = naive || text.find(w) != std::wstring::npos;
        const std::wstring found = tree.ContainSensityWord(text);
        // Only hit or no hit is compared, since several words may occur in one text and the plain
        // search does not tell which ends first. An exact find is a fair reference because no two
        // letters of the alphabet differ just by case or width.
        QVERIFY2(naive == !found.empty(), qPrintable(QString::fromStdWString(text)));
        if (!found.empty())
            QVERIFY(text.find(found) != std::wstring::npos);
    }
}

// No test needs a window, so a core application is enough.
QTEST_GUILESS_MAIN(TestSensityWordTree)
#include "tst_sensitywordtree.moc"
