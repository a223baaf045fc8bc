/*
 * Turns what is typed or pasted into the chat box into a message string and decides when it may
 * leave. Text changes run onTextChanged, which trims the box until its message form fits the
 * limit; Enter runs trySend, which checks for empty text, the send interval and sensitive words,
 * in that order, before inputSent is emitted. Emotions sit in the document as images whose names
 * toMessageText and pasteHtml recognise. The privileged flag selects the limits, the right to
 * paste and whether line breaks survive. The word checker is a thread that lives as long as the
 * box.
 */
#include "chatinputview.h"

#include "klocale.h"
#include "sensitywordutility.h"
#include "toastwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace KX {
namespace {

QString tr_(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

const QString kEmotionScheme = QStringLiteral("emotion://");

// Every "p" element of the document, in document order.
QList<QDomElement> paragraphs(const QDomDocument &doc)
{
    QList<QDomElement> found;
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("p"));
    for (int i = 0; i < list.size(); ++i)
        found << list.at(i).toElement();
    return found;
}

bool parse(const QString &html, QDomDocument *doc)
{
    // This is an XML parser, so HTML with an unclosed tag, such as a bare br, fails here.
    return doc->setContent(html, false);
}

} // namespace

ChatInputView::ChatInputView(QWidget *parent)
    : QTextEdit(parent), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setAcceptRichText(true);
    setFixedSize(257, 46);
    setObjectName(QStringLiteral("ChatInputView"));
    // Drops and the context menu would be further ways to insert text past the paste rule in
    // keyPressEvent.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setPlaceholderText(tr_("IDS_CHAT_TIP"));

    m_prohibitLabel = new QLabel(tr_("IDS_CHAT_FORBIDDEN"), this);
    m_prohibitLabel->setObjectName(QStringLiteral("ProhibitLabel"));
    m_prohibitLabel->setAlignment(Qt::AlignCenter);
    m_prohibitLabel->setGeometry(rect());
    m_prohibitLabel->hide();

    QFile css(QStringLiteral(":/Css/ChatInputScrollBar.css"));
    if (css.open(QIODevice::ReadOnly))
        verticalScrollBar()->setStyleSheet(QString::fromUtf8(css.readAll()));

    connect(this, &QTextEdit::textChanged, this, &ChatInputView::onTextChanged);

    m_wordUtility = new SensityWordUtility(this);
    m_wordUtility->StartDownload();
}

ChatInputView::~ChatInputView()
{
    // The flag ends the loader's reading loop at its next line, so the wait does not last for the
    // rest of the list.
    m_wordUtility->RequestStop();
    m_wordUtility->wait();
}

void ChatInputView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    m_prohibitLabel->setGeometry(rect());
}

void ChatInputView::setForbidden(bool off)
{
    clear();
    setEnabled(!off);
    setPlaceholderText(off ? QString() : tr_("IDS_CHAT_TIP"));
    m_prohibitLabel->setVisible(off);
}

void ChatInputView::insertEmotion(int id)
{
    const QString name = kEmotionScheme + QString::number(id);
    const QImage image(QStringLiteral(":/Emotion/%1.png").arg(id));
    if (!image.isNull()) {
        // The picture has to be registered under the name insertImage uses, so that the document
        // can resolve it. An id without a picture inserts nothing.
        document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
        textCursor().insertImage(name);
    }
    ensureCursorVisible();
}

QString ChatInputView::toMessageText(const QString &html, bool privileged)
{
    QDomDocument doc;
    if (!parse(html, &doc))
        return QString();
    QString text;
    for (const QDomElement &p : paragraphs(doc)) {
        for (QDomNode child = p.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isText()) {
                text += child.toText().data();
            } else if (child.isElement() && child.toElement().tagName() == QLatin1String("img")) {
                const QString src = child.toElement().attribute(QStringLiteral("src"));
                if (src.startsWith(kEmotionScheme))
                    text += QStringLiteral("[:%1:]").arg(src.mid(kEmotionScheme.size()));
            }
        }
        text += QLatin1Char('\n');
    }
    // Every paragraph ended in a line break above. For the paragraphs "a" and "b", trimmed() keeps
    // the inner break, while simplified() turns it into a space and gives "a b".
    return privileged ? text.trimmed() : text.simplified();
}

