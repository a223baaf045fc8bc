/*
 * Declares the text editor that sits inside a board text object: it limits the length, switches
 * between editing and display, and reports changes and the end of an edit through signals.
 */
#pragma once

#include <QFont>
#include <QGraphicsTextItem>

namespace KX {

// The in-place plain-text editor of a board text.
class BoardTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // Counted in UTF-8 bytes, not characters: 250 Latin letters fit, but only 83 CJK characters of
    // three bytes.
    static constexpr int kTextLimitBytes = 250;

    explicit BoardTextItem(QGraphicsItem *parent = nullptr);

    void setEditing(bool on);
    // Read from the interaction flags, so there is no second editing state to keep in step.
    bool isEditing() const { return textInteractionFlags() == Qt::TextEditorInteraction; }
    void setText(const QString &text);
    QString plainText() const { return toPlainText(); }
    void setTextColor(const QColor &color);
    QColor textColor() const { return defaultTextColor(); }
    void setFontPixelSize(int px);
    int fontPixelSize() const { return m_font.pixelSize(); }
    qreal documentMargin() const;
    QSizeF contentSize() const { return boundingRect().size(); }

    // The board's text family, or the installed CJK family where it is missing.
    static QString fontFamily();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void canceled();
    void confirmed();
    void textChanged();

public slots:
    void onDocumentContentsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QFont m_font;
    bool m_trimming = false;
};

} // namespace KX
