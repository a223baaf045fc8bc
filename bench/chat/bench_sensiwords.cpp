// bench_sensiwords [--messages N]
// Generates chat messages (CJK and Latin, 10 to 200 characters, about 1 % holding a listed word)
// and checks them against the built-in list and against a generated list of 4,000 words, once
// with the word tree and once with a plain search for every word; prints the time to build the
// tree, the messages per second of each and their ratio. Both must flag the same messages.
#include "sensitywordtree.h"
#include "sensitywordutility.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::wstring>;

// The plain search compares folded text with folded words, as the tree does for ASCII.
std::wstring foldAscii(std::wstring s)
{
    // Only A to Z change, whatever the locale: 'Q' (0x51) becomes 'q' (0x71), while CJK and
    // accented letters pass through.
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') ? wchar_t(c + (L'a' - L'A')) : c;
    });
    return s;
}

// The bound is exclusive, so this gives U+4E00 to U+9DFF, which fits one wchar_t even where that
// has 16 bits.
wchar_t randomCjk(QRandomGenerator &rng) { return wchar_t(0x4E00 + rng.bounded(0x5000)); }
wchar_t randomLatin(QRandomGenerator &rng) { return wchar_t(L'a' + rng.bounded(26)); }

// One UTF-8 word per line, with LF or CRLF endings. A file that cannot be opened gives an empty
// list, which main treats as an error.
Words builtInList()
{
    Words words;
    QFile file(KX::SensityWordUtility::kBuiltInListPath);
    if (!file.open(QIODevice::ReadOnly))
        return words;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty word must not get in: the plain search would find it in every message.
        if (!line.isEmpty())
            words.push_back(line.toStdWString());
    }
    return words;
}

// Every fourth word is 5 to 9 lower-case letters, the others 3 to 5 CJK characters, since the
// upper bounds are exclusive. For 4,000 words that makes 1,000 Latin and 3,000 CJK ones. Repeated
// words are not removed.
Words generatedList(int count, QRandomGenerator &rng)
{
    Words words;
    for (int i = 0; i < count; ++i) {
        std::wstring w;
        if (i % 4 == 3) {
            const int n = rng.bounded(5, 10);
            for (int k = 0; k < n; ++k)
                w += randomLatin(rng);
        } else {
            const int n = rng.bounded(3, 6);
            for (int k = 0; k < n; ++k)
                w += randomCjk(rng);
        }
        words.push_back(w);
    }
    return words;
}

// The list must not be empty, because a listed word is picked from it by index. About a third of
// the messages are Latin.
Words messages(int count, const Words &list, QRandomGenerator &rng)
{
    Words out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int length = rng.bounded(10, 201);
        const bool latin = rng.bounded(3) == 0;
        std::wstring text;
        while (int(text.size()) < length) {
            if (latin) {
                text += randomLatin(rng);
                if (rng.bounded(6) == 0)
                    text += L' ';
            } else {
                text += randomCjk(rng);
            }
        }
        // A Latin step can add a letter and a space at once: a text of 9 with length 10 grows to
        // 11 and is cut back here.
        text.resize(size_t(length));
        // The word goes in after the cut, so it stays whole, and the message may end up longer
        // than 200. The position can be anything from the start to the very end.
        if (rng.bounded(100) == 0) {
            const std::wstring &w = list[size_t(rng.bounded(int(list.size())))];
            text.insert(size_t(rng.bounded(length + 1)), w);
        }
        out.push_back(text);
    }
    return out;
}

// Returns whether both searches flagged the same messages. The messages are generated before any
// clock starts.
bool run(const char *name, const Words &list, int count, QRandomGenerator &rng)
{
    const Words texts = messages(count, list, rng);

    QElapsedTimer clock;
    clock.start();
    Base::SensityWordTree tree;
    for (const std::wstring &w : list)
        tree.AddSensityWord(w);
    // Called once, after the last word and before the first search; the build time covers both
    // adding and preparing.
    tree.Prepare();
    const double buildMs = clock.nsecsElapsed() / 1e6;

    std::vector<char> byTree(texts.size()), byScan(texts.size());
    clock.restart();
    for (size_t i = 0; i < texts.size(); ++i)
        byTree[i] = !tree.ContainSensityWord(texts[i]).empty();
    const double treeSec = clock.nsecsElapsed() / 1e9;

    // The words are folded once, outside the scan's time. Each message is folded inside it, as
    // that work comes with every message.
    Words folded;
    for (const std::wstring &w : list)
        folded.push_back(foldAscii(w));
    clock.restart();
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::wstring text = foldAscii(texts[i]);
        bool hit = false;
        // A hit ends the loop early, but a message without a listed word is searched once for
        // every word, so the scan's time grows with the list.
        for (const std::wstring &w : folded) {
            if (text.find(w) != std::wstring::npos) {
                hit = true;
                break;
            }
        }
        byScan[i] = hit;
    }
    const double scanSec = clock.nsecsElapsed() / 1e9;

    const long hits = long(std::count(byTree.begin(), byTree.end(), 1));
    // Compared message by message: equal totals would not reveal two searches that flag different
    // messages.
    const bool same = byTree == byScan;
    std::printf("%s: %zu words, %d messages, %ld with a word; tree built in %.2f ms\n", name, list.size(), count,
                hits, buildMs);
    std::printf("  tree  %12.0f messages/s\n", count / treeSec);
    std::printf("  scan  %12.0f messages/s\n", count / scanSec);
    // The ratio of the speeds, in which count cancels out: 0.5 s for the tree and 10 s for the
    // scan print 20.00, so above 1 the tree is faster.
    std::printf("  ratio tree/scan %.2f\n", scanSec / treeSec);
    if (!same)
        std::printf("  MISMATCH: the two searches flagged different messages\n");
    return same;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption countOption(QStringLiteral("messages"), QStringLiteral("Messages per list."),
                                   QStringLiteral("N"), QStringLiteral("100000"));
    parser.addOption(countOption);
    parser.process(app);
    const int count = std::max(1, parser.value(countOption).toInt());

    // A fixed seed and a fixed order of draws give the same messages on each run with the same
    // list and count.
    QRandomGenerator rng(230);
    const Words builtIn = builtInList();
    if (builtIn.empty()) {
        std::fprintf(stderr, "the built-in list could not be read\n");
        return 2;
    }
    bool ok = run("built-in list", builtIn, count, rng);
    // run stands left of && so that the second list is measured even after a mismatch in the
    // first. The generated words are drawn from rng before run draws its messages.
    ok = run("generated list", generatedList(4000, rng), count, rng) && ok;
    return ok ? 0 : 1;
}