bool ChatInputView::pasteHtml(const QString &html)
{
    QDomDocument doc;
    if (!parse(html, &doc))
        return false;
    const QList<QDomElement> list = paragraphs(doc);
    if (list.isEmpty())
        return false;
    for (const QDomElement &p : list) {
        for (QDomNode child = p.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isText()) {
                textCursor().insertText(child.toText().data());
                continue;
            }
            const QDomElement e = child.toElement();
            if (e.tagName() == QLatin1String("a")) {
                // The link's text goes in without the link, because toMessageText reads only text
                // that stands directly under a paragraph.
                textCursor().insertText(e.text());
            } else if (e.tagName() == QLatin1String("img")) {
                const QString src = e.attribute(QStringLiteral("src"));
                if (src.startsWith(kEmotionScheme))
                    insertEmotion(src.mid(kEmotionScheme.size()).toInt());
            }
        }
    }
    return true;
}

void ChatInputView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_V && ctrl) {
        if (!m_privileged)
            return;
        const QMimeData *data = QApplication::clipboard()->mimeData();
        if (!data)
            return;
        // When pasteHtml returns false it has inserted nothing, so falling through to the plain
        // text cannot double the content.
        if (data->hasHtml() && pasteHtml(data->html())) {
            ensureCursorVisible();
            return;
        }
        if (data->hasText()) {
            const QString text = data->text();
            if (!text.isEmpty())
                textCursor().insertText(text);
            ensureCursorVisible();
        }
        return;
    }
    // The other paste keys (Shift+Insert) would get round the rule above.
    if (!m_privileged && event->matches(QKeySequence::Paste))
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Ctrl+Enter adds a line for privileged users and does nothing for others. The key never
        // reaches QTextEdit, which would insert a paragraph itself.
        if (!ctrl) {
            trySend();
        } else if (m_privileged) {
            append(QString());
        }
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ChatInputView::trySend()
{
    // Both forms are taken before clear() empties the box. An emotion is one placeholder character
    // in the plain text, so a message of emotions alone does not count as empty.
    const QString html = toHtml();
    const QString plain = toPlainText();
    if (plain.isEmpty())
        return;
    const uint now = uint(m_clock());
    // With an interval of 5 and a last send at 100, 104 is refused and 105 passes. The initial 0
    // lets the first message through. A refusal leaves the text in the box.
    if (now - m_lastSendTime < uint(sendInterval())) {
        emit inputFast();
        return;
    }
    if (!m_wordUtility->CheckText(plain).isEmpty()) {
        ToastWidget::showToast(this, tr_("IDS_CHAT_HAS_SENSITY_WORD"), 3000);
        return;
    }
    clear();
    // Blanks alone give an empty message: nothing is emitted, yet the box is cleared and the
    // interval starts anew.
    const QString message = toMessageText(html);
    if (!message.isEmpty())
        emit inputSent(message);
    m_lastSendTime = now;
}

void ChatInputView::onTextChanged()
{
    // The deletions below change the text again; they are handled here in one pass.
    if (m_trimming)
        return;
    m_trimming = true;
    const int limit = lengthLimit();
    // The limit counts UTF-8 bytes of the message form, not characters: 60 bytes hold 20 Chinese
    // characters of 3 bytes each, and emotion 5 costs the 5 bytes of "[:5:]".
    while (toMessageText(toHtml()).toUtf8().size() > limit) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        // A cursor at the start has nothing before it: the overflow is cut from the end.
        if (cursor.atStart())
            cursor.movePosition(QTextCursor::End);
        // Still at the start after moving to the end means an empty document; without this exit
        // the loop could not finish.
        if (cursor.atStart())
            break;
        cursor.deletePreviousChar();
        setTextCursor(cursor);
    }
    m_trimming = false;
}

} // namespace KX
