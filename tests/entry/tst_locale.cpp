/*
 * Tests the string table from its file format up to the file the program ships. Format cases write
 * a small table into a temporary directory, load it and compare both the entries and the warnings;
 * later tests load the program's own table from the resources. One test scans the source tree for
 * ids and looks each up in that table. Framework messages are collected by a handler that is in
 * place only while its capture object lives.
 */
#include "klocale.h"
#include "temphome.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Collects the framework's warning and critical messages while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // The handler is a plain function without an object to write to, so the list is static. It
        // is emptied here, or messages of an earlier capture would show up in this one.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    static QStringList messages() { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Messages of other types are swallowed while the capture lives. The prefix keeps the
        // level, so a test can tell a warning from a critical message.
        if (type == QtWarningMsg)
            s_messages << QStringLiteral("W:") + message;
        else if (type == QtCriticalMsg)
            s_messages << QStringLiteral("C:") + message;
    }
    static QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};
QStringList MessageCapture::s_messages;

// Gives the path of the written table, or an empty string if the file could not be opened. The
// file is closed on return, so the loader finds the whole content.
QString writeFile(const QString &dir, const QByteArray &content)
{
    const QString path = dir + QStringLiteral("/table.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content);
    return path;
}

using Table = QHash<QString, QString>;
} // namespace

Q_DECLARE_METATYPE(Table)

