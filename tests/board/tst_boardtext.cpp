// Board texts typed in place: announcing, the byte limit, plain pasting, finishing and positions.
#include "boardglobaldata.h"
#include "boardobjectlayer.h"
#include "boardtestsupport.h"
#include "boardtextitem.h"
#include "boardtextobject.h"
#include "ploginmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace KX;

namespace {

// initTestCase() logs this uid in, and newText() uses it as the default creator, so such texts
// belong to the local user. kOther must differ from it, or the case of another user's text would
// test nothing.
constexpr int kLocal = 7001;
constexpr int kOther = 7002;

// Sends the press straight to the item through the scene, so the result does not depend on which
// item has the focus. No release follows; the cases rely on the press alone.
void key(QGraphicsScene &scene, QGraphicsItem *item, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString &text = QString())
{
    QKeyEvent event(QEvent::KeyPress, k, mods, text);
    scene.sendEvent(item, &event);
}

// One key press per QChar, with key code 0 so that the character travels in the event's text
// alone. Each press is an edit of its own, which is why typing "bc" is expected to report two
// changes.
void type(QGraphicsScene &scene, QGraphicsItem *item, const QString &text)
{
    for (const QChar c : text)
        key(scene, item, 0, Qt::NoModifier, QString(c));
}

} // namespace

// The scene and the layer live through all cases, while each case makes its own text and deletes
// it. A text left behind would stay in the layer and could turn up in a later search such as
// textObjectAt().
class TestBoardText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editorLooks();
    void typingAnnounces();
    void othersChangesNotAnnounced();
    void byteLimit_data();
    void byteLimit();
    void pastePlainOnly();
    void escapeKeepsText();
    void emptiedTextRemoved_data();
    void emptiedTextRemoved();
    void positionRoundTrip_data();
    void positionRoundTrip();
    void placedOnClick();
    void textObjectAt();

private:
    BoardTextObject *newText(bool local, int creator = kLocal);
    QGraphicsScene m_scene {0, 0, 1000, 800};
    BoardObjectLayer *m_layer = nullptr;
};

void TestBoardText::initTestCase()
{
    // Changes the uid in a copy and hands the whole record back, so the other login fields keep
    // their values.
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = kLocal;
    PLoginManager::getInstance()->setInfo(info);
    m_layer = new BoardObjectLayer(&m_scene);
}

// The caller deletes the result. With local true the first typed letter reports created; with
// local false the text counts as already announced.
BoardTextObject *TestBoardText::newText(bool local, int creator)
{
    auto *text = new BoardTextObject(local, m_layer);
    text->setCreator(creator);
    return text;
}

void TestBoardText::editorLooks()
{
    BoardGlobalData::getInstance()->setTextColor(QColor("#123456"));
    BoardTextObject *text = newText(true);
    const QFont font = text->editor()->font();
    QVERIFY(QFontInfo(font).family() == font.family()); // the family is installed
    QCOMPARE(text->fontPixelSize(), BoardGlobalData::getInstance()->textSize());
    QCOMPARE(font.hintingPreference(), QFont::PreferNoHinting);
    QCOMPARE(text->textColor(), QColor("#123456"));
    QCOMPARE(text->editor()->documentMargin(), 10.0);
    // syncText() turns an empty text into one space.
    QCOMPARE(text->syncText(), QStringLiteral(" "));
    delete text;
}

void TestBoardText::typingAnnounces()
{
    BoardTextObject *text = newText(true);
    QSignalSpy created(text, &BoardStandardObject::created);
    QSignalSpy modified(text, &BoardStandardObject::modified);
    text->setEditing(true);
    QVERIFY(text->isBusy());
    type(m_scene, text->editor(), QStringLiteral("a"));
    // The first letter reports the creation and no change; each letter after it reports one
    // change, so "abc" gives one created and two modified.
    QCOMPARE(created.count(), 1);
    QCOMPARE(modified.count(), 0);
    type(m_scene, text->editor(), QStringLiteral("bc"));
    QCOMPARE(created.count(), 1);
    QCOMPARE(modified.count(), 2);
    QCOMPARE(text->text(), QStringLiteral("abc"));
    QCOMPARE(text->syncText(), QStringLiteral("abc"));
    delete text;
}

void TestBoardText::othersChangesNotAnnounced()
{
    BoardTextObject *text = newText(false, kOther);
    QVERIFY(!text->isEditable());
    QSignalSpy modified(text, &BoardStandardObject::modified);
    // Goes past the object and changes the editor itself. As the object is not editable, the
    // change neither reaches text() nor is reported.
    text->editor()->setPlainText(QStringLiteral("changed"));
    QCOMPARE(modified.count(), 0);
    QCOMPARE(text->text(), QString());
    // Room texts are applied without any report.
    BoardTextObject *mine = newText(false);
    QSignalSpy mineModified(mine, &BoardStandardObject::modified);
    mine->setText(QStringLiteral("from the room"));
    QCOMPARE(mineModified.count(), 0);
    QVERIFY(mine->boundingBox());
    delete text;
    delete mine;
}

void TestBoardText::byteLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // The limit is 250 bytes of UTF-8, not 250 characters. "é" takes two bytes and "€" three: 248
    // + 2 = 250 fits, while 249 + 2 = 251 and 249 + 3 = 252 are refused whole and leave the 249
    // letters as they were.
    const QString a249(249, QLatin1Char('a'));
    QTest::newRow("251st byte") << QString(250, QLatin1Char('a')) << "b" << QString(250, QLatin1Char('a'));
    QTest::newRow("two bytes fit") << QString(248, QLatin1Char('a')) << QString::fromUtf8("é")
                                   << QString(248, QLatin1Char('a')) + QString::fromUtf8("é");
    QTest::newRow("three bytes at 249") << a249 << QString::fromUtf8("€") << a249;
    QTest::newRow("two bytes at 249") << a249 << QString::fromUtf8("é") << a249;
}

