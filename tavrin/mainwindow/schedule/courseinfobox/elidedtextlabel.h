#pragma once

#include <QLabel>

namespace KX {

// Shows a text cut at the right with an ellipsis so that it fits a width.
class ElidedTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedTextLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    void setMaxWidth(int width);
    void setFontPixelSize(int size);
    QString fullText() const { return m_fullText; }
    int maxWidth() const { return m_maxWidth; }
    int fontPixelSize() const { return m_fontPixelSize; }

private:
    void refresh();

    QString m_fullText;
    int m_maxWidth = 0;
    int m_fontPixelSize = 14;
};

} // namespace KX