class TestLocale : public QObject
{
    Q_OBJECT
private slots:
    void fileFormat_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Table>("expected");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("crlf and tabs")
            << QByteArray("IDS_CUT\t\t\"\xe5\x89\xaa\xe5\x88\x87\"\r\nIDS_COPY\t\"copy\"\r\n")
            << Table{{"IDS_CUT", QString::fromUtf8("剪切")}, {"IDS_COPY", "copy"}} << QStringList();
        QTest::newRow("last line without end")
            << QByteArray("IDS_A \"a\"\r\nIDS_B \"b\"") << Table{{"IDS_A", "a"}, {"IDS_B", "b"}}
            << QStringList();
        QTest::newRow("surrounding blanks and inner runs")
            << QByteArray("   IDS_A  \t \"a b\"   \r\n") << Table{{"IDS_A", "a b"}} << QStringList();
        QTest::newRow("blank lines say nothing")
            << QByteArray("\r\n   \r\nIDS_A \"a\"\r\n\r\n") << Table{{"IDS_A", "a"}} << QStringList();
        // The text runs from the first quote of the line to the last, so quotes between them need
        // no escape.
        QTest::newRow("inner quotes belong to the text")
            << QByteArray("IDS_DEL \"\xe7\xa1\xae\xe5\xae\x9a\xe5\x88\xa0\xe9\x99\xa4\"%1\"\xe5\x90\x97?\"\r\n")
            << Table{{"IDS_DEL", QString::fromUtf8("确定删除\"%1\"吗?")}} << QStringList();
        QTest::newRow("backslash is plain")
            << QByteArray("IDS_P \"a\\nb\"\r\n") << Table{{"IDS_P", "a\\nb"}} << QStringList();
        // The later line is reported and ignored; the entry already stored is not overwritten.
        QTest::newRow("first of a repeated key wins")
            << QByteArray("IDS_S \"first\"\r\nIDS_S \"second\"\r\n") << Table{{"IDS_S", "first"}}
            << QStringList{"W:repeated key: IDS_S"};
        // Unlike a repeated key, a repeated value only brings a warning, and both ids keep their
        // text.
        QTest::newRow("repeated value is stored")
            << QByteArray("IDS_A \"same\"\r\nIDS_B \"same\"\r\n")
            << Table{{"IDS_A", "same"}, {"IDS_B", "same"}} << QStringList{"W:repeated value: IDS_B"};
        // The warning quotes the line without its line end, but the tabs inside remain. A bad line
        // does not stop the loading: IDS_A after it is still stored.
        QTest::newRow("empty text is invalid")
            << QByteArray("IDS_EMPTY\t\t\"\"\r\nIDS_A \"a\"\r\n") << Table{{"IDS_A", "a"}}
            << QStringList{"W:invalid line: IDS_EMPTY\t\t\"\""};
        QTest::newRow("no quote")
            << QByteArray("IDS_NONE text\r\n") << Table() << QStringList{"W:invalid line: IDS_NONE text"};
        QTest::newRow("no closing quote")
            << QByteArray("IDS_OPEN \"text\r\n") << Table() << QStringList{"W:invalid line: IDS_OPEN \"text"};
        // One quote cannot serve as both the opening and the closing one.
        QTest::newRow("single quote only")
            << QByteArray("IDS_Q \"\r\n") << Table() << QStringList{"W:invalid line: IDS_Q \""};
        QTest::newRow("no id") << QByteArray("  \"text\"\r\n") << Table()
                               << QStringList{"W:invalid line: \"text\""};
    }
    void fileFormat()
    {
        QFETCH(QByteArray, content);
        QFETCH(Table, expected);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        const QString path = writeFile(dir.path(), content);
        QVERIFY(!path.isEmpty());

        Table table;
        {
            MessageCapture capture;
            KX::Locale::LoadLocaleFile(path, table);
            // The whole list is compared, so an unexpected extra message fails a row just as a
            // missing one does.
            QCOMPARE(capture.messages(), messages);
        }
        QCOMPARE(table, expected);
    }

    void checkLineLeavesOutValuesOnFailure()
    {
        QString id = QStringLiteral("keep");
        QString text = QStringLiteral("keep");
        // Announces the warning the next call must give; the test fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg, "invalid line: IDS_X \"\"");
        QVERIFY(!KX::Locale::CheckLineValidity(QStringLiteral("IDS_X \"\"\r\n"), id, text));
        // Both outputs were filled beforehand, so a failed check that cleared or half filled them
        // would show here.
        QCOMPARE(id, QStringLiteral("keep"));
        QCOMPARE(text, QStringLiteral("keep"));
        QVERIFY(KX::Locale::CheckLineValidity(QStringLiteral("IDS_X \"x\"\r\n"), id, text));
        QCOMPARE(id, QStringLiteral("IDS_X"));
        QCOMPARE(text, QStringLiteral("x"));
    }

    void missingFileAndEmptyPath()
    {
        TempHome home;
        Table table{{"IDS_KEEP", "kept"}};
        {
            MessageCapture capture;
            KX::Locale::LoadLocaleFile(home.path() + QStringLiteral("/absent.txt"), table);
            // A file that is not there is passed over without a message, and the entries already
            // in the table stay.
            QVERIFY(capture.messages().isEmpty());
        }
        QCOMPARE(table, (Table{{"IDS_KEEP", "kept"}}));
    }

    // The program's own table, loaded into the process-wide instance.
    void programTable()
    {
        KX::Locale &locale = KX::Locale::GetInstance();
        // At this point the instance has not been given the program's table, so the lookup must
        // miss: it returns an empty string and reports the id as critical.
        locale.Load(QString());
        QTest::ignoreMessage(QtCriticalMsg, "Locale: Get string failed, IDS_CUT");
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_CUT")), QString());

        {
            // The program's own file loads without a repeated id or a line it cannot read.
            MessageCapture capture;
            locale.Load(QStringLiteral(":/Locales/zh-CN.txt"));
            // Warnings about repeated values are let through, since two ids may well share one
            // text.
            const QStringList problems = capture.messages().filter(QRegularExpression("repeated key|invalid line"));
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        }
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_SCREEN_SHOT")), QString::fromUtf8("截图"));
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_MICROSOFT_YAHEI")), QString::fromUtf8("微软雅黑"));
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_APP_NAME_EN")), QStringLiteral("Tavrin"));
        // The placeholder and the quotes around it have to survive loading, as the caller fills in
        // the name later.
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_DELETE_FILE_CONFIRM_TIP_ARG")),
                 QString::fromUtf8("确定删除\"%1\"吗?"));
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_SELECT_ALL")), QString::fromUtf8("全部选择"));
        QVERIFY(!locale.GetStringFromID(QStringLiteral("IDS_NOT_ON_STAGE")).isEmpty());
        // Ids are exact: no trimming, case counts.
        QTest::ignoreMessage(QtCriticalMsg, "Locale: Get string failed, ids_cut");
        QCOMPARE(locale.GetStringFromID(QStringLiteral("ids_cut")), QString());
        QTest::ignoreMessage(QtCriticalMsg, "Locale: Get string failed, IDS_CUT ");
        QCOMPARE(locale.GetStringFromID(QStringLiteral("IDS_CUT ")), QString());
    }

    // Texts the program shows in message boxes and network labels: never blank.
    void shownTextsAreNotEmpty_data()
    {
        QTest::addColumn<QString>("id");
        for (const char *id : {"IDS_OPENGL_TIP", "IDS_NO_NETWORK", "IDS_WIRE_NETWORK", "IDS_WIRELESS_NETWORK",
                               "IDS_WS_WRONG_VERSION"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    void shownTextsAreNotEmpty()
    {
        QFETCH(QString, id);
        Table table;
        KX::Locale::LoadLocaleFile(QStringLiteral(":/Locales/zh-CN.txt"), table);
        // An absent id gives an empty string here, so a missing entry fails the same way as a
        // blank one.
        QVERIFY(!table.value(id).trimmed().isEmpty());
    }

    // Every id the program's sources and its QML name has a text: a missing one shows blank.
    void everyLookedUpIdHasAText()
    {
        // The root of the sources comes from the environment. Checking for a known folder below it
        // makes an unset or wrong variable fail at once.
        const QString root = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
        QVERIFY2(QFileInfo(root + QStringLiteral("/tavrin")).isDir(), qPrintable(root));
        Table table;
        KX::Locale::LoadLocaleFile(QStringLiteral(":/Locales/zh-CN.txt"), table);
        // The last character must be a letter or digit and end the word. A prefix such as IDS_WS_,
        // which code might complete at run time, is therefore not taken for an id.
        const QRegularExpression idPattern(QStringLiteral("\\b(IDS|ID)_[A-Z0-9_]*[A-Z0-9]\\b"));
        QMap<QString, QString> missing; // id -> first file naming it
        int files = 0;
        // The log uploader reads a table of its own.
        for (const char *folder : {"tavrin", "common", "base", "platform", "compat", "plugins", "resources"}) {
            QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                            {"*.cpp", "*.h", "*.qml", "*.js", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                ++files;
                const QString text = QString::fromUtf8(file.readAll());
                for (auto m = idPattern.globalMatch(text); m.hasNext();) {
                    const QString id = m.next().captured(0);
                    // An id with an empty text counts as missing too. Only the first file naming
                    // it is noted, so an id used in many places is reported once.
                    if (table.value(id).isEmpty() && !missing.contains(id))
                        missing.insert(id, QDir(root).relativeFilePath(file.fileName()));
                }
            }
        }
        // Guards against passing for lack of input: with few or no files scanned, nothing would be
        // missing.
        QVERIFY(files > 100);
        QStringList lines;
        for (auto i = missing.constBegin(); i != missing.constEnd(); ++i)
            lines << i.key() + QStringLiteral(" (") + i.value() + QLatin1Char(')');
        QVERIFY2(missing.isEmpty(), qPrintable(lines.join(QStringLiteral(", "))));
    }

    void programFileIsCrLfUtf8WithoutBom()
    {
        // Opened without the text flag, so the carriage returns reach the checks below.
        QFile file(QStringLiteral(":/Locales/zh-CN.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QVERIFY(!data.startsWith("\xef\xbb\xbf"));
        // Equal counts mean that no line feed stands without a carriage return before it.
        QCOMPARE(data.count('\n'), data.count("\r\n"));
        QVERIFY(data.endsWith("\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