void TestBoardText::byteLimit()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    BoardTextObject *text = newText(true);
    text->setEditing(true);
    text->editor()->setPlainText(before);
    text->setEditing(true); // cursor to the end
    type(m_scene, text->editor(), typed);
    QCOMPARE(text->editor()->plainText(), after);
    QCOMPARE(text->text(), after);
    QVERIFY(text->text().toUtf8().size() <= 250);
    delete text;
}

void TestBoardText::pastePlainOnly()
{
    BoardTextObject *text = newText(true);
    text->setEditing(true);
    type(m_scene, text->editor(), QStringLiteral("x"));
    // The clipboard takes ownership of this data in setMimeData(), so it is not deleted here. It
    // offers bold HTML and a different plain text, so the pasted word tells which of the two was
    // used.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b>"));
    mime->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(mime);
    key(m_scene, text->editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->editor()->plainText(), QStringLiteral("xplain"));
    QTextCursor cursor(text->editor()->document());
    // charFormat() describes the character before the cursor, so at the end it is the format of
    // the last pasted letter.
    cursor.movePosition(QTextCursor::End);
    QVERIFY(cursor.charFormat().fontWeight() != QFont::Bold);
    QCOMPARE(text->text(), QStringLiteral("xplain"));

    QApplication::clipboard()->clear();
    key(m_scene, text->editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->editor()->plainText(), QStringLiteral("xplain"));
    delete text;
}

void TestBoardText::escapeKeepsText()
{
    BoardTextObject *text = newText(true);
    QSignalSpy destroyed(text, &BoardObject::destroyed);
    text->setEditing(true);
    type(m_scene, text->editor(), QStringLiteral("hi"));
    key(m_scene, text->editor(), Qt::Key_Escape);
    QVERIFY(!text->editor()->isEditing());
    QVERIFY(!text->isBusy());
    QCOMPARE(text->text(), QStringLiteral("hi"));
    QCOMPARE(destroyed.count(), 0);
    // Escape with a modifier is not a cancel.
    text->setEditing(true);
    key(m_scene, text->editor(), Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(text->editor()->isEditing());
    delete text;
}

void TestBoardText::emptiedTextRemoved_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("start");
    // This column both tells emptiedTextRemoved() to clear the editor and says whether the object
    // should go.
    QTest::addColumn<bool>("removed");
    QTest::newRow("announced emptied") << false << "abc" << true;
    QTest::newRow("new left empty") << true << "" << false;
    QTest::newRow("announced kept") << false << "abc" << false;
}

void TestBoardText::emptiedTextRemoved()
{
    QFETCH(bool, local);
    QFETCH(QString, start);
    QFETCH(bool, removed);
    // Confirming an emptied text may delete the object. The QPointer then turns null, so the
    // checks that follow do not touch freed memory.
    QPointer<BoardTextObject> text = newText(local);
    if (!start.isEmpty())
        text->setText(start);
    QSignalSpy destroyed(text.data(), &BoardObject::destroyed);
    text->setEditing(true);
    if (removed)
        text->editor()->setPlainText(QString());
    text->onTextItemConfirmed();
    QCOMPARE(destroyed.count(), removed ? 1 : 0);
    QVERIFY(!text || !text->isBusy());
    if (!removed)
        delete text;
}

void TestBoardText::positionRoundTrip_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::newRow("origin") << QPointF(0, 0);
    QTest::newRow("fraction") << QPointF(100.5, 20.25);
    QTest::newRow("negative") << QPointF(-10, -30);
}

void TestBoardText::positionRoundTrip()
{
    QFETCH(QPointF, point);
    BoardTextObject *text = newText(false);
    text->setBoardPos(point);
    QCOMPARE(text->boardPos(), point);
    // The item sits 10 up and left of the board position, the same 10 as the document margin in
    // editorLooks(): (100.5, 20.25) puts it at (90.5, 10.25).
    QCOMPARE(text->pos(), point - QPointF(10, 10));
    delete text;
}

void TestBoardText::placedOnClick()
{
    BoardTextObject *text = newText(true);
    // Read before the press, which centres the text on the click and moves it one pixel right. A
    // content of 40 by 36 would land at 400 - 20 + 1 = 381 and 300 - 18 = 282.
    const QSizeF size = text->editor()->contentSize();
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(400, 300));
    text->onMousePress(&press);
    QCOMPARE(text->pos(), QPointF(400 - size.width() / 2 + 1, 300 - size.height() / 2));
    QVERIFY(text->editor()->isEditing());
    QVERIFY(text->isSelected());
    QVERIFY(text->boundingBox());
    delete text;
}

void TestBoardText::textObjectAt()
{
    auto *picture = new BoardTest::TestObject(m_layer, QSizeF(300, 300));
    picture->setPos(500, 400);
    BoardTextObject *text = newText(false);
    text->setText(QStringLiteral("label"));
    text->setPos(100, 100);
    QCOMPARE(m_layer->textObjectAt(QPointF(110, 110)), text);
    // This point is inside the picture, which covers (500, 400) to (800, 700): an object that is
    // no text must give null. The next point lies just outside the text's corner at (100, 100).
    QCOMPARE(m_layer->textObjectAt(QPointF(600, 500)), nullptr);
    QCOMPARE(m_layer->textObjectAt(QPointF(90, 90)), nullptr);
    delete text;
    delete picture;
}

QTEST_MAIN(TestBoardText)
#include "tst_boardtext.moc"
